// SPDX-License-Identifier: MIT
// The pointer and the keyboard as they are now, for a control that must look outside an event
// (a mouse-enter message carries no position).
#pragma once

#include "gui/Types.h"

namespace vx {

// The pointer, in screen coordinates.
TPoint CursorPos();
// The modifier keys and mouse buttons held down (ssShift, ssAlt, ssCtrl, ssLeft, ssRight,
// ssMiddle).
TShiftState ShiftStateNow();

} // namespace vx
