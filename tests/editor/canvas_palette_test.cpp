// test-screen: x24
#include "FormatPixels.h"

#include "../image/GdiTracker.h"

#include "controls/PaletteSettings.h"
#include "editor/CanvasOps.h"
#include "image/Argb.h"
#include "image/ExactDraw.h"
#include "image/RecreateOptions.h"

using namespace canvas;

namespace {

// Fixture helpers built on CanvasTest: they make 4-bit formats with a known index pattern, read
// indexes back at any depth, send palette lists to a canvas, and open a canvas ready to draw with
// the pencil.
class CanvasPaletteTest : public CanvasTest {
  protected:
    // A 4-bit bitmap whose pixel (x, y) holds index (x + 4 y) % 8 of the default palette.
    static CImageFormat* Indexed(int width, int height, bool mask = false) {
        // With width 4 and height 2 the rows hold indexes 0..3 and 4..7, so each of the first
        // eight palette entries is used exactly once; wider images repeat the pattern because of
        // the modulo.
        CImageFormat* format = MakeFormat(width, height, 4, mask);
        const RasterRows rows = GetColorRows(format);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPackedPixel(rows.Row(y), x, 4, (x + 4 * y) % 8);
        return format;
    }
    // The bit count comes from the format itself, so this reads 1-, 4- or 8-bit results alike, not
    // only the 4-bit input.
    static int IndexAt(const CImageFormat* format, int x, int y) {
        const RasterRows rows = GetColorRows(format);
        return GetPackedPixel(rows.Row(y), x, rows.bitCount);
    }
    // The settings and the colour vector stay on the caller's stack; SendMessageA is synchronous,
    // so both outlive the call. The canvas's answer is returned unchanged, and these tests expect
    // 1 when the palette is accepted.
    static LRESULT SetPalette(HWND canvas, int applyType, const std::vector<COLORREF>& colors) {
        CPaletteSettings settings;
        settings.m_applyType = applyType;
        return SendMessageA(canvas, XIM_SETPALETTEFROMLIST, reinterpret_cast<WPARAM>(&settings),
                            reinterpret_cast<LPARAM>(&colors));
    }
    // Formats are numbered from 1 in these messages, as the printing ranges in this suite also
    // show, so this selects the first format of the image.
    HWND PencilCanvas(CMultiImage* image, COLORREF screen = RGB(0, 128, 128)) {
        HWND canvas = Canvas(image, 1, screen);
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        return canvas;
    }
};

// For 4 bits the default list has 16 entries, so the old entry i ends up at position 15 - i in the
// reversed list.
std::vector<COLORREF> Reversed(int bits) {
    ColorList colors;
    GetDefaultColors(bits, &colors);
    return std::vector<COLORREF>(colors.rbegin(), colors.rend());
}

// Keeping the indexes shows each index in its new colour; the nearest colour keeps the colours.
TEST_F(CanvasPaletteTest, NewPaletteKeepsIndexesOrColours) {
    const std::vector<COLORREF> reversed = Reversed(4);
    // Type 1 keeps each pixel's index and shows it in its new colour; type 0 keeps each pixel's
    // colour and moves it to the index that now holds that colour.
    for (int type : {0, 1}) {
        FormatPtr original(Indexed(4, 2));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = PencilCanvas(&image);
        // The recorder is cleared so the counts below see only the palette change.
        testwin::ParentRecorder().reports.clear();
        ASSERT_EQ(1, SetPalette(canvas, type, reversed));
        EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_PIXELSCHANGED));
        // Before any change the undo list already holds one entry (see DeepImagesHaveNoPalette),
        // so 2 means the palette change added exactly one step.
        EXPECT_EQ(2u, Data(canvas)->m_undo.size());
        EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
        const CImageFormat* got = Committed(canvas);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int index = (x + 4 * y) % 8;
                if (type == 1) {
                    EXPECT_EQ(index, IndexAt(got, x, y)) << Where(x, y);
                    EXPECT_EQ(Rgb(reversed[index]), ColorAt(got, x, y)) << Where(x, y);
                } else {
                    EXPECT_EQ(ColorAt(original.get(), x, y), ColorAt(got, x, y)) << Where(x, y);
                    // Old index 3 had the colour that the reversed list now holds at 15 - 3 = 12,
                    // so a nearest-colour match lands there exactly.
                    EXPECT_EQ(15 - index, IndexAt(got, x, y)) << Where(x, y);
                }
            }
        }
        std::vector<COLORREF> entries;
        ASSERT_EQ(1, SendMessageA(canvas, XIM_GETPALETTEENTRIES, 0, reinterpret_cast<LPARAM>(&entries)));
        // The stored palette is the new list in either mode; only the pixel indexes differ between
        // the two types.
        EXPECT_EQ(reversed, entries);
        // Undo gives the old palette back.
        testwin::ParentRecorder().reports.clear();
        ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
        EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_PALETTECHANGED));
        // Undo must bring back the indexes and the colour table byte for byte, and it reports the
        // change as a palette change.
        ExpectSameDib(original.get(), Committed(canvas), "after undo");
    }
}

