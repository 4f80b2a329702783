/*
 * Manages one image block laid out as a 40-byte header copy, then the palette at 4 bytes per
 * entry, then bottom-up pixel rows padded to 4 bytes, with m_pixels pointing at the rows. Create
 * sizes and zero-fills a new block from the width, the height and a depth rounded up to 1, 4, 8 or
 * 24 bits, and copying and building from rows go through it. An image either owns its block, alpha
 * plane, selection mask and layers, or is a view made by ShareFrom, with m_sharedSource set.
 * Destroy, Create and CopyFrom refuse on a view, so shared memory is freed only by its owner. The
 * DPI setters keep the DPI and pixels-per-metre values in step.
 */
#include "codec/CodecImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr uint32_t kHeaderSize = sizeof(BITMAPINFOHEADER);
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the image block starts with a 40-byte header");
static_assert(sizeof(RGBQUAD) == 4, "palette entries are 4 bytes");

// No block of 2 GB or more can exist in the 32-bit program; a 64-bit build refuses the same sizes.
constexpr uint64_t kLargestBlock = 0x7FFFFFFF;

// Heap blocks of the image; null when the size cannot be represented or allocated.
BYTE* AllocateBytes(uint64_t size)
{
    // Zero and anything above kLargestBlock give null instead of an empty or truncated allocation,
    // so the cast to size_t keeps its value on 32-bit builds too.
    if (size == 0 || size > kLargestBlock)
        return nullptr;
    return new (std::nothrow) BYTE[static_cast<size_t>(size)];
}

// Values outside LONG's range saturate at its ends, because converting an out-of-range double to
// an integer is undefined.
LONG ClampToLong(double value)
{
    if (value >= static_cast<double>(std::numeric_limits<LONG>::max()))
        return std::numeric_limits<LONG>::max();
    if (value <= static_cast<double>(std::numeric_limits<LONG>::min()))
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(value);
}

// Rounds half up: 96 dpi gives floor(3779.53 + 0.5) = 3780 pixels per metre.
LONG DpiToPixelsPerMetre(int32_t dpi)
{
    return ClampToLong(std::floor(dpi * 10000.0 / 254.0 + 0.5));
}

int32_t PixelsPerMetreToDpi(int32_t pixelsPerMetre)
{
    // The inverse with the same rounding: 3780 gives floor(96.012 + 0.5) = 96, so 96 dpi survives
    // a round trip.
    return ClampToLong(std::floor(pixelsPerMetre * 254.0 / 10000.0 + 0.5));
}

} // namespace

CCodecImage::CCodecImage(uint32_t formatId)
{
    InitMembers(formatId);
}

CCodecImage::CCodecImage(int32_t width, int32_t height, uint32_t bitCount, uint32_t formatId)
{
    InitMembers(formatId);
    // A failed Create leaves an empty image, which IsValid reports.
    Create(width, height, bitCount, formatId);
}

CCodecImage::CCodecImage(const CCodecImage& source, bool pixels, bool selection, bool alpha)
{
    InitMembers(source.GetFormatId());
    // CopyFrom's result is not kept: a block that could not be made shows as IsValid false, and a
    // plane that could not be allocated is simply absent.
    CopyFrom(source, pixels, selection, alpha);
}

CCodecImage::~CCodecImage()
{
    // For a view, Destroy returns false and frees nothing, so the source's memory stays intact.
    Destroy();
}

void CCodecImage::ClearHeaderAndInfo()
{
    // Only the header and info are zeroed; the pointers keep their values, so callers must free or
    // hand them over separately.
    std::memset(&m_header, 0, sizeof(m_header));
    std::memset(&m_info, 0, sizeof(m_info));
}

void CCodecImage::InitMembers(uint32_t formatId)
{
    // Pointers are nulled first, so a later Destroy on a fresh image frees nothing.
    m_block = nullptr;
    m_pixels = nullptr;
    m_sharedSource = nullptr;
    m_layerCount = 0;
    m_selection = nullptr;
    m_alpha = nullptr;
    m_layers = nullptr;
    ClearHeaderAndInfo();
    m_info.formatId = formatId;
    // -1 means no transparent entry; MoveTransparentIndexToZero treats every value of 0 or below
    // as nothing to move.
    m_info.transparentIndex = -1;
    m_info.quality = 90;
    m_info.alphaMaximum = 255;
    m_info.drawingEnabled = true;
    SetHorizontalDpi(96);
    SetVerticalDpi(96);
}

