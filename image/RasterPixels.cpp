/*
 * Builds, inspects and rearranges image records whose block holds a DIB header, an optional colour
 * table, the colour rows and an optional 1-bit mask. Pixel access goes through GetColorRows and
 * GetMaskRows, which check the depth and that the rows lie inside m_blockSize before handing out a
 * RasterRows view; a view that is not Valid() is how failure reaches callers. The creators
 * allocate a zeroed block sized header plus table plus rows, fill the header and point m_colorBits
 * and m_mask inside it. Copies and reversals work on views, so each side's storage order is
 * handled separately, and ReorderBitfields32 builds a new record and hands its block over through
 * TakeFormat.
 */
#include "image/RasterEngine.h"

#include "image/DibLayout.h"
#include "image/Helpers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Also bounds strides and block sizes, so their later casts to int and DWORD keep their values.
constexpr int64_t kMaxBlockSize = INT_MAX; // a 32-bit process never holds a larger block

// Any other depth is refused, so every creator and view below works only with these six.
bool IsSupportedBitCount(int bitCount) {
    switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
    }
}

// Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words,
// 12 bytes; width 10 at 1 bit gives 4 bytes.
int64_t RowBytes(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Taken as a magnitude whatever its sign; widening first keeps the negation of the smallest 32-bit
// value from overflowing.
int64_t AbsHeight(const CImageFormat* format) {
    const int64_t height = format->m_height;
    return height < 0 ? -height : height;
}

// Rows of `stride` bytes starting at `start`, checked to lie inside the format's block.
RasterRows CheckedRows(const CImageFormat* format, const BYTE* start, int bitCount, int64_t stride) {
    RasterRows rows;
    const int64_t width = format->m_width;
    const int64_t height = AbsHeight(format);
    // An empty image, or a stride too large for int, returns the default view.
    if (width <= 0 || height <= 0 || stride <= 0 || stride > kMaxBlockSize)
        return rows;
    const BYTE* base = reinterpret_cast<const BYTE*>(format->m_header);
    // Offsets are measured from the header and checked against m_blockSize, so a start before the
    // header is refused.
    if (start < base)
        return rows;
    const int64_t offset = start - base;
    const int64_t blockSize = format->m_blockSize;
    // Dividing instead of multiplying height by stride keeps the test free of overflow: with
    // blockSize 1000, offset 40 and stride 12, at most 80 rows fit.
    if (offset > blockSize || height > (blockSize - offset) / stride)
        return rows;
    rows.bits = const_cast<BYTE*>(start);
    rows.width = static_cast<int>(width);
    rows.height = static_cast<int>(height);
    rows.stride = static_cast<int>(stride);
    rows.bitCount = bitCount;
    // Storage order comes from the header's sign: a biHeight of 0 or more marks bottom-up rows.
    rows.bottomUp = format->m_header->biHeight >= 0;
    return rows;
}

// A new record owning a zeroed block of `size` bytes with only its header pointer set.
CImageFormat* NewFormatWithBlock(int64_t size) {
    // Sizes that a DWORD or kMaxBlockSize cannot hold are refused before anything is allocated.
    if (size <= 0 || size > kMaxBlockSize)
        return nullptr;
    CImageFormat* format = new (std::nothrow) CImageFormat();
    if (!format)
        return nullptr;
    // When the block cannot be had, the empty record is deleted so nothing is left behind.
    if (!format->AllocateBlock(static_cast<DWORD>(size))) {
        delete format;
        return nullptr;
    }
    return format;
}

// Replaces `target` by `source` as an assignment would, handing the block over instead of copying it.
void TakeFormat(CImageFormat* target, CImageFormat* source) {
    // The target's own block goes first; its fields then take the source's pointers, and the
    // source's four pointers are nulled before it is deleted so that deleting it leaves the block
    // the target now holds alone.
    target->Free();
    target->m_width = source->m_width;
    target->m_height = source->m_height;
    target->m_colorCount = source->m_colorCount;
    target->m_bitCount = source->m_bitCount;
    target->m_hotSpotX = source->m_hotSpotX;
    target->m_hotSpotY = source->m_hotSpotY;
    target->m_blockSize = source->m_blockSize;
    target->m_block = source->m_block;
    target->m_header = source->m_header;
    target->m_colorBits = source->m_colorBits;
    target->m_mask = source->m_mask;
    source->m_block = nullptr;
    source->m_header = nullptr;
    source->m_colorBits = nullptr;
    source->m_mask = nullptr;
    delete source;
}

// Copies rows between two row sets of equal size, row y to row y, whatever each one's storage order.
void CopyRows(const RasterRows& dest, const RasterRows& source) {
    // Used only on the row-by-row path; the shorter stride keeps each copy inside both rows.
    const size_t rowBytes = static_cast<size_t>(std::min(dest.stride, source.stride));
    // Same order and stride: both are one contiguous run and are copied at once.
    if (dest.bottomUp == source.bottomUp && dest.stride == source.stride) {
        std::memmove(dest.bits, source.bits, static_cast<size_t>(dest.stride) * static_cast<size_t>(dest.height));
        return;
    }
    // Otherwise rows go one at a time through each view's Row(y), so a bottom-up source can fill a
    // top-down destination.
    for (int y = 0; y < dest.height; ++y)
        std::memmove(dest.Row(y), source.Row(y), rowBytes);
}

// Swaps storage row i with row height - 1 - i; no buffer needed.
void ReverseRows(const RasterRows& rows) {
    // With 5 rows the pairs are (0, 4) and (1, 3) and row 2 stays; with 0 or 1 rows the loop does
    // nothing.
    for (int i = 0, j = rows.height - 1; i < j; ++i, --j) {
        BYTE* a = rows.bits + static_cast<ptrdiff_t>(i) * rows.stride;
        BYTE* b = rows.bits + static_cast<ptrdiff_t>(j) * rows.stride;
        std::swap_ranges(a, a + rows.stride, b);
    }
}

// A channel of a bit-field pixel: the mask's bits from its lowest set one. `max` is what those bits hold
// when all are set (0 for a mask of 0); 64-bit so that a full-width mask scales without overflow. Channels
// of up to 12 bits, every usual one, are scaled through a table made once instead of a division per pixel.
struct BitfieldChannel {
    static constexpr uint64_t kTabled = 0xFFF;
    uint32_t mask = 0;
    // Position of the mask's lowest set bit.
    int shift = 0;
    uint64_t max = 0;
    BYTE table[kTabled + 1] = {};
};

// The value of `max` scaled to 8 bits, rounded: a 5-bit 31 is 255, an 8-bit channel is taken as it is.
uint32_t ScaleChannel(uint64_t value, uint64_t max) { return static_cast<uint32_t>((value * 255 + max / 2) / max); }

// The channel must come in zeroed, since shift is counted up from its current value.
void SetChannelMask(BitfieldChannel* channel, uint32_t mask) {
    channel->mask = mask;
    // Returns early with max 0: the search below needs a set bit to stop.
    if (!mask)
        return;
    while (!((mask >> channel->shift) & 1u))
        ++channel->shift;
    // For the mask 0x7C00 the shift is 10 and max is 31.
    channel->max = mask >> channel->shift;
    // Entry v holds ScaleChannel(v, max): for max 31 and v 16, (16 x 255 + 15) / 31 = 4095 / 31 =
    // 132.
    if (channel->max <= BitfieldChannel::kTabled) {
        for (uint64_t v = 0; v <= channel->max; ++v)
            channel->table[v] = static_cast<BYTE>(ScaleChannel(v, channel->max));
    }
}

uint32_t ReadChannel(uint32_t pixel, const BitfieldChannel& channel) {
    // A zero mask reads 0 without dividing by max.
    if (!channel.max)
        return 0;
    const uint64_t value = (pixel & channel.mask) >> channel.shift;
    // The masked bits shifted down never exceed mask >> shift, which is max, so the table index
    // stays in range.
    return channel.max <= BitfieldChannel::kTabled ? channel.table[value] : ScaleChannel(value, channel.max);
}

} // namespace

