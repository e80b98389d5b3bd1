// SPDX-License-Identifier: MIT
#include "gui/Input.h"

#include "platform/backend.h"

namespace vx {

// The backend's shift bits are the GUI layer's.
static_assert(backend::ShiftShift == ssShift && backend::ShiftAlt == ssAlt &&
              backend::ShiftCtrl == ssCtrl && backend::ShiftLeft == ssLeft &&
              backend::ShiftRight == ssRight && backend::ShiftMiddle == ssMiddle);

TPoint CursorPos() {
    return backend::GetCursorPos();
}

TShiftState ShiftStateNow() {
    return backend::GetShiftState();
}

} // namespace vx
