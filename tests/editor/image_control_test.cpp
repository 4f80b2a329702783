// test-screen: x24
#include "CanvasTestUtil.h"
#include "FormatPixels.h"

#include "../TestUtil.h"
#include "../image/GdiTracker.h"
#include "editor/ToolSupport.h"
#include "image/BitmapFile.h"
#include "image/ExactDraw.h"

#include <string>

using namespace canvas;

namespace {

// Depth holds one image kind and bit count to test, plus the label used in failure messages.
struct Depth {
    int kind;
    int bits;
    const char* name;
};

// The list covers 1-, 4-, 8-, 24- and 32-bit pixels. The tests below give a mask to every kind
// except IMAGE_KIND_BITMAP.
const Depth kDepths[] = {
    {IMAGE_KIND_ICON, 1, "icon 1"},     {IMAGE_KIND_ICON, 4, "icon 4"},    {IMAGE_KIND_ICON, 8, "icon 8"},
    {IMAGE_KIND_CURSOR, 24, "cursor 24"}, {IMAGE_KIND_ICON, 32, "icon 32"}, {IMAGE_KIND_BITMAP, 1, "bitmap 1"},
    {IMAGE_KIND_BITMAP, 4, "bitmap 4"}, {IMAGE_KIND_BITMAP, 8, "bitmap 8"}, {IMAGE_KIND_BITMAP, 24, "bitmap 24"},
    {IMAGE_KIND_BITMAP, 32, "bitmap 32"},
};

class ImageControlTest : public CanvasTest {};

// Every depth: the planes built from the format and written back give the same bytes.
TEST_F(ImageControlTest, PlanesCommitBackByteExactlyAtEveryDepth) {
    for (const Depth& depth : kDepths) {
        const bool mask = depth.kind != IMAGE_KIND_BITMAP;
        FormatPtr original(MakeFormat(13, 9, depth.bits, mask));
        CMultiImage image = MakeImage(depth.kind, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image);
        ASSERT_NE(canvas, nullptr) << depth.name;
        CXImageControlData* data = Data(canvas);
        ASSERT_TRUE(data && data->m_format && data->m_imagePlane.Held()) << depth.name;
        // A separate mask plane is expected only for masked formats below 32 bits. For example,
        // "icon 8" expects one, while "icon 32" and every bitmap expect none.
        EXPECT_EQ(mask && depth.bits < 32, data->m_maskPlane.Held()) << depth.name;
        // Setting the flag forces CommitImageControlEdits to write the planes back into the
        // format. The next check requires the commit to clear the flag to 0.
        data->m_planesDirty = 1;
        ASSERT_TRUE(CommitImageControlEdits(canvas)) << depth.name;
        EXPECT_EQ(0, data->m_planesDirty) << depth.name;
        // XIM_GETIMAGE with wParam 1 returns the format pointer, which is then compared byte for
        // byte with the untouched copy.
        const auto* format = reinterpret_cast<const CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 1, 0));
        ExpectSameDib(original.get(), format, depth.name);
        // Committing twice changes nothing either: the planes went back to the displayed form.
        data->m_planesDirty = 1;
        ASSERT_TRUE(CommitImageControlEdits(canvas)) << depth.name;
        ExpectSameDib(original.get(), data->m_format, depth.name);
        DestroyWindow(canvas);
    }
}

// Transparent pixels show the screen colour, inverse ones its inverse, opaque ones their colour.
TEST_F(ImageControlTest, TransparentPixelsShowTheScreenColour) {
    const COLORREF screen = RGB(0, 128, 128);
    for (int bits : {4, 24}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image, 1, screen);
        EXPECT_EQ(screen, static_cast<COLORREF>(SendMessageA(canvas, XIM_GETSCREENCOLOR, 0, 0)));
        const Painted painted = PaintToMemory(canvas);
        ASSERT_EQ(8, painted.width);
        FormatPtr shown(ImageFormatFromDcBits(Data(canvas)->m_imagePlane.dc, 32));
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                const char kind = MaskKind(x, y);
                // want starts as the painted value itself, so opaque pixels at 4 bits are not
                // compared. Only 24-bit opaque pixels are checked against the original colour.
                uint32_t want = painted.At(x, y);
                if (kind == 't')
                    want = Rgb(screen);
                else if (kind == 'i')
                    want = Rgb(GetInverseColor(screen));
                else if (bits == 24)
                    want = RgbAt(original.get(), x, y);
                EXPECT_EQ(want, painted.At(x, y)) << bits << " at " << x << "," << y;
            }
        }
        // Another screen colour re-renders them; the file form stays the same.
        ASSERT_EQ(1, SendMessageA(canvas, XIM_SETSCREENCOLOR, 0, RGB(200, 0, 200)));
        const Painted again = PaintToMemory(canvas);
        EXPECT_EQ(0xC800C8u, again.At(0, 0));
        // With the planes dirty, XIM_GETIMAGE 1 is expected to commit first. The file form must
        // stay byte-identical even though every transparent pixel was re-rendered.
        Data(canvas)->m_planesDirty = 1;
        ExpectSameDib(original.get(), reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 1, 0)),
                      "after a new screen colour");
        DestroyWindow(canvas);
    }
}

