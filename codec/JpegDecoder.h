// Decoder of JPEG images through libjpeg.
#pragma once

#include "codec/CodecImage.h"
#include "codec/ExifReader.h"

class CImageStream;

class CJpegCodec : public CCodecImage {
public:
    CJpegCodec();
    ~CJpegCodec() override;

    // Grey images become 8-bit images with a grey palette, colour and CMYK images 24-bit images. The
    // resolution comes from the Exif block when there is one, else from the JFIF density.
    bool Decode(CImageStream* stream);
    // Reads the marker sections ahead of the scan into the Exif record and puts the stream back where it
    // was; true when the file has a valid Exif block.
    bool ReadExif(CImageStream* stream);
    // 24-bit images as colour, grey palette images as grey; other palette images are refused.
    bool Encode(CImageStream* stream);

    const ExifInfo& GetExifInfo() const { return m_exif; }

private:
    bool DecodeImage(CImageStream* stream, bool hasExif);

    ExifInfo m_exif;
    int32_t m_ditherMode = 0; // read by decoder option 0x200; nothing sets it
    int32_t m_smoothingFactor = 0; // read by encoder option 0x40; nothing sets it
};