// --- Pixels and colours ----------------------------------------------------------------------------

uint32_t MakeBgra(BYTE red, BYTE green, BYTE blue, BYTE alpha) {
    // Blue in the low byte up to alpha in the high byte, the layout of a 32-bit DIB pixel read as
    // a little-endian word.
    return static_cast<uint32_t>(blue) | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(red) << 16) |
           (static_cast<uint32_t>(alpha) << 24);
}

// COLORREF keeps red in its low byte, so the channels are swapped into this order.
uint32_t ColorToBgra(COLORREF color, BYTE alpha) {
    return MakeBgra(GetRValue(color), GetGValue(color), GetBValue(color), alpha);
}

// Alpha is dropped.
COLORREF BgraToColorref(uint32_t pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// Replaces the colour bytes and keeps the pixel's alpha; a null pointer does nothing.
void SetPixelColor(uint32_t* pixel, COLORREF color) {
    if (pixel)
        *pixel = (*pixel & 0xFF000000u) | (ColorToBgra(color, 0) & 0x00FFFFFFu);
}

// A set mask bit maps to white with alpha 0.
uint32_t GetMaskPixel(bool set) { return set ? 0x00FFFFFFu : 0u; }

uint32_t GetTransparentPixel(bool screen) { return screen ? kTransparentPixel : kInversePixel; }

uint32_t GetWhiteTransparentPixel() { return kInversePixel; }

bool PixelsEqual(uint32_t a, uint32_t b) { return a == b; }

// --- Queries and addressing ------------------------------------------------------------------------

RasterRows GetColorRows(const CImageFormat* format, int requiredBitCount) {
    // requiredBitCount 0 accepts any supported depth.
    if (!format || !format->m_header || !format->m_colorBits)
        return RasterRows();
    const int bitCount = format->m_bitCount;
    // m_bitCount must agree with the header's biBitCount, so a view never disagrees with the DIB
    // it describes.
    if ((requiredBitCount != 0 && bitCount != requiredBitCount) || !IsSupportedBitCount(bitCount) ||
        format->m_header->biBitCount != bitCount)
        return RasterRows();
    // The stride is derived from the record's width, not read from a stored value.
    return CheckedRows(format, format->m_colorBits, bitCount, RowBytes(format->m_width, bitCount));
}

RasterRows GetMaskRows(const CImageFormat* format) {
    if (!format || !format->m_mask)
        return RasterRows();
    // The colour rows are looked up first to find where the mask may begin.
    const RasterRows color = GetColorRows(format);
    // The mask lies after the colour rows; a pointer anywhere else belongs to a damaged record.
    if (!color.Valid() ||
        format->m_mask < color.bits + static_cast<ptrdiff_t>(color.stride) * static_cast<ptrdiff_t>(color.height))
        return RasterRows();
    // The mask is 1 bit per pixel with its own padded stride: for width 10, four bytes a row.
    return CheckedRows(format, format->m_mask, 1, RowBytes(format->m_width, 1));
}

bool GetBitmapSize(HBITMAP bitmap, SIZE* size) {
    if (!bitmap || !size)
        return false;
    BITMAP info;
    // GetObject returns 0 on failure; a negative height is reported as its magnitude.
    if (GetObject(bitmap, sizeof(info), &info) == 0)
        return false;
    size->cx = info.bmWidth;
    size->cy = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    return true;
}

bool SameSizeAndDepth(const CImageFormat* a, const CImageFormat* b) {
    // m_height is compared as stored, sign included.
    return a && b && a->m_width == b->m_width && a->m_height == b->m_height && a->m_bitCount == b->m_bitCount;
}

// Out-of-range rows and invalid records give null.
BYTE* GetRowPtr(CImageFormat* format, int y) {
    const RasterRows rows = GetColorRows(format);
    if (!rows.Valid() || y < 0 || y >= rows.height)
        return nullptr;
    return rows.Row(y);
}

const BYTE* GetRowPtr(const CImageFormat* format, int y) { return GetRowPtr(const_cast<CImageFormat*>(format), y); }

uint32_t* GetPixelPtr32(CImageFormat* format, int x, int y) {
    // Only 32-bit records give pixel pointers; other depths give null.
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid() || x < 0 || y < 0 || x >= rows.width || y >= rows.height)
        return nullptr;
    return rows.Row32(y) + x;
}