// A new screen brush list re-renders the planes at once: the transparent pixels show the new colour and a
// commit afterwards writes the same file form at every depth.
TEST_F(ImageControlTest, NewScreenBrushListReRendersThePlanes) {
    for (const Depth& depth : kDepths) {
        // Bitmaps are built without a mask and so have no transparent pixels to re-render.
        if (depth.kind == IMAGE_KIND_BITMAP)
            continue;
        FormatPtr original(MakeFormat(8, 6, depth.bits, true));
        CMultiImage image = MakeImage(depth.kind, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image, 1, RGB(0, 128, 128));
        BrushSpecList list{new CBrushSpec(RGB(200, 0, 200), BS_SOLID, 0)};
        ASSERT_EQ(1, SendMessageA(canvas, XIM_SETBRUSHLIST, 0, reinterpret_cast<LPARAM>(&list))) << depth.name;
        // The test frees its brush spec as soon as the message returns, and then paints.
        delete list[0];
        EXPECT_EQ(0xC800C8u, PaintToMemory(canvas).At(0, 0)) << depth.name;
        Data(canvas)->m_planesDirty = 1;
        ExpectSameDib(original.get(), reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 1, 0)),
                      depth.name);
        DestroyWindow(canvas);
    }
}

// A 32-bit image is shown flattened over the screen colour; its pixels stay in the format.
TEST_F(ImageControlTest, ThirtyTwoBitImageIsShownOverTheScreenColour) {
    // The 2 x 2 format has pixel (0,0) as red at alpha 0x80 and pixel (1,0) as fully zero. The
    // bottom row is left as CreateImageFormat made it.
    CImageFormat* format = CreateImageFormat(2, 2, 32, true);
    *GetPixelPtr32(format, 0, 0) = 0x80FF0000; // half red
    *GetPixelPtr32(format, 1, 0) = 0;
    UpdateAndMaskFromAlpha(format);
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {format});
    HWND canvas = Canvas(&image, 1, RGB(0, 0, 255));
    ASSERT_TRUE(Data(canvas)->m_imagePlane.Held());
    RECT client;
    GetClientRect(canvas, &client);
    // At zoom 1 the client area is exactly the image width of 2 pixels.
    ASSERT_EQ(2, client.right);
    const Painted painted = PaintToMemory(canvas);
    EXPECT_EQ(0x0000FFu, painted.At(1, 0));
    // Blending red at alpha 128/255 over blue gives red 255*128/255 = 128 and blue 255*127/255 =
    // 127. Each check allows 1 either way for rounding.
    const uint32_t blended = painted.At(0, 0);
    EXPECT_NEAR(static_cast<int>(blended >> 16), 128, 1);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 1);
    CImageControlState state;
    ASSERT_EQ(1, SendMessageA(canvas, XIM_GETSTATE, reinterpret_cast<WPARAM>(&state), 0));
    // The state must point at the control's own format. A 32-bit image has a composited plane but
    // no mask DC.
    EXPECT_EQ(Data(canvas)->m_format, state.m_image);
    EXPECT_NE(nullptr, state.m_composited);
    EXPECT_EQ(nullptr, state.m_maskDc);
    EXPECT_EQ(RGB(0, 0, 255), state.m_screenColor);
}

struct ZoomCase {
    int zoom;
    bool grid;
};

