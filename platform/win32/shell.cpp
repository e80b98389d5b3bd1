// SPDX-License-Identifier: MIT
// The shell: the error message box, text resources compiled into the executable, and opening a
// document or a web address with the program the user chose for it.
#include "platform/win32/win.h"

#include <shellapi.h>

namespace vx::backend {

using namespace vx::win32;

void ShowMessageBox(wapi::HWND owner, const std::u16string& text, const std::u16string& caption) {
    MessageBoxW(W(owner), Wide(text), Wide(caption), MB_OK | MB_ICONERROR);
}

std::optional<std::string> LoadTextResource(const std::string& name) {
    const std::wstring wide(name.begin(), name.end());
    HRSRC res = FindResourceW(nullptr, wide.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (res == nullptr) {
        return std::nullopt;
    }
    HGLOBAL data = LoadResource(nullptr, res);
    const void* bytes = data != nullptr ? LockResource(data) : nullptr;
    if (bytes == nullptr) {
        return std::nullopt;
    }
    return std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, res));
}

} // namespace vx::backend

namespace wapi {
namespace {

const wchar_t* T(const char16_t* s) {
    return reinterpret_cast<const wchar_t*>(s);
}

} // namespace

using vx::win32::W;

HINSTANCE ShellExecuteW(HWND owner, const char16_t* verb, const char16_t* file,
                        const char16_t* parameters, const char16_t* directory, int show) {
    return reinterpret_cast<HINSTANCE>(
        ::ShellExecuteW(W(owner), T(verb), T(file), T(parameters), T(directory), show));
}

} // namespace wapi
