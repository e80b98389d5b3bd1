// SPDX-License-Identifier: MIT
// Cost of one magnified copy on the averaging stretch, per instruction set: nanoseconds per
// destination and per source pixel, beside a cold and a hot memcpy of the destination measured in
// the same run. All times are the thread's CPU time, so other work on the machine does not count.
#include "platform/pixels/Stretch.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using vx::pixels::AveragingStretch;
using vx::pixels::Isa;

namespace {

double ThreadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

std::vector<uint32_t> Noise(size_t count) {
    std::vector<uint32_t> pixels(count);
    std::mt19937 rng(1);
    for (uint32_t& p : pixels) {
        p = rng() & 0xFFFFFF;
    }
    return pixels;
}

struct MemcpyCost {
    double Cold = 0; // nothing of either buffer in any cache
    double Hot = 0;  // copied again and again: as much in cache as fits
};

MemcpyCost MeasureMemcpy(size_t bytes) {
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes, 0);
    // Larger than any last-level cache here: writing it evicts both buffers.
    std::vector<uint8_t> evict(64u << 20, 1);
    MemcpyCost cost;
    const int coldRounds = 10;
    for (int i = 0; i < coldRounds; ++i) {
        std::memset(evict.data(), i, evict.size());
        benchmark::ClobberMemory();
        const double start = ThreadNanoseconds();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        cost.Cold += ThreadNanoseconds() - start;
    }
    cost.Cold /= coldRounds;
    std::memcpy(to.data(), from.data(), bytes);
    const int hotRounds = 100;
    const double start = ThreadNanoseconds();
    for (int i = 0; i < hotRounds; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    cost.Hot = (ThreadNanoseconds() - start) / hotRounds;
    return cost;
}

void Stretch(benchmark::State& state, Isa isa, int sw, int sh, int dw, int dh) {
    if (!vx::pixels::IsaAvailable(isa)) {
        state.SkipWithError("this CPU lacks the instruction set");
        return;
    }
    const std::vector<uint32_t> source = Noise(size_t(sw) * size_t(sh));
    std::vector<uint32_t> dest(size_t(dw) * size_t(dh));
    const MemcpyCost memcpyCost = MeasureMemcpy(dest.size() * sizeof(uint32_t));
    AveragingStretch engine;
    engine.UseIsa(isa);
    const vx::pixels::StretchGeometry g{0, 0, dw, dh, 0, 0, sw, sh};
    const double start = ThreadNanoseconds();
    for (auto _ : state) {
        engine.Run({source.data(), sw, sh, sw}, {dest.data(), dw, dh, dw}, g);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    const double perCopy = (ThreadNanoseconds() - start) / double(state.iterations());
    state.counters["ns_per_dest_px"] = perCopy / (double(dw) * dh);
    state.counters["ns_per_src_px"] = perCopy / (double(sw) * sh);
    state.counters["memcpy_cold_us"] = memcpyCost.Cold / 1000;
    state.counters["memcpy_hot_us"] = memcpyCost.Hot / 1000;
    state.counters["x_memcpy_cold"] = perCopy / memcpyCost.Cold;
    state.counters["x_memcpy_hot"] = perCopy / memcpyCost.Hot;
}

const char* Name(Isa isa) {
    switch (isa) {
    case Isa::Scalar:
        return "Scalar";
    case Isa::Sse2:
        return "Sse2";
    case Isa::Avx2:
        return "Avx2";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    struct Size {
        int Sw, Sh, Dw, Dh;
    };
    const Size sizes[] = {
        {96, 96, 400, 200}, {200, 100, 400, 200}, {960, 540, 1920, 1080}, {1920, 1080, 400, 200}};
    for (const Isa isa : {Isa::Scalar, Isa::Sse2, Isa::Avx2}) {
        for (const Size& s : sizes) {
            const std::string name = std::string("Stretch/") + Name(isa) + "/" +
                                     std::to_string(s.Sw) + "x" + std::to_string(s.Sh) + "->" +
                                     std::to_string(s.Dw) + "x" + std::to_string(s.Dh);
            benchmark::RegisterBenchmark(name.c_str(), Stretch, isa, s.Sw, s.Sh, s.Dw, s.Dh)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