// The image at zoom 1 to 10: each pixel a zoom x zoom block, grid lines after every zoom-th screen pixel
// from zoom 4 up; the window follows the zoomed size.
TEST_F(ImageControlTest, PaintsEveryZoomWithItsGrid) {
    FormatPtr original(MakeFormat(4, 3, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = Canvas(&image);
    CXImageControlData* data = Data(canvas);
    // The grid brush is RGB(255, 0, 128), which reads back from the painted bitmap as 0xFF0080.
    const LOGBRUSH grid{BS_SOLID, RGB(255, 0, 128), 0};
    data->Item()->m_gridBrush->SetLogBrush(&grid);
    SendMessageA(canvas, XIM_SHOWGRID, 0, 1);
    for (int zoom = 1; zoom <= 10; ++zoom) {
        ASSERT_EQ(1, SendMessageA(canvas, XIM_SETZOOM, 0, zoom));
        EXPECT_EQ(zoom, SendMessageA(canvas, XIM_GETZOOM, 0, 0));
        const Painted painted = PaintToMemory(canvas);
        ASSERT_EQ(4 * zoom, painted.width) << zoom;
        ASSERT_EQ(3 * zoom, painted.height) << zoom;
        std::string wrong;
        for (int y = 0; y < painted.height; ++y) {
            for (int x = 0; x < painted.width; ++x) {
                // From zoom 4 up, the last screen column and row of each zoom-sized block hold the
                // grid. For example, at zoom 4 the grid is at x = 3, 7, 11, 15. Zoom 1 to 3 have
                // no grid.
                const bool line = zoom > 3 && (x % zoom == zoom - 1 || y % zoom == zoom - 1);
                // x / zoom maps a screen pixel to its image pixel. For example, at zoom 5 screen x
                // = 12 is image pixel 2.
                const uint32_t want = line ? 0xFF0080u : RgbAt(original.get(), x / zoom, y / zoom);
                // Mismatches are collected as text, capped near 200 characters, so one EXPECT
                // reports all of them for this zoom.
                if (painted.At(x, y) != (want & 0xFFFFFF) && wrong.size() < 200)
                    wrong += std::to_string(x) + "," + std::to_string(y) + " ";
            }
        }
        EXPECT_EQ("", wrong) << "zoom " << zoom;
    }
    // Ten notifications are expected, the same as the number of XIM_SETZOOM calls in the loop,
    // zoom 1 included.
    EXPECT_EQ(10, testwin::ParentRecorder().Count(XIMN_ZOOMCHANGED));
}

// Sizing modes 0 to 3 in a 20 x 12 window: the 4 x 3 image fills it, spans its width or height, or keeps
// its size, centred where there is room; every other pixel shows the background alone.
TEST_F(ImageControlTest, PaintsEverySizingMode) {
    FormatPtr original(MakeFormat(4, 3, 24, false));
    struct Case {
        int mode;
        RECT image;
    };
    // Each rectangle is centred in the 20 x 12 window. Mode 1 spans the width at the image's own
    // height of 3, so top = (12 - 3) / 2 = 4. Mode 2 spans the height at width 4, so left = (20 -
    // 4) / 2 = 8. Mode 3 keeps 4 x 3 at (8, 4).
    const Case cases[] = {{0, {0, 0, 20, 12}}, {1, {0, 4, 20, 7}}, {2, {8, 0, 12, 12}}, {3, {8, 4, 12, 7}}};
    for (const Case& c : cases) {
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image, 1, RGB(0, 128, 128), 1, c.mode);
        SetWindowPos(canvas, nullptr, 0, 0, 20, 12, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const Painted painted = PaintToMemory(canvas);
        ASSERT_EQ(20, painted.width) << c.mode;
        ASSERT_EQ(12, painted.height) << c.mode;
        const int w = c.image.right - c.image.left;
        const int h = c.image.bottom - c.image.top;
        uint32_t background = 0;
        bool seen = false;
        std::string wrong;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 20; ++x) {
                uint32_t want;
                if (PtInRect(&c.image, POINT{x, y})) {
                    // Positions inside the rectangle scale to image pixels. In mode 0, x = 10
                    // gives 10 * 4 / 20 = 2 and y = 6 gives 6 * 3 / 12 = 1.
                    want = RgbAt(original.get(), (x - c.image.left) * 4 / w, (y - c.image.top) * 3 / h);
                } else {
                    // The first pixel outside the image sets the background, and every later
                    // outside pixel must match it. Mode 0 has no outside pixels.
                    if (!seen)
                        background = painted.At(x, y);
                    seen = true;
                    want = background;
                }
                if (painted.At(x, y) != want && wrong.size() < 200)
                    wrong += std::to_string(x) + "," + std::to_string(y) + " ";
            }
        }
        EXPECT_EQ("", wrong) << "mode " << c.mode;
        DestroyWindow(canvas);
    }
}

