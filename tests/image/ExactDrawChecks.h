/*
 * Gtest cases for memory-DC creation, exact-colour rectangle fills, pen-and-brush shapes and
 * gradient fills, each of which reads the DC's pixels back and compares them with values passed
 * through StoredValue. For shapes, the expected picture comes from GDI itself: Coverage draws the
 * same shape in black on a monochrome mask, once hollow for the outline and once filled, and each
 * covered pixel is given the pen or brush colour. WithPenAndBrush selects a pen and brush around
 * each draw and restores the old objects before deleting the new ones. Most tests hold a
 * GdiTracker while drawing, so they can require that no handle is left alive. On an exact screen
 * they also require from call counts that pixels went through SetDIBits rather than PatBlt.
 */
#pragma once

// Checks of drawing into memory DCs, run on a 24-bit screen (GDI draws) and on a 16-bit screen (the
// exact-colour paths draw). Included by one test program per screen.

#include "image/DrawSpecs.h"
#include "image/ExactDraw.h"
#include "tests/image/DcTestUtil.h"
#include "tests/image/GdiTracker.h"

#include <gtest/gtest.h>

namespace {

// True when ScreenBits reports fewer than 32 bits per pixel; tests then require the SetDIBits
// path, and otherwise require that SetDIBits was not used.
bool ExactScreen() { return ScreenBits() < 32; }

// Coverage of a shape as GDI draws it in black on a white monochrome bitmap: true where covered.
template <class Draw>
std::vector<bool> Coverage(int width, int height, int penWidth, bool filled, Draw draw) {
    TestDc mask(width, height, true);
    // The mask starts all white, so a pixel read back as 0 can only have been blackened by the pen
    // or brush.
    PatBlt(mask.dc(), 0, 0, width, height, WHITENESS);
    // Pen colour 0 is black; with NULL_BRUSH the inside stays white and only the outline counts,
    // while BLACK_BRUSH adds the inside.
    HPEN pen = CreatePen(PS_SOLID, penWidth, 0);
    HGDIOBJ oldPen = SelectObject(mask.dc(), pen);
    HGDIOBJ oldBrush = SelectObject(mask.dc(), GetStockObject(filled ? BLACK_BRUSH : NULL_BRUSH));
    draw(mask.dc());
    // The old objects go back in before DeleteObject, because GDI does not delete a pen or brush
    // still selected into a DC.
    SelectObject(mask.dc(), oldBrush);
    SelectObject(mask.dc(), oldPen);
    DeleteObject(pen);
    std::vector<bool> covered;
    // Pixel i here is pixel i of Read() on the real DC of the same size, so the two are compared
    // index by index.
    for (uint32_t p : mask.Read())
        covered.push_back(p == 0);
    return covered;
}

// Draws with a pen and brush selected into the DC, restoring and deleting them afterwards.
template <class Draw>
void WithPenAndBrush(HDC dc, int penWidth, COLORREF penColor, const LOGBRUSH& brush, Draw draw) {
    HPEN pen = CreatePen(PS_SOLID, penWidth, penColor);
    // The brush comes from the LOGBRUSH as given, so BS_HOLLOW yields a hollow brush and the
    // shape's inside is left untouched.
    HBRUSH b = CreateBrushIndirect(&brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, b);
    draw();
    // Reselecting the old objects before deleting lets the delete succeed and leaves the DC as it
    // was.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(b);
    DeleteObject(pen);
}

// --- Memory DCs ------------------------------------------------------------------------------------

TEST(MemoryDc, CreateFillCopyAndDeleteBalanceEveryObject) {
    // A 6 x 4 blue source with one red pixel in its last corner, used to see where a copy is taken
    // from.
    TestDc source(6, 4);
    source.Fill(RGB(0, 0, 255));
    SetPixel(source.dc(), 5, 3, RGB(255, 0, 0));
    {
        GdiTracker tracker;
        HDC dc = nullptr;
        HGDIOBJ old = nullptr;
        const CBrushSpec green(RGB(0, 255, 0), BS_SOLID, 0);
        // Asks for a 3 x 2 bitmap filled from the green brush spec; (2, 1) is its last pixel, so
        // the whole fill is checked.
        ASSERT_TRUE(CreateMemoryDC(&dc, &old, source.dc(), 3, 2, &green, false, 0, 0));
        // The handle is kept to prove that the next call deletes it.
        HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
        EXPECT_EQ(RGB(0, 255, 0), GetPixel(dc, 2, 1));
        // A pair already held is released before the new one is made.
        ASSERT_TRUE(CreateMemoryDC(&dc, &old, source.dc(), 2, 2, nullptr, true, 4, 2));
        EXPECT_EQ(0u, GetObjectType(bitmap)) << "the first bitmap is deleted";
        EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 1, 1));
        DeleteMemoryDC(&dc, &old);
        EXPECT_EQ(nullptr, dc);
        EXPECT_EQ(nullptr, old);
        // A second delete, and a call with null pointers, must both do nothing.
        DeleteMemoryDC(&dc, &old); // nothing the second time
        DeleteMemoryDC(nullptr, nullptr);

