// SPDX-License-Identifier: MIT
// The backend interface on USER: real windows, the thread's message queue, timers, menus.
#include "platform/win32/win.h"

#include <windowsx.h>

#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace vx::win32 {
namespace {
// The one receiver of every event; SetSink and SetEventSink both set it. While it is null, events
// are dropped and SendKey returns false, so the default window handling runs instead.
backend::EventSink* Sink = nullptr;

// Guards both Epochs and LastEpoch; PictureLost and PictureEpoch each take it for their whole
// body.
std::mutex EpochMutex;
uint64_t LastEpoch = 0;

std::unordered_map<::HWND, uint64_t>& Epochs() {
    static auto& epochs = *new std::unordered_map<::HWND, uint64_t>; // used until exit
    return epochs;
}

// A fresh number each time, so that a window that reuses a destroyed one's handle never
// matches what was remembered for the old one.
void PictureLost(::HWND window, bool destroyed) {
    const std::lock_guard lock(EpochMutex);
    if (destroyed) {
        Epochs().erase(window);
    } else {
        // Counts start at 1 because of the pre-increment. For example, a paint of window A stores
        // 1, a resize of B stores 2, and A's next paint stores 3.
        Epochs()[window] = ++LastEpoch;
    }
}
} // namespace

// Returns 0 for a window never painted, sized or erased, and for a destroyed one. Stored values
// are at least 1, so 0 never equals a remembered epoch.
uint64_t PictureEpoch(::HWND window) {
    const std::lock_guard lock(EpochMutex);
    const auto it = Epochs().find(window);
    return it != Epochs().end() ? it->second : 0;
}

void SetSink(backend::EventSink* sink) {
    Sink = sink;
}

// The sink gets the event by reference, so fields it sets, such as Handled, Char and WantLeave,
// are visible to the caller afterwards.
bool SendToSink(backend::Event& e) {
    if (Sink == nullptr) {
        return false;
    }
    Sink->Dispatch(e);
    return true;
}

// Returns true when the message must not reach the default handling. The sink may rewrite a
// character; the new value is written back into wp, so the caller's further processing sees the
// replacement. A character set to 0 counts as handled, which swallows it.
bool SendKey(::HWND hwnd, UINT msg, WPARAM& wp, LPARAM lp) {
    using backend::EventKind;
    backend::Event e{.Window = H(hwnd)};
    if (msg == WM_CHAR || msg == WM_SYSCHAR) {
        e.Kind = EventKind::Char;
        // WM_SYSCHAR is a character typed with Alt held, so Alt alone is reported instead of the
        // live key state.
        e.Shift = msg == WM_SYSCHAR ? uint32_t(backend::ShiftAlt) : 0;
        e.Char = char16_t(wp);
    } else {
        e.Kind = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        e.Shift = KeyShiftState();
        e.Key = uint16_t(wp);
        // Bit 30: the key was down before this message, so it is the keyboard's auto-repeat.
        e.Repeat = e.Kind == EventKind::KeyDown && (DWORD(lp) & 0x40000000u) != 0;
    }
    if (!SendToSink(e)) {
        return false;
    }
    if (e.Kind == EventKind::Char) {
        wp = e.Char;
        return e.Handled || e.Char == 0;
    }
    return e.Handled;
}

// GetKeyState's result is negative while its high bit is set, which means the key is down as of
// the message now being processed.
uint32_t KeyShiftState() {
    uint32_t s = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        s |= backend::ShiftShift;
    }
    if (GetKeyState(VK_MENU) < 0) {
        s |= backend::ShiftAlt;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        s |= backend::ShiftCtrl;
    }
    return s;
}

} // namespace vx::win32

