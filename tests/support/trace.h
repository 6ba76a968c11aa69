// A trace of every window-procedure call, for comparing two builds call for call
// (tools/snapshot.sh): each call's start and end on a line, with the program's
// tick count, the window, the message and its parameters.
#pragma once

#include <cinttypes>
#include <cstdio>

#include "platform/framework/api.h"
#include "platform/framework/wnd.h"
#include "platform/sim/simworld.h"

namespace trace {

inline std::FILE*& Out() {
    static std::FILE* out = nullptr;
    return out;
}

inline void Write(const CWindowProcCall& call) {
    std::FILE* out = Out();
    if (out == nullptr) return;
    const uint32_t tick = HasDesktop() ? GetTickCount() : 0;
    // WM_CREATE carries a pointer to what the window was made with: no value to compare.
    const LPARAM lParam = call.message == WM_CREATE ? 0 : call.lParam;
    std::fprintf(out, "%10" PRIu32 " %s %#" PRIxPTR " %#x %#" PRIxPTR " %#" PRIxPTR, tick,
                 call.bEnd ? "<" : ">", reinterpret_cast<uintptr_t>(call.hwnd), call.message,
                 static_cast<uintptr_t>(call.wParam), static_cast<uintptr_t>(lParam));
    if (call.bEnd) std::fprintf(out, " = %#" PRIxPTR, static_cast<uintptr_t>(call.result));
    std::fputc('\n', out);
}

// A picture shown: its size and a hash of its pixels (FNV-1a).
inline void WritePresent(HWND hwnd, const CSurface& picture) {
    std::FILE* out = Out();
    if (out == nullptr) return;
    uint64_t h = 14695981039346656037ull;
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x) h = (h ^ picture.Pixel(x, y)) * 1099511628211ull;
    const uint32_t tick = HasDesktop() ? GetTickCount() : 0;
    std::fprintf(out, "%10" PRIu32 " present %#" PRIxPTR " %dx%d %016" PRIx64 "\n", tick,
                 reinterpret_cast<uintptr_t>(hwnd), picture.Width(), picture.Height(), h);
}

// Starts the trace into the file at path (appended), or ends it with null.
inline void Open(const char* path) {
    if (Out() != nullptr) std::fclose(Out());
    Out() = path != nullptr ? std::fopen(path, "a") : nullptr;
    SetWindowProcObserver(Out() != nullptr ? &Write : nullptr);
    sim::SetPresentObserver(Out() != nullptr ? &WritePresent : nullptr);
}

}  // namespace trace
