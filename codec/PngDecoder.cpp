/*
 * Decodes a PNG through libpng into the CCodecImage pixel store. It reads the header, chooses
 * libpng transforms (background compositing, stripping 16 bits to 8, BGR order, grey expansion)
 * and the target bit count, then sets resolution, palette and transparency before reading rows.
 * Rows arrive top first. Without an alpha plane they are stored through a cursor moving down. With
 * one, each row is split into colour bits and the alpha plane of the line counted from the bottom.
 * Every libpng error, short read and escape long-jumps back to Decode's single setjmp point, which
 * frees the row buffer and libpng's structures.
 */
#include "codec/PngDecoder.h"

#include "codec/CodecStream.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Everything between setjmp and a long jump below is plain data: libpng unwinds by longjmp, which would
// skip C++ destructors, so this file keeps no object with one alive across libpng calls.

namespace {

const png_uint_16 kDefaultBackground = 192;

// Serves as libpng's read function with the stream as its io pointer. A short read becomes a
// libpng error, so a truncated file ends the decode.
void PngReadCallback(png_structp png, png_bytep buffer, size_t length)
{
    auto* stream = static_cast<CImageStream*>(png_get_io_ptr(png));
    uint32_t got = 0;
    try {
        got = stream->Read(buffer, 1, static_cast<uint32_t>(length));
    } catch (...) {
        got = 0; // an exception must not cross libpng's frames
    }
    if (got != length)
        png_error(png, "Read Error");
}

void PngErrorCallback(png_structp png, png_const_charp message)
{
    // The error pointer is the image's last-error buffer, set in Decode, which must hold
    // CODEC_ERROR_TEXT_SIZE bytes.
    auto* text = static_cast<char*>(png_get_error_ptr(png));
    if (text) {
        std::strncpy(text, message ? message : "", CODEC_ERROR_TEXT_SIZE - 1);
        text[CODEC_ERROR_TEXT_SIZE - 1] = 0;
    }
    png_longjmp(png, 1);
}

int32_t ClampDpi(double dpi)
{
    // pHYs values go up to 4294967295, so values at or above the int32 maximum are clamped to it.
    if (dpi >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(dpi);
}

} // namespace

CPngCodec::CPngCodec()
{
    InitMembers(CODEC_FORMAT_PNG);
}

CPngCodec::~CPngCodec() = default;

void CPngCodec::ExpandTwoBitRow(BYTE* row) const
{
    if (!row)
        return;
    // Walks from the last pixel down, because the output byte n/2 is never below the input byte
    // n/4, so no unread 2-bit source is overwritten. For n = 5, the value is bits 5..4 of row[1],
    // written into the low nibble of row[2].
    for (int32_t n = GetWidth() - 1; n >= 0; --n) {
        const int value = (row[n / 4] >> (6 - 2 * (n % 4))) & 3;
        BYTE& target = row[n / 2];
        if (n % 2 == 0)
            target = static_cast<BYTE>((target & 0x0F) | (value << 4));
        else
            target = static_cast<BYTE>((target & 0xF0) | value);
    }
}

void CPngCodec::RaiseError(png_struct_def* png, const char* message)
{
    SetLastErrorText(message ? message : "");
    png_longjmp(png, 1);
}

bool CPngCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;

