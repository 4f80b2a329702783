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

namespace {

thread_local CPaletteDitherer::Tables t_spareTables;

} // namespace

void CPaletteDitherer::Tables::Swap(Tables& other) {
    farthest.swap(other.farthest);
    nearest.swap(other.nearest);
    coarseFarthest.swap(other.coarseFarthest);
    coarseNearest.swap(other.coarseNearest);
    coarseEntries.swap(other.coarseEntries);
    coarseStart.swap(other.coarseStart);
    coarseCount.swap(other.coarseCount);
    candidates.swap(other.candidates);
    cellStart.swap(other.cellStart);
    cellCount.swap(other.cellCount);
    spareRow.swap(other.spareRow);
}

CPaletteDitherer::CPaletteDitherer() { m_t.Swap(t_spareTables); }

CPaletteDitherer::~CPaletteDitherer() { m_t.Swap(t_spareTables); }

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
        m_t.candidates.clear();
        m_t.cellStart.assign(kCells, -1);
        m_t.cellCount.assign(kCells, 0);
        m_t.coarseEntries.clear();
        m_t.coarseStart.assign(kCoarseCells, -1);
        m_t.coarseCount.assign(kCoarseCells, 0);
        m_t.spareRow.assign(static_cast<size_t>(header->biWidth), 0);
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
        m_t.farthest.clear();
        m_t.nearest.clear();
        m_t.coarseFarthest.clear();
        m_t.coarseNearest.clear();
    }
    return true;
}

namespace {

// Per axis, per cell coordinate and per entry: the squared distance along that axis from the entry to the
// cell's farthest and to its nearest point, for cells 2^shift wide.
void FillAxisTables(const RGBQUAD* table, int colorCount, int shift, std::vector<int32_t>* farthest,
                    std::vector<int32_t>* nearest) {
    const int cells = 256 >> shift, span = (1 << shift) - 1;
    const size_t perAxis = static_cast<size_t>(cells) * colorCount;
    farthest->assign(3 * perAxis, 0);
    nearest->assign(3 * perAxis, 0);
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < cells; ++c) {
            const int lo = c << shift, hi = lo + span;
            int32_t* farRow = &(*farthest)[axis * perAxis + static_cast<size_t>(c) * colorCount];
            int32_t* nearRow = &(*nearest)[axis * perAxis + static_cast<size_t>(c) * colorCount];
            for (int i = 0; i < colorCount; ++i) {
                const RGBQUAD& e = table[i];
                const int v = axis == 0 ? e.rgbRed : (axis == 1 ? e.rgbGreen : e.rgbBlue);
                const int f = std::max(std::abs(v - lo), std::abs(v - hi));
                const int n = v < lo ? lo - v : (v > hi ? v - hi : 0);
                farRow[i] = f * f;
                nearRow[i] = n * n;
            }
        }
}

// The three per-axis rows of a cell (red, green and blue coordinates) in tables made by FillAxisTables.
struct CellRows {
    const int32_t* farthest[3];
    const int32_t* nearest[3];
    CellRows(const std::vector<int32_t>& farTable, const std::vector<int32_t>& nearTable, int cellsPerAxis,
             int colorCount, const int coord[3]) {
        const size_t perAxis = static_cast<size_t>(cellsPerAxis) * colorCount;
        for (int axis = 0; axis < 3; ++axis) {
            const size_t at = axis * perAxis + static_cast<size_t>(coord[axis]) * colorCount;
            farthest[axis] = &farTable[at];
            nearest[axis] = &nearTable[at];
        }
    }
    int Farthest(int i) const { return farthest[0][i] + farthest[1][i] + farthest[2][i]; }
    int Nearest(int i) const { return nearest[0][i] + nearest[1][i] + nearest[2][i]; }
};

} // namespace

void CPaletteDitherer::BuildAxisTables() {
    FillAxisTables(m_colorTable, m_colorCount, kCellShift, &m_t.farthest, &m_t.nearest);
    FillAxisTables(m_colorTable, m_colorCount, kCoarseShift, &m_t.coarseFarthest, &m_t.coarseNearest);
}