// Dithering a grey with black and white mixes both; transparent and inverse pixels of an icon stay so.
TEST_F(CanvasPaletteTest, DitherAndIconTransparency) {
    // Every one of the 256 entries is the same mid grey, so every pixel is that grey whatever its
    // index.
    CImageFormat* grey = CreateImageFormat(6, 6, 8, false);
    ColorList colors(256, RGB(128, 128, 128));
    HPALETTE palette = CreatePaletteFromColors(&colors, 8);
    SetDibColorTable(grey->m_header, palette);
    // The colour table is copied into the header, so the palette handle can be freed here without
    // leaking.
    DeleteObject(palette);
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {grey});
    HWND canvas = PencilCanvas(&image);
    // Type 2 dithers: a grey with only black and white available must come out as a mix of the
    // two.
    ASSERT_EQ(1, SetPalette(canvas, 2, {RGB(0, 0, 0), RGB(255, 255, 255)}));
    const CImageFormat* got = Committed(canvas);
    int white = 0;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const uint32_t c = ColorAt(got, x, y);
            EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << Where(x, y);
            white += c == 0xFFFFFF;
        }
    }
    // A nearest-colour mapping would make all 36 pixels one colour (0 or 36 white); the loose
    // bounds prove a mix without fixing the dither pattern.
    EXPECT_GT(white, 6);
    EXPECT_LT(white, 30);

    // Each of the three types is run on a masked icon with the reversed 4-bit palette.
    for (int type : {0, 1, 2}) {
        FormatPtr original(MakeFormat(7, 5, 4, true));
        CMultiImage icon = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        canvas = PencilCanvas(&icon);
        ASSERT_EQ(1, SetPalette(canvas, type, Reversed(4)));
        got = Committed(canvas);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                // Every kind other than 'o' must have its mask bit set; 't' pixels must read black
                // and every other masked kind white, whatever palette mode was used.
                const char kind = MaskKind(x, y);
                EXPECT_EQ(kind != 'o', MaskSet(got, x, y)) << type << " at " << Where(x, y);
                if (kind != 'o') {
                    EXPECT_EQ(kind == 't' ? 0u : 0xFFFFFFu, ColorAt(got, x, y)) << type << " at " << Where(x, y);
                } else if (type == 0) {
                    EXPECT_EQ(ColorAt(original.get(), x, y), ColorAt(got, x, y)) << Where(x, y);
                }
            }
        }
        DestroyWindow(canvas);
    }
}

// A 24-bit image has no colour table: the palette messages still answer 1, but no pixels change
// and no undo step is added.
TEST_F(CanvasPaletteTest, DeepImagesHaveNoPalette) {
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 4, 24, false)});
    HWND canvas = PencilCanvas(&image);
    testwin::ParentRecorder().reports.clear();
    EXPECT_EQ(1, SetPalette(canvas, 0, {RGB(1, 2, 3)}));
    // The brush is allocated here; the get message below deletes it and empties the list, so the
    // test does not delete it itself.
    BrushSpecList brushes{new CBrushSpec(RGB(1, 1, 1), BS_SOLID, 0)};
    EXPECT_EQ(1, SendMessageA(canvas, XIM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&brushes)));
    EXPECT_EQ(1, SendMessageA(canvas, XIM_GETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&brushes)));
    EXPECT_TRUE(brushes.empty()); // deleted and emptied
    EXPECT_EQ(0, testwin::ParentRecorder().Count(XIMN_PIXELSCHANGED));
    EXPECT_EQ(1u, Data(canvas)->m_undo.size());

    // A 1-bit format has exactly two entries, and the second is white.
    CMultiImage indexed = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 4, 1, false)});
    canvas = PencilCanvas(&indexed);
    // The list is empty at this point, and the canvas fills it with newly allocated brushes that
    // the loop at the end deletes.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_GETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&brushes)));
    ASSERT_EQ(2u, brushes.size());
    EXPECT_EQ(RGB(255, 255, 255), brushes[1]->GetColor());
    // Entry 0 is turned red and written back; the entries read afterwards show the change in place
    // and entry 1 untouched.
    brushes[0]->SetLogBrush(RGB(255, 0, 0), BS_SOLID, 0);
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&brushes)));
    std::vector<COLORREF> entries;
    SendMessageA(canvas, XIM_GETPALETTEENTRIES, 0, reinterpret_cast<LPARAM>(&entries));
    EXPECT_EQ((std::vector<COLORREF>{RGB(255, 0, 0), RGB(255, 255, 255)}), entries);
    // The caller owns the brushes handed out by XIM_GETPALETTECOLORS.
    for (CBrushSpec* brush : brushes)
        delete brush;
}