const uint32_t* GetPixelPtr32(const CImageFormat* format, int x, int y) {
    return GetPixelPtr32(const_cast<CImageFormat*>(format), x, y);
}

uint32_t GetPixel32(const CImageFormat* format, int x, int y) {
    const uint32_t* pixel = GetPixelPtr32(format, x, y);
    // Out-of-range and non-32-bit reads return 0, the same as a black pixel with alpha 0.
    return pixel ? *pixel : 0;
}

int PixelIndex(const CImageFormat* format, int x, int y) {
    if (!format || !format->m_header)
        return -1;
    SIZE size;
    size.cx = format->m_width;
    // Clamped so the height fits SIZE's LONG.
    size.cy = static_cast<LONG>(std::min<int64_t>(AbsHeight(format), INT_MAX));
    return PixelIndexInSize(size, x, y, format->m_header->biHeight >= 0);
}

int PixelIndexInSize(SIZE size, int x, int y, bool bottomUp) {
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy)
        return -1;
    // The index is in storage order: in a bottom-up 4x3 image pixel (1, 0) sits in storage row 2,
    // index 2 x 4 + 1 = 9.
    const int64_t row = bottomUp ? static_cast<int64_t>(size.cy) - 1 - y : y;
    const int64_t index = row * size.cx + x;
    // Indices past INT_MAX come back as -1, like points outside the size.
    return index > INT_MAX ? -1 : static_cast<int>(index);
}

