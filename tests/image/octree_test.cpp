#include "image/Octree.h"

#include "tests/image/PackedDib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// A bottom-up 24-bit DIB of one row holding the colours in filing order.
PackedDib RowOf(const std::vector<Rgb>& colors) {
    PackedDib dib(static_cast<int>(colors.size()), 1, 24, 0);
    for (size_t x = 0; x < colors.size(); ++x) {
        BYTE* p = dib.Row(0) + 3 * x;
        p[0] = static_cast<BYTE>(colors[x].b);
        p[1] = static_cast<BYTE>(colors[x].g);
        p[2] = static_cast<BYTE>(colors[x].r);
    }
    return dib;
}

// The palette as "r,g,b,a" entries, one per leaf.
std::vector<std::string> Palette(const COctreeQuantizer& q) {
    RGBQUAD entries[256] = {};
    const unsigned n = q.GetPalette(entries, 256);
    EXPECT_EQ(q.GetColorCount(), n);
    std::vector<std::string> out;
    for (unsigned i = 0; i < n; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%d,%d,%d,%d", entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue,
                      entries[i].rgbReserved);
        out.push_back(text);
    }
    return out;
}

using Entries = std::vector<std::string>;

// The tree filed the plain way, from the root for every colour, as a model of the quantiser's shortcuts.
class PlainOctree {
public:
    PlainOctree(int maxColors, int colorBits) : m_maxColors(maxColors), m_colorBits(colorBits) {}

    void Add(int r, int g, int b, int a) {
        std::unique_ptr<Node>* slot = &m_root;
        for (int level = 0;; ++level) {
            if (!*slot) {
                slot->reset(new Node);
                if (level == m_colorBits) {
                    (*slot)->leaf = true;
                    ++m_leaves;
                } else {
                    m_reducible[level].push_back(slot->get());
                }
            }
            Node* node = slot->get();
            if (node->leaf) {
                node->sums[0] += 1, node->sums[1] += r, node->sums[2] += g, node->sums[3] += b, node->sums[4] += a;
                return;
            }
            const int bit = 7 - level;
            slot = &node->children[((r >> bit) & 1) << 2 | ((g >> bit) & 1) << 1 | ((b >> bit) & 1)];
        }
    }

    void Reduce() {
        while (m_leaves > m_maxColors && m_colorBits > 0) {
            int level = m_colorBits - 1;
            while (level > 0 && m_reducible[level].empty())
                --level;
            if (m_reducible[level].empty())
                return;
            Node* node = m_reducible[level].back();
            m_reducible[level].pop_back();
            for (auto& child : node->children)
                if (child) {
                    for (int i = 0; i < 5; ++i)
                        node->sums[i] += child->sums[i];
                    child.reset();
                    --m_leaves;
                }
            node->leaf = true;
            ++m_leaves;
        }
    }

    Entries Palette() const {
        Entries out;
        Write(m_root.get(), &out);
        return out;
    }

private:
    struct Node {
        bool leaf = false;
        uint64_t sums[5] = {}; // count, red, green, blue, alpha
        std::unique_ptr<Node> children[8];
    };

    static void Write(const Node* node, Entries* out) {
        if (!node)
            return;
        if (node->leaf) {
            const uint64_t n = node->sums[0] ? node->sums[0] : 1;
            out->push_back(std::to_string(node->sums[1] / n) + "," + std::to_string(node->sums[2] / n) + "," +
                           std::to_string(node->sums[3] / n) + "," + std::to_string(node->sums[4] / n));
            return;
        }
        for (const auto& child : node->children)
            Write(child.get(), out);
    }

    int m_maxColors, m_colorBits;
    int m_leaves = 0;
    std::unique_ptr<Node> m_root;
    std::vector<Node*> m_reducible[9];
};

// --- Filing and the palette ----------------------------------------------------------------------

