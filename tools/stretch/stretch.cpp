// SPDX-License-Identifier: MIT
// The shipped averaging stretch as a command, so that end-to-end tests can say what a window
// must show from what the screen showed:
//
//   stretch IN.ppm OUT.ppm WIDTH HEIGHT [DX DY DW DH SX SY SW SH]
//
// Reads a binary PPM (P6, maxval 255), stretches it into a black WIDTH x HEIGHT image, by
// default the whole source over the whole destination, and writes a binary PPM.
#include "platform/pixels/Stretch.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Image {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;
};

bool ReadPpm(const char* path, Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> image.Width >> image.Height >> maxval;
    in.get(); // the one white-space byte before the samples
    if (!in || magic != "P6" || maxval != 255 || image.Width < 0 || image.Height < 0 ||
        int64_t(image.Width) * image.Height > (int64_t(1) << 28)) {
        return false;
    }
    std::vector<unsigned char> bytes(size_t(image.Width) * size_t(image.Height) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in) {
        return false;
    }
    image.Pixels.resize(bytes.size() / 3);
    for (size_t i = 0; i < image.Pixels.size(); ++i) {
        image.Pixels[i] =
            uint32_t(bytes[i * 3]) << 16 | uint32_t(bytes[i * 3 + 1]) << 8 | bytes[i * 3 + 2];
    }
    return true;
}

bool WritePpm(const char* path, const Image& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.Width << ' ' << image.Height << "\n255\n";
    for (uint32_t p : image.Pixels) {
        const char rgb[] = {char(p >> 16), char(p >> 8), char(p)};
        out.write(rgb, 3);
    }
    return bool(out);
}

int32_t Number(const char* text) {
    return int32_t(std::strtol(text, nullptr, 10));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 13) {
        std::cerr << "usage: stretch IN.ppm OUT.ppm WIDTH HEIGHT [DX DY DW DH SX SY SW SH]\n";
        return 2;
    }
    Image source;
    if (!ReadPpm(argv[1], source)) {
        std::cerr << "stretch: cannot read " << argv[1] << " as a binary PPM\n";
        return 1;
    }
    Image dest;
    dest.Width = Number(argv[3]);
    dest.Height = Number(argv[4]);
    if (dest.Width < 0 || dest.Height < 0 || int64_t(dest.Width) * dest.Height > (1 << 28)) {
        std::cerr << "stretch: bad destination size\n";
        return 2;
    }
    dest.Pixels.assign(size_t(dest.Width) * size_t(dest.Height), 0);
    vx::pixels::StretchGeometry g{0, 0, dest.Width, dest.Height, 0, 0, source.Width, source.Height};
    if (argc == 13) {
        g = {Number(argv[5]), Number(argv[6]),  Number(argv[7]),  Number(argv[8]),
             Number(argv[9]), Number(argv[10]), Number(argv[11]), Number(argv[12])};
    }
    vx::pixels::AveragingStretch engine;
    engine.Run({source.Pixels.data(), source.Width, source.Height, source.Width},
               {dest.Pixels.data(), dest.Width, dest.Height, dest.Width}, g);
    if (!WritePpm(argv[2], dest)) {
        std::cerr << "stretch: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