        // A mask DC holds a 1 bit-per-pixel bitmap whatever the source's format.
        ASSERT_TRUE(CreateMaskDC(&dc, &old, source.dc(), 5, 5, nullptr, false, 0, 0));
        BITMAP info = {};
        GetObject(GetCurrentObject(dc, OBJ_BITMAP), sizeof(info), &info);
        EXPECT_EQ(1, info.bmBitsPixel);
        DeleteMemoryDC(&dc, &old);

        // Without a source DC creation fails and leaves the output DC null.
        EXPECT_FALSE(CreateMemoryDC(&dc, &old, nullptr, 2, 2, nullptr, false, 0, 0));
        EXPECT_EQ(nullptr, dc);
        // Checked inside the block, while the tracker is still recording.
        EXPECT_EQ("", tracker.Leaked());
    }
    // The library's own screen depth must agree with the test helper's, since ExactScreen depends
    // on it.
    EXPECT_EQ(ScreenBits(), GetScreenBitsPerPixel());
}

// --- Fills -----------------------------------------------------------------------------------------

TEST(FillRectExact, WritesTheColourValueInsideTheRectangleOnly) {
    TestDc dc(8, 6);
    dc.Fill(RGB(10, 20, 30));
    // Each colour is filled onto the same background and compared in turn.
    const COLORREF colors[] = {RGB(0x12, 0x9A, 0xE4), RGB(0x80, 0x80, 0x80), RGB(1, 2, 3)};
    for (COLORREF color : colors) {
        GdiTracker tracker;
        const LOGBRUSH brush = {BS_SOLID, color, 0};
        // Negative sizes from (5, 4) give x 2..4 and y 1..3, the same cells the expected grid
        // marks below.
        FillRectExact(dc.dc(), 5, 4, -3, -3, &brush); // (2, 1) - (5, 4), given from the far corner
        EXPECT_EQ("", tracker.Leaked());
        // Only the exact path may write pixels through SetDIBits, and it must do so without
        // PatBlt.
        if (ExactScreen()) {
            EXPECT_GT(tracker.Calls("SetDIBits"), 0) << "the value is written into the pixels";
            EXPECT_EQ(0, tracker.Calls("PatBlt"));
        } else {
            EXPECT_EQ(0, tracker.Calls("SetDIBits"));
        }
        // 48 cells for the 8 x 6 DC, stored row by row: index y * 8 + x.
        std::vector<uint32_t> want(48, StoredValue(RGB(10, 20, 30)));
        for (int y = 1; y < 4; ++y)
            for (int x = 2; x < 5; ++x)
                want[y * 8 + x] = StoredValue(color);
        const std::vector<uint32_t> got = dc.Read();
        EXPECT_EQ(want, got) << Hex(color) << " stored " << Hex(StoredValue(color)) << "\n" << DiffGrid(got, want, 8);
        // Restores the background so the next colour is judged alone.
        dc.Fill(RGB(10, 20, 30));
    }
}

