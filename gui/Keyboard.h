// SPDX-License-Identifier: MIT
// Keyboard routing: where a key from the window system goes, and how the focus moves.
//
// A key down goes, in turn, to: the drag manager while a drag runs (Escape cancels it); the
// form's controls as CM_DIALOGKEY when it is Tab, Enter or Escape (the default and the cancel
// button answer there); the form's tab order when it is a Tab nobody took; the form when it
// has KeyPreview; the focused window. A key used up on the way does not reach the next, and
// the character it would also type is swallowed. A typed character goes to the form with
// KeyPreview, then the focused window, then, with Alt or where the window takes no text, to
// the controls' accelerators as CM_DIALOGCHAR.
#pragma once

#include "platform/events.h"

namespace vx {

class TForm;
class TWinControl;

class KeyboardRouter {
public:
    // A key down, key up or character for the focused window; sets e.Handled when used up.
    static void Route(TWinControl& window, backend::Event& e);
    // The focus moved to `window`: its form's active control follows, and the controls the
    // focus left and entered hear of it (exit, enter, CM_FOCUSCHANGED).
    static void FocusIn(TWinControl& window);
    // Moves the focus to the form's next (or previous) control in tab order.
    static void SelectNext(TForm& form, bool forward);
};

} // namespace vx
