/*
 * Connects libjpeg to a CImageStream. The source callbacks refill a shared 4096-byte heap buffer
 * from the stream, and the destination callbacks drain that same buffer to it. Errors leave
 * libjpeg by formatting the message and long-jumping to a return point the caller set. libjpeg
 * hands back only its cinfo, so each callback recovers the adapter from the manager pointer stored
 * there. Stream exceptions are caught and turned into libjpeg errors, which end in that same long
 * jump.
 */
#include "codec/JpegStreamManager.h"

#include "codec/CodecImage.h"
#include "codec/CodecStream.h"

#include <cstdlib>
#include <cstring>

#include <jerror.h>

namespace {

CJpegStreamManager* FromSource(j_decompress_ptr cinfo)
{
    // Steps back from the embedded source member to the adapter that holds it. This holds only
    // while cinfo->src points at that adapter's own source field.
    return reinterpret_cast<CJpegStreamManager*>(reinterpret_cast<char*>(cinfo->src) -
                                                 offsetof(CJpegStreamManager, source));
}

CJpegStreamManager* FromDestination(j_compress_ptr cinfo)
{
    return reinterpret_cast<CJpegStreamManager*>(reinterpret_cast<char*>(cinfo->dest) -
                                                 offsetof(CJpegStreamManager, destination));
}

// Writes bytes of the buffer; false when not all of them went out.
bool WriteOut(CJpegStreamManager* self, uint32_t count)
{
    try {
        // A short count, such as 4000 of 4096 bytes, counts as failure, and the callers turn it
        // into JERR_FILE_WRITE.
        return self->stream->Write(self->buffer, 1, count) == count;
    } catch (...) {
        return false; // an exception must not cross libjpeg's frames
    }
}

// Formats libjpeg's current message into the manager's buffer and long-jumps to its return point.
void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    if (err->message) {
        std::strncpy(err->message, text, CODEC_ERROR_TEXT_SIZE - 1);
        err->message[CODEC_ERROR_TEXT_SIZE - 1] = 0;
    }
    // Does not return. The setjmp frame must still be active, and any destructors between that
    // frame and here are skipped.
    std::longjmp(err->jump, 1);
}

} // namespace

jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager* err, char* message)
{
    jpeg_std_error(&err->pub);
    err->pub.error_exit = JpegErrorExit;
    err->message = message;
    return &err->pub;
}

// A failed malloc leaves buffer null, which IsValid reports; the callbacks assume the buffer is
// set.
CJpegStreamManager::CJpegStreamManager(CImageStream* imageStream)
    : destination(), source(), stream(imageStream), buffer(static_cast<JOCTET*>(std::malloc(kJpegBufferSize))),
      startOfFile(false)
{
    destination.init_destination = JpegInitDestination;
    destination.empty_output_buffer = JpegEmptyOutputBuffer;
    destination.term_destination = JpegTermDestination;
    source.init_source = JpegInitSource;
    source.fill_input_buffer = JpegFillInputBuffer;
    source.skip_input_data = JpegSkipInputData;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = JpegTermSource;
    source.next_input_byte = nullptr;
    source.bytes_in_buffer = 0;
}

CJpegStreamManager::~CJpegStreamManager() { std::free(buffer); }

// Marks that no byte has been read yet, so an empty stream reports JERR_INPUT_EMPTY rather than a
// premature end of file.
void JpegInitSource(j_decompress_ptr cinfo) { FromSource(cinfo)->startOfFile = true; }

boolean JpegFillInputBuffer(j_decompress_ptr cinfo)
{
    CJpegStreamManager* self = FromSource(cinfo);
    uint32_t count = 0;
    try {
        count = self->stream->Read(self->buffer, 1, kJpegBufferSize);
    } catch (...) {
        count = 0; // an exception must not cross libjpeg's frames
    }
    if (count == 0) {
        // libjpeg asks for more only before the end-of-image marker. Feeding it a marker instead, as its own
        // sources do with a warning, would open a cut file with its missing rows made up.
        ERREXIT(cinfo, self->startOfFile ? JERR_INPUT_EMPTY : JERR_INPUT_EOF);
    }
    self->source.next_input_byte = self->buffer;
    self->source.bytes_in_buffer = count;
    self->startOfFile = false;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    CJpegStreamManager* self = FromSource(cinfo);
    // Refills until the rest fits in the buffer. JpegFillInputBuffer either supplies bytes or
    // exits, so each turn makes progress. Skipping 5000 with 1000 buffered drops those 1000,
    // refills 4096 and advances 4000.
    while (static_cast<unsigned long>(count) > self->source.bytes_in_buffer) {
        count -= static_cast<long>(self->source.bytes_in_buffer);
        JpegFillInputBuffer(cinfo);
    }
    self->source.next_input_byte += count;
    self->source.bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr) {}

void JpegInitDestination(j_compress_ptr cinfo)
{
    CJpegStreamManager* self = FromDestination(cinfo);
    self->destination.next_output_byte = self->buffer;
    self->destination.free_in_buffer = kJpegBufferSize;
}

boolean JpegEmptyOutputBuffer(j_compress_ptr cinfo)
{
    // libjpeg calls this when the buffer is full, so all 4096 bytes go out; the buffer is then
    // reset to empty.
    if (!WriteOut(FromDestination(cinfo), kJpegBufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    JpegInitDestination(cinfo);
    return TRUE;
}

void JpegTermDestination(j_compress_ptr cinfo)
{
    CJpegStreamManager* self = FromDestination(cinfo);
    // Counts the bytes filled since the last drain: a free count of 96 leaves 4000 to write.
    const uint32_t used = static_cast<uint32_t>(kJpegBufferSize - self->destination.free_in_buffer);
    if (used > 0 && !WriteOut(self, used))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    bool failed = true;
    try {
        self->stream->Flush();
        // Besides a throwing Flush, a nonzero Error() after the flush also fails the encode.
        failed = self->stream->Error() != 0;
    } catch (...) {
        failed = true;
    }
    if (failed)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}