TEST(FillRectExact, NoBrushIsWhiteAndHatchedBrushesUsePatBlt) {
    TestDc dc(4, 4);
    dc.Fill(0);
    // With no brush the 2 x 2 area turns white, while (2, 2), just outside it, stays black.
    FillRectExact(dc.dc(), 0, 0, 2, 2, nullptr);
    EXPECT_EQ(0xFFFFFFu, dc.At(1, 1));
    EXPECT_EQ(0u, dc.At(2, 2));

    GdiTracker tracker;
    const LOGBRUSH hatched = {BS_HATCHED, RGB(255, 0, 0), HS_CROSS};
    FillRectExact(dc.dc(), 0, 0, 4, 4, &hatched);
    // A hatched brush is drawn with PatBlt on either screen depth, never through SetDIBits.
    EXPECT_EQ(1, tracker.Calls("PatBlt"));
    EXPECT_EQ(0, tracker.Calls("SetDIBits"));
    EXPECT_EQ("", tracker.Leaked());
}

TEST(FillRectExact, UnreadableBitmapStillGetsTheColourNotWhite) {
    // A new DC holds only the stock 1 x 1 monochrome bitmap, which the exact path cannot read.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // White first, so a result that stayed white would show the colour was lost.
    PatBlt(dc, 0, 0, 1, 1, WHITENESS);
    FillRectColorXYWH(dc, 0, 0, 1, 1, RGB(0, 0, 0x40)); // dark: black on a monochrome bitmap
    // On a monochrome bitmap GDI reports a black pixel as RGB(0, 0, 0).
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 0, 0));
    DeleteDC(dc);
}

TEST(FillRectExact, NullArgumentsDoNothing) {
    // Each call gets a null DC or null pointers and must return without touching anything.
    const LOGBRUSH brush = {BS_SOLID, 0, 0};
    FillRectExact(nullptr, 0, 0, 1, 1, &brush);
    FillRectColor(nullptr, nullptr, 0);
    FillRectBrush(nullptr, nullptr, &brush);
    BlitThroughMask(nullptr, nullptr, nullptr, 0, 0, 0, 0, 1, 1);
    DrawShapeExact(nullptr, 1, 0, 0, 4, 4);
    DrawRectangleExact(nullptr, nullptr);
}

// --- Shapes ----------------------------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    // Coordinates of the rectangle are in the 20 x 14 test DC.
    BYTE shape;       // 1 ellipse, 0 round rectangle, 2 plain rectangle
    int penWidth;
    COLORREF pen;
    LOGBRUSH brush;
    RECT rect;
};

