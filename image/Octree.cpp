/*
 * Builds a colour palette by octree quantisation of packed DIBs. ProcessDib checks the header with
 * LocateDib, then files each pixel's colour into a leaf through FindLeaf, which walks the
 * interleaved colour bits from the root or from the jump table and creates missing nodes with
 * NewNode. Whenever the leaves outnumber the limit, ReduceOnce folds an inner node of the deepest
 * level into a leaf and repoints the jump table at it. Nodes live in 512-node chunks owned by the
 * quantizer and are recycled through the free list that NewNode and FreeNode share. GetPalette
 * then writes each leaf's mean colour.
 */
#include "image/Octree.h"

#include "image/RasterEngine.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <new>

namespace {

const int kNodesPerChunk = 512;

// Where the colour table and the pixel rows of a packed DIB lie. Tables longer than the depth can
// index (or than 256 entries beside 24- and 32-bit rows) are refused, as every reader refuses them.
struct DibWalk {
    const BYTE* table = nullptr;
    unsigned tableEntries = 0;
    const BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int rowBytes = 0;
};

bool LocateDib(const BITMAPINFOHEADER* dib, DibWalk* walk) {
    if (!dib || dib->biSize < sizeof(BITMAPINFOHEADER))
        return false;
    const int bitCount = dib->biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    // A 4-bit DIB allows 16 entries. biClrUsed 0 means the full table for 1, 4 and 8 bits, and no
    // table for 24 and 32 bits.
    const uint32_t depthEntries = bitCount <= 8 ? (1u << bitCount) : 0;
    uint32_t entries = dib->biClrUsed;
    if (entries > (depthEntries ? depthEntries : 256u))
        return false;
    if (entries == 0)
        entries = depthEntries;
    // Rows are padded to four bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
    const int64_t rowBytes = (static_cast<int64_t>(bitCount) * dib->biWidth + 31) / 32 * 4;
    if (rowBytes > INT_MAX)
        return false;
    walk->table = reinterpret_cast<const BYTE*>(dib) + dib->biSize;
    walk->tableEntries = entries;
    // The pixels follow the table at four bytes an entry, so a 24- or 32-bit DIB that names table
    // entries has its rows after them.
    walk->bits = walk->table + 4 * static_cast<size_t>(entries);
    walk->width = dib->biWidth;
    walk->height = dib->biHeight;
    walk->bitCount = bitCount;
    walk->rowBytes = static_cast<int>(rowBytes);
    return true;
}

} // namespace

COctreeQuantizer::COctreeQuantizer(int maxColors, int colorBits)
    : m_maxColors(maxColors < 1 ? 1u : static_cast<unsigned>(maxColors)),
      m_colorBits(colorBits < 0 || colorBits > 7 ? 8 : colorBits) {
    // Bit i of v moves to bit 3i, so 5 (bits 0 and 2) becomes 65 (bits 0 and 6).
    for (unsigned v = 0; v < 256; ++v) {
        uint32_t spread = 0;
        for (int bit = 0; bit < 8; ++bit)
            spread |= ((v >> bit) & 1u) << (3 * bit);
        m_spread[v] = spread;
    }
    std::fill(std::begin(m_jump), std::end(m_jump), nullptr);
}

COctreeQuantizer::~COctreeQuantizer() = default; // the chunks hold every node

COctreeQuantizer::Node* COctreeQuantizer::NewNode(int level, uint32_t path) {
    if (!m_freeNodes) {
        // Each node of the new chunk goes onto the free list. The chunk vector keeps the memory
        // until the quantizer is destroyed.
        std::unique_ptr<Node[]> chunk(new Node[kNodesPerChunk]);
        for (int i = 0; i < kNodesPerChunk; ++i) {
            chunk[i].nextReducible = m_freeNodes;
            m_freeNodes = &chunk[i];
        }
        m_chunks.push_back(std::move(chunk));
    }
    Node* node = m_freeNodes;
    m_freeNodes = node->nextReducible;
    *node = Node();
    node->level = static_cast<uint8_t>(level);
    node->path = path;
    if (level == m_colorBits) {
        node->isLeaf = true;
        ++m_leafCount;
    } else {
        // Pushing at the front makes ReduceOnce fold the most recently created node of a level
        // first.
        node->nextReducible = m_reducible[level];
        m_reducible[level] = node;
    }
    return node;
}