TEST(OctreeQuantizer, LeavesKeepColoursAndMeans) {
    struct Case {
        const char* what;
        std::vector<Rgb> colors;
        Entries want; // depth first: by red's top bit, then green's, then blue's, ...
    };
    const Case cases[] = {
        {"three colours apart in the upper seven bits stay exact",
         {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {10, 10, 200}},
         {"10,10,200,0", "10,200,10,0", "200,10,10,0"}},
        {"the lowest bit is not looked at; the mean truncates", {{10, 10, 10}, {11, 11, 11}}, {"10,10,10,0"}},
    };
    for (const Case& c : cases) {
        COctreeQuantizer q(256, 7);
        PackedDib dib = RowOf(c.colors);
        ASSERT_TRUE(q.ProcessDib(dib.Header())) << c.what;
        EXPECT_EQ(c.want, Palette(q)) << c.what;
    }
}

TEST(OctreeQuantizer, AlphaOf32BitPixelsIsNotFiledButTableReservedBytesAre) {
    PackedDib argb(3, 1, 32, 0);
    argb.SetPixel32(0, 0, 0x00102030);
    argb.SetPixel32(1, 0, 0x80102030);
    argb.SetPixel32(2, 0, 0xFF102030);
    COctreeQuantizer q(256, 7);
    ASSERT_TRUE(q.ProcessDib(argb.Header()));
    EXPECT_EQ(Entries({"16,32,48,0"}), Palette(q));

    PackedDib indexed(2, 1, 8, 256);
    indexed.SetColor(0, 200, 100, 50, 7);
    indexed.SetColor(1, 200, 100, 50, 10);
    indexed.Row(0)[0] = 0;
    indexed.Row(0)[1] = 1;
    COctreeQuantizer q8(256, 7);
    ASSERT_TRUE(q8.ProcessDib(indexed.Header()));
    EXPECT_EQ(Entries({"200,100,50,8"}), Palette(q8));
}

TEST(OctreeQuantizer, PackedRowsAreReadPixelByPixelAndPaddingIsSkipped) {
    // 1 bit, 9 x 2: row 0 = 1 0 1 0 1 0 1 0 | 1, the unused bits of its last byte and the padding
    // bytes set; row 1 all black with set padding. 5 of 18 pixels are white.
    PackedDib dib(9, 2, 1, 2);
    dib.SetColor(0, 0, 0, 0);
    dib.SetColor(1, 255, 255, 255);
    const BYTE row0[4] = {0xAA, 0xFF, 0xFF, 0xFF};
    const BYTE row1[4] = {0x00, 0x7F, 0xFF, 0xFF};
    std::memcpy(dib.Row(0), row0, 4);
    std::memcpy(dib.Row(1), row1, 4);
    COctreeQuantizer q(1, 7);
    ASSERT_TRUE(q.ProcessDib(dib.Header()));
    EXPECT_EQ(Entries({"70,70,70,0"}), Palette(q)); // 255 x 5 / 18

    // 4 bits, 3 x 1: indexes 1 2 3, the low nibble after them and the padding set.
    PackedDib dib4(3, 1, 4, 16);
    dib4.SetColor(1, 30, 0, 0);
    dib4.SetColor(2, 60, 0, 0);
    dib4.SetColor(3, 90, 0, 0);
    dib4.SetColor(15, 255, 255, 255);
    const BYTE row4[4] = {0x12, 0x3F, 0xFF, 0xFF};
    std::memcpy(dib4.Row(0), row4, 4);
    COctreeQuantizer q4(1, 7);
    ASSERT_TRUE(q4.ProcessDib(dib4.Header()));
    EXPECT_EQ(Entries({"60,0,0,0"}), Palette(q4));

    EXPECT_EQ(1, COctreeQuantizer::GetPixelIndex(0, 0, 4, 4, row4));
    EXPECT_EQ(3, COctreeQuantizer::GetPixelIndex(2, 0, 4, 4, row4));
    EXPECT_EQ(1, COctreeQuantizer::GetPixelIndex(8, 0, 1, 4, row0));
    EXPECT_EQ(0, COctreeQuantizer::GetPixelIndex(8, 0, 1, 4, row1));
    EXPECT_EQ(0, COctreeQuantizer::GetPixelIndex(0, 0, 24, 4, row0));
}