bool ClipRectToImage(const CImageFormat* format, const RECT* rect, RECT* out) {
    if (!format || !format->m_header || !rect || !out)
        return false;
    RECT r = *rect;
    NormalizeRect(&r);
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, format->m_width);
    r.bottom = static_cast<LONG>(std::min<int64_t>(r.bottom, AbsHeight(format)));
    // An empty result sets out empty and returns false, so callers need not test the rectangle
    // themselves.
    if (r.left >= r.right || r.top >= r.bottom) {
        SetRectEmpty(out);
        return false;
    }
    *out = r;
    return true;
}

bool ClipCopyRects(const CImageFormat* dest, const RECT* destRect, const CImageFormat* source, int sourceX,
                   int sourceY, RECT* outDest, RECT* outSource) {
    if (!dest || !source || !destRect || !outDest || !outSource)
        return false;
    RECT r = *destRect;
    NormalizeRect(&r);
    // Destination pixel (X, Y) reads source pixel (X + dx, Y + dy); keep the pixels whose both ends exist.
    const int64_t dx = static_cast<int64_t>(sourceX) - r.left;
    const int64_t dy = static_cast<int64_t>(sourceY) - r.top;
    const int64_t destHeight = AbsHeight(dest);
    const int64_t sourceHeight = AbsHeight(source);
    // Example: left 10 and sourceX -3 give dx -13, so left becomes 13: columns 10 to 12 are
    // dropped because they would read source columns -3 to -1, and the source rectangle starts at
    // 0.
    const int64_t left = std::max<int64_t>({r.left, 0, -dx});
    const int64_t top = std::max<int64_t>({r.top, 0, -dy});
    const int64_t right = std::min<int64_t>({r.right, dest->m_width, source->m_width - dx});
    const int64_t bottom = std::min<int64_t>({r.bottom, destHeight, sourceHeight - dy});
    // On false both outputs are left as they were.
    if (left >= right || top >= bottom)
        return false;
    // Every bound now lies inside both images, so the narrowing casts keep their values.
    outDest->left = static_cast<LONG>(left);
    outDest->top = static_cast<LONG>(top);
    outDest->right = static_cast<LONG>(right);
    outDest->bottom = static_cast<LONG>(bottom);
    outSource->left = static_cast<LONG>(left + dx);
    outSource->top = static_cast<LONG>(top + dy);
    outSource->right = static_cast<LONG>(right + dx);
    outSource->bottom = static_cast<LONG>(bottom + dy);
    return true;
}

// --- Construction and block copies -----------------------------------------------------------------