namespace vx::backend {

using namespace vx::win32;

namespace {

const wchar_t* const ClassName = L"VexeloWindow";

uint32_t KeyShift() {
    return KeyShiftState();
}

// Adds the mouse buttons named in the message's wParam to the keyboard state. For example, a
// left-button message with Ctrl held gives ShiftCtrl | ShiftLeft.
uint32_t MouseShift(WPARAM keys) {
    uint32_t s = KeyShift();
    if ((keys & MK_LBUTTON) != 0) {
        s |= ShiftLeft;
    }
    if ((keys & MK_RBUTTON) != 0) {
        s |= ShiftRight;
    }
    if ((keys & MK_MBUTTON) != 0) {
        s |= ShiftMiddle;
    }
    return s;
}

bool Send(Event& e) {
    return SendToSink(e);
}

// GET_X_LPARAM and GET_Y_LPARAM keep the sign, so a position left of or above the window, possible
// under capture, stays negative. The handled flag is ignored and 0 is always returned.
LRESULT Mouse(::HWND hwnd, EventKind kind, MouseButton button, WPARAM wp, LPARAM lp) {
    Event e{.Kind = kind,
            .Window = H(hwnd),
            .Pos = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)},
            .Button = button,
            .Shift = MouseShift(wp)};
    Send(e);
    return 0;
}

// The window whose leaving the system watches for us: Wine finds out by polling the pointer
// every 400 ms until it leaves, so it watches only while a control there listens.
::HWND Watched = nullptr;

// At most one window is watched at a time. If TrackMouseEvent fails, Watched stays null and the
// next move tries again; a window that no longer wants to be told has its request cancelled.
void WatchLeave(::HWND hwnd, bool want) {
    if (want && Watched != hwnd) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        Watched = TrackMouseEvent(&track) ? hwnd : nullptr;
    } else if (!want && Watched == hwnd) {
        TRACKMOUSEEVENT cancel{sizeof cancel, TME_LEAVE | TME_CANCEL, hwnd, 0};
        TrackMouseEvent(&cancel);
        Watched = nullptr;
    }
}

