// SPDX-License-Identifier: MIT
#include "gui/Form.h"

#include "gui/Application.h"
#include "gui/Classes.h"
#include "gui/Keyboard.h"
#include "gui/Menus.h"
#include "gui/Properties.h"
#include "gui/StdCtrls.h"
#include "gui/Text.h"
#include "platform/backend.h"

#include <algorithm>

namespace vx {

// A form starts hidden so that the first SetVisible(true) gets past its unchanged-value check and
// runs the show path; it keeps its own font rather than the parent's.
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    FVisible = false;
    FFont.SetName(u"Tahoma");
    FFont.SetHeight(-11);
    FParentFont = false;
}

TForm::~TForm() {
    // Children refer to the form while they go, so they go before any part of it.
    DestroyComponents();
}

void TForm::InitializeFromDescription() {
    // The description is looked up by the runtime class name, so a derived form whose ClassName
    // returns TMainForm needs its description stored under TMainForm.
    const std::optional<std::string> text = backend::LoadTextResource(ClassName());
    if (!text) {
        throw EFormError(Utf8To16(std::string("Resource ") + ClassName() + " not found"));
    }
    const FormNode root = ParseFormDescription(*text);
    // The root object's class must match as well: a description that begins object MainForm:
    // TOther fails for a form whose ClassName is TMainForm.
    if (root.ClassName != ClassName()) {
        throw EFormError(Utf8To16("The description of " + std::string(ClassName()) +
                                  " is for class " + root.ClassName));
    }
    SetName(root.Name);
    SetLoading();
    TReader reader(*this);
    // The form itself is the first entry, paired with the root node, so its own properties are
    // read in the same pass as its components'.
    std::vector<std::pair<TComponent*, const FormNode*>> created{{this, &root}};
    // Every component is created before any property is read, so a property may name a component
    // that appears later in the text and still find it.
    CreateComponents(root, this, reader, created);
    for (const auto& [component, node] : created) {
        for (const FormProperty& p : node->Properties) {
            component->ReadProperty(reader, p.Name, p.Value);
        }
    }
    // Fields bind only after all properties are set; each binder casts what FindComponent returns,
    // so a missing name or a component of the wrong class throws.
    for (const auto& [name, bind] : FFields) {
        if (!bind(FindComponent(name))) {
            throw EFormError(Utf8To16("The description of " + std::string(ClassName()) +
                                      " has no suitable component " + name));
        }
    }
    // Each parent precedes its children in created, so walking it backwards lets children finish
    // Loaded before their parents, with the form last.
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        it->first->Loaded();
    }
    // OnCreate may have been assigned by the description itself, since it is one of the form's
    // readable properties.
    if (OnCreate) {
        OnCreate(this);
    }
}

// Walks the tree depth first, appending each component before recursing into its children, which
// is the order InitializeFromDescription relies on.
void TForm::CreateComponents(const FormNode& node, TComponent* parent, TReader& reader,
                             std::vector<std::pair<TComponent*, const FormNode*>>& created) {
    for (const FormNode& child : node.Children) {
        FormValue where;
        where.Line = child.Line;
        if (FindComponent(child.Name) != nullptr) {
            reader.Fail(where, "a second component named " + child.Name);
        }
        // The owner is always the form, whatever the nesting, so names are unique across the whole
        // form and FindComponent on it reaches every nested component.
        TComponent* c = CreateComponent(child.ClassName, this);
        if (c == nullptr) {
            reader.Fail(where, "unknown class " + child.ClassName);
        }
        c->SetName(child.Name);
        c->SetLoading();
        // A control needs a parent that is a TWinControl, and anything else fails here; menu items
        // attach to a popup menu or another item; any other component is only owned by the form.
        if (auto* control = dynamic_cast<TControl*>(c)) {
            auto* container = dynamic_cast<TWinControl*>(parent);
            if (container == nullptr) {
                reader.Fail(where, child.Name + " cannot be placed on " + parent->Name());
            }
            control->SetParent(container);
        } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
            if (auto* menu = dynamic_cast<TPopupMenu*>(parent)) {
                menu->Add(item);
            } else if (auto* owner = dynamic_cast<TMenuItem*>(parent)) {
                owner->Add(item);
            } else {
                reader.Fail(where, child.Name + " is not inside a menu");
            }
        }
        created.emplace_back(c, &child);
        CreateComponents(child, c, reader, created);
    }
}

