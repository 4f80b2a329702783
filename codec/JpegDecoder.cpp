/*
 * Decodes a JPEG stream into this codec image through libjpeg, after a first pass that reads the
 * marker sections into m_exif. Decode runs ReadExif, which fills m_exif through a CExifReader and
 * rewinds the stream. It then runs DecodeImage, which sets libjpeg options from the codec options
 * word, checks the output size, creates the image and copies scanlines into it through a row
 * cursor. The resolution comes from the Exif record when ReadExif reported a valid block, and
 * otherwise from the JFIF density. Every libjpeg error, and every abort asked for through
 * GetEscape, returns through the setjmp point, which destroys the decompressor and returns false.
 */
#include "codec/JpegDecoder.h"

#include "codec/CodecStream.h"
#include "codec/JpegStreamManager.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports errors through the error manager's exit, which long-jumps back into DecodeImage. Objects with
// destructors are therefore made before the jump point and outlive it; nothing between holds one.

namespace {

// Decoder option bits of the codec options word.
const uint32_t kOptionGreyOutput = 0x80;
const uint32_t kOptionQuantize = 0x100;
const uint32_t kOptionDither = 0x200;
const uint32_t kOptionNoTwoPass = 0x400;
const uint32_t kOptionNoFancyUpsampling = 0x800;

// Clamps like the reader's ToInt: NaN gives 0 and out-of-range values saturate, so a resolution
// divided by a tiny unit cannot overflow the cast.
int32_t ClampDpi(double dpi)
{
    if (std::isnan(dpi))
        return 0;
    if (dpi >= 2147483647.0)
        return INT32_MAX;
    if (dpi <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(dpi);
}

} // namespace

CJpegCodec::CJpegCodec()
{
    InitMembers(CODEC_FORMAT_JPEG);
    // The record is plain data, so zeroing it clears every field, the thumbnail pointer included.
    std::memset(&m_exif, 0, sizeof m_exif);
}

CJpegCodec::~CJpegCodec() = default;

bool CJpegCodec::ReadExif(CImageStream* stream)
{
    if (!stream)
        return false;
    // Zeroed again on every call so that fields from an earlier file do not carry over into this
    // one.
    std::memset(&m_exif, 0, sizeof m_exif);
    const int32_t start = stream->Tell();
    // The reader's scope ends inside the try, so its destructor clears any thumbnail pointer into
    // its sections before the record is used.
    try {
        CExifReader reader(&m_exif);
        reader.ReadJpegSections(stream);
    } catch (...) {
        // The reader only informs the resolution; its failure never fails the decode.
        m_exif.isExif = false;
    }
    // Seeks back to the position from before the read, with origin 0, so libjpeg starts reading
    // from the same point.
    stream->Seek(start, 0);
    return m_exif.isExif;
}

bool CJpegCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    const bool hasExif = ReadExif(stream);
    return DecodeImage(stream, hasExif);
}

