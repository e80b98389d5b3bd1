// SPDX-License-Identifier: MIT
// What every backend answers alike, whatever the system under it: the stand-in for a font face
// that is not installed, and the classic palette for system colours where the system has none.
#pragma once

#include "platform/types.h"

#include <functional>
#include <string>

namespace vx::common {

// The forms name the faces of a Japanese Windows desktop. Where one is missing (under Wine, on
// Linux, on a system without the Japanese fonts) the first installed face of the same kind
// stands in, so Japanese text still shows; otherwise the face itself, and the system picks.
std::u16string FaceFor(const std::u16string& face,
                       const std::function<bool(const std::u16string&)>& installed);

// A system colour (0xFF0000nn) in the classic desktop's palette, as 0x00BBGGRR; a plain colour
// as it is.
TColor ClassicColor(TColor color);

} // namespace vx::common