// A DC re-rendered through the canvas's depth and palette holds only palette colours.
TEST_F(CanvasPaletteTest, RequantizeDcToImage) {
    // A 4-bit image gives the canvas a 16-entry palette to quantise against.
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 4, 4, false)});
    HWND canvas = Canvas(&image);
    CDcPair dc;
    const CBrushSpec odd(RGB(250, 5, 3), BS_SOLID, 0);
    // A 3 by 2 memory DC compatible with the canvas's image plane, created with a brush whose
    // colour is not in the palette.
    ASSERT_TRUE(CreateMemoryDC(&dc.dc, &dc.old, Data(canvas)->m_imagePlane.dc, 3, 2, &odd, false, 0, 0));
    ASSERT_TRUE(RequantizeDcToImage(canvas, dc.dc, nullptr, RGB(0, 128, 128)));
    // The nearest palette entry to (250, 5, 3) is pure red; (2, 1) is the bottom-right pixel of
    // the 3 by 2 DC.
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc.dc, 2, 1));
    dc.Delete();
}

// One colour is replaced in the whole image: opaque pixels only, alpha kept; nothing is recorded.
TEST_F(CanvasPaletteTest, ReplaceColorInTheWholeImage) {
    FormatPtr original(Indexed(4, 2));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = PencilCanvas(&image);
    // ColorAt gives 0xRRGGBB, which the next line splits back into an RGB value for wParam; lParam
    // is the replacement colour.
    const uint32_t from = ColorAt(original.get(), 1, 0);
    SendMessageA(canvas, XIM_REPLACECOLOR, RGB(from >> 16, (from >> 8) & 255, from & 255), RGB(255, 255, 255));
    // The replacement leaves the canvas unmodified and adds no undo step.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
    EXPECT_EQ(1u, Data(canvas)->m_undo.size());
    Data(canvas)->m_planesDirty = 1;
    const CImageFormat* got = Committed(canvas);
    // In the 4 by 2 pattern only pixel (1, 0) holds index 1, so every pixel whose colour equals
    // that one becomes white and all others keep their colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ColorAt(original.get(), x, y) == from ? 0xFFFFFFu : ColorAt(original.get(), x, y),
                      ColorAt(got, x, y))
                << Where(x, y);

    // Three 32-bit pixels test the match: the same colour with alpha 0x40, the same colour with
    // alpha 0, and a colour one step off in blue.
    FormatPtr deep(CreateImageFormat(3, 1, 32, true));
    *GetPixelPtr32(deep.get(), 0, 0) = 0x40112233;
    *GetPixelPtr32(deep.get(), 1, 0) = 0x00112233; // alpha 0: not an opaque pixel of the colour
    *GetPixelPtr32(deep.get(), 2, 0) = 0xFF112234;
    CMultiImage icon = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(deep.get())});
    canvas = PencilCanvas(&icon);
    SendMessageA(canvas, XIM_REPLACECOLOR, RGB(0x11, 0x22, 0x33), RGB(0xAA, 0xBB, 0xCC));
    // The replaced pixel keeps its 0x40 alpha; the alpha 0 pixel and the near miss are untouched,
    // so the match is exact and skips fully transparent pixels.
    EXPECT_EQ(0x40AABBCCu, GetPixel32(Data(canvas)->m_format, 0, 0));
    EXPECT_EQ(0x00112233u, GetPixel32(Data(canvas)->m_format, 1, 0));
    EXPECT_EQ(0xFF112234u, GetPixel32(Data(canvas)->m_format, 2, 0));
}