// The same picture reaches the screen: read back from the window's own DC.
TEST_F(ImageControlTest, WindowShowsTheZoomedImage) {
    FormatPtr original(MakeFormat(4, 3, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    // At zoom 5, each image pixel covers a 5 x 5 block. The check reads the block centre, 5x + 2,
    // so the result does not depend on where the block edges fall.
    HWND canvas = Canvas(&image, 1, RGB(0, 128, 128), 5);
    RedrawWindow(canvas, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(canvas);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(RgbAt(original.get(), x, y), Rgb(GetPixel(dc, 5 * x + 2, 5 * y + 2)))
                << x << "," << y;
    ReleaseDC(canvas, dc);
}

TEST_F(ImageControlTest, ZoomRefusals) {
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 3, 24, false)});
    HWND zoomed = Canvas(&image);
    // Zoom 0 is refused.
    EXPECT_EQ(0, SendMessageA(zoomed, XIM_SETZOOM, 0, 0));
    // A canvas created with mode 3 as the last argument refuses another zoom, stays at 1 and sends
    // no XIMN_ZOOMCHANGED.
    HWND fitted = Canvas(&image, 1, RGB(0, 0, 0), 1, 3);
    EXPECT_EQ(0, SendMessageA(fitted, XIM_SETZOOM, 0, 2));
    EXPECT_EQ(1, SendMessageA(fitted, XIM_GETZOOM, 0, 0));
    EXPECT_EQ(0, testwin::ParentRecorder().Count(XIMN_ZOOMCHANGED));
}

// Selecting formats: out-of-range numbers take the first; a new size resizes the window and is reported.
TEST_F(ImageControlTest, SelectingFormatsFollowsTheirSize) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(16, 16, 8, true), MakeFormat(16, 16, 4, true),
                                                    MakeFormat(32, 24, 32, true)});
    // At zoom 2 the 16 x 16 first format makes the client area 32 pixels wide.
    HWND canvas = Canvas(&image, 1, RGB(0, 0, 0), 2);
    testwin::Recorder& recorder = testwin::ParentRecorder();
    EXPECT_EQ(1, recorder.Count(XIMN_CANVASRESIZED)); // from no size to 16 x 16
    RECT rect;
    GetClientRect(canvas, &rect);
    EXPECT_EQ(32, rect.right);
    // Format 2 has the same 16 x 16 size, so no new resize is reported. The bit count now reads 4.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SELECTFORMAT, 0, 2));
    EXPECT_EQ(1, recorder.Count(XIMN_CANVASRESIZED));
    EXPECT_EQ(4, SendMessageA(canvas, XIM_GETBITCOUNT, 0, 0));
    // Format 3 is 32 x 24, which gives a 64 x 48 client area at zoom 2 and a second resize
    // notification.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SELECTFORMAT, 0, 3));
    EXPECT_EQ(2, recorder.Count(XIMN_CANVASRESIZED));
    GetClientRect(canvas, &rect);
    EXPECT_EQ(64, rect.right);
    EXPECT_EQ(48, rect.bottom);
    // Formats are numbered from 1 to 3, so 0 and 4 both fall back to format 1 with 8 bits.
    for (int number : {0, 4}) {
        ASSERT_EQ(1, SendMessageA(canvas, XIM_SELECTFORMAT, 0, number));
        EXPECT_EQ(1, SendMessageA(canvas, XIM_GETFORMATNUMBER, 0, 0));
        EXPECT_EQ(8, SendMessageA(canvas, XIM_GETBITCOUNT, 0, 0));
    }
    EXPECT_EQ(3, SendMessageA(canvas, XIM_GETFORMATCOUNT, 0, 0));
    EXPECT_EQ(IMAGE_KIND_ICON, SendMessageA(canvas, XIM_GETIMAGETYPE, 0, 0));
}

// A format without pixels gets blank planes and its first block: all transparent for an icon.
TEST_F(ImageControlTest, FormatWithoutPixelsGetsItsFirstBlock) {
    // Each format has a size and bit count but no header and no pixels. The control must build
    // them.
    for (int bits : {4, 32}) {
        CImageFormat* empty = new CImageFormat;
        empty->m_width = 5;
        empty->m_height = 4;
        empty->m_bitCount = static_cast<uint16_t>(bits);
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {empty});
        HWND canvas = Canvas(&image);
        const CImageFormat* format = Data(canvas)->m_format;
        ASSERT_TRUE(format && format->m_header && format->m_mask) << bits;
        EXPECT_EQ(bits, format->m_header->biBitCount);
        // biHeight is twice the height of 4 because an icon block stacks the colour rows and the
        // mask rows.
        EXPECT_EQ(8, format->m_header->biHeight);
        const RasterRows mask = GetMaskRows(format);
        // With a width of 5, the top five bits of each mask row's first byte must be set (0xF8),
        // which means transparent.
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(0xF8, mask.Row(y)[0] & 0xF8) << bits << " row " << y;
        if (bits == 32) {
            EXPECT_EQ(0u, GetPixel32(format, 2, 2));
        }
    }
}

