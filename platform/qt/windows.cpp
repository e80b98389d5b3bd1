// SPDX-License-Identifier: MIT
// Windows: our own objects, each shown by a widget. A top-level window's bounds include the
// frame the window manager draws; its client area is the widget. The desktop's window and the
// window style bits live here too.
#include "platform/qt/qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace vx::qt {
namespace {

std::map<uintptr_t, std::unique_ptr<Win>>& Windows() {
    // Never destroyed: the application object may still destroy windows at exit.
    static auto& windows = *new std::map<uintptr_t, std::unique_ptr<Win>>;
    return windows;
}

const char* const WinProperty = "vexeloWindow";

// The frame the window manager last put around a window of each kind, so that a window rectangle
// can be told for a client size before the window shows.
std::map<backend::Frame, QMargins>& KnownFrames() {
    static auto& frames = *new std::map<backend::Frame, QMargins>;
    return frames;
}

Qt::WindowFlags FlagsOf(const backend::WindowParams& p);

bool FixedSize(const backend::WindowParams& p) {
    return p.Parent == nullptr &&
           (p.Border == backend::Frame::Single || p.Border == backend::Frame::Dialog);
}

// The frame of a kind not seen yet is asked of the window manager; failing that, guessed from
// one that was seen.
QMargins KnownFrame(const backend::WindowParams& p) {
    static auto& asked = *new std::set<backend::Frame>; // each kind once: no answer may take long
    auto it = KnownFrames().find(p.Border);
    if (it == KnownFrames().end() && asked.insert(p.Border).second) {
        if (const std::optional<QMargins> answer = AskFrame(FlagsOf(p), FixedSize(p))) {
            it = KnownFrames().emplace(p.Border, *answer).first;
        }
    }
    if (it != KnownFrames().end()) {
        return it->second;
    }
    return KnownFrames().empty() ? QMargins{} : KnownFrames().begin()->second;
}

QMargins FrameOf(const Win& w) {
    if (w.Params.Parent != nullptr || w.Params.Border == backend::Frame::None) {
        return {};
    }
    const QWidget* widget = w.Widget.data();
    if (widget != nullptr && widget->isVisible()) {
        const QRect outer = widget->frameGeometry();
        const QRect inner = widget->geometry();
        const QMargins m{inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom()};
        // Until the window manager has framed a window just shown, Qt knows no frame yet.
        if (m.isNull()) {
            return KnownFrame(w.Params);
        }
        KnownFrames()[w.Params.Border] = m;
        return m;
    }
    return KnownFrame(w.Params);
}

// Our windows take no focus by themselves and move it by no key: the GUI layer decides both.
class Surface final : public QWidget {
public:
    Surface(uintptr_t id, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
        setProperty(WinProperty, QVariant::fromValue<qulonglong>(id));
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }

protected:
    bool event(QEvent* event) override {
        Win* w = FromWidget(this);
        if (w == nullptr) {
            return QWidget::event(event);
        }
        switch (event->type()) {
        case QEvent::Paint:
            HandlePaint(*w, *this, event);
            return true;
        case QEvent::Close: {
            event->ignore(); // the GUI layer decides whether and how the window goes
            backend::Event e{.Kind = backend::EventKind::Close, .Window = Handle(w->Id)};
            Send(e);
            return true;
        }
        case QEvent::Resize:
            HandleResize(*w);
            return true;
        case QEvent::Move: {
            FrameOf(*w);
            backend::Event e{.Kind = backend::EventKind::Moved, .Window = Handle(w->Id)};
            Send(e);
            return true;
        }
        default:
            break;
        }
        // A disabled window takes no input: Qt passes the pointer's on to the parent, as the
        // desktop does.
        if (isEnabled() && HandleInput(*w, event)) {
            return true;
        }
        return QWidget::event(event);
    }
    bool focusNextPrevChild(bool) override { return false; }
};

// Windows owned by a stay-on-top window stay above it, so they stay on top too.
bool OnTop(const backend::WindowParams& p) {
    if (p.StayOnTop) {
        return true;
    }
    const auto owner = Windows().find(reinterpret_cast<uintptr_t>(p.Owner));
    return owner != Windows().end() && OnTop(owner->second->Params);
}

Qt::WindowFlags FlagsOf(const backend::WindowParams& p) {
    if (p.Parent != nullptr) {
        return Qt::Widget;
    }
    Qt::WindowFlags f = p.Border == backend::Frame::Dialog ? Qt::Dialog : Qt::Window;
    if (p.Border == backend::Frame::None) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (p.SystemMenu) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        if (p.MinimizeBox) {
            f |= Qt::WindowMinimizeButtonHint;
        }
        if (p.MaximizeBox) {
            f |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (OnTop(p)) {
        f |= Qt::WindowStaysOnTopHint;
    }
    return f;
}

// Windows of a fixed frame keep the size the program gives them.
// A top-level window is placed by its client area, the frame it will get (or has) around it:
// that way the client area stands where the program wants it whether or not the window
// manager has framed the window yet, and keeps its size (Qt asks the manager for static
// gravity).
void PlaceWidget(Win& w, TRect b) {
    QWidget* widget = w.Widget.data();
    if (w.Params.Parent != nullptr) {
        widget->setGeometry(b.Left, b.Top, std::max(0, b.Width()), std::max(0, b.Height()));
    } else {
        const QMargins m = FrameOf(w);
        const QSize size(std::max(1, b.Width() - m.left() - m.right()),
                         std::max(1, b.Height() - m.top() - m.bottom()));
        // Windows of a fixed frame keep the size the program gives them.
        if (FixedSize(w.Params)) {
            widget->setFixedSize(size);
        }
        widget->setGeometry(QRect(ToRoot({b.Left + m.left(), b.Top + m.top()}), size));
    }
    FitImage(w);
}

} // namespace

Win* FindId(uintptr_t id) {
    const auto it = Windows().find(id);
    return it != Windows().end() ? it->second.get() : nullptr;
}

Win* Find(wapi::HWND window) {
    return FindId(reinterpret_cast<uintptr_t>(window));
}

wapi::HWND Handle(uintptr_t id) {
    return reinterpret_cast<wapi::HWND>(id);
}

std::vector<uintptr_t> TopLevelIds() {
    std::vector<uintptr_t> ids;
    for (const auto& [id, w] : Windows()) {
        if (w->Params.Parent == nullptr) {
            ids.push_back(id);
        }
    }
    return ids;
}

Win* FromWidget(const QWidget* widget) {
    if (widget == nullptr) {
        return nullptr;
    }
    const QVariant id = widget->property(WinProperty);
    return id.isValid() ? FindId(uintptr_t(id.toULongLong())) : nullptr;
}

void FitImage(Win& w) {
    const QWidget* widget = w.Widget.data();
    const QSize size = widget != nullptr ? widget->size() : QSize();
    if (w.Image.size() == size && !w.Image.isNull()) {
        return;
    }
    QImage image(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
    image.fill(QColor::fromRgb(PixelOf(w.Params.Background)));
    if (!w.Image.isNull()) {
        QPainter p(&image);
        p.drawImage(0, 0, w.Image);
    }
    w.Image = std::move(image);
    const int e = w.Edge;
    if (e > 0) {
        // The system's sunken edge: shadow and highlight outside, dark shadow and light inside.
        const QRect r = w.Image.rect();
        QPainter p(&w.Image);
        const auto ring = [&p](QRect q, TColor topLeft, TColor bottomRight) {
            p.fillRect(QRect(q.left(), q.top(), q.width() - 1, 1), QColorOf(topLeft));
            p.fillRect(QRect(q.left(), q.top(), 1, q.height() - 1), QColorOf(topLeft));
            p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), QColorOf(bottomRight));
            p.fillRect(QRect(q.right(), q.top(), 1, q.height()), QColorOf(bottomRight));
        };
        ring(r, 0xFF000010, 0xFF000014);
        ring(r.adjusted(1, 1, -1, -1), 0xFF000015, 0xFF000016);
    }
    w.ClientDc.Target = &w.Image;
    w.ClientDc.Clip =
        QRect(e, e, std::max(0, size.width() - 2 * e), std::max(0, size.height() - 2 * e));
    w.WindowDc.Target = &w.Image;
    ++w.Epoch;
    w.NeedsPaint = true;
}

