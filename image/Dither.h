// Error diffusion of 32-bit pixels into the indexes of a 1-, 4- or 8-bit packed DIB whose colour
// table is filled: each pixel takes the nearest palette colour and passes 7/16 of its error to the
// right, 2/16 below left, 4/16 below and 1/16 below right (the remaining 2/16 is dropped).
#pragma once

#include "image/WinApi.h"

#include <vector>

// Works on one target for one call; borrows the header and the pixels.
class CPaletteDitherer {
public:
    CPaletteDitherer();
    ~CPaletteDitherer();
    CPaletteDitherer(const CPaletteDitherer&) = delete;
    CPaletteDitherer& operator=(const CPaletteDitherer&) = delete;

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

    // Candidate lists per cell of a 32 x 32 x 32 grid over the colour cube, built on first use: an entry
    // is kept when its nearest point of the cell is no farther than the best farthest point of any
    // entry, so no entry left out can be nearest to (or tie with) a colour in that cell. A fine cell's
    // list is drawn from the list of its coarse cell (an 8 x 8 x 8 block of fine cells, its list made by
    // the same rule from the whole table): whatever the fine rule keeps, the coarse rule kept too.
    // The lists of the cells met so far share one store, so a small image pays for few of them.
    static const int kCellShift = 3;
    static const int kCellBits = 8 - kCellShift;
    static const int kCellsPerAxis = 1 << kCellBits;
    static const int kCells = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;
    static const int kCoarseShift = 4;
    static const int kCoarseBits = 8 - kCoarseShift;
    static const int kCoarsePerAxis = 1 << kCoarseBits;
    static const int kCoarseCells = kCoarsePerAxis * kCoarsePerAxis * kCoarsePerAxis;
    static const int kGroupLanes = 24; // 16-bit lanes of a group of four candidates
    // The nearest entry once the table is set up; the cell is built on its first colour.
    inline BYTE Nearest(uint32_t pixel);
    inline BYTE NearestInCell(uint32_t pixel, int cell) const;
    BYTE NearestInNewCell(uint32_t pixel, int cell);
    BYTE NearestOfWholeTable(uint32_t pixel) const;
    // False when a store cannot grow; the caller then measures every entry.
    bool BuildCell(int cell);
    bool BuildCoarseCell(int coarse);
    void BuildAxisTables();

    // The tables of one call; a thread keeps them between calls, as a fresh block of this size costs more
    // to map than a small image costs to dither.
    struct Tables {
        // Per axis, cell coordinate and entry: the squared distances to the farthest and nearest point
        // of the fine cells, then of the coarse ones.
        std::vector<int32_t> farthest;
        std::vector<int32_t> nearest;
        std::vector<int32_t> coarseFarthest;
        std::vector<int32_t> coarseNearest;
        std::vector<BYTE> coarseEntries; // ascending indexes within each list
        std::vector<int32_t> coarseStart; // -1 until the coarse cell's list is built
        std::vector<int16_t> coarseCount;
        // Groups of four candidates, kGroupLanes lanes each, as the distance search reads them. Group i of
        // the first colour-count groups holds entry i four times over: the list of a cell with one entry.
        std::vector<int16_t> candidates;
        std::vector<int32_t> cellStart; // the first group of the cell's list; -1 until the cell is built
        std::vector<int16_t> cellCount; // groups
        std::vector<uint32_t> spareRow; // the row below the last one
    };
    Tables m_t;
    static thread_local Tables t_spareTables;
};

// Sets up a ditherer for the target and runs it; false when the set-up is refused.
bool DitherToPalette(BITMAPINFOHEADER* target, uint32_t* source);