bool CCodecImage::Destroy()
{
    // A view returns before touching any pointer, so it keeps pointing at the source's blocks.
    if (m_sharedSource)
        return false;
    if (m_layers) {
        // Each layer is an image owned by this one and deleted with it; the pointer array is freed
        // afterwards.
        for (int32_t i = 0; i < m_layerCount; ++i)
            delete m_layers[i];
        delete[] m_layers;
    }
    delete[] m_selection;
    delete[] m_alpha;
    delete[] m_block;
    // Pointers are nulled so a second Destroy, or the destructor after an explicit Destroy, frees
    // nothing twice.
    m_layers = nullptr;
    m_layerCount = 0;
    m_selection = nullptr;
    m_alpha = nullptr;
    m_block = nullptr;
    m_pixels = nullptr;
    return true;
}

BYTE* CCodecImage::Create(int32_t width, int32_t height, uint32_t bitCount, uint32_t formatId)
{
    // The old block is freed before the size is checked, so a rejected size also leaves the image
    // empty.
    if (!Destroy())
        return nullptr;
    if (width <= 0 || height <= 0) {
        SetLastErrorText("CCodecImage::Create invalid size");
        return nullptr;
    }

    uint32_t bits;
    // Depths round up to a supported one: 2 becomes 4, 5 to 8 become 8, and anything above 8, 16
    // and 32 included, becomes 24.
    if (bitCount <= 1)
        bits = 1;
    else if (bitCount <= 4)
        bits = 4;
    else if (bitCount <= 8)
        bits = 8;
    else
        bits = 24;

    if (!CodecSizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height), bits)) {
        SetLastErrorText("CODEC_MAX_MEMORY exceeded");
        return nullptr;
    }

    // Palette images get the full 2^bits entries (2, 16 or 256); 24-bit images have none.
    const uint32_t colorsUsed = bits == 24 ? 0 : (1u << bits);
    // Bytes per row, padded to a multiple of 4: 5 pixels at 4 bits give (20 + 31) / 32 * 4 = 4,
    // and 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12.
    const uint64_t rowWidth = (static_cast<uint64_t>(bits) * static_cast<uint64_t>(width) + 31) / 32 * 4;
    const uint64_t imageSize = rowWidth * static_cast<uint64_t>(height);
    const uint64_t paletteBytes = static_cast<uint64_t>(colorsUsed) * 4;
    const uint64_t blockSize = kHeaderSize + paletteBytes + imageSize;

    // Header and info are filled before allocation, so after an allocation failure they still
    // describe the requested size while m_block stays null.
    m_info.rowWidth = static_cast<uint32_t>(std::min<uint64_t>(rowWidth, UINT32_MAX));
    m_info.formatId = formatId;
    m_header.biSize = kHeaderSize;
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biPlanes = 1;
    m_header.biBitCount = static_cast<WORD>(bits);
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = static_cast<DWORD>(std::min<uint64_t>(imageSize, UINT32_MAX));
    m_header.biClrUsed = colorsUsed;
    m_header.biClrImportant = 0;
    InvalidateNearestColor();

    // An image of more than UINT32_MAX bytes cannot be described by biSizeImage, so it is treated
    // as an allocation failure.
    BYTE* block = imageSize > UINT32_MAX ? nullptr : AllocateBytes(blockSize);
    if (!block) {
        SetLastErrorText("CCodecImage::Create can't allocate memory");
        return nullptr;
    }
    // Cleared whole, so pixels no decoder step writes are black rather than old heap contents.
    std::memset(block, 0, static_cast<size_t>(blockSize));
    // The block's first 40 bytes mirror m_header for GDI; a later header change must be copied in
    // again, as CopyFrom does.
    std::memcpy(block, &m_header, kHeaderSize);
    m_block = block;
    // For 8 bits the pixels start at block + 40 + 1024.
    m_pixels = block + kHeaderSize + paletteBytes;
    return m_block;
}

bool CCodecImage::CopyFrom(const CCodecImage& source, bool pixels, bool selection, bool alpha)
{
    if (&source == this)
        return true;
    if (m_sharedSource)
        return false;
    // The source's info (error text, transparency, options) comes first; Create then changes only
    // its row width, its format id and the nearest-colour flag.
    m_info = source.m_info;
    if (!Create(source.GetWidth(), source.GetHeight(), source.GetBitCount(), source.GetFormatId()))
        return false;
    // Create leaves this image's old resolution in the header, so the source's values are copied
    // and the block's header copy is refreshed.
    m_header.biXPelsPerMeter = source.m_header.biXPelsPerMeter;
    m_header.biYPelsPerMeter = source.m_header.biYPelsPerMeter;
    m_header.biClrImportant = source.m_header.biClrImportant;
    std::memcpy(m_block, &m_header, kHeaderSize);

    if (pixels && source.m_block) {
        // Palette and rows are contiguous in both blocks, which have the same width, height and
        // depth, so one copy takes both.
        std::memcpy(m_block + kHeaderSize, source.m_block + kHeaderSize,
                    static_cast<size_t>(GetPaletteByteSize()) + m_header.biSizeImage);
    } else if (const RGBQUAD* palette = source.GetPaletteData()) {
        // Without pixels the palette is still taken, so indexes drawn later mean the same colours;
        // at most 256 entries are copied.
        SetPaletteEntries(palette, std::min<uint32_t>(source.GetColorsUsed(), 256));
    }

    bool complete = true;
    // Selection and alpha planes hold one byte per pixel, width * height bytes.
    const size_t planeSize = PixelCount();
    if (selection && source.m_selection) {
        m_selection = AllocateBytes(planeSize);
        // A plane that cannot be allocated stays null and makes the result false, but the image
        // block already copied is kept.
        if (m_selection)
            std::memcpy(m_selection, source.m_selection, planeSize);
        else
            complete = false;
    }
    if (alpha && source.m_alpha) {
        m_alpha = AllocateBytes(planeSize);
        if (m_alpha)
            std::memcpy(m_alpha, source.m_alpha, planeSize);
        else
            complete = false;
    }
    return complete;
}

