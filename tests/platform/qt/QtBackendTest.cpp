// SPDX-License-Identifier: MIT
// The Qt backend on an X server of its own (Xvfb, started here): what a window's device context
// draws reaches the screen, the desktop's device context reads it back, timers fire, the edit's
// keys pass the key filter first, monitors are reported in virtual-desktop coordinates.
#include "platform/backend.h"
#include "platform/qt/capture.h"
#include "platform/wapi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vx;
using namespace vx::backend;

namespace {

pid_t Server = 0;

// Starts Xvfb on a display number it picks itself; empty when there is none.
std::string StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    Server = fork();
    if (Server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number.push_back(c);
    }
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

class XServer : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string display = StartXvfb();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        if (Server > 0) {
            kill(Server, SIGTERM);
            waitpid(Server, nullptr, 0);
        }
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new XServer);

struct Recorder final : EventSink {
    std::vector<Event> Events;
    std::function<void(Event&)> OnEvent;
    void Dispatch(Event& e) override {
        if (OnEvent) {
            OnEvent(e);
        }
        Events.push_back(e);
    }
    size_t Count(EventKind kind) const {
        return size_t(std::count_if(Events.begin(), Events.end(),
                                    [kind](const Event& e) { return e.Kind == kind; }));
    }
};

// Runs the message loop until `done` holds, for at most `ms` milliseconds.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        ProcessMessage(false);
        wapi::Sleep(5);
    }
    return true;
}

// The screen's pixel at a point, read through the desktop's device context: 0x00BBGGRR.
TColor ScreenPixel(TPoint at) {
    BitmapId b = CreateBitmap(1, 1);
    wapi::BitBlt(BitmapDc(b), 0, 0, 1, 1, wapi::GetDC(wapi::GetDesktopWindow()), at.X, at.Y,
                 wapi::SRCCOPY);
    const TColor c = GetPixel(BitmapDc(b), {0, 0});
    DestroyBitmap(b);
    return c;
}

wapi::HWND ShowPlainWindow(TRect bounds) {
    WindowParams p;
    p.Bounds = bounds;
    p.Border = Frame::None;
    p.StayOnTop = true;
    p.Background = 0x000000;
    const wapi::HWND w = CreateWindow(p);
    ShowWindow(w, true);
    return w;
}

class QtBackend : public ::testing::Test {
protected:
    void SetUp() override { SetEventSink(&FEvents); }
    void TearDown() override {
        for (wapi::HWND w : FWindows) {
            DestroyWindow(w);
        }
        ProcessMessage(false);
        SetEventSink(nullptr);
    }
    wapi::HWND Plain(TRect bounds) {
        FWindows.push_back(ShowPlainWindow(bounds));
        return FWindows.back();
    }
    Recorder FEvents;
    std::vector<wapi::HWND> FWindows;
};

TEST_F(QtBackend, WhatAWindowContextDrawsOutsideAPaintReachesTheScreen) {
    const wapi::HWND w = Plain(Bounds(40, 50, 120, 90));
    ASSERT_TRUE(PumpUntil([&] { return FEvents.Count(EventKind::Paint) > 0; }));
    // Drawn between paints, as the magnifier's timer does.
    FillRect(wapi::GetDC(w), Bounds(10, 20, 30, 15), 0x0000FF);
    EXPECT_TRUE(PumpUntil([] { return ScreenPixel({40 + 20, 50 + 25}) == 0x0000FF; }));
    EXPECT_EQ(ScreenPixel({40 + 5, 50 + 5}), 0x000000u);
}

// As on the desktop, a child window made before its parent shows stays hidden with it.
TEST_F(QtBackend, AChildWindowShowsOnlyWhenShown) {
    WindowParams parent;
    parent.Bounds = Bounds(40, 200, 100, 60);
    parent.Border = Frame::None;
    parent.Background = 0x000000;
    const wapi::HWND form = CreateWindow(parent);
    FWindows.push_back(form);
    WindowParams p;
    p.Parent = form;
    p.Bounds = Bounds(10, 10, 40, 20);
    p.Background = 0xFFFFFF;
    const wapi::HWND child = CreateWindow(p);
    ShowWindow(form, true);
    ASSERT_TRUE(PumpUntil([&] { return FEvents.Count(EventKind::Paint) > 0; }));
    EXPECT_TRUE(PumpUntil([] { return ScreenPixel({40 + 70, 200 + 30}) == 0x000000; }));
    EXPECT_EQ(ScreenPixel({40 + 20, 200 + 20}), 0x000000u);
    ShowWindow(child, true);
    EXPECT_TRUE(PumpUntil([] { return ScreenPixel({40 + 20, 200 + 20}) == 0xFFFFFF; }));
}

