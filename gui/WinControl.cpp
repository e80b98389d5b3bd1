// SPDX-License-Identifier: MIT
#include "gui/Control.h"

#include "gui/FormReader.h"
#include "gui/Properties.h"
#include "platform/backend.h"

#include <algorithm>
#include <unordered_map>

namespace vx {
namespace {

// Filled by CreateHandle and emptied by DestroyHandle, so FindControl returns null for a window
// that is unknown or already destroyed.
std::unordered_map<wapi::HWND, TWinControl*>& Windows() {
    // Never destroyed: windows may be destroyed while the process shuts down.
    static auto& windows = *new std::unordered_map<wapi::HWND, TWinControl*>;
    return windows;
}

} // namespace

TWinControl* FindControl(wapi::HWND window) {
    auto it = Windows().find(window);
    return it == Windows().end() ? nullptr : it->second;
}

// Takes its window's device context on first use and keeps it: the windows' class gives each
// window a context of its own, so keeping it is allowed.
class TWinControl::WindowCanvas : public TCanvas {
public:
    explicit WindowCanvas(TWinControl& control) : FControl(control) {}
    ~WindowCanvas() override { Release(); }
    // The context is fetched on first use and kept. FOwned records that this canvas got it and
    // must release it.
    wapi::HDC Handle() override {
        if (FHandle == nullptr) {
            FHandle = wapi::GetDC(FControl.Handle());
            FOwned = true;
        }
        return FHandle;
    }
    void Release() {
        // Releases only while the control still has a window. HandleIfAllocated is used so
        // releasing never creates a window. The next Handle call fetches a fresh context.
        if (FOwned && FHandle != nullptr && FControl.HandleIfAllocated() != nullptr) {
            wapi::ReleaseDC(FControl.HandleIfAllocated(), FHandle);
        }
        FHandle = nullptr;
        FOwned = false;
    }

private:
    TWinControl& FControl;
    bool FOwned = false;
};

// Created on first use. The canvas refers back to this control, so the destructor resets it before
// DestroyHandle, releasing the context while the window still exists.
TCanvas& TWinControl::ControlCanvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<WindowCanvas>(*this);
    }
    return *FCanvas;
}

// Brush changes are routed to BrushChanged, and the brush starts in the control's colour. SetColor
// keeps the two in step.
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    FControlStyle |= csAcceptsControls;
    FBrush.SetColor(FColor);
    FBrush.OnChange = [this] { BrushChanged(); };
}

void TWinControl::SetColor(TColor value) {
    TControl::SetColor(value);
    FBrush.SetColor(value);
}

// Iterates over a copy, so a handler that adds or removes children does not disturb the loop. The
// first child to set a non-zero Result ends it; that is how one button claims Enter or Escape.
// Children are reached through WndProc, so nested windowed controls broadcast further down.
void TWinControl::Broadcast(TMessage& message) {
    for (TControl* child : std::vector<TControl*>(FControls)) {
        child->WndProc(message);
        if (message.Result != 0) {
            return;
        }
    }
}

void TWinControl::CMDialogKey(TMessage& message) {
    Broadcast(message);
}
void TWinControl::CMDialogChar(TMessage& message) {
    Broadcast(message);
}
void TWinControl::CMFocusChanged(TMessage& message) {
    Broadcast(message);
}

// Children are detached, not deleted: only their parent pointer is cleared. The canvas goes before
// the window so its context can still be released.
TWinControl::~TWinControl() {
    for (TControl* child : FControls) {
        child->FParent = nullptr;
    }
    FControls.clear();
    FCanvas.reset();
    DestroyHandle();
}

wapi::HWND TWinControl::Handle() {
    if (FHandle == nullptr) {
        CreateHandle();
    }
    return FHandle;
}

void TWinControl::CreateParams(backend::WindowParams& params) {
    // Asking for the parent's Handle creates the parent's window first. The parent's CreateHandle
    // then creates every windowed child, including this one, which is why CreateHandle checks
    // FHandle after calling CreateParams.
    params.Parent = FParent != nullptr ? FParent->Handle() : nullptr;
    params.Bounds = BoundsRect();
    params.Caption = FCaption;
    params.Border = backend::Frame::None;
    params.Background = FColor;
}

