// SPDX-License-Identifier: MIT
// Input: what a test injects goes where the system would send it, queued for the message loop.
// Also the keys and the pointer as they are now.
#include "platform/headless/machine.h"

#include <cstdlib>

namespace vx::headless {

using namespace detail;
using backend::Event;
using backend::EventKind;
using backend::MouseButton;

namespace {

// Maps a button to its bit in the shift state; anything unmatched yields 0.
uint32_t ButtonBit(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return backend::ShiftLeft;
    case MouseButton::Right:
        return backend::ShiftRight;
    case MouseButton::Middle:
        return backend::ShiftMiddle;
    }
    return 0;
}

// A window is usable only if it and each ancestor up the parent chain are visible and enabled; a
// parent handle that Find cannot resolve makes it unusable.
bool Usable(const Win& w) {
    if (!w.Info.Visible || !w.Info.Enabled) {
        return false;
    }
    const Win* parent = Find(w.Info.Params.Parent);
    return w.Info.Params.Parent == nullptr || (parent != nullptr && Usable(*parent));
}

// Windows owned by a stay-on-top window stay above it, so they share its band.
bool TopBand(const Win& w) {
    const Win* owner = Find(w.Info.Params.Owner);
    return w.Info.Params.StayOnTop || (owner != nullptr && TopBand(*owner));
}

// The deepest visible window under a screen point, or null. Windows that are disabled
// (for example behind a modal form) swallow the input, as on the desktop.
wapi::HWND WindowAt(TPoint screen) {
    // Picks the top-level window under the point that ranks highest: the stay-on-top band first,
    // then the larger ZOrder, compared as a pair.
    Machine& m = M();
    const Win* top = nullptr;
    for (const auto& [id, w] : m.Windows) {
        if (w.Info.Params.Parent != nullptr || !w.Info.Visible || !w.Info.Bounds.Contains(screen)) {
            continue;
        }
        auto rank = [](const Win& x) { return std::pair(TopBand(x), x.ZOrder); };
        if (top == nullptr || rank(w) > rank(*top)) {
            top = &w;
        }
    }
    if (top == nullptr) {
        return nullptr;
    }
    const Win* hit = top;
    // Keeps descending while some visible child's bounds, in its parent's client coordinates,
    // contain the point; children are tried last to first, so a later child wins over an earlier
    // one that overlaps it.
    for (bool descended = true; descended;) {
        descended = false;
        const TPoint o = ScreenOrigin(*hit);
        const TPoint local{screen.X - o.X, screen.Y - o.Y};
        for (auto it = hit->Children.rbegin(); it != hit->Children.rend(); ++it) {
            const Win* c = Find(*it);
            if (c != nullptr && c->Info.Visible && c->Info.Bounds.Contains(local)) {
                hit = c;
                descended = true;
                break;
            }
        }
    }
    const TPoint o = ScreenOrigin(*hit);
    const TRect client = backend::GetClientRect(hit->Info.Handle);
    // A point on a window's frame rather than its client area, or on a window that is not usable,
    // yields null, so the input is swallowed instead of reaching a window underneath.
    if (!client.Contains({screen.X - o.X, screen.Y - o.Y}) || !Usable(*hit)) {
        return nullptr;
    }
    return hit->Info.Handle;
}

void QueueMouse(EventKind kind, TPoint screen, MouseButton button, uint32_t shift) {
    Machine& m = M();
    m.Cursor = screen;
    // Capture redirects where the event goes, but hover tracking below still uses the window
    // really under the pointer.
    const wapi::HWND target = m.Capture != nullptr ? m.Capture : WindowAt(screen);
    // As a window that asked to hear when the pointer has gone elsewhere.
    const wapi::HWND under = WindowAt(screen);
    // MouseLeave is queued only without capture and only for the window currently being watched;
    // clearing Watched makes it fire once.
    if (m.Hovered != nullptr && m.Hovered != under && m.Capture == nullptr &&
        m.Watched == m.Hovered) {
        m.Queue.push_back(Event{.Kind = EventKind::MouseLeave, .Window = m.Hovered});
        m.Watched = nullptr;
    }
    // While something holds the capture, Hovered keeps its old value.
    m.Hovered = m.Capture != nullptr ? m.Hovered : under;
    if (target == nullptr) {
        return;
    }
    // The position is made relative to the target's screen origin, and the shift state merges the
    // given bits with the held buttons and modifiers.
    const TPoint o = ScreenOrigin(*Find(target));
    m.Queue.push_back(Event{.Kind = kind,
                            .Window = target,
                            .Pos = {screen.X - o.X, screen.Y - o.Y},
                            .Button = button,
                            .Shift = shift | m.Buttons | m.Modifiers});
}

// Keys go to the focused window, or to the top-most usable form when nothing has the focus.
wapi::HWND KeyTarget() {
    // With nothing focused, the key goes to the highest-ZOrder usable top-level window.
    Machine& m = M();
    if (m.Focus != nullptr) {
        return m.Focus;
    }
    const Win* best = nullptr;
    for (const auto& [id, w] : m.Windows) {
        if (w.Info.Params.Parent == nullptr && Usable(w) &&
            (best == nullptr || w.ZOrder > best->ZOrder)) {
            best = &w;
        }
    }
    return best != nullptr ? best->Info.Handle : nullptr;
}

uint32_t ModifierBit(uint16_t key) {
    switch (key) {
    case 0x10:
        return backend::ShiftShift;
    case 0x11:
        return backend::ShiftCtrl;
    case 0x12:
        return backend::ShiftAlt;
    default:
        return 0;
    }
}

// Key events are dropped when there is no target.
void QueueKey(EventKind kind, uint16_t key, char16_t ch, uint32_t shift, bool repeat = false) {
    const wapi::HWND target = KeyTarget();
    if (target != nullptr) {
        M().Queue.push_back(Event{.Kind = kind,
                                  .Window = target,
                                  .Shift = shift | M().Modifiers,
                                  .Key = key,
                                  .Repeat = repeat,
                                  .Char = ch});
    }
}

} // namespace

