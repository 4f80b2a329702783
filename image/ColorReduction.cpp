#include "image/ColorReduction.h"

#include "image/Argb.h"
#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/Dither.h"
#include "image/GdiHolders.h"
#include "image/Octree.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;
using PaletteHolder = GdiObject<HPALETTE>;

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kRgb = 0x00FFFFFFu;

inline uint32_t Alpha(uint32_t p) { return p >> 24; }

inline bool MaskBit(const BYTE* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Replaces `target` by `result` as an assignment would, handing the block over instead of copying it, so
// that nothing can fail once the result is built.
void Adopt(CImageFormat* target, FormatPtr result) {
    target->Free();
    target->m_width = result->m_width;
    target->m_height = result->m_height;
    target->m_colorCount = result->m_colorCount;
    target->m_bitCount = result->m_bitCount;
    target->m_hotSpotX = result->m_hotSpotX;
    target->m_hotSpotY = result->m_hotSpotY;
    target->m_blockSize = result->m_blockSize;
    target->m_block = result->m_block;
    target->m_header = result->m_header;
    target->m_colorBits = result->m_colorBits;
    target->m_mask = result->m_mask;
    result->m_block = nullptr;
    result->m_header = nullptr;
    result->m_colorBits = nullptr;
    result->m_mask = nullptr;
}

// The colour table of a palettised format as opaque 32-bit pixels. It follows the header's own size (a
// file's header may be larger than 40 bytes) and is cut at the colour bits and at the depth's 2, 16 or 256
// entries, so a damaged count never reads past the table. Returns the number of entries.
int ReadColorTable(const CImageFormat* format, uint32_t table[256]) {
    const BITMAPINFOHEADER* header = format->m_header;
    const int forBits = GetPaletteColorsForBits(header->biBitCount);
    const BYTE* start = reinterpret_cast<const BYTE*>(header) + header->biSize;
    if (forBits == 0 || header->biSize < sizeof(BITMAPINFOHEADER) || format->m_colorBits < start)
        return 0;
    const int room = static_cast<int>(std::min<ptrdiff_t>((format->m_colorBits - start) / 4, 256));
    const int count = std::min({GetDibPaletteColors(header), forBits, room});
    for (int i = 0; i < count; ++i)
        table[i] = MakeBgra(start[4 * i + 2], start[4 * i + 1], start[4 * i], 255);
    return count;
}

// The screen and inverse indexes of a palette as the screen shows them; an index the palette cannot give
// falls back to the other one, so a packed index never points past the palette.
void ScreenAndInverseIndexes(HPALETTE palette, int count, int* screenIndex, int* inverseIndex) {
    ScreenDcHolder screen;
    int si = -1;
    int ii = -1;
    FindNearestPaletteColors(screen.get(), palette, nullptr, nullptr, &si, &ii);
    if (si < 0 || si >= count)
        si = 0;
    if (ii < 0 || ii >= count)
        ii = si;
    *screenIndex = si;
    *inverseIndex = ii;
}

// Nearest palette entry by squared distance in red, green and blue, the lowest index among equals, as
// GetNearestPaletteIndex chooses. The colour cube is cut into 16 x 16 x 16 cells; a cell's candidates are
// the entries whose nearest point of the cell is no farther than the best farthest point of any entry, so
// an entry left out can neither be nearest nor tie. Cells are built on first use; a small direct-mapped
// cache serves repeated colours.
class NearestColorTable {
public:
    // Takes the first `limit` entries of the palette; false when it has none or memory runs out.
    bool Init(HPALETTE palette, int limit) {
        const int count = palette ? std::min<int>(GetPaletteEntries(palette, 0, 0, nullptr), limit) : 0;
        if (count <= 0)
            return false;
        PALETTEENTRY entries[256];
        if (GetPaletteEntries(palette, 0, static_cast<UINT>(count), entries) != static_cast<UINT>(count))
            return false;
        m_count = count;
        for (int i = 0; i < count; ++i) {
            m_red[i] = entries[i].peRed;
            m_green[i] = entries[i].peGreen;
            m_blue[i] = entries[i].peBlue;
        }
        try {
            m_cellStart.assign(kCells, -1);
            m_cellCount.assign(kCells, 0);
            m_cacheKey.assign(kCacheSize, 0);
            m_cacheIndex.assign(kCacheSize, 0);
            m_candidates.reserve(static_cast<size_t>(count) * 16);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    int Count() const { return m_count; }

    // The entry nearest to the colour of a 32-bit pixel (its alpha is ignored).
    int Nearest(uint32_t pixel) {
        const uint32_t rgb = pixel & kRgb;
        const uint32_t slot = (rgb ^ (rgb >> 11) ^ (rgb >> 19)) & (kCacheSize - 1);
        const uint32_t key = rgb | kOpaque; // 0 marks an empty slot
        if (m_cacheKey[slot] == key)
            return m_cacheIndex[slot];
        const int red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
        const int cell = (red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4);
        int best = 0;
        if (m_cellStart[cell] < 0 && !BuildCell(cell)) {
            best = Search(red, green, blue, nullptr, m_count);
        } else {
            best = Search(red, green, blue, m_candidates.data() + m_cellStart[cell], m_cellCount[cell]);
        }
        m_cacheKey[slot] = key;
        m_cacheIndex[slot] = static_cast<BYTE>(best);
        return best;
    }

private:
    static const int kCells = 4096;
    static const uint32_t kCacheSize = 4096;

    // Searches the listed entries (all when `list` is null), in ascending index order.
    int Search(int red, int green, int blue, const BYTE* list, int n) const {
        int best = list ? list[0] : 0;
        int bestDistance = INT32_MAX;
        for (int k = 0; k < n; ++k) {
            const int i = list ? list[k] : k;
            const int dr = m_red[i] - red, dg = m_green[i] - green, db = m_blue[i] - blue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
                if (d == 0)
                    break;
            }
        }
        return best;
    }

    static int Near(int v, int lo) { return v < lo ? lo - v : (v > lo + 15 ? v - lo - 15 : 0); }
    static int Far(int v, int lo) { return std::max(v - lo, lo + 15 - v); }

    bool BuildCell(int cell) {
        const int lr = (cell >> 8) << 4, lg = ((cell >> 4) & 15) << 4, lb = (cell & 15) << 4;
        int nearest[256];
        int bound = INT32_MAX;
        for (int i = 0; i < m_count; ++i) {
            const int nr = Near(m_red[i], lr), ng = Near(m_green[i], lg), nb = Near(m_blue[i], lb);
            nearest[i] = nr * nr + ng * ng + nb * nb;
            const int fr = Far(m_red[i], lr), fg = Far(m_green[i], lg), fb = Far(m_blue[i], lb);
            bound = std::min(bound, fr * fr + fg * fg + fb * fb);
        }
        const size_t start = m_candidates.size();
        try {
            for (int i = 0; i < m_count; ++i)
                if (nearest[i] <= bound)
                    m_candidates.push_back(static_cast<BYTE>(i));
        } catch (const std::exception&) {
            m_candidates.resize(start);
            return false;
        }
        m_cellStart[cell] = static_cast<int32_t>(start);
        m_cellCount[cell] = static_cast<int16_t>(m_candidates.size() - start);
        return true;
    }

    int m_count = 0;
    int m_red[256] = {}, m_green[256] = {}, m_blue[256] = {};
    std::vector<int32_t> m_cellStart;
    std::vector<int16_t> m_cellCount;
    std::vector<BYTE> m_candidates;
    std::vector<uint32_t> m_cacheKey;
    std::vector<BYTE> m_cacheIndex;
};

// A new 32-bit format holding a bottom-up 1-, 4-, 8- or 24-bit format, its mask copied; null on failure.
CImageFormat* Expand32(const CImageFormat* format) {
    const RasterRows source = GetColorRows(format);
    if (!source.Valid() || !source.bottomUp)
        return nullptr;
    const int bitCount = source.bitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return nullptr;
    const bool hasMask = format->m_mask != nullptr;
    const RasterRows mask = GetMaskRows(format);
    if (hasMask && (!mask.Valid() || mask.width != source.width || mask.height != source.height))
        return nullptr;

    uint32_t table[256];
    int count = 0;
    int screenIndex = -1;
    if (bitCount <= 8) {
        count = ReadColorTable(format, table);
        if (count < 1)
            return nullptr;
        // Only masked pixels need the screen index; a palette of one entry has no inverse entry to give.
        if (hasMask) {
            ColorList colors;
            try {
                colors.reserve(static_cast<size_t>(count));
            } catch (const std::exception&) {
                return nullptr;
            }
            for (int i = 0; i < count; ++i)
                colors.push_back(BgraToColorref(table[i]));
            PaletteHolder palette(CreatePaletteFromColorList(&colors));
            if (!palette)
                return nullptr;
            int inverseIndex = -1;
            ScreenAndInverseIndexes(palette.get(), count, &screenIndex, &inverseIndex);
        }
    }

    FormatPtr result(CreateImageFormat(source.width, source.height, 32, hasMask));
    const RasterRows out = GetColorRows(result.get(), 32);
    if (!out.Valid() || (hasMask && !CopyAndMask(result.get(), format)))
        return nullptr;

    const bool fullTable = count == (1 << bitCount);
    for (int y = 0; y < out.height; ++y) {
        const BYTE* s = source.Row(y);
        const BYTE* m = hasMask ? mask.Row(y) : nullptr;
        uint32_t* d = out.Row32(y);
        if (bitCount == 24) {
            for (int x = 0; x < out.width; ++x, s += 3) {
                const uint32_t alpha = m && MaskBit(m, x) ? 0u : kOpaque;
                d[x] = alpha | static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[1]) << 8 | s[0];
            }
            continue;
        }
        for (int x = 0; x < out.width; ++x) {
            const int index = GetPackedPixel(s, x, bitCount);
            if (!fullTable && index >= count)
                return nullptr;
            if (m && MaskBit(m, x))
                d[x] = index == screenIndex ? kTransparentPixel : kInversePixel;
            else
                d[x] = table[index];
        }
    }
    return result.release();
}

// A bottom-up maskless copy (colour table and colour rows) of a format with a mask or top-down rows, which
// the quantiser cannot walk; the format itself otherwise. Null when the copy cannot be made.
const CImageFormat* PlainRows(const CImageFormat* format, FormatPtr* holder) {
    if (!format->m_mask && format->m_header->biHeight > 0)
        return format;
    holder->reset(CreateImageFormat(format->m_width, format->m_height, format->m_bitCount, false));
    if (!*holder || !CopyColorTable(holder->get(), format) || !CopyXorBits(holder->get(), format))
        return nullptr;
    return holder->get();
}

// The 8-bit palette of an octree of the pixels of one or two formats.
HPALETTE OctreePalette(const CImageFormat* first, const CImageFormat* second, bool addBlackAndWhite) {
    COctreeQuantizer quantizer(256, 7);
    if (addBlackAndWhite)
        quantizer.AddBlackAndWhite();
    const bool filed = second ? quantizer.ProcessDibPair(first->m_header, second->m_header)
                              : quantizer.ProcessDib(first->m_header);
    if (!filed)
        return CreateDefaultPalette(8);
    RGBQUAD entries[256] = {};
    quantizer.GetPalette(entries, 256);
    if (quantizer.GetColorCount() == 1) {
        // One colour: the default palette, with that colour in entry 0 unless it is there already.
        ColorList colors;
        if (!GetDefaultColors(8, &colors) || colors.empty())
            return nullptr;
        const COLORREF only = RGB(entries[0].rgbRed, entries[0].rgbGreen, entries[0].rgbBlue);
        if (std::find(colors.begin(), colors.end(), only) == colors.end())
            colors[0] = only;
        return CreatePaletteFromColors(&colors, 8);
    }
    uint32_t pixels[256];
    for (int i = 0; i < 256; ++i)
        pixels[i] = MakeBgra(entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue, 0);
    return CreatePaletteFromPixels(pixels, 256);
}

// Opacity threshold and flattening of 32-bit rows in place.
void FlattenRows(const RasterRows& rows, COLORREF color, bool keepTransparent, BYTE threshold) {
    for (int y = 0; y < rows.height; ++y) {
        uint32_t* p = rows.Row32(y);
        for (int x = 0; x < rows.width; ++x) {
            const uint32_t alpha = Alpha(p[x]);
            if (keepTransparent) {
                if (alpha == 0)
                    continue;
                if (alpha < threshold) {
                    p[x] = kTransparentPixel;
                    continue;
                }
            } else if (alpha < threshold) {
                p[x] &= kRgb;
                continue;
            }
            if (alpha != 255)
                FlattenPixelOnColor(&p[x], color);
        }
    }
}

// The working image of a conversion: 32 bits, of the format's size, with a mask when it has one. With a
// mask every pixel ends opaque or with alpha 0 (transparent 0 or inverse) and the mask is rebuilt from
// alpha; without one every pixel is opaque.
CImageFormat* MakeWorkingImage(const CImageFormat* format, bool hasMask, bool blend, COLORREF color,
                               BYTE threshold) {
    if (!hasMask) {
        if (blend) {
            CImageFormat* slot = nullptr;
            const bool flattened = UpdateDisplayCopy(&slot, format, color);
            FormatPtr work(slot);
            return flattened ? work.release() : nullptr;
        }
        FormatPtr work(CreateImageFormat(format->m_width, format->m_height, 32, false));
        if (!CopyXorBits(work.get(), format) || !SetAlphaAll(work.get(), 255))
            return nullptr;
        return work.release();
    }

    FormatPtr work(CreateImageFormat(format->m_width, format->m_height, 32, true));
    const RasterRows rows = GetColorRows(work.get(), 32);
    if (!rows.Valid())
        return nullptr;
    if (blend) {
        CImageFormat* slot = nullptr;
        const bool flattened = FlattenWithThreshold(&slot, format, color, true, threshold);
        FormatPtr flat(slot);
        if (!flattened || !CopyXorBits(work.get(), flat.get()))
            return nullptr;
    } else {
        if (!CopyXorBits(work.get(), format))
            return nullptr;
        for (int y = 0; y < rows.height; ++y) {
            uint32_t* p = rows.Row32(y);
            for (int x = 0; x < rows.width; ++x) {
                const uint32_t alpha = Alpha(p[x]);
                // Alpha 0 stays as it is (transparent or inverse), whatever the threshold.
                if (alpha == 0)
                    continue;
                p[x] = alpha < threshold ? kTransparentPixel : (p[x] | kOpaque);
            }
        }
    }
    if (!UpdateAndMaskFromAlpha(work.get()))
        return nullptr;
    return work.release();
}

// Dithers the working image into a new maskless format of the bit count with the palette as its table.
// The error is spread over a copy of the pixels, or over the working image's own when the caller has no
// further use for its colours (`consume`).
CImageFormat* DitherWorkingImage(CImageFormat* work, int bitCount, HPALETTE palette, bool consume) {
    const RasterRows rows = GetColorRows(work, 32);
    FormatPtr target(CreateImageFormat(rows.width, rows.height, bitCount, false));
    if (!rows.Valid() || !target || !rows.bottomUp || !SetDibColorTable(target->m_header, palette))
        return nullptr;
    std::vector<uint32_t> copy;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(rows.bits);
    if (!consume) {
        try {
            copy.resize(static_cast<size_t>(rows.width) * rows.height);
        } catch (const std::exception&) {
            return nullptr;
        }
        // Both are bottom-up with rows of `width` words: the target's row order.
        std::memcpy(copy.data(), rows.bits, copy.size() * 4);
        pixels = copy.data();
    }
    // A palette shorter than the table leaves black entries after it, which the ditherer would take as
    // colours of the palette. While it runs they repeat entry 0, which wins every tie with them.
    const int tableEntries = GetDibPaletteColors(target->m_header);
    const int paletteEntries = std::min<int>(GetPaletteEntries(palette, 0, 0, nullptr), tableEntries);
    BYTE* table = reinterpret_cast<BYTE*>(target->m_header) + target->m_header->biSize;
    for (int i = paletteEntries; i < tableEntries; ++i)
        std::memcpy(table + 4 * i, table, 4);
    const bool dithered = DitherToPalette(target->m_header, pixels);
    if (paletteEntries < tableEntries)
        std::memset(table + 4 * paletteEntries, 0, 4 * static_cast<size_t>(tableEntries - paletteEntries));
    if (!dithered)
        return nullptr;
    return target.release();
}

// Puts the dithered colours into the working image; its alpha-0 pixels stay, as 0 or 0x00FFFFFF.
bool TakeDitheredColors(CImageFormat* work, const CImageFormat* dithered) {
    const RasterRows to = GetColorRows(work, 32);
    const RasterRows from = GetColorRows(dithered);
    uint32_t table[256];
    const int count = from.Valid() ? ReadColorTable(dithered, table) : 0;
    if (!to.Valid() || count < 1 || from.width != to.width || from.height != to.height)
        return false;
    for (int y = 0; y < to.height; ++y) {
        const BYTE* s = from.Row(y);
        uint32_t* d = to.Row32(y);
        for (int x = 0; x < to.width; ++x) {
            if (Alpha(d[x]) == 0) {
                d[x] = d[x] == kTransparentPixel ? kTransparentPixel : kInversePixel;
                continue;
            }
            const int index = GetPackedPixel(s, x, from.bitCount);
            d[x] = index < count ? table[index] : kOpaque;
        }
    }
    return true;
}

// Maps the working image to a new format of the bit count; at 8 bits or fewer the palette is its table.
CImageFormat* MapWorkingImage(const CImageFormat* work, int bitCount, HPALETTE palette) {
    const RasterRows source = GetColorRows(work, 32);
    const bool hasMask = work->m_mask != nullptr;
    FormatPtr result(CreateImageFormat(source.width, source.height, bitCount, hasMask));
    const RasterRows out = GetColorRows(result.get(), bitCount);
    if (!source.Valid() || !out.Valid() || (hasMask && !CopyAndMask(result.get(), work)))
        return nullptr;

    if (bitCount == 24) {
        for (int y = 0; y < out.height; ++y) {
            const uint32_t* s = source.Row32(y);
            BYTE* d = out.Row(y);
            for (int x = 0; x < out.width; ++x, d += 3) {
                d[0] = static_cast<BYTE>(s[x]);
                d[1] = static_cast<BYTE>(s[x] >> 8);
                d[2] = static_cast<BYTE>(s[x] >> 16);
            }
        }
        return result.release();
    }

    // A palette longer than the depth can index gives only the entries the colour table holds.
    const int depthColors = 1 << bitCount;
    const int paletteCount = GetPaletteEntries(palette, 0, 0, nullptr);
    PaletteHolder cut;
    HPALETTE table = palette;
    if (paletteCount > depthColors) {
        try {
            ColorList colors(static_cast<size_t>(depthColors));
            for (int i = 0; i < depthColors; ++i)
                colors[static_cast<size_t>(i)] = GetPaletteColor(palette, i);
            cut.reset(CreatePaletteFromColorList(&colors));
        } catch (const std::exception&) {
            return nullptr;
        }
        table = cut.get();
    }
    NearestColorTable nearest;
    if (!table || !nearest.Init(table, depthColors) || !SetDibColorTable(result->m_header, table))
        return nullptr;
    int screenIndex = 0;
    int inverseIndex = 0;
    if (hasMask)
        ScreenAndInverseIndexes(table, nearest.Count(), &screenIndex, &inverseIndex);

    for (int y = 0; y < out.height; ++y) {
        const uint32_t* s = source.Row32(y);
        BYTE* d = out.Row(y);
        for (int x = 0; x < out.width; ++x) {
            int index;
            if (!hasMask || Alpha(s[x]) == 255)
                index = nearest.Nearest(s[x]);
            else
                index = s[x] == kTransparentPixel ? screenIndex : inverseIndex;
            SetPackedPixel(d, x, bitCount, index);
        }
    }
    return result.release();
}

} // namespace

