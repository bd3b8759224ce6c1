#!/usr/bin/env bash
# Installs the build into a fresh temporary prefix, as `cmake --install`
# does for a user, and checks the result: the files the install should make
# (programs, desktop entry, icons of the right sizes, manual pages, example
# macros) and nothing outside the prefix; the desktop entry valid for
# desktop-file-validate and pointing at the installed program and icon; each
# manual page free of groff warnings; each program's --help answering from
# the prefix alone (terrova's without a display); and, where Xvfb, xdotool,
# xprop and gio are at hand, the menu entry launched as a desktop does it,
# starting the installed program, whose window shows with its icon. Then
# uninstalls by the manifest and checks that nothing of the install is left.
#
#   install_test.sh BUILD_DIR SOURCE_DIR DESKTOP(ON|OFF)
#
# Exits 77 (skipped) without desktop-file-validate or groff. The build's own
# install manifest and folder record are put back as they were.
set -euo pipefail
# shellcheck source=tests/test_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"

build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
desktop=$3

for tool in desktop-file-validate groff; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps test)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/terrova-install.XXXXXX")
prefix=$work/prefix # made by the install itself
saved=$work/saved
mkdir "$saved"
records=(install_manifest.txt install_dirs.txt)

# Puts the build's own manifest and folder record back (or removes the ones
# this test made) and the work folder away.
restore() {
    for file in "${records[@]}"; do
        if [ -e "$saved/$file" ]; then
            mv -f "$saved/$file" "$build_dir/$file"
        else
            rm -f "$build_dir/$file"
        fi
    done
}
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null
    restore
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for file in "${records[@]}"; do
    [ -e "$build_dir/$file" ] && mv "$build_dir/$file" "$saved/$file"
done


# --- Install --------------------------------------------------------------
if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
fi
cp "$build_dir/install_manifest.txt" "$work/manifest.txt"
cp "$build_dir/install_dirs.txt" "$work/dirs.txt"
restore
for file in "${records[@]}"; do # the build's own again, safe from here on
    [ -e "$build_dir/$file" ] && cp "$build_dir/$file" "$saved/$file"
done

