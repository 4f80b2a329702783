// test-screen: x24
// The colour box: foreground, background, screen and inverse swatches, the colour editor link, the palette
// grid in palette and swatch mode, palette and swatch files, the pop-up menu (run by a stand-in, never
// shown) and the commands, with every notification its parent receives.
#include "tests/TestUtil.h"
#include "tests/controls/ColorBoxFixtures.h"
#include "tests/controls/ControlCanvas.h"
#include "tests/controls/ControlTestWindows.h"
#include "tests/image/GdiTracker.h"

#include "controls/ChildWindows.h"
#include "controls/CompositeSupport.h"
#include "controls/ContainerLayout.h"
#include "controls/XBrushControl.h"
#include "image/DcFormats.h"
#include "image/PaletteFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using testwin::ParentRecorder;
using testwin::WindowTest;

struct MenuItem {
    UINT id;
    bool separator;
    bool grayed;
    std::string text;
};
struct MenuLog {
    int calls = 0;
    std::vector<MenuItem> items;
    UINT flags = 0;
    HWND owner = nullptr;
};
MenuLog& TheMenu() {
    static MenuLog log;
    return log;
}
// Takes the place of TrackPopupMenu. It reads each item's id, state, type and text into the log,
// then answers FALSE as if the menu had been dismissed, so no command follows.
BOOL WINAPI FakeTrackPopupMenu(HMENU menu, UINT flags, int, int, HWND owner, LPTPMPARAMS) {
    MenuLog& log = TheMenu();
    ++log.calls;
    log.flags = flags;
    log.owner = owner;
    log.items.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_TYPE;
        info.dwTypeData = text;
        info.cch = sizeof(text);
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
        log.items.push_back({info.wID, (info.fType & MFT_SEPARATOR) != 0, (info.fState & MFS_GRAYED) != 0, text});
    }
    return FALSE;
}
// Stands in for the colour dialog and answers cancel at once, so nothing modal waits for input.
BOOL WINAPI NoColorDialog(LPCHOOSECOLORA) { return FALSE; }

class ColorBoxTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        TheMenu() = MenuLog();
        m_previousMenu = SetXPickBrushTrackPopupMenu(&FakeTrackPopupMenu);
        m_previousDialog = SetXBrushChooseColor(&NoColorDialog);
    }
    void TearDown() override {
        // Restored before the base tear-down runs.
        SetXPickBrushTrackPopupMenu(m_previousMenu);
        SetXBrushChooseColor(m_previousDialog);
        WindowTest::TearDown();
    }

    // Builds the box from the default parameters. The swatches sit one level down, inside their
    // own containers, which is why the GetDlgItem calls are nested.
    HWND MakeBox() {
        const CColorBoxParams params;
        CXPickBrushItem item;
        fixtures::FillColorBox(item, params);
        m_box = Create(&item);
        // The children are looked up only when the box was made; otherwise every handle stays null
        // and the tests stop at their ASSERT.
        if (m_box) {
            m_grid = GetDlgItem(m_box, kColorBoxGridId);
            m_fore = GetDlgItem(GetDlgItem(m_box, kColorBoxSwatchesId), kColorBoxForeId);
            m_back = GetDlgItem(GetDlgItem(m_box, kColorBoxSwatchesId), kColorBoxBackId);
            m_screen = GetDlgItem(GetDlgItem(m_box, kColorBoxScreenSwatchesId), kColorBoxScreenId);
            m_inverse = GetDlgItem(GetDlgItem(m_box, kColorBoxScreenSwatchesId), kColorBoxInverseId);
            m_editor = GetDlgItem(m_box, kColorBoxEditorId);
        }
        return m_box;
    }
    // A palette setting for an image of `bits`.
    void SetImage(int bits, ColorList colors) {
        // The bit count goes first because the palette setting fits the list to it. An ASSERT in a
        // void helper ends only the helper, so the caller goes on after a failure.
        SendMessageA(m_box, XPBM_SETBITCOUNT, 0, bits);
        ASSERT_EQ(SendMessageA(m_box, XPBM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&colors)), 1);
    }
    // The swatch answers with a pointer to its brush in the LRESULT.
    static const CBrushSpec* Brush(HWND swatch) {
        return reinterpret_cast<const CBrushSpec*>(SendMessageA(swatch, XBRM_GETBRUSH, 0, 0));
    }
    static COLORREF ColorOf(HWND swatch) { return static_cast<COLORREF>(SendMessageA(swatch, XBRM_GETCOLOR, 0, 0)); }
    // -1 stands for a window without description. The tests read 3 as the active swatch and 1 as
    // an inactive one.
    static int Border(HWND swatch) {
        const CControlItem* item = GetControlItem(swatch);
        return item ? item->m_borderWidth : -1;
    }
    // Cells are the grid's children, counted through its container description.
    int Cells() const { return CountChildWindows(m_grid); }
    HWND Cell(int i) const { return GetChildByIndex(m_grid, i); }
    ColorList PaletteColors() const {
        ColorList colors;
        SendMessageA(m_box, XPBM_GETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&colors));
        return colors;
    }
    COLORREF EditorColor() const { return static_cast<COLORREF>(SendMessageA(m_editor, PCSM_GETCOLOR, 0, 0)); }
    // Counts the notifications of one code reported to the recording parent since its list was
    // last cleared.
    int Count(int code) const { return ParentRecorder().Count(code); }

    HWND m_box = nullptr, m_grid = nullptr, m_fore = nullptr, m_back = nullptr;
    HWND m_screen = nullptr, m_inverse = nullptr, m_editor = nullptr;
    TrackPopupMenuFunction m_previousMenu = nullptr;
    ChooseColorFunction m_previousDialog = nullptr;
};

