// SPDX-License-Identifier: MIT
// The backend interface answered in memory.
#include "platform/headless/state.h"

#include <algorithm>
#include <stdexcept>

namespace vx::headless::detail {

// One machine holds every window, the queue, the timers and the clock, and every function here
// reaches it through this call.
Machine& M() {
    // Never destroyed: the application object may still destroy windows at exit.
    static auto& machine = *new Machine;
    return machine;
}

// Handles are the keys of the Windows map, so a destroyed or unknown handle gives null and most
// callers below then do nothing.
Win* Find(wapi::HWND window) {
    auto it = M().Windows.find(reinterpret_cast<uintptr_t>(window));
    return it == M().Windows.end() ? nullptr : &it->second;
}

wapi::HWND Handle(uintptr_t id) {
    return reinterpret_cast<wapi::HWND>(id);
}

namespace {

// The sunken edge of a child window, as the system draws it around an edit.
constexpr int32_t SunkenEdgeWidth = 2;

int32_t ChildEdge(const Win& w) {
    return w.Info.Params.SunkenEdge ? SunkenEdgeWidth : 0;
}

} // namespace

// Gives the client area's top-left in screen pixels. For a top-level window it adds the frame's
// left and top insets to the bounds, so a Sizeable window at (100, 50) has its client at (108,
// 81). For a child it adds the parent's client origin, recursively, and the child's sunken edge; a
// child whose parent is gone is measured from the screen.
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

// Takes the shared mutex because worker threads log too. Each call appends exactly one entry.
void Log(std::string name, std::vector<int64_t> args, std::vector<std::u16string> texts) {
    const Guard lock(S().Mutex);
    M().Log.push_back({std::move(name), std::move(args), std::move(texts)});
}

// Runs every action whose time has come, earliest first and, at equal times, in scheduling order
// (Seq). The minimum is searched again after each action because an action may add or remove
// others. The action is moved out and erased before it runs, so its own changes to Schedule cannot
// invalidate the element. Returns true when at least one action ran.
bool RunDueActions() {
    Machine& m = M();
    for (bool ran = false;; ran = true) {
        auto due = std::min_element(m.Schedule.begin(), m.Schedule.end(),
                                    [](const Scheduled& a, const Scheduled& b) {
                                        return a.When != b.When ? a.When < b.When : a.Seq < b.Seq;
                                    });
        if (due == m.Schedule.end() || due->When > m.Clock) {
            return ran;
        }
        auto action = std::move(due->Action);
        m.Schedule.erase(due);
        action();
    }
}

// RegisterEmbeddedResource fills this map. Like the machine, it is never destroyed.
std::map<std::string, std::string>& Embedded() {
    static auto& resources = *new std::map<std::string, std::string>;
    return resources;
}

namespace {

// For a child, the bounds lose the sunken edge on each side; for a top-level window they lose the
// frame insets. The size never goes negative: a child 3 pixels wide with a sunken edge gets max(0,
// 3 - 4) = 0.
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

// The surface is reallocated only when the client size changes, and the new one is filled with the
// background colour, so earlier drawing is lost. A move that keeps the size keeps the pixels.
void ResizeSurface(Win& w) {
    const TRect c = ClientRectOf(w);
    if (w.ClientImage.Width != c.Width() || w.ClientImage.Height != c.Height()) {
        w.ClientImage =
            Image(c.Width(), c.Height(), backend::ResolveColor(w.Info.Params.Background));
    }
}

// A window shows only when it and every ancestor are visible. A child whose parent no longer
// exists counts as hidden.
bool IsShowing(const Win& w) {
    if (!w.Info.Visible) {
        return false;
    }
    const Win* parent = Find(w.Info.Params.Parent);
    return w.Info.Params.Parent == nullptr || (parent != nullptr && IsShowing(*parent));
}

} // namespace

} // namespace vx::headless::detail

