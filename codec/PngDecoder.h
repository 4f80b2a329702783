// Decoder of PNG images through libpng.
#pragma once

#include "codec/CodecImage.h"

class CImageStream;
struct png_struct_def;

class CPngCodec : public CCodecImage {
public:
    CPngCodec();
    ~CPngCodec() override;

    // Palette and grey images of up to 8 bits keep their palette (2-bit pixels become 4-bit); 16-bit
    // samples are stripped to 8 bits; 8-bit RGBA and 16-bit grey-and-alpha keep their alpha in the alpha
    // plane, and every other kind of transparency is composited onto the file's background colour, or
    // grey 192 without one. Palette transparency (tRNS) is kept as palette alpha.
    bool Decode(CImageStream* stream);
    // Palette images keep their palette (a transparent index is moved to entry 0, also in the image a
    // view shows), 24-bit images are written as RGB, and images with an alpha plane or a transparent
    // colour as RGBA.
    bool Encode(CImageStream* stream);

    // Widens a row of width 2-bit pixels into 4-bit pixels in place; the row must hold the wider form.
    void ExpandTwoBitRow(BYTE* row) const;

    // Inside a decode: makes the message the last error text and long-jumps back to the decoder's return
    // point, as libpng's own errors do.
    [[noreturn]] void RaiseError(png_struct_def* png, const char* message);
};
