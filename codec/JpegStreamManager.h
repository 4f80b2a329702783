// libjpeg's source and destination managers over a CImageStream, and its error exit: the one adapter the
// JPEG decoder and encoder share.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

class CImageStream;

// libjpeg's standard error manager with a return point and the buffer that receives the message.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char* message;
};

// libjpeg's standard error manager whose error exit formats the message into `message` (may be null) and
// long-jumps to err->jump; the caller sets that return point with setjmp before the first libjpeg call.
jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager* err, char* message);

// Reads and writes through a 4096-byte buffer. libjpeg holds pointers to the two managers inside it; the
// functions below find the adapter from them.
struct CJpegStreamManager {
    explicit CJpegStreamManager(CImageStream* stream);
    ~CJpegStreamManager();
    CJpegStreamManager(const CJpegStreamManager&) = delete;
    CJpegStreamManager& operator=(const CJpegStreamManager&) = delete;

    bool IsValid() const { return buffer != nullptr; }

    jpeg_destination_mgr destination;
    jpeg_source_mgr source;
    CImageStream* stream;
    JOCTET* buffer;
    bool startOfFile;
};

constexpr size_t kJpegBufferSize = 4096;

void JpegInitSource(j_decompress_ptr cinfo);
boolean JpegFillInputBuffer(j_decompress_ptr cinfo);
void JpegSkipInputData(j_decompress_ptr cinfo, long count);
void JpegTermSource(j_decompress_ptr cinfo);
void JpegInitDestination(j_compress_ptr cinfo);
boolean JpegEmptyOutputBuffer(j_compress_ptr cinfo);
void JpegTermDestination(j_compress_ptr cinfo);
