// SPDX-License-Identifier: MIT
// The shell: message boxes are recorded, text resources come from the executable or a test,
// and opening a document is only logged.
#include "platform/headless/machine.h"

namespace vx::headless::detail {

std::map<std::string, std::string>& Embedded() {
    static auto& resources = *new std::map<std::string, std::string>;
    return resources;
}

} // namespace vx::headless::detail

namespace vx::headless {

using namespace detail;

bool RegisterEmbeddedResource(const char* name, const char* text) {
    Embedded()[name] = text;
    return true;
}

std::vector<std::u16string> MessageBoxes() {
    return M().Boxes;
}

void SetTextResource(const std::string& name, std::optional<std::string> text) {
    M().ResourceOverrides[name] = std::move(text);
}

} // namespace vx::headless

namespace vx::backend {

using namespace vx::headless;
using namespace vx::headless::detail;

// What the generated code of embedded resources calls in every native backend.
bool RegisterEmbeddedResource(const char* name, const char* text) {
    return headless::RegisterEmbeddedResource(name, text);
}

void ShowMessageBox(wapi::HWND, const std::u16string& text, const std::u16string&) {
    M().Boxes.push_back(text);
}

std::optional<std::string> LoadTextResource(const std::string& name) {
    const Machine& m = M();
    if (auto it = m.ResourceOverrides.find(name); it != m.ResourceOverrides.end()) {
        return it->second;
    }
    const auto& embedded = Embedded();
    if (auto it = embedded.find(name); it != embedded.end()) {
        return it->second;
    }
    return std::nullopt;
}

} // namespace vx::backend

namespace wapi {

using namespace vx::headless::detail;

namespace {

std::u16string Text(const char16_t* s) {
    return s != nullptr ? std::u16string(s) : u"";
}

} // namespace

HINSTANCE ShellExecuteW(HWND owner, const char16_t* verb, const char16_t* file,
                        const char16_t* parameters, const char16_t* directory, int show) {
    Log("ShellExecuteW", {Id(owner), show},
        {Text(verb), Text(file), Text(parameters), Text(directory)});
    return reinterpret_cast<HINSTANCE>(uintptr_t(33));
}

} // namespace wapi