TEST(DrawShapeExact, OutlineAndInsideTakeThePenAndBrushColoursExactly) {
    const COLORREF background = RGB(0x20, 0x40, 0x60);
    const ShapeCase cases[] = {
        {"red hollow ellipse", 1, 1, RGB(255, 0, 0), {BS_HOLLOW, 0, 0}, {2, 2, 18, 12}},
        {"ellipse pen 3, blue inside", 1, 3, RGB(0xC8, 0x30, 0x10), {BS_SOLID, RGB(0x10, 0x30, 0xC8), 0}, {1, 1, 19, 13}},
        {"round rectangle pen 2", 0, 2, RGB(0x33, 0x99, 0x66), {BS_SOLID, RGB(0xEE, 0xDD, 0x11), 0}, {3, 1, 17, 13}},
        {"round rectangle pen and brush alike", 0, 4, RGB(0x7B, 0x11, 0xA2), {BS_SOLID, RGB(0x7B, 0x11, 0xA2), 0},
         {0, 0, 20, 14}},
        {"rectangle pen 3", 2, 3, RGB(0xF0, 0x80, 0x08), {BS_SOLID, RGB(0x08, 0x80, 0xF0), 0}, {4, 3, 15, 11}},
        {"hollow rectangle pen 1", 2, 1, RGB(0x99, 0x00, 0xCC), {BS_HOLLOW, 0, 0}, {2, 2, 10, 9}},
        // GDI draws a pen of width 0 one pixel wide; the shape must not grow by a pixel.
        {"ellipse pen 0", 1, 0, RGB(0x40, 0xA0, 0x20), {BS_SOLID, RGB(0xA0, 0x20, 0x40), 0}, {3, 2, 17, 12}},
    };
    // Each case gets a fresh DC and a fresh tracker, so results and counts don't carry over.
    for (const ShapeCase& c : cases) {
        TestDc dc(20, 14);
        dc.Fill(background);
        GdiTracker tracker;
        const RECT r = c.rect;
        WithPenAndBrush(dc.dc(), c.penWidth, c.pen, c.brush, [&] {
            if (c.shape == 2)
                DrawRectangleExact(dc.dc(), &r);
            else
                DrawShapeExact(dc.dc(), c.shape, r.left, r.top, r.right, r.bottom);
        });
        EXPECT_EQ("", tracker.Leaked()) << c.name;
        // Only on an exact screen must the shape go through SetDIBits.
        if (ExactScreen()) {
            EXPECT_GT(tracker.Calls("SetDIBits"), 0) << c.name << ": drawn through the exact path";
        }

        // What GDI covers with the same insets: the outline alone, and outline with inside.
        const int drawn = c.penWidth > 0 ? c.penWidth : 1;
        const int half = drawn / 2, br = half + drawn % 2 - 1, tl = c.shape == 1 ? br : half;
        const auto draw = [&](HDC target) {
            // Plain rectangles are compared with no inset, against GDI's Rectangle on the same
            // corners.
            if (c.shape == 2)
                Rectangle(target, r.left, r.top, r.right, r.bottom);
            else if (c.shape == 1)
                Ellipse(target, r.left + tl, r.top + tl, r.right - br, r.bottom - br);
            else
                RoundRect(target, r.left + tl, r.top + tl, r.right - br, r.bottom - br, (r.right - r.left) / 2,
                          (r.bottom - r.top) / 2);
        };
        // The outline comes from a hollow draw; the filled draw covers outline and inside.
        const std::vector<bool> outline = Coverage(20, 14, c.penWidth, false, draw);
        const std::vector<bool> all = Coverage(20, 14, c.penWidth, true, draw);
        const bool hollow = c.brush.lbStyle == BS_HOLLOW;
        std::vector<uint32_t> want(outline.size());
        for (size_t i = 0; i < want.size(); ++i) {
            // The pen colour wins wherever the outline covers; the brush colour shows only inside
            // the filled shape, and never with a hollow brush.
            COLORREF color = background;
            if (outline[i])
                color = c.pen;
            else if (all[i] && !hollow)
                color = c.brush.lbColor;
            want[i] = StoredValue(color);
        }
        const std::vector<uint32_t> got = dc.Read();
        EXPECT_EQ(want, got) << c.name << "\n" << DiffGrid(got, want, 20);
    }
}

