// SPDX-License-Identifier: MIT
// The Windows-named calls on Linux: the desktop's device context reads the X screen, monitors
// are Qt's screens, the shell is the desktop's default handler.
#include "platform/qt/capture.h"
#include "platform/qt/qt.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace wapi {

using namespace vx::qt;

namespace {

// The handle GetDesktopWindow returns; GetDC treats it, like null, as the whole screen.
const uintptr_t DesktopId = 0x10;

// Allocated once and never freed, so the reference stays valid for the whole process, even during
// static destruction.
Dc& DesktopDc() {
    static auto& dc = *new Dc{.Target = nullptr, .Desktop = true};
    return dc;
}

// A Wayland compositor lets no program read what others show: the magnifier would show black.
bool ScreenUnreadable() {
    if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
        return true;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    // Otherwise the screen counts as unreadable only when a Wayland socket is named and no X
    // display is.
    return wayland != nullptr && *wayland != 0 && (x == nullptr || *x == 0);
}

void RefuseUnreadableScreen() {
    // Checks once, on the main thread only; a call from another thread returns without setting the
    // flag, so a later main-thread call still checks.
    static bool checked = false;
    if (checked || !OnMainThread()) {
        return;
    }
    checked = true;
    EnsureApp();
    if (!ScreenUnreadable()) {
        return;
    }
    const QString text = QStringLiteral(
        "Vexelo cannot read the screen in a Wayland session: Wayland does not let a program "
        "see what other programs show, so the magnifier would stay black.\n\n"
        "Run it through XWayland instead:\n    QT_QPA_PLATFORM=xcb orvalen\n"
        "or log in to an X11 session.");
    // Also where a terminal shows it, for a start from the command line.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    // A modal box, then exit with status 1 once it is closed.
    QMessageBox::critical(nullptr, QStringLiteral("Vexelo"), text);
    std::exit(1);
}

std::vector<vx::TRect> Monitors() {
    return vx::backend::MonitorRects();
}

} // namespace

HWND GetDesktopWindow() {
    return reinterpret_cast<HWND>(DesktopId);
}

HDC GetDC(HWND window) {
    if (window == nullptr || reinterpret_cast<uintptr_t>(window) == DesktopId) {
        RefuseUnreadableScreen();
        return reinterpret_cast<HDC>(&DesktopDc());
    }
    // A known window gets the context kept in its Win record; an unknown handle gives null.
    Win* w = Find(window);
    return w != nullptr ? reinterpret_cast<HDC>(&w->ClientDc) : nullptr;
}

// Only child windows get a separate whole-window context; unknown and top-level windows fall back
// to GetDC.
HDC GetWindowDC(HWND window) {
    Win* w = Find(window);
    if (w == nullptr || w->Params.Parent == nullptr) {
        return GetDC(window); // the frame of a top-level window is the window manager's
    }
    return reinterpret_cast<HDC>(&w->WindowDc);
}

// Nothing to free: every context handed out lives in a Win record or is the static desktop
// context.
int ReleaseDC(HWND, HDC) {
    return 1;
}

// The primary screen is the first monitor and the virtual screen the union of all. Example:
// (0,0,1920,1080) and (1920,-200,3200,824) give left 0, top -200, width 3200, height 1280. Unknown
// indexes give 0.
int GetSystemMetrics(int index) {
    constexpr int SM_CXSCREEN = 0;
    constexpr int SM_CYSCREEN = 1;
    constexpr int SM_XVIRTUALSCREEN = 76;
    constexpr int SM_YVIRTUALSCREEN = 77;
    constexpr int SM_CXVIRTUALSCREEN = 78;
    constexpr int SM_CYVIRTUALSCREEN = 79;
    const std::vector<vx::TRect> monitors = Monitors();
    // Seeded with the first monitor, not an empty rectangle, so the union does not stretch to
    // include (0,0).
    vx::TRect all = monitors.empty() ? vx::TRect{} : monitors.front();
    for (const vx::TRect& m : monitors) {
        all = {std::min(all.Left, m.Left), std::min(all.Top, m.Top), std::max(all.Right, m.Right),
               std::max(all.Bottom, m.Bottom)};
    }
    const vx::TRect primary = monitors.empty() ? vx::TRect{} : monitors.front();
    switch (index) {
    case SM_CMONITORS:
        return int(monitors.size());
    case SM_CXSCREEN:
        return primary.Width();
    case SM_CYSCREEN:
        return primary.Height();
    case SM_XVIRTUALSCREEN:
        return all.Left;
    case SM_YVIRTUALSCREEN:
        return all.Top;
    case SM_CXVIRTUALSCREEN:
        return all.Width();
    case SM_CYVIRTUALSCREEN:
        return all.Height();
    default:
        return 0;
    }
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
    const std::vector<vx::TRect> monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const vx::TRect& m = monitors[i];
        RECT r{m.Left, m.Top, m.Right, m.Bottom};
        if (clip != nullptr) {
            // Only the monitors the rectangle touches, each cut to it.
            r = {std::max(r.left, clip->left), std::max(r.top, clip->top),
                 std::min(r.right, clip->right), std::min(r.bottom, clip->bottom)};
            if (r.right <= r.left || r.bottom <= r.top) {
                continue;
            }
        }
        // Handles are index + 1 so none is null; FALSE from the callback ends the walk, yet the
        // call still returns TRUE.
        if (callback(reinterpret_cast<HMONITOR>(i + 1), nullptr, &r, data) == FALSE) {
            break;
        }
    }
    return TRUE;
}

// Only the style word is kept; other indexes read 0 and writes to them are dropped.
LONG GetWindowLongW(HWND window, int index) {
    const Win* w = Find(window);
    return w != nullptr && index == GWL_STYLE ? w->WindowLong : 0;
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    Win* w = Find(window);
    if (w == nullptr || index != GWL_STYLE) {
        return 0;
    }
    const LONG old = w->WindowLong;
    w->WindowLong = value;
    // The new style takes effect at once; the previous one is returned.
    ApplyEditStyle(*w);
    return old;
}

// Steady-clock milliseconds cut to a DWORD: the start is unspecified, so only differences between
// two calls mean anything.
DWORD GetTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return DWORD(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HINSTANCE ShellExecuteW(HWND, const char16_t*, const char16_t* file, const char16_t*,
                        const char16_t*, int) {
    // The item goes to the desktop's handler as one address, never through a shell.
    if (file == nullptr || !OnMainThread()) {
        return reinterpret_cast<HINSTANCE>(uintptr_t(2));
    }
    EnsureApp();
    // StrictMode rejects malformed text, which then fails as an invalid URL instead of being
    // opened.
    const QUrl url(QString::fromUtf16(file), QUrl::StrictMode);
    const bool opened = url.isValid() && QDesktopServices::openUrl(url);
    // Above 32 is success, as the shell answers.
    return reinterpret_cast<HINSTANCE>(uintptr_t(opened ? 33 : 2));
}

} // namespace wapi
