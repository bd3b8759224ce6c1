# What the shell tests share (sourced, not run): counting failures and
# reading a picture's size.

failures=0
# Reports one failed check; the test goes on and ends with the count.
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The width and height of a PNG file ("WxH"), from its IHDR chunk; empty
# when the file is no PNG.
png_size() {
    local signature
    signature=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
    [ "$signature" = 89504e470d0a1a0a ] || return 0
    od -An -tu4 --endian=big -j16 -N8 "$1" | awk '{print $1 "x" $2}'
}