// --- Reduction order (hand-computed, 2 colour bits: level 0 looks at bit 7, level 1 at bit 6) ----

TEST(OctreeQuantizer, ReductionFoldsTheLastCreatedNodeOfTheDeepestLevel) {
    // A (0,0,0) and B (64,0,0) share the level-1 node under root child 0, made first; C (128,0,0)
    // and D (192,0,0) share the one under child 4, made second. The fourth leaf exceeds 3 and the
    // newer node folds: C and D become their mean.
    COctreeQuantizer q(3, 2);
    PackedDib dib = RowOf({{0, 0, 0}, {64, 0, 0}, {128, 0, 0}, {192, 0, 0}});
    ASSERT_TRUE(q.ProcessDib(dib.Header()));
    EXPECT_EQ(Entries({"0,0,0,0", "64,0,0,0", "160,0,0,0"}), Palette(q));
}

TEST(OctreeQuantizer, ReductionClimbsToTheRootWhenDeeperLevelsAreEmpty) {
    // Limit 2. C makes 3 leaves: node 4 {C} folds (still 3), then node 0 {A, B} (2). D joins leaf 4.
    // E (0,128,0) makes node 2 {E}: it folds (still 3), level 1 is empty, so the root folds all five.
    COctreeQuantizer q(2, 2);
    PackedDib dib = RowOf({{0, 0, 0}, {64, 0, 0}, {128, 0, 0}, {192, 0, 0}});
    ASSERT_TRUE(q.ProcessDib(dib.Header()));
    EXPECT_EQ(Entries({"32,0,0,0", "160,0,0,0"}), Palette(q));
    PackedDib more = RowOf({{0, 128, 0}});
    ASSERT_TRUE(q.ProcessDib(more.Header()));
    EXPECT_EQ(Entries({"76,25,0,0"}), Palette(q)); // (384 / 5, 128 / 5, 0)
}

TEST(OctreeQuantizer, SeededBlackAndWhiteTakePartInLaterReductions) {
    COctreeQuantizer q(2, 7);
    q.AddBlackAndWhite();
    EXPECT_EQ(Entries({"0,0,0,0", "255,255,255,0"}), Palette(q));
    PackedDib dib = RowOf({{250, 250, 250}});
    ASSERT_TRUE(q.ProcessDib(dib.Header()));
    EXPECT_EQ(Entries({"0,0,0,0", "252,252,252,0"}), Palette(q));

    // Seeded past the limit: a pixel that lands in a seeded leaf still folds the tree down to it.
    COctreeQuantizer one(1, 3);
    one.AddBlackAndWhite();
    PackedDib black = RowOf({{1, 1, 1}});
    ASSERT_TRUE(one.ProcessDib(black.Header()));
    EXPECT_EQ(Entries({"85,85,85,0"}), Palette(one)); // (0 + 255 + 1) / 3
}

