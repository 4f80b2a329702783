// The codec library's raster image: one bottom-up DIB of 1, 4, 8 or 24 bits per pixel in one heap block
// (header copy, palette, pixel rows), an optional alpha plane and a block of descriptive information.
//
// Coordinates are (x, y) with y = 0 the bottom row, which is the first row in memory.
//
// Palette alpha: a decoder whose palette carries per-entry alpha (a PNG palette with tRNS) writes the alpha
// into the fourth byte of every palette entry (255 for the opaque ones) and calls EnablePaletteAlpha(true).
// LoadImagePixels then gives every pixel of a palette image the fourth byte of its entry as alpha. Without
// that flag the fourth bytes never reach a pixel's alpha (BMP and JPEG palettes stay opaque).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CImageStream;
struct CTextBoxInfo;

// Format ids; 0 asks the decoders to detect the format.
constexpr uint32_t CODEC_FORMAT_UNKNOWN = 0;
constexpr uint32_t CODEC_FORMAT_BMP = 1;
constexpr uint32_t CODEC_FORMAT_JPEG = 2;
constexpr uint32_t CODEC_FORMAT_PNG = 3;

// Upper bound of width * height * bits / 256 for one image.
constexpr uint64_t CODEC_MAX_MEMORY = 256000000;
// Upper bound of the 32-bit pixel block the editor makes of a decoded image (8192 x 8192 pixels). With the
// decoder's own rows, its alpha plane and the editor's copy, a larger image does not fit a 32-bit process.
constexpr uint64_t CODEC_MAX_PIXEL_BLOCK = 256ull << 20;

// True when an image of this size may be decoded: both bounds above hold. Widths and heights are below 2^31.
inline bool CodecSizeAllowed(uint64_t width, uint64_t height, uint64_t bits)
{
    const uint64_t pixels = width * height;
    return pixels <= CODEC_MAX_PIXEL_BLOCK / 4 && pixels * bits / 256 <= CODEC_MAX_MEMORY;
}
// Size of the last error text, terminating zero included.
constexpr size_t CODEC_ERROR_TEXT_SIZE = 256;

RGBQUAD RgbToRgbQuad(COLORREF color);
COLORREF RgbQuadToRgb(RGBQUAD color);
// (blue * 117 + green * 601 + red * 306) >> 10
uint8_t ColorLuminance(RGBQUAD color);
// qsort comparison of two RGBQUADs by luminance: luminance of a minus luminance of b.
int CompareColorLuminance(const void* a, const void* b);

class CCodecImage {
public:
    explicit CCodecImage(uint32_t formatId = CODEC_FORMAT_UNKNOWN);
    CCodecImage(int32_t width, int32_t height, uint32_t bitCount, uint32_t formatId);
    // Copy with switches for the pixels, the selection mask and the alpha plane.
    CCodecImage(const CCodecImage& source, bool pixels, bool selection, bool alpha);
    // Decode at once; a failure leaves an empty image (test IsValid).
    CCodecImage(const char* path, uint32_t formatId);
    CCodecImage(FILE* file, uint32_t formatId);
    CCodecImage(CImageStream* stream, uint32_t formatId);
    // Decodes a caller's block, which stays the caller's.
    CCodecImage(const BYTE* bytes, uint32_t size, uint32_t formatId);
    virtual ~CCodecImage();

    CCodecImage(const CCodecImage&) = delete;
    CCodecImage& operator=(const CCodecImage&) = delete;

    // ---- lifetime, copying and moving
    // Null pointers, zero header and info, then the defaults.
    void InitMembers(uint32_t formatId);
    // Frees the block, alpha plane, selection mask and layers; refuses (false) on a shared view.
    bool Destroy();
    // New zero-filled image block; null on failure (non-positive size, limit, memory, shared view).
    BYTE* Create(int32_t width, int32_t height, uint32_t bitCount, uint32_t formatId);
    // False when the image or a plane asked for could not be made.
    bool CopyFrom(const CCodecImage& source, bool pixels, bool selection, bool alpha);
    void Assign(const CCodecImage& source);
    // Copies the info block only when this image holds no image block.
    void CopyInfoFrom(const CCodecImage& source);
    // Moves everything of source into this image and leaves source empty; refused (false) when this image
    // or source is a shared view.
    bool TakeOver(CCodecImage& source);
    // Makes this image a shallow view of source; the view frees nothing and cannot be re-created.
    void ShareFrom(CCodecImage& source);
    void Clear(uint8_t value);
    bool CreateFromPixelArray(const BYTE* bytes, int32_t width, int32_t height, uint32_t bits,
                              uint32_t bytesPerLine, bool flip);
    bool CreateFromRows(const BYTE* const* rows, int32_t width, int32_t height, uint32_t bits,
                        uint32_t bytesPerLine, bool flip);

