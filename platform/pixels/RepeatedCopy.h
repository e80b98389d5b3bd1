// SPDX-License-Identifier: MIT
// A magnifier copies the same part of the screen into the same window ten times a second, and
// most of the time nothing there has changed. When the captured source is the same, pixel for
// pixel, as the last copy's, the geometry is the same and the destination still shows what the
// last copy left, that copy's result is already on screen: the stretch and the blit can go.
#pragma once

#include "platform/pixels/Stretch.h"

#include <cstdint>
#include <vector>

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

class RepeatedCopy {
public:
    // True when key and source equal those of the previous call (whose copy the caller then
    // made). Otherwise remembers both and returns false.
    bool Same(const CopyKey& key, ConstImageView source);
    // The next call returns false: when the copy could not be made, or may not be repeated.
    void Forget();

private:
    bool FValid = false;
    CopyKey FKey;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<uint32_t> FPixels; // the previous source, rows packed
};

} // namespace vx::pixels
