// test-screen: x24
#include "CanvasTestUtil.h"

#include "../image/GdiTracker.h"
#include "image/ExactDraw.h"

#include <commctrl.h>

using namespace canvas;

namespace {

// Fixture helpers work on row 0 of the canvas's image plane: Stroke changes one pixel and records
// it, Shown reads one back, and Undos unwinds the whole history.
class ToolsAndUndoTest : public CanvasTest {
protected:
    // A stroke as the tools make one: pixels change in the planes, then a snapshot is recorded.
    static void Stroke(HWND canvas, int x, COLORREF color) {
        // The pixel is written before the snapshot, so the recorded state already holds it; only
        // undoing past this snapshot brings back the old colour.
        SetPixel(Data(canvas)->m_imagePlane.dc, x, 0, color);
        ASSERT_TRUE(PushUndoSnapshot(canvas));
    }
    static COLORREF Shown(HWND canvas, int x) { return GetPixel(Data(canvas)->m_imagePlane.dc, x, 0); }
    // XIM_UNDO returns nonzero while a step is left. The loop stops at the first 0, so the count
    // is the number of steps available, and the canvas is left at the oldest snapshot kept.
    static int Undos(HWND canvas) {
        int n = 0;
        while (SendMessageA(canvas, XIM_UNDO, 0, 0))
            ++n;
        return n;
    }
};

TEST_F(ToolsAndUndoTest, MomentaryToolsReturnToTheLastOrdinaryTool) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 8, 4, true)});
    HWND canvas = Canvas(&image);
    testwin::Recorder& recorder = testwin::ParentRecorder();
    recorder.reports.clear();
    // An icon has no hot spot, so the request returns 0 and the tool stays 0.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_HOT_SPOT)); // icons have no hot spot
    EXPECT_EQ(0, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL));
    // Setting the current tool again still returns 1, but only one XIMN_TOOLCHANGED is reported
    // for the two calls.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL));
    EXPECT_EQ(1, recorder.Count(XIMN_TOOLCHANGED));
    EXPECT_EQ(0, recorder.Count(XIMN_TOOLSYNC));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_TEXT));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PICK_COLOR));
    // After text and then colour picking, ending the momentary tool goes back to pencil, the last
    // ordinary tool; that return is reported as one XIMN_TOOLSYNC.
    SendMessageA(canvas, XIM_ENDMOMENTARYTOOL, 0, 0);
    EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_EQ(1, recorder.Count(XIMN_TOOLSYNC));
    // Checks ids -1 to 17: only 4, 8 and 13 to 16 are momentary. The ids at both ends, outside the
    // tool range, answer 0.
    for (int tool = -1; tool <= 17; ++tool) {
        const bool momentary = tool == 4 || tool == 8 || (tool >= 13 && tool <= 16);
        EXPECT_EQ(momentary ? 1 : 0, SendMessageA(canvas, XIM_ISMOMENTARYTOOL, 0, tool)) << tool;
    }
    CMultiImage cursor = MakeImage(IMAGE_KIND_CURSOR, {MakeFormat(8, 8, 4, true)});
    // A cursor image does take the hot-spot tool.
    EXPECT_EQ(1, SendMessageA(Canvas(&cursor), XIM_SETTOOL, 0, TOOL_HOT_SPOT));
}

