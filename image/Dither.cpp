#include "image/Dither.h"

#include "image/RasterEngine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <emmintrin.h>
#include <cstdlib>
#include <exception>
#include <utility>

namespace {

inline int Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline int Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline int Blue(uint32_t p) { return p & 0xFF; }

// Four candidates as the distance search reads them, each colour component times 16 so that the squared
// distance comes out times 256: red and green of each in pairs, then blue with the index, then blue with 1.
// Pairs multiplied and added give (16 dr)^2 + (16 dg)^2 and (16 db)^2 + index, 256 x distance + index.
void WriteGroup(int16_t* out, const RGBQUAD* table, const int index[4]) {
    for (int k = 0; k < 4; ++k) {
        const RGBQUAD& e = table[index[k]];
        out[2 * k] = static_cast<int16_t>(e.rgbRed << 4);
        out[2 * k + 1] = static_cast<int16_t>(e.rgbGreen << 4);
        out[8 + 2 * k] = static_cast<int16_t>(e.rgbBlue << 4);
        out[8 + 2 * k + 1] = static_cast<int16_t>(index[k]);
        out[16 + 2 * k] = static_cast<int16_t>(e.rgbBlue << 4);
        out[16 + 2 * k + 1] = 1;
    }
}

} // namespace

thread_local CPaletteDitherer::Tables CPaletteDitherer::t_spareTables;

CPaletteDitherer::CPaletteDitherer() { std::swap(m_t, t_spareTables); }

CPaletteDitherer::~CPaletteDitherer() { std::swap(m_t, t_spareTables); }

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
        m_t.candidates.resize(kGroupLanes * static_cast<size_t>(colorCount));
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
    for (int i = 0; i < colorCount; ++i) {
        const int solo[4] = {i, i, i, i};
        WriteGroup(&m_t.candidates[kGroupLanes * static_cast<size_t>(i)], m_colorTable, solo);
    }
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
        m_t.cellStart[cell] = only;
        m_t.cellCount[cell] = 1;
        return true;
    }
    const size_t start = m_t.candidates.size();
    try {
        // Whole groups of four: the last candidate repeats, which changes no minimum.
        m_t.candidates.resize(start + kGroupLanes * static_cast<size_t>((kept + 3) / 4));
        int group[4] = {}, filled = 0;
        int16_t* out = &m_t.candidates[start];
        for (int k = 0; k < entryCount; ++k) {
            if (rows.Nearest(entries[k]) > bound)
                continue;
            group[filled++] = entries[k];
            if (filled == 4) {
                WriteGroup(out, m_colorTable, group);
                out += kGroupLanes;
                filled = 0;
            }
        }
        if (filled) {
            for (int k = filled; k < 4; ++k)
                group[k] = group[filled - 1];
            WriteGroup(out, m_colorTable, group);
        }
    } catch (const std::exception&) {
        m_t.candidates.resize(start);
        return false;
    }
    m_t.cellStart[cell] = static_cast<int32_t>(start / kGroupLanes);
    m_t.cellCount[cell] = static_cast<int16_t>((kept + 3) / 4);
    return true;
}

BYTE CPaletteDitherer::NearestOfWholeTable(uint32_t pixel) const {
    // Every entry in index order: the first smallest distance wins, and a distance of 0 ends the search.
    const int red = Red(pixel), green = Green(pixel), blue = Blue(pixel);
    int bestDistance = 200000; // above any distance
    int bestIndex = 0;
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
    return static_cast<BYTE>(bestIndex);
}

BYTE CPaletteDitherer::NearestInNewCell(uint32_t pixel, int cell) {
    return BuildCell(cell) ? NearestInCell(pixel, cell) : NearestOfWholeTable(pixel);
}

inline BYTE CPaletteDitherer::Nearest(uint32_t pixel) {
    const int cell = (Red(pixel) >> kCellShift) << (2 * kCellBits) | (Green(pixel) >> kCellShift) << kCellBits |
                     (Blue(pixel) >> kCellShift);
    return m_t.cellStart[cell] < 0 ? NearestInNewCell(pixel, cell) : NearestInCell(pixel, cell);
}

inline BYTE CPaletteDitherer::NearestInCell(uint32_t pixel, int cell) const {
    const int red = Red(pixel), green = Green(pixel), blue = Blue(pixel);
    // The smallest of distance x 256 + index over the cell's candidates, four at a time: the smallest
    // distance, and the lowest index among equal ones, as a search of the whole table in index order
    // finds it (one that stops at a distance of 0 included).
    const int16_t* group = &m_t.candidates[kGroupLanes * static_cast<size_t>(m_t.cellStart[cell])];
    const int groups = m_t.cellCount[cell];
    const __m128i redGreen = _mm_set1_epi32(static_cast<int>((green << 4) << 16 | (red << 4)));
    const __m128i blue16 = _mm_set1_epi32(blue << 4);
    auto keys = [&](const int16_t* g) {
        const __m128i rg = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g)), redGreen);
        const __m128i bi = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 8)), blue16);
        const __m128i b1 = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 16)), blue16);
        return _mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(bi, b1));
    };
    auto smallest = [](__m128i x, __m128i y) {
        const __m128i smaller = _mm_cmplt_epi32(x, y);
        return _mm_or_si128(_mm_and_si128(smaller, x), _mm_andnot_si128(smaller, y));
    };
    __m128i best = keys(group);
    for (int k = 1; k < groups; ++k)
        best = smallest(keys(group + k * kGroupLanes), best);
    best = smallest(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = smallest(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<BYTE>(_mm_cvtsi128_si32(best));
}

BYTE CPaletteDitherer::FindNearestColor(uint32_t pixel) {
    if (m_colorCount == 0)
        return 0; // not set up
    return Nearest(pixel);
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
        // Below left 2, below 4, then below right 1, right 7; times 2^12, so that the high half of a
        // product with an error's size is size x weight / 16 rounded down. Alpha takes no share.
        const __m128i weightsLo = _mm_set_epi16(0, 4 << 12, 4 << 12, 4 << 12, 0, 2 << 12, 2 << 12, 2 << 12);
        const __m128i weightsHi = _mm_set_epi16(0, 7 << 12, 7 << 12, 7 << 12, 0, 1 << 12, 1 << 12, 1 << 12);
        // The error's size where it is positive and where it is negative, each 0 where it is not, so
        // e x w / 16 truncates towards zero.
        const __m128i p = _mm_cvtsi32_si128(static_cast<int>(pixel)), c = _mm_cvtsi32_si128(static_cast<int>(entry));
        const __m128i up = _mm_subs_epu8(p, c), down = _mm_subs_epu8(c, p);
        const __m128i upTwice = _mm_unpacklo_epi8(_mm_unpacklo_epi32(up, up), zero);
        const __m128i downTwice = _mm_unpacklo_epi8(_mm_unpacklo_epi32(down, down), zero);
        const __m128i raise = _mm_packus_epi16(_mm_mulhi_epi16(upTwice, weightsLo), _mm_mulhi_epi16(upTwice, weightsHi));
        const __m128i lower =
            _mm_packus_epi16(_mm_mulhi_epi16(downTwice, weightsLo), _mm_mulhi_epi16(downTwice, weightsHi));
        window = _mm_subs_epu8(_mm_adds_epu8(window, raise), lower);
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
const int kRowsTogether = 4;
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
                const BYTE index = Nearest(pass.pixel);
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
