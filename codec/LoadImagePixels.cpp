// Load dispatch: files and streams to the format decoders, and the editor's 32-bit pixel loader.
#include "codec/LoadImagePixels.h"

#include "codec/CodecDecoders.h"
#include "codec/CodecImage.h"
#include "codec/CodecStream.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// Decodes into a fresh object of the format class and moves the result into target. A failing try leaves
// target as it was; its message goes to target only when asked.
template <class Codec>
bool TryDecoder(CCodecImage& target, CImageStream* stream, bool keepMessage)
{
    // The nothrow new turns an allocation failure into a plain false, leaving target as it was.
    std::unique_ptr<Codec> codec(new (std::nothrow) Codec());
    if (!codec)
        return false;
    codec->CopyInfoFrom(target);
    // Palette alpha is the decoder's to set; a former decode's flag must not make this palette transparent.
    codec->EnablePaletteAlpha(false);
    bool decoded = false;
    try {
        // Exceptions from a decoder count as a failed try, so detection can go on to the next
        // format.
        decoded = codec->Decode(stream);
    } catch (...) {
        decoded = false;
    }
    if (decoded)
        return target.TakeOver(*codec);
    if (keepMessage)
        target.SetLastErrorText(codec->GetLastErrorText());
    return false;
}

// Closes the file on every path.
class CFileCloser {
public:
    // Accepts a null file from a failed fopen; the destructor then closes nothing.
    explicit CFileCloser(FILE* file) : m_file(file) {}
    ~CFileCloser()
    {
        if (m_file)
            std::fclose(m_file);
    }
    CFileCloser(const CFileCloser&) = delete;
    CFileCloser& operator=(const CFileCloser&) = delete;
    FILE* get() const { return m_file; }

private:
    FILE* m_file;
};

// Frees a global block unless released.
class CGlobalBlock {
public:
    // Ownership leaves only through release, so every early return frees the block.
    explicit CGlobalBlock(HGLOBAL block) : m_block(block) {}
    ~CGlobalBlock()
    {
        if (m_block)
            GlobalFree(m_block);
    }
    CGlobalBlock(const CGlobalBlock&) = delete;
    CGlobalBlock& operator=(const CGlobalBlock&) = delete;
    HGLOBAL get() const { return m_block; }
    HGLOBAL release()
    {
        HGLOBAL block = m_block;
        m_block = nullptr;
        return block;
    }

private:
    HGLOBAL m_block;
};

} // namespace

CCodecImage::CCodecImage(const char* path, uint32_t formatId)
{
    InitMembers(formatId);
    LoadFile(path, formatId);
}

CCodecImage::CCodecImage(FILE* file, uint32_t formatId)
{
    InitMembers(formatId);
    DecodeFile(file, formatId);
}

CCodecImage::CCodecImage(CImageStream* stream, uint32_t formatId)
{
    InitMembers(formatId);
    DecodeStream(stream, formatId);
}

bool CCodecImage::LoadFile(const char* path, uint32_t formatId)
{
    if (!path)
        return false;
    // Only ids in the BMP..PNG range get a direct attempt; other ids go straight to detection.
    if (formatId >= CODEC_FORMAT_BMP && formatId <= CODEC_FORMAT_PNG) {
        CFileCloser file(std::fopen(path, "rb"));
        if (!file.get())
            return false;
        // A failed direct decode is retried below from a fresh open, because the failed try has
        // moved the file position.
        if (DecodeFile(file.get(), formatId))
            return true;
    }

    // The first decoder's message says more than the detection's.
    char saved[CODEC_ERROR_TEXT_SIZE];
    std::memcpy(saved, m_info.lastError, sizeof(saved));

    bool decoded;
    {
        CFileCloser file(std::fopen(path, "rb"));
        if (!file.get())
            return false;
        // Detection tries BMP, then JPEG, then PNG, so a file whose requested format is wrong can
        // still load.
        decoded = DecodeFile(file.get(), CODEC_FORMAT_UNKNOWN);
    }
    // For a requested format, that decoder's message replaces the generic one that detection
    // leaves behind.
    if (!decoded && formatId != CODEC_FORMAT_UNKNOWN)
        SetLastErrorText(saved);
    return decoded;
}