// The left button paints with the foreground brush and takes the focus; the right one does neither.
TEST_F(ToolsAndUndoTest, ButtonsTakeTheirBrushes) {
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(8, 8, 24, false)});
    HWND canvas = Canvas(&image);
    const CBrushSpec red(RGB(255, 0, 0), BS_SOLID, 0);
    const CBrushSpec green(RGB(0, 255, 0), BS_SOLID, 0);
    SendMessageA(canvas, XIM_SETFORECOLOR, 0, reinterpret_cast<LPARAM>(&red));
    SendMessageA(canvas, XIM_SETBACKCOLOR, 0, reinterpret_cast<LPARAM>(&green));
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_LINE);
    SetFocus(m_parent);
    testwin::ParentRecorder().reports.clear();
    // The right button sets the stroke brush to the back colour, green, but leaves the focus with
    // the parent and reports no XIMN_SELECTION.
    SendMessageA(canvas, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(RGB(0, 255, 0), Data(canvas)->m_strokeBrush->GetColor());
    EXPECT_NE(canvas, GetFocus());
    EXPECT_EQ(0, testwin::ParentRecorder().Count(XIMN_SELECTION));
    SendMessageA(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(RGB(255, 0, 0), Data(canvas)->m_strokeBrush->GetColor());
    EXPECT_EQ(canvas, GetFocus());
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_SELECTION));
    // Leaving the window clears the cursor pixel, which reads back as x = -1, and reports it once.
    SendMessageA(canvas, WM_MOUSELEAVE, 0, 0);
    POINT pixel{0, 0};
    ASSERT_EQ(1, SendMessageA(canvas, XIM_GETCURSORPIXEL, 0, reinterpret_cast<LPARAM>(&pixel)));
    EXPECT_EQ(-1, pixel.x);
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_CURSORPIXEL));
}

// At most 20 snapshots: after 25 strokes 19 undo steps; a stroke after undoing drops the redo steps.
TEST_F(ToolsAndUndoTest, HistoryKeepsTwentySnapshots) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(30, 1, 24, true)});
    HWND canvas = Canvas(&image);
    // Before a tool is set, selecting a format records nothing.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANUNDO, 0, 0)); // no tool: nothing recorded
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    // With a tool set, selecting format 1 records the starting state; a single snapshot has no
    // earlier state, so undo is still unavailable.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1));
    EXPECT_EQ(1u, Data(canvas)->m_undo.size());
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANUNDO, 0, 0));
    // 1 starting snapshot plus 25 strokes gives 26 states. The cap of 20 drops the starting state
    // and the states after strokes 0 to 4, keeping those after strokes 5 to 24, so 19 undo steps
    // end after stroke 5.
    for (int i = 0; i < 25; ++i)
        Stroke(canvas, i, RGB(i, 100, 200));
    EXPECT_EQ(19, Undos(canvas));
    EXPECT_EQ(RGB(5, 100, 200), Shown(canvas, 5)); // the oldest kept state: strokes 0 to 5
    EXPECT_NE(RGB(6, 100, 200), Shown(canvas, 6));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_REDO, 0, 0));
    EXPECT_EQ(RGB(6, 100, 200), Shown(canvas, 6));
    // A stroke after an undo cuts off the redo steps, and the image counts as modified.
    Stroke(canvas, 29, RGB(1, 2, 3));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANREDO, 0, 0));
    EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
}

// Undo with the flag that drops the snapshot left behind keeps a single preview in the history.
TEST_F(ToolsAndUndoTest, UndoCanDropTheStepLeftBehind) {
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 1, 24, false)});
    HWND canvas = Canvas(&image);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
    const COLORREF before = Shown(canvas, 0);
    Stroke(canvas, 0, RGB(9, 9, 9));
    // Called with both parameters 1, the undo returns to the starting state and also drops the
    // stroke's snapshot, so only the starting snapshot remains and nothing can be redone.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 1, 1));
    EXPECT_EQ(before, Shown(canvas, 0));
    EXPECT_EQ(1u, Data(canvas)->m_undo.size());
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANREDO, 0, 0));
}

