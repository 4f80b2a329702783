#pragma once

// An 8-bit bitmap of 256 greys one level apart. A screen of 15 or 16 bits shows runs of neighbouring greys
// alike, so every edit that maps colours back to the palette (palettes, inversion, flips, moved and pasted
// blocks, colour replacement, strokes) needs planes that hold each entry exactly there. The checks are
// compiled for a 24-bit and a 16-bit screen and must give the same file on both: where the result is not
// plain from the edit, its digest pins the file a 24-bit screen gives.

#include "../image/ClipboardWriter.h"
#include "FormatPixels.h"
#include "controls/PaletteSettings.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace canvas {
namespace {

constexpr int kGreysWidth = 40;
constexpr int kGreysHeight = 48; // 1920 pixels: every grey seven or eight times

COLORREF Grey(int level) { return RGB(level, level, level); }

int GreyIndex(const CImageFormat* format, int x, int y) {
    const RasterRows rows = GetColorRows(format);
    return GetPackedPixel(rows.Row(y), x, rows.bitCount);
}

// Pixel (x, y) holds entry (x + 40 y) mod 256, entry i is grey i.
CImageFormat* MakeGreys() {
    CImageFormat* format = CreateImageFormat(kGreysWidth, kGreysHeight, 8, false);
    ColorList colors;
    for (int i = 0; i < 256; ++i)
        colors.push_back(Grey(i));
    HPALETTE palette = CreatePaletteFromColors(&colors, 8);
    SetDibColorTable(format->m_header, palette);
    DeleteObject(palette);
    const RasterRows rows = GetColorRows(format);
    for (int y = 0; y < kGreysHeight; ++y)
        for (int x = 0; x < kGreysWidth; ++x)
            SetPackedPixel(rows.Row(y), x, 8, (x + kGreysWidth * y) % 256);
    return format;
}

// FNV-1a over the colour table and the pixel rows.
uint32_t Digest(const CImageFormat* format) {
    uint32_t hash = 2166136261u;
    const auto add = [&](const BYTE* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            hash = (hash ^ p[i]) * 16777619u;
    };
    add(reinterpret_cast<const BYTE*>(format->m_header) + format->m_header->biSize,
        static_cast<size_t>(GetDibColorTableSize(format->m_header)));
    const RasterRows rows = GetColorRows(format);
    for (int y = 0; y < rows.height; ++y)
        add(rows.Row(y), static_cast<size_t>(rows.stride));
    return hash;
}

// Every pixel of `got` is `want(x, y)`, an index of the greys' table unless the table changed.
void ExpectIndexes(const CImageFormat* got, const std::function<int(int, int)>& want, const char* what) {
    ASSERT_TRUE(got && got->m_header) << what;
    ASSERT_EQ(8, got->m_header->biBitCount) << what;
    int wrong = 0;
    for (int y = 0; y < kGreysHeight; ++y)
        for (int x = 0; x < kGreysWidth; ++x)
            if (GreyIndex(got, x, y) != want(x, y) && wrong++ < 5)
                ADD_FAILURE() << what << " at " << Where(x, y) << ": " << GreyIndex(got, x, y) << " for "
                              << want(x, y);
    EXPECT_EQ(0, wrong) << what << ": pixels that took another entry";
}

int Original(int x, int y) { return (x + kGreysWidth * y) % 256; }

class GreyPaletteTest : public CanvasTest {
protected:
    HWND GreyCanvas(CMultiImage* image, int tool) {
        HWND canvas = Canvas(image);
        EXPECT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, tool));
        SendMessageA(canvas, XIM_SETBKMODE, 0, 2);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        return canvas;
    }
    FormatPtr m_original{MakeGreys()};
    CMultiImage m_image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(m_original.get())});
};

// The same greys in reverse order: matched by colour every pixel keeps its grey, with the indexes kept every
// pixel keeps its entry.
TEST_F(GreyPaletteTest, ReversedGreysKeepColoursOrIndexes) {
    std::vector<COLORREF> reversed;
    for (int i = 255; i >= 0; --i)
        reversed.push_back(Grey(i));
    for (const int type : {0, 1}) {
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(m_original.get())});
        HWND canvas = GreyCanvas(&image, TOOL_PENCIL);
        CPaletteSettings settings;
        settings.m_applyType = type;
        ASSERT_EQ(1, SendMessageA(canvas, XIM_SETPALETTEFROMLIST, reinterpret_cast<WPARAM>(&settings),
                                  reinterpret_cast<LPARAM>(&reversed)));
        const CImageFormat* got = Committed(canvas);
        if (type == 0)
            ExpectIndexes(got, [](int x, int y) { return 255 - Original(x, y); }, "nearest colour");
        else
            ExpectIndexes(got, Original, "indexes kept");
        ColorList table;
        GetDibColors(got->m_header, &table);
        ASSERT_EQ(256u, table.size());
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(Grey(255 - i), table[static_cast<size_t>(i)]) << i;
        DestroyWindow(canvas);
    }
}

