#include "codec/JpegDecoder.h"

#include "codec/CodecStream.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports errors by calling JpegErrorExit, which long-jumps back into Encode. Objects with
// destructors are made before the jump point and outlive it; nothing between holds one.

namespace {

const uint32_t kJpegBufferSize = 4096;

// Encoder option bits of the codec options word.
const uint32_t kOptionBaseline = 0x1;
const uint32_t kOptionGreyColorspace = 0x4;
const uint32_t kOptionSmoothing = 0x40;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char* message;
};

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    if (err->message) {
        std::strncpy(err->message, text, CODEC_ERROR_TEXT_SIZE - 1);
        err->message[CODEC_ERROR_TEXT_SIZE - 1] = 0;
    }
    std::longjmp(err->jump, 1);
}

// libjpeg destination manager over a CImageStream; the pub member comes first so libjpeg's pointer to it is
// also a pointer to the manager.
class CJpegDestination {
public:
    explicit CJpegDestination(CImageStream* stream)
        : m_stream(stream), m_buffer(static_cast<JOCTET*>(std::malloc(kJpegBufferSize)))
    {
        std::memset(&m_destination, 0, sizeof m_destination);
        m_destination.init_destination = InitDestination;
        m_destination.empty_output_buffer = EmptyOutputBuffer;
        m_destination.term_destination = TermDestination;
    }
    ~CJpegDestination() { std::free(m_buffer); }
    CJpegDestination(const CJpegDestination&) = delete;
    CJpegDestination& operator=(const CJpegDestination&) = delete;

    bool IsValid() const { return m_buffer != nullptr; }
    jpeg_destination_mgr* Destination() { return &m_destination; }

private:
    static CJpegDestination* From(j_compress_ptr cinfo) { return reinterpret_cast<CJpegDestination*>(cinfo->dest); }

    // Writes bytes of the buffer; false when not all of them went out.
    bool WriteOut(uint32_t count)
    {
        try {
            return m_stream->Write(m_buffer, 1, count) == count;
        } catch (...) {
            return false; // an exception must not cross libjpeg's frames
        }
    }

    static void InitDestination(j_compress_ptr cinfo)
    {
        CJpegDestination* self = From(cinfo);
        self->m_destination.next_output_byte = self->m_buffer;
        self->m_destination.free_in_buffer = kJpegBufferSize;
    }

    static boolean EmptyOutputBuffer(j_compress_ptr cinfo)
    {
        CJpegDestination* self = From(cinfo);
        if (!self->WriteOut(kJpegBufferSize))
            ERREXIT(cinfo, JERR_FILE_WRITE);
        InitDestination(cinfo);
        return TRUE;
    }

    static void TermDestination(j_compress_ptr cinfo)
    {
        CJpegDestination* self = From(cinfo);
        const uint32_t used = kJpegBufferSize - static_cast<uint32_t>(self->m_destination.free_in_buffer);
        if (used > 0 && !self->WriteOut(used))
            ERREXIT(cinfo, JERR_FILE_WRITE);
        bool failed = true;
        try {
            self->m_stream->Flush();
            failed = self->m_stream->Error() != 0;
        } catch (...) {
            failed = true;
        }
        if (failed)
            ERREXIT(cinfo, JERR_FILE_WRITE);
    }

    jpeg_destination_mgr m_destination;
    CImageStream* m_stream;
    JOCTET* m_buffer;
};

} // namespace

bool CJpegCodec::Encode(CImageStream* stream)
{
    if (CheckEncodeArguments(stream))
        return false;
    const uint32_t bits = GetBitCount();
    const bool grey = bits <= 8;
    if (grey && !HasGreyPalette()) {
        SetLastErrorText("JPEG can save only RGB or GreyScale images");
        return false;
    }

    CPixelRowIterator cursor(this);
    CJpegDestination destination(stream);
    if (!destination.IsValid()) {
        SetLastErrorText("Can't allocate memory");
        return false;
    }
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.message = GetLastErrorBuffer();

    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }

    jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    cinfo.dest = destination.Destination();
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
    cinfo.X_density = static_cast<UINT16>(GetHorizontalDpi() & 0xFFFF);
    cinfo.Y_density = static_cast<UINT16>(GetVerticalDpi() & 0xFFFF);
    jpeg_start_compress(&cinfo, TRUE);

    // One sample per pixel for grey images, whatever their depth: 1- and 4-bit rows are widened.
    const uint32_t width = static_cast<uint32_t>(GetWidth());
    const uint32_t rowWidth = GetRowWidth();
    const uint32_t samples = width * static_cast<uint32_t>(cinfo.input_components);
    JSAMPROW row = static_cast<JSAMPROW>((*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                                   JPOOL_IMAGE, std::max(rowWidth, samples) + 8));
    cursor.MoveToTop();
    while (cinfo.next_scanline < cinfo.image_height) {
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