TEST(OctreeQuantizer, AWholeImageFilesAsItsPixelsOneAtATime) {
    // Runs of nearby colours, jumps and enough colours to reduce all the time: an image filed at once
    // gives the tree that filing its pixels one by one, in memory order, gives, whether as one-pixel
    // images of the same depth, as 8-bit pixels of a one-colour table, or into a plain tree.
    const struct {
        int maxColors, colorBits, bitCount;
        bool seed;
    } cases[] = {{256, 7, 32, false}, {16, 7, 24, true}, {40, 8, 32, false}, {5, 3, 24, false}, {1, 0, 32, true},
                   {3, 7, 24, false}, {9, 8, 32, true}};
    const int width = 97, height = 61;
    for (const auto& c : cases) {
        PackedDib image(width, height, c.bitCount, 0);
        uint32_t seed = 2024;
        const int step = c.bitCount / 8;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                BYTE* p = image.Row(y) + step * x;
                const bool jump = (seed >> 28) == 0;
                p[0] = static_cast<BYTE>(jump ? seed >> 8 : x * 7 + (seed >> 29));
                p[1] = static_cast<BYTE>(jump ? seed >> 16 : y * 11);
                p[2] = static_cast<BYTE>(jump ? seed >> 20 : x * 3 + y + (seed >> 30));
            }
        COctreeQuantizer whole(c.maxColors, c.colorBits), single(c.maxColors, c.colorBits),
            indexed(c.maxColors, c.colorBits);
        PlainOctree plain(std::max(c.maxColors, 1), c.colorBits < 0 || c.colorBits > 7 ? 8 : c.colorBits);
        if (c.seed) {
            whole.AddBlackAndWhite();
            single.AddBlackAndWhite();
            indexed.AddBlackAndWhite();
            plain.Add(0, 0, 0, 0);
            plain.Add(255, 255, 255, 0);
        }
        ASSERT_TRUE(whole.ProcessDib(image.Header()));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                PackedDib one(1, 1, c.bitCount, 0);
                std::memcpy(one.Row(0), image.Row(y) + step * x, step);
                ASSERT_TRUE(single.ProcessDib(one.Header()));
                PackedDib entry(1, 1, 8, 1, 1);
                const BYTE* p = image.Row(y) + step * x;
                entry.SetColor(0, p[2], p[1], p[0]);
                ASSERT_TRUE(indexed.ProcessDib(entry.Header()));
                plain.Add(p[2], p[1], p[0], 0);
                plain.Reduce();
            }
        EXPECT_EQ(single.GetColorCount(), whole.GetColorCount()) << c.maxColors << " colours, " << c.colorBits << " bits";
        EXPECT_EQ(Palette(single), Palette(whole)) << c.maxColors << " colours, " << c.colorBits << " bits";
        EXPECT_EQ(Palette(indexed), Palette(whole)) << c.maxColors << " colours, " << c.colorBits << " bits";
        EXPECT_EQ(plain.Palette(), Palette(whole)) << c.maxColors << " colours, " << c.colorBits << " bits";
    }
}

// --- Guards ------------------------------------------------------------------------------------

TEST(OctreeQuantizer, RefusedDibsAddNothing) {
    struct Case {
        const char* what;
        int bitCount;
        int tableEntries;
        DWORD clrUsed;
        BYTE index; // the first pixel's index, for palettised rows
    };
    const Case cases[] = {
        {"16 bits", 16, 0, 0, 0},
        {"8 bits, 300 table entries", 8, 300, 300, 0},
        {"1 bit, 3 table entries", 1, 3, 3, 0},
        {"24 bits, 300 table entries", 24, 300, 300, 0},
        {"8 bits, index 200 beyond 16 entries", 8, 16, 16, 200},
        {"4 bits, index 15 beyond 15 entries", 4, 15, 15, 0xF0},
    };
    for (const Case& c : cases) {
        PackedDib dib(4, 2, c.bitCount, c.tableEntries, c.clrUsed);
        dib.Row(1)[1] = c.index; // a later pixel, so that nothing before it may be filed either
        COctreeQuantizer q(256, 7);
        EXPECT_FALSE(q.ProcessDib(dib.Header())) << c.what;
        EXPECT_EQ(0u, q.GetColorCount()) << c.what;
    }
    COctreeQuantizer q(256, 7);
    EXPECT_FALSE(q.ProcessDib(nullptr));
    PackedDib shortHeader(1, 1, 24, 0);
    shortHeader.Header()->biSize = 12;
    EXPECT_FALSE(q.ProcessDib(shortHeader.Header()));

    // A pair stops at the refused DIB; the first one's pixels stay filed.
    PackedDib good = RowOf({{1, 2, 3}});
    PackedDib bad(1, 1, 16, 0);
    EXPECT_FALSE(q.ProcessDibPair(good.Header(), bad.Header()));
    EXPECT_EQ(1u, q.GetColorCount());
    EXPECT_TRUE(q.ProcessDibPair(good.Header(), RowOf({{200, 2, 3}}).Header()));
    EXPECT_EQ(2u, q.GetColorCount());
}

