// SPDX-License-Identifier: MIT
#include "gui/Control.h"

namespace vx {

// Repaints by invalidating the whole parent; does nothing while hidden or without a parent.
void TGraphicControl::Invalidate() {
    if (FParent != nullptr && FVisible) {
        FParent->Invalidate();
    }
}

void TGraphicControl::PaintOn(TCanvas& canvas) {
    Paint(canvas);
}

} // namespace vx