namespace vx::headless {

using namespace detail;

bool RegisterEmbeddedResource(const char* name, const char* text) {
    // A later registration of the same name replaces the earlier text.
    Embedded()[name] = text;
    return true;
}

} // namespace vx::headless

namespace vx::backend {

// What the generated code of embedded resources calls in every native backend.
bool RegisterEmbeddedResource(const char* name, const char* text) {
    return headless::RegisterEmbeddedResource(name, text);
}

} // namespace vx::backend

namespace vx::headless {

// Insets in pixels are given as left, top, right, bottom, and a frameless window has none.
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

} // namespace vx::headless

namespace vx::backend {

using namespace vx::headless;
using namespace vx::headless::detail;

// Each new window takes the next handle from a counter and the newest z-order. It gets a client
// surface sized from its bounds and a DC with origin (0, 0) and nearest-pixel stretching. It joins
// its parent's children only if that parent exists. No Resized or Paint is queued here.
wapi::HWND CreateWindow(const WindowParams& params) {
    Machine& m = M();
    const uintptr_t id = m.NextWindow++;
    Win& w = m.Windows[id];
    w.Info.Handle = Handle(id);
    w.Info.Params = params;
    w.Info.Bounds = params.Bounds;
    w.Info.Alpha = params.Alpha;
    w.ZOrder = m.NextZ++;
    ResizeSurface(w);
    // The DC points at the window's image member. ResizeSurface assigns a new Image into that same
    // member, so the pointer stays valid through resizes.
    w.ClientDc = std::make_unique<Dc>(Dc{&w.ClientImage, {}, wapi::COLORONCOLOR, w.Info.Handle});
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
    // The loop runs over a copy because each child's destruction erases it from this window's
    // Children.
    for (wapi::HWND child : std::vector<wapi::HWND>(w->Children)) {
        DestroyWindow(child);
    }
    if (Win* parent = Find(w->Info.Params.Parent)) {
        std::erase(parent->Children, window);
    }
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
    // Focus, capture, hover and leave-watch references were cleared above, and queued events for
    // the window are dropped here, so nothing is dispatched to a dead handle. No FocusOut is sent.
    std::erase_if(m.Queue, [window](const Event& e) { return e.Window == window; });
    m.Windows.erase(reinterpret_cast<uintptr_t>(window));
}

// Showing raises the window to the top of the z-order and marks it for repaint. Hiding the focused
// window drops focus without a FocusOut event. A call that repeats the current state changes
// nothing.
void ShowWindow(wapi::HWND window, bool visible) {
    Win* w = Find(window);
    if (w == nullptr || w->Info.Visible == visible) {
        return;
    }
    w->Info.Visible = visible;
    if (visible) {
        w->ZOrder = M().NextZ++;
        w->Dirty = true;
    } else if (M().Focus == window) {
        M().Focus = nullptr;
    }
}

// A move that keeps the size changes only the position. A size change also reallocates the
// surface, marks it dirty and queues Resized. No Moved event is queued here.
void SetWindowBounds(wapi::HWND window, TRect bounds) {
    Win* w = Find(window);
    if (w == nullptr || w->Info.Bounds == bounds) {
        return;
    }
    const TRect before = w->Info.Bounds;
    w->Info.Bounds = bounds;
    ResizeSurface(*w);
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
    if (w == nullptr) {
        return point;
    }
    const TPoint o = ScreenOrigin(*w);
    return {o.X + point.X, o.Y + point.Y};
}

// This is the inverse of ClientRectOf for top-level windows: client (0, 0, 200, 100) with a Single
// frame gives (-3, -26, 203, 103). A child's rectangle comes back unchanged, even when it has
// SunkenEdge.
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

// This only marks the window; DeliverPaint sends the Paint later from the message loop.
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

// Focusing an unknown window is ignored, and null clears the focus.
void SetFocus(wapi::HWND window) {
    Machine& m = M();
    if (m.Focus == window || (window != nullptr && Find(window) == nullptr)) {
        return;
    }
    // As on the desktop, the windows hear of it before SetFocus returns.
    const wapi::HWND old = m.Focus;
    m.Focus = window;
    if (old != nullptr && m.Sink != nullptr && Find(old) != nullptr) {
        Event out{.Kind = EventKind::FocusOut, .Window = old};
        m.Sink->Dispatch(out);
    }
    // A FocusOut handler may move the focus elsewhere, and in that case FocusIn is not sent to
    // this window.
    if (window != nullptr && m.Sink != nullptr && m.Focus == window) {
        Event in{.Kind = EventKind::FocusIn, .Window = window};
        m.Sink->Dispatch(in);
    }
}

wapi::HWND GetFocus() {
    return M().Focus;
}

// Taking capture from another window queues CaptureLost for that window. Setting it again on the
// window that holds it queues nothing. Unlike focus changes, these events are queued rather than
// dispatched at once.
void SetCapture(wapi::HWND window) {
    Machine& m = M();
    if (m.Capture != nullptr && m.Capture != window) {
        m.Queue.push_back(Event{.Kind = EventKind::CaptureLost, .Window = m.Capture});
    }
    m.Capture = window;
}

void ReleaseCapture() {
    Machine& m = M();
    if (m.Capture != nullptr) {
        const wapi::HWND old = m.Capture;
        m.Capture = nullptr;
        m.Queue.push_back(Event{.Kind = EventKind::CaptureLost, .Window = old});
    }
}

wapi::HWND GetCapture() {
    return M().Capture;
}

TPoint GetCursorPos() {
    return M().Cursor;
}

// Buttons and modifiers are kept apart in the machine and merged here as ShiftBits.
uint32_t GetShiftState() {
    return M().Buttons | M().Modifiers;
}

std::vector<TRect> MonitorRects() {
    return M().Monitors;
}

void SetEventSink(EventSink* sink) {
    M().Sink = sink;
}

namespace {

// Pops the oldest event. An event for a destroyed window is not dispatched, while one with no
// window goes to the sink. After dispatch, a MouseMove whose sink set WantLeave makes its window
// the watched one, and a move without it stops watching that window. An edit then gets its default
// handling for any event the sink left unhandled. Returns false only when the queue was empty.
bool DeliverQueued() {
    Machine& m = M();
    if (m.Queue.empty()) {
        return false;
    }
    Event e = m.Queue.front();
    m.Queue.pop_front();
    if (m.Sink != nullptr && (e.Window == nullptr || Find(e.Window) != nullptr)) {
        m.Sink->Dispatch(e);
    }
    if (e.Kind == EventKind::MouseMove) {
        if (e.WantLeave) {
            m.Watched = e.Window;
        } else if (m.Watched == e.Window) {
            m.Watched = nullptr;
        }
    }
    Win* w = Find(e.Window);
    if (w != nullptr && w->Info.Params.Class == WindowClass::Edit && !e.Handled) {
        EditDefault(*w, e);
    }
    return true;
}

// Paints at most one window per call: the first one found that is dirty and showing. Dirty is
// cleared before dispatch, so the sink may invalidate again while painting. A hidden dirty window
// stays dirty until it shows.
bool DeliverPaint() {
    Machine& m = M();
    for (auto& [id, w] : m.Windows) {
        if (w.Dirty && IsShowing(w)) {
            w.Dirty = false;
            Event e{.Kind = EventKind::Paint, .Window = w.Info.Handle, .Dc = nullptr};
            e.Dc = reinterpret_cast<wapi::HDC>(w.ClientDc.get());
            if (m.Sink != nullptr) {
                m.Sink->Dispatch(e);
            }
            return true;
        }
    }
    return false;
}

// Fires at most one due timer per call. The next due time counts from the current clock, not from
// the missed one, so a timer late by several intervals fires once. Example: interval 100, due 100,
// clock 350 gives one event and a new due time of 450. An interval of 0 counts as 1 ms, so a timer
// cannot fire again at the same instant.
bool DeliverTimer() {
    Machine& m = M();
    for (auto& [id, slot] : m.Timers) {
        if (slot.Due <= m.Clock) {
            slot.Due = m.Clock + std::max<uint32_t>(slot.Interval, 1);
            Event e{.Kind = EventKind::Timer, .Timer = id};
            if (m.Sink != nullptr) {
                m.Sink->Dispatch(e);
            }
            return true;
        }
    }
    return false;
}

// When virtual time next brings something: a timer, a scheduled action or a sleeper's wake.
uint64_t NextDue() {
    const Machine& m = M();
    uint64_t next = UINT64_MAX;
    for (const auto& [id, slot] : m.Timers) {
        next = std::min(next, slot.Due);
    }
    for (const Scheduled& s : m.Schedule) {
        next = std::min(next, s.When);
    }
    return std::min(next, NextSleeperWake());
}

// These kinds come from the user's pointer and keyboard.
bool IsInput(EventKind kind) {
    switch (kind) {
    case EventKind::MouseDown:
    case EventKind::MouseUp:
    case EventKind::MouseMove:
    case EventKind::DoubleClick:
    case EventKind::ContextMenu:
    case EventKind::KeyDown:
    case EventKind::KeyUp:
    case EventKind::Char:
        return true;
    default:
        return false;
    }
}

} // namespace

} // namespace vx::backend

