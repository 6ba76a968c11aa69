// The cost of one picture of the eyes: a whole lid frame through the program's own
// drawing (DrawCloseFrame, AnimateTick) on the simulated desktop, the same raster
// operations on a bare surface, and a plain copy of as many bytes as the frame's
// four 35x17 operations write (copy, mask, overlay, and showing the picture).
// bench/compose_ratio.sh prints the frame's time as a multiple of the copy's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/framework/messages.h"
#include "tests/support/pictures.h"
#include "tests/support/sim_eyes.h"

// Every allocation in the process is counted, so that a frame that allocates shows.
// (GCC takes the malloc and free inside replaced operators for a mismatch.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int32_t kWidth = 35;
constexpr int32_t kHeight = 17;
constexpr size_t kFrameBytes =
    4 * size_t{kWidth} * kHeight * sizeof(uint32_t);  // four whole-frame operations

// One running copy of the program, its eyes window shown, for every benchmark.
SimEyes& Eyes() {
    static SimEyes eyes;
    return eyes;
}

void ReportAllocations(benchmark::State& state, uint64_t before) {
    const uint64_t count = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(count) / static_cast<double>(state.iterations()));
}

// Closing frame 2: frame, both pupils, mask, overlay, shown in the window.
void BM_ComposeLidFrame(benchmark::State& state) {
    Eyes().InEyes([&](CEyesDlg& d) {
        d.ApplyAppearance(StarryNight);
        const uint64_t before = g_allocations.load(std::memory_order_relaxed);
        for ([[maybe_unused]] auto _ : state) {
            d.DrawCloseFrame(2, 0, 0, {30, 2});
            benchmark::DoNotOptimize(d.Picture().Row(0));
            benchmark::ClobberMemory();
        }
        ReportAllocations(state, before);
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_ComposeLidFrame);

// A step on an open position of the cycle after a movement: the open eyes and
// both pupils, shown.
void BM_AnimateTickOpen(benchmark::State& state) {
    Eyes().InEyes([&](CEyesDlg& d) {
        d.ApplyAppearance(StarryNight);
        const CBlinkState moved{1, 1, 30, 0, 0, 0};
        const uint64_t before = g_allocations.load(std::memory_order_relaxed);
        for ([[maybe_unused]] auto _ : state) {
            d.DrawFrame(BlinkStep(moved).draw, {30, 2});
            benchmark::DoNotOptimize(d.Picture().Row(0));
            benchmark::ClobberMemory();
        }
        ReportAllocations(state, before);
    });
}
BENCHMARK(BM_AnimateTickOpen);

// The raster operations of closing frame 2 alone, on a bare surface.
void BM_RawLidFrameBlits(benchmark::State& state) {
    const CSurface frame = ProgramImage(133), mask = ProgramImage(132), lid = ProgramImage(179);
    const CSurface pupil = ProgramImage(151);
    CSurface picture(kWidth, kHeight), shown(kWidth, kHeight);
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    for ([[maybe_unused]] auto _ : state) {
        BitBlt(picture, 0, 0, kWidth, kHeight, frame, 0, 0, SRCCOPY);
        BitBlt(picture, 9, 4, 5, 5, pupil, 0, 0, SRCCOPY);
        BitBlt(picture, 27, 4, 5, 5, pupil, 0, 0, SRCCOPY);
        BitBlt(picture, 0, 0, kWidth, kHeight, mask, 0, 0, MERGEPAINT);
        BitBlt(picture, 0, 0, kWidth, kHeight, lid, 0, 0, SRCINVERT);
        shown = picture;
        benchmark::DoNotOptimize(shown.Row(0));
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_RawLidFrameBlits);

// The yardstick: one memcpy of as many bytes as the frame's four operations write.
void BM_MemcpyFrameBytes(benchmark::State& state) {
    std::vector<unsigned char> from(kFrameBytes, 0x5A), to(kFrameBytes);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemcpyFrameBytes);

}  // namespace
