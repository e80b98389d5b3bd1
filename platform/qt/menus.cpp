// SPDX-License-Identifier: MIT
// Popup menus and message boxes: Qt's own, run modally on the calling thread.
#include "platform/qt/qt.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

namespace vx::backend {

using namespace vx::qt;

namespace {

QPointer<QMenu>& Tracking() {
    static auto& menu = *new QPointer<QMenu>;
    return menu;
}

QString Q(const std::u16string& s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

} // namespace

int TrackPopupMenu(wapi::HWND, const std::vector<MenuEntry>& entries, TPoint screen) {
    EnsureApp();
    QMenu menu;
    for (const MenuEntry& e : entries) {
        if (e.Caption == u"-") {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(Q(e.Caption));
        action->setData(e.Id);
        action->setEnabled(e.Enabled);
    }
    Tracking() = &menu;
    const QAction* chosen = menu.exec(QPoint(screen.X, screen.Y));
    Tracking() = nullptr;
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

void EndMenu() {
    if (QMenu* menu = Tracking().data()) {
        menu->close();
    }
}

void ShowMessageBox(wapi::HWND owner, const std::u16string& text, const std::u16string& caption) {
    EnsureApp();
    const Win* w = Find(owner);
    QMessageBox box(QMessageBox::Critical, Q(caption), Q(text), QMessageBox::Ok,
                    w != nullptr ? w->Widget.data() : nullptr);
    box.exec();
}

} // namespace vx::backend
