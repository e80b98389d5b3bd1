// SPDX-License-Identifier: MIT
// The screen: the monitors and the desktop image a test sets.
#include "platform/headless/machine.h"

namespace vx::headless {

using namespace detail;
using backend::Event;
using backend::EventKind;

// A list equal to the current one changes nothing and queues nothing. Otherwise every top-level
// window (one with no parent) gets a queued Monitors event; child windows get none.
void SetMonitors(const std::vector<TRect>& monitors) {
    Machine& m = M();
    if (m.Monitors == monitors) {
        return;
    }
    m.Monitors = monitors;
    for (const auto& [id, w] : m.Windows) {
        if (w.Info.Params.Parent == nullptr) {
            m.Queue.push_back(Event{.Kind = EventKind::Monitors, .Window = w.Info.Handle});
        }
    }
}

// A count here overrides what GetSystemMetrics reports for SM_CMONITORS; passing nullopt makes it
// report the size of the monitor list again.
void SetMonitorMetric(std::optional<int> count) {
    M().MonitorMetric = count;
}

// The origin also becomes the desktop DC's origin, so screen coordinates drawn through GetDC of
// the desktop land on the image: with origin (-1920, 0), screen x -1920 is image column 0.
void SetDesktop(TPoint origin, Image image) {
    Machine& m = M();
    m.DesktopOrigin = origin;
    m.DesktopImage = std::move(image);
    m.DesktopDc.Target = &m.DesktopImage;
    m.DesktopDc.Origin = origin;
}

const Image& Desktop() {
    return M().DesktopImage;
}

} // namespace vx::headless

namespace vx::backend {

using namespace vx::headless::detail;

std::vector<TRect> MonitorRects() {
    return M().Monitors;
}

} // namespace vx::backend

namespace wapi {

using namespace vx::headless::detail;

// Every index other than SM_CMONITORS reads as 0.
int GetSystemMetrics(int index) {
    Log("GetSystemMetrics", {index});
    if (index == SM_CMONITORS) {
        const Machine& m = M();
        return m.MonitorMetric.value_or(int(m.Monitors.size()));
    }
    return 0;
}

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
    Log("EnumDisplayMonitors", {Id(dc), Id(clip), data});
    // The callback runs on a copy of the list, so a callback that changes the monitors does not
    // disturb this loop.
    const std::vector<vx::TRect> monitors = M().Monitors;
    for (size_t i = 0; i < monitors.size(); ++i) {
        RECT r{monitors[i].Left, monitors[i].Top, monitors[i].Right, monitors[i].Bottom};
        // Handles are the index plus one, so the first monitor is 1 and none is null. A callback
        // returning FALSE stops the walk, yet the call still returns TRUE; the DC and clip are
        // only logged.
        if (callback(reinterpret_cast<HMONITOR>(i + 1), nullptr, &r, data) == FALSE) {
            break;
        }
    }
    return TRUE;
}

} // namespace wapi