    // ---- decoding (load dispatch)
    bool LoadFile(const char* path, uint32_t formatId);
    // The file stays open.
    bool DecodeFile(FILE* file, uint32_t formatId);
    bool DecodeStream(CImageStream* stream, uint32_t formatId);
    // Decodes a caller's block without taking it over.
    bool DecodeMemory(const BYTE* bytes, uint32_t size, uint32_t formatId);
    bool LoadFromResource(HRSRC resource, uint32_t formatId, HMODULE module);

    // ---- encoding
    bool EncodeStream(CImageStream* stream, uint32_t formatId);
    // The file stays open.
    bool EncodeFile(FILE* file, uint32_t formatId);
    bool SaveFile(const char* path, uint32_t formatId);
    // *buffer must be null on entry; on success it receives a block the caller frees with std::free.
    bool EncodeToMemory(BYTE** buffer, uint32_t* size, uint32_t formatId);
    bool EncodeMultiPageFile(FILE* file, CCodecImage** images, int32_t count, uint32_t formatId);
    bool EncodeMultiPageStream(CImageStream* stream, CCodecImage** images, int32_t count, uint32_t formatId);
    // True refuses: no stream, or no image block.
    bool CheckEncodeArguments(CImageStream* stream);
    // Swaps the transparent palette entry with entry 0 (pixels too) and makes 0 the transparent index, here
    // and, for a view, in the image it shows.
    void MoveTransparentIndexToZero();

    // ---- Windows drawing interface
    // A new moveable global block holding the packed DIB; the caller owns it.
    HGLOBAL CopyToGlobalMemory() const;
    bool CreateFromDibHandle(HGLOBAL block);
    // The caller owns the bitmap. Without a DC a DIB section is made.
    HBITMAP CreateBitmapHandle(HDC dc);
    bool CreateFromBitmap(HBITMAP bitmap, HPALETTE palette);
    // The colour bitmap gives the pixels, the mask the alpha plane (set mask bits are transparent).
    bool CreateFromIcon(HICON icon);
    // A negative width or height means the image's own.
    bool DrawToDc(HDC dc, int x, int y, int cx, int cy, const RECT* clip);
    bool DrawTransparentToDc(HDC dc, int x, int y, int cx, int cy);
    bool StretchToDc(HDC dc, int x, int y, int cx, int cy, DWORD rop);
    bool TileToDc(HDC dc, const RECT* rect);
    // y is the line, counted from the top, of the bottom edge of the text.
    int RenderText(HDC dc, int x, int y, const char* text, RGBQUAD color, const char* faceName, int height,
                   int weight, BYTE italic, BYTE underline, bool setAlpha);
    int RenderTextBox(HDC dc, int x, int y, const CTextBoxInfo* info, bool setAlpha);
    static void InitTextBox(CTextBoxInfo* info);

    // ---- queries
    bool IsValid() const { return m_block != nullptr; }
    bool HasAlphaPlane() const { return m_alpha != nullptr; }
    int32_t GetWidth() const { return m_header.biWidth; }
    int32_t GetHeight() const { return m_header.biHeight; }
    uint32_t GetBitCount() const { return m_header.biBitCount; }
    uint32_t GetFormatId() const { return m_info.formatId; }
    uint32_t GetRowWidth() const { return m_info.rowWidth; }
    uint32_t GetColorsUsed() const { return m_header.biClrUsed; }
    const BITMAPINFOHEADER& GetHeader() const { return m_header; }
    uint32_t GetPaletteByteSize() const;
    uint32_t GetDibSize() const;
    // Bytes of row `row` (0 = bottom); null without a block or for a row outside the image.
    BYTE* GetRowBits(uint32_t row) const;
    bool ContainsPoint(int32_t x, int32_t y) const;
    // 4 with an alpha plane, else 1 for 8 bits or fewer, else 2.
    int GetColorKind() const;
    static const char* GetVersionText();

