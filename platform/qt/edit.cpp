// SPDX-License-Identifier: MIT
// The single-line edit: a QLineEdit whose keys and characters go through the GUI layer first.
// The layer may use a key up (the edit never sees it), refuse a character or change it, as the
// desktop's edit lets its window procedure do, so the validated edits behave the same here.
#include "platform/qt/qt.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>

#include <memory>

namespace vx::qt {
namespace {

// The edge of an edit with one: a one-pixel frame, then the edit's colour.
constexpr int EdgeWidth = 2;
constexpr QRgb FrameColor = 0x7A7A7A;

class LineEdit final : public QLineEdit {
public:
    LineEdit(uintptr_t id, QWidget* parent, bool edge) : QLineEdit(parent), FId(id), FEdge(edge) {
        setFocusPolicy(Qt::ClickFocus);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        connect(this, &QLineEdit::textChanged, this, [this] {
            if (!FQuiet) {
                backend::Event e{.Kind = backend::EventKind::Changed, .Window = Handle(FId)};
                Send(e);
            }
        });
    }

    // Sets the text without a change event of its own.
    void SetQuietly(const QString& text) {
        FQuiet = true;
        setText(text);
        FQuiet = false;
    }

protected:
    bool event(QEvent* event) override {
        Win* w = FindId(FId);
        if (w == nullptr) {
            return QLineEdit::event(event);
        }
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept(); // every key comes here, none is a shortcut of the application
            return true;
        // A key the edit leaves alone (Enter, Escape, Tab) is not offered to its parent
        // as well: the GUI layer has heard it once already.
        case QEvent::KeyPress:
            Key(*w, static_cast<QKeyEvent*>(event));
            event->accept();
            return true;
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (!ReleaseEnds(*k) || !SendKeyUp(*w, *k)) {
                QLineEdit::event(event);
            }
            event->accept();
            return true;
        }
        case QEvent::InputMethod:
            return QLineEdit::event(Filtered(*w, *static_cast<QInputMethodEvent*>(event)).get());
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const bool result = QLineEdit::event(event);
            backend::Event e{.Kind = event->type() == QEvent::FocusIn
                                         ? backend::EventKind::FocusIn
                                         : backend::EventKind::FocusOut,
                             .Window = Handle(FId)};
            Send(e);
            return result;
        }
        default:
            return QLineEdit::event(event);
        }
    }
    bool focusNextPrevChild(bool) override { return false; }
    void paintEvent(QPaintEvent* event) override {
        if (FEdge) {
            // Qt fills only inside the contents margins, where the edge begins.
            QPainter fill(this);
            fill.fillRect(rect(), palette().brush(QPalette::Base));
        }
        QLineEdit::paintEvent(event);
        if (FEdge) {
            QPainter p(this);
            p.setPen(QColor::fromRgb(FrameColor));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    // Text an input method commits is typed too: each character passes the filter first.
    static std::unique_ptr<QInputMethodEvent> Filtered(Win& w, const QInputMethodEvent& im) {
        auto out = std::make_unique<QInputMethodEvent>(im.preeditString(), im.attributes());
        QString passed;
        const uintptr_t id = w.Id;
        for (const QChar c : im.commitString()) {
            Win* still = FindId(id);
            if (still == nullptr) {
                break;
            }
            if (const char16_t ch = SendChar(*still, c.unicode(), Qt::NoModifier); ch >= 32) {
                passed.append(QChar(ch));
            }
        }
        out->setCommitString(passed, im.replacementStart(), im.replacementLength());
        return out;
    }

    void Key(Win& w, QKeyEvent* k) {
        const uintptr_t id = FId;
        const bool used = SendKeyDown(w, *k);
        const std::u16string typed = CharsOf(*k);
        std::u16string passed;
        for (char16_t ch : typed) {
            Win* still = FindId(id);
            if (still == nullptr) {
                return;
            }
            if (const char16_t out = SendChar(*still, ch, k->modifiers()); out != 0) {
                passed.push_back(out);
            }
        }
        if (FindId(id) == nullptr) {
            return;
        }
        if (!used && passed == typed) {
            QLineEdit::keyPressEvent(k); // as it came: editing keys, shortcuts and typing
            return;
        }
        if (!used && typed.empty()) {
            QLineEdit::keyPressEvent(k);
            return;
        }
        // What is left of the key: the characters the layer let through, as typing.
        for (char16_t ch : passed) {
            if (ch == 8) {
                QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier,
                               QString(QChar(8)));
                QLineEdit::keyPressEvent(&back);
            } else if (ch >= 32) {
                QKeyEvent type(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                               QString(QChar(ch)));
                QLineEdit::keyPressEvent(&type);
            }
        }
    }

    uintptr_t FId;
    bool FEdge;
    bool FQuiet = false;
};

