// SPDX-License-Identifier: MIT
// Popup menus and message boxes: Qt's own, run modally on the calling thread.
#include "platform/qt/qt.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include <set>

namespace vx::backend {

using namespace vx::qt;

namespace {

QPointer<QMenu>& Tracking() {
    static auto& menu = *new QPointer<QMenu>;
    return menu;
}

// A key held down when a menu opens (the Space or Enter that opened it) keeps repeating while
// the menu tracks. Its repeats are not the user's choice: a repeated Space or Enter would choose
// or close. Only keys pressed while the menu is open repeat into it.
class HeldKeyFilter final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            const auto* k = static_cast<const QKeyEvent*>(event);
            if (ReleaseEnds(*k)) {
                FPressedInMenu.erase(k->key());
            }
        } else if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<const QKeyEvent*>(event);
            if (!PressRepeats(*k)) {
                FPressedInMenu.insert(k->key());
            } else if (FPressedInMenu.count(k->key()) == 0) {
                return true; // dropped: the menu never sees it
            }
        }
        return false;
    }

private:
    std::set<int> FPressedInMenu;
};

QString Q(const std::u16string& s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

} // namespace

int TrackPopupMenu(wapi::HWND, const std::vector<MenuEntry>& entries, TPoint screen) {
    EnsureApp();
    QMenu menu;
    // The desktop's flat menu: a one-pixel border, the button face, the highlight colour.
    menu.setStyleSheet(
        QStringLiteral("QMenu { background: #F0F0F0; border: 1px solid #A0A0A0; padding: 2px 0px; }"
                       "QMenu::item { color: black; padding: 3px 24px; background: transparent; }"
                       "QMenu::item:selected { color: white; background: #0078D7; }"
                       "QMenu::item:disabled { color: #6D6D6D; }"
                       "QMenu::separator { height: 1px; background: #A0A0A0; margin: 4px 1px; }"));
    for (const MenuEntry& e : entries) {
        if (e.Caption == u"-") {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(Q(e.Caption));
        action->setData(e.Id);
        action->setEnabled(e.Enabled);
    }
    HeldKeyFilter repeats;
    menu.installEventFilter(&repeats);
    Tracking() = &menu;
    const QAction* chosen = menu.exec(ToRoot(screen));
    Tracking() = nullptr;
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

void EndMenu() {
    if (QMenu* menu = Tracking().data()) {
        menu->close();
    }
}

} // namespace vx::backend
