// SPDX-License-Identifier: MIT
// The process entry of the native gallery, orvalen-gallery.
#include "gallery/GalleryFrm.h"

int main() {
    return RunGallery();
}
