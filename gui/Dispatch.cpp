// SPDX-License-Identifier: MIT
#include "gui/Dispatch.h"

#include "gui/Application.h"
#include "gui/ComponentRef.h"
#include "gui/CustomEdit.h"
#include "gui/DragDrop.h"
#include "gui/Form.h"
#include "gui/Keyboard.h"
#include "gui/Menus.h"
#include "gui/Timer.h"
#include "platform/backend.h"

namespace vx {
namespace {

using backend::Event;
using backend::EventKind;

TMouseButton ToButton(backend::MouseButton b) {
    switch (b) {
    case backend::MouseButton::Right:
        return mbRight;
    case backend::MouseButton::Middle:
        return mbMiddle;
    case backend::MouseButton::Left:
        break;
    }
    return mbLeft;
}

using PressTracker = TComponentRef<TControl>;

// The control that took the last left press, while a quick second press on it may still make
// a double click: forgotten when a key goes down or the focus leaves it in between, so that a
// click after typing or after the focus went elsewhere is always a click of its own.
PressTracker& LastLeftPress() {
    static auto& tracker = *new PressTracker;
    return tracker;
}

bool IsModifierKey(uint16_t key) {
    // Held modifiers repeat on some systems; a shift-double-click must still be one.
    return (key >= 0x10 && key <= 0x12) || (key >= 0xA0 && key <= 0xA5) || key == 0x5B ||
           key == 0x5C;
}

// The focus went to `focused`: a press on a control that it left cannot pair with the next.
void ForgetPressOutside(const TControl* focused) {
    const TControl* pressed = LastLeftPress().Get();
    for (const TControl* c = focused; c != nullptr; c = c->Parent()) {
        if (c == pressed) {
            return;
        }
    }
    LastLeftPress() = nullptr;
}

// The control under the pointer, told when the pointer leaves it.
PressTracker& Hover() {
    static auto& tracker = *new PressTracker;
    return tracker;
}

void HoverOver(TControl* control) {
    TControl* old = Hover().Get();
    if (old == control) {
        return;
    }
    Hover() = control;
    if (old != nullptr) {
        old->Perform(CM_MOUSELEAVE);
    }
    if (control != nullptr) {
        control->Perform(CM_MOUSEENTER);
    }
}

// The control under a client point of a window: an enabled graphic child, or the window.
TControl* HitControl(TWinControl& window, TPoint pos) {
    TControl* child = window.ControlAtPos(pos, false);
    if (child != nullptr && dynamic_cast<TWinControl*>(child) == nullptr) {
        return child;
    }
    return &window;
}

TPoint Local(const TWinControl& window, const TControl& target, TPoint pos) {
    if (&target == &window) {
        return pos;
    }
    return target.ScreenToClient(window.ClientToScreen(pos));
}

void RouteMouse(TWinControl& window, const Event& e) {
    const TPoint screen = window.ClientToScreen(e.Pos);
    if (DragObject::Active()) {
        if (e.Kind == EventKind::MouseMove) {
            DragObject::MouseMove(screen);
        } else if (e.Kind == EventKind::MouseUp) {
            DragObject::MouseUp(ToButton(e.Button), screen);
        }
        return;
    }
    const TShiftState shift = e.Shift;
    switch (e.Kind) {
    case EventKind::MouseDown: {
        TControl* target = HitControl(window, e.Pos);
        // The moves and the release go to the pressed control, even outside it.
        target->SetMouseCapture(true);
        if (e.Button == backend::MouseButton::Left) {
            LastLeftPress() = target;
        }
        const TPoint p = Local(window, *target, e.Pos);
        target->HandleMouseDown(ToButton(e.Button), shift, p.X, p.Y);
        break;
    }
    case EventKind::MouseUp: {
        TControl* target = GetCaptureControl();
        if (target == nullptr) {
            target = HitControl(window, e.Pos);
        }
        if ((shift & (ssLeft | ssRight | ssMiddle)) == 0) {
            ForgetCaptureControl();
            if (backend::GetCapture() == window.HandleIfAllocated()) {
                backend::ReleaseCapture();
            }
        }
        const TPoint p = target->ScreenToClient(screen);
        target->HandleMouseUp(ToButton(e.Button), shift, p.X, p.Y);
        break;
    }
    case EventKind::MouseMove: {
        TControl* target = GetCaptureControl();
        if (target == nullptr) {
            target = HitControl(window, e.Pos);
        }
        if (window.ClientRect().Contains(e.Pos)) {
            HoverOver(HitControl(window, e.Pos));
        } else if (Hover().Get() != nullptr) {
            HoverOver(nullptr);
        }
        const TPoint p = target->ScreenToClient(screen);
        target->HandleMouseMove(shift, p.X, p.Y);
        break;
    }
    case EventKind::DoubleClick: {
        TControl* target = HitControl(window, e.Pos);
        // The system pairs presses by window and time alone. A second press on another
        // control of the window, or after a key or a focus change, is a click of its own, and
        // so is every second click on a control without double clicks.
        const bool paired = LastLeftPress().Get() == target;
        LastLeftPress() = nullptr;
        if (!paired || (target->ControlStyle() & csDoubleClicks) == 0) {
            Event press = e;
            press.Kind = EventKind::MouseDown;
            RouteMouse(window, press);
            LastLeftPress() = nullptr; // a third quick press starts a new pair
            return;
        }
        target->SetMouseCapture(true);
        const TPoint p = Local(window, *target, e.Pos);
        target->HandleDoubleClick(shift, p.X, p.Y);
        break;
    }
    default:
        break;
    }
}

void RouteContextMenu(TWinControl& window, const Event& e) {
    const TPoint local = window.ScreenToClient(e.Pos);
    for (TControl* c = HitControl(window, local); c != nullptr; c = c->Parent()) {
        TPopupMenu* menu = c->PopupMenu();
        if (menu != nullptr && menu->AutoPopup()) {
            menu->SetPopupComponent(c);
            menu->Popup(e.Pos.X, e.Pos.Y);
            return;
        }
    }
}

void Route(Event& e) {
    if (e.Kind == EventKind::Timer) {
        TTimer::Fire(e.Timer);
        return;
    }
    if (e.Kind == EventKind::MouseLeave) {
        if (TControl* hovered = Hover().Get(); hovered != nullptr) {
            TWinControl* w = FindControl(e.Window);
            if (w == nullptr || hovered == w || hovered->Parent() == w) {
                HoverOver(nullptr);
            }
        }
        return;
    }
    if (e.Kind == EventKind::CaptureLost) {
        ForgetCaptureControl();
        if (DragObject::Active()) {
            DragObject::Cancel();
        }
        return;
    }
    TWinControl* window = FindControl(e.Window);
    if (window == nullptr) {
        return;
    }
    switch (e.Kind) {
    case EventKind::Paint:
        window->HandlePaint(e.Dc);
        break;
    case EventKind::Resized:
    case EventKind::Moved:
        window->HandleResized();
        break;
    case EventKind::Close:
        if (auto* form = dynamic_cast<TForm*>(window)) {
            form->Close();
        }
        break;
    case EventKind::Monitors:
        if (auto* form = dynamic_cast<TForm*>(window)) {
            form->HandleDisplayChange();
        }
        break;
    case EventKind::MouseDown:
    case EventKind::MouseUp:
    case EventKind::MouseMove:
    case EventKind::DoubleClick:
        RouteMouse(*window, e);
        if (e.Kind == EventKind::MouseMove) {
            const TControl* hovered = Hover().Get();
            e.WantLeave = hovered != nullptr && hovered->WantsMouseLeave();
        }
        break;
    case EventKind::ContextMenu:
        RouteContextMenu(*window, e);
        break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::Char:
        // Typing ends a pending double click; a key that a running drag takes does not.
        if (e.Kind == EventKind::KeyDown && !DragObject::Active() && !IsModifierKey(e.Key)) {
            LastLeftPress() = nullptr;
        }
        KeyboardRouter::Route(*window, e);
        break;
    case EventKind::Changed:
        if (auto* edit = dynamic_cast<TCustomEdit*>(window)) {
            edit->HandleChanged();
        }
        break;
    case EventKind::FocusIn:
        ForgetPressOutside(window);
        KeyboardRouter::FocusIn(*window);
        break;
    case EventKind::FocusOut:
        window->Invalidate();
        break;
    default:
        break;
    }
}

} // namespace

void EventRouter::Dispatch(Event& event) {
    try {
        Route(event);
    } catch (...) {
        Application->HandleException();
    }
}

} // namespace vx