bool CCodecImage::DecodeFile(FILE* file, uint32_t formatId)
{
    CFileImageStream stream(file);
    return DecodeStream(&stream, formatId);
}

bool CCodecImage::DecodeStream(CImageStream* stream, uint32_t formatId)
{
    if (stream) {
        switch (formatId) {
        case CODEC_FORMAT_UNKNOWN: {
            // Each failed decoder leaves the stream somewhere past start, so every next try, and
            // the final failure, seeks back to it.
            const int32_t start = stream->Tell();
            if (TryDecoder<CBmpCodec>(*this, stream, false))
                return true;
            stream->Seek(start, SEEK_SET);
            if (TryDecoder<CJpegCodec>(*this, stream, false))
                return true;
            stream->Seek(start, SEEK_SET);
            if (TryDecoder<CPngCodec>(*this, stream, false))
                return true;
            stream->Seek(start, SEEK_SET);
            break;
        }
        case CODEC_FORMAT_BMP:
            return TryDecoder<CBmpCodec>(*this, stream, true);
        case CODEC_FORMAT_JPEG:
            return TryDecoder<CJpegCodec>(*this, stream, true);
        case CODEC_FORMAT_PNG:
            return TryDecoder<CPngCodec>(*this, stream, true);
        default:
            break;
        }
    }
    // Also reached with a null stream, an unrecognised format id, or after every detection try has
    // failed.
    SetLastErrorText("Decode: Unknown or wrong format");
    return false;
}

HGLOBAL LoadImagePixels(const char* path, int32_t* width, int32_t* height, uint8_t pngFirst)
{
    CCodecImage image(CODEC_FORMAT_UNKNOWN);
    // The preferred format is tried first. On failure, LoadFile falls back to detection, which
    // also accepts BMP.
    image.LoadFile(path, pngFirst ? CODEC_FORMAT_PNG : CODEC_FORMAT_JPEG);
    if (!image.IsValid())
        return nullptr;

    const int32_t w = image.GetWidth();
    const int32_t h = image.GetHeight();
    // Computed in 64 bits before the checks. For example, 70000 × 70000 × 4 is 19.6 billion, more
    // than a 32-bit SIZE_T holds, so such an image is refused rather than wrapped.
    const uint64_t size = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    if (w <= 0 || h <= 0 || size > std::numeric_limits<SIZE_T>::max())
        return nullptr;
    CGlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size)));
    if (!block.get())
        return nullptr;
    BYTE* pixels = static_cast<BYTE*>(GlobalLock(block.get()));
    // The block wrapper frees the allocation on this return too.
    if (!pixels)
        return nullptr;

    // Alpha comes from the alpha plane, or from the palette when the decoder marked it as carrying alpha;
    // everything else is opaque.
    const bool alphaPlane = image.HasAlphaPlane();
    // Palette alpha counts only when there is no alpha plane and the image has palette entries; an
    // alpha plane always wins.
    const bool paletteAlpha = !alphaPlane && image.IsPaletteAlphaEnabled() && image.GetColorsUsed() != 0;
    for (int32_t y = 0; y < h; ++y) {
        // Rows are packed with no padding, so row y starts at y × w × 4 bytes.
        BYTE* entry = pixels + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int32_t x = 0; x < w; ++x, entry += 4) {
            const RGBQUAD color = image.GetPixelRgba(x, y, alphaPlane);
            entry[0] = color.rgbBlue;
            entry[1] = color.rgbGreen;
            entry[2] = color.rgbRed;
            entry[3] = (alphaPlane || paletteAlpha) ? color.rgbReserved : 255;
        }
    }
    GlobalUnlock(block.get());

    if (width)
        *width = w;
    if (height)
        *height = h;
    // The out-arguments are written only on success. After release, the wrapper no longer frees
    // the block.
    return block.release();
}
