// SPDX-License-Identifier: MIT
// The in-memory machine: its one instance, its windows by handle, and the log of the calls made
// through the wapi names.
#include "platform/headless/machine.h"

namespace vx::headless::detail {

Machine& M() {
    // Never destroyed: the application object may still destroy windows at exit.
    static auto& machine = *new Machine;
    return machine;
}

Win* Find(wapi::HWND window) {
    auto it = M().Windows.find(reinterpret_cast<uintptr_t>(window));
    return it == M().Windows.end() ? nullptr : &it->second;
}

wapi::HWND Handle(uintptr_t id) {
    return reinterpret_cast<wapi::HWND>(id);
}

void Log(std::string name, std::vector<int64_t> args, std::vector<std::u16string> texts) {
    const Guard lock(S().Mutex);
    M().Log.push_back({std::move(name), std::move(args), std::move(texts)});
}

} // namespace vx::headless::detail

namespace vx::headless {

using namespace detail;

void Reset() {
    const Guard lock(S().Mutex);
    Machine& m = M();
    backend::EventSink* sink = m.Sink;
    m = Machine{};
    m.Sink = sink;
    S().WakeRequested = false; // a wake-up left by a worker of the last run
    m.DesktopDc.Target = &m.DesktopImage;
}

const std::vector<ApiCall>& ApiLog() {
    return M().Log;
}

std::vector<ApiCall> ApiCalls(const std::string& name) {
    const Guard lock(S().Mutex);
    std::vector<ApiCall> out;
    for (const ApiCall& c : M().Log) {
        if (c.Name == name) {
            out.push_back(c);
        }
    }
    return out;
}

void ClearApiLog() {
    const Guard lock(S().Mutex);
    M().Log.clear();
}

} // namespace vx::headless