void COctreeQuantizer::FreeNode(Node* node) {
    node->nextReducible = m_freeNodes;
    m_freeNodes = node;
}

void COctreeQuantizer::AddColor(unsigned red, unsigned green, unsigned blue, unsigned alpha) {
    // Red sits at bit 2 of each triple: red 128, green 0, blue 0 gives 1 << 23, whose root child
    // index (bits 21 to 23) is 4.
    Node* leaf = FindLeaf(m_spread[red] << 2 | m_spread[green] << 1 | m_spread[blue]);
    ++leaf->pixelCount;
    leaf->sumRed += red;
    leaf->sumGreen += green;
    leaf->sumBlue += blue;
    leaf->sumAlpha += alpha;
}

COctreeQuantizer::Node* COctreeQuantizer::FindLeaf(uint32_t interleaved) {
    // The index is the top four bits of each channel, 12 bits, one of 4096 entries.
    Node*& jump = m_jump[interleaved >> (3 * (8 - kJumpLevels))];
    int level = 0;
    Node** slot = &m_root;
    Node* start = jump;
    if (start) {
        level = start->level;
        // The jump node already exists, so the loop reads through this local slot but never writes
        // to it.
        slot = &start;
    }
    for (;; ++level) {
        if (!*slot)
            *slot = NewNode(level, interleaved >> (3 * (8 - level)));
        Node* node = *slot;
        // Records the level-4 node, or a leaf met above level 4 (colorBits below 4, or after a
        // fold).
        if (level == kJumpLevels || (node->isLeaf && level < kJumpLevels))
            jump = node;
        if (node->isLeaf)
            return node;
        slot = &node->children[(interleaved >> (3 * (7 - level))) & 7];
    }
}

bool COctreeQuantizer::ReduceOnce() {
    if (m_colorBits == 0)
        return false; // the root is the only leaf
    int level = m_colorBits - 1;
    // Level 0 is not tested in the loop. An empty list there means nothing is left to fold.
    while (level > 0 && !m_reducible[level])
        --level;
    Node* node = m_reducible[level];
    if (!node)
        return false;
    m_reducible[level] = node->nextReducible;
    node->nextReducible = nullptr;

    // Inner nodes of the deepest remaining level have only leaves below them.
    unsigned folded = 0;
    for (Node*& child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->sumRed += child->sumRed;
        node->sumGreen += child->sumGreen;
        node->sumBlue += child->sumBlue;
        node->sumAlpha += child->sumAlpha;
        FreeNode(child);
        child = nullptr;
        ++folded;
    }
    node->isLeaf = true;
    // Folding three leaves into one lowers the count by two.
    m_leafCount = m_leafCount + 1 - folded;
    if (level < kJumpLevels) {
        // The folded children were jumped to; their colours now reach this leaf.
        const int shift = 3 * (kJumpLevels - level);
        // For level 2 and path 5 the shift is 6, so entries 320 to 383 are set. These are all the
        // 12-bit prefixes below this node.
        std::fill(m_jump + (node->path << shift), m_jump + ((node->path + 1) << shift), node);
    }
    return true;
}

void COctreeQuantizer::ReduceToLimit() {
    while (m_leafCount > m_maxColors && ReduceOnce()) {
    }
}

void COctreeQuantizer::AddBlackAndWhite() {
    try {
        // Nothing is reduced here. Seeded colours may exceed the limit until ProcessDib files its
        // next pixel.
        AddColor(0, 0, 0, 0);
        AddColor(255, 255, 255, 0);
    } catch (const std::bad_alloc&) {
        // Out of memory: the tree keeps what was filed.
    }
}

int COctreeQuantizer::GetPixelIndex(int x, int y, int bitCount, int rowBytes, const BYTE* bits) {
    if (!bits)
        return 0;
    return GetPackedPixel(bits + static_cast<ptrdiff_t>(y) * rowBytes, x, bitCount);
}

