#!/usr/bin/env bash
# Runs each example macro of examples/ with the batch renderer, headless, as a
# user would ("terrova-render -m"), and checks what it left behind: the run's
# status, no refused command, the settings and marks the macro should have
# made (read back with QUERY by a second macro), and the picture written.
#
#   examples_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
# shellcheck source=tests/test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"

bin_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
render=$bin_dir/terrova-render
examples=$source_dir/examples

work=$(mktemp -d "${TMPDIR:-/tmp}/terrova-examples.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%s\n' "'query viewlat viewlon marks clockmarks font'" > query.trv


# One case a line: name|settings string (empty: defaults)|the -m arguments
# (macros separated by ';')|the diagnostic lines expected, in this order
# (separated by ';').
london_tokyo="great-circle.trv 51.5N 0.13W 35.68 139.69E"
cases=(
    "views-return|20 30 +0 10111 001001110 0000 300 GRAY DARKRED 0 GREEN BLUE|standard-views.trv 0|standard-views: Europe & Africa;standard-views: Americas;standard-views: India & Asia;standard-views: Pacific;standard-views: North Pole;standard-views: South Pole;VIEWLAT 20;VIEWLON 30;MARKS 0"
    "clocks-twice||world-clocks.trv;world-clocks.trv 10 20|VIEWLAT 10;VIEWLON 20;MARKS 10;CLOCKMARKS 10;FONT Clocks"
    "route-default||great-circle.trv|VIEWLAT 69.008;VIEWLON 89.661;MARKS 2"
    "route-forms||$london_tokyo|VIEWLAT 69.008;VIEWLON 89.661;MARKS 2"
    "route-south||great-circle.trv -33.9 18.4 -33.9 151.2 Cape_Town Sydney|VIEWLAT -59.214;VIEWLON 84.8;MARKS 2"
)

for case in "${cases[@]}"; do
    IFS='|' read -r name settings macros expected <<<"$case"
    args=(--diag -s 320x240 -o "$name.png")
    [ -n "$settings" ] && args+=(--settings "$settings")
    IFS=';' read -ra macro_list <<<"$macros"
    for macro in "${macro_list[@]}"; do
        args+=(-m "$examples/$macro")
    done
    args+=(-m query.trv)
    status=0
    "$render" "${args[@]}" >"$name.out" 2>"$name.err" || status=$?
    if [ "$status" -ne 0 ]; then
        fail "$name: terrova-render ended with $status"
        cat "$name.err" >&2
    fi
    # Refused commands are reported as command results (or, with ERRORBOX
    # off on purpose, as "=>" lines, which the clocks macro expects).
    if grep -E '^(Terrova command result|terrova-render:)' "$name.err" >&2; then
        fail "$name: a command was refused or the run complained"
    fi
    # The expected lines, in order, among the diagnostic lines.
    IFS=';' read -ra wanted <<<"$expected"
    grep -v '^=>' "$name.err" >"$name.diag" || true
    line=0
    for want in "${wanted[@]}"; do
        found=$(awk -v start="$line" -v want="$want" 'NR > start && $0 == want {print NR; exit}' \
            "$name.diag")
        if [ -z "$found" ]; then
            fail "$name: no line '$want' (after line $line) in:"
            cat "$name.diag" >&2
            break
        fi
        line=$found
    done
    size=$(png_size "$name.png" 2>/dev/null || true)
    [ "$size" = 320x240 ] || fail "$name: the picture is not a 320x240 PNG ('$size')"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "every example macro ran"