    CPixelRowIterator cursor(this);

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        SetLastErrorText("Failed to create PNG structure");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetLastErrorText("Failed to initialize PNG info structure");
        return false;
    }

    // Changed after setjmp and freed after a long jump, so it must not live in a register.
    BYTE* volatile rowBuffer = nullptr;

    // Every later long jump lands here; whoever raised the error has already set the last-error
    // text, if any.
    if (setjmp(png_jmpbuf(png))) {
        std::free(rowBuffer);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    png_set_read_fn(png, stream, PngReadCallback);
    // From here on, libpng's messages land in this image's last-error buffer.
    png_set_error_fn(png, GetLastErrorBuffer(), PngErrorCallback, nullptr);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    // For example, 8-bit RGBA gives 32, 16-bit grey-and-alpha gives 2 × 16 = 32, and 16-bit RGB
    // gives 48.
    const int pixelDepth = bitDepth * png_get_channels(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;

    png_color_16p fileBackground = nullptr;
    const bool hasBackground = png_get_bKGD(png, info, &fileBackground) != 0 && fileBackground;
    // Grey of 1, 2 or 4 bits has no level for grey 192 and keeps its depth: its transparent level is left
    // as it is (composited onto itself) and its palette entry becomes grey 192 below.
    int greyKeyLevel = -1;
    // Only the two 32-bit kinds keep alpha; every other image has its transparency composited
    // here.
    if (pixelDepth != 32) {
        if (hasBackground) {
            // The bKGD colour uses the file's gamma and sample depth, hence need_expand 1.
            png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
        } else {
            png_color_16 grey = {};
            grey.red = grey.green = grey.blue = kDefaultBackground;
            grey.gray = kDefaultBackground; // 16-bit data: libpng widens a screen background itself
            png_color_16p key = nullptr;
            if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8 &&
                png_get_tRNS(png, info, nullptr, nullptr, &key) != 0 && key && key->gray < (1 << bitDepth)) {
                // For example, 2-bit grey with a tRNS grey level of 3 composites transparent
                // pixels onto level 3, leaving them unchanged, and palette entry 3 later becomes
                // grey 192.
                greyKeyLevel = key->gray;
                grey.gray = key->gray;
            }
            png_set_background(png, &grey, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
    } else if (hasBackground) {
        // A 32-bit image keeps its alpha, so a bKGD colour is only recorded as the transparent
        // colour.
        RGBQUAD color = {};
        color.rgbRed = static_cast<BYTE>(fileBackground->red);
        color.rgbGreen = static_cast<BYTE>(fileBackground->green);
        color.rgbBlue = static_cast<BYTE>(fileBackground->blue);
        SetTransparentColor(color);
    }

    if (bitDepth == 16)
        png_set_strip_16(png);

    // Maps the depth after stripping. Above 16 bits becomes 24, as for RGB 48 or RGBA 32, whose
    // alpha goes to the alpha plane. Exactly 16 becomes 8: 16-bit grey after stripping, or 8-bit
    // grey-and-alpha after compositing. Depths 1, 2, 4 and 8 stay as they are.
    const uint32_t imageBits = pixelDepth > 16 ? 24 : pixelDepth == 16 ? 8 : static_cast<uint32_t>(pixelDepth);
    // libpng limits both dimensions to a million, so they fit the signed fields.
    if (!Create(static_cast<int32_t>(width), static_cast<int32_t>(height), imageBits, CODEC_FORMAT_PNG))
        png_longjmp(png, 1);

    png_uint_32 resX = 0, resY = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    // Without a pHYs chunk, the outputs keep their zeros and the unknown unit, so both resolutions
    // become 0.
    png_get_pHYs(png, info, &resX, &resY, &unit);
    if (unit == PNG_RESOLUTION_UNKNOWN) {
        SetHorizontalDpi(ClampDpi(resX));
        SetVerticalDpi(ClampDpi(resY));
    } else if (unit == PNG_RESOLUTION_METER) {
        // Converts pixels per metre to dots per inch: 2835 × 0.0254 = 72.009, and adding 0.5 then
        // flooring gives 72.
        SetHorizontalDpi(ClampDpi(std::floor(resX * 254.0 / 10000.0 + 0.5)));
        SetVerticalDpi(ClampDpi(std::floor(resY * 254.0 / 10000.0 + 0.5)));
    }

    png_colorp paletteEntries = nullptr;
    int paletteCount = 0;
    if (png_get_PLTE(png, info, &paletteEntries, &paletteCount) != 0 && paletteEntries && paletteCount > 0) {
        static_assert(sizeof(png_color) == 3, "PLTE entries are red, green, blue triples");
        SetPaletteFromTriples(reinterpret_cast<const BYTE*>(paletteEntries), static_cast<uint32_t>(paletteCount));
    } else if (bitDepth == 2) {
        for (uint32_t i = 0; i < 4; ++i) {
            const BYTE grey = static_cast<BYTE>(i * 85);
            SetPaletteEntry(i, grey, grey, grey, 0);
        }
    } else {
        SetGreyPalette();
    }
    if (greyKeyLevel >= 0)
        SetPaletteEntry(static_cast<uint32_t>(greyKeyLevel), kDefaultBackground, kDefaultBackground,
                        kDefaultBackground, 0);

    // Palette transparency: the alpha of each entry stays in the palette and is enabled as palette alpha,
    // so it reaches the pixels. A single fully transparent first entry is also the transparent index.
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColor = nullptr;
    RGBQUAD* palette = GetPaletteData();
    // Applies only to palette-type images; grey and RGB tRNS keys were handled by compositing
    // above.
    if (colorType == PNG_COLOR_TYPE_PALETTE && palette &&
        png_get_tRNS(png, info, &transAlpha, &transCount, &transColor) != 0 && transAlpha && transCount > 0) {
        const uint32_t colors = GetColorsUsed();
        // tRNS may list fewer entries than the palette. For example, 3 alpha values for 16 colours
        // leave entries 3 to 15 opaque at 255.
        const uint32_t withAlpha = std::min(colors, static_cast<uint32_t>(transCount));
        for (uint32_t i = 0; i < withAlpha; ++i)
            palette[i].rgbReserved = transAlpha[i];
        for (uint32_t i = withAlpha; i < colors; ++i)
            palette[i].rgbReserved = 255;
        // Only a lone, fully transparent entry 0 also becomes the transparent index; several alpha
        // levels stay palette alpha only.
        if (transCount == 1 && palette[0].rgbReserved == 0)
            SetTransparentIndex(0);
        EnablePaletteAlpha(true);
    }

    if (colorType == PNG_COLOR_TYPE_RGB_ALPHA || (colorType == PNG_COLOR_TYPE_GRAY_ALPHA && pixelDepth == 32)) {
        if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            // Widens grey-and-alpha to the RGBA layout that the copy loop below reads. With no
            // colour bit, png_set_bgr is skipped, which does no harm because red, green and blue
            // are equal.
            png_set_gray_to_rgb(png);
            png_set_expand(png);
        }
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        if (!CreateAlphaPlane()) {
            SetLastErrorText("Can't allocate memory");
            png_longjmp(png, 1);
        }
    }
    if (colorType & PNG_COLOR_MASK_COLOR)
        png_set_bgr(png);

    // A nonzero escape value ends the decode through the return point before any row is read.
    if (GetEscape() != 0)
        png_longjmp(png, 1);

    // Interlaced files are read in as many passes as libpng reports (seven for Adam7), and each
    // pass covers every row.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Room for the file's row and for the transformed row, whichever is longer.
    const size_t fileRowBytes = static_cast<size_t>((pixelDepth + 7) / 8) * width + 10;
    // Ten spare bytes pad both sizes. For example, width 100 at 24 bits gives 310 bytes for the
    // file row.
    const size_t bufferBytes = std::max(fileRowBytes, static_cast<size_t>(png_get_rowbytes(png, info)) + 10);
    rowBuffer = static_cast<BYTE*>(std::malloc(bufferBytes));
    if (!rowBuffer) {
        SetLastErrorText("Can't allocate memory");
        png_longjmp(png, 1);
    }

    const bool hasAlpha = HasAlphaPlane();
    const uint32_t rowWidth = GetRowWidth();
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass walks the rows again from the top, since png_read_row delivers every row in
        // every pass.
        cursor.MoveToTop();
        for (png_uint_32 row = 0; row < height; ++row) {
            if (GetEscape() != 0)
                png_longjmp(png, 1);
            BYTE* buffer = rowBuffer;
            if (hasAlpha) {
                // PNG rows come top first while GetRowBits counts from the bottom, so PNG row 0
                // goes to line height − 1.
                const int32_t line = static_cast<int32_t>(height - 1 - row);
                BYTE* bits = GetRowBits(static_cast<uint32_t>(line));
                // On later passes libpng merges new pixels into the row it is given. The buffer is
                // therefore first refilled with what earlier passes left in the colour bits and
                // the alpha plane.
                if (interlaced && pass > 0) {
                    for (int32_t x = static_cast<int32_t>(width) - 1; x >= 0; --x) {
                        buffer[4 * x] = bits[3 * x];
                        buffer[4 * x + 1] = bits[3 * x + 1];
                        buffer[4 * x + 2] = bits[3 * x + 2];
                        buffer[4 * x + 3] = GetAlphaAt(x, line);
                    }
                }
                png_read_row(png, buffer, nullptr);
                // Splits libpng's blue, green, red and alpha bytes into the 3-byte colour row and
                // the alpha plane.
                for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
                    bits[3 * x] = buffer[4 * x];
                    bits[3 * x + 1] = buffer[4 * x + 1];
                    bits[3 * x + 2] = buffer[4 * x + 2];
                    SetAlphaAt(x, line, buffer[4 * x + 3]);
                }
            } else {
                if (interlaced && pass > 0)
                    cursor.LoadRow(buffer, static_cast<int32_t>(rowWidth));
                png_read_row(png, buffer, nullptr);
                // Expanding only after the last pass keeps rows in libpng's 2-bit packing while
                // passes still merge into them.
                if (bitDepth == 2 && pass == passes - 1)
                    ExpandTwoBitRow(buffer);
                cursor.StoreRow(buffer, static_cast<int32_t>(rowWidth));
                cursor.MoveDown();
            }
        }
    }

    std::free(rowBuffer);
    rowBuffer = nullptr;
    // Reads the chunks after the image data; an error there still lands at the return point, where
    // the buffer is already null.
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