// One canvas's displayed pixels copied into another through the state record.
TEST_F(ImageControlTest, StateRecordCopiesPlanesIntoAnotherCanvas) {
    CMultiImage first = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 8, 24, true)});
    CMultiImage blank = MakeImage(IMAGE_KIND_ICON, {CreateImageFormat(8, 8, 24, true)});
    HWND source = Canvas(&first, 1, RGB(0, 128, 128));
    HWND target = Canvas(&blank, 1, RGB(255, 255, 0));
    CImageControlState state;
    ASSERT_EQ(1, SendMessageA(source, XIM_GETSTATE, reinterpret_cast<WPARAM>(&state), 0));
    // A 24-bit icon's state carries a mask DC, unlike the 32-bit case above.
    EXPECT_NE(nullptr, state.m_maskDc);
    ASSERT_EQ(1, SendMessageA(target, XIM_SETSTATE, reinterpret_cast<WPARAM>(&state), 0));
    const Painted painted = PaintToMemory(target);
    const Painted original = PaintToMemory(source);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const char kind = MaskKind(x, y);
            // The target's screen colour is yellow (0xFFFF00). Transparent pixels show yellow and
            // inverse pixels show its inverse. Opaque pixels must match what the source paints.
            const uint32_t want = kind == 't' ? 0xFFFF00u : kind == 'i' ? Rgb(GetInverseColor(RGB(255, 255, 0)))
                                                                        : original.At(x, y);
            EXPECT_EQ(want, painted.At(x, y)) << x << "," << y;
        }
    }
}

// A 32-bit state of another size is another format: taking it would give this format that size under planes
// of its own size, so it is refused and changes nothing.
TEST_F(ImageControlTest, StateOfAnother32BitSizeIsRefused) {
    CMultiImage small = MakeImage(IMAGE_KIND_ICON, {MakeFormat(16, 16, 32, true)});
    CMultiImage large = MakeImage(IMAGE_KIND_ICON, {MakeFormat(32, 32, 32, true)});
    HWND source = Canvas(&small);
    HWND target = Canvas(&large);
    // The committed form is saved before the refused XIM_SETSTATE, so the check afterwards can
    // require that nothing changed.
    FormatPtr before(DuplicateImageFormat(Committed(target)));
    CImageControlState state;
    ASSERT_EQ(1, SendMessageA(source, XIM_GETSTATE, reinterpret_cast<WPARAM>(&state), 0));
    EXPECT_EQ(0, SendMessageA(target, XIM_SETSTATE, reinterpret_cast<WPARAM>(&state), 0));
    ExpectSameDib(before.get(), Committed(target), "the larger format");
    // Refusing the state leaves the target's image plane held.
    EXPECT_TRUE(Data(target)->m_imagePlane.Held());
}

// Loading a file, and loads that fail: the image is left without formats and nothing dangles.
TEST_F(ImageControlTest, LoadsFilesAndSurvivesFailedLoads) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 8, 4, true)});
    HWND canvas = Canvas(&image);
    CImageLoadRequest request;
    request.m_path = TestDataPath("image/files/pillow-8bit.ico");
    // Format number 9 is past the file's formats, so the control is expected to select format 1. A
    // fresh load leaves the image unmodified.
    request.m_formatNumber = 9;
    ASSERT_EQ(1, SendMessageA(canvas, XIM_LOADFILE, reinterpret_cast<WPARAM>(&request), 0));
    EXPECT_EQ(1, SendMessageA(canvas, XIM_GETFORMATNUMBER, 0, 0));
    EXPECT_EQ(IMAGE_KIND_ICON, SendMessageA(canvas, XIM_GETIMAGETYPE, 0, 0));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));

    CImageLoadRequest unknown;
    unknown.m_path = "picture.gif";
    // The .gif path is refused, and the result code the test preset stays 77, so this refusal does
    // not write it.
    unknown.m_result.m_code = 77;
    EXPECT_EQ(0, SendMessageA(canvas, XIM_LOADFILE, reinterpret_cast<WPARAM>(&unknown), 0));
    EXPECT_EQ(77, unknown.m_result.m_code);

    CImageLoadRequest missing;
    missing.m_path = TestTempPath("no-such-file.ico");
    missing.m_formatNumber = 1;
    // A missing file writes a nonzero code and leaves the image with no formats and a null
    // m_format.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_LOADFILE, reinterpret_cast<WPARAM>(&missing), 0));
    EXPECT_NE(0, missing.m_result.m_code);
    EXPECT_EQ(0, SendMessageA(canvas, XIM_GETFORMATCOUNT, 0, 0));
    EXPECT_EQ(nullptr, Data(canvas)->m_format);
    // Painting, committing and reading the image after the failure touch no freed format.
    PaintToMemory(canvas);
    // After the failed load, XIM_GETIMAGE returns 0 and XIM_SELECTFORMAT refuses format 1.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_GETIMAGE, 1, 0));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1));
}