// Without stretching the top-left part stays and new pixels are transparent (the background colour in
// a bitmap); a size that another format of the icon has is refused without a word.
TEST_F(CanvasPaletteTest, ResizeWithoutStretching) {
    // Deep and indexed bitmaps, and a 4-bit and a 32-bit icon, cover both the background fill and
    // the transparent fill.
    const struct {
        int kind;
        int bits;
    } cases[] = {{IMAGE_KIND_BITMAP, 24}, {IMAGE_KIND_BITMAP, 8}, {IMAGE_KIND_ICON, 4}, {IMAGE_KIND_ICON, 32}};
    for (const auto& c : cases) {
        const bool mask = c.kind == IMAGE_KIND_ICON;
        const std::string what = std::to_string(c.bits) + (mask ? " icon" : " bitmap");
        FormatPtr original(MakeFormat(4, 3, c.bits, mask));
        CMultiImage image = MakeImage(c.kind, {DuplicateImageFormat(original.get())});
        HWND canvas = PencilCanvas(&image);
        // The second brush is green; bitmaps fill new pixels with it, as the check for 0x00FF00
        // below shows.
        SetBrushes(canvas, CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 255, 0), BS_SOLID, 0));
        testwin::ParentRecorder().reports.clear();
        SIZE same{4, 3};
        // Asking for the current size returns 3 and changes nothing.
        EXPECT_EQ(3, SendMessageA(canvas, XIM_RESIZE, reinterpret_cast<WPARAM>(&same), 0));
        SIZE size{6, 2};
        // 4 by 3 to 6 by 2 both widens and shortens: columns 0..3 of rows 0..1 survive, row 2 is
        // dropped, and columns 4..5 are new.
        ASSERT_EQ(0, SendMessageA(canvas, XIM_RESIZE, reinterpret_cast<WPARAM>(&size), 0)) << what;
        EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_CANVASRESIZED)) << what;
        EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_SIZECHANGED)) << what;
        RECT client;
        GetClientRect(canvas, &client);
        // With the scale these canvases are opened at, the client width equals the image width.
        EXPECT_EQ(6, client.right) << what;
        const CImageFormat* got = Committed(canvas);
        ASSERT_EQ(6, got->m_width);
        ASSERT_EQ(2, got->m_height);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 6; ++x) {
                if (x < 4) {
                    // 32-bit pixels are compared whole so that alpha must survive too.
                    if (c.bits == 32) {
                        EXPECT_EQ(GetPixel32(original.get(), x, y), GetPixel32(got, x, y)) << what << Where(x, y);
                    } else {
                        EXPECT_EQ(ColorAt(original.get(), x, y), ColorAt(got, x, y)) << what << Where(x, y);
                    }
                    EXPECT_EQ(MaskSet(original.get(), x, y), MaskSet(got, x, y)) << what << Where(x, y);
                } else if (mask) {
                    EXPECT_TRUE(MaskSet(got, x, y)) << what << Where(x, y);
                    if (c.bits == 32) {
                        EXPECT_EQ(0u, GetPixel32(got, x, y) >> 24) << what << Where(x, y);
                    }
                } else {
                    EXPECT_EQ(0x00FF00u, ColorAt(got, x, y)) << what << Where(x, y);
                }
            }
        }
        // Undo returns to the old size.
        ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
        EXPECT_EQ(4, Data(canvas)->m_format->m_width);
        DestroyWindow(canvas);
    }
    // The second format already has the size 6 by 2 that the first is asked to take.
    CMultiImage two = MakeImage(IMAGE_KIND_ICON, {MakeFormat(4, 3, 4, true), MakeFormat(6, 2, 4, true)});
    HWND canvas = PencilCanvas(&two);
    testwin::ParentRecorder().reports.clear();
    SIZE taken{6, 2};
    // The refusal returns 2, sends the parent nothing and leaves the width at 4.
    EXPECT_EQ(2, SendMessageA(canvas, XIM_RESIZE, reinterpret_cast<WPARAM>(&taken), 0));
    EXPECT_TRUE(testwin::ParentRecorder().reports.empty());
    EXPECT_EQ(4, Data(canvas)->m_format->m_width);
}

