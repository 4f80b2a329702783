#include "image/Dither.h"

#include "image/RasterEngine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <emmintrin.h>
#include <cstdlib>
#include <exception>

namespace {

inline int Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline int Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline int Blue(uint32_t p) { return p & 0xFF; }

} // namespace

bool CPaletteDitherer::Setup(BITMAPINFOHEADER* header, uint32_t* pixels) {
    if (!header || !pixels)
        return false;
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biWidth < 1 || header->biHeight < 1)
        return false;
    const int bitCount = header->biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8)
        return false;
    // An index must fit the depth: a longer table would hand out indexes the rows cannot hold.
    const uint32_t depthColors = 1u << bitCount;
    if (header->biClrUsed > depthColors)
        return false;
    const int64_t rowBytes = (static_cast<int64_t>(bitCount) * header->biWidth + 31) / 32 * 4;
    const int64_t pixelCount = static_cast<int64_t>(header->biWidth) * header->biHeight;
    if (rowBytes * header->biHeight > INT_MAX || pixelCount > INT_MAX / 4)
        return false;

    const int colorCount = static_cast<int>(header->biClrUsed ? header->biClrUsed : depthColors);
    try {
        m_candidates.clear();
        m_cellStart.assign(kCells, -1);
        m_cellCount.assign(kCells, 0);
    } catch (const std::exception&) {
        return false;
    }

    m_header = header;
    m_pixels = pixels;
    m_width = header->biWidth;
    m_height = header->biHeight;
    m_bitCount = bitCount;
    m_colorCount = colorCount;
    m_rowBytes = static_cast<int>(rowBytes);
    m_colorTable = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<BYTE*>(header) + header->biSize);
    m_bits = reinterpret_cast<BYTE*>(header) + header->biSize + 4 * colorCount;
    m_cacheValid = false;
    try {
        BuildAxisTables();
    } catch (const std::exception&) {
        // Without them every colour is measured against the whole table.
        m_farthest.clear();
        m_nearest.clear();
    }
    return true;
}

void CPaletteDitherer::BuildAxisTables() {
    // Per axis, per cell coordinate and per entry: the squared distance along that axis from the entry
    // to the cell's farthest and to its nearest point.
    const int span = (1 << kCellShift) - 1;
    const size_t perAxis = static_cast<size_t>(kCellsPerAxis) * m_colorCount;
    m_farthest.assign(3 * perAxis, 0);
    m_nearest.assign(3 * perAxis, 0);
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < kCellsPerAxis; ++c) {
            const int lo = c << kCellShift, hi = lo + span;
            int32_t* farRow = &m_farthest[axis * perAxis + static_cast<size_t>(c) * m_colorCount];
            int32_t* nearRow = &m_nearest[axis * perAxis + static_cast<size_t>(c) * m_colorCount];
            for (int i = 0; i < m_colorCount; ++i) {
                const RGBQUAD& e = m_colorTable[i];
                const int v = axis == 0 ? e.rgbRed : (axis == 1 ? e.rgbGreen : e.rgbBlue);
                const int f = std::max(std::abs(v - lo), std::abs(v - hi));
                const int n = v < lo ? lo - v : (v > hi ? v - hi : 0);
                farRow[i] = f * f;
                nearRow[i] = n * n;
            }
        }
}

bool CPaletteDitherer::BuildCell(int cell) {
    if (m_farthest.empty())
        return false;
    const size_t perAxis = static_cast<size_t>(kCellsPerAxis) * m_colorCount;
    const int coord[3] = {cell >> (2 * kCellBits), (cell >> kCellBits) & (kCellsPerAxis - 1), cell & (kCellsPerAxis - 1)};
    const int32_t* farthest[3];
    const int32_t* nearest[3];
    for (int axis = 0; axis < 3; ++axis) {
        farthest[axis] = &m_farthest[axis * perAxis + static_cast<size_t>(coord[axis]) * m_colorCount];
        nearest[axis] = &m_nearest[axis * perAxis + static_cast<size_t>(coord[axis]) * m_colorCount];
    }
    int bound = INT_MAX;
    for (int i = 0; i < m_colorCount; ++i)
        bound = std::min(bound, farthest[0][i] + farthest[1][i] + farthest[2][i]);
    const size_t start = m_candidates.size();
    try {
        for (int i = 0; i < m_colorCount; ++i) {
            if (nearest[0][i] + nearest[1][i] + nearest[2][i] <= bound) {
                const RGBQUAD& e = m_colorTable[i];
                m_candidates.push_back(static_cast<uint32_t>(i) << 24 | static_cast<uint32_t>(e.rgbRed) << 16 |
                                       static_cast<uint32_t>(e.rgbGreen) << 8 | e.rgbBlue);
            }
        }
        // Whole groups of four: the last candidate repeats, which changes no minimum.
        while ((m_candidates.size() - start) % 4 != 0)
            m_candidates.push_back(m_candidates.back());
    } catch (const std::exception&) {
        m_candidates.resize(start);
        return false;
    }
    m_cellStart[cell] = static_cast<int32_t>(start);
    m_cellCount[cell] = static_cast<int16_t>(m_candidates.size() - start);
    return true;
}