TEST_F(ColorBoxTest, CreationShowsTheDefaultPaletteWithAnActiveBlackForeground) {
    ASSERT_NE(MakeBox(), nullptr);
    ASSERT_TRUE(m_grid && m_fore && m_back && m_screen && m_inverse && m_editor);
    // A new box describes a 4-bit image, so the grid shows its 16 default colours.
    EXPECT_EQ(SendMessageA(m_box, XPBM_GETBITCOUNT, 0, 0), 4);
    EXPECT_EQ(Cells(), 16);
    ColorList defaults;
    GetDefaultColors(4, &defaults);
    EXPECT_EQ(PaletteColors(), defaults);
    // Exactly one palette report arrives, while the swatches may report more than once during
    // creation.
    EXPECT_EQ(Count(XPBN_PALETTECHANGED), 1);
    EXPECT_GE(Count(XPBN_FORECHANGED), 1);
    EXPECT_GE(Count(XPBN_BACKCHANGED), 1);
    EXPECT_EQ(ColorOf(m_fore), RGB(0, 0, 0));
    EXPECT_EQ(ColorOf(m_back), RGB(255, 255, 255));
    EXPECT_EQ(Border(m_fore), 3);
    EXPECT_EQ(Border(m_back), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(m_box, XPBM_GETACTIVESWATCH, 0, 0)), m_fore);
    EXPECT_EQ(EditorColor(), RGB(0, 0, 0));
    EXPECT_TRUE(IsWindowVisible(m_screen));
    EXPECT_TRUE(IsWindowVisible(m_inverse));
    EXPECT_EQ(SendMessageA(m_editor, PCSM_ISOPACITYSHOWN, 0, 0), 0);
}

TEST_F(ColorBoxTest, LeftClickOnACellMakesItTheActiveForeground) {
    ASSERT_NE(MakeBox(), nullptr);
    // The background is made active first, so the test shows that a left click on a cell makes the
    // foreground active again.
    SendMessageA(m_back, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2)); // the background first
    ASSERT_EQ(Border(m_back), 3);
    ParentRecorder().reports.clear();
    const HWND cell = Cell(9);
    SendMessageA(cell, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(ColorOf(m_fore), ColorOf(cell));
    // Kind 0 is a plain colour. Elsewhere the tests see kind 1 come from the screen swatch and
    // kind 2 from the inverse swatch.
    EXPECT_EQ(Brush(m_fore)->m_kind, 0);
    EXPECT_GE(Count(XPBN_FORECHANGED), 1);
    EXPECT_EQ(Count(XPBN_BACKCHANGED), 0);
    EXPECT_EQ(Border(m_fore), 3);
    EXPECT_EQ(Border(m_back), 1);
    EXPECT_EQ(EditorColor(), ColorOf(cell));
}

TEST_F(ColorBoxTest, LeftClickOnTheBackgroundOnlyActivatesIt) {
    ASSERT_NE(MakeBox(), nullptr);
    ParentRecorder().reports.clear();
    SendMessageA(m_back, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(ColorOf(m_back), RGB(255, 255, 255));
    EXPECT_EQ(ColorOf(m_fore), RGB(0, 0, 0));
    EXPECT_EQ(Border(m_back), 3);
    EXPECT_EQ(Border(m_fore), 1);
    EXPECT_EQ(Count(XPBN_FORECHANGED), 0);
    EXPECT_GE(Count(XPBN_BACKCHANGED), 1); // the editor's opacity report
    EXPECT_EQ(EditorColor(), RGB(255, 255, 255));
}

TEST_F(ColorBoxTest, RightClickOnTheScreenSwatchGivesTheBackgroundTheScreenColour) {
    ASSERT_NE(MakeBox(), nullptr);
    ParentRecorder().reports.clear();
    // A right click sets the background, just as a left click sets the foreground.
    SendMessageA(m_screen, WM_RBUTTONDOWN, 0, MAKELPARAM(2, 2));
    const CBrushSpec* back = Brush(m_back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_kind, 1);
    EXPECT_EQ(ColorOf(m_back), ColorOf(m_screen));
    EXPECT_GE(Count(XPBN_BACKCHANGED), 1);
    EXPECT_EQ(Border(m_back), 3);
    // Dressed as the screen colour: a picture (white where there is none) around a small swatch.
    const auto* item = dynamic_cast<const CXBrushItem*>(GetControlItem(m_back));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->GetSwatchRect(), nullptr);
    EXPECT_EQ(item->GetSwatchRect()->right, 17);
    ASSERT_FALSE(item->m_brushes.empty());
    EXPECT_EQ(item->m_brushes[0]->m_fallbackColor, RGB(255, 255, 255));
    // Screen colours cannot be edited as colours: the editor's opacity is off for them.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(GetDlgItem(m_editor, kEditorOpacityId), kSliderEditId)));
}

TEST_F(ColorBoxTest, RightClickOnACellSelectsItAsTheBackground) {
    ASSERT_NE(MakeBox(), nullptr);
    const HWND cell = Cell(3);
    // A right click on a cell makes it both the grid's selection and the active background.
    SendMessageA(cell, WM_RBUTTONDOWN, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(ColorOf(m_back), ColorOf(cell));
    EXPECT_EQ(GetSelectedChild(m_grid), cell);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(m_box, XPBM_GETACTIVESWATCH, 0, 0)), m_back);
}

TEST_F(ColorBoxTest, ForeBrushByMessageFollowsItsKind) {
    ASSERT_NE(MakeBox(), nullptr);
    CBrushSpec screen(RGB(1, 2, 3), BS_SOLID, 0);
    screen.m_kind = 1;
    // Kind 1 takes its colour from the screen swatch and not from the argument's (1, 2, 3).
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETFOREBRUSH, 0, reinterpret_cast<LPARAM>(&screen)), 1);
    EXPECT_EQ(ColorOf(m_fore), ColorOf(m_screen)); // the argument's colour is not used
    EXPECT_EQ(Brush(m_fore)->m_kind, 1);
    CBrushSpec odd(RGB(1, 2, 3), BS_SOLID, 0);
    odd.m_kind = 5;
    // An unknown kind and a null pointer are both refused with 0.
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETFOREBRUSH, 0, reinterpret_cast<LPARAM>(&odd)), 0);
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETFOREBRUSH, 0, 0), 0);
    CBrushSpec plain(RGB(0, 0, 0x80), BS_SOLID, 0);
    // A plain background brush keeps its own colour, becomes active and feeds the editor.
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETBACKBRUSH, 0, reinterpret_cast<LPARAM>(&plain)), 1);
    EXPECT_EQ(ColorOf(m_back), RGB(0, 0, 0x80));
    EXPECT_EQ(Border(m_back), 3);
    EXPECT_EQ(EditorColor(), RGB(0, 0, 0x80));
}

