#!/usr/bin/env bash
# Draws the About box's pictures with ImageMagick: about205.bmp (the banner) and about206.bmp (the maker's mark).
# Run it from this folder and commit its output. Both are 8-bit DIBs: the program maps their black to navy, their
# light grey to itself (the dialog's face) and their teal to grey when it loads them, so the backgrounds use
# exactly those colours.
set -euo pipefail

# The banner is wider than any About box: the picture is stretched to the dialog's width and cut at its right.
convert -size 420x36 xc:black \
    -fill '#008080' -draw 'rectangle 0,33 419,35' \
    -fill '#ffff00' -draw 'rectangle 14,6 17,9' -draw 'rectangle 19,6 22,9' -draw 'rectangle 24,6 27,9' \
    -fill white -draw 'rectangle 14,11 17,14' -draw 'rectangle 24,11 27,14' \
    -fill '#00c0c0' -draw 'rectangle 14,16 17,19' -draw 'rectangle 19,16 22,19' -draw 'rectangle 24,16 27,19' \
    -fill '#ffff00' -draw 'polygon 19,11 22,11 22,14 19,14' \
    -font DejaVu-Sans-Bold -pointsize 19 -fill white -annotate +36+19 'Lumadrel' \
    -font DejaVu-Sans -pointsize 8 -fill '#c0c0c0' -annotate +38+29 'icons, cursors and bitmaps' \
    -type Palette -compress None BMP3:about205.bmp

# The maker's mark: a quill and the name, on the dialog's face.
convert -size 64x24 xc:'#c0c0c0' \
    -fill '#00091a' -draw 'polygon 3,21 13,3 15,4 6,20' -stroke '#00091a' -draw 'line 2,22 5,19' -stroke none \
    -font DejaVu-Serif-Italic -pointsize 10 -fill '#00091a' -annotate +16+15 'Quillmere' \
    -fill '#008080' -draw 'rectangle 16,18 61,18' \
    -type Palette -compress None BMP3:about206.bmp
