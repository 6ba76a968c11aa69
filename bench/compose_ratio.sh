#!/bin/sh
# Runs the composition benchmarks and prints each one's median time as a multiple
# of the plain copy's (BM_MemcpyFrameBytes) from the same run; a composed lid frame
# should stay within 10 times the copy. Build with optimisation first, e.g.
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel --target peepkin_bench
# usage: bench/compose_ratio.sh [BUILD_DIR]   (default: build)
set -eu
bench="${1:-build}/bench/peepkin_bench"
"$bench" --benchmark_filter='BM_(ComposeLidFrame|AnimateTickOpen|RawLidFrameBlits|MemcpyFrameBytes)$' \
    --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=json |
python3 -c '
import json, sys
runs = json.load(sys.stdin)["benchmarks"]
median = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
copy = median["BM_MemcpyFrameBytes"]["real_time"]
for name, r in median.items():
    line = "%-22s %8.1f %s  %5.2f x copy" % (name, r["real_time"], r["time_unit"], r["real_time"] / copy)
    if "allocs/frame" in r:
        line += "  allocations per frame %g" % r["allocs/frame"]
    print(line)
frame = median["BM_ComposeLidFrame"]["real_time"] / copy
print("composed lid frame: %.2f x the copy (%s 10 x)" % (frame, "within" if frame <= 10 else "over"))
sys.exit(0 if frame <= 10 else 1)
'