bool COctreeQuantizer::ProcessDibChecked(const BITMAPINFOHEADER* dib) {
    DibWalk w;
    if (!LocateDib(dib, &w))
        return false;
    if (w.width <= 0 || w.height <= 0)
        return true; // top-down or empty: nothing to file

    if (w.bitCount <= 8) {
        // A short table must cover every index before anything is filed.
        if (w.tableEntries < (1u << w.bitCount)) {
            // This pass reads every pixel before filing, so a refused DIB leaves the tree
            // unchanged.
            for (int y = 0; y < w.height; ++y)
                for (int x = 0; x < w.width; ++x)
                    if (static_cast<unsigned>(GetPixelIndex(x, y, w.bitCount, w.rowBytes, w.bits)) >= w.tableEntries)
                        return false;
        }
        for (int y = 0; y < w.height; ++y) {
            for (int x = 0; x < w.width; ++x) {
                // Table entries are blue, green, red, reserved. The reserved byte is taken as the
                // alpha.
                const BYTE* entry = w.table + 4 * GetPixelIndex(x, y, w.bitCount, w.rowBytes, w.bits);
                AddColor(entry[2], entry[1], entry[0], entry[3]);
                ReduceToLimit();
            }
        }
        return true;
    }

    // The alpha of 32-bit pixels is not part of the palette. Most colours reach their leaf through the
    // jump table alone; the others walk down from there.
    const int step = w.bitCount / 8;
    for (int y = 0; y < w.height; ++y) {
        const BYTE* p = w.bits + static_cast<ptrdiff_t>(y) * w.rowBytes;
        for (int x = 0; x < w.width; ++x, p += step) {
            const unsigned b = p[0], g = p[1], r = p[2];
            const int top = 8 - kJumpLevels;
            // Spreading the top nibble of each channel yields the same 12-bit index FindLeaf
            // derives as interleaved >> 12.
            Node* leaf = m_jump[m_spread[r >> top] << 2 | m_spread[g >> top] << 1 | m_spread[b >> top]];
            // A jump node that is not a leaf only gives FindLeaf a place to start. The full walk
            // still runs from the root when the entry is null.
            const bool found = leaf && leaf->isLeaf;
            if (!found)
                leaf = FindLeaf(m_spread[r] << 2 | m_spread[g] << 1 | m_spread[b]);
            ++leaf->pixelCount;
            leaf->sumRed += r;
            leaf->sumGreen += g;
            leaf->sumBlue += b;
            // A pixel that created no leaf skips the call entirely.
            if (m_leafCount > m_maxColors)
                ReduceToLimit(); // after a new leaf, or seeded colours above the limit, this pixel filed first
        }
    }
    return true;
}

bool COctreeQuantizer::ProcessDib(const BITMAPINFOHEADER* dib) {
    try {
        return ProcessDibChecked(dib);
    } catch (const std::bad_alloc&) {
        // Pixels filed before the failed allocation stay in the tree.
        return false;
    }
}

bool COctreeQuantizer::ProcessDibPair(const BITMAPINFOHEADER* first, const BITMAPINFOHEADER* second) {
    // The second DIB is not read when the first is refused. The first DIB's colours stay filed.
    return ProcessDib(first) && ProcessDib(second);
}

void COctreeQuantizer::WritePalette(const Node* node, RGBQUAD* out, unsigned capacity, unsigned* written) const {
    if (!node || *written >= capacity)
        return;
    if (node->isLeaf) {
        // A leaf without pixels writes its zero sums instead of dividing by zero.
        const uint64_t n = node->pixelCount ? node->pixelCount : 1;
        RGBQUAD& entry = out[(*written)++];
        entry.rgbBlue = static_cast<BYTE>(node->sumBlue / n);
        entry.rgbGreen = static_cast<BYTE>(node->sumGreen / n);
        entry.rgbRed = static_cast<BYTE>(node->sumRed / n);
        entry.rgbReserved = static_cast<BYTE>(node->sumAlpha / n);
        return;
    }
    for (const Node* child : node->children)
        WritePalette(child, out, capacity, written);
}

unsigned COctreeQuantizer::GetPalette(RGBQUAD* out, unsigned capacity) const {
    unsigned written = 0;
    // A null buffer or an empty tree gives 0.
    if (out)
        WritePalette(m_root, out, capacity, &written);
    return written;
}