# What must be there.
expected=(
    bin/terrova-render
    bin/terrova-diag
    share/man/man1/terrova-render.1
    share/man/man1/terrova-diag.1
    share/man/man7/terrova-commands.7
)
for example in "$source_dir"/examples/*.trv; do
    expected+=("share/doc/terrova/examples/$(basename "$example")")
done
icon_sizes=()
if [ "$desktop" = ON ]; then
    expected+=(bin/terrova share/man/man1/terrova.1 share/applications/terrova.desktop
        share/icons/hicolor/scalable/apps/terrova.svg)
    for png in "$source_dir"/data/icons/terrova-*.png; do
        size=${png##*/terrova-}
        size=${size%.png}
        icon_sizes+=("$size")
        expected+=("share/icons/hicolor/${size}x${size}/apps/terrova.png")
    done
    [ ${#icon_sizes[@]} -ge 7 ] || fail "only ${#icon_sizes[@]} icon sizes in data/icons"
fi
for rel in "${expected[@]}"; do
    [ -f "$prefix/$rel" ] || fail "not installed: $rel"
done
for rel in bin/terrova-render bin/terrova-diag; do
    [ -x "$prefix/$rel" ] || fail "not executable: $rel"
done

# The manifest names exactly the files in the prefix, and those are what is
# expected: nothing missing, nothing extra, nothing outside the prefix.
sort "$work/manifest.txt" >"$work/manifest.sorted"
find "$prefix" -type f -o -type l | sort >"$work/found.sorted"
if ! diff -u "$work/manifest.sorted" "$work/found.sorted" >&2; then
    fail "the manifest and the files in the prefix differ"
fi
printf "$prefix/%s\n" "${expected[@]}" | sort >"$work/expected.sorted"
if ! diff -u "$work/expected.sorted" "$work/found.sorted" >&2; then
    fail "the installed files are not the expected ones"
fi

# Each PNG of the icon in the folder of its size.
for size in "${icon_sizes[@]}"; do
    got=$(png_size "$prefix/share/icons/hicolor/${size}x${size}/apps/terrova.png" || true)
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is '$got'"
done

# --- The desktop entry ------------------------------------------------------
if [ "$desktop" = ON ]; then
    entry=$prefix/share/applications/terrova.desktop
    if ! desktop-file-validate "$entry" >"$work/validate.log" 2>&1 ||
        grep -Ei 'error|warning' "$work/validate.log" >/dev/null; then
        cat "$work/validate.log" >&2
        fail "desktop-file-validate refuses terrova.desktop"
    fi
    # Exec and Icon name the installed program and icon.
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    program=${exec_line%% *}
    [ -x "$prefix/bin/$program" ] || fail "Exec=$exec_line names no installed program"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "Icon=$icon names no installed icon"
    grep -qx 'Terminal=false' "$entry" || fail "the desktop entry does not say Terminal=false"
fi

# --- The manual pages -------------------------------------------------------
for page in "$prefix"/share/man/man?/*; do
    name=${page#"$prefix"/}
    if grep -n '@[A-Za-z_]*@' "$page" >&2; then
        fail "$name: a variable was not filled in"
    fi
    if ! groff -man -ww -z "$page" >"$work/groff.log" 2>&1 || [ -s "$work/groff.log" ]; then
        cat "$work/groff.log" >&2
        fail "$name: groff -man -ww warns"
    fi
    # As a reader sees it: man formats it (with its own preprocessors) quietly.
    if command -v man >/dev/null; then
        if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$work/man.log" ||
            [ -s "$work/man.log" ]; then
            cat "$work/man.log" >&2
            fail "$name: man -l warns"
        fi
    fi
done

# --- --help from the prefix alone -------------------------------------------
programs=(terrova-render terrova-diag)
[ "$desktop" = ON ] && programs+=(terrova)
for program in "${programs[@]}"; do
    # PATH holds the prefix's bin only; no display, no build folder.
    status=0
    (cd "$work" && env -i HOME="$work" PATH="$prefix/bin" "$program" --help) \
        >"$work/help.out" 2>"$work/help.err" || status=$?
    if [ "$status" -ne 0 ] || ! grep -q "^Usage: $program " "$work/help.out"; then
        cat "$work/help.out" "$work/help.err" >&2
        fail "$program --help from the prefix ended with $status"
    fi
    if command -v readelf >/dev/null &&
        readelf -d "$prefix/bin/$program" | grep -E 'R(UN)?PATH' | grep -F "$build_dir" >&2; then
        fail "$program finds its libraries in the build folder"
    fi
done

# --- The menu entry starts the installed program -----------------------------
# Waits for `condition` (a command) to hold, checking every tenth of a second
# for at most `seconds`. Returns 1 when it never did.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}
have_all() {
    local tool
    for tool in "$@"; do command -v "$tool" >/dev/null || return 1; done
}
if [ "$desktop" = ON ] && have_all Xvfb xdotool xprop gio; then
    # Xvfb picks a free display and writes its number once it takes clients.
    Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    if ! wait_for 30 grep -qs . "$work/display"; then
        cat "$work/xvfb.log" >&2
        fail "Xvfb did not start"
    else
        display=:$(head -n 1 "$work/display")
        mkdir -p "$work/home"
        # As a desktop launches it: the entry's Exec found on PATH, which
        # holds the prefix's bin only; settings and anything the program
        # writes kept in the work folder.
        gio=$(command -v gio)
        if ! (cd "$work/home" && env -i PATH="$prefix/bin" HOME="$work/home" \
            DISPLAY="$display" XDG_CONFIG_HOME="$work/home/.config" \
            XDG_DATA_DIRS="$prefix/share:/usr/share" \
            "$gio" launch "$prefix/share/applications/terrova.desktop") \
            >"$work/launch.log" 2>&1; then
            cat "$work/launch.log" >&2
            fail "gio launch refuses the menu entry"
        fi
        window=$(DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible \
            --name '^Terrova$' 2>/dev/null | head -n 1 || true)
        if [ -z "$window" ]; then
            fail "no Terrova window appeared after launching the menu entry"
        else
            app_pid=$(DISPLAY=$display xdotool getwindowpid "$window" 2>/dev/null || true)
            exe=$(readlink "/proc/$app_pid/exe" 2>/dev/null || true)
            [ "$exe" = "$prefix/bin/terrova" ] ||
                fail "the menu entry started '$exe', not $prefix/bin/terrova"
            DISPLAY=$display xprop -id "$window" _NET_WM_ICON >"$work/icon.txt" 2>&1 || true
            grep -q 'Icon (16 x 16)' "$work/icon.txt" || {
                head -n 3 "$work/icon.txt" >&2
                fail "the window shows no icon"
            }
            # SIGTERM ends the program as the end of a session does.
            kill -TERM "$app_pid" 2>/dev/null || true
            if timeout 30 tail --pid="$app_pid" -f /dev/null; then
                app_pid=
            else
                fail "terrova did not end on SIGTERM"
            fi
        fi
    fi
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
elif [ "$desktop" = ON ]; then
    echo "note: Xvfb, xdotool, xprop or gio missing: the menu entry was not launched"
fi

# --- Uninstall --------------------------------------------------------------
if ! cmake -DMANIFEST="$work/manifest.txt" -DDIRS="$work/dirs.txt" \
    -P "$source_dir/cmake/uninstall.cmake" >"$work/uninstall.log" 2>&1; then
    cat "$work/uninstall.log" >&2
    fail "the uninstall failed"
fi
# The prefix did not exist before: nothing of it may be left.
if [ -e "$prefix" ]; then
    find "$prefix" >&2
    fail "the uninstall left the prefix behind"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "installed into a fresh prefix, checked, and uninstalled"
