#!/usr/bin/env bash
# Looks inside the help file and the tips file that ship beside the program, without a browser:
# every window the program opens the help at is defined, its page is inside, and the tips are readable.
# Argument: the folder that holds Lumadrel.exe.
set -uo pipefail

dir="$1"
chm="$dir/Lumadrel.chm"
tips="$dir/tips.txt"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The windows the help launcher and the dialogs' Help buttons ask for.
windows=(Main Shortcuts ChangeImgBrightness ChangeImgContrast ChangeImgOpacity ChangeImgSize ResizeOptions
    RecreateOptionsOnCreate RecreateOptionsOnPaste PasteOptions NewPaletteOptions NewImage NewImgFormat PageSetup
    Print GeneralOptions PaletteOptions SearchImage)

[ -f "$dir/Lumadrel.exe" ] || fail "no Lumadrel.exe in $dir"
[ -s "$chm" ] || { fail "no help file beside the program"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmls -p -n list "$chm" >"$work/list" 2>/dev/null
chmls extract "$chm" /#WINDOWS "$work/windows" >/dev/null 2>&1
chmls extract "$chm" /#STRINGS "$work/strings" >/dev/null 2>&1
[ -s "$work/windows" ] && [ -s "$work/strings" ] || { fail "the help file holds no window definitions"; exit 1; }

u32() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
text_at() { tail -c +"$(($1 + 1))" "$work/strings" | tr '\0' '\n' | head -n 1; }
inside() { grep -qixF "/$1" "$work/list"; }

# Window records: a count and a record size, then per record the name at 8 and the default page at 104,
# both as offsets into the string table.
count="$(u32 "$work/windows" 0)"
size="$(u32 "$work/windows" 4)"
declare -A page_of
for ((i = 0; i < count; i++)); do
    base=$((8 + i * size))
    page_of["$(text_at "$(u32 "$work/windows" $((base + 8)))")"]="$(text_at "$(u32 "$work/windows" $((base + 104)))")"
done
for window in "${windows[@]}"; do
    page="${page_of[$window]-}"
    if [ -z "$page" ]; then
        fail "window \"$window\" is not defined"
    elif ! inside "$page"; then
        fail "window \"$window\" opens $page, which is not in the help file"
    fi
done

# Every page named in the contents and every link between pages is inside.
for name in Lumadrel.hhc; do
    inside "$name" || fail "no contents file"
done
chmls extract "$chm" /Lumadrel.hhc "$work/contents" >/dev/null 2>&1
for page in $(grep -ohi 'value="[a-z0-9-]*\.html"' "$work/contents" | cut -d'"' -f2 | sort -u); do
    inside "$page" || fail "the contents name $page, which is not in the help file"
done
chmls extractall "$chm" "$work/pages" >/dev/null 2>&1
for html in "$work"/pages/*.html; do
    for page in $(grep -oi 'href="[a-z0-9.-]*"' "$html" | cut -d'"' -f2 | sort -u); do
        inside "$page" || fail "$(basename "$html") links to $page, which is not in the help file"
    done
done

# The main window's page lists first the toolbar buttons that every image has, then those of icons and
# cursors: a button the toolbar hides for a bitmap is not among the first.
always="$(tr '\n' ' ' <"$work/pages/main-window.html" | sed -n 's/.*<h2>Main toolbar<\/h2>\(.*\)For an icon or a cursor.*/\1/p')"
if [ -z "$always" ]; then
    fail "main-window.html lists no toolbar buttons before those of icons and cursors"
else
    for button in Thumbnails "New Format Image" "Delete Image" "Move Image" "Set Hotspot"; do
        case "$always" in *"$button"*) fail "main-window.html lists $button among the buttons every image has" ;; esac
    done
fi

# The tips file: lines of tips, each shorter than what one reading takes.
if [ ! -s "$tips" ]; then
    fail "no tips file beside the program"
else
    grep -q '^[^;[:space:]]' "$tips" || fail "the tips file holds no tip"
    awk 'length($0) > 999 { exit 1 }' "$tips" || fail "a tip is longer than 999 characters"
fi

[ "$failures" -eq 0 ] && echo "help file and tips file: all present"
exit $((failures > 0))
