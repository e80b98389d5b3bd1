// SPDX-License-Identifier: MIT
#include "gui/Keyboard.h"

#include "gui/DragDrop.h"
#include "gui/Form.h"
#include "platform/backend.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vx {
namespace {

using backend::Event;
using backend::EventKind;

constexpr uint16_t Tab = 0x09;
constexpr uint16_t Return = 0x0D;
constexpr uint16_t Escape = 0x1B;

// A key that moved the focus or pressed a button also arrives as a character, which the
// window that now has the focus must not see.
char16_t& SwallowChar() {
    static char16_t ch = 0;
    return ch;
}

char16_t CharOfDialogKey(uint16_t key) {
    switch (key) {
    case Tab:
        return u'\t';
    case Return:
        return u'\r';
    case Escape:
        return 27;
    default:
        return 0;
    }
}

// Focusable controls in tab order, parents before their children; equal orders keep their
// order of creation.
void CollectTabStops(const TWinControl& parent, std::vector<TWinControl*>& out) {
    std::vector<TWinControl*> children;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        if (auto* w = dynamic_cast<TWinControl*>(parent.Controls(i))) {
            children.push_back(w);
        }
    }
    std::stable_sort(
        children.begin(), children.end(),
        [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* w : children) {
        if (w->TabStop() && w->CanFocus()) {
            out.push_back(w);
        }
        CollectTabStops(*w, out);
    }
}

// Tab, Enter and Escape go to the controls as CM_DIALOGKEY first (the default and the cancel
// button answer them); a Tab that none used moves the focus. Clears a used key.
void DialogKey(TForm& form, uint16_t& key, TShiftState shift) {
    if (key != Tab && key != Return && key != Escape) {
        return;
    }
    if (form.Perform(CM_DIALOGKEY, key, intptr_t(shift)) != 0) {
        key = 0;
        return;
    }
    if (key == Tab && (shift & (ssAlt | ssCtrl)) == 0) {
        key = 0;
        KeyboardRouter::SelectNext(form, (shift & ssShift) == 0);
    }
}

// Offers a typed character to the controls' accelerators; true if one took it.
bool DialogChar(TForm& form, char16_t ch) {
    return ch != 0 && form.Perform(CM_DIALOGCHAR, ch) != 0;
}

} // namespace

void KeyboardRouter::Route(TWinControl& window, Event& e) {
    if (e.Kind == EventKind::KeyDown && DragObject::Active()) {
        if (e.Key == Escape) {
            DragObject::Cancel();
            SwallowChar() = 27;
        }
        e.Handled = true;
        return;
    }
    TForm* form = window.ParentForm();
    const bool preview = form != nullptr && form != &window && form->KeyPreview();
    switch (e.Kind) {
    case EventKind::KeyDown: {
        uint16_t key = e.Key;
        if (form != nullptr) {
            DialogKey(*form, key, e.Shift);
        }
        if (key != 0 && preview) {
            form->KeyDown(key, e.Shift);
        }
        if (key != 0) {
            window.HandleKeyDown(key, e.Shift, e.Repeat);
        }
        e.Handled = key == 0;
        SwallowChar() = e.Handled ? CharOfDialogKey(e.Key) : 0;
        break;
    }
    case EventKind::KeyUp: {
        uint16_t key = e.Key;
        window.HandleKeyUp(key, e.Shift);
        e.Handled = key == 0;
        break;
    }
    case EventKind::Char: {
        char16_t ch = e.Char;
        if (ch != 0 && ch == std::exchange(SwallowChar(), 0)) {
            e.Char = 0;
            e.Handled = true;
            break;
        }
        if (preview) {
            form->KeyPress(ch);
        }
        if (ch != 0) {
            window.HandleChar(ch);
        }
        // An accelerator may be typed anywhere, with Alt where the control takes text.
        if (ch != 0 && form != nullptr && ((e.Shift & ssAlt) != 0 || !window.WantsCharacters()) &&
            DialogChar(*form, ch)) {
            ch = 0;
        }
        e.Char = ch;
        e.Handled = ch == 0;
        break;
    }
    default:
        break;
    }
}

void KeyboardRouter::SelectNext(TForm& form, bool forward) {
    std::vector<TWinControl*> order;
    CollectTabStops(form, order);
    if (order.empty()) {
        return;
    }
    const auto current = std::find(order.begin(), order.end(), form.ActiveControl());
    size_t next = 0;
    if (current != order.end()) {
        const size_t at = size_t(current - order.begin());
        next = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
    } else if (!forward) {
        next = order.size() - 1;
    }
    order[next]->SetFocus();
}

void KeyboardRouter::FocusIn(TWinControl& window) {
    // Enter and exit follow the form's focused control, so moving the focus into a child does
    // not count as leaving its parent.
    TForm* form = window.ParentForm();
    if (form == nullptr) {
        return;
    }
    TWinControl* old = form->FActiveControl;
    TWinControl* control = &window;
    if (control == form) {
        control = nullptr; // the form itself is not one of its controls
    }
    if (old == control) {
        return; // the form got the focus back, as after another window had it
    }
    // The innermost control that contains both the old and the new focus, if any.
    auto contains = [](const TControl* outer, const TControl* inner) {
        for (const TControl* c = inner; c != nullptr; c = c->Parent()) {
            if (c == outer) {
                return true;
            }
        }
        return false;
    };
    TWinControl* common = old;
    while (common != nullptr && common != form && !contains(common, control)) {
        common = common->Parent();
    }
    if (common == form) {
        common = nullptr;
    }
    form->FActiveControl = control;
    for (TWinControl* c = old; c != nullptr && c != common && c != form; c = c->Parent()) {
        c->HandleFocusOut();
    }
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<intptr_t>(static_cast<TControl*>(control)));
    std::vector<TWinControl*> entered;
    for (TWinControl* c = control; c != nullptr && c != common && c != form; c = c->Parent()) {
        entered.push_back(c);
    }
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        (*it)->HandleFocusIn();
    }
}

} // namespace vx
