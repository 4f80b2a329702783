#!/usr/bin/env bash
# Writes the encoder fixtures with the project's own encoder (the test program's fixture mode), then the
# pixels that independent decoders give for them into expected.txt (make_expected.py: Pillow for PNG and
# BMP, djpeg for JPEG). Run by hand when the encoder changes; the tests never run it:
#     tests/data/codec/encoded/make-fixtures.sh
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"

"$root/scripts/build.sh"
rm -f "$here"/*.png "$here"/*.bmp "$here"/*.jpg
LUM_WRITE_ENCODED="Z:${here//\//\\}" "$root/scripts/wine-run.sh" "$root/build/tests/codec_codec_encoder_test.exe" \
    --gtest_filter='*StoredFilesAreWhatTheEncoderWrites*'
LUM_WINE_SCREEN=null "$root/scripts/wine-run.sh" --kill
/usr/bin/python3 "$here/make_expected.py"
