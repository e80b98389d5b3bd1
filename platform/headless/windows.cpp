// SPDX-License-Identifier: MIT
// Windows: creating them, and their place, surface, state, focus and capture.
#include "platform/headless/machine.h"

#include <algorithm>

namespace vx::headless::detail {

namespace {

// The sunken edge of a child window, as the system draws it around an edit.
constexpr int32_t SunkenEdgeWidth = 2;

// Only child windows have this edge; top-level windows use the frame insets instead.
int32_t ChildEdge(const Win& w) {
    return w.Info.Params.SunkenEdge ? SunkenEdgeWidth : 0;
}

} // namespace

// A top-level window's client area starts at its bounds plus the frame insets. A child's bounds
// are relative to its parent's client origin, and the child's own edge is added on top. A Sizeable
// window at (100, 50) has its client at (108, 81), so a sunken child at (10, 20) has its client at
// (120, 103). A child whose parent handle no longer exists treats its bounds as screen
// coordinates.
TPoint ScreenOrigin(const Win& w) {
    const TPoint p{w.Info.Bounds.Left, w.Info.Bounds.Top};
    if (w.Info.Params.Parent == nullptr) {
        const TRect in = FrameInsets(w.Info.Params.Border);
        return {p.X + in.Left, p.Y + in.Top};
    }
    const int32_t edge = ChildEdge(w);
    const Win* parent = Find(w.Info.Params.Parent);
    if (parent == nullptr) {
        return {p.X + edge, p.Y + edge};
    }
    const TPoint o = ScreenOrigin(*parent);
    return {o.X + p.X + edge, o.Y + p.Y + edge};
}

namespace {

// The rectangle always starts at 0, 0, and its size loses the edge or the frame, clamped at zero.
// A Sizeable 400x300 window has a 384x261 client area.
TRect ClientRectOf(const Win& w) {
    if (w.Info.Params.Parent != nullptr) {
        const int32_t edge = ChildEdge(w);
        return {0, 0, std::max(0, w.Info.Bounds.Width() - 2 * edge),
                std::max(0, w.Info.Bounds.Height() - 2 * edge)};
    }
    const TRect in = FrameInsets(w.Info.Params.Border);
    return {0, 0, std::max(0, w.Info.Bounds.Width() - in.Left - in.Right),
            std::max(0, w.Info.Bounds.Height() - in.Top - in.Bottom)};
}

// Reallocates only when the client size changes; the new image is filled with the resolved
// background and the old pixels are lost. The DC keeps pointing at the same Image object, so it
// stays valid.
void ResizeSurface(Win& w) {
    const TRect c = ClientRectOf(w);
    if (w.ClientImage.Width != c.Width() || w.ClientImage.Height != c.Height()) {
        w.ClientImage =
            Image(c.Width(), c.Height(), backend::ResolveColor(w.Info.Params.Background));
    }
}

} // namespace

// Walks up the parents. A parent handle that no longer resolves makes the window count as hidden.
bool IsShowing(const Win& w) {
    if (!w.Info.Visible) {
        return false;
    }
    const Win* parent = Find(w.Info.Params.Parent);
    return w.Info.Params.Parent == nullptr || (parent != nullptr && IsShowing(*parent));
}

} // namespace vx::headless::detail

namespace vx::headless {

using namespace detail;

// Left, top, right and bottom thickness of the frame; None has no frame at all.
TRect FrameInsets(backend::Frame frame) {
    switch (frame) {
    case backend::Frame::Sizeable:
        return {8, 31, 8, 8};
    case backend::Frame::Single:
    case backend::Frame::Dialog:
        return {3, 26, 3, 3};
    case backend::Frame::None:
        break;
    }
    return {};
}

// The map is ordered by handle, so these come in creation order, not z-order.
std::vector<wapi::HWND> TopLevelWindows() {
    std::vector<wapi::HWND> out;
    for (const auto& [id, w] : M().Windows) {
        if (w.Info.Params.Parent == nullptr) {
            out.push_back(w.Info.Handle);
        }
    }
    return out;
}

std::optional<WindowInfo> Window(wapi::HWND window) {
    const Win* w = Find(window);
    return w != nullptr ? std::optional(w->Info) : std::nullopt;
}

// An unknown handle gives a shared empty image. The reference dies with the window and goes stale
// when a resize reallocates the surface.
const Image& Surface(wapi::HWND window) {
    static const Image none;
    const Win* w = Find(window);
    return w != nullptr ? w->ClientImage : none;
}

// Replaces any count still left over, rather than adding to it.
void RefuseWindows(int count) {
    M().WindowsToRefuse = count;
}

} // namespace vx::headless