    // ---- info block
    const char* GetLastErrorText() const { return m_info.lastError; }
    // Copies at most CODEC_ERROR_TEXT_SIZE - 1 characters; null gives an empty text.
    void SetLastErrorText(const char* text);
    // The text buffer itself (CODEC_ERROR_TEXT_SIZE characters) for library error callbacks.
    char* GetLastErrorBuffer() { return m_info.lastError; }
    int32_t GetTransparentIndex() const { return m_info.transparentIndex; }
    void SetTransparentIndex(int32_t index) { m_info.transparentIndex = index; }
    // The palette entry of the transparent index for palette images, else the transparent colour.
    RGBQUAD GetTransparentColor() const;
    void SetTransparentColor(RGBQUAD color) { m_info.transparentColor = color; }
    int32_t GetHorizontalDpi() const { return m_info.horizontalDpi; }
    int32_t GetVerticalDpi() const { return m_info.verticalDpi; }
    // Stores the DPI and sets the header's pixels per metre.
    void SetHorizontalDpi(int32_t dpi);
    void SetVerticalDpi(int32_t dpi);
    // Stores pixels per metre in the header and the matching DPI.
    void SetPixelsPerMetre(int32_t horizontal, int32_t vertical);
    // Sets width and height of the header only; refused (false) while an image block exists. Decoders use
    // it to report the dimensions when asked for them alone.
    bool SetHeaderDimensions(int32_t width, int32_t height);
    int32_t GetEscape() const { return m_info.escape; }
    // Nonzero cancels a decode; -1 asks the BMP and JPEG decoders for the dimensions only.
    void SetEscape(int32_t escape) { m_info.escape = escape; }
    int32_t GetProgress() const { return m_info.progress; }
    uint8_t GetQuality() const { return m_info.quality; }
    void SetQuality(uint8_t quality) { m_info.quality = quality; }
    uint8_t GetJpegScale() const { return m_info.jpegScale; }
    void SetJpegScale(uint8_t scale) { m_info.jpegScale = scale; }
    uint8_t GetAlphaMaximum() const { return m_info.alphaMaximum; }
    void SetAlphaMaximum(uint8_t value) { m_info.alphaMaximum = value; }
    bool IsPaletteAlphaEnabled() const { return m_info.paletteAlphaEnabled; }
    void EnablePaletteAlpha(bool enabled) { m_info.paletteAlphaEnabled = enabled; }
    bool IsDrawingEnabled() const { return m_info.drawingEnabled; }
    uint32_t GetCodecOptions() const { return m_info.codecOptions; }
    void SetCodecOptions(uint32_t options) { m_info.codecOptions = options; }
    uint32_t GetUserFlags() const { return m_info.userFlags; }
    void SetUserFlags(uint32_t flags, bool keepOnlyUserBits);

    // ---- palette
    // The palette (block + 40) or null. The writable form drops the nearest-colour cache, since the caller
    // may change entries through it.
    RGBQUAD* GetPaletteData();
    const RGBQUAD* GetPaletteData() const;
    RGBQUAD GetPaletteEntry(uint32_t index) const;
    bool GetPaletteEntryRgb(uint32_t index, BYTE* red, BYTE* green, BYTE* blue) const;
    void SetPaletteEntry(uint32_t index, BYTE red, BYTE green, BYTE blue, BYTE fourth = 0);
    void SetPaletteEntry(uint32_t index, RGBQUAD color);
    void SetPaletteEntry(uint32_t index, COLORREF color);
    void SetPaletteEntries(const RGBQUAD* entries, uint32_t count = 256);
    // count triples of red, green, blue.
    void SetPaletteFromTriples(const BYTE* triples, uint32_t count);
    void SetPaletteFromChannels(uint32_t count, const BYTE* red, const BYTE* green, const BYTE* blue);
    void SetGreyPalette();
    bool HasGreyPalette() const;
    void SwapPaletteIndices(uint8_t a, uint8_t b);
    void BlendPaletteWithColor(COLORREF color, uint32_t percent);
    void SetImportantColorCount(uint32_t count);
    void SetStandardPalette();
    void ClearPaletteAlpha();
    bool HasPaletteAlpha() const;

    // ---- pixels
    uint8_t GetPixelPaletteIndex(int32_t x, int32_t y) const;
    RGBQUAD GetPixelRgba(int32_t x, int32_t y, bool withAlpha) const;
    uint8_t GetPixelLuminance(int32_t x, int32_t y) const;
    void SetPixelPaletteIndex(int32_t x, int32_t y, uint8_t index);
    void SetPixelRgba(int32_t x, int32_t y, RGBQUAD color, bool setAlpha);
    void SetPixelRgba(int32_t x, int32_t y, COLORREF color);
    uint8_t FindNearestPaletteIndex(RGBQUAD color);
    void SwapRedBlue(BYTE* buffer, uint32_t length) const;
    bool IsTransparentAt(int32_t x, int32_t y) const;