backend::WindowParams TForm::FrameParams() const {
    backend::WindowParams p;
    // Tool-window styles get the same frames as their ordinary counterparts: bsToolWindow like
    // bsSingle, bsSizeToolWin like bsSizeable.
    switch (FBorderStyle) {
    case bsNone:
        p.Border = backend::Frame::None;
        break;
    case bsSingle:
    case bsToolWindow:
        p.Border = backend::Frame::Single;
        break;
    case bsDialog:
        p.Border = backend::Frame::Dialog;
        break;
    case bsSizeable:
    case bsSizeToolWin:
        p.Border = backend::Frame::Sizeable;
        break;
    }
    const bool framed = FBorderStyle != bsNone;
    // No frame means no system menu, and the minimize and maximize boxes need the system menu and
    // a non-dialog border, so bsDialog with all three icons gets only the system menu.
    p.SystemMenu = framed && (FBorderIcons & biSystemMenu) != 0;
    p.MinimizeBox = p.SystemMenu && FBorderStyle != bsDialog && (FBorderIcons & biMinimize) != 0;
    p.MaximizeBox = p.SystemMenu && FBorderStyle != bsDialog && (FBorderIcons & biMaximize) != 0;
    return p;
}

void TForm::CreateParams(backend::WindowParams& params) {
    const TForm* main = Application->MainForm();
    params = FrameParams();
    // Every form except the main form is owned by the main form's window; the main form, or any
    // form while there is none, has no owner.
    params.Owner = main != nullptr && main != this ? const_cast<TForm*>(main)->Handle() : nullptr;
    params.Bounds = BoundsRect();
    params.Caption = FCaption;
    params.StayOnTop = FFormStyle == fsStayOnTop;
    params.TaskBarButton = main == this && Application->MainFormOnTaskBar;
    params.Alpha = FAlphaBlend ? FAlphaBlendValue : 255;
    params.Background = FColor;
    params.IconResource = FIcon.empty() ? nullptr : FIcon.c_str();
}

void TForm::CreateHandle() {
    TWinControl::CreateHandle();
    HandleResized(); // the window system may have adjusted the frame
    // Children are realigned after the size is re-read, so they are laid out against the real
    // client area.
    Realign();
}

TRect TForm::ClientRect() const {
    if (FHandle != nullptr) {
        return backend::GetClientRect(FHandle);
    }
    // The frame is measured around an empty client: if it comes out 16 wide and 39 high, a 300 by
    // 200 form has a 284 by 161 client, never below zero.
    const TRect frame = backend::WindowRectForClient(FrameParams(), {0, 0, 0, 0});
    return {0, 0, std::max(0, FWidth - frame.Width()), std::max(0, FHeight - frame.Height())};
}

TPoint TForm::ClientToScreen(TPoint point) const {
    if (FHandle != nullptr) {
        return backend::ClientToScreen(FHandle, point);
    }
    const TRect frame = backend::WindowRectForClient(FrameParams(), {0, 0, 0, 0});
    // The frame rect surrounds a client placed at the origin, so subtracting its Left gives the
    // client origin: with frame.Left = -8 and FLeft = 100, client x 0 is screen x 108.
    return {FLeft - frame.Left + point.X, FTop - frame.Top + point.Y};
}

void TForm::SetClientWidth(int value) {
    const TRect frame = backend::WindowRectForClient(FrameParams(), {0, 0, 0, 0});
    // The result depends on the border style in force at the moment of the call.
    SetWidth(value + frame.Width());
}

void TForm::SetClientHeight(int value) {
    const TRect frame = backend::WindowRectForClient(FrameParams(), {0, 0, 0, 0});
    SetHeight(value + frame.Height());
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
    if (FBorderStyle == value) {
        return;
    }
    // The client size is captured under the old style before the field changes, then the outer
    // size is recomputed under the new one, so ClientWidth and BorderStyle give the same client
    // area in either order in a description.
    const TRect client = ClientRect();
    FBorderStyle = value;
    SetClientWidth(client.Width());
    SetClientHeight(client.Height());
}

void TForm::SetAlphaBlend(bool value) {
    FAlphaBlend = value;
    if (FHandle != nullptr) {
        backend::SetAlpha(FHandle, FAlphaBlend ? FAlphaBlendValue : 255);
    }
}

