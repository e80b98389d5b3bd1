// SPDX-License-Identifier: MIT
// Mouse, keyboard and focus events of our windows' widgets, turned into the GUI layer's events
// with the desktop's virtual-key codes; and the mouse capture.
#include "platform/qt/qt.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vx::qt {
namespace {

using backend::Event;
using backend::EventKind;

// The capture is kept as a window id, not a pointer, so a window destroyed while holding it leaves
// an id that FindId no longer resolves; zero means no capture.
uintptr_t Captured = 0; // the window that holds the mouse capture

// Only Shift, Alt and Control reach the layer's shift state; other modifiers such as Meta or the
// keypad flag are dropped here.
uint32_t KeyShift(Qt::KeyboardModifiers m) {
    uint32_t s = 0;
    if ((m & Qt::ShiftModifier) != 0) {
        s |= backend::ShiftShift;
    }
    if ((m & Qt::AltModifier) != 0) {
        s |= backend::ShiftAlt;
    }
    if ((m & Qt::ControlModifier) != 0) {
        s |= backend::ShiftCtrl;
    }
    return s;
}

// The buttons held down at the time of the event, not the one that changed; Mouse ORs this with
// KeyShift so one Shift value carries keys and buttons together.
uint32_t ButtonShift(Qt::MouseButtons b) {
    uint32_t s = 0;
    if ((b & Qt::LeftButton) != 0) {
        s |= backend::ShiftLeft;
    }
    if ((b & Qt::RightButton) != 0) {
        s |= backend::ShiftRight;
    }
    if ((b & Qt::MiddleButton) != 0) {
        s |= backend::ShiftMiddle;
    }
    return s;
}

// Every button other than right and middle, including extra buttons and the NoButton of a plain
// move, is reported as the left one.
backend::MouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton:
        return backend::MouseButton::Right;
    case Qt::MiddleButton:
        return backend::MouseButton::Middle;
    default:
        return backend::MouseButton::Left;
    }
}

// Positions are moved by the window's Edge so that (0,0) is the client area's corner inside the
// edge. Every path returns true, so Qt never handles the mouse event itself.
bool Mouse(Win& w, EventKind kind, QMouseEvent* m) {
    const QPoint p = m->position().toPoint();
    Event e{.Kind = kind,
            .Window = Handle(w.Id),
            .Pos = {p.x() - w.Edge, p.y() - w.Edge},
            .Button = ButtonOf(m->button()),
            .Shift = KeyShift(m->modifiers()) | ButtonShift(m->buttons())};
    if (kind == EventKind::MouseUp && m->button() == Qt::RightButton) {
        // The id is taken before Send because a handler may destroy the window; the context menu
        // event goes out only if it still exists afterwards.
        const uintptr_t id = w.Id;
        Send(e);
        // As the desktop does after a right button's release: the context menu request, at the
        // pointer on the screen.
        if (FindId(id) != nullptr) {
            const TPoint g = FromRoot(m->globalPosition().toPoint());
            Event menu{.Kind = EventKind::ContextMenu, .Window = Handle(id), .Pos = g};
            Send(menu);
        }
        return true;
    }
    // A handler asks for a later MouseLeave by setting WantLeave on a move; HandleInput then sends
    // that leave once and clears the flag.
    const uintptr_t id = w.Id;
    Send(e);
    if (kind == EventKind::MouseMove) {
        if (Win* still = FindId(id)) {
            still->WatchLeave = e.WantLeave;
        }
    }
    return true;
}

} // namespace

// Qt's codes for the digits and letters equal their ASCII values, which are also the virtual-key
// codes, so they pass unchanged. A keypad digit is moved to 0x60 and up, so keypad 5 gives 0x65,
// and F1 to F24 map from 0x70, so F3 gives 0x72. An unlisted key gives 0.
uint16_t VirtualKey(const QKeyEvent& k) {
    const int key = k.key();
    const bool keypad = (k.modifiers() & Qt::KeypadModifier) != 0;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return uint16_t(keypad ? 0x60 + (key - Qt::Key_0) : key);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return uint16_t(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return uint16_t(0x70 + (key - Qt::Key_F1));
    }
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Menu:
        return 0x5D;
    case Qt::Key_Asterisk:
        return keypad ? 0x6A : 0xBB;
    case Qt::Key_Plus:
        return keypad ? 0x6B : 0xBB;
    case Qt::Key_Minus:
        return keypad ? 0x6D : 0xBD;
    case Qt::Key_Period:
        return keypad ? 0x6E : 0xBE;
    case Qt::Key_Slash:
        return keypad ? 0x6F : 0xBF;
    case Qt::Key_Comma:
        return 0xBC;
    case Qt::Key_Semicolon:
        return 0xBA;
    case Qt::Key_Equal:
        return 0xBB;
    default:
        return 0;
    }
}

// Keys that type nothing give an empty string; the edit relies on that emptiness to let such keys
// through to QLineEdit untouched.
std::u16string CharsOf(const QKeyEvent& k) {
    const QString text = k.text();
    std::u16string out;
    for (QChar c : text) {
        // Delete types no character on the desktop.
        if (c.unicode() != 0x7F) {
            out.push_back(char16_t(c.unicode()));
        }
    }
    return out;
}

