// SPDX-License-Identifier: MIT
// Reading the X screen: only the part a copy needs, into memory kept between copies.
#pragma once

#include "platform/pixels/Stretch.h"
#include "platform/types.h"

#include <memory>
#include <optional>

namespace vx::qt {

// What a read gave: the pixels of `Area` (screen coordinates), the part of the wanted rectangle
// that lies on the screen. Empty when nothing could be read.
struct Shot {
    pixels::ConstImageView View;
    TRect Area{};
};

// Reads the X root window, with MIT-SHM into shared memory where the server offers it, with
// plain image requests where not (a remote display). One reader per thread; each keeps two
// buffers used in turn, so the last read stays readable beside the current one.
class ScreenReader {
public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Reads `wanted` into buffer `slot` (0 or 1); the shot stays valid until the next read
    // into that slot.
    Shot Read(TRect wanted, int slot);
    // Whether reads go through shared memory (false also when there is no X display).
    [[nodiscard]] bool Shared() const;

private:
    struct State;
    std::unique_ptr<State> FState;
};

// The X root window's rectangle, if an X display can be opened.
std::optional<TRect> ScreenBounds();

} // namespace vx::qt