TEST(DrawShapeExact, WidePenOnASmallShapeFillsItWithThePenColour) {
    // The ellipse is 6 pixels wide against a pen of 5. The check expects every pixel of the filled
    // ellipse in the pen colour, though the brush is hollow.
    TestDc dc(10, 24);
    dc.Fill(RGB(255, 255, 255));
    const LOGBRUSH hollow = {BS_HOLLOW, 0, 0};
    GdiTracker tracker;
    WithPenAndBrush(dc.dc(), 5, RGB(0x10, 0x80, 0x40), hollow, [&] { DrawShapeExact(dc.dc(), 1, 2, 2, 8, 22); });
    EXPECT_EQ("", tracker.Leaked());
    // The reference is GDI's filled ellipse on the raw corners with a 1-pixel pen.
    const std::vector<bool> covered = Coverage(10, 24, 1, true, [](HDC target) { Ellipse(target, 2, 2, 8, 22); });
    const std::vector<uint32_t> got = dc.Read();
    std::vector<uint32_t> want(got.size());
    for (size_t i = 0; i < want.size(); ++i)
        want[i] = StoredValue(covered[i] ? RGB(0x10, 0x80, 0x40) : RGB(255, 255, 255));
    EXPECT_EQ(want, got) << DiffGrid(got, want, 10);
}

TEST(DrawShapeExact, BlackAndWhiteDrawWithGdiAndReversedCornersDrawTheSameShape) {
    TestDc a(16, 12), b(16, 12);
    a.Fill(RGB(0, 0, 255));
    b.Fill(RGB(0, 0, 255));
    const LOGBRUSH white = {BS_SOLID, RGB(255, 255, 255), 0};
    GdiTracker tracker;
    // A black pen with a white brush goes through GDI on either screen, so SetDIBits must not be
    // called.
    WithPenAndBrush(a.dc(), 1, 0, white, [&] { DrawShapeExact(a.dc(), 1, 1, 1, 15, 11); });
    EXPECT_EQ(0, tracker.Calls("SetDIBits"));
    const POINT p1 = {15, 11}, p2 = {1, 1};
    // DrawShapeBetween takes the corners bottom-right first, and must match the ordered draw.
    WithPenAndBrush(b.dc(), 1, 0, white, [&] { DrawShapeBetween(b.dc(), 1, &p1, &p2); });
    EXPECT_EQ(a.Read(), b.Read());

    // In colour, points given bottom-right first draw the same shape too (a drag up and to the left).
    const LOGBRUSH blue = {BS_SOLID, RGB(0x10, 0x30, 0xC8), 0};
    // Each shape is drawn on top of the last on both DCs. Since a and b matched before, any
    // difference comes from the reversed corners.
    for (BYTE shape : {BYTE(0), BYTE(1)}) {
        WithPenAndBrush(a.dc(), 2, RGB(0xC8, 0x30, 0x10), blue, [&] { DrawShapeExact(a.dc(), shape, 1, 1, 15, 11); });
        WithPenAndBrush(b.dc(), 2, RGB(0xC8, 0x30, 0x10), blue, [&] { DrawShapeBetween(b.dc(), shape, &p1, &p2); });
        EXPECT_EQ(a.Read(), b.Read()) << "shape " << int(shape);
    }
    // A rectangle given by reversed corners must match the ordered one.
    const RECT reversed = MakeRect(15, 11, 1, 1), ordered = MakeRect(1, 1, 15, 11);
    WithPenAndBrush(a.dc(), 3, RGB(0x22, 0x88, 0x44), blue, [&] { DrawRectangleExact(a.dc(), &ordered); });
    WithPenAndBrush(b.dc(), 3, RGB(0x22, 0x88, 0x44), blue, [&] { DrawRectangleExact(b.dc(), &reversed); });
    EXPECT_EQ(a.Read(), b.Read()) << "rectangle";
    // The centre must have changed from the blue background, so the equalities above aren't two
    // untouched DCs.
    EXPECT_NE(StoredValue(RGB(0, 0, 255)), a.At(8, 6)) << "something was drawn";
    EXPECT_EQ("", tracker.Leaked());
}

// --- Gradients -------------------------------------------------------------------------------------