// A 2 x 2 pattern of plain colours, each 16 pixels square, at a known place.
TEST_F(QtBackend, TheDesktopContextReadsAKnownPatternExactly) {
    const wapi::HWND w = Plain(Bounds(200, 100, 32, 32));
    const wapi::HDC dc = wapi::GetDC(w);
    const TColor colors[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    for (int i = 0; i < 4; ++i) {
        FillRect(dc, Bounds(i % 2 * 16, i / 2 * 16, 16, 16), colors[i]);
    }
    ASSERT_TRUE(PumpUntil([] { return ScreenPixel({231, 131}) == 0x00FFFF; }));
    BitmapId b = CreateBitmap(32, 32);
    ASSERT_TRUE(wapi::BitBlt(BitmapDc(b), 0, 0, 32, 32, wapi::GetDC(wapi::GetDesktopWindow()), 200,
                             100, wapi::SRCCOPY));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(GetPixel(BitmapDc(b), {x, y}), colors[y / 16 * 2 + x / 16])
                << "at " << x << "," << y;
        }
    }
    DestroyBitmap(b);
    const wapi::HDC screen = wapi::GetDC(wapi::GetDesktopWindow());
    EXPECT_EQ(GetPixel(screen, {200, 100}), colors[0]);
    EXPECT_EQ(GetPixel(screen, {231, 131}), colors[3]);
    EXPECT_EQ(GetPixel(screen, {5000, 100}), 0xFFFFFFFFu); // off the screen
}

TEST_F(QtBackend, TheScreenIsReadThroughSharedMemoryAndWithoutItAlike) {
    const wapi::HWND w = Plain(Bounds(300, 300, 8, 4));
    FillRect(wapi::GetDC(w), Bounds(0, 0, 4, 4), 0x123456);
    FillRect(wapi::GetDC(w), Bounds(4, 0, 4, 4), 0xABCDEF);
    ASSERT_TRUE(PumpUntil([] { return ScreenPixel({305, 301}) == 0xABCDEF; }));
    qt::ScreenReader shared;
    EXPECT_TRUE(shared.Shared());
    setenv("QT_X11_NO_MITSHM", "1", 1);
    qt::ScreenReader plain;
    unsetenv("QT_X11_NO_MITSHM");
    EXPECT_FALSE(plain.Shared());
    for (qt::ScreenReader* reader : {&shared, &plain}) {
        const qt::Shot shot = reader->Read(Bounds(300, 300, 8, 4), 0);
        ASSERT_EQ(shot.View.Width, 8);
        ASSERT_EQ(shot.View.Height, 4);
        EXPECT_EQ(shot.View.Pixels[0] & 0xFFFFFF, 0x563412u);
        EXPECT_EQ(shot.View.Pixels[3 * shot.View.Stride + 7] & 0xFFFFFF, 0xEFCDABu);
    }
}

// The part of a range beyond the screen reads as black, and a range wholly beyond it reads
// nothing: the server is never asked for pixels it does not have.
TEST_F(QtBackend, ARangeBeyondTheScreenIsCutToIt) {
    qt::ScreenReader reader;
    const qt::Shot partly = reader.Read({1000, 740, 1100, 800}, 0);
    EXPECT_EQ(partly.Area, (TRect{1000, 740, 1024, 768}));
    EXPECT_EQ(partly.View.Width, 24);
    const qt::Shot beyond = reader.Read({2000, 2000, 2100, 2100}, 1);
    EXPECT_EQ(beyond.View.Width, 0);
    EXPECT_EQ(beyond.View.Pixels, nullptr);
}

// Shrinking a one-pixel checkerboard to half its size averages it to grey, on the screen.
TEST_F(QtBackend, AHalftoneStretchFromTheScreenAverages) {
    const wapi::HWND source = Plain(Bounds(500, 100, 64, 64));
    const wapi::HDC sdc = wapi::GetDC(source);
    for (int y = 0; y < 64; ++y) {
        for (int x = y % 2; x < 64; x += 2) {
            FillRect(sdc, Bounds(x, y, 1, 1), 0xFFFFFF);
        }
    }
    ASSERT_TRUE(PumpUntil([] {
                    return ScreenPixel({563, 163}) == 0xFFFFFF;
                }) &&
                PumpUntil([] {
                    return ScreenPixel({562, 163}) == 0x000000;
                }));
    const wapi::HWND dest = Plain(Bounds(600, 100, 32, 32));
    const wapi::HDC ddc = wapi::GetDC(dest);
    wapi::SetStretchBltMode(ddc, wapi::HALFTONE);
    ASSERT_TRUE(wapi::StretchBlt(ddc, 0, 0, 32, 32, wapi::GetDC(wapi::GetDesktopWindow()), 500, 100,
                                 64, 64, wapi::SRCCOPY));
    const auto grey = [](TColor c) {
        const int r = int(c & 0xFF);
        return r >= 127 && r <= 128 && c == TColor(r * 0x010101);
    };
    EXPECT_TRUE(PumpUntil([&] {
        return grey(ScreenPixel({616, 116}));
    })) << std::hex
        << ScreenPixel({616, 116});
}

