#!/usr/bin/env bash
# Times the whole terrova-render process against xplanet, a well-known globe
# renderer, each making a 1023x1023 orthographic day/night picture as a PNG,
# side by side in one hyperfine run, and prints the ratio of the medians and
# terrova-render's peak memory.
#
# Usage: bench/compare-xplanet.sh [BUILD_DIR]   (default: build-release, made
# with -DCMAKE_BUILD_TYPE=Release when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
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
terrova="$build/apps/terrova-render -s 1023x1023 -o $work/terrova.png --settings '$settings'"
xplanet="xplanet -num_times 1 -geometry 1023x1023 -projection orthographic -latitude 0 -longitude 0 -output $work/xplanet.png"

hyperfine --warmup 2 --runs 15 --export-json "$work/times.json" \
    --command-name terrova-render "$terrova" --command-name xplanet "$xplanet"

python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
t, x = runs["terrova-render"], runs["xplanet"]
print(f"median terrova-render {t*1000:.1f} ms, xplanet {x*1000:.1f} ms: "
      f"terrova-render takes {t/x:.3f} of xplanet's time ({x/t:.1f}x faster)")
PY
peak=$( { /usr/bin/time -f '%M' sh -c "$terrova" >/dev/null; } 2>&1 | tail -1 )
echo "terrova-render peak memory: $((peak / 1024)) MiB ($peak KiB)"
