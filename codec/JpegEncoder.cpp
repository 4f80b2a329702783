/*
 * Encodes this codec image as JPEG through libjpeg, writing to the stream through a stream
 * manager. Images of 8 bits or fewer go out as one grey channel and need a grey palette; deeper
 * images are set up as RGB. Bits of the codec options word choose baseline tables, a grey output
 * colour space and smoothing. Rows are fed from top to bottom one scanline at a time, and any
 * libjpeg error returns through the setjmp point, which destroys the compressor and returns false.
 */
#include "codec/JpegDecoder.h"

#include "codec/CodecStream.h"
#include "codec/JpegStreamManager.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports errors through the error manager's exit, which long-jumps back into Encode. Objects with
// destructors are made before the jump point and outlive it; nothing between holds one.

namespace {

// Encoder option bits of the codec options word.
const uint32_t kOptionBaseline = 0x1;
const uint32_t kOptionGreyColorspace = 0x4;
const uint32_t kOptionSmoothing = 0x40;

} // namespace

bool CJpegCodec::Encode(CImageStream* stream)
{
    // A true result from CheckEncodeArguments means the arguments are refused.
    if (CheckEncodeArguments(stream))
        return false;
    const uint32_t bits = GetBitCount();
    const bool grey = bits <= 8;
    if (grey && !HasGreyPalette()) {
        SetLastErrorText("JPEG can save only RGB or GreyScale images");
        return false;
    }

    CPixelRowIterator cursor(this);
    CJpegStreamManager destination(stream);
    if (!destination.IsValid()) {
        SetLastErrorText("Can't allocate memory");
        return false;
    }
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager err;
    cinfo.err = InitJpegErrorManager(&err, GetLastErrorBuffer());

    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }

    jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    cinfo.dest = &destination.destination;
    cinfo.image_width = static_cast<JDIMENSION>(GetWidth());
    cinfo.image_height = static_cast<JDIMENSION>(GetHeight());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);

    const uint32_t options = GetCodecOptions();
    if (options & kOptionGreyColorspace)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (options & kOptionSmoothing)
        cinfo.smoothing_factor = m_smoothingFactor;
    jpeg_set_quality(&cinfo, GetQuality(), (options & kOptionBaseline) ? TRUE : FALSE);
    cinfo.density_unit = 1;
    // Density unit 1 is dots per inch; the resolution is cut to its low 16 bits, so 70000 becomes
    // 4464.
    cinfo.X_density = static_cast<UINT16>(GetHorizontalDpi() & 0xFFFF);
    cinfo.Y_density = static_cast<UINT16>(GetVerticalDpi() & 0xFFFF);
    jpeg_start_compress(&cinfo, TRUE);

    // One sample per pixel for grey images, whatever their depth: 1- and 4-bit rows are widened.
    const uint32_t width = static_cast<uint32_t>(GetWidth());
    const uint32_t rowWidth = GetRowWidth();
    // The row buffer below covers both the stored row and one sample per pixel, plus 8 spare
    // bytes.
    const uint32_t samples = width * static_cast<uint32_t>(cinfo.input_components);
    JSAMPROW row = static_cast<JSAMPROW>((*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                                   JPOOL_IMAGE, std::max(rowWidth, samples) + 8));
    cursor.MoveToTop();
    while (cinfo.next_scanline < cinfo.image_height) {
        // 8- and 24-bit rows are copied whole; 24-bit rows then have the first and third byte of
        // each pixel swapped into the R,G,B order that JCS_RGB input expects.
        if (bits == 24 || bits == 8) {
            cursor.LoadRow(row, static_cast<int32_t>(rowWidth));
            if (bits == 24)
                SwapRedBlue(row, rowWidth);
        } else {
            const int32_t y = cursor.GetRowIndex();
            for (uint32_t x = 0; x < width; ++x)
                row[x] = GetPaletteEntry(GetPixelPaletteIndex(static_cast<int32_t>(x), y)).rgbBlue;
        }
        cursor.MoveDown();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }

    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