TEST_F(QtBackend, TimersFireUntilStopped) {
    const TimerId t = StartTimer(20);
    ASSERT_NE(t, 0u);
    EXPECT_TRUE(PumpUntil([&] { return FEvents.Count(EventKind::Timer) >= 3; }));
    StopTimer(t);
    ProcessMessage(false);
    const size_t fired = FEvents.Count(EventKind::Timer);
    const auto until = wapi::GetTickCount() + 100;
    while (wapi::GetTickCount() < until) {
        ProcessMessage(false);
        wapi::Sleep(5);
    }
    EXPECT_EQ(FEvents.Count(EventKind::Timer), fired);
}

// The menu tracks in a loop of its own: timers go on meanwhile, the keyboard chooses, and
// EndMenu closes it with nothing chosen.
TEST_F(QtBackend, APopupMenuReturnsTheChosenIdOrNothingWhenEnded) {
    const wapi::HWND owner = Plain(Bounds(300, 300, 200, 100));
    ASSERT_TRUE(PumpUntil([&] { return FEvents.Count(EventKind::Paint) > 0; }));
    const std::vector<MenuEntry> entries{{u"First", 7}, {u"-", 0}, {u"Second", 9}};
    // Once the menu shows over the black window, the keys choose its second entry.
    const TimerId t = StartTimer(50);
    bool typed = false;
    FEvents.OnEvent = [&typed](Event& e) {
        if (e.Kind == EventKind::Timer && !typed && ScreenPixel({330, 330}) != 0x000000) {
            typed = true;
            ASSERT_EQ(std::system("xdotool key --delay 50 Down Down Return"), 0);
        }
    };
    EXPECT_EQ(TrackPopupMenu(owner, entries, {320, 320}), 9);

    FEvents.OnEvent = [](Event& e) {
        if (e.Kind == EventKind::Timer) {
            EndMenu();
        }
    };
    const size_t before = FEvents.Count(EventKind::Timer);
    EXPECT_EQ(TrackPopupMenu(owner, entries, {320, 320}), 0);
    EXPECT_GT(FEvents.Count(EventKind::Timer), before);
    StopTimer(t);
    FEvents.OnEvent = nullptr;
}

TEST_F(QtBackend, AWorkerWakesTheWaitingLoop) {
    std::thread worker([] {
        wapi::Sleep(50);
        WakeMainThread();
    });
    WaitForWake();
    EXPECT_EQ(ProcessMessage(true), Pumped::Message);
    worker.join();
}

// Keys reach the GUI layer before the edit: a key it uses never moves the caret, a character
// it refuses is never typed, one it changes is typed changed.
TEST_F(QtBackend, TheEditSeesOnlyWhatTheKeyFilterLetsThrough) {
    const wapi::HWND form = Plain(Bounds(100, 400, 300, 60));
    WindowParams p;
    p.Class = WindowClass::Edit;
    p.Parent = form;
    p.Bounds = Bounds(10, 10, 200, 24);
    p.SunkenEdge = true;
    const wapi::HWND edit = CreateWindow(p);
    ShowWindow(edit, true);
    ASSERT_TRUE(PumpUntil([&] { return FEvents.Count(EventKind::Paint) > 0; }));
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    FEvents.OnEvent = [edit](Event& e) {
        if (e.Window != edit) {
            return;
        }
        if (e.Kind == EventKind::KeyDown && (e.Key == 0x24 || e.Key == 0x2E)) {
            e.Handled = true; // Home and Delete are used up
        }
        if (e.Kind == EventKind::Char && e.Char == u'b') {
            e.Char = 0;
        }
        if (e.Kind == EventKind::Char && e.Char == u'c') {
            e.Char = u'C';
        }
    };
    const std::string type = "xdotool type --delay 30 abc && xdotool key --delay 30 Home Delete";
    ASSERT_EQ(std::system(type.c_str()), 0);
    EXPECT_TRUE(PumpUntil([&] { return GetText(edit) == u"aC"; }))
        << std::string(GetText(edit).begin(), GetText(edit).end());
    EXPECT_GE(FEvents.Count(EventKind::Changed), 2u);
    FEvents.OnEvent = nullptr;
    DestroyWindow(edit);
}

