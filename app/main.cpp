// SPDX-License-Identifier: MIT
// The process entry of the native magnifier, orvalen. Its arguments are not used either.
#include "app/Orvalen.h"

int main() {
    return RunOrvalen();
}