// Inverting takes each grey to its complement, and a second inversion gives the file back; so do two flips.
TEST_F(GreyPaletteTest, InvertAndFlipTwiceGiveTheFileBack) {
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        std::function<int(int, int)> once;
    };
    const Case cases[] = {
        {"invert", [](HWND c) { SendMessageA(c, XIM_INVERT, 0, 0); },
         [](int x, int y) { return 255 - Original(x, y); }},
        {"flip horizontal", [](HWND c) { SendMessageA(c, XIM_SETTOOL, 0, TOOL_FLIP_HORIZONTAL); },
         [](int x, int y) { return Original(kGreysWidth - 1 - x, y); }},
        {"flip vertical", [](HWND c) { SendMessageA(c, XIM_SETTOOL, 0, TOOL_FLIP_VERTICAL); },
         [](int x, int y) { return Original(x, kGreysHeight - 1 - y); }},
    };
    for (const Case& c : cases) {
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(m_original.get())});
        HWND canvas = GreyCanvas(&image, TOOL_PENCIL);
        c.act(canvas);
        ExpectIndexes(Committed(canvas), c.once, c.name);
        c.act(canvas);
        ExpectSameDib(m_original.get(), Committed(canvas), c.name);
        DestroyWindow(canvas);
    }
}

// The colour replacer finds the chosen grey only, not its neighbours: strokes along two rows that hold it.
TEST_F(GreyPaletteTest, ReplacerFindsOnlyTheChosenGrey) {
    HWND canvas = GreyCanvas(&m_image, TOOL_COLOR_REPLACER);
    SetBrushes(canvas, CBrushSpec(Grey(146), BS_SOLID, 0), CBrushSpec(Grey(0), BS_SOLID, 0));
    Drag(canvas, {{0, 3}, {39, 3}});   // greys 120 to 159
    Drag(canvas, {{0, 10}, {39, 10}}); // greys 144 to 183
    ExpectIndexes(
        Committed(canvas),
        [](int x, int y) { return (y == 3 || y == 10) && Original(x, y) == 146 ? 0 : Original(x, y); }, "replaced");
}

// A stroke over a neighbouring grey puts the grey drawn.
TEST_F(GreyPaletteTest, StrokeOverANeighbourPutsTheGreyDrawn) {
    HWND canvas = GreyCanvas(&m_image, TOOL_PENCIL);
    SetBrushes(canvas, CBrushSpec(Grey(99), BS_SOLID, 0), CBrushSpec(Grey(0), BS_SOLID, 0));
    Drag(canvas, {{21, 2}}); // grey 101
    ExpectIndexes(
        Committed(canvas), [](int x, int y) { return x == 21 && y == 2 ? 99 : Original(x, y); }, "stroke");
}

// A block moved in one drag lands with its entries; what it uncovers takes the background grey.
TEST_F(GreyPaletteTest, MovedBlockKeepsItsEntries) {
    HWND canvas = GreyCanvas(&m_image, TOOL_SELECTION);
    SetBrushes(canvas, CBrushSpec(Grey(0), BS_SOLID, 0), CBrushSpec(Grey(37), BS_SOLID, 0));
    Drag(canvas, {{4, 4}, {11, 9}}); // (4, 4, 12, 10)
    Drag(canvas, {{6, 6}, {8, 7}, {11, 9}});
    const RECT source{4, 4, 12, 10};
    const RECT moved{9, 7, 17, 13};
    ExpectIndexes(
        Committed(canvas),
        [&](int x, int y) {
            if (PtInRect(&moved, POINT{x, y}))
                return Original(x - 5, y - 3);
            return PtInRect(&source, POINT{x, y}) ? 37 : Original(x, y);
        },
        "moved");
}

// Copied, pasted and moved: the pasted block and the pixels around it come out as on a 24-bit screen.
TEST_F(GreyPaletteTest, PastedAndMovedBlockGivesTheSameFile) {
    ASSERT_TRUE(clipboard_writer::Clear());
    HWND canvas = GreyCanvas(&m_image, TOOL_SELECTION);
    Drag(canvas, {{4, 4}, {11, 9}});
    ASSERT_EQ(1, SendMessageA(canvas, XIM_COPY, 0, 0));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_PASTE, 0, 0));
    Drag(canvas, {{2, 2}, {10, 12}, {22, 30}});
    const CImageFormat* got = Committed(canvas);
    ASSERT_TRUE(got);
    // The pasted colours may take a recalculated palette, which moves no grey by more than a level.
    for (int y = 0; y < kGreysHeight; ++y) {
        for (int x = 0; x < kGreysWidth; ++x) {
            if (x < 20 || y < 28) {
                ASSERT_LE(std::abs(static_cast<int>(ColorAt(got, x, y) & 0xFF) - Original(x, y)), 1) << Where(x, y);
            }
        }
    }
    EXPECT_EQ(2234947621u, Digest(got));
    ASSERT_TRUE(clipboard_writer::Clear());
}

} // namespace
} // namespace canvas
