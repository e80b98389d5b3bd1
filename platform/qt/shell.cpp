// SPDX-License-Identifier: MIT
// The shell's part: message boxes, the text resources compiled into the executable (form
// descriptions register themselves at start-up, as a native executable has no resource
// section), and opening an address with the desktop's default handler.
#include "platform/qt/qt.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <map>

namespace vx::backend {

using namespace vx::qt;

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

namespace {

QString Q(const std::u16string& s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

} // namespace

void ShowMessageBox(wapi::HWND owner, const std::u16string& text, const std::u16string& caption) {
    EnsureApp();
    const Win* w = Find(owner);
    QMessageBox box(QMessageBox::Critical, Q(caption), Q(text), QMessageBox::Ok,
                    w != nullptr ? w->Widget.data() : nullptr);
    box.exec();
}

} // namespace vx::backend

namespace wapi {

using namespace vx::qt;

HINSTANCE ShellExecuteW(HWND, const char16_t*, const char16_t* file, const char16_t*,
                        const char16_t*, int) {
    // The item goes to the desktop's handler as one address, never through a shell.
    if (file == nullptr || !OnMainThread()) {
        return reinterpret_cast<HINSTANCE>(uintptr_t(2));
    }
    EnsureApp();
    const QUrl url(QString::fromUtf16(file), QUrl::StrictMode);
    const bool opened = url.isValid() && QDesktopServices::openUrl(url);
    // Above 32 is success, as the shell answers.
    return reinterpret_cast<HINSTANCE>(uintptr_t(opened ? 33 : 2));
}

} // namespace wapi
