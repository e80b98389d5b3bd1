// SPDX-License-Identifier: MIT
// The message loop on virtual time: queued events, paints, timers and scheduled actions, and
// the clock that moves only when the loop waits or the program sleeps.
#include "platform/headless/machine.h"

#include <algorithm>
#include <stdexcept>

namespace vx::headless::detail {

// Repeatedly runs the earliest due action (by time, then by scheduling order) until none is due,
// and reports whether any ran; each action is moved out and erased before it runs, so it may
// schedule further ones, and those that are already due run in this same call.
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

} // namespace vx::headless::detail

namespace vx::backend {

using namespace vx::headless;
using namespace vx::headless::detail;

namespace {

// Takes one event in FIFO order; an event aimed at a window that no longer exists is still removed
// but not dispatched, while events with no window pass through.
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
        // WantLeave is read after dispatch, so the sink's handler decides whether the window is
        // watched for the pointer leaving.
        if (e.WantLeave) {
            m.Watched = e.Window;
        } else if (m.Watched == e.Window) {
            m.Watched = nullptr;
        }
    }
    Win* w = Find(e.Window);
    // An edit's default typing and navigation run after the sink, and only when the sink left the
    // event unhandled.
    if (w != nullptr && w->Info.Params.Class == WindowClass::Edit && !e.Handled) {
        EditDefault(*w, e);
    }
    return true;
}

bool DeliverPaint() {
    Machine& m = M();
    for (auto& [id, w] : m.Windows) {
        if (w.Dirty && IsShowing(w)) {
            // Dirty is cleared before dispatch, so a paint handler that invalidates again gets
            // another paint later.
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

bool DeliverTimer() {
    Machine& m = M();
    for (auto& [id, slot] : m.Timers) {
        if (slot.Due <= m.Clock) {
            // The next due time counts from now rather than from the missed due time, so an
            // overdue timer fires once instead of catching up; an interval of 0 is treated as 1
            // ms.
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

} // namespace

} // namespace vx::backend

// Delivers at most one thing per call, with queued input first, then a paint, then a timer.
bool vx::headless::detail::DeliverOne() {
    return vx::backend::DeliverQueued() || vx::backend::DeliverPaint() ||
           vx::backend::DeliverTimer();
}

// When virtual time next brings something: a timer, a scheduled action or a sleeper's wake.
uint64_t vx::headless::detail::NextDue() {
    const Machine& m = M();
    // UINT64_MAX means that nothing will ever come due.
    uint64_t next = UINT64_MAX;
    for (const auto& [id, slot] : m.Timers) {
        next = std::min(next, slot.Due);
    }
    for (const Scheduled& s : m.Schedule) {
        next = std::min(next, s.When);
    }
    return std::min(next, NextSleeperWake());
}

namespace vx::backend {

Pumped ProcessMessage(bool wait) {
    Machine& m = M();
    for (;;) {
        // A scheduled action stands for input that arrived: the caller looks again.
        const bool acted = RunDueActions();
        // A posted quit waits until the queue has drained.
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
        // Waiting with nothing pending would never end, so this is reported as an error instead.
        if (next == UINT64_MAX) {
            throw std::logic_error("headless: the message loop waits for input that nothing "
                                   "will ever send");
        }
        // The max keeps the clock from moving backwards when something already overdue is next.
        SetClock(std::max(m.Clock, next));
    }
}

void PostQuit() {
    M().QuitPosted = true;
}

TimerId StartTimer(uint32_t intervalMs) {
    Machine& m = M();
    const TimerId id = m.NextTimer++;
    // The first tick comes one interval after now.
    m.Timers[id] = TimerSlot{intervalMs, m.Clock + std::max<uint32_t>(intervalMs, 1)};
    return id;
}

void StopTimer(TimerId id) {
    M().Timers.erase(id);
}

} // namespace vx::backend

namespace vx::headless {

using namespace detail;

uint64_t Now() {
    return M().Clock;
}

void Advance(uint64_t ms) {
    Machine& m = M();
    // Steps the clock to each scheduled time in turn and runs what is due there: at clock 100,
    // Advance(50) with actions at 120 and 200 runs the first at 120 and stops at 150, and timers
    // are not delivered along the way.
    const uint64_t end = m.Clock + ms;
    for (;;) {
        uint64_t next = end;
        for (const Scheduled& s : m.Schedule) {
            next = std::min(next, s.When);
        }
        SetClock(std::max(m.Clock, next));
        RunDueActions();
        if (m.Clock >= end) {
            return;
        }
    }
}

void SetTickCount(uint32_t tick) {
    // The lock matches GetTickCount, which may be called from any thread.
    const Guard lock(S().Mutex);
    M().TickBase = tick;
    M().TickAt = M().Clock;
}

void At(uint64_t ms, std::function<void()> action) {
    Machine& m = M();
    m.Schedule.push_back({ms, m.NextSeq++, std::move(action)});
}

void After(uint64_t ms, std::function<void()> action) {
    At(M().Clock + ms, std::move(action));
}

void Pump() {
    do {
        // Runs what is due at the current time without moving the clock, until no event, paint or
        // timer is left.
        RunDueActions();
    } while (DeliverOne());
}

} // namespace vx::headless

namespace wapi {

using namespace vx::headless;
using namespace vx::headless::detail;

DWORD GetTickCount() {
    const Guard lock(S().Mutex);
    const Machine& m = M();
    // The tick counts on from the base by the virtual time elapsed since it was set, and is
    // truncated to a DWORD, so it wraps.
    return DWORD(m.TickBase + (m.Clock - m.TickAt));
}

void Sleep(DWORD milliseconds) {
    Log("Sleep", {milliseconds});
    // Only the main thread moves the clock; a worker blocks until the main thread's clock reaches
    // its wake time.
    if (OnMainThread()) {
        Advance(milliseconds);
    } else {
        SleepWorker(milliseconds);
    }
}

} // namespace wapi
