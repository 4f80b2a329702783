// The format classes the load dispatch decodes into. Each derives from CCodecImage, adds only its decoder,
// and lives in its own header:
//
//   codec/BmpDecoder.h:   class CBmpCodec  : public CCodecImage   (format id CODEC_FORMAT_BMP)
//   codec/JpegDecoder.h:  class CJpegCodec : public CCodecImage   (format id CODEC_FORMAT_JPEG)
//   codec/PngDecoder.h:   class CPngCodec  : public CCodecImage   (format id CODEC_FORMAT_PNG)
//
// Each of them provides exactly:
//
//   CXxxCodec();                            // runs InitMembers(its format id)
//   ~CXxxCodec() override;                  // frees what CCodecImage frees, plus anything of its own
//   bool Decode(CImageStream* stream);      // null stream -> false; on failure false with the message in
//                                           // the last error text (SetLastErrorText / GetLastErrorBuffer)
//
// Decode never throws past its boundary. The dispatch copies the caller's info block into the fresh object
// (CopyInfoFrom) and clears EnablePaletteAlpha before Decode, and takes the result over on success; after
// a failure it discards the object, so a decoder may leave a partly filled image behind.
#pragma once

#include "codec/BmpDecoder.h"
#include "codec/JpegDecoder.h"
#include "codec/PngDecoder.h"
