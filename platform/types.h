// SPDX-License-Identifier: MIT
// Geometry, colour and font types shared by every layer, and the handle of an off-screen bitmap.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// Right and bottom are exclusive, as on the desktop.
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    [[nodiscard]] int32_t Width() const { return Right - Left; }
    [[nodiscard]] int32_t Height() const { return Bottom - Top; }
    [[nodiscard]] bool Contains(TPoint p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
}

// 0x00BBGGRR for a plain colour; 0xFF0000nn names system colour nn.
using TColor = uint32_t;

// A font as the system makes it.
struct FontDesc {
    std::u16string Name = u"Tahoma";
    int Height = -11; // negative: character height in pixels
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int Charset = 1;
    TColor Color = 0xFF000008;
    friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

} // namespace vx

// An off-screen bitmap: each backend defines the tag; everyone else holds the pointer only.
namespace vx::backend {
struct BitmapTag;
using BitmapId = BitmapTag*;
} // namespace vx::backend
