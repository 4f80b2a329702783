#!/usr/bin/env bash
# Draws the menu bar's logo with ImageMagick: menubar207.bmp, 66 x 17. Run it from this folder and commit its
# output. Only pure black and pure white are used: the program maps black to the button text colour and white
# to the button face when it loads the picture, so any other shade would show as it is.
set -euo pipefail

convert -size 66x17 xc:white +antialias \
    -fill black -draw 'polygon 2,15 10,2 12,3 4,14' -stroke black -draw 'line 1,16 3,14' -stroke none \
    -font DejaVu-Serif-Italic -pointsize 10 -fill black -annotate +13+12 'Quillmere' \
    -draw 'rectangle 13,14 63,14' \
    -colors 2 -type Palette -compress None BMP3:menubar207.bmp