// An 8-bit bitmap with a 124-byte header keeps its own palette through an edit: one pixel drawn in one of
// its colours, saved and read back, every other pixel keeps its index.
TEST_F(ImageControlTest, EditedBitmapWithALargeHeaderKeepsItsPalette) {
    const std::string fixture = TestDataPath("image/files/imagick-v5-8bit.bmp");
    ImageFormatList original;
    CImageIoResult read;
    ASSERT_TRUE(ReadBitmapFile(fixture, &original, &read)) << read.m_message;
    const CImageFormat& before = *original[0];
    ASSERT_EQ(124u, before.m_header->biSize);
    const DWORD rowSize = static_cast<DWORD>(GetDibRowSize(before.m_header));
    // The file's rows run bottom-up, so the top row starts at rowSize * (height - 1). For example,
    // a height of 8 with a rowSize of 8 puts it at byte 56.
    const BYTE* topRow = before.m_colorBits + rowSize * (before.m_height - 1); // bottom-up rows
    // The loop finds the first top-row pixel whose index differs from pixel 0. It leaves other at
    // the width if there is none, and the assertion below catches that case.
    int other = 1;
    while (other < before.m_width && topRow[other] == topRow[0])
        ++other;
    ASSERT_LT(other, before.m_width) << "the fixture's top row needs two colours";
    // The colour table follows the 124-byte header at 4 bytes per entry, stored blue, green, red,
    // reserved. That order is why RGB is built from entry[2], entry[1], entry[0].
    const BYTE* entry = reinterpret_cast<const BYTE*>(before.m_header) + before.m_header->biSize + 4 * topRow[other];

    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(8, 8, 8, false)});
    HWND canvas = Canvas(&image);
    CImageLoadRequest request;
    request.m_path = fixture;
    request.m_formatNumber = 1;
    ASSERT_EQ(1, SendMessageA(canvas, XIM_LOADFILE, reinterpret_cast<WPARAM>(&request), 0));
    // Plane pixel (0,0) is the top-left, the first byte of the top row. It is drawn in the colour
    // of the entry that pixel "other" holds.
    SetPixelV(Data(canvas)->m_imagePlane.dc, 0, 0, RGB(entry[2], entry[1], entry[0]));
    // Both flags are set so that XIM_SAVEAS writes the changed planes back before saving.
    Data(canvas)->m_planesDirty = 1;
    Data(canvas)->m_modified = 1;
    const std::string saved = TestTempPath("edited-v5-8bit.bmp");
    CImageIoResult result;
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result),
                              reinterpret_cast<LPARAM>(saved.c_str())))
        << result.m_message;

    ImageFormatList after;
    ASSERT_TRUE(ReadBitmapFile(saved, &after, &read)) << read.m_message;
    // The expected bytes are the original pixels with only the first byte of the top row changed
    // to that entry's index.
    std::vector<BYTE> expected(before.m_colorBits, before.m_colorBits + rowSize * before.m_height);
    expected[rowSize * (before.m_height - 1)] = topRow[other];
    const CImageFormat& saved8 = *after[0];
    ASSERT_EQ(8, saved8.m_header->biBitCount);
    // An 8-bit table has 256 entries of 4 bytes each, read from right after each format's header.
    const auto table = [](const CImageFormat& f) {
        const BYTE* at = reinterpret_cast<const BYTE*>(f.m_header) + f.m_header->biSize;
        return std::vector<BYTE>(at, at + 4 * 256);
    };
    EXPECT_EQ(table(before), table(saved8)) << "the colour table";
    EXPECT_EQ(expected, std::vector<BYTE>(saved8.m_colorBits, saved8.m_colorBits + expected.size()));
    // The formats returned by ReadBitmapFile belong to the test and are deleted here.
    for (ImageFormatList* list : {&original, &after})
        for (CImageFormat* f : *list)
            delete f;
    DeleteFileA(saved.c_str());
}

// A format whose block does not match its size is not shown, and the image keeps it.
TEST_F(ImageControlTest, BrokenFormatIsRefusedAndKept) {
    CImageFormat* broken = MakeFormat(8, 8, 24, true);
    // A biWidth of 4000 makes the rows far larger than the 8 x 8 block holds.
    broken->m_header->biWidth = 4000; // rows far beyond the block
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {broken});
    HWND canvas = Canvas(&image);
    EXPECT_FALSE(Data(canvas)->m_imagePlane.Held());
    EXPECT_EQ(1, SendMessageA(canvas, XIM_GETFORMATCOUNT, 0, 0));
    // Painting a canvas that refused its format must still work.
    PaintToMemory(canvas);
}