LRESULT CALLBACK WindowProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The epoch changes before the event is sent, so handlers running for this message already see
    // the new value.
    if (msg == WM_PAINT || msg == WM_ERASEBKGND || msg == WM_SIZE || msg == WM_NCDESTROY) {
        PictureLost(hwnd, msg == WM_NCDESTROY);
    }
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        ::HDC dc = BeginPaint(hwnd, &ps);
        // The device context from BeginPaint is valid only until EndPaint, so the sink must finish
        // drawing inside Dispatch.
        Event e{.Kind = EventKind::Paint, .Window = H(hwnd), .Dc = reinterpret_cast<wapi::HDC>(dc)};
        Send(e);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint handler fills the background itself
    case WM_LBUTTONDOWN:
        return Mouse(hwnd, EventKind::MouseDown, MouseButton::Left, wp, lp);
    case WM_RBUTTONDOWN:
        return Mouse(hwnd, EventKind::MouseDown, MouseButton::Right, wp, lp);
    case WM_MBUTTONDOWN:
        return Mouse(hwnd, EventKind::MouseDown, MouseButton::Middle, wp, lp);
    case WM_LBUTTONUP:
        return Mouse(hwnd, EventKind::MouseUp, MouseButton::Left, wp, lp);
    case WM_RBUTTONUP:
        Mouse(hwnd, EventKind::MouseUp, MouseButton::Right, wp, lp);
        break; // the default handling turns it into WM_CONTEXTMENU
    case WM_MBUTTONUP:
        return Mouse(hwnd, EventKind::MouseUp, MouseButton::Middle, wp, lp);
    case WM_LBUTTONDBLCLK:
        return Mouse(hwnd, EventKind::DoubleClick, MouseButton::Left, wp, lp);
    case WM_MOUSEMOVE: {
        Event e{.Kind = EventKind::MouseMove,
                .Window = H(hwnd),
                .Pos = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)},
                .Shift = MouseShift(wp)};
        Send(e);
        // The sink sets WantLeave during Dispatch to ask for a leave notice for this window.
        WatchLeave(hwnd, e.WantLeave);
        return 0;
    }
    case WM_MOUSELEAVE: {
        // A leave notice ends the system's tracking, so the next move must ask for it again.
        if (Watched == hwnd) {
            Watched = nullptr; // the system watches no longer
        }
        Event e{.Kind = EventKind::MouseLeave, .Window = H(hwnd)};
        Send(e);
        return 0;
    }
    case WM_CONTEXTMENU: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (lp == -1) { // from the keyboard: at the pointer
            ::GetCursorPos(&p);
        }
        // Without the keyboard case, WM_CONTEXTMENU gives the position in screen coordinates, so
        // this event carries a screen point and not a client point.
        Event e{.Kind = EventKind::ContextMenu, .Window = H(hwnd), .Pos = {p.x, p.y}};
        Send(e);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
        if (SendKey(hwnd, msg, wp, lp)) {
            return 0;
        }
        break; // Alt+F4 and the other system keys keep working
    case WM_SIZE: {
        Event e{.Kind = EventKind::Resized, .Window = H(hwnd)};
        Send(e);
        return 0;
    }
    case WM_MOVE: {
        Event e{.Kind = EventKind::Moved, .Window = H(hwnd)};
        Send(e);
        return 0;
    }
    case WM_CLOSE: {
        Event e{.Kind = EventKind::Close, .Window = H(hwnd)};
        Send(e);
        return 0; // the GUI layer decides whether and how the window goes
    }
    case WM_SETFOCUS: {
        Event e{.Kind = EventKind::FocusIn, .Window = H(hwnd)};
        Send(e);
        return 0;
    }
    case WM_KILLFOCUS: {
        Event e{.Kind = EventKind::FocusOut, .Window = H(hwnd)};
        Send(e);
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        LRESULT brush = 0;
        // For these messages wp is the control's device context and lp is the control itself. Only
        // controls given colours through SetColors get a brush; the others fall through to the
        // default handling.
        if (ControlColor(reinterpret_cast<::HWND>(lp), reinterpret_cast<::HDC>(wp), brush)) {
            return brush;
        }
        break;
    }
    case WM_COMMAND:
        // EN_CHANGE reaches the parent with the edit's handle in lp, so the Changed event names
        // the edit and not this window.
        if (HIWORD(wp) == EN_CHANGE && lp != 0) {
            Event e{.Kind = EventKind::Changed, .Window = H(reinterpret_cast<::HWND>(lp))};
            Send(e);
            return 0;
        }
        break;
    case WM_DISPLAYCHANGE: {
        // The halftone copy keeps the screen's bounds; the forms move windows left off-screen.
        DisplayChanged();
        Event e{.Kind = EventKind::Monitors, .Window = H(hwnd)};
        Send(e);
        // Falls through to DefWindowProcW so the system's own handling of the display change still
        // runs.
        break;
    }
    case WM_CAPTURECHANGED:
        // Capture passing to this same window is not a loss; only capture going to another window
        // or to none sends CaptureLost.
        if (reinterpret_cast<::HWND>(lp) != hwnd) {
            Event e{.Kind = EventKind::CaptureLost, .Window = H(hwnd)};
            Send(e);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterClassOnce() {
    // The static initialiser runs once, even with several threads. If registration fails, it is
    // not tried again, and CreateWindowExW then returns null.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_OWNDC; // a window's canvas keeps its device context
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        wc.lpszClassName = ClassName;
        WatchMonitors();
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

struct Styles {
    DWORD Style;
    DWORD ExStyle;
};

Styles StylesOf(const WindowParams& p) {
    // A child's style depends only on SunkenEdge; Border, the box flags, StayOnTop, TaskBarButton
    // and Alpha apply only to top-level windows.
    if (p.Parent != nullptr) {
        return {WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                p.SunkenEdge ? DWORD(WS_EX_CLIENTEDGE) : 0};
    }
    DWORD style = WS_CLIPCHILDREN;
    DWORD ex = 0;
    switch (p.Border) {
    case Frame::Sizeable:
        style |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
        break;
    case Frame::Single:
        style |= WS_OVERLAPPED | WS_CAPTION;
        break;
    case Frame::Dialog:
        style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        ex |= WS_EX_DLGMODALFRAME;
        break;
    case Frame::None:
        style |= WS_POPUP;
        break;
    }
    if (p.SystemMenu) {
        style |= WS_SYSMENU;
    }
    if (p.MinimizeBox) {
        style |= WS_MINIMIZEBOX;
    }
    if (p.MaximizeBox) {
        style |= WS_MAXIMIZEBOX;
    }
    if (p.StayOnTop) {
        ex |= WS_EX_TOPMOST;
    }
    if (p.TaskBarButton) {
        ex |= WS_EX_APPWINDOW;
    }
    // An Alpha of 255 means opaque and needs no layered style.
    if (p.Alpha < 255) {
        ex |= WS_EX_LAYERED;
    }
    return {style, ex};
}

HICON LoadIconResource(const char* name, int size) {
    // Each byte is widened to one wchar_t, so only ASCII names map correctly. LR_SHARED leaves the
    // icon owned by the system, and nothing here destroys it.
    std::wstring wide(name, name + strlen(name));
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), wide.c_str(), IMAGE_ICON, size,
                                         size, LR_DEFAULTCOLOR | LR_SHARED));
}