CImageFormat* CreateImageFormat(int width, int height, int bitCount, bool withMask) {
    const int64_t w = width;
    const int64_t h = height < 0 ? -static_cast<int64_t>(height) : height;
    // With a mask the header's height counts colour and mask rows together, so twice h must fit in
    // an int.
    if (w < 0 || !IsSupportedBitCount(bitCount) || (withMask ? 2 * h : h) > INT_MAX)
        return nullptr;
    // Row totals are kept in 64 bits; NewFormatWithBlock refuses a sum above INT_MAX.
    const int64_t colorRows = h * RowBytes(w, bitCount);
    const int64_t maskRows = withMask ? h * RowBytes(w, 1) : 0;
    const int64_t table = GetColorTableSizeForBits(bitCount);
    // The block is a 40-byte header, the table, then colour and mask rows: 16x16 at 4 bits with a
    // mask takes 8 x 16 = 128 colour bytes and 4 x 16 = 64 mask bytes.
    CImageFormat* format = NewFormatWithBlock(40 + table + colorRows + maskRows);
    if (!format)
        return nullptr;
    BITMAPINFOHEADER* header = format->m_header;
    *header = PlainDibHeader(width, static_cast<int>(withMask ? 2 * h : h), bitCount);
    header->biSizeImage = static_cast<DWORD>(colorRows + maskRows);
    format->m_width = width;
    format->m_height = static_cast<int32_t>(h);
    format->m_bitCount = static_cast<uint16_t>(bitCount);
    // The colour rows are found from the header just written; when that gives null, the record is
    // discarded below.
    format->m_colorBits = GetDibXorBits(header);
    if (withMask)
        format->m_mask = format->m_colorBits + colorRows;
    if (!format->m_colorBits) {
        delete format;
        return nullptr;
    }
    return format;
}

CImageFormat* CreateImageFormatLike(const CImageFormat* source, bool withMask, int width, int height, bool /*zero*/) {
    if (!source || !source->m_header || !source->m_colorBits)
        return nullptr;
    const BITMAPINFOHEADER* sourceHeader = source->m_header;
    const int bitCount = source->m_bitCount;
    if (!IsSupportedBitCount(bitCount) || sourceHeader->biBitCount != bitCount)
        return nullptr;
    // The colour table follows the source's own header, which may be larger than 40 bytes; the copy gets
    // a 40-byte header, so only that much of it is taken.
    const int64_t sourceHeaderSize = sourceHeader->biSize;
    const int64_t table = GetDibColorTableSize(sourceHeader);
    // Refuses a header under 40 bytes, a negative table size or a table running past the source
    // block.
    if (sourceHeaderSize < 40 || table < 0 || sourceHeaderSize + table > static_cast<int64_t>(source->m_blockSize))
        return nullptr;
    // A mask is made only when asked for and the source has one.
    const bool mask = withMask && source->m_mask;
    const int64_t w = width;
    const int64_t h = height < 0 ? -static_cast<int64_t>(height) : height;
    if (w < 0 || (mask ? 2 * h : h) > INT_MAX)
        return nullptr;
    const int64_t colorRows = h * RowBytes(w, bitCount);
    const int64_t maskRows = mask ? h * RowBytes(w, 1) : 0;
    CImageFormat* format = NewFormatWithBlock(40 + table + colorRows + maskRows);
    if (!format)
        return nullptr;
    BITMAPINFOHEADER* header = format->m_header;
    // Fields not rewritten below, compression among them, keep the source's values.
    std::memcpy(header, sourceHeader, 40);
    std::memcpy(reinterpret_cast<BYTE*>(header) + 40, reinterpret_cast<const BYTE*>(sourceHeader) + sourceHeaderSize,
                static_cast<size_t>(table));
    const int64_t biHeight = mask ? 2 * h : h;
    header->biSize = 40;
    header->biWidth = width;
    // The source's storage order is kept: a top-down source gives a negative biHeight.
    header->biHeight = static_cast<LONG>(sourceHeader->biHeight < 0 ? -biHeight : biHeight);
    header->biSizeImage = static_cast<DWORD>(colorRows + maskRows);
    format->m_width = width;
    format->m_height = static_cast<int32_t>(h);
    format->m_bitCount = static_cast<uint16_t>(bitCount);
    // The colour rows follow the 40-byte header and the copied table.
    format->m_colorBits = reinterpret_cast<BYTE*>(header) + 40 + table;
    if (mask)
        format->m_mask = format->m_colorBits + colorRows; // also right for top-down rows
    // The block comes zeroed, so `zero` asks for nothing more.
    return format;
}