// Reading the palette to find the brush's cell rebuilds the description's brush list: a brush taken from
// that list must still be applied, not read after it was freed.
TEST_F(ColorBoxTest, ForeBrushTakenFromThePaletteListIsAppliedSafely) {
    ASSERT_NE(MakeBox(), nullptr);
    const auto* list = reinterpret_cast<const BrushSpecList*>(SendMessageA(m_box, XPBM_GETPALETTEBRUSHES, 0, 0));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 16u);
    const COLORREF wanted = (*list)[3]->GetColor();
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETFOREBRUSH, 0, reinterpret_cast<LPARAM>((*list)[3])), 1);
    EXPECT_EQ(ColorOf(m_fore), wanted);
    // The palette link knows the cell: a new foreground colour lands in cell 3.
    SendMessageA(m_fore, XBRM_SETCOLOR, 1, RGB(1, 2, 3));
    EXPECT_EQ(ColorOf(Cell(3)), RGB(1, 2, 3));
}

TEST_F(ColorBoxTest, ScreenAndInverseBrushesByMessageTakeTheirKinds) {
    ASSERT_NE(MakeBox(), nullptr);
    CBrushSpec brush(RGB(0, 128, 128), BS_SOLID, 0);
    // The box writes the kind into the caller's brush: 1 for screen, then 2 for inverse, on the
    // same object.
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETSCREENBRUSH, 0, reinterpret_cast<LPARAM>(&brush)), 1);
    EXPECT_EQ(brush.m_kind, 1);
    EXPECT_EQ(reinterpret_cast<const CBrushSpec*>(SendMessageA(m_box, XPBM_GETSCREENBRUSH, 0, 0))->GetColor(),
              RGB(0, 128, 128));
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETINVERSEBRUSH, 0, reinterpret_cast<LPARAM>(&brush)), 1);
    EXPECT_EQ(brush.m_kind, 2);
    // A null brush is refused.
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETSCREENBRUSH, 0, 0), 0);
}

TEST_F(ColorBoxTest, DoubleClickOnTheScreenSwatchIsRelayedAndUpdatesTheInverseColour) {
    ASSERT_NE(MakeBox(), nullptr);
    SendMessageA(m_screen, XBRM_SETCOLOR, 0, RGB(0, 128, 128));
    ParentRecorder().reports.clear();
    // The double click reaches the parent with the screen swatch as sender, and the inverse swatch
    // is worked out again from the screen colour.
    SendMessageA(m_screen, WM_LBUTTONDBLCLK, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Count(XPBN_SWATCHLDBLCLK), 1);
    bool fromSwatch = false;
    for (const auto& r : ParentRecorder().reports)
        fromSwatch |= r.code == XPBN_SWATCHLDBLCLK && r.from == m_screen;
    EXPECT_TRUE(fromSwatch);
    EXPECT_EQ(ColorOf(m_inverse), GetWindowInverseColor(m_box, RGB(0, 128, 128)));
    EXPECT_EQ(Count(XPBN_SCREENCOLORCHANGED), 1);
}

TEST_F(ColorBoxTest, ScreenColourChangeReachesAForegroundOfThatKind) {
    ASSERT_NE(MakeBox(), nullptr);
    // A left click on the screen swatch makes the foreground a screen-colour brush.
    SendMessageA(m_screen, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2)); // foreground: screen colour
    ASSERT_EQ(Brush(m_fore)->m_kind, 1);
    ParentRecorder().reports.clear();
    SendMessageA(m_fore, XBRM_SETCOLOR, 1, RGB(10, 20, 30)); // reported back to the box
    // The change travels from the foreground to the screen swatch and on to the inverse swatch.
    EXPECT_EQ(ColorOf(m_screen), RGB(10, 20, 30));
    EXPECT_EQ(ColorOf(m_inverse), GetWindowInverseColor(m_box, RGB(10, 20, 30)));
    EXPECT_GE(Count(XPBN_SCREENCOLORCHANGED), 1);
}

TEST_F(ColorBoxTest, At32BitsWithoutScreenColoursOnlyTheCentredScreenSwatchShows) {
    ASSERT_NE(MakeBox(), nullptr);
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 32);
    // Turning screen colours off at 32 bits is accepted but keeps the screen swatch, centred alone
    // in a 52-wide space: (52 - 15) / 2 = 18 from the left, and 15 wide.
    EXPECT_EQ(SendMessageA(m_box, XPBM_ENABLESCREENCOLORS, 0, 0), 1);
    EXPECT_TRUE(IsWindowVisible(m_screen));
    EXPECT_FALSE(IsWindowVisible(m_inverse));
    RECT rect{};
    GetWindowRect(m_screen, &rect);
    MapWindowPoints(nullptr, GetParent(m_screen), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, (52 - 15) / 2);
    EXPECT_EQ(rect.top, 15);
    EXPECT_EQ(rect.right - rect.left, 15);
    // At 8 bits with screen colours on, the swatch goes back to its paired place at 7 and the
    // inverse shows. Turning them off there hides the screen swatch too.
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 8);
    SendMessageA(m_box, XPBM_ENABLESCREENCOLORS, 0, 1);
    GetWindowRect(m_screen, &rect);
    MapWindowPoints(nullptr, GetParent(m_screen), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 7);
    EXPECT_TRUE(IsWindowVisible(m_inverse));
    SendMessageA(m_box, XPBM_ENABLESCREENCOLORS, 0, 0);
    EXPECT_FALSE(IsWindowVisible(m_screen));
}

