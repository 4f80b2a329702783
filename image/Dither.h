// Error diffusion of 32-bit pixels into the indexes of a 1-, 4- or 8-bit packed DIB whose colour
// table is filled: each pixel takes the nearest palette colour and passes 7/16 of its error to the
// right, 2/16 below left, 4/16 below and 1/16 below right (the remaining 2/16 is dropped).
#pragma once

#include "image/WinApi.h"

#include <vector>

// Works on one target for one call; borrows the header and the pixels.
class CPaletteDitherer {
public:
    // False for a null pointer, a width or height below 1 (a top-down DIB), a bit count other than
    // 1, 4 or 8, a header shorter than 40 bytes, or a colour table longer than the depth can index.
    // The colour table follows the header (biSize bytes); the pixel bits follow the table.
    bool Setup(BITMAPINFOHEADER* header, uint32_t* pixels);
    // Rows in memory order, left to right; the source pixels hold the diffused values afterwards.
    bool Run();
    // Palette index with the smallest squared RGB distance, the lowest index among equals.
    BYTE FindNearestColor(uint32_t pixel);

private:
    BITMAPINFOHEADER* m_header = nullptr;
    uint32_t* m_pixels = nullptr;
    const RGBQUAD* m_colorTable = nullptr;
    BYTE* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 0;
    int m_colorCount = 0;
    int m_rowBytes = 0;
    uint32_t m_cacheColor = 0;
    BYTE m_cacheIndex = 0;
    bool m_cacheValid = false;

    // Candidate lists per cell of a 32 x 32 x 32 grid over the colour cube, built on first use: an entry
    // is kept when its nearest point of the cell is no farther than the best farthest point of any
    // entry, so no entry left out can be nearest to (or tie with) a colour in that cell.
    // The lists of the cells met so far share one store, so a small image pays for few of them.
    static const int kCellShift = 3;
    static const int kCellBits = 8 - kCellShift;
    static const int kCellsPerAxis = 1 << kCellBits;
    static const int kCells = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;
    // False when the store cannot grow; the caller then measures every entry.
    bool BuildCell(int cell);
    void BuildAxisTables();
    // Per axis, cell coordinate and entry: the squared distances to the farthest and nearest point.
    std::vector<int32_t> m_farthest;
    std::vector<int32_t> m_nearest;
    std::vector<uint32_t> m_candidates; // index x 2^24 + the entry's colour, ascending indexes within each list
    std::vector<int32_t> m_cellStart; // -1 until the cell's list is built
    std::vector<int16_t> m_cellCount;
};

// Sets up a ditherer for the target and runs it; false when the set-up is refused.
bool DitherToPalette(BITMAPINFOHEADER* target, uint32_t* source);