// Resizing while the selection tool is current comes back to the selection tool.
TEST_F(CanvasPaletteTest, ResizeKeepsTheSelectionTool) {
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 3, 24, false)});
    HWND canvas = Canvas(&image);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_SELECTION);
    SIZE size{5, 5};
    // lParam 1 asks for a stretching resize, as in ResizeWithStretching.
    ASSERT_EQ(0, SendMessageA(canvas, XIM_RESIZE, reinterpret_cast<WPARAM>(&size), 1));
    EXPECT_EQ(TOOL_SELECTION, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    // The parent sees exactly two tool-sync reports across the resize.
    EXPECT_EQ(2, testwin::ParentRecorder().Count(XIMN_TOOLSYNC));
}

// Stretching scales with the recreate options: nearest neighbour doubles each pixel exactly, and an
// interpolating filter keeps a solid colour solid.
TEST_F(CanvasPaletteTest, ResizeWithStretching) {
    FormatPtr original(CreateImageFormat(2, 2, 32, false));
    // One pixel has alpha 0x80, so the exact check below also proves alpha is copied, not blended.
    const uint32_t pixels[4] = {0xFF102030, 0xFF405060, 0x80708090, 0xFFA0B0C0};
    for (int i = 0; i < 4; ++i)
        *GetPixelPtr32(original.get(), i % 2, i / 2) = pixels[i];
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = Canvas(&image);
    CRecreateOptions options;
    // The same options are applied to the icon canvas further down.
    options.m_resampleType = 100;
    SendMessageA(canvas, XIM_SETRECREATEOPTIONS, 0, reinterpret_cast<LPARAM>(&options));
    SIZE size{4, 4};
    ASSERT_EQ(0, SendMessageA(canvas, XIM_RESIZE, reinterpret_cast<WPARAM>(&size), 1));
    const CImageFormat* got = Committed(canvas);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixels[(y / 2) * 2 + x / 2], GetPixel32(got, x, y)) << Where(x, y);

    // An icon keeps its mask, transparent and inverse pixels through the scaling.
    FormatPtr small(MakeFormat(5, 4, 4, true));
    // A non-zero hot spot checks that scaling leaves it as it is.
    small->m_hotSpotX = 1;
    CMultiImage icon = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(small.get())});
    canvas = Canvas(&icon);
    SendMessageA(canvas, XIM_SETRECREATEOPTIONS, 0, reinterpret_cast<LPARAM>(&options));
    SIZE doubled{10, 8};
    ASSERT_EQ(0, SendMessageA(canvas, XIM_RESIZE, reinterpret_cast<WPARAM>(&doubled), 1));
    got = Committed(canvas);
    ASSERT_EQ(4, got->m_bitCount);
    // The hot spot stays 1 rather than doubling to 2.
    EXPECT_EQ(1, got->m_hotSpotX);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(ColorAt(small.get(), x / 2, y / 2), ColorAt(got, x, y)) << Where(x, y);
            EXPECT_EQ(MaskSet(small.get(), x / 2, y / 2), MaskSet(got, x, y)) << Where(x, y);
        }
    }

    // Every pixel of this 3 by 3 8-bit image holds index 9, so any filter that averages neighbours
    // must still produce that one colour.
    FormatPtr solid(MakeFormat(3, 3, 8, false));
    const RasterRows rows = GetColorRows(solid.get());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            SetPackedPixel(rows.Row(y), x, 8, 9);
    CMultiImage eight = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(solid.get())});
    canvas = Canvas(&eight);
    // 3 to 5 and 3 to 4 are not whole factors, so pixels are interpolated rather than copied in
    // blocks.
    SIZE bigger{5, 4};
    ASSERT_EQ(0, SendMessageA(canvas, XIM_RESIZE, reinterpret_cast<WPARAM>(&bigger), 1));
    got = Committed(canvas);
    ASSERT_EQ(8, got->m_bitCount);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(ColorAt(solid.get(), 0, 0), ColorAt(got, x, y)) << Where(x, y);
}