TEST_F(ColorBoxTest, OpacityCountsOnlyForPlainColoursOf32BitImages) {
    ASSERT_NE(MakeBox(), nullptr);
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 8);
    // Below 32 bits the opacity is ignored and reads as 255.
    SendMessageA(m_box, XPBM_SETOPACITY, 0, 100);
    EXPECT_EQ(SendMessageA(m_box, XPBM_GETOPACITY, 0, 0), 255);
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 32);
    EXPECT_EQ(SendMessageA(m_editor, PCSM_ISOPACITYSHOWN, 0, 0), 1);
    ParentRecorder().reports.clear();
    // At 32 bits the opacity is stored in the foreground brush and reported.
    SendMessageA(m_box, XPBM_SETOPACITY, 0, 100);
    EXPECT_EQ(SendMessageA(m_box, XPBM_GETOPACITY, 0, 0), 100);
    EXPECT_EQ(Brush(m_fore)->m_opacity, 100);
    EXPECT_GE(Count(XPBN_FORECHANGED), 1);
    // Switching the foreground to the inverse kind makes the opacity read 255 again.
    SendMessageA(m_inverse, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Brush(m_fore)->m_kind, 2);
    EXPECT_EQ(SendMessageA(m_box, XPBM_GETOPACITY, 0, 0), 255);
}

TEST_F(ColorBoxTest, EditorChangesTheActiveColourAndInPaletteModeItsCell) {
    ASSERT_NE(MakeBox(), nullptr);
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 8);
    // Restoring the palette at 8 bits gives 256 cells in palette mode.
    SendMessageA(m_box, XPBM_RESTOREPALETTE, 0, 0);
    ASSERT_EQ(Cells(), 256);
    const HWND cell = Cell(5);
    SendMessageA(cell, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    ParentRecorder().reports.clear();
    // A green slider change with wParam 1 reaches the active foreground and, in palette mode, the
    // palette entry of the cell that colour came from.
    SendMessageA(GetDlgItem(m_editor, kEditorGreenId), XSLM_SETVALUE, 1, 0x42);
    EXPECT_EQ(GetGValue(ColorOf(m_fore)), 0x42);
    EXPECT_EQ(ColorOf(cell), ColorOf(m_fore));
    EXPECT_GE(Count(XPBN_FORECHANGED), 1);
    EXPECT_GE(Count(XPBN_PALETTECHANGED), 1);
    EXPECT_EQ(PaletteColors()[5], ColorOf(m_fore));
}

TEST_F(ColorBoxTest, SwatchModeEditsChangeTheSwatchListNotThePalette) {
    ASSERT_NE(MakeBox(), nullptr);
    // At 24 bits with a list of its own, the grid is in swatch mode: cells stand for swatches, not
    // for the palette.
    SetImage(24, {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)});
    const HWND cell = Cell(1);
    SendMessageA(cell, XBRM_SETCOLOR, 1, RGB(9, 9, 9));
    const std::string path = TestTempPath("swatches_edit.pal");
    // The written file holds the swatch list with cell 1 changed. The call answers 0 here.
    EXPECT_EQ(SendMessageA(m_box, XPBM_WRITESWATCHES, 0, reinterpret_cast<LPARAM>(path.c_str())), 0);
    ColorList written;
    EXPECT_EQ(ReadPaletteFile(path.c_str(), &written), PaletteOk);
    EXPECT_EQ(written, (ColorList{RGB(1, 1, 1), RGB(9, 9, 9), RGB(3, 3, 3)}));
    std::remove(path.c_str());
}

TEST_F(ColorBoxTest, PaletteSettingsFitTheListToTheBitCount) {
    ASSERT_NE(MakeBox(), nullptr);
    // 4 bits, 20 colours: cut to 16; the foreground and background move to the nearest entries.
    SendMessageA(m_fore, XBRM_SETCOLOR, 0, RGB(250, 5, 5));
    // The reds go up in steps of 12, so the 16 that are kept end at 15 x 12 = 180. Both the red
    // foreground (250, 5, 5) and the white background are nearest to (180, 0, 0).
    ColorList twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(RGB(i * 12, 0, 0));
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 4);
    ParentRecorder().reports.clear();
    ASSERT_EQ(SendMessageA(m_box, XPBM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&twenty)), 1);
    // The caller's list is cut in place.
    EXPECT_EQ(twenty.size(), 16u);
    EXPECT_EQ(Cells(), 16);
    EXPECT_EQ(ColorOf(m_fore), RGB(180, 0, 0));
    EXPECT_EQ(ColorOf(m_back), RGB(180, 0, 0));
    EXPECT_GE(Count(XPBN_FORECHANGED), 1);
    EXPECT_GE(Count(XPBN_BACKCHANGED), 1);

    // 1 bit, one colour: padded with black.
    ColorList one{RGB(255, 255, 255)};
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 1);
    ASSERT_EQ(SendMessageA(m_box, XPBM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&one)), 1);
    EXPECT_EQ(one, (ColorList{RGB(255, 255, 255), RGB(0, 0, 0)}));
    EXPECT_EQ(Cells(), 2);

    // 24 bits, empty: the box's own swatches, the 256 default colours.
    ColorList none;
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 24);
    ASSERT_EQ(SendMessageA(m_box, XPBM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&none)), 1);
    EXPECT_EQ(Cells(), 256);
    ColorList defaults;
    GetDefaultColors(24, &defaults);
    EXPECT_EQ(PaletteColors(), defaults);
    const RECT* gridRect = GetControlItem(m_grid)->GetRect(); // growing keeps the grid where it is
    ASSERT_NE(gridRect, nullptr);
    const CColorBoxParams params;
    EXPECT_TRUE(EqualRect(gridRect, &params.m_paletteGrid));

    // Brushes: cut with their brushes deleted, or padded with black brushes.
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 1);
    // The box pads the caller's list in place with a new black brush. The test owns both brushes
    // and deletes them afterwards.
    BrushSpecList brushes{new CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0)};
    ASSERT_EQ(SendMessageA(m_box, XPBM_SETPALETTEBRUSHES, 0, reinterpret_cast<LPARAM>(&brushes)), 1);
    ASSERT_EQ(brushes.size(), 2u);
    EXPECT_EQ(brushes[1]->GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(PaletteColors(), (ColorList{RGB(0, 0, 255), RGB(0, 0, 0)}));
    for (CBrushSpec* brush : brushes)
        delete brush;
    // A null list is refused.
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETPALETTECOLORS, 0, 0), 0);
}