LineEdit* AsEdit(const Win* w) {
    return w != nullptr && w->Edit ? static_cast<LineEdit*>(w->Widget.data()) : nullptr;
}

} // namespace

QWidget* CreateEditWidget(Win& w, QWidget* parent) {
    auto* edit = new LineEdit(w.Id, parent, w.Params.SunkenEdge);
    // Qt's own frame would draw a style's border and focus ring inside the edit; the edit's
    // colour reaches the one-pixel frame that LineEdit draws itself, as the themed edit's does.
    edit->setFrame(false);
    if (w.Params.SunkenEdge) {
        edit->setContentsMargins(EdgeWidth, EdgeWidth, EdgeWidth, EdgeWidth);
    } else {
        // Without an edge the text starts at the client area's top-left corner: Qt keeps a
        // margin of two pixels across and one down around the text, taken back here.
        edit->setTextMargins(-2, -1, -2, 0);
    }
    edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    edit->SetQuietly(
        QString::fromUtf16(w.Params.Caption.data(), qsizetype(w.Params.Caption.size())));
    return edit;
}

void ApplyEditStyle(Win& w) {
    if (LineEdit* edit = AsEdit(&w)) {
        switch (w.WindowLong & 3) {
        case 1:
            edit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            break;
        case 2:
            edit->setAlignment(Qt::AlignRight | Qt::AlignTop);
            break;
        default:
            edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            break;
        }
    }
}

} // namespace vx::qt

namespace vx::backend {

using namespace vx::qt;

std::u16string GetText(wapi::HWND edit) {
    const LineEdit* e = AsEdit(Find(edit));
    if (e == nullptr) {
        return u"";
    }
    const QString text = e->text();
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

void SetText(wapi::HWND edit, const std::u16string& text) {
    Win* w = Find(edit);
    LineEdit* e = AsEdit(w);
    if (e == nullptr) {
        return;
    }
    e->SetQuietly(QString::fromUtf16(text.data(), qsizetype(text.size())));
    e->setCursorPosition(0);
    // As the desktop's edit: every change of the text is told, the same text set again too.
    Event changed{.Kind = EventKind::Changed, .Window = edit};
    Send(changed);
}

void GetSelection(wapi::HWND edit, int& start, int& length) {
    const LineEdit* e = AsEdit(Find(edit));
    start = 0;
    length = 0;
    if (e == nullptr) {
        return;
    }
    if (e->hasSelectedText()) {
        start = e->selectionStart();
        length = e->selectionLength();
    } else {
        start = e->cursorPosition();
    }
}

void SetSelection(wapi::HWND edit, int start, int length) {
    LineEdit* e = AsEdit(Find(edit));
    if (e == nullptr) {
        return;
    }
    const int size = int(e->text().size());
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    if (length == 0) {
        e->setCursorPosition(start);
    } else {
        e->setSelection(start, length);
    }
}

void SetReadOnly(wapi::HWND edit, bool readOnly) {
    if (LineEdit* e = AsEdit(Find(edit))) {
        e->setReadOnly(readOnly);
    }
}

void SetColors(wapi::HWND control, TColor background, TColor text) {
    Win* w = Find(control);
    if (w == nullptr || w->Widget == nullptr) {
        return;
    }
    QPalette palette = w->Widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColorOf(background));
        palette.setColor(group, QPalette::Window, QColorOf(background));
        palette.setColor(group, QPalette::Text, QColorOf(text));
    }
    w->Widget->setPalette(palette);
    w->Widget->update();
}

void SetFont(wapi::HWND control, const FontDesc& font) {
    Win* w = Find(control);
    if (w != nullptr && w->Widget != nullptr) {
        w->Widget->setFont(FontFor(font));
    }
}

} // namespace vx::backend
