// Octree colour quantisation: every pixel is filed into a tree of colour bits; whenever the tree holds
// more leaves than allowed, the deepest reducible node (the one created last on its level) is folded
// into a leaf. The leaves' mean colours make the palette.
#pragma once

#include "image/WinApi.h"

#include <memory>
#include <vector>

class COctreeQuantizer {
public:
    // maxColors below 1 counts as 1; colorBits above 7 or negative counts as 8.
    COctreeQuantizer(int maxColors, int colorBits);
    virtual ~COctreeQuantizer();
    COctreeQuantizer(const COctreeQuantizer&) = delete;
    COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;

    // Files black and white (alpha 0) without reducing.
    void AddBlackAndWhite();

    // Files every pixel of a bottom-up packed DIB of 1, 4, 8, 24 or 32 bits (a top-down DIB adds
    // nothing). False, with nothing added, for another bit count, for a palette count above the
    // depth's 2, 16 or 256, or for a pixel index beyond the colour table.
    bool ProcessDib(const BITMAPINFOHEADER* dib);
    // The first DIB, then the second, into the same tree; false as soon as one is refused.
    bool ProcessDibPair(const BITMAPINFOHEADER* first, const BITMAPINFOHEADER* second);

    unsigned GetColorCount() const { return m_leafCount; }

    // Writes one entry per leaf (depth first, children in index order), at most `capacity`;
    // returns the number written.
    unsigned GetPalette(RGBQUAD* out, unsigned capacity) const;

    // Palette index of pixel x of row y in packed 1-, 4- or 8-bit rows; 0 for other bit counts.
    static int GetPixelIndex(int x, int y, int bitCount, int rowBytes, const BYTE* bits);

private:
    struct Node {
        bool isLeaf;
        uint8_t level;
        uint32_t path; // the child indexes from the root down to this node, three bits a level
        // 64-bit: a leaf of more than 2^32 / 255 pixels must keep its mean exactly.
        uint64_t pixelCount;
        uint64_t sumRed, sumGreen, sumBlue, sumAlpha;
        Node* children[8];
        Node* nextReducible; // also links the free list
    };

    Node* NewNode(int level, uint32_t path);
    void FreeNode(Node* node);
    void AddColor(unsigned red, unsigned green, unsigned blue, unsigned alpha);
    // The leaf for a colour given as its interleaved bits (see m_spread), made when missing. Makes no
    // reduction.
    Node* FindLeaf(uint32_t interleaved);
    void ReduceToLimit();
    bool ReduceOnce();
    bool ProcessDibChecked(const BITMAPINFOHEADER* dib);
    void WritePalette(const Node* node, RGBQUAD* out, unsigned capacity, unsigned* written) const;

    Node* m_root = nullptr;
    unsigned m_leafCount = 0;
    Node* m_reducible[9] = {};
    unsigned m_maxColors;
    int m_colorBits;

    // Nodes come from chunks and return to a free list: a reduction frees leaves that later pixels
    // create again, and the heap should not see each of them.
    std::vector<std::unique_ptr<Node[]>> m_chunks;
    Node* m_freeNodes = nullptr;

    // A byte's bits three apart: bit i at bit 3i. Red's shifted by 2 or green's by 1 with blue's give a
    // colour's child indexes from the root down, three bits a level, the root's highest.
    uint32_t m_spread[256];
    // For each colour's child indexes of the first kJumpLevels levels: the node at that level, or the
    // leaf above it; null until a lookup passes there. Only a reduction removes nodes, the leaves below
    // the folded one, so folding above that level points its part of the table at the new leaf.
    static const int kJumpLevels = 4;
    Node* m_jump[1 << (3 * kJumpLevels)];
};