// The X screen shrinks under the windows (xrandr) and grows back: the windows hear of it each
// time, and reads are cut to the screen there is.
// Keys the edit has no use for (Enter, Escape, Tab) are the GUI layer's once, on the edit, and
// never again on the window under it.
TEST_F(QtBackend, AKeyTheEditLeavesIsHeardOnce) {
    const wapi::HWND form = Plain(Bounds(100, 500, 300, 60));
    WindowParams p;
    p.Class = WindowClass::Edit;
    p.Parent = form;
    p.Bounds = Bounds(10, 10, 200, 24);
    const wapi::HWND edit = CreateWindow(p);
    ShowWindow(edit, true);
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    ASSERT_EQ(std::system("xdotool key --delay 30 Return Escape Tab"), 0);
    const auto downs = [this](uint16_t key) {
        return std::count_if(FEvents.Events.begin(), FEvents.Events.end(), [key](const Event& e) {
            return e.Kind == EventKind::KeyDown && e.Key == key;
        });
    };
    EXPECT_TRUE(PumpUntil([&] { return downs(0x09) > 0; }));
    PumpUntil([] { return false; }, 200);
    for (const uint16_t key : {0x0D, 0x1B, 0x09}) {
        EXPECT_EQ(downs(key), 1) << "key " << key;
    }
    for (const Event& e : FEvents.Events) {
        EXPECT_FALSE(e.Kind == EventKind::KeyDown && e.Window == form);
    }
    DestroyWindow(edit);
}

// A key held down past the keyboard's delay: one press, then repeats marked as such, and one
// release at the end, as the desktop reports it.
TEST_F(QtBackend, AHeldKeyRepeatsAsRepeatsAndGoesUpOnce) {
    const wapi::HWND w = Plain(Bounds(100, 600, 200, 60));
    SetFocus(w);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == w; }));
    // Held for a second: the server's delay, then a good many repeats.
    ASSERT_EQ(std::system("xdotool keydown space sleep 1 keyup space"), 0);
    const auto count = [this](EventKind kind, bool repeat) {
        return std::count_if(FEvents.Events.begin(), FEvents.Events.end(), [&](const Event& e) {
            return e.Kind == kind && e.Key == 0x20 && e.Repeat == repeat;
        });
    };
    EXPECT_TRUE(PumpUntil([&] { return count(EventKind::KeyUp, false) > 0; }));
    EXPECT_EQ(count(EventKind::KeyDown, false), 1);
    EXPECT_GE(count(EventKind::KeyDown, true), 3);
    EXPECT_EQ(count(EventKind::KeyUp, false), 1);
}

TEST_F(QtBackend, TheWindowsHearWhenTheScreenShrinksAndGrows) {
    Plain(Bounds(900, 600, 100, 100));
    ASSERT_TRUE(PumpUntil([&] { return FEvents.Count(EventKind::Paint) > 0; }));
    ASSERT_EQ(std::system("xrandr --fb 800x600 >/dev/null 2>&1; true"), 0);
    EXPECT_TRUE(PumpUntil([&] { return FEvents.Count(EventKind::Monitors) >= 1; }));
    EXPECT_EQ(qt::ScreenBounds(), (TRect{0, 0, 800, 600}));
    qt::ScreenReader reader;
    EXPECT_EQ(reader.Read(Bounds(700, 500, 200, 200), 0).Area, (TRect{700, 500, 800, 600}));
    EXPECT_EQ(ScreenPixel({900, 650}), 0x000000u); // beyond the screen: black
    ASSERT_EQ(std::system("xrandr --fb 1024x768 >/dev/null 2>&1; true"), 0);
    EXPECT_TRUE(PumpUntil([&] { return FEvents.Count(EventKind::Monitors) >= 2; }));
    EXPECT_EQ(qt::ScreenBounds(), (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(MonitorRects(), (std::vector<TRect>{{0, 0, 1024, 768}}));
}

TEST_F(QtBackend, MonitorsAreTheScreensInVirtualDesktopPixels) {
    EXPECT_EQ(MonitorRects(), (std::vector<TRect>{{0, 0, 1024, 768}}));
    EXPECT_EQ(wapi::GetSystemMetrics(wapi::SM_CMONITORS), 1);
    std::vector<wapi::RECT> seen;
    wapi::EnumDisplayMonitors(
        nullptr, nullptr,
        [](wapi::HMONITOR, wapi::HDC, wapi::RECT* r, wapi::LPARAM data) {
            reinterpret_cast<std::vector<wapi::RECT>*>(data)->push_back(*r);
            return wapi::TRUE;
        },
        reinterpret_cast<wapi::LPARAM>(&seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].right, 1024);
    const wapi::HWND w = Plain(Bounds(-20, 700, 100, 100));
    EXPECT_EQ(ClientToScreen(w, {0, 0}), (TPoint{-20, 700}));
}

} // namespace