void CCodecImage::Assign(const CCodecImage& source)
{
    if (&source != this)
        CopyFrom(source, true, true, true);
}

void CCodecImage::CopyInfoFrom(const CCodecImage& source)
{
    // Once a block exists, copying would replace rowWidth with the source's, and GetRowBits would
    // then step by the wrong width.
    if (!m_block && &source != this)
        m_info = source.m_info;
}

bool CCodecImage::TakeOver(CCodecImage& source)
{
    if (&source == this)
        return true;
    // A view's blocks belong to another image; taking them would free them twice.
    if (source.m_sharedSource)
        return false;
    // Fails when this image is a view, before anything has moved.
    if (!Destroy())
        return false;
    m_header = source.m_header;
    m_info = source.m_info;
    m_block = source.m_block;
    m_pixels = source.m_pixels;
    m_selection = source.m_selection;
    m_alpha = source.m_alpha;
    m_layers = source.m_layers;
    m_layerCount = source.m_layerCount;

    // Source gives up its pointers rather than keeping copies, so each block has exactly one owner
    // and source's Destroy later frees nothing.
    source.ClearHeaderAndInfo();
    source.m_block = nullptr;
    source.m_pixels = nullptr;
    source.m_selection = nullptr;
    source.m_alpha = nullptr;
    source.m_layers = nullptr;
    source.m_layerCount = 0;
    return true;
}

void CCodecImage::ShareFrom(CCodecImage& source)
{
    if (&source == this)
        return;
    // What this image owns goes first; a view owns nothing.
    Destroy();
    m_header = source.m_header;
    m_info = source.m_info;
    m_block = source.m_block;
    m_pixels = source.m_pixels;
    m_selection = source.m_selection;
    m_alpha = source.m_alpha;
    m_layers = source.m_layers;
    m_layerCount = source.m_layerCount;
    // The view holds the source's pointers, not copies, so the source must keep its block for as
    // long as the view is used.
    m_sharedSource = &source;
}

void CCodecImage::Clear(uint8_t value)
{
    // Every byte of the rows is filled, padding included: a palette index pattern for palette
    // images, a grey level per channel for 24 bits; the palette and alpha are left alone.
    if (m_block)
        std::memset(m_pixels, value, m_header.biSizeImage);
}

bool CCodecImage::CreateFromPixelArray(const BYTE* bytes, int32_t width, int32_t height, uint32_t bits,
                                       uint32_t bytesPerLine, bool flip)
{
    if (!bytes || height <= 0)
        return false;
    // Rows are read as pointers into the one array; the array is height * bytesPerLine bytes.
    const BYTE** rows = new (std::nothrow) const BYTE*[static_cast<size_t>(height)];
    if (!rows)
        return false;
    for (int32_t i = 0; i < height; ++i)
        rows[i] = bytes + static_cast<size_t>(i) * bytesPerLine;
    // The row table is freed whether the creation succeeds or fails.
    const bool created = CreateFromRows(rows, width, height, bits, bytesPerLine, flip);
    delete[] rows;
    return created;
}