void MouseDown(TPoint screen, MouseButton button, uint32_t shift) {
    Machine& m = M();
    EventKind kind = EventKind::MouseDown;
    if (button == MouseButton::Left) {
        // As the desktop does: a second left press on the same window, within the double-click
        // time and a few pixels of the first, is a double click; a third starts over.
        constexpr uint64_t DoubleClickTime = 500;
        constexpr int DoubleClickSlack = 2;
        const wapi::HWND target = m.Capture != nullptr ? m.Capture : WindowAt(screen);
        // A double click needs the same target, under 500 ms and at most 2 pixels in each
        // direction: a press at t=1000 at (10,10) followed by one at t=1400 at (12,9) qualifies;
        // clearing LastPress makes a third press a plain MouseDown.
        const bool isDouble = target != nullptr && target == m.LastPress &&
                              m.Clock - m.LastPressTime < DoubleClickTime &&
                              std::abs(screen.X - m.LastPressAt.X) <= DoubleClickSlack &&
                              std::abs(screen.Y - m.LastPressAt.Y) <= DoubleClickSlack;
        if (isDouble) {
            kind = EventKind::DoubleClick;
            m.LastPress = nullptr;
        } else {
            m.LastPress = target;
            m.LastPressTime = m.Clock;
            m.LastPressAt = screen;
        }
    }
    QueueMouse(kind, screen, button, shift);
    // The button bit is added only after queuing, so the MouseDown itself does not carry its own
    // button; MouseUp clears the bit before queuing, so neither event carries it.
    M().Buttons |= ButtonBit(button);
}

void MouseUp(TPoint screen, MouseButton button, uint32_t shift) {
    M().Buttons &= ~ButtonBit(button);
    QueueMouse(EventKind::MouseUp, screen, button, shift);
}

void MouseMove(TPoint screen, uint32_t shift) {
    QueueMouse(EventKind::MouseMove, screen, MouseButton::Left, shift);
}

wapi::HWND WatchedForLeave() {
    return M().Watched;
}

void Click(TPoint screen) {
    MouseDown(screen);
    MouseUp(screen);
}

void RightClick(TPoint screen) {
    MouseDown(screen, MouseButton::Right);
    MouseUp(screen, MouseButton::Right);
    // The context-menu target ignores capture, and its Pos stays in screen coordinates, unlike the
    // mouse events above.
    const wapi::HWND target = WindowAt(screen);
    if (target != nullptr) {
        M().Queue.push_back(Event{.Kind = EventKind::ContextMenu, .Window = target, .Pos = screen});
    }
}

void KeyDown(uint16_t key, uint32_t shift) {
    // insert reports no insertion when the key is already held, and that marks the event as a
    // repeat.
    const bool repeat = !M().HeldKeys.insert(key).second;
    QueueKey(EventKind::KeyDown, key, 0, shift, repeat);
    // As with buttons, a modifier's own KeyDown and KeyUp are queued without its bit.
    M().Modifiers |= ModifierBit(key);
}

void KeyUp(uint16_t key, uint32_t shift) {
    M().HeldKeys.erase(key);
    M().Modifiers &= ~ModifierBit(key);
    QueueKey(EventKind::KeyUp, key, 0, shift);
}

void Char(char16_t ch) {
    QueueKey(EventKind::Char, 0, ch, 0);
}

void PressKey(uint16_t key, char16_t ch) {
    KeyDown(key);
    if (ch != 0) {
        Char(ch);
    }
    KeyUp(key);
}

void RequestClose(wapi::HWND window) {
    M().Queue.push_back(Event{.Kind = EventKind::Close, .Window = window});
}

// Only the window that holds the capture is told it lost it; with no capture nothing is queued.
void TakeCapture() {
    Machine& m = M();
    if (m.Capture != nullptr) {
        m.Queue.push_back(Event{.Kind = EventKind::CaptureLost, .Window = m.Capture});
        m.Capture = nullptr;
    }
}

} // namespace vx::headless

namespace vx::backend {

using namespace vx::headless::detail;

TPoint GetCursorPos() {
    return M().Cursor;
}

uint32_t GetShiftState() {
    return M().Buttons | M().Modifiers;
}

void SetEventSink(EventSink* sink) {
    M().Sink = sink;
}

} // namespace vx::backend