// The conversion service: blending onto the chosen colour, the default palettes, and inverse pixels
// that stay inverse.
TEST_F(CanvasPaletteTest, SetImageDataConvertsDepthAndSize) {
    // The canvas serves only as the conversion service here; its own 2 by 2 image is not the
    // source.
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(2, 2, 24, false)});
    HWND canvas = Canvas(&image);
    // Pixel 0 is opaque, pixel 1 is red at alpha 0xC0 and pixel 2 is red at alpha 0x10.
    FormatPtr source(CreateImageFormat(3, 1, 32, false));
    *GetPixelPtr32(source.get(), 0, 0) = 0xFF102030;
    *GetPixelPtr32(source.get(), 1, 0) = 0xC0FF0000;
    *GetPixelPtr32(source.get(), 2, 0) = 0x10FF0000; // below the threshold
    // Only width, height and depth are set; the canvas fills in the pixels.
    CImageFormat target;
    target.m_width = 3;
    target.m_height = 1;
    target.m_bitCount = 24;
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETIMAGEDATA, reinterpret_cast<WPARAM>(&target),
                              reinterpret_cast<LPARAM>(source.get())));
    // The expected colour comes from the same flattening routine over white, the default blend
    // colour, instead of a hard-coded value.
    uint32_t blended = 0xC0FF0000;
    FlattenPixelOnColor(&blended, RGB(255, 255, 255));
    EXPECT_EQ(0x102030u, RgbAt(&target, 0, 0));
    EXPECT_EQ(blended & 0xFFFFFF, RgbAt(&target, 1, 0));

    CRecreateOptions options;
    // A custom black blend colour must change the result for the half-transparent pixel.
    options.m_blendChoice = kBlendCustomColor;
    options.m_customColor = RGB(0, 0, 0);
    SendMessageA(canvas, XIM_SETRECREATEOPTIONS, 0, reinterpret_cast<LPARAM>(&options));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETIMAGEDATA, reinterpret_cast<WPARAM>(&target),
                              reinterpret_cast<LPARAM>(source.get())));
    blended = 0xC0FF0000;
    FlattenPixelOnColor(&blended, RGB(0, 0, 0));
    EXPECT_EQ(blended & 0xFFFFFF, RgbAt(&target, 1, 0));

    // Icon pixels into a 4-bit icon format of the same size: exact indexes, transparent and inverse kept.
    FormatPtr icon(MakeFormat(7, 5, 4, true));
    // Same size and depth as the icon source, so the conversion can keep each index exactly.
    CImageFormat small;
    small.m_width = 7;
    small.m_height = 5;
    small.m_bitCount = 4;
    options.m_resampleType = 100;
    SendMessageA(canvas, XIM_SETRECREATEOPTIONS, 0, reinterpret_cast<LPARAM>(&options));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETIMAGEDATA, reinterpret_cast<WPARAM>(&small),
                              reinterpret_cast<LPARAM>(icon.get())));
    // The conversion gives the target a mask because the source has one.
    ASSERT_TRUE(small.m_mask);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(ColorAt(icon.get(), x, y), ColorAt(&small, x, y)) << Where(x, y);
            EXPECT_EQ(MaskSet(icon.get(), x, y), MaskSet(&small, x, y)) << Where(x, y);
        }
    }
    // Without a target the message returns 0.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SETIMAGEDATA, 0, reinterpret_cast<LPARAM>(icon.get())));
}

// Palettes, replacement, resizing and conversion free every GDI object and DC they made.
TEST_F(CanvasPaletteTest, OperationsLeaveNoGdiObjects) {
    // The tracker notes GDI objects from here; Leaked returns an empty string when every one made
    // since has been freed.
    GdiTracker tracker;
    // Both an indexed and a 32-bit icon go through every operation.
    for (int bits : {4, 32}) {
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(6, 5, bits, true)});
        HWND canvas = PencilCanvas(&image);
        for (int type : {0, 1, 2})
            SetPalette(canvas, type, Reversed(4));
        // Return values are ignored here; only freed objects are checked.
        SendMessageA(canvas, XIM_REPLACECOLOR, RGB(0, 0, 0), RGB(255, 255, 255));
        SIZE sizes[] = {{8, 3}, {4, 7}};
        SendMessageA(canvas, XIM_RESIZE, reinterpret_cast<WPARAM>(&sizes[0]), 0);
        // The first resize keeps pixels, the second stretches, so both paths run.
        SendMessageA(canvas, XIM_RESIZE, reinterpret_cast<WPARAM>(&sizes[1]), 1);
        CImageFormat target;
        target.m_width = 3;
        target.m_height = 3;
        target.m_bitCount = 8;
        SendMessageA(canvas, XIM_SETIMAGEDATA, reinterpret_cast<WPARAM>(&target),
                     reinterpret_cast<LPARAM>(Committed(canvas)));
        SendMessageA(canvas, XIM_UNDO, 0, 0);
        DestroyWindow(canvas);
    }
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