bool ConvertTo32Bit(CImageFormat* format) {
    if (!format || !format->m_header || !format->m_colorBits || format->m_header->biHeight <= 0)
        return false;
    if (format->m_bitCount == 32)
        return true;
    FormatPtr result(Expand32(format));
    if (!result)
        return false;
    Adopt(format, std::move(result));
    return true;
}

bool ConvertBitDepth(CImageFormat* format, int bitCount, HPALETTE palette, bool dither, bool blend,
                     COLORREF blendColor, BYTE threshold) {
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    if (bitCount == 32)
        return true;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return false;
    const bool hasMask = format->m_mask != nullptr;
    const bool palettised = bitCount <= 8;

    // Dithered without a mask or blending, the working image would differ from the format only in its alpha,
    // which neither the palette nor the dithering looks at: the format's own pixels serve, the dithering
    // refuses before it writes any, and the format is replaced once they are used.
    const bool ownPixels = palettised && dither && !hasMask && !blend && rows.bottomUp;
    FormatPtr work;
    if (!ownPixels) {
        work.reset(MakeWorkingImage(format, hasMask, blend, blendColor, threshold));
        if (!work)
            return false;
    }
    CImageFormat* source = ownPixels ? format : work.get();

    PaletteHolder made;
    if (palettised && !palette) {
        made.reset(CreateReducedPalette(source, bitCount, false, hasMask));
        palette = made.get();
        if (!palette)
            return false;
    }

    if (palettised && dither) {
        // Without a mask the working image is not used again.
        FormatPtr dithered(DitherWorkingImage(source, bitCount, palette, !hasMask));
        if (!dithered)
            return false;
        if (!hasMask) {
            Adopt(format, std::move(dithered));
            return true;
        }
        if (!TakeDitheredColors(work.get(), dithered.get()))
            return false;
    }

    FormatPtr result(MapWorkingImage(work.get(), bitCount, palette));
    if (!result)
        return false;
    Adopt(format, std::move(result));
    return true;
}