// Undo brings back the size, the 32-bit pixels and the palette of the snapshot.
TEST_F(ToolsAndUndoTest, UndoRestoresSizePixelsAndPalette) {
    CMultiImage wide = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 8, 32, true)});
    HWND canvas = Canvas(&wide);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
    CImageFormat* format = Data(canvas)->m_format;
    const uint32_t original = GetPixel32(format, 3, 3);
    *GetPixelPtr32(format, 3, 3) = 0xFF112233;
    ASSERT_TRUE(PushUndoSnapshot(canvas));
    // A larger canvas with planes of its own size.
    ASSERT_EQ(0, ResizeImageControlImage(canvas, 12, 10, false));
    CDcPair bigger;
    HDC screen = GetDC(nullptr);
    // A 12x10 memory DC becomes the planes, so the second snapshot records a canvas whose planes
    // match its new size.
    CreateMemoryDC(&bigger.dc, &bigger.old, screen, 12, 10, nullptr, false, 0, 0);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETPLANES, reinterpret_cast<WPARAM>(bigger.dc), 0));
    ASSERT_TRUE(PushUndoSnapshot(canvas));
    testwin::ParentRecorder().reports.clear();
    // The first undo goes back to the 8x8 snapshot holding 0xFF112233 and reports the size change
    // once; the second goes back to the state recorded when the format was selected.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
    EXPECT_EQ(8, Data(canvas)->m_format->m_width);
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_CANVASRESIZED));
    EXPECT_EQ(0xFF112233u, GetPixel32(Data(canvas)->m_format, 3, 3));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
    EXPECT_EQ(original, GetPixel32(Data(canvas)->m_format, 3, 3));
    bigger.Delete();

    CMultiImage palette = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 4, 8, false)});
    HWND indexed = Canvas(&palette);
    SendMessageA(indexed, XIM_SETTOOL, 0, TOOL_PENCIL);
    SendMessageA(indexed, XIM_SELECTFORMAT, 0, 1);
    CXImageControlData* data = Data(indexed);
    const std::vector<COLORREF> colors = data->m_paletteColors;
    ASSERT_EQ(256u, colors.size());
    std::vector<COLORREF> gray(256, RGB(50, 50, 50));
    // The palette is swapped for one of 256 grays, and the colour list is rebuilt to match before
    // the snapshot, so that undo has to put back both the palette and the list.
    DeleteObject(data->m_palette);
    data->m_palette = CreatePaletteFromColors(&gray, 8);
    RebuildPaletteColorList(data);
    ASSERT_TRUE(PushUndoSnapshot(indexed));
    testwin::ParentRecorder().reports.clear();
    ASSERT_EQ(1, SendMessageA(indexed, XIM_UNDO, 0, 0));
    EXPECT_EQ(colors, Data(indexed)->m_paletteColors);
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_PALETTECHANGED));
}

// The screen colour follows the visual state when no tool is current.
TEST_F(ToolsAndUndoTest, VisualStateReRendersTransparentPixels) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 8, 4, true)});
    CXImageItem item;
    item.SetImage(&image, true);
    item.m_borderWidth = 0;
    // Screen brushes are kept in a list, one per visual state. The transparent pixel at (0, 0)
    // shows the first brush, teal, at first and the second, red, after STATE_HOT.
    BrushSpecList screens{new CBrushSpec(RGB(0, 128, 128), BS_SOLID, 0), new CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0)};
    item.SetScreenBrushes(screens);
    for (CBrushSpec* brush : screens)
        delete brush;
    const RECT place{0, 0, 0, 0};
    HWND canvas = Create(&item, &place);
    EXPECT_EQ(RGB(0, 128, 128), GetPixel(Data(canvas)->m_imagePlane.dc, 0, 0)); // (0, 0) is transparent
    SendMessageA(canvas, XIM_SETVISUALSTATE, STATE_HOT, 0);
    EXPECT_EQ(STATE_HOT, SendMessageA(canvas, XIM_GETVISUALSTATE, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(Data(canvas)->m_imagePlane.dc, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), static_cast<COLORREF>(SendMessageA(canvas, XIM_GETSCREENCOLOR, 0, 0)));
}

