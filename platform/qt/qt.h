// SPDX-License-Identifier: MIT
// The Qt backend's own objects: windows, device contexts and the glue between them. Windows,
// device contexts and bitmaps are ours; Qt widgets only show them and bring the input.
#pragma once

#include "platform/backend.h"

#include <QFont>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QEvent;
class QKeyEvent;

namespace vx::qt {

struct Win;

// A device context: an image plus where its coordinate origin lies on it. A window's context
// draws into the window's image, which the window shows on its next paint.
struct Dc {
    QImage* Target = nullptr;
    TPoint Origin{}; // image pixel = logical coordinate - Origin
    QRect Clip;      // image pixels it may change; null: the whole image
    int StretchMode = 3;
    uintptr_t Window = 0; // the window whose picture this is, 0 for a bitmap
    bool Desktop = false; // reads the screen
};

struct Win {
    uintptr_t Id = 0;
    backend::WindowParams Params;
    QPointer<QWidget> Widget;
    QImage Image; // the whole widget, the sunken edge included
    int Edge = 0; // width of the sunken edge drawn around the client area
    Dc ClientDc;  // the client area
    Dc WindowDc;  // the whole window
    bool NeedsPaint = true;
    // Changes whenever the picture may have changed by other means than a repeated copy.
    uint64_t Epoch = 0;
    int32_t WindowLong = 0;
    bool Enabled = true;
    bool WatchLeave = false;
    bool Edit = false;
    std::vector<uintptr_t> Children;
};

// The application object, made on first use (QApplication needs no arguments of ours).
void EnsureApp();
bool OnMainThread();
// The process is exiting: Qt's own statics may be gone already, so windows that the program
// still destroys are only forgotten.
bool Leaving();

// The desktop's window: its device context reads the screen.
constexpr uintptr_t DesktopId = 0x10;

Win* Find(wapi::HWND window);
Win* FindId(uintptr_t id);
wapi::HWND Handle(uintptr_t id);
Win* FromWidget(const QWidget* widget); // the window a widget shows, or null
std::vector<uintptr_t> TopLevelIds();

// Makes a waiting message loop return; any thread may call it.
void PostWake();

// Hands an event to the GUI layer; false when no one listens.
bool Send(backend::Event& event);

// Pixels of `dc` in `rect` (image coordinates) changed: the window shows them on its next paint.
// A repeated copy keeps the window's epoch: the picture is what that copy left.
void Touched(const Dc& dc, QRect rect, bool repeatedCopy = false);
// The image pixels a context may change.
QRect DrawableRect(const Dc& dc);

// Events of a window's widget, turned into ours. True when the event was used.
bool HandleInput(Win& w, QEvent* event);
void HandlePaint(Win& w, QWidget& widget, QEvent* event);
void HandleResize(Win& w);
// Resizes the window's image to its widget, keeping what it showed.
void FitImage(Win& w);

// Colours: 0x00BBGGRR (system colours resolved) to a Qt colour and to an image pixel.
uint32_t PixelOf(TColor color);
QColor QColorOf(TColor color);

QFont FontFor(const backend::FontDesc& font);

// Keys of a widget for the GUI layer. Each returns what the layer left of it: whether it used
// the key, the character it let through (0: none).
uint16_t VirtualKey(const QKeyEvent& key);
std::u16string CharsOf(const QKeyEvent& key); // the characters the key types
bool SendKeyDown(Win& w, const QKeyEvent& key);
bool SendKeyUp(Win& w, const QKeyEvent& key);
char16_t SendChar(Win& w, char16_t ch, Qt::KeyboardModifiers modifiers);

// Held keys, followed on the connection itself. PressRepeats says whether a press is the
// auto-repeat of a key still down; ReleaseEnds whether a release is the key really going up.
void WatchKeyboard();
bool PressRepeats(const QKeyEvent& key);
bool ReleaseEnds(const QKeyEvent& key);

// The edit's widget.
QWidget* CreateEditWidget(Win& w, QWidget* parent);
void ApplyEditStyle(Win& w); // alignment from the window long

// The program's screen coordinates have their origin at the primary monitor's top-left corner,
// as on the desktop; X's at the top-left corner of the root window. Where the primary monitor
// lies in X's, as last seen on the main thread (any thread may ask).
QPoint PrimaryOrigin();
inline TPoint FromRoot(QPoint p) {
    const QPoint o = PrimaryOrigin();
    return {p.x() - o.x(), p.y() - o.y()};
}
inline QPoint ToRoot(TPoint p) {
    return QPoint(p.X, p.Y) + PrimaryOrigin();
}

// The screen changed: tell every top-level window (coalesced, from the event loop).
void WatchScreens();

// The frame the window manager will put around a top-level window of these flags, asked before
// any such window shows; nothing when it does not say. No manager: no frame.
std::optional<QMargins> AskFrame(Qt::WindowFlags flags, bool fixedSize);

// Deleted once no event handler of theirs can be running.
void DeleteLater(QWidget* widget);

} // namespace vx::qt