bool CCodecImage::CreateFromRows(const BYTE* const* rows, int32_t width, int32_t height, uint32_t bits,
                                 uint32_t bytesPerLine, bool flip)
{
    if (!rows)
        return false;
    // 32 bits is accepted although Create makes no 32-bit block: it makes a 24-bit image plus an
    // alpha plane.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    if (!Create(width, height, bits, 0))
        return false;
    // Raw rows carry indexes but no colours, so palette images start with a grey ramp.
    if (bits < 24)
        SetGreyPalette();
    if (bits == 32 && !CreateAlphaPlane())
        return false;

    for (int32_t i = 0; i < height; ++i) {
        const BYTE* source = rows[i];
        // A null row is skipped and stays black, as Create zeroed it.
        if (!source)
            continue;
        // With flip, input row i goes to row height-1-i: for height 3, input 0 lands on row 2, the
        // top, which suits rows given top first.
        const int32_t row = flip ? height - 1 - i : i;
        BYTE* destination = GetRowBits(static_cast<uint32_t>(row));
        if (bits == 32) {
            // Copies the first three bytes of each 4-byte pixel in order and puts the fourth into
            // the alpha plane at row * width + x; at most bytesPerLine / 4 pixels are read.
            const int32_t columns = static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(width),
                                                                            bytesPerLine / 4));
            for (int32_t x = 0; x < columns; ++x) {
                destination[3 * x] = source[4 * x];
                destination[3 * x + 1] = source[4 * x + 1];
                destination[3 * x + 2] = source[4 * x + 2];
                m_alpha[static_cast<size_t>(row) * static_cast<size_t>(width) + x] = source[4 * x + 3];
            }
        } else {
            // Copies the shorter of the padded row width and the input line; the rest of the row
            // stays zero.
            std::memcpy(destination, source, std::min(m_info.rowWidth, bytesPerLine));
        }
    }
    return true;
}

uint32_t CCodecImage::GetPaletteByteSize() const
{
    return m_header.biClrUsed * 4;
}

// Packed DIB size as held in the block; CBmpCodec adds 14 for the file header.
uint32_t CCodecImage::GetDibSize() const
{
    return kHeaderSize + m_header.biSizeImage + GetPaletteByteSize();
}

BYTE* CCodecImage::GetRowBits(uint32_t row) const
{
    // row is unsigned, so a negative index cast by a caller wraps to a large value and fails the
    // same bound.
    if (!m_block || m_header.biHeight <= 0 || row >= static_cast<uint32_t>(m_header.biHeight))
        return nullptr;
    return m_pixels + static_cast<size_t>(row) * m_info.rowWidth;
}

bool CCodecImage::ContainsPoint(int32_t x, int32_t y) const
{
    return x >= 0 && x < m_header.biWidth && y >= 0 && y < m_header.biHeight;
}

int CCodecImage::GetColorKind() const
{
    if (m_alpha)
        return 4;
    return m_header.biBitCount <= 8 ? 1 : 2;
}

const char* CCodecImage::GetVersionText()
{
    return "CCodecImage 5.99a";
}

void CCodecImage::SetLastErrorText(const char* text)
{
    if (!text) {
        m_info.lastError[0] = '\0';
        return;
    }
    // Texts from libraries are cut to fit; the text may overlap this buffer.
    const size_t length = strnlen(text, CODEC_ERROR_TEXT_SIZE - 1);
    std::memmove(m_info.lastError, text, length);
    // length is at most CODEC_ERROR_TEXT_SIZE - 1, so the terminator stays inside the buffer.
    m_info.lastError[length] = '\0';
}

void CCodecImage::SetHorizontalDpi(int32_t dpi)
{
    m_info.horizontalDpi = dpi;
    m_header.biXPelsPerMeter = DpiToPixelsPerMetre(dpi);
}

void CCodecImage::SetVerticalDpi(int32_t dpi)
{
    m_info.verticalDpi = dpi;
    m_header.biYPelsPerMeter = DpiToPixelsPerMetre(dpi);
}

void CCodecImage::SetPixelsPerMetre(int32_t horizontal, int32_t vertical)
{
    m_header.biXPelsPerMeter = horizontal;
    m_header.biYPelsPerMeter = vertical;
    // The pixels-per-metre values are stored exactly; the DPI is rounded, so 3780 becomes 96.
    m_info.horizontalDpi = PixelsPerMetreToDpi(horizontal);
    m_info.verticalDpi = PixelsPerMetreToDpi(vertical);
}

bool CCodecImage::SetHeaderDimensions(int32_t width, int32_t height)
{
    if (m_block)
        return false;
    m_header.biWidth = width;
    m_header.biHeight = height;
    return true;
}

void CCodecImage::SetUserFlags(uint32_t flags, bool keepOnlyUserBits)
{
    // Keeping only user bits drops the upper 16: 0x12345678 is stored as 0x5678.
    m_info.userFlags = keepOnlyUserBits ? (flags & 0xFFFF) : flags;
}

size_t CCodecImage::PixelCount() const
{
    // A non-positive size gives 0, and AllocateBytes refuses a size of 0, so no plane is made.
    if (m_header.biWidth <= 0 || m_header.biHeight <= 0)
        return 0;
    // An image block exists only when its pixel rows fit in memory, and they are at least one byte per
    // eight pixels; the planes are bounded by the 64-bit product anyway.
    const uint64_t count = static_cast<uint64_t>(m_header.biWidth) * static_cast<uint64_t>(m_header.biHeight);
    return count > std::numeric_limits<size_t>::max() ? 0 : static_cast<size_t>(count);
}
