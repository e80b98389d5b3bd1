// SPDX-License-Identifier: MIT
// The base of every native test that runs the GUI layer: each test starts on a fresh headless
// machine with a new application, and lets the message loop run on virtual time instead of
// sleeping.
#pragma once

#include "gui/Application.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vxtest {

namespace hl = vx::headless;

class HeadlessTest : public ::testing::Test {
public:
    // Runs the message loop for `ms` of virtual time, one millisecond at a time, so that every
    // timer tick and scheduled action falls due at its own time and what it posts is handled
    // before the clock moves on. RunFor(0) handles only what is pending now.
    static void RunFor(uint64_t ms) {
        if (ms == 0) {
            hl::Pump();
        }
        const uint64_t end = hl::Now() + ms;
        while (hl::Now() < end) {
            hl::Advance(1);
            hl::Pump();
        }
    }

protected:
    void SetUp() override { Restart(); }

    // The forms die with the application before the machine under them is wiped.
    void TearDown() override {
        vx::RecreateApplication();
        hl::Reset();
    }

    // A fresh machine and application in the middle of a test, as SetUp makes them.
    static void Restart() {
        hl::Reset();
        vx::RecreateApplication();
    }
};

} // namespace vxtest
