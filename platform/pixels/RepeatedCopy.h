// SPDX-License-Identifier: MIT
// A magnifier copies the same part of the screen into the same window ten times a second, and
// most of the time little or nothing there has changed. While the geometry is the same and the
// destination still shows what the last copy left, only the source rows that changed since
// need to be stretched and drawn again; when none did, the copy can go altogether.
#pragma once

#include "platform/pixels/Stretch.h"

#include <cstdint>

namespace vx::pixels {

struct CopyKey {
    StretchGeometry Geometry; // in the captured image's and the destination image's pixels
    int32_t SourceLeft = 0;   // where the captured image lies on the source device
    int32_t SourceTop = 0;
    int32_t DestLeft = 0; // where the destination image goes on the destination device
    int32_t DestTop = 0;
    int32_t DestWidth = 0;
    int32_t DestHeight = 0;
    uintptr_t Destination = 0; // which window is drawn into
    // Changes whenever that window lost its picture or may have (an expose, a resize).
    uint64_t DestinationEpoch = 0;
    friend bool operator==(const CopyKey&, const CopyKey&) = default;
};

// Rows [First, End) of a source.
struct RowSpan {
    int32_t First = 0;
    int32_t End = 0;
    [[nodiscard]] bool Empty() const { return End <= First; }
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// What a copy must draw: the whole picture, or only what the source rows `Rows` give (none:
// the destination shows the right picture already).
struct Redraw {
    bool Whole = true;
    RowSpan Rows;
    [[nodiscard]] bool Nothing() const { return !Whole && Rows.Empty(); }
};

class RepeatedCopy {
public:
    // Compares key and source with the previous call's: the whole picture when the key or the
    // source's size differs or nothing was remembered, else the rows in which `source` differs
    // from `previous`, from the first to the last of them. `previous` must be the source of
    // the previous call, kept by the caller (capturing into two buffers in turn spares a copy).
    // Remembers the key for the next call.
    Redraw Changed(const CopyKey& key, ConstImageView source, ConstImageView previous);
    // The next call asks for the whole picture: when the copy could not be made.
    void Forget();

private:
    bool FValid = false;
    CopyKey FKey;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};

// The destination rows [0, destHeight) whose pixels the source rows `changed` contribute to,
// for a stretch with `geometry`; all of them when that cannot be narrowed down (mirrored).
RowSpan AffectedRows(const StretchGeometry& geometry, RowSpan changed, int32_t destHeight);

} // namespace vx::pixels