// Handled is what the layer's handler set on the event; the edit uses it to decide whether
// QLineEdit still sees the key.
bool SendKeyDown(Win& w, const QKeyEvent& k) {
    Event e{.Kind = EventKind::KeyDown,
            .Window = Handle(w.Id),
            .Shift = KeyShift(k.modifiers()),
            .Key = VirtualKey(k),
            .Repeat = PressRepeats(k)};
    Send(e);
    return e.Handled;
}

bool SendKeyUp(Win& w, const QKeyEvent& k) {
    Event e{.Kind = EventKind::KeyUp,
            .Window = Handle(w.Id),
            .Shift = KeyShift(k.modifiers()),
            .Key = VirtualKey(k)};
    Send(e);
    return e.Handled;
}

// Only Alt is passed with a character. The result is 0 when the handler used the character,
// otherwise the character it left in the event, which may differ from the one sent: a handler that
// replaces 'a' with 'A' makes this return 'A'.
char16_t SendChar(Win& w, char16_t ch, Qt::KeyboardModifiers m) {
    Event e{.Kind = EventKind::Char,
            .Window = Handle(w.Id),
            .Shift = (m & Qt::AltModifier) != 0 ? uint32_t(backend::ShiftAlt) : 0,
            .Char = ch};
    Send(e);
    return e.Handled ? 0 : e.Char;
}

// Returns true when the event was turned into layer events and needs no further handling, false
// for events left to Qt.
bool HandleInput(Win& w, QEvent* event) {
    const uintptr_t id = w.Id;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return Mouse(w, EventKind::MouseDown, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return Mouse(w, EventKind::MouseUp, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        // Only the left button knows double clicks; a second press of another is a press.
        return Mouse(
            w, m->button() == Qt::LeftButton ? EventKind::DoubleClick : EventKind::MouseDown, m);
    }
    case QEvent::MouseMove:
        return Mouse(w, EventKind::MouseMove, static_cast<QMouseEvent*>(event));
    case QEvent::Leave:
        if (w.WatchLeave) {
            w.WatchLeave = false;
            Event e{.Kind = EventKind::MouseLeave, .Window = Handle(id)};
            Send(e);
        }
        return true;
    case QEvent::ContextMenu: {
        auto* c = static_cast<QContextMenuEvent*>(event);
        if (c->reason() == QContextMenuEvent::Keyboard) {
            Event e{.Kind = EventKind::ContextMenu,
                    .Window = Handle(id),
                    .Pos = FromRoot(QCursor::pos())};
            Send(e);
        }
        return true; // the mouse's request comes with the right button's release
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        SendKeyDown(w, *k);
        // The character comes whether or not the key was used, as the desktop translates it
        // before the window sees the key.
        for (char16_t ch : CharsOf(*k)) {
            if (FindId(id) == nullptr) {
                break;
            }
            SendChar(*FindId(id), ch, k->modifiers());
        }
        return true;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only releases that ReleaseEnds accepts become KeyUp events; every other release is still
        // swallowed.
        if (ReleaseEnds(*k)) {
            SendKeyUp(w, *k);
        }
        return true;
    }
    case QEvent::ShortcutOverride:
        event->accept(); // every key comes to us, none is a Qt shortcut
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        Event e{.Kind = event->type() == QEvent::FocusIn ? EventKind::FocusIn : EventKind::FocusOut,
                .Window = Handle(id)};
        Send(e);
        return true;
    }
    default:
        return false;
    }
}

} // namespace vx::qt

namespace vx::backend {

using namespace vx::qt;

// The previous holder is told it lost the capture before the new one takes it, and Captured is
// cleared before that Send so a handler that calls ReleaseCapture finds nothing to release. A
// hidden widget gets the id but no mouse grab.
void SetCapture(wapi::HWND window) {
    Win* w = Find(window);
    if (w == nullptr || w->Widget == nullptr) {
        return;
    }
    if (Captured != 0 && Captured != w->Id) {
        Event e{.Kind = EventKind::CaptureLost, .Window = Handle(Captured)};
        Captured = 0;
        Send(e);
    }
    Captured = w->Id;
    if (w->Widget->isVisible()) {
        w->Widget->grabMouse();
    }
}

void ReleaseCapture() {
    if (Captured == 0 || Leaving()) {
        return;
    }
    // Captured is cleared before the CaptureLost event so a handler that asks for or releases the
    // capture sees none and does not send a second event.
    const uintptr_t old = Captured;
    Captured = 0;
    if (Win* w = FindId(old); w != nullptr && w->Widget != nullptr) {
        w->Widget->releaseMouse();
    }
    Event e{.Kind = EventKind::CaptureLost, .Window = Handle(old)};
    Send(e);
}

wapi::HWND GetCapture() {
    // A stale id from a destroyed window is dropped here, so callers get nullptr rather than a
    // handle to nothing.
    if (Captured != 0 && FindId(Captured) == nullptr) {
        Captured = 0;
    }
    return Captured != 0 ? Handle(Captured) : nullptr;
}

TPoint GetCursorPos() {
    // EnsureApp runs before the Qt query; FromRoot turns the root window's coordinates into the
    // program's screen coordinates.
    EnsureApp();
    return FromRoot(QCursor::pos());
}

uint32_t GetShiftState() {
    EnsureApp();
    return KeyShift(QGuiApplication::queryKeyboardModifiers()) |
           ButtonShift(QGuiApplication::mouseButtons());
}

} // namespace vx::backend
