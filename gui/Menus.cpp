// SPDX-License-Identifier: MIT
#include "gui/Menus.h"

#include "gui/Form.h"
#include "gui/FormReader.h"
#include "gui/Properties.h"
#include "platform/backend.h"

#include <algorithm>

namespace vx {

// Unlinks from the parent so its list holds no dangling pointer, and detaches the children without
// deleting them.
TMenuItem::~TMenuItem() {
    if (FParentItem != nullptr) {
        FParentItem->Remove(this);
    }
    for (TMenuItem* item : FItems) {
        item->FParentItem = nullptr;
    }
}

// Detaching first keeps an item in at most one list; adding an item to its own parent again moves
// it to the end.
void TMenuItem::Add(TMenuItem* item) {
    if (item->FParentItem != nullptr) {
        item->FParentItem->Remove(item);
    }
    item->FParentItem = this;
    FItems.push_back(item);
}

// Clears the back pointer even if the item was not in the list.
void TMenuItem::Remove(TMenuItem* item) {
    std::erase(FItems, item);
    item->FParentItem = nullptr;
}

// A disabled item ignores clicks.
void TMenuItem::Click() {
    if (OnClick && FEnabled) {
        OnClick(this);
    }
}

const TProperties& TMenuItem::Properties() const {
    using P = TPropertyMaker<TMenuItem>;
    static const TProperties list(&TComponent::Properties(),
                                  {
                                      P::Property("Caption", &TMenuItem::SetCaption),
                                      P::Property("Enabled", &TMenuItem::SetEnabled),
                                      P::Property("Visible", &TMenuItem::SetVisible),
                                      P::Field("OnClick", &TMenuItem::OnClick),
                                  });
    return list;
}

// The root item is owned by this popup through the component list.
TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this)) {}

// OnPopup runs before the entries are built, so it can still change captions, visibility or
// enabling. Only the root's direct, visible items are shown.
void TPopupMenu::Popup(int X, int Y) {
    if (OnPopup) {
        OnPopup(this);
    }
    std::vector<backend::MenuEntry> entries;
    std::vector<TMenuItem*> items;
    for (int i = 0; i < FItems->Count(); ++i) {
        TMenuItem* item = FItems->Items(i);
        if (item->Visible()) {
            items.push_back(item);
            // The identifier is the item's 1-based place among the shown items; with the second
            // item hidden, the third gets 2.
            entries.push_back({item->Caption(), int(items.size()), item->Enabled()});
        }
    }
    // Without a control inside a form, the menu has no owner window.
    wapi::HWND owner = nullptr;
    if (auto* control = dynamic_cast<TControl*>(FPopupComponent)) {
        if (TForm* form = control->ParentForm()) {
            owner = form->Handle();
        }
    }
    const int chosen = backend::TrackPopupMenu(owner, entries, {X, Y});
    // Zero or an unknown identifier means nothing was chosen; otherwise identifier 2 maps back to
    // items[1].
    if (chosen > 0 && size_t(chosen) <= items.size()) {
        items[size_t(chosen) - 1]->Click();
    }
}

const TProperties& TPopupMenu::Properties() const {
    using P = TPropertyMaker<TPopupMenu>;
    static const TProperties list(&TComponent::Properties(),
                                  {
                                      P::Property("AutoPopup", &TPopupMenu::SetAutoPopup),
                                      P::Field("OnPopup", &TPopupMenu::OnPopup),
                                  });
    return list;
}

} // namespace vx