TEST(GdiGradient, ColoursRunFromFirstToLastTruncating) {
    std::vector<COLORREF> colors;
    ASSERT_TRUE(MakeGradientColors(3, RGB(0, 255, 10), RGB(255, 0, 11), nullptr, &colors));
    // The middle colour matches from + (to - from) * 1 / 2, truncated toward zero: red 127, green
    // 255 - 127 = 128, blue 10 + 0 = 10.
    const std::vector<COLORREF> want = {RGB(0, 255, 10), RGB(127, 128, 10), RGB(255, 0, 11)};
    EXPECT_EQ(want, colors);
    colors.clear();
    // A count of 1 yields only the from colour.
    ASSERT_TRUE(MakeGradientColors(1, RGB(1, 2, 3), RGB(9, 9, 9), nullptr, &colors));
    EXPECT_EQ(std::vector<COLORREF>{RGB(1, 2, 3)}, colors);
    // A null output vector fails.
    EXPECT_FALSE(MakeGradientColors(3, 0, 0, nullptr, nullptr));

    // Through a palette each colour becomes its nearest entry.
    struct {
        WORD version, count;
        PALETTEENTRY entries[2];
    } log = {0x300, 2, {{0, 0, 0, 0}, {200, 200, 200, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
    colors.clear();
    ASSERT_TRUE(MakeGradientColors(3, RGB(0, 0, 0), RGB(255, 255, 255), palette, &colors));
    // The middle grey 127 is 73 from 200 but 127 from 0, so it maps to 200.
    EXPECT_EQ((std::vector<COLORREF>{0, RGB(200, 200, 200), RGB(200, 200, 200)}), colors);
    DeleteObject(palette);
}

TEST(GdiGradient, BlackToWhiteOver256RowsGivesRowIGreyI) {
    TestDc dc(3, 256);
    GdiTracker tracker;
    const POINT from = {3, 256}, to = {0, 0}; // far corner first: the same rectangle
    // Direction 0 varies colour down the rows. Over 256 rows from 0 to 255, row y gets 255 * y /
    // 255 = y.
    FillGradientRectBetween(dc.dc(), &from, &to, 0, RGB(0, 0, 0), RGB(255, 255, 255), nullptr);
    EXPECT_EQ("", tracker.Leaked());
    const std::vector<uint32_t> got = dc.Read();
    std::vector<uint32_t> want(got.size());
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 3; ++x)
            want[y * 3 + x] = StoredValue(RGB(y, y, y));
    EXPECT_EQ(want, got) << DiffGrid(got, want, 3);

    // One column wide, left to right: the from colour only.
    FillGradientRect(dc.dc(), 1, 0, 2, 256, 1, RGB(9, 99, 199), RGB(255, 0, 0), nullptr);
    // A gradient one column wide left to right has a single step, so that column takes only the
    // from colour.
    EXPECT_EQ(StoredValue(RGB(9, 99, 199)), dc.At(1, 200));
    // Column 2 lies outside the second fill and keeps row 200's grey from the first.
    EXPECT_EQ(StoredValue(RGB(200, 200, 200)), dc.At(2, 200));
}

TEST(GdiGradient, ShapeGradientLeavesTheCornersAlone) {
    TestDc dc(20, 16);
    dc.Fill(RGB(0, 0, 255));
    GdiTracker tracker;
    const RECT r = MakeRect(2, 2, 18, 14);
    FillShapeGradient(dc.dc(), 1, &r, 1, RGB(255, 0, 0), RGB(0, 255, 0), nullptr);
    EXPECT_EQ("", tracker.Leaked());
    const uint32_t blue = StoredValue(RGB(0, 0, 255));
    // Corners of the bounding rectangle lie outside the ellipse, and column 1 lies left of the
    // rectangle; all keep the background.
    EXPECT_EQ(blue, dc.At(2, 2));
    EXPECT_EQ(blue, dc.At(17, 13));
    EXPECT_EQ(blue, dc.At(1, 8));
    // Column 2 + i takes gradient colour i of 16 where the ellipse covers it.
    EXPECT_EQ(StoredValue(RGB(255 - 255 * 8 / 15, 255 * 8 / 15, 0)), dc.At(10, 8));
}

} // namespace