BYTE CPaletteDitherer::FindNearestColor(uint32_t pixel) {
    if (m_cacheValid && pixel == m_cacheColor)
        return m_cacheIndex;
    if (m_colorCount == 0)
        return 0; // not set up
    const int red = Red(pixel), green = Green(pixel), blue = Blue(pixel);
    const int cell = (red >> kCellShift) << (2 * kCellBits) | (green >> kCellShift) << kCellBits | (blue >> kCellShift);
    int bestIndex = 0;
    if (m_cellStart[cell] >= 0 || BuildCell(cell)) {
        // The smallest of distance x 256 + index over the cell's candidates, four at a time: the smallest
        // distance, and the lowest index among equal ones, as a search of the whole table in index order
        // finds it (one that stops at a distance of 0 included).
        const uint32_t* list = &m_candidates[static_cast<size_t>(m_cellStart[cell])];
        const int count = m_cellCount[cell];
        const __m128i zero = _mm_setzero_si128();
        const __m128i colour = _mm_set_epi16(0, static_cast<short>(red), static_cast<short>(green),
                                             static_cast<short>(blue), 0, static_cast<short>(red),
                                             static_cast<short>(green), static_cast<short>(blue));
        const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        __m128i best = _mm_set1_epi32(INT_MAX);
        for (int k = 0; k < count; k += 4) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + k));
            const __m128i lo = _mm_and_si128(_mm_sub_epi16(_mm_unpacklo_epi8(c, zero), colour), colourLanes);
            const __m128i hi = _mm_and_si128(_mm_sub_epi16(_mm_unpackhi_epi8(c, zero), colour), colourLanes);
            // Per candidate: blue^2 + green^2 and red^2, then their sum.
            const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(lo, lo)), b = _mm_castsi128_ps(_mm_madd_epi16(hi, hi));
            const __m128i d = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                            _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
            const __m128i keyed = _mm_or_si128(_mm_slli_epi32(d, 8), _mm_srli_epi32(c, 24));
            const __m128i smaller = _mm_cmplt_epi32(keyed, best);
            best = _mm_or_si128(_mm_and_si128(smaller, keyed), _mm_andnot_si128(smaller, best));
        }
        int32_t keys[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(keys), best);
        bestIndex = std::min(std::min(keys[0], keys[1]), std::min(keys[2], keys[3])) & 0xFF;
    } else {
        // Every entry in index order: the first smallest distance wins, and a distance of 0 ends the search.
        int bestDistance = 200000; // above any distance
        for (int index = 0; index < m_colorCount; ++index) {
            const RGBQUAD& e = m_colorTable[index];
            const int dr = e.rgbRed - red, dg = e.rgbGreen - green, db = e.rgbBlue - blue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                bestIndex = index;
                if (d == 0)
                    break;
            }
        }
    }
    m_cacheColor = pixel;
    m_cacheIndex = static_cast<BYTE>(bestIndex);
    m_cacheValid = true;
    return m_cacheIndex;
}

namespace {

// A pixel's blue, green, red and alpha as 16-bit lanes (the upper four lanes 0).
inline __m128i Unpack(uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), _mm_setzero_si128()); }

// The pixel with the shares added to its lanes, each clamped to 0..255 by the saturating pack.
inline void AddShare(uint32_t* p, __m128i share) {
    const __m128i sum = _mm_add_epi16(Unpack(*p), share);
    *p = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}

} // namespace

bool CPaletteDitherer::Run() {
    if (!m_pixels || !m_bits)
        return false;
    // Weights 7 and 2 in the lower and upper lanes, then 4 and 1; the alpha lanes carry no error.
    const __m128i weights72 = _mm_set_epi16(0, 2, 2, 2, 0, 7, 7, 7);
    const __m128i weights41 = _mm_set_epi16(0, 1, 1, 1, 0, 4, 4, 4);
    const __m128i fifteen = _mm_set1_epi16(15);
    const __m128i colourLanes = _mm_set_epi16(0, 0, 0, 0, 0, -1, -1, -1);
    // e x w / 16 truncated towards zero: a negative product is raised by 15 before the shift.
    auto shares = [&](__m128i error, __m128i weights) {
        const __m128i product = _mm_mullo_epi16(error, weights);
        return _mm_srai_epi16(_mm_add_epi16(product, _mm_and_si128(_mm_srai_epi16(product, 15), fifteen)), 4);
    };
    for (int y = 0; y < m_height; ++y) {
        uint32_t* row = m_pixels + static_cast<ptrdiff_t>(y) * m_width;
        uint32_t* below = y + 1 < m_height ? row + m_width : nullptr;
        BYTE* bits = m_bits + static_cast<ptrdiff_t>(y) * m_rowBytes;
        for (int x = 0; x < m_width; ++x) {
            const uint32_t s = row[x];
            const BYTE index = FindNearestColor(s);
            if (m_bitCount == 8)
                bits[x] = index;
            else
                SetPackedPixel(bits, x, m_bitCount, index);
            uint32_t entry;
            std::memcpy(&entry, &m_colorTable[index], sizeof entry);
            if (((s ^ entry) & 0x00FFFFFFu) == 0)
                continue; // no error to spread
            // The error in both halves, alpha lanes cleared.
            const __m128i half = _mm_and_si128(_mm_sub_epi16(Unpack(s), Unpack(entry)), colourLanes);
            const __m128i error = _mm_unpacklo_epi64(half, half);
            const __m128i s72 = shares(error, weights72);
            const __m128i s41 = shares(error, weights41);
            if (x + 1 < m_width)
                AddShare(&row[x + 1], s72);
            if (below) {
                if (x > 0)
                    AddShare(&below[x - 1], _mm_srli_si128(s72, 8));
                AddShare(&below[x], s41);
                if (x + 1 < m_width)
                    AddShare(&below[x + 1], _mm_srli_si128(s41, 8));
            }
        }
    }
    return true;
}

bool DitherToPalette(BITMAPINFOHEADER* target, uint32_t* source) {
    CPaletteDitherer ditherer;
    if (!ditherer.Setup(target, source))
        return false;
    return ditherer.Run();
}