// Order matters: register the window, apply the disabled state, create the child windows, show the
// window if it has a parent and is visible, and call the CreateWnd hook last. A window without a
// parent is not shown here.
void TWinControl::CreateHandle() {
    backend::WindowParams params;
    CreateParams(params);
    // Example: a child asked for its Handle first reaches parent->Handle(). The parent's
    // CreateHandle creates the child, and back here FHandle is already set, so returning avoids a
    // second window.
    if (FHandle != nullptr) { // creating the parent created us as well
        return;
    }
    FHandle = backend::CreateWindow(params);
    Windows()[FHandle] = this;
    if (!FEnabled) {
        backend::EnableWindow(FHandle, false);
    }
    for (TControl* child : FControls) {
        if (auto* win = dynamic_cast<TWinControl*>(child)) {
            win->Handle();
        }
    }
    if (FParent != nullptr && FVisible) {
        backend::ShowWindow(FHandle, true);
    }
    CreateWnd();
}

// Child windows go first, then this window leaves the map and is destroyed. A second call does
// nothing.
void TWinControl::DestroyHandle() {
    if (FHandle == nullptr) {
        return;
    }
    for (TControl* child : FControls) {
        if (auto* win = dynamic_cast<TWinControl*>(child)) {
            win->DestroyHandle();
        }
    }
    Windows().erase(FHandle);
    backend::DestroyWindow(FHandle);
    FHandle = nullptr;
}

// Appending puts the new control on top: it is found first by ControlAtPos and painted last. Its
// window is created now only if this control already has one; otherwise it is created with this
// one later.
void TWinControl::InsertControl(TControl* control) {
    control->FParent = this;
    FControls.push_back(control);
    if (auto* win = dynamic_cast<TWinControl*>(control); win != nullptr && FHandle != nullptr) {
        win->Handle();
    }
    if (control->FAlign != alNone) {
        Realign();
    }
    Invalidate();
}

// The child's window is destroyed but the child object remains. std::erase removes every
// occurrence of the pointer.
void TWinControl::RemoveControl(TControl* control) {
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        win->DestroyHandle();
    }
    std::erase(FControls, control);
    control->FParent = nullptr;
    Invalidate();
}

// Walks from the last inserted control backwards, so the topmost match wins. The point is in the
// same coordinates as the children's bounds.
TControl* TWinControl::ControlAtPos(TPoint point, bool allowDisabled) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (c->Visible() && (allowDisabled || c->Enabled()) && c->BoundsRect().Contains(point)) {
            return c;
        }
    }
    return nullptr;
}

// Nothing happens when the bounds are unchanged. A pure move skips Realign, because only a new
// size changes the client rectangle.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    const bool resized = width != FWidth || height != FHeight;
    if (left == FLeft && top == FTop && !resized) {
        return;
    }
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (FHandle != nullptr) {
        backend::SetWindowBounds(FHandle, BoundsRect());
    }
    if (resized) {
        Realign();
    }
}

void TWinControl::SetVisible(bool value) {
    if (FVisible == value) {
        return;
    }
    FVisible = value;
    if (FHandle != nullptr) {
        backend::ShowWindow(FHandle, value);
    }
}

// The native window is enabled or disabled only if it exists. CM_ENABLEDCHANGED is sent either
// way.
void TWinControl::SetEnabled(bool value) {
    if (FEnabled != value) {
        FEnabled = value;
        if (FHandle != nullptr) {
            backend::EnableWindow(FHandle, value);
        }
        Perform(CM_ENABLEDCHANGED);
    }
}

// With a window, the platform's client area, which excludes the frame; without one, the whole
// stored size.
TRect TWinControl::ClientRect() const {
    if (FHandle != nullptr) {
        return backend::GetClientRect(FHandle);
    }
    return {0, 0, FWidth, FHeight};
}

TPoint TWinControl::ClientToScreen(TPoint point) const {
    if (FHandle != nullptr) {
        return backend::ClientToScreen(FHandle, point);
    }
    return TControl::ClientToScreen(point);
}

void TWinControl::Invalidate() {
    if (FHandle != nullptr) {
        backend::Invalidate(FHandle);
    }
}

bool TWinControl::Focused() const {
    return FHandle != nullptr && backend::GetFocus() == FHandle;
}

// Every control up the parent chain must be visible and enabled. No window is needed for this to
// be true.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c != nullptr; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) {
            return false;
        }
    }
    return true;
}

// Creates the window first if needed.
void TWinControl::SetFocus() {
    backend::SetFocus(Handle());
}

