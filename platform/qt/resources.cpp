// SPDX-License-Identifier: MIT
// Text resources (form descriptions) compiled into the executable: each registers itself at
// start-up, as a native executable has no resource section.
#include "platform/qt/qt.h"

#include <map>

namespace vx::backend {

namespace {

std::map<std::string, std::string>& Embedded() {
    static auto& resources = *new std::map<std::string, std::string>;
    return resources;
}

} // namespace

bool RegisterEmbeddedResource(const char* name, const char* text) {
    Embedded()[name] = text;
    return true;
}

std::optional<std::string> LoadTextResource(const std::string& name) {
    const auto it = Embedded().find(name);
    if (it == Embedded().end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace vx::backend