// The palette grid turned as far as it goes, by every gesture that turns it, shows a full page that ends with
// its last row; turned back, its first row at the top.
TEST_F(ColorBoxTest, PaletteGridNeverScrollsPastItsLastFullPage) {
    ASSERT_NE(MakeBox(), nullptr);
    ColorList grey;
    for (int i = 0; i < 256; ++i)
        grey.push_back(RGB(i, i, i));
    SetImage(8, grey);
    ASSERT_EQ(Cells(), 256);
    const CContainerItem* grid = GetContainerItem(m_grid);
    // The grid scrolls with a separate bar window kept in its description, so every position is
    // read from that bar.
    const HWND bar = grid->m_vScrollWindow;
    ASSERT_TRUE(bar && grid->m_vBarShown);

    // Rows of the view in the grid's client coordinates: from the first row's place to where the last row
    // must end.
    const auto content = [this] {
        const CContainerItem* c = GetContainerItem(m_grid);
        RECT view{};
        GetContainerViewRect(m_grid, &view, c->m_vBarShown != 0, c->m_hBarShown != 0);
        view.top += c->m_borderWidth + c->m_margins->top;
        view.bottom -= c->m_borderWidth + c->m_margins->bottom;
        return view;
    };
    const auto cellRect = [this](int i) {
        RECT rect{};
        GetChildRectInParent(m_grid, Cell(i), &rect);
        return rect;
    };
    // On the last page the last row ends inside the view, and one more row of the same height
    // would not fit, so no empty rows follow it.
    const auto expectLastPage = [&](const std::string& what) {
        const RECT view = content();
        const RECT last = cellRect(Cells() - 1);
        EXPECT_LE(last.bottom, view.bottom) << what << ": the last row is cut";
        EXPECT_GT(last.bottom + (last.bottom - last.top), view.bottom) << what << ": empty rows below the last";
    };
    // On the first page the first cell touches the top of the content, and the bar is at 0.
    const auto expectFirstPage = [&](const std::string& what) {
        EXPECT_EQ(cellRect(0).top, content().top) << what;
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0) << what;
    };
    // Sent as WM_VSCROLL with the bar as its source, the way the bar control sends it.
    const auto scroll = [this, bar](int code, int thumb = 0) {
        SendMessageA(m_grid, WM_VSCROLL, MAKEWPARAM(code, thumb), reinterpret_cast<LPARAM>(bar));
    };
    // Presses a key on the grid, with Control and Shift held together when asked.
    const auto key = [this](WPARAM vk, bool controlShift) {
        testwin::PressKey(m_grid, vk, controlShift, controlShift);
    };
    // Each step sends one notch, and a negative delta turns downward.
    const auto wheel = [this](int delta, int times) {
        for (int i = 0; i < times; ++i)
            SendMessageA(m_grid, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
    };

    // Each gesture starts from the first page and has to end on the last full page, never past it.
    const struct {
        const char* name;
        std::function<void()> turn;
    } toTheEnd[] = {
        {"wheel", [&] { wheel(-WHEEL_DELTA, 6); }},
        {"bar arrow",
         [&] {
             for (int i = 0; i < 32; ++i)
                 scroll(SB_LINEDOWN);
         }},
        {"bar page",
         [&] {
             for (int i = 0; i < 6; ++i)
                 scroll(SB_PAGEDOWN);
         }},
        {"thumb dragged down",
         [&] {
             // The thumb is dragged to the top of the range and then released there.
             int min = 0, max = 0;
             GetScrollRange(bar, SB_CTL, &min, &max);
             scroll(SB_THUMBTRACK, max);
             scroll(SB_THUMBPOSITION, max);
         }},
        {"bar bottom", [&] { scroll(SB_BOTTOM); }},
        {"End", [&] { key(VK_END, false); }},
        {"Ctrl+Shift+Down", [&] { key(VK_DOWN, true); }},
        {"Down",
         [&] {
             for (int i = 0; i < 32; ++i)
                 key(VK_DOWN, false);
         }},
    };
    for (const auto& c : toTheEnd) {
        scroll(SB_TOP);
        expectFirstPage(std::string(c.name) + ", before");
        c.turn();
        expectLastPage(c.name);
    }

    // Back past the start.
    wheel(WHEEL_DELTA, 6);
    expectFirstPage("wheel up");
    scroll(SB_BOTTOM);
    key(VK_HOME, false);
    expectFirstPage("Home");

    // The grid resized while turned to the end still ends with its last row.
    scroll(SB_BOTTOM);
    RECT place{};
    GetChildRectInParent(m_box, m_grid, &place);
    // Made 30 taller at the end of its range, the grid must still end with its last row and show
    // no empty rows.
    MoveWindow(m_grid, place.left, place.top, place.right - place.left, place.bottom - place.top + 30, TRUE);
    expectLastPage("taller");
    MoveWindow(m_grid, place.left, place.top, place.right - place.left, place.bottom - place.top - 30, TRUE);
    // Back at its old height and turned down again, it must end on the last page.
    wheel(-WHEEL_DELTA, 6);
    expectLastPage("shorter");

    // Palettes that fit do not turn.
    for (int bits : {4, 1}) {
        // The smaller palettes at 4 and 1 bits fit without a bar, so neither the wheel nor End may
        // move them.
        SetImage(bits, {});
        wheel(-WHEEL_DELTA, 5);
        key(VK_END, false);
        EXPECT_FALSE(GetContainerItem(m_grid)->m_vBarShown) << bits;
        EXPECT_EQ(cellRect(0).top, content().top) << bits;
        EXPECT_LE(cellRect(Cells() - 1).bottom, content().bottom) << bits;
    }
}