std::map<UINT_PTR, TimerId>& TimerIds() {
    // Never destroyed: timers may still stop while the process shuts down.
    static auto& ids = *new std::map<UINT_PTR, TimerId>;
    return ids;
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    reinterpret_cast<std::vector<TRect>*>(data)->push_back(
        {rect->left, rect->top, rect->right, rect->bottom});
    // Returning TRUE lets enumeration go on to the next monitor.
    return TRUE;
}

void CALLBACK TimerProc(::HWND, UINT, UINT_PTR id, DWORD) {
    // A timer already stopped is no longer in the map, so a late WM_TIMER for it sends nothing.
    auto it = TimerIds().find(id);
    if (it != TimerIds().end()) {
        Event e{.Kind = EventKind::Timer, .Timer = it->second};
        Send(e);
    }
}

} // namespace

// Edits are built by CreateEdit and skip the class and style setup below. A child is placed in its
// Parent; a top-level window gets its Owner as the owner window.
wapi::HWND CreateWindow(const WindowParams& params) {
    if (params.Class == WindowClass::Edit) {
        return H(CreateEdit(params));
    }
    RegisterClassOnce();
    const Styles s = StylesOf(params);
    const TRect b = params.Bounds;
    ::HWND parent = W(params.Parent != nullptr ? params.Parent : params.Owner);
    ::HWND hwnd =
        CreateWindowExW(s.ExStyle, ClassName, Wide(params.Caption), s.Style, b.Left, b.Top,
                        b.Width(), b.Height(), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr) {
        return nullptr;
    }
    if (params.Alpha < 255) {
        // The layered style that StylesOf added takes effect with the alpha set here.
        SetLayeredWindowAttributes(hwnd, 0, BYTE(params.Alpha), LWA_ALPHA);
    }
    if (params.IconResource != nullptr) {
        // Both icons come from the same resource: a 32-pixel big icon and a 16-pixel small icon.
        SendMessageW(hwnd, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(LoadIconResource(params.IconResource, 32)));
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(LoadIconResource(params.IconResource, 16)));
    }
    return H(hwnd);
}

void DestroyWindow(wapi::HWND window) {
    // Because of this check, destroying a window twice does nothing the second time.
    if (IsWindow(W(window))) {
        ::DestroyWindow(W(window));
    }
}

void ShowWindow(wapi::HWND window, bool visible) {
    ::ShowWindow(W(window), visible ? SW_SHOW : SW_HIDE);
}