CImageFormat* CopyImageFormatBits(const CImageFormat* source, bool withMask, bool copyBits) {
    const RasterRows sourceRows = GetColorRows(source);
    if (!sourceRows.Valid())
        return nullptr;
    CImageFormat* format =
        CreateImageFormatLike(source, withMask && source->m_mask, source->m_width, source->m_height, false);
    if (!format || !copyBits)
        return format;
    const RasterRows rows = GetColorRows(format);
    if (!rows.Valid()) {
        delete format;
        return nullptr;
    }
    // Both records share order and width, so CopyRows takes its single-copy path.
    CopyRows(rows, sourceRows);
    const RasterRows sourceMask = GetMaskRows(source);
    const RasterRows mask = GetMaskRows(format);
    // When either mask view is not valid, the new mask stays zeroed.
    if (sourceMask.Valid() && mask.Valid())
        CopyRows(mask, sourceMask);
    return format;
}

CImageFormat* DuplicateImageFormat(const CImageFormat* source) {
    if (!source)
        return nullptr;
    return new (std::nothrow) CImageFormat(*source);
}

bool CopyColorTable(CImageFormat* dest, const CImageFormat* source) {
    if (!dest || !source || !dest->m_header || !source->m_header || dest->m_bitCount != source->m_bitCount)
        return false;
    // Depths above 8 bits have no table to copy and count as success.
    if (dest->m_bitCount > 8)
        return true;
    // Each table starts right after its header, biSize bytes in.
    const int64_t destOffset = dest->m_header->biSize;
    const int64_t sourceOffset = source->m_header->biSize;
    int64_t bytes = std::min(GetDibColorTableSize(dest->m_header), GetDibColorTableSize(source->m_header));
    // Never past either block, whatever the headers claim.
    bytes = std::min(bytes, static_cast<int64_t>(dest->m_blockSize) - destOffset);
    bytes = std::min(bytes, static_cast<int64_t>(source->m_blockSize) - sourceOffset);
    // When a header claims more than its block, bytes is 0 or less and nothing is copied, yet true
    // is returned.
    if (bytes > 0)
        std::memmove(reinterpret_cast<BYTE*>(dest->m_header) + destOffset,
                     reinterpret_cast<const BYTE*>(source->m_header) + sourceOffset, static_cast<size_t>(bytes));
    return true;
}

bool CopyXorBits(CImageFormat* dest, const CImageFormat* source) {
    const RasterRows destRows = GetColorRows(dest);
    const RasterRows sourceRows = GetColorRows(source);
    // Width, height and depth must match; storage orders may differ, which CopyRows handles.
    if (!destRows.Valid() || !sourceRows.Valid() || destRows.bitCount != sourceRows.bitCount ||
        destRows.width != sourceRows.width || destRows.height != sourceRows.height)
        return false;
    CopyRows(destRows, sourceRows);
    return true;
}

bool CopyAndMask(CImageFormat* dest, const CImageFormat* source) {
    const RasterRows destMask = GetMaskRows(dest);
    const RasterRows sourceMask = GetMaskRows(source);
    // Only the mask sizes are compared; the colour depths may differ.
    if (!destMask.Valid() || !sourceMask.Valid() || destMask.width != sourceMask.width ||
        destMask.height != sourceMask.height)
        return false;
    CopyRows(destMask, sourceMask);
    return true;
}

// --- Row order and channel layout ------------------------------------------------------------------

bool NormalizeRowsBottomUp(CImageFormat* format) {
    // Only 32-bit records are normalized.
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    if (rows.bottomUp)
        return true;
    const RasterRows mask = GetMaskRows(format);
    // A mask pointer that gives no valid view stops the change before any row moves, so colour and
    // mask rows never end up in different orders.
    if (format->m_mask && !mask.Valid())
        return false;
    // Reversing the storage and flipping biHeight's sign together leave the picture as it was.
    ReverseRows(rows);
    if (mask.Valid())
        ReverseRows(mask);
    format->m_height = rows.height;
    format->m_header->biHeight = -format->m_header->biHeight;
    return true;
}

