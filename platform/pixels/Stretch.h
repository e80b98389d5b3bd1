// SPDX-License-Identifier: MIT
// The averaging stretch shared by every backend: pixel arithmetic only, no window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vx::pixels {

// 32-bit pixels 0x00RRGGBB (the byte order of a 32-bit top-down DIB on little-endian machines).
// Stride is in pixels and may exceed Width; a negative stride runs bottom-up.
struct ConstImageView {
    const uint32_t* Pixels = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    ptrdiff_t Stride = 0;
};

struct ImageView {
    uint32_t* Pixels = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    ptrdiff_t Stride = 0;
    operator ConstImageView() const { return {Pixels, Width, Height, Stride}; }
};

// Both rectangles are in pixel coordinates of their images. A negative extent runs the other
// way; differing signs mirror. A zero extent copies nothing. Source pixels outside the image
// read as black; destination pixels outside the image are not written.
struct StretchGeometry {
    int32_t DestX, DestY, DestWidth, DestHeight;
    int32_t SourceX, SourceY, SourceWidth, SourceHeight;
    friend bool operator==(const StretchGeometry&, const StretchGeometry&) = default;
};

// The instruction sets the engine can use, slowest first.
enum class Isa { Scalar, Sse2, Avx2 };
Isa BestIsa();              // the widest that this CPU runs
bool IsaAvailable(Isa isa); // Scalar always

// Each destination pixel becomes the coverage-weighted mean of the source pixels under it, in
// fixed point: within 1 of the exact mean per channel (guaranteed up to about 25:1 shrinking on
// both axes at once, beyond that on all but contrived pictures); whole-factor enlarging copies
// pixels exactly. The unused top byte of the destination is 0. Every instruction set gives the
// same pixels. The per-axis tables are kept between calls while the geometry and both image
// sizes stay the same, so a steady magnifier only pays for the arithmetic. Their size follows
// the visible destination and the source pixels under it, whatever the extents. The source and
// the destination must not overlap.
class AveragingStretch {
public:
    AveragingStretch();
    ~AveragingStretch();
    AveragingStretch(const AveragingStretch&) = delete;
    AveragingStretch& operator=(const AveragingStretch&) = delete;

    void Run(ConstImageView source, ImageView dest, const StretchGeometry& geometry);
    // Benchmarks and tests pin an instruction set; an unavailable one falls back to the best.
    void UseIsa(Isa isa);
    // How many times the tables were built: they are rebuilt only when the geometry or an
    // image size changes.
    [[nodiscard]] uint64_t TableBuilds() const;

private:
    struct Tables;
    std::unique_ptr<Tables> FTables;
    Isa FIsa;
    uint64_t FBuilds = 0;
};

// Each destination pixel takes the source pixel under its centre (the non-averaging modes).
void StretchNearest(ConstImageView source, ImageView dest, const StretchGeometry& geometry);

} // namespace vx::pixels
