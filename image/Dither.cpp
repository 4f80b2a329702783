#include "image/Dither.h"

#include "image/RasterEngine.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>

namespace {

inline int Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline int Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline int Blue(uint32_t p) { return p & 0xFF; }

inline uint32_t ClampChannel(int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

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
    return true;
}

bool CPaletteDitherer::BuildCell(int cell) {
    const int lo[3] = {(cell >> 8) << kCellShift, ((cell >> 4) & 15) << kCellShift, (cell & 15) << kCellShift};
    const int span = (1 << kCellShift) - 1;
    auto farthest = [&](const RGBQUAD& e) {
        const int v[3] = {e.rgbRed, e.rgbGreen, e.rgbBlue};
        int sum = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const int f = std::max(std::abs(v[axis] - lo[axis]), std::abs(v[axis] - lo[axis] - span));
            sum += f * f;
        }
        return sum;
    };
    auto nearest = [&](const RGBQUAD& e) {
        const int v[3] = {e.rgbRed, e.rgbGreen, e.rgbBlue};
        int sum = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const int a = lo[axis], b = lo[axis] + span;
            const int n = v[axis] < a ? a - v[axis] : (v[axis] > b ? v[axis] - b : 0);
            sum += n * n;
        }
        return sum;
    };
    int bound = INT_MAX;
    for (int i = 0; i < m_colorCount; ++i)
        bound = std::min(bound, farthest(m_colorTable[i]));
    const size_t start = m_candidates.size();
    try {
        for (int i = 0; i < m_colorCount; ++i)
            if (nearest(m_colorTable[i]) <= bound)
                m_candidates.push_back(static_cast<BYTE>(i));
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
    const int cell = (red >> kCellShift) << 8 | (green >> kCellShift) << 4 | (blue >> kCellShift);
    // The candidates in index order, measured as the whole table would be: the first smallest
    // distance wins, and a distance of 0 ends the search.
    const BYTE* list = nullptr;
    int count = m_colorCount;
    if (m_cellStart[cell] >= 0 || BuildCell(cell)) {
        list = &m_candidates[static_cast<size_t>(m_cellStart[cell])];
        count = m_cellCount[cell];
    }
    int bestIndex = 0;
    int bestDistance = 200000; // above any distance
    for (int k = 0; k < count; ++k) {
        const int index = list ? list[k] : k;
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
    m_cacheColor = pixel;
    m_cacheIndex = static_cast<BYTE>(bestIndex);
    m_cacheValid = true;
    return m_cacheIndex;
}

void CPaletteDitherer::SpreadError(int x, int y, int errRed, int errGreen, int errBlue, int weight) {
    if (x < 0 || x >= m_width || y >= m_height)
        return;
    uint32_t& p = m_pixels[static_cast<ptrdiff_t>(y) * m_width + x];
    // Division truncates towards zero, as the shares are defined.
    const uint32_t red = ClampChannel(Red(p) + errRed * weight / 16);
    const uint32_t green = ClampChannel(Green(p) + errGreen * weight / 16);
    const uint32_t blue = ClampChannel(Blue(p) + errBlue * weight / 16);
    p = (p & 0xFF000000u) | (red << 16) | (green << 8) | blue;
}

bool CPaletteDitherer::Run() {
    if (!m_pixels || !m_bits)
        return false;
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = m_pixels + static_cast<ptrdiff_t>(y) * m_width;
        for (int x = 0; x < m_width; ++x) {
            const uint32_t s = row[x];
            const BYTE index = FindNearestColor(s);
            SetPackedPixel(m_bits + static_cast<ptrdiff_t>(y) * m_rowBytes, x, m_bitCount, index);
            const RGBQUAD& p = m_colorTable[index];
            const int errRed = Red(s) - p.rgbRed;
            const int errGreen = Green(s) - p.rgbGreen;
            const int errBlue = Blue(s) - p.rgbBlue;
            if ((errRed | errGreen | errBlue) == 0)
                continue;
            SpreadError(x + 1, y, errRed, errGreen, errBlue, 7);
            SpreadError(x - 1, y + 1, errRed, errGreen, errBlue, 2);
            SpreadError(x, y + 1, errRed, errGreen, errBlue, 4);
            SpreadError(x + 1, y + 1, errRed, errGreen, errBlue, 1);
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