void TForm::SetAlphaBlendValue(int value) {
    // Clamped into 0..255, so 300 becomes 255 and -5 becomes 0; going through SetAlphaBlend
    // changes the opacity only while blending is on.
    FAlphaBlendValue = std::clamp(value, 0, 255);
    SetAlphaBlend(FAlphaBlend);
}

void TForm::ApplyPosition() {
    // poOwnerFormCenter also centres on the main form, and the main form itself is not moved; a
    // 400 by 300 form over a main form at 100,100 sized 800 by 600 goes to 300,250.
    if (FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) {
        const TForm* main = Application->MainForm();
        if (main != nullptr && main != this) {
            SetBounds(main->Left() + (main->Width() - FWidth) / 2,
                      main->Top() + (main->Height() - FHeight) / 2, FWidth, FHeight);
        }
    }
}

void TForm::SetVisible(bool value) {
    if (FVisible == value) {
        return;
    }
    FVisible = value;
    if (value) {
        // Position and OnShow come before the window appears, so OnShow sees the final bounds.
        ApplyPosition();
        DoShow();
        backend::ShowWindow(Handle(), true);
        // The first focusable control in tab order takes the focus, else the form itself.
        TWinControl* first = nullptr;
        // Only the form's direct children are searched; on equal TabOrder the one earlier in
        // FControls wins, because the comparison is strict.
        for (TControl* c : FControls) {
            auto* w = dynamic_cast<TWinControl*>(c);
            if (w != nullptr && w->TabStop() && w->CanFocus() &&
                (first == nullptr || w->TabOrder() < first->TabOrder())) {
                first = w;
            }
        }
        backend::SetFocus(first != nullptr ? first->Handle() : Handle());
    } else {
        DoHide();
        if (FHandle != nullptr) {
            backend::ShowWindow(FHandle, false);
        }
    }
}

void TForm::TextChanged() {
    if (FHandle != nullptr) {
        backend::SetCaption(FHandle, FCaption);
    }
}

void TForm::DoShow() {
    if (OnShow) {
        OnShow(this);
    }
}

void TForm::DoHide() {
    if (OnHide) {
        OnHide(this);
    }
}

TModalResult TForm::ShowModal() {
    if (FVisible || FModal) {
        throw Exception(u"Cannot make a visible window modal");
    }
    // Every other form is disabled for the run, as a modal dialog requires.
    std::vector<TForm*> disabled;
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        auto* form = dynamic_cast<TForm*>(Application->Components(i));
        // Only forms whose windows are enabled get disabled and recorded, so the restore step
        // re-enables exactly those and leaves forms that were already disabled alone.
        if (form != nullptr && form != this && form->HandleAllocated() &&
            backend::IsWindowEnabled(form->HandleIfAllocated())) {
            backend::EnableWindow(form->HandleIfAllocated(), false);
            disabled.push_back(form);
        }
    }
    FModal = true;
    FModalResult = mrNone;
    // Its destructor runs on every exit, including an exception from HandleMessage: it clears
    // FModal, re-enables the recorded forms that still have windows, then hides this form.
    struct Restore {
        TForm& Self;
        std::vector<TForm*>& Disabled;
        ~Restore() {
            Self.FModal = false;
            for (TForm* form : Disabled) {
                if (form->HandleAllocated()) {
                    backend::EnableWindow(form->HandleIfAllocated(), true);
                }
            }
            Self.SetVisible(false);
        }
    } restore{*this, disabled};
    SetVisible(true);
    // Messages are pumped until SetModalResult or Close sets a value other than mrNone.
    while (FModalResult == mrNone) {
        if (Application->Terminated()) {
            FModalResult = mrCancel; // the application is closing: the run ends as a close does
            break;
        }
        Application->HandleMessage();
    }
    return FModalResult;
}

void TForm::Close() {
    // A modal form ends its run with mrCancel at once, without calling CloseQuery.
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) {
        return;
    }
    if (Application->MainForm() == this) {
        Application->Terminate();
    } else {
        Hide();
    }
}

