// SPDX-License-Identifier: MIT
// Waking the main thread for worker threads: a posted event ends a waiting message loop, and a
// flag under a condition variable serves a main thread that waits for a worker.
#include "platform/qt/qt.h"

#include <condition_variable>
#include <mutex>

namespace vx::backend {

namespace {

std::mutex& WakeMutex() {
    static auto& mutex = *new std::mutex;
    return mutex;
}
std::condition_variable& WakeChanged() {
    static auto& changed = *new std::condition_variable;
    return changed;
}
bool woken = false;

} // namespace

void WakeMainThread() {
    {
        const std::lock_guard lock(WakeMutex());
        woken = true;
    }
    WakeChanged().notify_all();
    qt::PostWake();
}

void WaitForWake() {
    std::unique_lock lock(WakeMutex());
    WakeChanged().wait(lock, [] { return woken; });
    woken = false;
}

} // namespace vx::backend