namespace vx::backend {

using namespace vx::headless;
using namespace vx::headless::detail;

wapi::HWND CreateWindow(const WindowParams& params) {
    Machine& m = M();
    // A refused call throws before taking a handle, so the handles that follow are unchanged.
    if (m.WindowsToRefuse > 0) {
        --m.WindowsToRefuse;
        // What the system says when it runs out of window handles.
        constexpr unsigned long ErrorNotEnoughMemory = 8;
        throw WindowCreationError(params.Class == WindowClass::Edit ? "EDIT" : "VexeloWindow",
                                  ErrorNotEnoughMemory);
    }
    // Handles count up from 0x1000 and are not reused within a run, so they never meet the desktop
    // id 0x10.
    const uintptr_t id = m.NextWindow++;
    Win& w = m.Windows[id];
    w.Info.Handle = Handle(id);
    w.Info.Params = params;
    w.Info.Bounds = params.Bounds;
    w.Info.Alpha = params.Alpha;
    w.ZOrder = m.NextZ++;
    // The surface is sized before the DC is made. The map does not move its elements, so the DC's
    // pointer to ClientImage stays valid.
    ResizeSurface(w);
    w.ClientDc = std::make_unique<Dc>(Dc{&w.ClientImage, {}, wapi::COLORONCOLOR, w.Info.Handle});
    // A parent that cannot be found does not list the child, and so never destroys it.
    if (Win* parent = Find(params.Parent)) {
        parent->Children.push_back(w.Info.Handle);
    }
    return w.Info.Handle;
}

void DestroyWindow(wapi::HWND window) {
    Machine& m = M();
    Win* w = Find(window);
    if (w == nullptr) {
        return;
    }
    // Children go first, depth first. The loop walks a copy, because each child's destruction
    // erases it from this list.
    for (wapi::HWND child : std::vector<wapi::HWND>(w->Children)) {
        DestroyWindow(child);
    }
    if (Win* parent = Find(w->Info.Params.Parent)) {
        std::erase(parent->Children, window);
    }
    // Focus, capture, hover and the watched window are cleared without sending events, and every
    // queued event for the window is dropped.
    if (m.Focus == window) {
        m.Focus = nullptr;
    }
    if (m.Capture == window) {
        m.Capture = nullptr;
    }
    if (m.Hovered == window) {
        m.Hovered = nullptr;
    }
    if (m.Watched == window) {
        m.Watched = nullptr;
    }
    std::erase_if(m.Queue, [window](const Event& e) { return e.Window == window; });
    m.Windows.erase(reinterpret_cast<uintptr_t>(window));
}

void ShowWindow(wapi::HWND window, bool visible) {
    Win* w = Find(window);
    if (w == nullptr || w->Info.Visible == visible) {
        return;
    }
    w->Info.Visible = visible;
    // Showing a window raises it to the top of the z-order and marks it for painting. Hiding the
    // focused window clears the focus without a FocusOut.
    if (visible) {
        w->ZOrder = M().NextZ++;
        w->Dirty = true;
    } else if (M().Focus == window) {
        M().Focus = nullptr;
    }
}

void SetWindowBounds(wapi::HWND window, TRect bounds) {
    Win* w = Find(window);
    if (w == nullptr || w->Info.Bounds == bounds) {
        return;
    }
    const TRect before = w->Info.Bounds;
    w->Info.Bounds = bounds;
    ResizeSurface(*w);
    // A pure move changes neither the surface nor the paint state and queues nothing; only a size
    // change queues Resized.
    if (before.Width() != bounds.Width() || before.Height() != bounds.Height()) {
        w->Dirty = true;
        M().Queue.push_back(Event{.Kind = EventKind::Resized, .Window = window});
    }
}

TRect GetWindowBounds(wapi::HWND window) {
    const Win* w = Find(window);
    return w != nullptr ? w->Info.Bounds : TRect{};
}

TRect GetClientRect(wapi::HWND window) {
    const Win* w = Find(window);
    return w != nullptr ? ClientRectOf(*w) : TRect{};
}

TPoint ClientToScreen(wapi::HWND window, TPoint point) {
    const Win* w = Find(window);
    // An unknown window leaves the point unchanged.
    if (w == nullptr) {
        return point;
    }
    const TPoint o = ScreenOrigin(*w);
    return {o.X + point.X, o.Y + point.Y};
}

// Adds the frame insets back around a top-level client rectangle: a Single-framed client {0, 0,
// 200, 100} gives {-3, -26, 203, 103}. A child gets its client rectangle back unchanged.
TRect WindowRectForClient(const WindowParams& params, TRect client) {
    if (params.Parent != nullptr) {
        return client;
    }
    const TRect in = FrameInsets(params.Border);
    return {client.Left - in.Left, client.Top - in.Top, client.Right + in.Right,
            client.Bottom + in.Bottom};
}

void SetCaption(wapi::HWND window, const std::u16string& caption) {
    if (Win* w = Find(window)) {
        w->Info.Params.Caption = caption;
    }
}

void SetAlpha(wapi::HWND window, int alpha) {
    if (Win* w = Find(window)) {
        w->Info.Alpha = alpha;
    }
}

void Invalidate(wapi::HWND window) {
    if (Win* w = Find(window)) {
        w->Dirty = true;
    }
}

void EnableWindow(wapi::HWND window, bool enabled) {
    if (Win* w = Find(window)) {
        w->Info.Enabled = enabled;
    }
}

bool IsWindowEnabled(wapi::HWND window) {
    const Win* w = Find(window);
    return w != nullptr && w->Info.Enabled;
}

void SetFocus(wapi::HWND window) {
    Machine& m = M();
    // Focusing the current window or an unknown handle does nothing, while null clears the focus.
    if (m.Focus == window || (window != nullptr && Find(window) == nullptr)) {
        return;
    }
    // As on the desktop, the windows hear of it before SetFocus returns.
    const wapi::HWND old = m.Focus;
    // Focus moves before either event is sent, so the handlers already see the new owner. FocusOut
    // goes only to an old window that still exists. FocusIn is skipped if a FocusOut handler has
    // moved the focus elsewhere.
    m.Focus = window;
    if (old != nullptr && m.Sink != nullptr && Find(old) != nullptr) {
        Event out{.Kind = EventKind::FocusOut, .Window = old};
        m.Sink->Dispatch(out);
    }
    if (window != nullptr && m.Sink != nullptr && m.Focus == window) {
        Event in{.Kind = EventKind::FocusIn, .Window = window};
        m.Sink->Dispatch(in);
    }
}

wapi::HWND GetFocus() {
    return M().Focus;
}

void SetCapture(wapi::HWND window) {
    Machine& m = M();
    // The previous holder hears of it through the queue only when a different window, or null,
    // takes the capture; setting the same window again queues nothing.
    if (m.Capture != nullptr && m.Capture != window) {
        m.Queue.push_back(Event{.Kind = EventKind::CaptureLost, .Window = m.Capture});
    }
    m.Capture = window;
}

void ReleaseCapture() {
    Machine& m = M();
    // Without a capture, nothing is queued.
    if (m.Capture != nullptr) {
        const wapi::HWND old = m.Capture;
        m.Capture = nullptr;
        m.Queue.push_back(Event{.Kind = EventKind::CaptureLost, .Window = old});
    }
}

wapi::HWND GetCapture() {
    return M().Capture;
}

} // namespace vx::backend

namespace wapi {

using namespace vx::headless::detail;

HWND GetDesktopWindow() {
    Log("GetDesktopWindow", {});
    // Returns the fixed desktop id, which GetDC turns into the desktop DC.
    return reinterpret_cast<HWND>(DesktopId);
}

LONG GetWindowLongW(HWND window, int index) {
    Log("GetWindowLongW", {Id(window), index});
    const Win* w = Find(window);
    // Only GWL_STYLE is stored. Any other index reads 0, and SetWindowLongW ignores it and returns
    // 0; otherwise the setter returns the previous value.
    return w != nullptr && index == GWL_STYLE ? w->WindowLong : 0;
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    Log("SetWindowLongW", {Id(window), index, value});
    Win* w = Find(window);
    if (w == nullptr || index != GWL_STYLE) {
        return 0;
    }
    const LONG old = w->WindowLong;
    w->WindowLong = value;
    return old;
}

} // namespace wapi
