// SPDX-License-Identifier: MIT
#include "gui/Timer.h"

#include "gui/FormReader.h"
#include "gui/Properties.h"
#include "platform/backend.h"

#include <type_traits>
#include <unordered_map>

namespace vx {

// FId and Fire both use uint32_t, so the backend's id type must match them.
static_assert(std::is_same_v<backend::TimerId, uint32_t>, "TTimer keeps the backend's timer id");
namespace {

// Maps each running backend id to its timer. A tick whose id is no longer here, because the timer
// was stopped or destroyed, is dropped by Fire.
std::unordered_map<backend::TimerId, TTimer*>& Live() {
    static auto& timers =
        *new std::unordered_map<backend::TimerId, TTimer*>; // outlives every timer
    return timers;
}

} // namespace

// Stops the backend timer and removes its entry, so no later tick reaches a destroyed timer.
TTimer::~TTimer() {
    FEnabled = false;
    Update();
}

// Any running timer is always stopped first, so every change restarts a whole interval. A new one
// starts only when the timer is enabled, the interval is non-zero and a handler is set; otherwise
// Running stays false.
void TTimer::Update() {
    if (FId != 0) {
        backend::StopTimer(FId);
        Live().erase(FId);
        FId = 0;
    }
    if (FEnabled && FInterval > 0 && FOnTimer) {
        FId = backend::StartTimer(FInterval);
        Live()[FId] = this;
    }
}

void TTimer::SetEnabled(bool value) {
    if (FEnabled != value) {
        FEnabled = value;
        Update();
    }
}

void TTimer::SetInterval(uint32_t value) {
    if (FInterval != value) {
        FInterval = value;
        Update();
    }
}

// There is no comparison here, since std::function values cannot be compared; each call restarts
// the timer.
void TTimer::SetOnTimer(TNotifyEvent value) {
    FOnTimer = std::move(value);
    Update();
}

void TTimer::Timer() {
    // A copy runs, so a handler may destroy its own timer.
    if (TNotifyEvent handler = FOnTimer) {
        handler(this);
    }
}

void TTimer::Fire(uint32_t id) {
    auto it = Live().find(id);
    if (it != Live().end()) {
        it->second->Timer();
    }
}

const TProperties& TTimer::Properties() const {
    using P = TPropertyMaker<TTimer>;
    static const TProperties list(
        &TComponent::Properties(),
        {
            P::Property("Enabled", &TTimer::SetEnabled),
            P::Custom("Interval",
                      [](TTimer& t, TReader& r, const FormValue& v) {
                          // Read as signed so a negative value can be reported: as uint32_t, -1
                          // would become 4294967295 milliseconds.
                          const int32_t interval = r.Integer(v);
                          if (interval < 0) {
                              r.Fail(v, "a timer interval cannot be negative");
                          }
                          t.SetInterval(uint32_t(interval));
                      }),
            P::Property("OnTimer", &TTimer::SetOnTimer),
        });
    return list;
}

} // namespace vx