namespace {

// The comparisons are strict, so rectangles that only share an edge do not intersect: a window
// whose Right equals a monitor's Left counts as off that monitor.
bool Intersect(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Squared distance between two rectangles that do not meet.
int64_t Distance2(const TRect& a, const TRect& b) {
    // Computed in 64 bits so squaring a wide gap cannot overflow; a window with Right 100 and a
    // monitor with Left 130 give dx 30, dy 0 and 900.
    const int64_t dx = std::max({int64_t(0), int64_t(b.Left) - a.Right, int64_t(a.Left) - b.Right});
    const int64_t dy = std::max({int64_t(0), int64_t(b.Top) - a.Bottom, int64_t(a.Top) - b.Bottom});
    return dx * dx + dy * dy;
}

} // namespace

void TForm::HandleDisplayChange() {
    // A window left where no monitor shows it can be neither seen nor clicked: like the
    // desktop with the windows of a monitor that went away, bring it onto the nearest one,
    // whole, keeping its size where that fits.
    const std::vector<TRect> monitors = backend::MonitorRects();
    const TRect bounds = BoundsRect();
    // Nothing moves when no monitors are reported or while any part of the window is on some
    // monitor.
    if (monitors.empty() || std::any_of(monitors.begin(), monitors.end(),
                                        [&](const TRect& m) { return Intersect(bounds, m); })) {
        return;
    }
    const TRect nearest =
        *std::min_element(monitors.begin(), monitors.end(), [&](const TRect& a, const TRect& b) {
            return Distance2(bounds, a) < Distance2(bounds, b);
        });
    // The size shrinks only when the window is larger than the monitor, which also keeps
    // nearest.Right - width at or above nearest.Left, as std::clamp requires.
    const int width = std::min(bounds.Width(), nearest.Width());
    const int height = std::min(bounds.Height(), nearest.Height());
    // An 800-wide window at Left 2500, with the nearest monitor spanning 0 to 1920, moves to Left
    // 1120.
    SetBounds(std::clamp(bounds.Left, nearest.Left, nearest.Right - width),
              std::clamp(bounds.Top, nearest.Top, nearest.Bottom - height), width, height);
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) {
        OnCloseQuery(this, canClose);
    }
    return canClose;
}

TCanvas& TForm::Canvas() {
    return ControlCanvas();
}

void TForm::SelectNext(bool forward) {
    KeyboardRouter::SelectNext(*this, forward);
}

const std::any* TForm::HandlerEntry(const std::string& name) const {
    auto it = FHandlers.find(name);
    return it != FHandlers.end() ? &it->second : nullptr;
}

const TProperties& TForm::Properties() const {
    using P = TPropertyMaker<TForm>;
    // Built once on first use and chained to TWinControl's list; Ignored entries accept those
    // names and discard their values, and Icon stores the name directly, so it reaches the window
    // only through CreateParams.
    static const TProperties list(
        &TWinControl::Properties(),
        {
            P::Property("BorderStyle", &TForm::SetBorderStyle),
            P::Flags("BorderIcons", &TForm::SetBorderIcons, BorderIconNames),
            P::Property("FormStyle", &TForm::SetFormStyle),
            P::Property("Position", &TForm::SetPosition),
            P::Property("AlphaBlend", &TForm::SetAlphaBlend),
            P::Property("AlphaBlendValue", &TForm::SetAlphaBlendValue),
            P::Property("KeyPreview", &TForm::SetKeyPreview),
            P::Custom("Icon",
                      [](TForm& f, TReader& r, const FormValue& v) { f.FIcon = r.Ident(v); }),
            P::Property("ClientWidth", &TForm::SetClientWidth),
            P::Property("ClientHeight", &TForm::SetClientHeight),
            P::Ignored<TPopupMode>("PopupMode"),
            P::Ignored<int>("PixelsPerInch"), // designed at 96 dpi; nothing is scaled
            P::Ignored<int>("TextHeight"),
            P::Ignored<bool>("OldCreateOrder"),
            P::Ignored<bool>("Scaled"),
            P::Ignored<bool>("HorzScrollBar.Visible"),
            P::Ignored<bool>("VertScrollBar.Visible"),
            P::Field("OnCreate", &TForm::OnCreate),
            P::Field("OnShow", &TForm::OnShow),
            P::Field("OnHide", &TForm::OnHide),
            P::Field("OnCloseQuery", &TForm::OnCloseQuery),
        });
    return list;
}

} // namespace vx
