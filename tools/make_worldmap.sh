#!/usr/bin/env bash
# Makes the built-in world map, src/earthmap/world_map_data.cpp, from the GSHHG
# shorelines that ship with GMT: rasterises them to 1800 x 900 land/water pels
# of 0.2 degree, then checks, packs, unpacks again, compares and writes the C++
# source (tools/pack_worldmap.py). The generated file is committed, so building
# Terrova needs neither GMT nor the shoreline data; run this only to remake it.
#
# Needs the packages that `scripts/install-deps tools` installs (gmt,
# gmt-gshhg-low, python3).
#
# Usage: tools/make_worldmap.sh [--preview FILE.png] [OUTPUT.cpp]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
preview=""
output="$root/src/earthmap/world_map_data.cpp"
while [ $# -gt 0 ]; do
    case "$1" in
    --preview) preview="$(realpath -m "$2")"; shift 2 ;;
    -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) output="$(realpath -m "$1")"; shift ;;
    esac
done

for tool in gmt python3; do
    command -v "$tool" >/dev/null || {
        echo "make_worldmap: $tool not found; run scripts/install-deps tools" >&2
        exit 1
    }
done

# Intermediate shorelines, features under 100 km2 dropped; pixel registration
# puts the 1800 x 900 cell centres at -179.9 .. 179.9 and -89.9 .. 89.9.
# Levels: ocean 0, land 1, lake 0, island in a lake 1, pond in such an island 0.
resolution=i
min_area=100
region=-180/180/-90/90
spacing=0.2

# grdlandmask leaves gmt.history in its working folder: work in a scratch one.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(
    cd "$work"
    gmt grdlandmask -R$region -I$spacing -r -D$resolution -A$min_area -N0/1/0/1/0 -Gmask.nc=nb
    # Bytes 0/1, south row first, west first.
    gmt grd2xyz mask.nc -ZBLu >mask.u8
)

gmt_version="$(gmt --version)"
gshhg_version="$(dpkg-query -W -f='${Version}' gmt-gshhg-low 2>/dev/null || echo unknown)"
gshhg_version="${gshhg_version%%-*}"

python3 "$here/pack_worldmap.py" "$work/mask.u8" "$output" \
    ${preview:+--preview "$preview"} \
    --source-note "Source: GSHHG $gshhg_version (Global Self-consistent, Hierarchical," \
    --source-note "High-resolution Geography Database, P. Wessel and W. H. F. Smith)," \
    --source-note "intermediate-resolution shorelines as packaged for GMT, rasterised by" \
    --source-note "GMT $gmt_version (The Generic Mapping Tools):" \
    --source-note "  gmt grdlandmask -R$region -I$spacing -r -D$resolution -A$min_area -N0/1/0/1/0" \
    --source-note "Ocean, lakes and ponds are water; land and islands in lakes are land;" \
    --source-note "the Antarctic ice shelves count as land, as in GSHHG's coastline."