    // ---- alpha plane (width * height bytes, the byte of (x, y) at x + y * width)
    // A plane of 255s for an image that has a block; true when a plane exists afterwards.
    bool CreateAlphaPlane();
    void DeleteAlphaPlane();
    void SetAlphaAt(int32_t x, int32_t y, uint8_t value);
    uint8_t GetAlphaAt(int32_t x, int32_t y) const;
    void ClearAlpha();
    void FillAlpha(uint8_t value);
    void InvertAlpha();
    bool CopyAlphaFrom(const CCodecImage& other);
    bool AlphaFromGray(const CCodecImage& other);

    // ---- transformations (geometry and depth changes build a second image, so a failure changes nothing)
    bool FlipVertical();
    bool FlipAlphaPlane();
    bool MirrorHorizontal();
    bool MirrorAlphaPlane();
    bool QuarterTurnLeft(CCodecImage* destination = nullptr);
    bool QuarterTurnRight(CCodecImage* destination = nullptr);
    bool InvertColors();
    bool ConvertToGrey();
    void StripAlpha();
    bool SplitAlpha(CCodecImage* destination);
    bool SplitPaletteAlpha(CCodecImage* destination);
    void PlotLine(int32_t startX, int32_t endX, int32_t startY, int32_t endY, RGBQUAD color, bool setAlpha);
    void PlotLine(int32_t startX, int32_t endX, int32_t startY, int32_t endY, COLORREF color);

    // Converts 16- or 32-bit source pixels into this image's 24-bit rows (16-bit masks; the source may be
    // the image's own pixel rows). sourceSize bounds every read of the source.
    void ExpandBitfields(const BYTE* source, size_t sourceSize, uint32_t redMask, uint32_t greenMask,
                         uint32_t blueMask, uint32_t bits);

private:
    // Copied, moved and cleared as one unit. The block pointers (pixels, shared source, layers) are not
    // part of it: copying them between images would leave one image pointing into another's memory.
    struct Info {
        uint32_t rowWidth;
        uint32_t formatId;
        char lastError[CODEC_ERROR_TEXT_SIZE];
        int32_t progress;
        int32_t escape;
        int32_t transparentIndex;
        RGBQUAD transparentColor;
        uint8_t quality;
        uint8_t jpegScale;
        int32_t horizontalDpi;
        int32_t verticalDpi;
        RECT selectionBox;
        uint8_t alphaMaximum;
        bool paletteAlphaEnabled;
        bool drawingEnabled;
        uint32_t codecOptions;
        RGBQUAD nearestColor;
        uint8_t nearestIndex;
        bool nearestValid;
        uint32_t userFlags;
    };

    void ClearHeaderAndInfo();
    void InvalidateNearestColor() { m_info.nearestValid = false; }
    size_t PixelCount() const;
    const BYTE* PixelByteAddress(int32_t x, int32_t y) const;
    // 8-bit image of the same size with a grey palette and this image's info; for the alpha splits and
    // the grey conversion.
    bool MakeGreyImage(CCodecImage& grey) const;
    // Pixels per metre and DPI of source, for images built to replace this one.
    void CopyResolutionFrom(const CCodecImage& source);
    bool QuarterTurn(CCodecImage* destination, bool left);
    // The header field written into the block's first 40 bytes, as GDI reads it from there.
    void SyncBlockHeader();
    // The blended and the stretched opaque drawing of DrawToDc, into the visible part of the rectangle.
    bool DrawSampled(HDC dc, int x, int y, int cx, int cy, bool blend);

    BYTE* m_block;
    BITMAPINFOHEADER m_header;
    BYTE* m_pixels;
    CCodecImage* m_sharedSource;
    Info m_info;
    int32_t m_layerCount;
    BYTE* m_selection;
    BYTE* m_alpha;
    CCodecImage** m_layers;

    friend class CPixelRowIterator;
};

// Row cursor over an image's pixel rows. A row outside the image leaves the cursor on no row (null row
// pointer), so nothing is read or written there.
class CPixelRowIterator {
public:
    explicit CPixelRowIterator(CCodecImage* image);

    void SetRowIndex(int32_t row);
    BYTE* GetRowAt(int32_t row);
    void MoveToTop();
    bool MoveDown();
    // length below 0 or above the row width copies one row width.
    void StoreRow(const BYTE* buffer, int32_t length);
    // Copies at most one row width.
    void LoadRow(BYTE* buffer, int32_t length) const;
    BYTE* GetRow() const { return m_row; }
    int32_t GetRowIndex() const { return m_rowIndex; }

private:
    int32_t m_column;
    int32_t m_rowIndex;
    int32_t m_columnStep;
    int32_t m_rowStep;
    BYTE* m_row;
    CCodecImage* m_image;
};