TEST(OctreeQuantizer, TopDownDibAddsNothing) {
    PackedDib dib(2, -2, 24, 0);
    COctreeQuantizer q(256, 7);
    EXPECT_TRUE(q.ProcessDib(dib.Header()));
    EXPECT_EQ(0u, q.GetColorCount());
}

TEST(OctreeQuantizer, OutOfRangeLimitsAreClamped) {
    const std::vector<Rgb> colors = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {10, 10, 10}, {11, 11, 11}};
    struct Case {
        int maxColors, colorBits;
        Entries want;
    };
    const Case cases[] = {
        {0, 7, {"18,18,18,0"}}, // fewer than one colour means one: the mean of all
        {-5, 7, {"18,18,18,0"}},
        {256, 0, {"18,18,18,0"}}, // the root is the only leaf
        {256, -1, {"0,0,0,0", "10,10,10,0", "11,11,11,0", "0,0,90,0", "0,90,0,0", "90,0,0,0"}}, // 8 bits
        {256, 12, {"0,0,0,0", "10,10,10,0", "11,11,11,0", "0,0,90,0", "0,90,0,0", "90,0,0,0"}},
    };
    for (const Case& c : cases) {
        COctreeQuantizer q(c.maxColors, c.colorBits);
        PackedDib dib = RowOf(colors);
        ASSERT_TRUE(q.ProcessDib(dib.Header()));
        EXPECT_EQ(c.want, Palette(q)) << c.maxColors << " colours, " << c.colorBits << " bits";
    }
}

TEST(OctreeQuantizer, PaletteNeverWritesPastTheRoomGiven) {
    COctreeQuantizer q(1, 7);
    q.AddBlackAndWhite(); // two leaves although one colour is allowed
    EXPECT_EQ(2u, q.GetColorCount());
    RGBQUAD out[2];
    std::memset(out, 0xAB, sizeof out);
    EXPECT_EQ(1u, q.GetPalette(out, 1));
    EXPECT_EQ(0xAB, out[1].rgbRed);
    EXPECT_EQ(0u, q.GetPalette(nullptr, 1));
}

TEST(OctreeQuantizer, MillionsOfEqualPixelsKeepTheirColourExactly) {
    // 17.64 million pixels of 255, 254, 253 and reserved 251: every sum passes 2^32.
    PackedDib dib(4200, 4200, 1, 2);
    dib.SetColor(0, 255, 254, 253, 251);
    COctreeQuantizer q(256, 7);
    ASSERT_TRUE(q.ProcessDib(dib.Header()));
    EXPECT_EQ(Entries({"255,254,253,251"}), Palette(q));
}

// --- Whole images --------------------------------------------------------------------------------

TEST(OctreeQuantizer, LargeImageReducesTo256ColoursQuickly) {
    const int size = 1024;
    PackedDib dib(size, size, 32, 0);
    uint32_t seed = 12345;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = (seed >> 16) & 0x1F;
            dib.SetPixel32(x, y,
                           0xFF000000u | ((x / 4 + noise) & 0xFF) << 16 | ((y / 4) & 0xFF) << 8 |
                               (((x + y) / 8 + noise) & 0xFF));
        }
    const auto start = std::chrono::steady_clock::now();
    COctreeQuantizer q(256, 7);
    ASSERT_TRUE(q.ProcessDib(dib.Header()));
    RGBQUAD entries[256];
    const unsigned n = q.GetPalette(entries, 256);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ timing ] quantise %dx%d to %u colours: %.0f ms\n", size, size, n, ms);
    EXPECT_LE(n, 256u);
    EXPECT_GT(n, 128u);
    EXPECT_EQ(q.GetColorCount(), n);
    EXPECT_LT(ms, 1000.0);
}

} // namespace