void TWinControl::HandlePaint(wapi::HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    PaintWindow(canvas);
}

// Graphic children have no window of their own, so they are painted here in insertion order after
// the background. The origin moves to the child's position so it draws in its own coordinates: a
// label at 10,20 drawing at 0,0 lands at 10,20. The font is reset for each child and the origin
// restored afterwards.
void TWinControl::PaintWindow(TCanvas& canvas) {
    canvas.Brush.SetColor(FColor);
    canvas.FillRect(ClientRect());
    for (TControl* c : FControls) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (g != nullptr && g->Visible()) {
            canvas.SetOrigin({g->Left(), g->Top()});
            canvas.Font.Assign(g->Font());
            g->PaintOn(canvas);
            canvas.SetOrigin({});
        }
    }
}

// Copies the platform's new window bounds into the fields and realigns only when the size changed.
void TWinControl::HandleResized() {
    if (FHandle != nullptr) {
        const TRect r = backend::GetWindowBounds(FHandle);
        const bool resized = r.Width() != FWidth || r.Height() != FHeight;
        FLeft = r.Left;
        FTop = r.Top;
        FWidth = r.Width();
        FHeight = r.Height();
        if (resized) {
            Realign();
        }
    }
}

// Only alClient children are laid out here. Every windowed child then gets ParentBoundsChanged,
// and a resized windowed child realigns its own children through SetBounds, so the layout cascades
// down.
void TWinControl::Realign() {
    const TRect client = ClientRect();
    for (TControl* c : FControls) {
        if (c->FAlign == alClient) {
            c->SetBounds(client.Left, client.Top, client.Width(), client.Height());
        }
    }
    for (TControl* c : FControls) {
        if (auto* win = dynamic_cast<TWinControl*>(c)) {
            win->ParentBoundsChanged();
        }
    }
}

void TWinControl::ParentBoundsChanged() {}

// Passes the change on only to children that follow their parent's font.
void TWinControl::ParentFontChanged() {
    TControl::ParentFontChanged();
    for (TControl* c : FControls) {
        if (c->ParentFont()) {
            c->ParentFontChanged();
        }
    }
}

void TWinControl::FontChanged() {
    Invalidate();
    for (TControl* c : FControls) {
        if (c->ParentFont()) {
            c->ParentFontChanged();
        }
    }
}

void TWinControl::HandleKeyDown(uint16_t& key, TShiftState shift, bool repeat) {
    // Stored so KeyDown overrides can tell an auto-repeated key from a first press.
    FKeyRepeated = repeat;
    KeyDown(key, shift);
}
void TWinControl::HandleKeyUp(uint16_t& key, TShiftState shift) {
    KeyUp(key, shift);
}
void TWinControl::HandleChar(char16_t& key) {
    KeyPress(key);
}
void TWinControl::HandleFocusIn() {
    DoEnter();
}
void TWinControl::HandleFocusOut() {
    DoExit();
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown) {
        OnKeyDown(this, Key, Shift);
    }
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
    if (OnKeyUp) {
        OnKeyUp(this, Key, Shift);
    }
}

void TWinControl::KeyPress(char16_t& Key) {
    if (OnKeyPress) {
        OnKeyPress(this, Key);
    }
}

void TWinControl::DoEnter() {
    if (OnEnter) {
        OnEnter(this);
    }
}

void TWinControl::DoExit() {
    if (OnExit) {
        OnExit(this);
    }
}

const TProperties& TWinControl::Properties() const {
    using P = TPropertyMaker<TWinControl>;
    // The event entries are assigned directly as fields, while TabOrder and TabStop go through
    // their setters.
    static const TProperties list(&TControl::Properties(),
                                  {
                                      P::Property("TabOrder", &TWinControl::SetTabOrder),
                                      P::Property("TabStop", &TWinControl::SetTabStop),
                                      P::Field("OnKeyDown", &TWinControl::OnKeyDown),
                                      P::Field("OnKeyUp", &TWinControl::OnKeyUp),
                                      P::Field("OnKeyPress", &TWinControl::OnKeyPress),
                                      P::Field("OnEnter", &TWinControl::OnEnter),
                                      P::Field("OnExit", &TWinControl::OnExit),
                                  });
    return list;
}

// Alignments read during loading are applied only now, once every child and size is known.
void TWinControl::Loaded() {
    TControl::Loaded();
    Realign();
}

} // namespace vx