HPALETTE CreateReducedPalette(const CImageFormat* format, int bitCount, bool useDefault, bool addBlackAndWhite) {
    if (bitCount > 8)
        return nullptr;
    if (useDefault || !format || !format->m_header)
        return CreateDefaultPalette(bitCount);
    FormatPtr holder;
    const CImageFormat* plain = PlainRows(format, &holder);
    if (!plain)
        return CreateDefaultPalette(bitCount);
    if (bitCount != 8)
        return nullptr;
    return OctreePalette(plain, nullptr, addBlackAndWhite);
}

HPALETTE QuantizeToPalette(const CImageFormat* format, const CImageFormat* second, int bitCount, bool useDefault,
                           bool addBlackAndWhite) {
    if (bitCount > 8 || !format || !format->m_header || !second || !second->m_header)
        return nullptr;
    if (useDefault)
        return CreateDefaultPalette(bitCount);
    FormatPtr firstHolder, secondHolder;
    const CImageFormat* first = PlainRows(format, &firstHolder);
    const CImageFormat* other = PlainRows(second, &secondHolder);
    if (!first || !other)
        return CreateDefaultPalette(bitCount);
    if (bitCount != 8)
        return nullptr;
    return OctreePalette(first, other, addBlackAndWhite);
}

bool FlattenWithThreshold(CImageFormat** slot, const CImageFormat* format, COLORREF color, bool keepTransparent,
                          BYTE threshold) {
    if (!slot || !GetColorRows(format, 32).Valid() || !EnsureSameSizeFormat(slot, format) ||
        !CopyXorBits(*slot, format))
        return false;
    FlattenRows(GetColorRows(*slot, 32), color, keepTransparent, threshold);
    return true;
}