void HandleResize(Win& w) {
    FrameOf(w);
    FitImage(w);
    backend::Event e{.Kind = backend::EventKind::Resized, .Window = Handle(w.Id)};
    Send(e);
}

void HandlePaint(Win& w, QWidget& widget, QEvent* event) {
    FitImage(w);
    if (w.NeedsPaint) {
        w.NeedsPaint = false;
        backend::Event e{.Kind = backend::EventKind::Paint,
                         .Window = Handle(w.Id),
                         .Dc = reinterpret_cast<wapi::HDC>(&w.ClientDc)};
        Send(e);
    }
    if (FindId(w.Id) == nullptr) {
        return; // the paint handler destroyed the window
    }
    const QRect r = static_cast<QPaintEvent*>(event)->rect();
    QPainter p(&widget);
    p.drawImage(r, w.Image, r);
}

void Touched(const Dc& dc, QRect rect, bool repeatedCopy) {
    if (dc.Window == 0 || !OnMainThread()) {
        return;
    }
    Win* w = FindId(dc.Window);
    if (w == nullptr || w->Widget.isNull()) {
        return;
    }
    if (!repeatedCopy) {
        ++w->Epoch;
    }
    w->Widget->update(rect);
}

QRect DrawableRect(const Dc& dc) {
    const QRect all = dc.Target != nullptr ? dc.Target->rect() : QRect();
    return dc.Clip.isNull() ? all : dc.Clip.intersected(all);
}

} // namespace vx::qt

