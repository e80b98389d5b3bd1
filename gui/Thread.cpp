// SPDX-License-Identifier: MIT
#include "gui/Thread.h"

#include "platform/backend.h"
#include "platform/wapi.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace vx {

namespace {

// Static initialisation runs on the thread that runs main().
const std::thread::id mainThread = std::this_thread::get_id();

// One Synchronize call waiting for the main thread. It lives on the worker's stack, so the queue
// keeps only pointers and the worker must not return before Done. Method points at the caller's
// function for the same lifetime. Done is read and written only under Handover::Mutex.
struct Request {
    const std::function<void()>* Method = nullptr;
    std::exception_ptr Error;
    bool Done = false;
};

// Requests from every worker, served in the order they came.
struct Handover {
    std::mutex Mutex;
    std::condition_variable Served;
    std::deque<Request*> Pending;
};

Handover& H() {
    // Never destroyed: a worker may still hand over while the process exits.
    static auto& handover = *new Handover;
    return handover;
}

} // namespace

// Waiting from the main thread keeps serving Synchronize requests, so a worker blocked in
// Synchronize can still finish.
TThread::~TThread() {
    Terminate();
    WaitFor();
}

void TThread::Start() {
    // A thread that is running is not started twice, and one that has finished is not restarted.
    if (!FThread.joinable() && !FFinished) {
        FThread = std::thread([this] { Run(); });
    }
}

// An exception from Execute is kept in FFatalException instead of leaving the thread, which would
// call std::terminate. FFinished is set before the wake, so the main thread's wait loop sees it.
void TThread::Run() {
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    FFinished = true;
    backend::WakeMainThread();
}

void TThread::WaitFor() {
    // Nothing to join if the thread never started or was already joined. Joining from the thread
    // itself would deadlock.
    if (!FThread.joinable() || FThread.get_id() == std::this_thread::get_id()) {
        return;
    }
    if (std::this_thread::get_id() == mainThread) {
        // Sleeps only when no request was served and the thread is still running.
        while (!FFinished) {
            if (CheckSynchronize() == 0 && !FFinished) {
                backend::WaitForWake();
            }
        }
    }
    FThread.join();
}

uint32_t TThread::GetTickCount() {
    return wapi::GetTickCount();
}

void TThread::Sleep(uint32_t milliseconds) {
    wapi::Sleep(milliseconds);
}

// On the main thread the method runs directly. Otherwise the request is queued, the main thread is
// woken outside the lock, and the worker blocks until Done. Any exception the method threw is
// rethrown here, on the worker.
void TThread::Synchronize(const std::function<void()>& method) {
    if (std::this_thread::get_id() == mainThread) {
        method();
        return;
    }
    Handover& h = H();
    Request request;
    request.Method = &method;
    {
        std::unique_lock lock(h.Mutex);
        h.Pending.push_back(&request);
    }
    backend::WakeMainThread();
    {
        std::unique_lock lock(h.Mutex);
        h.Served.wait(lock, [&request] { return request.Done; });
    }
    if (request.Error) {
        std::rethrow_exception(request.Error);
    }
}

// Returns how many requests ran, and 0 on any other thread. The whole queue is swapped out so
// methods run without the mutex held; requests queued meanwhile wait for the next call. Done is
// set under the lock for the wait predicate. notify_all wakes every waiter, and each checks its
// own Done.
int CheckSynchronize() {
    if (std::this_thread::get_id() != mainThread) {
        return 0;
    }
    Handover& h = H();
    std::deque<Request*> batch;
    {
        const std::lock_guard lock(h.Mutex);
        batch.swap(h.Pending);
    }
    for (Request* r : batch) {
        try {
            (*r->Method)();
        } catch (...) {
            r->Error = std::current_exception();
        }
        {
            const std::lock_guard lock(h.Mutex);
            r->Done = true;
        }
        h.Served.notify_all();
    }
    return int(batch.size());
}

} // namespace vx