bool RemoveAndMask(CImageFormat* format) {
    if (!GetColorRows(format).Valid())
        return false;
    if (!format->m_mask)
        return true;
    FormatPtr expanded;
    const CImageFormat* source = format;
    if (format->m_bitCount != 32) {
        expanded.reset(Expand32(format));
        if (expanded)
            source = expanded.get();
    }
    FormatPtr copy(CreateImageFormatLike(source, false, source->m_width, source->m_height, false));
    if (!copy || !CopyXorBits(copy.get(), source))
        return false;
    Adopt(format, std::move(copy));
    return true;
}

bool CountColors(const CImageFormat* format, ColorList* colors) {
    if (!colors)
        return false;
    colors->clear();
    const RasterRows rows = GetColorRows(format, 32);
    if (!rows.Valid())
        return false;
    try {
        colors->reserve(static_cast<size_t>(rows.width) * rows.height);
        for (int y = 0; y < rows.height; ++y) {
            const uint32_t* p = rows.Row32(y);
            for (int x = 0; x < rows.width; ++x)
                colors->push_back(BgraToColorref(p[x]));
        }
    } catch (const std::exception&) {
        colors->clear();
        return false;
    }
    std::sort(colors->begin(), colors->end());
    colors->erase(std::unique(colors->begin(), colors->end()), colors->end());
    colors->shrink_to_fit();
    return true;
}