TEST_F(ColorBoxTest, InverseForegroundFallsBackToAPlainSwatchColourAt32Bits) {
    ASSERT_NE(MakeBox(), nullptr);
    // Swatch mode at 24 bits with three swatches.
    SetImage(24, {RGB(0, 0, 0), RGB(200, 200, 200), RGB(0, 0, 250)});
    SendMessageA(m_inverse, XBRM_SETCOLOR, 0, RGB(0, 0, 240));
    SendMessageA(m_inverse, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    ASSERT_EQ(Brush(m_fore)->m_kind, 2);
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 32);
    ParentRecorder().reports.clear();
    ColorList none;
    // At 32 bits this palette setting turns the inverse foreground into a plain one, taking the
    // swatch nearest to (0, 0, 240): that is (0, 0, 250), not black or grey.
    ASSERT_EQ(SendMessageA(m_box, XPBM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&none)), 1);
    EXPECT_EQ(Brush(m_fore)->m_kind, 0);
    EXPECT_EQ(ColorOf(m_fore), RGB(0, 0, 250));
    EXPECT_GE(Count(XPBN_FORECHANGED), 1);
    EXPECT_EQ(Border(m_fore), 3); // the active swatch stays active
}

TEST_F(ColorBoxTest, SwatchesAreAddedAndDeletedOnlyInSwatchMode) {
    ASSERT_NE(MakeBox(), nullptr);
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 8);
    // In palette mode at 8 bits, adding a swatch is refused and the grid keeps its 16 cells.
    EXPECT_EQ(SendMessageA(m_box, XPBM_ADDSWATCH, 0, RGB(1, 2, 3)), 0);
    EXPECT_EQ(Cells(), 16);
    SetImage(32, {RGB(1, 1, 1), RGB(2, 2, 2)});
    EXPECT_EQ(SendMessageA(m_box, XPBM_DELETESWATCH, 0, 0), 0); // nothing selected
    // In swatch mode the new colour becomes a third, visible cell.
    EXPECT_EQ(SendMessageA(m_box, XPBM_ADDSWATCH, 0, RGB(7, 8, 9)), 1);
    EXPECT_EQ(Cells(), 3);
    EXPECT_EQ(ColorOf(Cell(2)), RGB(7, 8, 9));
    EXPECT_TRUE(IsWindowVisible(Cell(2)));
    const std::string path = TestTempPath("swatches_added.pal");
    EXPECT_EQ(SendMessageA(m_box, XPBM_WRITESWATCHES, 0, reinterpret_cast<LPARAM>(path.c_str())), 0);
    ColorList written;
    ASSERT_EQ(ReadPaletteFile(path.c_str(), &written), PaletteOk);
    EXPECT_EQ(written, (ColorList{RGB(1, 1, 1), RGB(2, 2, 2), RGB(7, 8, 9)}));

    SendMessageA(Cell(0), WM_RBUTTONDOWN, 0, MAKELPARAM(2, 2)); // selects it
    // The right click selected cell 0, so deleting is possible and removes it.
    EXPECT_EQ(SendMessageA(m_box, XPBM_CANDELETESWATCH, 0, 0), 1);
    EXPECT_EQ(SendMessageA(m_box, XPBM_DELETESWATCH, 0, 0), 1);
    EXPECT_EQ(Cells(), 2);
    EXPECT_EQ(PaletteColors(), (ColorList{RGB(2, 2, 2), RGB(7, 8, 9)}));
    // The read swatches show at the next palette setting in swatch mode.
    EXPECT_EQ(SendMessageA(m_box, XPBM_READSWATCHES, 0, reinterpret_cast<LPARAM>(path.c_str())), 0);
    EXPECT_EQ(Cells(), 2);
    ColorList none;
    SendMessageA(m_box, XPBM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(Cells(), 3);
    std::remove(path.c_str());
}

TEST_F(ColorBoxTest, SavingMoreSwatchesThanAPaletteFileHoldsSaysHowManyWereLost) {
    ASSERT_NE(MakeBox(), nullptr);
    ColorList many;
    for (int i = 0; i < 300; ++i)
        many.push_back(RGB(i & 0xFF, i >> 8, 7));
    SetImage(32, many);
    const std::string path = TestTempPath("many_swatches.pal");
    size_t lost = 99;
    // wParam receives how many swatches did not fit. The file keeps the first 256, so 300 - 256 =
    // 44 are lost.
    ASSERT_EQ(SendMessageA(m_box, XPBM_SAVEPALETTE, reinterpret_cast<WPARAM>(&lost),
                           reinterpret_cast<LPARAM>(path.c_str())),
              PaletteOk);
    EXPECT_EQ(lost, 44u);
    ColorList written;
    ASSERT_EQ(ReadPaletteFile(path.c_str(), &written), PaletteOk);
    EXPECT_EQ(written, ColorList(many.begin(), many.begin() + 256));
    // With one swatch nothing is lost, and the count is set to 0 rather than left at 44.
    SetImage(32, {RGB(1, 1, 1)});
    ASSERT_EQ(SendMessageA(m_box, XPBM_SAVEPALETTE, reinterpret_cast<WPARAM>(&lost),
                           reinterpret_cast<LPARAM>(path.c_str())),
              PaletteOk);
    EXPECT_EQ(lost, 0u);
    std::remove(path.c_str());
}