namespace vx::backend {

using namespace vx::qt;

wapi::HWND CreateWindow(const WindowParams& params) {
    EnsureApp();
    static uintptr_t next = 0x1000;
    const uintptr_t id = next++;
    auto owned = std::make_unique<Win>();
    Win& w = *owned;
    w.Id = id;
    w.Params = params;
    w.Edge =
        params.Parent != nullptr && params.SunkenEdge && params.Class != WindowClass::Edit ? 2 : 0;
    w.Edit = params.Class == WindowClass::Edit;
    w.ClientDc.Window = id;
    w.ClientDc.Origin = {-w.Edge, -w.Edge};
    w.WindowDc.Window = id;
    Win* parent = Find(params.Parent);
    QWidget* parentWidget = parent != nullptr ? parent->Widget.data() : nullptr;
    Windows()[id] = std::move(owned);
    if (w.Edit) {
        w.Widget = CreateEditWidget(w, parentWidget);
    } else {
        w.Widget = new Surface(id, parentWidget, FlagsOf(params));
    }
    QWidget* widget = w.Widget.data();
    widget->setProperty(WinProperty, QVariant::fromValue<qulonglong>(id));
    // Hidden until shown, as a window is made: Qt would show a child with its parent.
    widget->hide();
    if (params.Parent == nullptr) {
        widget->setWindowTitle(
            QString::fromUtf16(params.Caption.data(), qsizetype(params.Caption.size())));
        if (params.Alpha < 255) {
            widget->setWindowOpacity(params.Alpha / 255.0);
        }
        // An owned window stays above its owner, as a transient window of it.
        Win* owner = Find(params.Owner);
        if (owner != nullptr && owner->Widget != nullptr) {
            widget->winId();
            owner->Widget->winId();
            widget->windowHandle()->setTransientParent(owner->Widget->windowHandle());
        }
    }
    if (parent != nullptr) {
        parent->Children.push_back(id);
    }
    PlaceWidget(w, params.Bounds);
    return Handle(id);
}

void DestroyWindow(wapi::HWND window) {
    Win* w = Find(window);
    if (w == nullptr) {
        return;
    }
    for (uintptr_t child : std::vector<uintptr_t>(w->Children)) {
        DestroyWindow(Handle(child));
    }
    if (Win* parent = Find(w->Params.Parent)) {
        std::erase(parent->Children, w->Id);
    }
    if (QWidget* widget = Leaving() ? nullptr : w->Widget.data()) {
        if (QWidget::mouseGrabber() == widget) {
            widget->releaseMouse();
        }
        widget->setProperty(WinProperty, QVariant());
        widget->hide();
        DeleteLater(widget);
    }
    Windows().erase(w->Id);
}

void ShowWindow(wapi::HWND window, bool visible) {
    Win* w = Find(window);
    if (Leaving() || w == nullptr || w->Widget == nullptr ||
        w->Widget->isVisibleTo(nullptr) == visible) {
        return;
    }
    if (visible) {
        w->NeedsPaint = true;
        w->Widget->show();
        if (w->Params.Parent == nullptr) {
            w->Widget->raise();
            w->Widget->activateWindow();
        }
    } else {
        w->Widget->hide();
    }
}

void SetWindowBounds(wapi::HWND window, TRect bounds) {
    if (Win* w = Find(window); !Leaving() && w != nullptr && w->Widget != nullptr) {
        PlaceWidget(*w, bounds);
    }
}

TRect GetWindowBounds(wapi::HWND window) {
    const Win* w = Find(window);
    if (w == nullptr || w->Widget == nullptr) {
        return {};
    }
    const QWidget* widget = w->Widget.data();
    if (w->Params.Parent != nullptr) {
        const QRect g = widget->geometry();
        return Bounds(g.x(), g.y(), g.width(), g.height());
    }
    const QMargins m = FrameOf(*w);
    const QRect client = widget->geometry();
    const TPoint at = FromRoot(client.topLeft());
    return {at.X - m.left(), at.Y - m.top(), at.X + client.width() + m.right(),
            at.Y + client.height() + m.bottom()};
}

TRect GetClientRect(wapi::HWND window) {
    const Win* w = Find(window);
    if (w == nullptr || w->Widget == nullptr) {
        return {};
    }
    const QSize size = w->Widget->size();
    return {0, 0, std::max(0, size.width() - 2 * w->Edge),
            std::max(0, size.height() - 2 * w->Edge)};
}

TPoint ClientToScreen(wapi::HWND window, TPoint point) {
    const Win* w = Find(window);
    if (w == nullptr || w->Widget == nullptr) {
        return point;
    }
    return FromRoot(w->Widget->mapToGlobal(QPoint(point.X + w->Edge, point.Y + w->Edge)));
}

TRect WindowRectForClient(const WindowParams& params, TRect client) {
    if (params.Parent != nullptr || params.Border == Frame::None) {
        return client;
    }
    EnsureApp();
    const QMargins m = KnownFrame(params);
    return {client.Left - m.left(), client.Top - m.top(), client.Right + m.right(),
            client.Bottom + m.bottom()};
}

void SetCaption(wapi::HWND window, const std::u16string& caption) {
    if (Win* w = Find(window); w != nullptr && w->Widget != nullptr) {
        w->Params.Caption = caption;
        if (w->Params.Parent == nullptr) {
            w->Widget->setWindowTitle(
                QString::fromUtf16(caption.data(), qsizetype(caption.size())));
        }
    }
}

void SetAlpha(wapi::HWND window, int alpha) {
    if (Win* w = Find(window); w != nullptr && w->Widget != nullptr) {
        w->Params.Alpha = alpha;
        // Translucent under a compositing manager, opaque without one.
        w->Widget->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
    }
}

void Invalidate(wapi::HWND window) {
    if (Win* w = Find(window); !Leaving() && w != nullptr && w->Widget != nullptr) {
        w->NeedsPaint = true;
        w->Widget->update();
    }
}

void EnableWindow(wapi::HWND window, bool enabled) {
    if (Win* w = Find(window); !Leaving() && w != nullptr && w->Widget != nullptr) {
        w->Enabled = enabled;
        w->Widget->setEnabled(enabled);
    }
}

bool IsWindowEnabled(wapi::HWND window) {
    const Win* w = Find(window);
    return w != nullptr && w->Enabled;
}

void SetFocus(wapi::HWND window) {
    Win* w = Find(window);
    if (Leaving() || w == nullptr || w->Widget == nullptr) {
        return;
    }
    QWidget* top = w->Widget->window();
    if (top->isVisible() && !top->isActiveWindow()) {
        top->activateWindow();
    }
    w->Widget->setFocus(Qt::OtherFocusReason);
}

wapi::HWND GetFocus() {
    const Win* w = FromWidget(QApplication::focusWidget());
    return w != nullptr ? Handle(w->Id) : nullptr;
}

} // namespace vx::backend

namespace wapi {

using namespace vx::qt;

HWND GetDesktopWindow() {
    return reinterpret_cast<HWND>(DesktopId);
}

LONG GetWindowLongW(HWND window, int index) {
    const Win* w = Find(window);
    return w != nullptr && index == GWL_STYLE ? w->WindowLong : 0;
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    Win* w = Find(window);
    if (w == nullptr || index != GWL_STYLE) {
        return 0;
    }
    const LONG old = w->WindowLong;
    w->WindowLong = value;
    ApplyEditStyle(*w);
    return old;
}

} // namespace wapi