// A canvas whose description names only a file loads it at creation.
TEST_F(ImageControlTest, DescriptionNamingAFileLoadsIt) {
    CMultiImage named;
    // The path carries trailing spaces. The test expects the file to load anyway with 24-bit
    // formats.
    named.m_path = TestDataPath("image/files/pillow-24bit.ico") + "   ";
    HWND canvas = Canvas(&named);
    EXPECT_GT(SendMessageA(canvas, XIM_GETFORMATCOUNT, 0, 0), 0);
    EXPECT_EQ(24, SendMessageA(canvas, XIM_GETBITCOUNT, 0, 0));
}

TEST_F(ImageControlTest, SetImageRefAndBitmapTakeover) {
    CMultiImage icon = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 8, 24, true)});
    CMultiImage bitmap = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(6, 5, 24, false)});
    HWND canvas = Canvas(&icon);
    HBITMAP picture = CreateBitmap(10, 7, 1, 32, nullptr);
    // XIM_SETBITMAP is refused while the canvas edits an icon.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SETBITMAP, 0, reinterpret_cast<LPARAM>(picture)));

    CImageRef borrowed(&bitmap, false);
    // The canvas switches to the borrowed bitmap image (second CImageRef argument false). After
    // the switch, XIM_SETBITMAP replaces the first format with the 10 x 7 picture and marks the
    // image modified.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETIMAGEREF, 1, reinterpret_cast<LPARAM>(&borrowed)));
    EXPECT_EQ(&bitmap, GetEditedImage(Data(canvas)));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETBITMAP, 0, reinterpret_cast<LPARAM>(picture)));
    EXPECT_EQ(10, bitmap.GetFormat(0)->m_width);
    EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
    DestroyWindow(canvas);
    DeleteObject(picture);

    CImageRef empty;
    HWND other = Canvas(&icon);
    // A default-constructed CImageRef is refused.
    EXPECT_EQ(0, SendMessageA(other, XIM_SETIMAGEREF, 1, reinterpret_cast<LPARAM>(&empty)));
}

// Notifications, defaults without a record, and the item exchange.
TEST_F(ImageControlTest, MessagesWithoutARecordAndItemExchange) {
    // The window is created directly with no creation data, so it has no record. The messages
    // below must return defaults instead of failing.
    HWND bare = CreateWindowExA(0, "XImageControl", nullptr, WS_CHILD, 0, 0, 5, 5, m_parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(255, SendMessageA(bare, XIM_GETLINEWIDTH, 0, 0));
    EXPECT_EQ(1, SendMessageA(bare, XIM_GETZOOM, 0, 0));
    EXPECT_EQ(1, SendMessageA(bare, XIM_GETBKMODE, 0, 0));
    EXPECT_EQ(0xFFFFFF, SendMessageA(bare, XIM_GETSCREENCOLOR, 0, 0));
    EXPECT_EQ(0, SendMessageA(bare, XIM_SETTOOL, 0, 6));

    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 8, 4, true)});
    HWND canvas = Canvas(&image);
    EXPECT_EQ(1, SendMessageA(canvas, WM_NOTIFY, 0, 0));
    auto* item = reinterpret_cast<CXImageItem*>(SendMessageA(canvas, XIM_GETITEM, 0, 0));
    ASSERT_NE(item, nullptr);
    // Handing the control its own item back leaves no format selected.
    EXPECT_EQ(1, SendMessageA(canvas, XIM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
    EXPECT_EQ(nullptr, Data(canvas)->m_format); // background only until a format is selected
    const Painted painted = PaintToMemory(canvas);
    // Only the background is painted, so opposite corners must match.
    EXPECT_EQ(painted.At(0, 0), painted.At(7, 7));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1));
}

TEST_F(ImageControlTest, CanvasLeavesNoGdiObjectsBehind) {
    // The tracker wraps the whole scope: a canvas that zooms, shows the grid, switches formats,
    // changes the screen colour and commits must leave no GDI object behind once destroyed.
    GdiTracker tracker;
    {
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 8, 4, true), MakeFormat(12, 12, 32, true)});
        HWND canvas = Canvas(&image, 1, RGB(0, 128, 128), 6);
        SendMessageA(canvas, XIM_SHOWGRID, 0, 1);
        SendMessageA(canvas, XIM_SETTOOL, 0, 6);
        PaintToMemory(canvas);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 2);
        PaintToMemory(canvas);
        SendMessageA(canvas, XIM_SETSCREENCOLOR, 0, RGB(1, 2, 3));
        Data(canvas)->m_planesDirty = 1;
        SendMessageA(canvas, XIM_GETIMAGE, 1, 0);
        DestroyWindow(canvas);
    }
    EXPECT_EQ("", tracker.Leaked());
}

