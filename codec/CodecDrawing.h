// Parameter record of CCodecImage::RenderTextBox, and the loader that returns a bitmap handle.
#pragma once

#include "codec/CodecImage.h"

constexpr size_t CODEC_TEXT_BOX_TEXT_SIZE = 4096;

struct CTextBoxInfo {
    char text[CODEC_TEXT_BOX_TEXT_SIZE]; // zero-terminated; lines separated by carriage returns
    LOGFONTA font;
    COLORREF textColor;
    int32_t alignment;      // 0 left, 1 centre, 2 right
    int32_t box;            // nonzero draws a background box
    COLORREF boxColor;
    float boxTransparency;  // 0 opaque; between 0 and 1 the picture shows through
    BYTE unused;
    BYTE cornerRadius;      // percent of the line height
};

// Loads a PNG (pngFirst nonzero) or JPEG file, or whatever the detection finds, as a DIB section the caller
// deletes; null on failure.
HBITMAP LoadImageBitmap(const char* path, uint8_t pngFirst);