// Whatever changes the state (a tool being current, the focus), the planes keep showing the screen colour
// the commit encodes by: transparent pixels stay transparent in the file.
TEST_F(ToolsAndUndoTest, StateChangesKeepTransparentPixelsTransparent) {
    // The original is kept out of the image, which gets a copy, so the committed result can be
    // compared with untouched pixels.
    FormatPtr original(MakeFormat(8, 8, 4, true));
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
    CXImageItem item;
    item.SetImage(&image, true);
    item.m_borderWidth = 0;
    BrushSpecList screens;
    // One brush for each state up to STATE_ACTIVE; only STATE_ACTIVE is red, so red in the plane
    // shows that the active state was rendered.
    for (int state = 0; state <= STATE_ACTIVE; ++state)
        screens.push_back(new CBrushSpec(state == STATE_ACTIVE ? RGB(255, 0, 0) : RGB(0, 128, 128), BS_SOLID, 0));
    item.SetScreenBrushes(screens);
    for (CBrushSpec* brush : screens)
        delete brush;
    const RECT place{0, 0, 0, 0};
    HWND canvas = Create(&item, &place);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    SetFocus(canvas);
    ASSERT_EQ(STATE_ACTIVE, SendMessageA(canvas, XIM_GETVISUALSTATE, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(Data(canvas)->m_imagePlane.dc, 0, 0));
    // Marking the planes dirty makes XIM_GETIMAGE with 1 read the image from the planes as they
    // now look; red screen pixels must still come out as the original transparent ones.
    Data(canvas)->m_planesDirty = 1;
    ExpectSameDib(original.get(), reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 1, 0)),
                  "after the focus");
    SetFocus(m_parent);
    // With the focus gone, setting STATE_ACTIVE and then STATE_NORMAL must render the planes in
    // teal again.
    SendMessageA(canvas, XIM_SETVISUALSTATE, STATE_ACTIVE, 0);
    SendMessageA(canvas, XIM_SETVISUALSTATE, STATE_NORMAL, 0);
    EXPECT_EQ(RGB(0, 128, 128), GetPixel(Data(canvas)->m_imagePlane.dc, 0, 0));
    Data(canvas)->m_planesDirty = 1;
    ExpectSameDib(original.get(), reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 1, 0)),
                  "after the visual state");
}

TEST_F(ToolsAndUndoTest, BrushShapeComesFromTheFirstImage) {
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(8, 8, 24, false)});
    HWND canvas = Canvas(&image);
    // A list made with ILC_MASK and holding no image is rejected.
    HIMAGELIST none = ImageList_Create(5, 3, ILC_MASK, 1, 0);
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SETBRUSHSHAPE, 0, reinterpret_cast<LPARAM>(none)));
    // One 5x3 image is accepted: the brush takes its width and height from the list and holds a
    // shape.
    HIMAGELIST shapes = ImageList_Create(5, 3, ILC_COLOR24, 1, 0);
    HDC screen = GetDC(nullptr);
    HBITMAP shape = CreateCompatibleBitmap(screen, 5, 3);
    ReleaseDC(nullptr, screen);
    ImageList_Add(shapes, shape, nullptr);
    DeleteObject(shape);
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETBRUSHSHAPE, 0, reinterpret_cast<LPARAM>(shapes)));
    EXPECT_EQ(5, Data(canvas)->m_brushWidth);
    EXPECT_EQ(3, Data(canvas)->m_brushHeight);
    EXPECT_TRUE(Data(canvas)->m_brushShape.Held());
    ImageList_Destroy(none);
    ImageList_Destroy(shapes);
}

TEST_F(ToolsAndUndoTest, HistoryLeavesNoGdiObjectsBehind) {
    GdiTracker tracker;
    {
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(6, 1, 8, true)});
        HWND canvas = Canvas(&image);
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        // 22 strokes across 6 pixels go past the 20-snapshot cap, so dropped snapshots are covered
        // as well as undo, redo and the dropping undo.
        for (int i = 0; i < 22; ++i)
            Stroke(canvas, i % 6, RGB(i, 0, 0));
        SendMessageA(canvas, XIM_UNDO, 1, 0);
        SendMessageA(canvas, XIM_REDO, 1, 0);
        SendMessageA(canvas, XIM_UNDO, 1, 1);
        DestroyWindow(canvas);
    }
    // Leaked() returns an empty string when every GDI object made inside the scope has been freed.
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