// Delivery goes in this order: queued events first, then one paint, then one timer. A paint or
// timer therefore waits until the queue is empty.
bool vx::headless::detail::DeliverOne() {
    return vx::backend::DeliverQueued() || vx::backend::DeliverPaint() ||
           vx::backend::DeliverTimer();
}

// Runs a modal menu's loop until EndMenu sets MenuEnded or Escape arrives, and returns 0 either
// way. The Closed guard resets both flags on every exit, the throw below included.
int vx::headless::detail::TrackOpenMenu() {
    using namespace vx::backend;
    Machine& m = M();
    m.MenuTracking = true;
    m.MenuEnded = false;
    struct Closed {
        ~Closed() {
            M().MenuTracking = false;
            M().MenuEnded = false;
        }
    } closed;
    for (;;) {
        RunDueActions();
        if (m.MenuEnded) {
            return 0;
        }
        if (m.QuitPosted && m.Queue.empty()) {
            // The menu's loop removes the quit message like any other and dispatches it to no
            // window: it is gone.
            m.QuitPosted = false;
            continue;
        }
        // Only input at the front of the queue is swallowed; other events go through DeliverOne
        // below.
        if (!m.Queue.empty() && IsInput(m.Queue.front().Kind)) {
            const Event e = m.Queue.front();
            m.Queue.pop_front();
            if (e.Kind == EventKind::KeyDown && e.Key == 0x1B) {
                // Escape closes the menu; it is never translated into a character.
                if (!m.Queue.empty() && m.Queue.front().Kind == EventKind::Char &&
                    m.Queue.front().Char == 27) {
                    m.Queue.pop_front();
                }
                return 0;
            }
            continue; // the menu holds the pointer and the keyboard
        }
        if (DeliverOne()) {
            continue;
        }
        // With nothing pending, virtual time jumps to the next due moment. If nothing is due at
        // all, the menu could never close, so it throws instead of hanging.
        const uint64_t next = NextDue();
        if (next == UINT64_MAX) {
            throw std::logic_error("headless: a menu stays open that nothing will ever close");
        }
        // max keeps the clock from going backwards when something is already overdue.
        SetClock(std::max(m.Clock, next));
    }
}

