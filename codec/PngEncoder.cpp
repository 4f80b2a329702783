#include "codec/PngDecoder.h"

#include "codec/CodecStream.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// libpng unwinds by longjmp, which would skip C++ destructors: between setjmp and the last libpng call this
// file keeps only plain data, and frees its one heap block on both paths.

namespace {

void PngWriteCallback(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<CImageStream*>(png_get_io_ptr(png));
    uint32_t written = 0;
    try {
        written = stream->Write(data, 1, static_cast<uint32_t>(length));
    } catch (...) {
        written = 0; // an exception must not cross libpng's frames
    }
    if (written != length)
        png_error(png, "Write Error");
}

void PngFlushCallback(png_structp png)
{
    auto* stream = static_cast<CImageStream*>(png_get_io_ptr(png));
    bool flushed = false;
    try {
        flushed = stream->Flush();
    } catch (...) {
        flushed = false;
    }
    if (!flushed)
        png_error(png, "Flush Error");
}

// Every libpng error ends the encode with one message of our own; warnings are dropped.
void PngEncodeError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngEncodeWarning(png_structp, png_const_charp) {}

// Row y as red, green, blue, alpha; the alpha scaled by the alpha maximum, 0 for the transparent colour
// when colorKey is set. Kept out of Encode so that no local of it lives across a long jump.
__attribute__((noinline)) void FillRgbaRow(const CCodecImage& image, int32_t y, bool colorKey, BYTE* out)
{
    const RGBQUAD key = image.GetTransparentColor();
    const uint32_t alphaMaximum = image.GetAlphaMaximum();
    const bool alphaPlane = image.HasAlphaPlane();
    const BYTE* row = image.GetRowBits(static_cast<uint32_t>(y));
    for (int32_t x = image.GetWidth() - 1; x >= 0; --x) {
        RGBQUAD color = {};
        if (image.GetBitCount() == 24) {
            color.rgbBlue = row[3 * x];
            color.rgbGreen = row[3 * x + 1];
            color.rgbRed = row[3 * x + 2];
        } else {
            color = image.GetPixelRgba(x, y, false);
        }
        uint32_t alpha = alphaPlane ? image.GetAlphaAt(x, y) : 255;
        if (colorKey && color.rgbBlue == key.rgbBlue && color.rgbGreen == key.rgbGreen && color.rgbRed == key.rgbRed)
            alpha = 0;
        BYTE* pixel = out + 4 * x;
        pixel[0] = color.rgbRed;
        pixel[1] = color.rgbGreen;
        pixel[2] = color.rgbBlue;
        pixel[3] = static_cast<BYTE>(alpha * alphaMaximum / 255);
    }
}

} // namespace

bool CPngCodec::Encode(CImageStream* stream)
{
    if (CheckEncodeArguments(stream))
        return false;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngEncodeError, PngEncodeWarning);
    if (!png) {
        SetLastErrorText("Failed to create PNG structure");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        SetLastErrorText("Failed to initialize PNG info structure");
        return false;
    }
    // Changed after setjmp and freed after a long jump, so it must not live in a register.
    BYTE* volatile rowBuffer = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rowBuffer);
        png_destroy_write_struct(&png, &info);
        SetLastErrorText("Error saving PNG file");
        return false;
    }
    png_set_write_fn(png, stream, PngWriteCallback, PngFlushCallback);

    const uint32_t width = static_cast<uint32_t>(GetWidth());
    const uint32_t height = static_cast<uint32_t>(GetHeight());
    const uint32_t bits = GetBitCount();
    const uint32_t rowWidth = GetRowWidth();
    const bool alphaPlane = HasAlphaPlane();
    // A 24-bit image with a transparent index has a transparent colour, written as alpha 0.
    const bool colorKey = bits == 24 && GetTransparentIndex() >= 0;
    const bool rgba = alphaPlane || colorKey;

    png_color_16 background = {};
    background.red = background.green = background.blue = 255;
    if (GetTransparentIndex() != -1) {
        const RGBQUAD key = GetTransparentColor();
        background.red = key.rgbRed;
        background.green = key.rgbGreen;
        background.blue = key.rgbBlue;
    }

    if (rgba) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    } else if (bits <= 8) {
        png_set_IHDR(png, info, width, height, static_cast<int>(bits), PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_byte transparency[256];
        int transparencyCount = 0;
        const int32_t transparentIndex = GetTransparentIndex();
        if (transparentIndex >= 0 && static_cast<uint32_t>(transparentIndex) < GetColorsUsed()) {
            MoveTransparentIndexToZero();
            transparency[0] = 0;
            transparencyCount = 1;
        }
        // Small images list only the entries up to the highest one in use.
        uint32_t count = GetColorsUsed();
        if (count > 2 && uint64_t{width} * height < 65536) {
            uint32_t highest = 0;
            for (int32_t y = 0; y < GetHeight(); ++y)
                for (int32_t x = 0; x < GetWidth(); ++x)
                    highest = std::max<uint32_t>(highest, GetPixelPaletteIndex(x, y));
            count = highest + 1;
        }
        if (IsPaletteAlphaEnabled()) {
            for (uint32_t i = 0; i < count; ++i)
                transparency[i] = GetPaletteEntry(i).rgbReserved;
            transparencyCount = static_cast<int>(count);
        }
        png_color entries[256];
        for (uint32_t i = 0; i < count; ++i)
            GetPaletteEntryRgb(i, &entries[i].red, &entries[i].green, &entries[i].blue);
        png_set_PLTE(png, info, entries, static_cast<int>(count));
        if (transparencyCount > 0)
            png_set_tRNS(png, info, transparency, transparencyCount, nullptr);
    } else {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    png_set_bKGD(png, info, &background);
    png_set_pHYs(png, info, static_cast<png_uint_32>(GetHeader().biXPelsPerMeter),
                 static_cast<png_uint_32>(GetHeader().biYPelsPerMeter), PNG_RESOLUTION_METER);
    png_write_info(png, info);

    if (rgba) {
        rowBuffer = static_cast<BYTE*>(std::malloc(size_t{4} * width + 10));
        if (!rowBuffer)
            png_error(png, "out of memory");
        for (int32_t y = GetHeight() - 1; y >= 0; --y) {
            FillRgbaRow(*this, y, colorKey, rowBuffer);
            png_write_row(png, rowBuffer);
        }
    } else {
        rowBuffer = static_cast<BYTE*>(std::malloc(size_t{rowWidth} + 10));
        if (!rowBuffer)
            png_error(png, "out of memory");
        for (int32_t y = GetHeight() - 1; y >= 0; --y) {
            std::memcpy(rowBuffer, GetRowBits(static_cast<uint32_t>(y)), rowWidth);
            if (bits == 24)
                SwapRedBlue(rowBuffer, rowWidth);
            png_write_row(png, rowBuffer);
        }
    }
    std::free(rowBuffer);
    rowBuffer = nullptr;
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