bool CPaletteDitherer::BuildCoarseCell(int coarse) {
    const int coord[3] = {coarse >> (2 * kCoarseBits), (coarse >> kCoarseBits) & (kCoarsePerAxis - 1),
                          coarse & (kCoarsePerAxis - 1)};
    const CellRows rows(m_t.coarseFarthest, m_t.coarseNearest, kCoarsePerAxis, m_colorCount, coord);
    int bound = INT_MAX;
    for (int i = 0; i < m_colorCount; ++i)
        bound = std::min(bound, rows.Farthest(i));
    const size_t start = m_t.coarseEntries.size();
    try {
        for (int i = 0; i < m_colorCount; ++i)
            if (rows.Nearest(i) <= bound)
                m_t.coarseEntries.push_back(static_cast<BYTE>(i));
    } catch (const std::exception&) {
        m_t.coarseEntries.resize(start);
        return false;
    }
    m_t.coarseStart[coarse] = static_cast<int32_t>(start);
    m_t.coarseCount[coarse] = static_cast<int16_t>(m_t.coarseEntries.size() - start);
    return true;
}

bool CPaletteDitherer::BuildCell(int cell) {
    if (m_t.farthest.empty() || m_t.coarseFarthest.empty())
        return false;
    const int coord[3] = {cell >> (2 * kCellBits), (cell >> kCellBits) & (kCellsPerAxis - 1), cell & (kCellsPerAxis - 1)};
    const int shift = kCoarseShift - kCellShift;
    const int coarse = (coord[0] >> shift) << (2 * kCoarseBits) | (coord[1] >> shift) << kCoarseBits | (coord[2] >> shift);
    if (m_t.coarseStart[coarse] < 0 && !BuildCoarseCell(coarse))
        return false;
    const BYTE* entries = m_t.coarseEntries.data() + m_t.coarseStart[coarse];
    const int entryCount = m_t.coarseCount[coarse];
    const CellRows rows(m_t.farthest, m_t.nearest, kCellsPerAxis, m_colorCount, coord);
    int bound = INT_MAX;
    for (int k = 0; k < entryCount; ++k)
        bound = std::min(bound, rows.Farthest(entries[k]));
    int kept = 0, only = 0;
    for (int k = 0; k < entryCount; ++k)
        if (rows.Nearest(entries[k]) <= bound) {
            ++kept;
            only = entries[k];
        }
    if (kept == 1) {
        m_t.cellStart[cell] = -2 - only;
        return true;
    }
    const size_t start = m_t.candidates.size();
    try {
        for (int k = 0; k < entryCount; ++k) {
            const int i = entries[k];
            if (rows.Nearest(i) <= bound) {
                const RGBQUAD& e = m_colorTable[i];
                m_t.candidates.push_back(static_cast<uint32_t>(i) << 24 | static_cast<uint32_t>(e.rgbRed) << 16 |
                                       static_cast<uint32_t>(e.rgbGreen) << 8 | e.rgbBlue);
            }
        }
        // Whole groups of four: the last candidate repeats, which changes no minimum.
        while ((m_t.candidates.size() - start) % 4 != 0)
            m_t.candidates.push_back(m_t.candidates.back());
    } catch (const std::exception&) {
        m_t.candidates.resize(start);
        return false;
    }
    m_t.cellStart[cell] = static_cast<int32_t>(start);
    m_t.cellCount[cell] = static_cast<int16_t>(m_t.candidates.size() - start);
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
    if (m_t.cellStart[cell] == -1)
        BuildCell(cell);
    if (m_t.cellStart[cell] < -1) {
        bestIndex = -2 - m_t.cellStart[cell];
    } else if (m_t.cellStart[cell] >= 0) {
        // The smallest of distance x 256 + index over the cell's candidates, four at a time: the smallest
        // distance, and the lowest index among equal ones, as a search of the whole table in index order
        // finds it (one that stops at a distance of 0 included).
        const uint32_t* list = &m_t.candidates[static_cast<size_t>(m_t.cellStart[cell])];
        const int count = m_t.cellCount[cell];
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

// One row's pass, a pixel at a time. The neighbours of pixel x that are still to come are four pixels of
// one register: below left, below, below right and right. Each takes its share of the error, clamped at
// once; then the window moves on, below left leaving it (final for this row) and a new below right and
// right coming in. The right neighbour is the next pixel to map.
struct RowPass {
    uint32_t* row;
    uint32_t* below;
    BYTE* bits;
    int width;
    uint32_t pixel;
    __m128i window;

    uint32_t At(const uint32_t* p, int x) const { return x < width ? p[x] : 0u; }

    void Begin(uint32_t* rowPixels, uint32_t* belowPixels, BYTE* rowBits, int rowWidth) {
        row = rowPixels;
        below = belowPixels;
        bits = rowBits;
        width = rowWidth;
        pixel = row[0];
        window = _mm_set_epi32(static_cast<int>(At(row, 1)), static_cast<int>(At(below, 1)),
                               static_cast<int>(below[0]), 0);
    }

    // Spreads the error of pixel x, whose palette colour is entry, and moves to pixel x + 1.
    void Spread(int x, uint32_t entry) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        // Below left 2, below 4, then below right 1, right 7.
        const __m128i weightsLo = _mm_set_epi16(0, 4, 4, 4, 0, 2, 2, 2);
        const __m128i weightsHi = _mm_set_epi16(0, 7, 7, 7, 0, 1, 1, 1);
        // The error twice over, alpha lanes 0; its size and its sign kept apart, as e x w / 16 truncates
        // towards zero.
        const __m128i pair = _mm_unpacklo_epi64(_mm_cvtsi32_si128(static_cast<int>(pixel)),
                                                _mm_cvtsi32_si128(static_cast<int>(entry)));
        const __m128i half = _mm_sub_epi16(_mm_unpacklo_epi8(pair, zero), _mm_unpackhi_epi8(pair, zero));
        const __m128i error = _mm_and_si128(_mm_unpacklo_epi64(half, half), colourLanes);
        const __m128i negative = _mm_cmplt_epi16(error, zero);
        const __m128i size = _mm_sub_epi16(_mm_xor_si128(error, negative), negative);
        const __m128i shares = _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(size, weightsLo), 4),
                                                _mm_srli_epi16(_mm_mullo_epi16(size, weightsHi), 4));
        const __m128i sign = _mm_packs_epi16(negative, negative);
        window = _mm_subs_epu8(_mm_adds_epu8(window, _mm_andnot_si128(sign, shares)), _mm_and_si128(sign, shares));
        row[x] = pixel;
        if (x > 0)
            below[x - 1] = static_cast<uint32_t>(_mm_cvtsi128_si32(window));
        pixel = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(window, 12)));
        const __m128i incoming = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(At(below, x + 2))),
                                                    _mm_cvtsi32_si128(static_cast<int>(At(row, x + 2))));
        window = _mm_unpacklo_epi64(_mm_srli_si128(window, 4), incoming);
        if (x == width - 1)
            below[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(window));
    }
};