void SetWindowBounds(wapi::HWND window, TRect b) {
    SetWindowPos(W(window), nullptr, b.Left, b.Top, b.Width(), b.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

TRect GetWindowBounds(wapi::HWND window) {
    RECT r{};
    ::GetWindowRect(W(window), &r);
    // A child's bounds are mapped to its parent's client coordinates, both corners at once; a
    // top-level window keeps screen coordinates.
    if ((GetWindowLongW(W(window), GWL_STYLE) & WS_CHILD) != 0) {
        MapWindowPoints(HWND_DESKTOP, GetParent(W(window)), reinterpret_cast<POINT*>(&r), 2);
    }
    return {r.left, r.top, r.right, r.bottom};
}

TRect GetClientRect(wapi::HWND window) {
    RECT r{};
    ::GetClientRect(W(window), &r);
    return {r.left, r.top, r.right, r.bottom};
}

TPoint ClientToScreen(wapi::HWND window, TPoint point) {
    POINT p{point.X, point.Y};
    ::ClientToScreen(W(window), &p);
    return {p.x, p.y};
}

TRect WindowRectForClient(const WindowParams& params, TRect client) {
    const Styles s = StylesOf(params);
    RECT r{client.Left, client.Top, client.Right, client.Bottom};
    // The client rectangle grows by the frame of the styles StylesOf would give. FALSE means there
    // is no menu bar.
    AdjustWindowRectEx(&r, s.Style, FALSE, s.ExStyle);
    return {r.left, r.top, r.right, r.bottom};
}

void SetCaption(wapi::HWND window, const std::u16string& caption) {
    SetWindowTextW(W(window), Wide(caption));
}

void SetAlpha(wapi::HWND window, int alpha) {
    ::HWND h = W(window);
    const LONG ex = GetWindowLongW(h, GWL_EXSTYLE);
    // Below 255 the layered style is added and the alpha applied; at 255 the style is removed,
    // which makes the window opaque again.
    if (alpha < 255) {
        SetWindowLongW(h, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(h, 0, BYTE(alpha), LWA_ALPHA);
    } else {
        SetWindowLongW(h, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    }
}

void Invalidate(wapi::HWND window) {
    // FALSE leaves the background unerased; the paint handler fills it.
    InvalidateRect(W(window), nullptr, FALSE);
}

void EnableWindow(wapi::HWND window, bool enabled) {
    ::EnableWindow(W(window), enabled);
}

bool IsWindowEnabled(wapi::HWND window) {
    return ::IsWindowEnabled(W(window)) != FALSE;
}

void SetFocus(wapi::HWND window) {
    ::SetFocus(W(window));
}

wapi::HWND GetFocus() {
    return H(::GetFocus());
}

void SetCapture(wapi::HWND window) {
    ::SetCapture(W(window));
}

void ReleaseCapture() {
    ::ReleaseCapture();
}

wapi::HWND GetCapture() {
    return H(::GetCapture());
}

TPoint GetCursorPos() {
    POINT p{};
    ::GetCursorPos(&p);
    return {p.x, p.y};
}

std::vector<TRect> MonitorRects() {
    std::vector<TRect> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// Reads the buttons from the key state, where MouseShift takes them from a message's wParam.
uint32_t GetShiftState() {
    uint32_t s = KeyShift();
    if (GetKeyState(VK_LBUTTON) < 0) {
        s |= ShiftLeft;
    }
    if (GetKeyState(VK_RBUTTON) < 0) {
        s |= ShiftRight;
    }
    if (GetKeyState(VK_MBUTTON) < 0) {
        s |= ShiftMiddle;
    }
    return s;
}

void SetEventSink(EventSink* sink) {
    Sink = sink;
}

Pumped ProcessMessage(bool wait) {
    MSG msg;
    if (wait) {
        // GetMessageW returns 0 for WM_QUIT and -1 on error; either case ends as Quit.
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            return Pumped::Quit;
        }
    } else {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            return Pumped::Nothing;
        }
        // PeekMessageW returns WM_QUIT like any other message, so it has to be checked here.
        if (msg.message == WM_QUIT) {
            return Pumped::Quit;
        }
    }
    // TranslateMessage makes the WM_CHAR messages from key presses before dispatch.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return Pumped::Message;
}

void PostQuit() {
    PostQuitMessage(0);
}

TimerId StartTimer(uint32_t intervalMs) {
    static TimerId next = 1;
    // A timer with no window is delivered through TimerProc when ProcessMessage dispatches its
    // WM_TIMER.
    const UINT_PTR id = SetTimer(nullptr, 0, intervalMs, TimerProc);
    if (id == 0) {
        return 0;
    }
    // Our ids count from 1, whatever SetTimer returned, and 0 means failure. For example, the
    // first two successful calls return 1 and 2.
    TimerIds()[id] = next;
    return next++;
}

void StopTimer(TimerId timer) {
    // A linear search by our id; an unknown id does nothing. The loop returns right after erase
    // because the iterator is no longer valid.
    for (auto it = TimerIds().begin(); it != TimerIds().end(); ++it) {
        if (it->second == timer) {
            KillTimer(nullptr, it->first);
            TimerIds().erase(it);
            return;
        }
    }
}

namespace {

// A key held down when a menu opens (the Space or Enter that opened it) keeps repeating
// while the menu tracks. Its repeats are not the user's choice: a repeated Space or Enter
// would close the menu with nothing chosen. Only keys pressed while the menu is open repeat
// into it.
class MenuKeyRepeatFilter {
public:
    // Hooks only this thread's keyboard. If the hook cannot be set, FHook is null and no key is
    // filtered.
    MenuKeyRepeatFilter()
        : FHook(SetWindowsHookExW(WH_KEYBOARD, Proc, nullptr, GetCurrentThreadId())) {
        // Cleared so that keys left from an earlier menu cannot let repeats through.
        PressedInMenu().clear();
    }
    ~MenuKeyRepeatFilter() {
        if (FHook != nullptr) {
            UnhookWindowsHookEx(FHook);
        }
    }
    MenuKeyRepeatFilter(const MenuKeyRepeatFilter&) = delete;
    MenuKeyRepeatFilter& operator=(const MenuKeyRepeatFilter&) = delete;

private:
    static std::set<WPARAM>& PressedInMenu() {
        static auto& keys = *new std::set<WPARAM>;
        return keys;
    }
    static LRESULT CALLBACK Proc(int code, WPARAM key, LPARAM flags) {
        if (code >= 0) {
            const auto bits = DWORD(flags);
            // Bit 31 is set when the key is released; bit 30 when it was already down.
            const bool released = (bits & 0x80000000u) != 0;
            const bool repeat = (bits & 0x40000000u) != 0;
            if (released) {
                PressedInMenu().erase(key);
            } else if (!repeat) {
                PressedInMenu().insert(key);
            } else if (PressedInMenu().count(key) == 0) {
                return 1; // dropped: the menu never sees it
            }
        }
        // Keys that are not dropped, and any call with a negative code, are passed on unchanged.
        return CallNextHookEx(nullptr, code, key, flags);
    }
    HHOOK FHook;
};

} // namespace

int TrackPopupMenu(wapi::HWND owner, const std::vector<MenuEntry>& entries, TPoint screen) {
    HMENU menu = CreatePopupMenu();
    for (const MenuEntry& e : entries) {
        // A caption of "-" becomes a separator, and its Id is not used.
        if (e.Caption == u"-") {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING | (e.Enabled ? 0 : MF_GRAYED), UINT_PTR(e.Id),
                        Wide(e.Caption));
        }
    }
    // The owner must be in the foreground, or the menu does not close when clicked outside.
    SetForegroundWindow(W(owner));
    // The filter lives exactly as long as the modal menu loop; its destructor unhooks it once
    // TrackPopupMenu returns.
    const MenuKeyRepeatFilter repeats;
    // With TPM_RETURNCMD the chosen entry's Id is returned directly, or 0 when nothing is chosen,
    // instead of being sent as WM_COMMAND.
    const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN,
                                        screen.X, screen.Y, 0, W(owner), nullptr);
    PostMessageW(W(owner), WM_NULL, 0, 0);
    DestroyMenu(menu);
    return chosen;
}

void EndMenu() {
    ::EndMenu();
}

void ShowMessageBox(wapi::HWND owner, const std::u16string& text, const std::u16string& caption) {
    MessageBoxW(W(owner), Wide(text), Wide(caption), MB_OK | MB_ICONERROR);
}

std::optional<std::string> LoadTextResource(const std::string& name) {
    const std::wstring wide(name.begin(), name.end());
    // The name is widened byte by byte, so it must be ASCII.
    HRSRC res = FindResourceW(nullptr, wide.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (res == nullptr) {
        return std::nullopt;
    }
    HGLOBAL data = LoadResource(nullptr, res);
    const void* bytes = data != nullptr ? LockResource(data) : nullptr;
    if (bytes == nullptr) {
        return std::nullopt;
    }
    // The bytes are copied with the resource's exact size, so the text may contain zeros and needs
    // no terminator.
    return std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, res));
}

} // namespace vx::backend