bool CJpegCodec::DecodeImage(CImageStream* stream, bool hasExif)
{
    // The cursor and the stream manager are made before setjmp, so a longjmp back to it does not
    // skip their lifetimes.
    CPixelRowIterator cursor(this);
    CJpegStreamManager source(stream);
    if (!source.IsValid()) {
        SetLastErrorText("Can't allocate memory");
        return false;
    }

    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager err;
    cinfo.err = InitJpegErrorManager(&err, GetLastErrorBuffer());

    // setjmp returns 0 on the first pass; a longjmp from libjpeg's error exit or from this
    // function returns here with a non-zero value.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    cinfo.src = &source.source;
    jpeg_read_header(&cinfo, TRUE);

    const uint32_t options = GetCodecOptions();
    if (options & kOptionGreyOutput)
        cinfo.out_color_space = JCS_GRAYSCALE;
    if (options & kOptionQuantize) {
        cinfo.quantize_colors = TRUE;
        // GetQuality serves as the colour count when quantizing.
        cinfo.desired_number_of_colors = GetQuality();
    }
    if (options & kOptionDither)
        cinfo.dither_mode = static_cast<J_DITHER_MODE>(m_ditherMode);
    if (options & kOptionNoTwoPass)
        cinfo.two_pass_quantize = FALSE;
    if (options & kOptionNoFancyUpsampling)
        cinfo.do_fancy_upsampling = FALSE;
    // A denominator of 0 would make libjpeg-turbo enlarge; 0 and 1 both mean full size.
    cinfo.scale_num = 1;
    cinfo.scale_denom = std::max<unsigned>(1, GetJpegScale());

    // An escape of -1 asks only for the output dimensions, scale included, and no pixels are
    // decoded.
    if (GetEscape() == -1) {
        jpeg_calc_output_dimensions(&cinfo);
        SetHeaderDimensions(static_cast<int32_t>(cinfo.output_width), static_cast<int32_t>(cinfo.output_height));
        jpeg_destroy_decompress(&cinfo);
        return true;
    }

    // Refuse what the image could not hold before libjpeg sets up its buffers for it.
    jpeg_calc_output_dimensions(&cinfo);
    // The depth passed on is 8 bits per output component, capped at 24: grey output gives 8, and
    // both three- and four-component output give 24.
    const uint64_t requestBits = std::min<uint64_t>(24, 8ull * cinfo.output_components);
    if (!CodecSizeAllowed(cinfo.output_width, cinfo.output_height, requestBits)) {
        SetLastErrorText("CODEC_MAX_MEMORY exceeded");
        // Jumps to the handler so that the decompressor is destroyed on this path as well.
        std::longjmp(err.jump, 1);
    }

    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    const bool quantized = cinfo.quantize_colors != FALSE;
    if (!Create(static_cast<int32_t>(cinfo.output_width), static_cast<int32_t>(cinfo.output_height),
                8u * static_cast<uint32_t>(components), CODEC_FORMAT_JPEG))
        std::longjmp(err.jump, 1);

    if (hasExif) {
        if (m_exif.xResolution != 0 && m_exif.resolutionUnit != 0)
            SetHorizontalDpi(ClampDpi(double(m_exif.xResolution) / m_exif.resolutionUnit));
        if (m_exif.yResolution != 0 && m_exif.resolutionUnit != 0)
            SetVerticalDpi(ClampDpi(double(m_exif.yResolution) / m_exif.resolutionUnit));
    } else if (cinfo.density_unit == 2) {
        // Density unit 2 is per centimetre: 118 times 2.54, plus 0.5, floors to 300.
        SetHorizontalDpi(ClampDpi(std::floor(cinfo.X_density * 2.54 + 0.5)));
        SetVerticalDpi(ClampDpi(std::floor(cinfo.Y_density * 2.54 + 0.5)));
    } else {
        // Other units, including 0 for an aspect ratio alone, are stored unconverted.
        SetHorizontalDpi(cinfo.X_density);
        SetVerticalDpi(cinfo.Y_density);
    }

    if (cinfo.out_color_space == JCS_GRAYSCALE && !quantized) {
        SetGreyPalette();
    } else if (quantized && cinfo.colormap) {
        // The block keeps room for 256 entries; only the colours libjpeg chose are set.
        const int channels = cinfo.out_color_components;
        SetPaletteFromChannels(static_cast<uint32_t>(cinfo.actual_number_of_colors), cinfo.colormap[0],
                               channels > 1 ? cinfo.colormap[1] : nullptr,
                               channels > 2 ? cinfo.colormap[2] : nullptr);
    }

    const uint32_t sampleLength = cinfo.output_width * static_cast<uint32_t>(components);
    // One row buffer from libjpeg's image pool, which is freed with the decompressor.
    JSAMPARRAY samples = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    sampleLength, 1);
    const uint32_t rowWidth = GetRowWidth();
    cursor.MoveToTop();
    while (cinfo.output_scanline < cinfo.output_height) {
        // Any non-zero escape stops the decode between rows through the error handler.
        if (GetEscape() != 0)
            std::longjmp(err.jump, 1);
        jpeg_read_scanlines(&cinfo, samples, 1);
        const JSAMPLE* src = samples[0];
        BYTE* dst = cursor.GetRow();
        if (components == 4 && !quantized) {
            // Adobe CMYK as libjpeg hands it over (inverted): each channel scaled by K gives the colour.
            if (dst) {
                // Each 4-byte sample yields 3 bytes written in reverse channel order: k of 255
                // keeps a channel and k of 128 halves it, so 200 becomes 100. The loop stops at
                // whichever of the image row and the sample row runs out first.
                for (uint32_t d = 0, s = 0; d + 2 < rowWidth && s + 3 < sampleLength; d += 3, s += 4) {
                    const unsigned k = src[s + 3];
                    dst[d] = static_cast<BYTE>(k * src[s + 2] / 255);
                    dst[d + 1] = static_cast<BYTE>(k * src[s + 1] / 255);
                    dst[d + 2] = static_cast<BYTE>(k * src[s] / 255);
                }
            }
        } else {
            // Copies no more than the image row holds.
            cursor.StoreRow(src, static_cast<int32_t>(std::min(sampleLength, rowWidth)));
        }
        cursor.MoveDown();
    }

    jpeg_finish_decompress(&cinfo);

    // libjpeg writes colour as R,G,B, and this pass swaps the first and third byte of each pixel
    // over the whole image; four-component rows were already written reversed above, and grey or
    // palette rows are left alone.
    if (components == 3 && !quantized) {
        const int32_t height = GetHeight();
        for (int32_t row = 0; row < height; ++row) {
            if (GetEscape() != 0)
                std::longjmp(err.jump, 1);
            SwapRedBlue(GetRowBits(static_cast<uint32_t>(row)), 3u * static_cast<uint32_t>(GetWidth()));
        }
    }

    jpeg_destroy_decompress(&cinfo);
    return true;
}
