// Decoder of Windows bitmaps (files with a BITMAPFILEHEADER and packed DIBs).
#pragma once

#include "codec/CodecImage.h"

class CImageStream;

class CBmpCodec : public CCodecImage {
public:
    CBmpCodec();
    ~CBmpCodec() override;

    // Palettes of 1, 4 and 8 bits are kept; 16, 24 and 32 bits become 24-bit images; RLE and bit fields
    // are expanded; top-down bitmaps are turned bottom-up.
    bool Decode(CImageStream* stream);
    // Writes a file header and the packed DIB (header, palette, rows bottom-up); the alpha plane is not
    // written.
    bool Encode(CImageStream* stream);
    // Reads and normalises the info header (40, 64, 12 bytes, or a longer header that adds nothing).
    static bool ReadBitmapInfo(CImageStream* stream, BITMAPINFOHEADER* header);
};