// Rows taken together, each kLag pixels behind the one above: a pixel is mapped once the row above has
// given it and its right neighbour every share, and the neighbours still take their shares in the order
// of a pass of one row after another. The rows' chains of work are independent, so they overlap.
const int kRowsTogether = 3;
const int kLag = 3;

} // namespace

bool CPaletteDitherer::Run() {
    if (!m_pixels || !m_bits)
        return false;
    const int width = m_width;
    RowPass passes[kRowsTogether];
    for (int y0 = 0; y0 < m_height; y0 += kRowsTogether) {
        const int rows = std::min(kRowsTogether, m_height - y0);
        for (int step = 0; step < width + kLag * (rows - 1); ++step) {
            for (int j = 0; j < rows; ++j) {
                const int x = step - kLag * j;
                if (x < 0 || x >= width)
                    continue;
                RowPass& pass = passes[j];
                if (x == 0) {
                    const int y = y0 + j;
                    uint32_t* row = m_pixels + static_cast<ptrdiff_t>(y) * width;
                    // The last row spreads into a spare row that is thrown away.
                    pass.Begin(row, y + 1 < m_height ? row + width : m_t.spareRow.data(),
                               m_bits + static_cast<ptrdiff_t>(y) * m_rowBytes, width);
                }
                const BYTE index = FindNearestColor(pass.pixel);
                if (m_bitCount == 8)
                    pass.bits[x] = index;
                else
                    SetPackedPixel(pass.bits, x, m_bitCount, index);
                uint32_t entry;
                std::memcpy(&entry, &m_colorTable[index], sizeof entry);
                pass.Spread(x, entry);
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
