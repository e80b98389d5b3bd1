// SPDX-License-Identifier: MIT
// Windows on USER: our window class, creating windows, and their place, state, focus and capture.
#include "platform/win32/win.h"

#include <cstring>
#include <string>

namespace vx::backend {

using namespace vx::win32;

namespace {

// The class name that CreateWindowExW registers and creates windows with.
const wchar_t* const ClassName = L"VexeloWindow";
// The same name in narrow characters, used only to name the class in a WindowCreationError.
const char* const ClassNameText = "VexeloWindow";

// The function-local static runs its lambda once per process, on the first call. So the class is
// registered, and WatchMonitors started, by the thread that creates the first non-edit window.
void RegisterClassOnce() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // CS_DBLCLKS makes USER report double clicks to WindowProc instead of two plain clicks.
        wc.style = CS_DBLCLKS | CS_OWNDC; // a window's canvas keeps its device context
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        wc.lpszClassName = ClassName;
        // Called before any window of the class exists, so every top-level window this thread
        // later creates gets the extra WM_DISPLAYCHANGE.
        WatchMonitors();
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

// CreateWindow and WindowRectForClient both take these from StylesOf, so the frame a window gets
// matches the one its size was computed for.
struct Styles {
    DWORD Style;
    DWORD ExStyle;
};

// A child gets only clipping styles and an optional client edge; Border, the box flags, StayOnTop,
// TaskBarButton and Alpha apply only to top-level windows. For example, Sizeable with SystemMenu
// and MinimizeBox gives WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX.
Styles StylesOf(const WindowParams& p) {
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
    // The layered style must be present before SetLayeredWindowAttributes can give the window its
    // alpha.
    if (p.Alpha < 255) {
        ex |= WS_EX_LAYERED;
    }
    return {style, ex};
}

// The name is widened byte by byte, so only ASCII names come through unchanged. LR_SHARED leaves
// the icon owned by the system, so it is never destroyed here.
HICON LoadIconResource(const char* name, int size) {
    std::wstring wide(name, name + strlen(name));
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), wide.c_str(), IMAGE_ICON, size,
                                         size, LR_DEFAULTCOLOR | LR_SHARED));
}

} // namespace

wapi::HWND CreateWindow(const WindowParams& params) {
    // Edits come from CreateEdit and skip the class, styles, alpha and icons below.
    if (params.Class == WindowClass::Edit) {
        ::HWND edit = CreateEdit(params);
        if (edit == nullptr) {
            throw WindowCreationError("EDIT", GetLastError());
        }
        return H(edit);
    }
    RegisterClassOnce();
    const Styles s = StylesOf(params);
    const TRect b = params.Bounds;
    ::HWND parent = W(params.Parent != nullptr ? params.Parent : params.Owner);
    ::HWND hwnd =
        CreateWindowExW(s.ExStyle, ClassName, Wide(params.Caption), s.Style, b.Left, b.Top,
                        b.Width(), b.Height(), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr) {
        throw WindowCreationError(ClassNameText, GetLastError());
    }
    if (params.Alpha < 255) {
        SetLayeredWindowAttributes(hwnd, 0, BYTE(params.Alpha), LWA_ALPHA);
    }
    // The big and small icons are loaded at their own sizes, 32 and 16, rather than scaled from
    // one image.
    if (params.IconResource != nullptr) {
        SendMessageW(hwnd, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(LoadIconResource(params.IconResource, 32)));
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(LoadIconResource(params.IconResource, 16)));
    }
    return H(hwnd);
}

void DestroyWindow(wapi::HWND window) {
    // This lets a caller pass a handle that is already gone, for example one destroyed along with
    // its parent.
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

// GetWindowRect gives screen coordinates. For a child, these are mapped into its parent's client
// coordinates, which are the coordinates SetWindowBounds (SetWindowPos) expects.
TRect GetWindowBounds(wapi::HWND window) {
    RECT r{};
    ::GetWindowRect(W(window), &r);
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

// This grows a client rectangle by the frame that StylesOf gives these params, without a menu bar,
// so the result can be passed to SetWindowBounds.
TRect WindowRectForClient(const WindowParams& params, TRect client) {
    const Styles s = StylesOf(params);
    RECT r{client.Left, client.Top, client.Right, client.Bottom};
    AdjustWindowRectEx(&r, s.Style, FALSE, s.ExStyle);
    return {r.left, r.top, r.right, r.bottom};
}

void SetCaption(wapi::HWND window, const std::u16string& caption) {
    SetWindowTextW(W(window), Wide(caption));
}

// An alpha of 255 or more removes the layered style and shows the window opaque. Anything lower
// adds the style first, then sets the alpha.
void SetAlpha(wapi::HWND window, int alpha) {
    ::HWND h = W(window);
    const LONG ex = GetWindowLongW(h, GWL_EXSTYLE);
    if (alpha < 255) {
        SetWindowLongW(h, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(h, 0, BYTE(alpha), LWA_ALPHA);
    } else {
        SetWindowLongW(h, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    }
}

void Invalidate(wapi::HWND window) {
    // FALSE keeps the background from being erased before the next paint.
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

} // namespace vx::backend

namespace wapi {

using vx::win32::W;

HWND GetDesktopWindow() {
    return reinterpret_cast<HWND>(::GetDesktopWindow());
}

LONG GetWindowLongW(HWND window, int index) {
    return ::GetWindowLongW(W(window), index);
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    return ::SetWindowLongW(W(window), index, value);
}

} // namespace wapi