TEST_F(ColorBoxTest, PaletteFilesLoadOnlyWhereThePaletteMayChange) {
    ASSERT_NE(MakeBox(), nullptr);
    const std::string path = TestTempPath("box_palette.pal");
    EXPECT_EQ(SendMessageA(m_box, XPBM_CANLOADPALETTE, 0, 0), 0); // 4 bits with screen colours
    // The refusal answers 1 even though no file exists at the path yet.
    EXPECT_EQ(SendMessageA(m_box, XPBM_LOADPALETTE, 0, reinterpret_cast<LPARAM>(path.c_str())), 1);
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 8);
    SendMessageA(m_box, XPBM_RESTOREPALETTE, 0, 0);
    const std::string text = TestTempPath("box_palette.txt");
    // A path without the palette extension is turned down by its name.
    EXPECT_EQ(SendMessageA(m_box, XPBM_LOADPALETTE, 0, reinterpret_cast<LPARAM>(text.c_str())), PaletteWrongExtension);

    // Cell 0 gets a colour the restored palette lacks, so the reload can be seen.
    SendMessageA(Cell(0), XBRM_SETCOLOR, 0, RGB(1, 2, 3));
    ASSERT_EQ(SendMessageA(m_box, XPBM_SAVEPALETTE, 0, reinterpret_cast<LPARAM>(path.c_str())), PaletteOk);
    SendMessageA(m_box, XPBM_RESTOREPALETTE, 0, 0);
    ASSERT_NE(PaletteColors()[0], RGB(1, 2, 3));
    ParentRecorder().reports.clear();
    // A successful load answers 0 and reports exactly one palette change.
    EXPECT_EQ(SendMessageA(m_box, XPBM_LOADPALETTE, 0, reinterpret_cast<LPARAM>(path.c_str())), 0);
    EXPECT_EQ(PaletteColors()[0], RGB(1, 2, 3));
    EXPECT_EQ(Count(XPBN_PALETTECHANGED), 1);
    std::remove(path.c_str());
}

TEST_F(ColorBoxTest, PaletteOptionsAreCopiedIntoTheDescription) {
    ASSERT_NE(MakeBox(), nullptr);
    CPaletteSettings settings;
    settings.m_applyType = 2;
    // The settings arrive in wParam and are copied, so the stored pointer differs from the
    // caller's.
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETPALETTEOPTIONS, reinterpret_cast<WPARAM>(&settings), 0), 1);
    const auto* kept = reinterpret_cast<const CPaletteSettings*>(SendMessageA(m_box, XPBM_GETPALETTEOPTIONS, 0, 0));
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &settings);
    EXPECT_EQ(kept->m_applyType, 2);
    // A null pointer is refused.
    EXPECT_EQ(SendMessageA(m_box, XPBM_SETPALETTEOPTIONS, 0, 0), 0);
}