// The line stepper visits every pixel of a segment, both ends included.
TEST(ToolSupportTest, LineStepperVisitsEveryPixel) {
    struct Case {
        POINT from, to;
        std::vector<POINT> visits;
    };
    // Steps follow the longer axis one pixel at a time. (0,0) to (5,2) visits 6 pixels, and (0,0)
    // to (2,4) visits 5. A zero-length segment visits only its one pixel, and a leftward segment
    // runs from its start.
    const Case cases[] = {
        {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {{0, 0}, {2, 4}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {{3, 3}, {3, 3}, {{3, 3}}},
        {{2, 0}, {0, 0}, {{2, 0}, {1, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        CLineStepper state;
        // x and y start at the end point, but BeginLineSteps is expected to overwrite them with
        // the start point, because the first expected visit is "from".
        int x = c.to.x, y = c.to.y;
        BeginLineSteps(&state, c.from.x, c.from.y, c.to.x, c.to.y, &x, &y);
        std::vector<POINT> got;
        // A do-while records the first pixel before NextLineStep is called. NextLineStep returns
        // false once the end point has been visited.
        do
            got.push_back(POINT{x, y});
        while (NextLineStep(&state, &x, &y));
        ASSERT_EQ(c.visits.size(), got.size()) << c.to.x << "," << c.to.y;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].x == c.visits[i].x && got[i].y == c.visits[i].y) << i;
    }
}

TEST_F(ImageControlTest, PointsSnapToZoomedPixels) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(16, 16, 4, true)});
    // At zoom 4, points snap down to the top-left of their 4 x 4 block and are clamped to the
    // image. -3 becomes 0 and 9 becomes 8. 70 is past the 64-pixel canvas, so it becomes 60, the
    // start of the last block.
    HWND canvas = Canvas(&image, 1, RGB(0, 0, 0), 4);
    int x = -3, y = 9;
    ASSERT_TRUE(SnapPointToPixel(canvas, &x, &y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(8, y);
    x = 70, y = 70;
    ASSERT_TRUE(SnapPointToPixel(canvas, &x, &y));
    EXPECT_EQ(60, x);
    EXPECT_EQ(60, y);
}

// Masked white source pixels that show the inverse of the key invert the destination.
TEST(ToolSupportTest, MaskBlitWithInverseInvertsUnderInversePixels) {
    const COLORREF key = RGB(0, 0, 0);
    const COLORREF inverse = GetInverseColor(key);
    HDC screen = GetDC(nullptr);
    CDcPair dest, color, mask;
    const CBrushSpec gray(RGB(100, 150, 200), BS_SOLID, 0);
    CreateMemoryDC(&dest.dc, &dest.old, screen, 3, 1, &gray, false, 0, 0);
    CreateMemoryDC(&color.dc, &color.old, screen, 3, 1, nullptr, false, 0, 0);
    // All three DCs are 3 x 1. The destination is filled with grey RGB(100, 150, 200), and the
    // mask is set white where the source pixel is transparent or inverse.
    CreateMaskDC(&mask.dc, &mask.old, screen, 3, 1, nullptr, false, 0, 0);
    ReleaseDC(nullptr, screen);
    SetPixel(color.dc, 0, 0, RGB(10, 20, 30)); // opaque: copied
    SetPixel(color.dc, 1, 0, key);             // transparent: destination stays
    SetPixel(color.dc, 2, 0, inverse);         // inverse: destination inverted
    SetPixel(mask.dc, 0, 0, RGB(0, 0, 0));
    SetPixel(mask.dc, 1, 0, RGB(255, 255, 255));
    SetPixel(mask.dc, 2, 0, RGB(255, 255, 255));
    // The file form under a set mask bit is black for transparent and white for inverse pixels.
    SetPixel(color.dc, 1, 0, RGB(0, 0, 0));
    MaskBlitWithInverse(dest.dc, color.dc, mask.dc, 0, 0, 0, 0, 3, 1, key);
    EXPECT_EQ(RGB(10, 20, 30), GetPixel(dest.dc, 0, 0));
    EXPECT_EQ(RGB(100, 150, 200), GetPixel(dest.dc, 1, 0));
    // The inverse pixel inverts the destination, so each channel becomes 255 minus the grey:
    // (255-100, 255-150, 255-200) = (155, 105, 55).
    EXPECT_EQ(RGB(155, 105, 55), GetPixel(dest.dc, 2, 0));
    dest.Delete();
    color.Delete();
    mask.Delete();
}

} // namespace