void UnpackBitfieldPixels(const BYTE* from, uint32_t* to, size_t count, const uint32_t masks[4]) {
    if (!from || !to || !masks)
        return;
    // A colour mask of 0 reads the low byte; without an alpha mask the pixels carry no alpha: they are opaque.
    BitfieldChannel red, green, blue, alpha;
    // 0xFF gives shift 0 and max 255, so a missing colour mask takes the low byte as it is.
    SetChannelMask(&red, masks[0] ? masks[0] : 0xFFu);
    SetChannelMask(&green, masks[1] ? masks[1] : 0xFFu);
    SetChannelMask(&blue, masks[2] ? masks[2] : 0xFFu);
    SetChannelMask(&alpha, masks[3]);
    // memcpy reads each 4-byte pixel whatever the alignment of from.
    for (size_t i = 0; i < count; ++i, from += 4) {
        uint32_t p;
        std::memcpy(&p, from, 4);
        const uint32_t a = masks[3] ? ReadChannel(p, alpha) : 0xFFu;
        // With red mask 0x3FF00000 the channel has shift 20 and max 1023; a red value of 512
        // becomes (512 x 255 + 511) / 1023 = 128.
        to[i] = ReadChannel(p, blue) | ReadChannel(p, green) << 8 | ReadChannel(p, red) << 16 | a << 24;
    }
}

void ReorderBitfields32(CImageFormat* format) {
    const RasterRows rows = GetColorRows(format, 32);
    // Only 32-bit BI_BITFIELDS records are unpacked; any other record is left alone.
    if (!rows.Valid() || format->m_header->biCompression != BI_BITFIELDS)
        return;
    // The red, green, blue and alpha masks follow the first 40 header bytes: inside a larger header, or in
    // the colour table of a 40-byte one. Only words that lie before the colour rows are masks.
    const BYTE* maskStart = reinterpret_cast<const BYTE*>(format->m_header) + 40;
    // With a 40-byte header and 12 bytes of masks before the rows, three masks are read and alpha
    // stays 0, so the pixels come out opaque.
    const ptrdiff_t maskBytes = rows.bits - maskStart;
    uint32_t masks[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && (i + 1) * 4 <= maskBytes; ++i)
        std::memcpy(&masks[i], maskStart + 4 * i, 4);
    const RasterRows mask = GetMaskRows(format);
    // The new record has the same size and gets a mask only when the old one has a valid one.
    CImageFormat* result = CreateImageFormat(rows.width, rows.height, 32, mask.Valid());
    if (!result)
        return;
    const RasterRows out = GetColorRows(result, 32);
    // Storage order is kept pixel for pixel; biHeight is restored below, so the picture is unchanged.
    const size_t count = static_cast<size_t>(rows.width) * static_cast<size_t>(rows.height);
    UnpackBitfieldPixels(rows.bits, reinterpret_cast<uint32_t*>(out.bits), count, masks);
    if (mask.Valid())
        std::memcpy(result->m_mask, mask.bits, static_cast<size_t>(mask.stride) * static_cast<size_t>(mask.height));
    // Saved before TakeFormat replaces the header.
    const LONG biHeight = format->m_header->biHeight;
    // format takes over result's block and result itself is deleted.
    TakeFormat(format, result);
    format->m_header->biHeight = biHeight;
}

// Unlike NormalizeRowsBottomUp this takes any depth, goes either way and leaves m_height as it is.
bool ToggleRowOrder(CImageFormat* format) {
    const RasterRows rows = GetColorRows(format);
    if (!rows.Valid())
        return false;
    const RasterRows mask = GetMaskRows(format);
    if (format->m_mask && !mask.Valid())
        return false;
    ReverseRows(rows);
    if (mask.Valid())
        ReverseRows(mask);
    // Flipping the sign with the rows reversed keeps the picture unchanged.
    format->m_header->biHeight = -format->m_header->biHeight;
    return true;
}