namespace vx::backend {

// Each round runs due actions, and once PostQuit was called and the queue is drained it reports
// Quit once, clearing the flag. Otherwise it delivers at most one thing, or consumes a wake-up,
// and reports Message. Only when waiting does it move virtual time forward and try again.
Pumped ProcessMessage(bool wait) {
    Machine& m = M();
    for (;;) {
        // A scheduled action stands for input that arrived: the caller looks again.
        const bool acted = RunDueActions();
        if (m.QuitPosted && m.Queue.empty()) {
            m.QuitPosted = false;
            return Pumped::Quit;
        }
        // A worker waiting for the main thread is served before virtual time moves on.
        if (DeliverOne() || acted || TakeWake()) {
            return Pumped::Message;
        }
        if (!wait) {
            return Pumped::Nothing;
        }
        // Nothing to do now: let virtual time run to the next timer or scheduled action.
        const uint64_t next = NextDue();
        // With nothing queued and no timer, action or sleeper due, waiting would never end, so it
        // throws instead.
        if (next == UINT64_MAX) {
            throw std::logic_error("headless: the message loop waits for input that nothing "
                                   "will ever send");
        }
        SetClock(std::max(m.Clock, next));
    }
}

void PostQuit() {
    M().QuitPosted = true;
}

// A timer first fires one interval after now, but never sooner than 1 ms: interval 0 at clock 500
// is due at 501.
TimerId StartTimer(uint32_t intervalMs) {
    Machine& m = M();
    const TimerId id = m.NextTimer++;
    m.Timers[id] = TimerSlot{intervalMs, m.Clock + std::max<uint32_t>(intervalMs, 1)};
    return id;
}

void StopTimer(TimerId id) {
    M().Timers.erase(id);
}

// Every menu shown is recorded. The next queued chooser, if there is one, is called with the menu
// just recorded and decides the result; with none queued the menu closes at once with 0.
int TrackPopupMenu(wapi::HWND owner, const std::vector<MenuEntry>& entries, TPoint screen) {
    Machine& m = M();
    m.Menus.push_back(ShownMenu{owner, entries, screen});
    if (m.MenuChoosers.empty()) {
        return 0;
    }
    auto chooser = std::move(m.MenuChoosers.front());
    m.MenuChoosers.pop_front();
    // While a menu tracks, the pointer and the keyboard belong to it: what the chooser did
    // with the mouse or the keys never reaches the windows.
    const size_t before = m.Queue.size();
    const int chosen = chooser(m.Menus.back());
    // Only events the chooser queued are scanned, from the end so that erasing does not shift
    // unvisited positions; events queued before the call stay. ContextMenu events are not removed.
    for (size_t i = m.Queue.size(); i-- > before;) {
        const EventKind k = m.Queue[i].Kind;
        if (k == EventKind::MouseDown || k == EventKind::MouseUp || k == EventKind::MouseMove ||
            k == EventKind::DoubleClick || k == EventKind::KeyDown || k == EventKind::KeyUp ||
            k == EventKind::Char) {
            m.Queue.erase(m.Queue.begin() + std::ptrdiff_t(i));
        }
    }
    return chosen;
}

void EndMenu() {
    // When no menu loop is tracking, the call is ignored rather than ending a later menu.
    if (M().MenuTracking) {
        M().MenuEnded = true;
    }
}

// Only the text is recorded; owner and caption are ignored, and the call returns at once as if the
// box were dismissed.
void ShowMessageBox(wapi::HWND, const std::u16string& text, const std::u16string&) {
    M().Boxes.push_back(text);
}

std::optional<std::string> LoadTextResource(const std::string& name) {
    const Machine& m = M();
    // A test's override for the name wins over the embedded text.
    if (auto it = m.ResourceOverrides.find(name); it != m.ResourceOverrides.end()) {
        return it->second;
    }
    const auto& embedded = Embedded();
    if (auto it = embedded.find(name); it != embedded.end()) {
        return it->second;
    }
    return std::nullopt;
}

} // namespace vx::backend
