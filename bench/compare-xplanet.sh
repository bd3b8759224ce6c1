#!/usr/bin/env bash
# Times the whole terrova-render process against xplanet, a well-known globe
# renderer, each making an orthographic day/night picture as a PNG at
# 1023x1023 and at 400x400, all four side by side in one hyperfine run (the
# ratios are steadier than the times when the machine is shared), and prints
# the ratio of the medians at each size and terrova-render's peak memory.
#
# Usage: bench/compare-xplanet.sh [BUILD_DIR]   (default: build-release, made
# with -DCMAKE_BUILD_TYPE=Release when missing)
# RUNS=N sets the runs per command (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${RUNS:-15}
scripts/install-deps compare
if [ ! -x "$build/apps/terrova-render" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTERROVA_TESTS=OFF \
        -DTERROVA_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" --target terrova-render >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sunlit with 3-D shading and the twilight band, in the system's time zone.
settings="0 0 +0 10111 001001110 1100 300 GRAY DARKRED 6 GREEN BLUE"
terrova() { echo "$build/apps/terrova-render -s $1x$1 -o $work/terrova-$1.png --settings '$settings'"; }
xplanet() {
    echo "xplanet -num_times 1 -geometry $1x$1 -projection orthographic -latitude 0" \
        "-longitude 0 -output $work/xplanet-$1.png"
}

hyperfine --warmup 2 --runs "$runs" --export-json "$work/times.json" \
    --command-name terrova-1023 "$(terrova 1023)" --command-name xplanet-1023 "$(xplanet 1023)" \
    --command-name terrova-400 "$(terrova 400)" --command-name xplanet-400 "$(xplanet 400)"

python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
for size, target in (("1023", 0.10), ("400", 0.12)):
    t, x = runs["terrova-" + size], runs["xplanet-" + size]
    print(f"{size}x{size}: median terrova-render {t*1000:.1f} ms, xplanet {x*1000:.1f} ms: "
          f"ratio {t/x:.3f} (target at most {target:.2f}; {x/t:.1f}x faster)")
PY
for size in 1023 400; do
    peak=$( { /usr/bin/time -f '%M' sh -c "$(terrova $size)" >/dev/null; } 2>&1 | tail -1)
    echo "terrova-render peak memory at ${size}x${size}: $((peak / 1024)) MiB ($peak KiB)"
done