TEST_F(ColorBoxTest, CommandsBecomeNotificationsAndTheMenuShowsWhatIsPossible) {
    ASSERT_NE(MakeBox(), nullptr);
    ParentRecorder().reports.clear();
    // Commands become parent notifications. The command row's own id makes none, so only two
    // reports arrive.
    EXPECT_EQ(SendMessageA(m_box, WM_COMMAND, kCmdNewSwatch, 0), 0);
    EXPECT_EQ(Count(XPBN_NEWSWATCH), 1);
    SendMessageA(m_box, WM_COMMAND, kColorBoxCommandRowId, 0);
    SendMessageA(m_box, WM_COMMAND, kCmdLoadPalette, 0);
    EXPECT_EQ(Count(XPBN_LOADPALETTE), 1);
    EXPECT_EQ(ParentRecorder().reports.size(), 2u);

    SendMessageA(m_box, WM_RBUTTONDOWN, 0, MAKELPARAM(3, 3));
    ASSERT_EQ(TheMenu().calls, 1);
    EXPECT_EQ(TheMenu().owner, m_box);
    // At 4 bits with screen colours, the swatch entries and Load Palette are grayed.
    const struct {
        UINT id;
        bool separator;
        bool grayed;
        const char* text;
    } expected[] = {
        {75, false, true, "&New Swatch"},
        {76, false, true, "&Delete Swatch"},
        {77, false, true, "&Modify Active Color"},
        {20, true, false, ""},
        {71, false, true, "&Load Palette"},
        {72, false, false, "&Save Palette"},
        {73, false, false, "&Restore Default Palette"},
        {74, false, false, "&Palette Options..."},
    };
    ASSERT_EQ(TheMenu().items.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const MenuItem& item = TheMenu().items[i];
        EXPECT_EQ(item.separator, expected[i].separator) << i;
        if (expected[i].separator)
            continue;
        EXPECT_EQ(item.id, expected[i].id) << i;
        EXPECT_EQ(item.grayed, expected[i].grayed) << i;
        EXPECT_EQ(item.text, expected[i].text) << i;
    }
    // A right click on a container child opens the menu too; on a cell it does not.
    SendMessageA(GetDlgItem(m_box, kColorBoxSwatchesId), WM_RBUTTONDOWN, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(TheMenu().calls, 2);
    SendMessageA(Cell(0), WM_RBUTTONDOWN, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(TheMenu().calls, 2);
}

TEST_F(ColorBoxTest, TooltipFlagsFollowTheBitCountAndTheEditorsHexDisplay) {
    ASSERT_NE(MakeBox(), nullptr);
    // At 32 bits with the editor showing hex, the foreground's tooltip text carries O:FF.
    SendMessageA(m_box, XPBM_SETBITCOUNT, 0, 32);
    SendMessageA(m_editor, PCSM_SETHEXDISPLAY, 0, 1);
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = m_fore;
    info.hdr.code = TTN_GETDISPINFOA;
    // The tooltip request goes straight to the swatch, which fills lpszText.
    SendMessageA(m_fore, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_NE(std::string(info.lpszText).find("O:FF"), std::string::npos) << info.lpszText;
}

TEST_F(ColorBoxTest, WithoutChildrenTheMessagesAnswerTheirDefaults) {
    // A description without children: messages that need the grid or the swatches answer their
    // defaults.
    CXPickBrushItem empty;
    const RECT rect{0, 0, 50, 50};
    empty.SetRect(&rect);
    const HWND box = Create(&empty);
    ASSERT_NE(box, nullptr);
    ColorList colors{RGB(1, 1, 1)};
    EXPECT_EQ(SendMessageA(box, XPBM_SETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&colors)), 0);
    EXPECT_EQ(SendMessageA(box, XPBM_GETFOREBRUSH, 0, 0), 0);
    EXPECT_EQ(SendMessageA(box, XPBM_GETOPACITY, 0, 0), 255);
    EXPECT_EQ(SendMessageA(box, XPBM_RESTOREPALETTE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(box, XPBM_CANMODIFYCOLOR, 0, 0), 0);
    EXPECT_EQ(SendMessageA(box, XPBM_ENABLESCREENCOLORS, 0, 1), 0);
    // With nothing to save, saving answers 1.
    EXPECT_EQ(SendMessageA(box, XPBM_SAVEPALETTE, 0, reinterpret_cast<LPARAM>("x.pal")), 1);
    SendMessageA(box, WM_RBUTTONDOWN, 0, 0); // no menu entries: no menu
    EXPECT_EQ(TheMenu().calls, 0);
    // Made with no creation data, so the window has no description at all. It answers 1 bit and
    // refuses a new bit count.
    const HWND bare = CreateWindowExA(0, "XPickBrushControl", nullptr, WS_CHILD, 0, 0, 10, 10, m_parent, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(SendMessageA(bare, XPBM_GETBITCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(bare, XPBM_SETBITCOUNT, 0, 8), 0);
    EXPECT_EQ(SendMessageA(bare, WM_NOTIFY, 0, 0), 0);
}

TEST_F(ColorBoxTest, PaintingLeavesTheChildrenAlone) {
    const CColorBoxParams params;
    CXPickBrushItem item;
    fixtures::FillColorBox(item, params);
    // A green brush and no border, so every painted pixel outside the children is pure green.
    CBrushSpec green(RGB(0, 255, 0), BS_SOLID, 0);
    item.SetBrushList({&green});
    item.m_borderWidth = 0;
    m_box = Create(&item);
    ASSERT_NE(m_box, nullptr);
    GdiTracker tracker;
    {
        // The canvas paints through PaintAroundChildren, so points inside children stay unpainted.
        const testwin::PaintedCanvas canvas(m_box, PaintAroundChildren);
        EXPECT_EQ(canvas.At(110, 100), 0x00FF00u);          // right of the grid
        EXPECT_EQ(canvas.At(50, 80), testwin::kUnpainted);  // the grid
        EXPECT_EQ(canvas.At(20, 160), testwin::kUnpainted); // the swatch container
    }
    EXPECT_EQ(tracker.Leaked(), "");
}

TEST_F(ColorBoxTest, GdiObjectsAreFreedWithTheBox) {
    // The tracker starts before the box, so everything that the box, the added swatch and the menu
    // create is counted.
    GdiTracker tracker;
    ASSERT_NE(MakeBox(), nullptr);
    SetImage(32, {RGB(1, 1, 1)});
    SendMessageA(m_box, XPBM_ADDSWATCH, 0, RGB(5, 5, 5));
    SendMessageA(m_box, WM_RBUTTONDOWN, 0, MAKELPARAM(3, 3));
    DestroyWindow(m_box);
    EXPECT_EQ(tracker.Leaked(), "");
}

TEST(ToolBoxRecords, DefaultsAndTheMenuTable) {
    const CColorBoxParams params;
    // The screen swatch defaults to white and the inverse swatch to black.
    ASSERT_NE(params.m_screenBrush, nullptr);
    EXPECT_EQ(params.m_screenBrush->lbColor, RGB(255, 255, 255));
    ASSERT_NE(params.m_inverseBrush, nullptr);
    EXPECT_EQ(params.m_inverseBrush->lbColor, RGB(0, 0, 0));
    ASSERT_EQ(params.MenuEntryCount(), 8u);
    const int ids[] = {75, 76, 77, 20, 71, 72, 73, 74};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(params.MenuEntries()[i].id, ids[i]);
    EXPECT_STREQ(params.MenuEntries()[7].text, "&Palette Options...");
    RECT overlap{};
    // The foreground and background swatches overlap, in 21,17 to 33,30.
    EXPECT_TRUE(IntersectRect(&overlap, &params.m_foreSwatch, &params.m_backSwatch));
    EXPECT_TRUE(EqualRect(&overlap, std::initializer_list<RECT>{{21, 17, 33, 30}}.begin()));

    const CDrawToolsBoxLayout layout;
    EXPECT_TRUE(EqualRect(&layout.m_box, std::initializer_list<RECT>{{0, 0, 112, 212}}.begin()));
    EXPECT_TRUE(EqualRect(&layout.m_lineWidthGroup, std::initializer_list<RECT>{{2, 136, 110, 210}}.begin()));
}

TEST(ToolBoxRecords, ByteBufferAssignCopiesAndKeepsItsBlockForNull) {
    CByteBuffer buffer;
    EXPECT_EQ(buffer.m_data, nullptr);
    BYTE bytes[64];
    for (int i = 0; i < 64; ++i)
        bytes[i] = static_cast<BYTE>(i * 3);
    // Assign copies the bytes into a block of its own.
    buffer.Assign(bytes, sizeof(bytes));
    ASSERT_EQ(buffer.m_length, 64u);
    EXPECT_EQ(std::memcmp(buffer.m_data, bytes, 64), 0);
    BYTE* const kept = buffer.m_data;
    // A null source keeps both the old block and the old length, and the given length of 10 is
    // ignored.
    buffer.Assign(nullptr, 10);
    EXPECT_EQ(buffer.m_data, kept);
    EXPECT_EQ(buffer.m_length, 64u);
    // Free resets the buffer to its empty state.
    buffer.Free();
    EXPECT_EQ(buffer.m_data, nullptr);
    EXPECT_EQ(buffer.m_length, 0u);
}

} // namespace
