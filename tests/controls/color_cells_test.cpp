// test-screen: x24
// Colour cells, the palette grid built of them and the picker built of palettes: painting by pixels, their
// own messages, clicks relayed to a recording parent, and palettes saved and loaded through palette files.
#include "tests/controls/PeripheryTestWindows.h"
#include "tests/TestUtil.h"
#include "tests/image/GdiTracker.h"

#include "controls/PickColorControl.h"
#include "image/PaletteFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testwin::ClientPixels;
using testwin::HasUpdate;
using testwin::ParentRecorder;
using testwin::Rgb;

// Tests the colour cell window, the palette control that lays cells out in a grid, and the
// pick-colour control that combines palettes with a sample window. Each fixture installs a fake
// colour chooser, file dialog and message box through the library's setter hooks, so dialogs
// return scripted results and error texts land in g_boxes instead of on screen. Tests create
// children under the periphery test window and send messages to them directly. Results are checked
// through pixel snapshots, the recording parent's notification reports, and palette files written
// or read outside the control. PickerTest also registers a sample window class whose procedure
// logs the colour and brush messages the picker forwards.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// ---- replaceable dialogs

COLORREF g_chosenColor = 0;
// When false, FakeChooser answers FALSE as a cancelled dialog would, leaving rgbResult untouched.
bool g_chooseConfirms = true;
// Counts chooser invocations within one test; SetUp resets it so counts never carry over between
// tests.
int g_chooserCalls = 0;

// Checks the CHOOSECOLORA the cell fills in: exact size, flags exactly CC_RGBINIT | CC_SHOWHELP,
// and a custom-colour array present. It then either cancels or returns g_chosenColor.
BOOL WINAPI FakeChooser(LPCHOOSECOLORA choose) {
    ++g_chooserCalls;
    EXPECT_EQ(choose->lStructSize, sizeof(CHOOSECOLORA));
    EXPECT_EQ(choose->Flags, static_cast<DWORD>(CC_RGBINIT | CC_SHOWHELP));
    EXPECT_NE(choose->lpCustColors, nullptr);
    if (!g_chooseConfirms)
        return FALSE;
    choose->rgbResult = g_chosenColor;
    return TRUE;
}

std::string g_dialogPath; // empty: the user cancels
// Text of every error box shown, in order; tests expect it empty on success and exactly one entry
// per failure.
std::vector<std::string> g_boxes;

// Stands in for the palette open/save dialog; the leading bool and owner are ignored. lstrcpynA
// copies at most MAX_PATH characters including the terminator, so the control's buffer must hold
// MAX_PATH.
bool FakeFileDialog(bool, HWND, char* path, const char* filter, int filterIndex) {
    EXPECT_STREQ(filter, "Palette Files (*.pal)");
    EXPECT_EQ(filterIndex, 0);
    if (g_dialogPath.empty())
        return false;
    lstrcpynA(path, g_dialogPath.c_str(), MAX_PATH);
    return true;
}

// MB_ICONMASK keeps only the icon bits, so button or modality flags in type do not affect the
// check. Always answers IDOK.
int WINAPI FakeBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    EXPECT_STREQ(caption, "Error");
    EXPECT_EQ(type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    g_boxes.push_back(text);
    return IDOK;
}

class CellTest : public testwin::PeripheryTest {
protected:
    // Globals are reset after the hooks are installed so each test starts with a confirming
    // chooser, a cancelling file dialog and no recorded boxes.
    void SetUp() override {
        PeripheryTest::SetUp();
        SetColorControlChooser(&FakeChooser);
        SetPaletteFileDialog(&FakeFileDialog);
        SetPaletteMessageBox(&FakeBox);
        g_chooserCalls = 0;
        g_chooseConfirms = true;
        g_dialogPath.clear();
        g_boxes.clear();
    }
    // The base teardown runs first, so windows still alive are destroyed while the fakes are
    // installed; the hooks are then cleared back to null.
    void TearDown() override {
        PeripheryTest::TearDown();
        SetColorControlChooser(nullptr);
        SetPaletteFileDialog(nullptr);
        SetPaletteMessageBox(nullptr);
    }

    // The default rect gives a 20x16 client area; params go in as creation data and the child id
    // is 5, which notifications are expected to carry.
    HWND Cell(const CColorControlParams& params, RECT rect = RECT{10, 10, 30, 26}) {
        return CreateChild(kColorControlClass, rect, &params, nullptr, 5);
    }
};

// ---- ColorControl

TEST_F(CellTest, CellPaintsItsColourAndFrameWithoutLeakingGdiObjects) {
    CColorControlParams params;
    params.color = kRed;
    const HWND plain = Cell(params);
    params.borderWidth = 2;
    params.borderColor = kBlack;
    params.color = kBlue;
    const HWND framed = Cell(params, RECT{40, 10, 60, 26});
    ASSERT_TRUE(plain && framed);
    // The tracker is constructed after both cells exist, so its Leaked() report covers what
    // happens during the pixel captures below.
    GdiTracker tracker;
    const ClientPixels plainPixels(plain);
    const ClientPixels framedPixels(framed);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(plainPixels.At(x, y), Rgb(kRed)) << x << "," << y;
            // With a 2-pixel border on a 20x16 client, columns 0–1 and 18–19 and rows 0–1 and
            // 14–15 are frame. For example, (1,5) is black and (2,2) is blue.
            const bool frame = x < 2 || y < 2 || x >= 18 || y >= 14;
            ASSERT_EQ(framedPixels.At(x, y), frame ? Rgb(kBlack) : Rgb(kBlue)) << x << "," << y;
        }
    }
    EXPECT_EQ(tracker.Leaked(), "");
}

// Each setter answers 1. wParam 1 asks for a repaint, but only when the value actually differs is
// the cell invalidated; wParam 0 never invalidates.
TEST_F(CellTest, SettersAnswerOneAndRepaintOnlyChangesThatAskForIt) {
    CColorControlParams params;
    params.color = kRed;
    const HWND cell = Cell(params);
    struct Case {
        UINT set, get;
        // current is what the cell holds after creation from params: red fill, border colour 0,
        // border width 0.
        LPARAM current, changed;
    } cases[] = {
        {CLRM_SETCOLOR, CLRM_GETCOLOR, static_cast<LPARAM>(kRed), static_cast<LPARAM>(kBlue)},
        {CLRM_SETBORDERCOLOR, CLRM_GETBORDERCOLOR, 0, static_cast<LPARAM>(kBlue)},
        {CLRM_SETBORDERWIDTH, CLRM_GETBORDERWIDTH, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // Clears any pending update region so HasUpdate reflects only the messages sent in this
        // round.
        ValidateRect(cell, nullptr);
        EXPECT_EQ(SendMessageA(cell, c.set, 1, c.current), 1);
        EXPECT_FALSE(HasUpdate(cell)); // unchanged
        EXPECT_EQ(SendMessageA(cell, c.set, 0, c.changed), 1);
        EXPECT_FALSE(HasUpdate(cell)); // changed, not asked
        EXPECT_EQ(SendMessageA(cell, c.get, 0, 0), c.changed);
        // Restoring the original value with wParam 1 is a real change that was asked for, so this
        // time the cell must be invalidated.
        EXPECT_EQ(SendMessageA(cell, c.set, 1, c.current), 1);
        EXPECT_TRUE(HasUpdate(cell));
        EXPECT_EQ(SendMessageA(cell, c.get, 0, 0), c.current);
    }

    const LOGBRUSH hatch{BS_HATCHED, kBlue, HS_CROSS};
    // The cell keeps its own copy: the pointer it hands back differs from the caller's local
    // brush.
    EXPECT_EQ(SendMessageA(cell, CLRM_SETLOGBRUSH, 0, reinterpret_cast<LPARAM>(&hatch)), 1);
    const auto* own = reinterpret_cast<const LOGBRUSH*>(SendMessageA(cell, CLRM_GETLOGBRUSH, 0, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &hatch);
    EXPECT_EQ(own->lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(own->lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
    // A null brush is refused with 0 even when a repaint is asked for.
    EXPECT_EQ(SendMessageA(cell, CLRM_SETLOGBRUSH, 1, 0), 0);
    // A new colour makes the brush solid again.
    EXPECT_EQ(SendMessageA(cell, CLRM_SETCOLOR, 0, static_cast<LPARAM>(kRed)), 1);
    // The pointer read before SETCOLOR still points at the cell's brush, which has been switched
    // to BS_SOLID in place.
    EXPECT_EQ(own->lbStyle, static_cast<UINT>(BS_SOLID));

    const HCURSOR cross = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
    EXPECT_EQ(SendMessageA(cell, CLRM_SETCURSOR, 0, reinterpret_cast<LPARAM>(cross)), 1);
    EXPECT_EQ(SendMessageA(cell, CLRM_GETCURSOR, 0, 0), reinterpret_cast<LRESULT>(cross));
}

TEST_F(CellTest, PressesNotifyAndDoubleClicksChooseAColour) {
    CColorControlParams params;
    params.color = kRed;
    const HWND cell = Cell(params);
    SendMessageA(cell, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(cell, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(ParentRecorder().Count(CLRN_LCLICK), 1);
    EXPECT_EQ(ParentRecorder().Count(CLRN_RCLICK), 1);
    // reports[0] is the left press, sent from the cell itself with its control id 5.
    EXPECT_EQ(ParentRecorder().reports[0].from, cell);
    EXPECT_EQ(ParentRecorder().reports[0].id, 5);

    // A confirmed right double click: one notification for the press, one after the dialog.
    ParentRecorder().reports.clear();
    g_chosenColor = kBlue;
    // The press notifies once; the double click opens the chooser and, once it is confirmed with
    // kBlue, notifies again.
    SendMessageA(cell, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    SendMessageA(cell, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(ParentRecorder().Count(CLRN_RCLICK), 2);
    EXPECT_EQ(SendMessageA(cell, CLRM_GETCOLOR, 0, 0), static_cast<LRESULT>(kBlue));

    // Cancelled: nothing changes, nothing is sent.
    ParentRecorder().reports.clear();
    g_chooseConfirms = false;
    SendMessageA(cell, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
    // Two chooser calls so far, the right double click and this left one. The cancelled one leaves
    // the colour blue and sends nothing.
    EXPECT_EQ(g_chooserCalls, 2);
    EXPECT_TRUE(ParentRecorder().reports.empty());
    EXPECT_EQ(SendMessageA(cell, CLRM_GETCOLOR, 0, 0), static_cast<LRESULT>(kBlue));
}

// Destroys the owning cell from inside the dialog call and still reports a confirmed colour.
BOOL WINAPI DestroyingChooser(LPCHOOSECOLORA choose) {
    DestroyWindow(choose->hwndOwner);
    choose->rgbResult = kBlue;
    return TRUE;
}

TEST_F(CellTest, CellDestroyedWhileTheDialogIsOpenIsLeftAlone) {
    CColorControlParams params;
    const HWND cell = Cell(params);
    SetColorControlChooser(&DestroyingChooser);
    // After the chooser returns, the cell's window is gone; the test expects no notification and
    // no use of the dead window.
    SendMessageA(cell, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_FALSE(IsWindow(cell));
    EXPECT_EQ(ParentRecorder().Count(CLRN_LCLICK), 0);
}

// ---- PaletteControl

CPaletteControlParams PaletteParams(size_t count, int cellWidth = 12, int spacing = 0) {
    // Cell i gets RGB(i*10, 255 - i*10, 7); for example, i = 2 yields RGB(20, 235, 7). Cells are
    // 10 pixels tall and the background is mid green.
    CPaletteControlParams params;
    for (size_t i = 0; i < count; ++i)
        params.colors.push_back(RGB(i * 10, 255 - i * 10, 7));
    params.cellWidth = cellWidth;
    params.cellHeight = 10;
    params.spacingX = spacing;
    params.spacingY = spacing;
    params.cellStyle = WS_CHILD | WS_VISIBLE;
    params.backgroundColor = RGB(0, 128, 0);
    return params;
}

// Walks children in z-order; the layout tests expect this to match cell order, first created
// first.
std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

RECT ChildRect(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    // Converts the screen rectangle's two corners into the parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(CellTest, PaletteLaysCellsOutRowByRowWithIdsFromOne) {
    struct Case {
        int clientWidth, cellWidth, spacing;
        size_t count;
        int columns;
    } cases[] = {{100, 12, 0, 10, 8}, {100, 12, 2, 20, 7}, {5, 12, 0, 3, 1}, {100, 0, 0, 2, 1}}; // the last: no step
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientWidth * 100 + c.spacing);
        const CPaletteControlParams params = PaletteParams(c.count, c.cellWidth, c.spacing);
        const HWND palette = CreateChild(kPaletteControlClass, RECT{0, 0, c.clientWidth, 60}, &params);
        const std::vector<HWND> cells = Children(palette);
        ASSERT_EQ(cells.size(), c.count);
        for (size_t i = 0; i < cells.size(); ++i) {
            const RECT r = ChildRect(cells[i]);
            const int column = static_cast<int>(i) % c.columns;
            const int row = static_cast<int>(i) / c.columns;
            EXPECT_EQ(GetDlgCtrlID(cells[i]), static_cast<int>(i) + 1);
            // left = spacing + step * column. For example, in the second case cell index 7 wraps
            // to column 0 of row 1: left 2, top 2 + 12 = 14.
            EXPECT_EQ(r.left, c.spacing + (c.cellWidth + c.spacing) * column) << i;
            EXPECT_EQ(r.top, c.spacing + (10 + c.spacing) * row) << i;
            EXPECT_EQ(r.right - r.left, c.cellWidth);
        }
        ColorList colors;
        // GETCOLORS fills the caller's list in cell order and answers 1.
        EXPECT_EQ(SendMessageA(palette, PALM_GETCOLORS, 0, reinterpret_cast<LPARAM>(&colors)), 1);
        EXPECT_EQ(colors, params.colors);
        DestroyWindow(palette);
    }
}

TEST_F(CellTest, PalettePaintsItsBackgroundAndCellsTheirBrushes) {
    // No colours are given, only two brushes, so the cells come from the brush list.
    CPaletteControlParams params = PaletteParams(0);
    const LOGBRUSH brushes[] = {{BS_SOLID, kRed, 0}, {BS_SOLID, kBlue, 0}};
    params.brushes = {&brushes[0], &brushes[1]};
    // The template gives every cell a one-pixel black frame, which is seen at (4,4) with 4-pixel
    // spacing.
    const CColorControlParams cellTemplate{nullptr, 1, kBlack, nullptr, 0};
    params.cellTemplate = &cellTemplate;
    params.spacingX = params.spacingY = 4;
    const HWND palette = CreateChild(kPaletteControlClass, RECT{0, 0, 60, 40}, &params);
    GdiTracker tracker;
    const ClientPixels pixels(palette);
    EXPECT_EQ(pixels.At(1, 1), Rgb(RGB(0, 128, 0)));
    EXPECT_EQ(pixels.At(4, 4), Rgb(kBlack)); // the template's frame
    EXPECT_EQ(pixels.At(8, 8), Rgb(kRed));
    // The second cell starts at 4 + 12 + 4 = 20, so x = 25 lies inside its frame and shows blue;
    // (8,8) likewise lies inside the first, red cell.
    EXPECT_EQ(pixels.At(4 + 12 + 4 + 5, 8), Rgb(kBlue));
    // Both cells end by x = 32 and y = 14, so (50,30) shows only the palette background.
    EXPECT_EQ(pixels.At(50, 30), Rgb(RGB(0, 128, 0)));
    EXPECT_EQ(tracker.Leaked(), "");
}

TEST_F(CellTest, PaletteRelaysCellClicksAndRemembersThePickedCell) {
    const CPaletteControlParams params = PaletteParams(4);
    const HWND palette = CreateChild(kPaletteControlClass, RECT{0, 0, 100, 40}, &params, nullptr, 9);
    // Before any press, no cell is picked and the picked brush is null.
    EXPECT_EQ(SendMessageA(palette, PALM_GETPICKEDCELL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(palette, PALM_GETPICKEDBRUSH, 0, 0), 0);
    const HWND third = GetDlgItem(palette, 3);
    // The cell's notification reaches the palette, which relays it to its own parent as
    // PALN_RCLICK with the palette's handle and id 9 and remembers the cell.
    SendMessageA(third, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1));
    ASSERT_EQ(ParentRecorder().Count(PALN_RCLICK), 1);
    EXPECT_EQ(ParentRecorder().reports.back().from, palette);
    EXPECT_EQ(ParentRecorder().reports.back().id, 9);
    EXPECT_EQ(SendMessageA(palette, PALM_GETPICKEDCELL, 0, 0), reinterpret_cast<LRESULT>(third));
    EXPECT_EQ(SendMessageA(palette, PALM_GETPICKEDCOLOR, 0, 0), static_cast<LRESULT>(params.colors[2]));
    const auto* brush = reinterpret_cast<const LOGBRUSH*>(SendMessageA(palette, PALM_GETPICKEDBRUSH, 0, 0));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->lbColor, params.colors[2]);
    // A later left press on cell 1 replaces the picked cell and colour.
    SendMessageA(GetDlgItem(palette, 1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(ParentRecorder().Count(PALN_LCLICK), 1);
    EXPECT_EQ(SendMessageA(palette, PALM_GETPICKEDCOLOR, 0, 0), static_cast<LRESULT>(params.colors[0]));

    const HCURSOR cross = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
    EXPECT_EQ(SendMessageA(palette, PALM_SETCELLCURSOR, 0, reinterpret_cast<LPARAM>(cross)), 1);
    EXPECT_EQ(SendMessageA(palette, PALM_GETCELLCURSOR, 0, 0), reinterpret_cast<LRESULT>(cross));
    // A cell cursor set on the palette is also applied to cells that already exist.
    EXPECT_EQ(SendMessageA(third, CLRM_GETCURSOR, 0, 0), reinterpret_cast<LRESULT>(cross));
}

TEST_F(CellTest, SetColorsRecoloursInOrderDestroysCellsWithoutAColourAndKeepsTheSurplus) {
    const CPaletteControlParams params = PaletteParams(4);
    const HWND palette = CreateChild(kPaletteControlClass, RECT{0, 0, 100, 40}, &params);
    // The picked cell is destroyed: it is forgotten.
    SendMessageA(GetDlgItem(palette, 4), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // Two colours for four cells: cells 1 and 2 are recoloured and cells 3 and 4 are destroyed.
    // Cell 4 was the picked one, so the pick is cleared.
    ColorList two{kRed, kBlue};
    EXPECT_EQ(SendMessageA(palette, PALM_SETCOLORS, 0, reinterpret_cast<LPARAM>(&two)), 1);
    // The message consumes every colour it uses, so the caller's list ends empty here.
    EXPECT_TRUE(two.empty());
    EXPECT_EQ(Children(palette).size(), 2u);
    EXPECT_EQ(SendMessageA(palette, PALM_GETPICKEDCELL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(palette, PALM_GETPICKEDCOLOR, 0, 0), 0);

    ColorList three{kBlack, kRed, kBlue};
    // Three colours for two cells: only the first two are applied, no cell is created, and the
    // unused kBlue stays in the list.
    SendMessageA(palette, PALM_SETCOLORS, 0, reinterpret_cast<LPARAM>(&three));
    EXPECT_EQ(three, ColorList{kBlue});
    ColorList read;
    SendMessageA(palette, PALM_GETCOLORS, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(read, (ColorList{kBlack, kRed}));

    ColorList none;
    // An empty list destroys every cell.
    SendMessageA(palette, PALM_SETCOLORS, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_TRUE(Children(palette).empty());
}

TEST_F(CellTest, PaletteSavesAndLoadsTheOwnPaletteFormat) {
    const CPaletteControlParams params = PaletteParams(5);
    const HWND palette = CreateChild(kPaletteControlClass, RECT{0, 0, 100, 40}, &params);
    // SAVEFILE takes its path from the fake dialog, writes the cells' colours and answers 1.
    const std::string saved = TestTempPath("cells.pal");
    g_dialogPath = saved;
    EXPECT_EQ(SendMessageA(palette, PALM_SAVEFILE, 0, 0), 1);
    ColorList read;
    ASSERT_EQ(ReadPaletteFile(saved.c_str(), &read), PaletteOk);
    EXPECT_EQ(read, params.colors);

    const std::string three = TestTempPath("three.pal");
    const ColorList threeColors{kRed, kBlue, kBlack};
    // Loading a three-colour file into a five-cell palette leaves exactly three colours, unlike
    // SETCOLORS, which would keep the extra cells.
    ASSERT_EQ(WriteBinaryPaletteFile(three.c_str(), &threeColors), PaletteOk);
    g_dialogPath = three;
    EXPECT_EQ(SendMessageA(palette, PALM_LOADFILE, 0, 0), 1);
    ColorList now;
    SendMessageA(palette, PALM_GETCOLORS, 0, reinterpret_cast<LPARAM>(&now));
    EXPECT_EQ(now, threeColors);
    EXPECT_TRUE(g_boxes.empty());

    // With "All Files" any name is kept, and a file another program is reading still loads.
    const std::string other = TestTempPath("cells.colors");
    g_dialogPath = other;
    ColorList before;
    SendMessageA(palette, PALM_GETCOLORS, 0, reinterpret_cast<LPARAM>(&before));
    EXPECT_EQ(SendMessageA(palette, PALM_SAVEFILE, 0, 0), 1);
    // A white list of the same size recolours every cell without removing any, so only the
    // following load can bring the saved colours back.
    ColorList white(before.size(), RGB(255, 255, 255)); // the message empties the list it is given
    SendMessageA(palette, PALM_SETCOLORS, 0, reinterpret_cast<LPARAM>(&white));
    // An open handle shared for reading stays open during the load; the control's read must
    // succeed alongside it.
    const HANDLE reader = CreateFileA(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SendMessageA(palette, PALM_LOADFILE, 0, 0), 1);
    CloseHandle(reader);
    now.clear();
    SendMessageA(palette, PALM_GETCOLORS, 0, reinterpret_cast<LPARAM>(&now));
    EXPECT_EQ(now, before);
    EXPECT_TRUE(g_boxes.empty());

    // Cancelled dialogs do nothing and answer 1.
    g_dialogPath.clear();
    // An empty g_dialogPath makes the fake dialog cancel.
    EXPECT_EQ(SendMessageA(palette, PALM_SAVEFILE, 0, 0), 1);
    EXPECT_EQ(SendMessageA(palette, PALM_LOADFILE, 0, 0), 1);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(CellTest, PaletteFileFailuresAreReportedAndKeepTheCells) {
    const CPaletteControlParams params = PaletteParams(3);
    const HWND palette = CreateChild(kPaletteControlClass, RECT{0, 0, 100, 40}, &params);
    const std::string riff = TestTempPath("riff.pal");
    // A RIFF-format palette is written with the library's writer; the cases below expect LOADFILE
    // to reject it with a read error.
    ASSERT_EQ(WriteRiffPaletteFile(riff.c_str(), &params.colors), PaletteOk);
    const std::string shortOwn = TestTempPath("short.pal");
    {
        const HANDLE file = CreateFileA(shortOwn.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const char bytes[50] = {'C', 9, 0}; // nine colours announced, none there
        DWORD written = 0;
        WriteFile(file, bytes, sizeof(bytes), &written, nullptr);
        CloseHandle(file);
    }
    // Read errors answer 1 and failures to open answer 0. Every case shows exactly one box and
    // leaves the three original colours in place.
    struct Case {
        UINT message;
        std::string path;
        LRESULT result;
        const char* box;
    } cases[] = {
        {PALM_LOADFILE, riff, 1, "An error occurred while reading the file!"},
        {PALM_LOADFILE, shortOwn, 1, "An error occurred while reading the file!"},
        {PALM_LOADFILE, TestTempPath("missing.pal"), 0, "Could not open the file!"},
        {PALM_SAVEFILE, TestTempPath("no-folder") + "\\x.pal", 0, "Could not open the file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        g_boxes.clear();
        g_dialogPath = c.path;
        EXPECT_EQ(SendMessageA(palette, c.message, 0, 0), c.result);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], c.box);
        ColorList now;
        SendMessageA(palette, PALM_GETCOLORS, 0, reinterpret_cast<LPARAM>(&now));
        EXPECT_EQ(now, params.colors);
    }
}

// ---- PickColorControl

struct SampleLog {
    // Set messages are logged in arrival order with their wParam; brushes are copied by value so
    // they outlive the sender's storage.
    std::vector<UINT> messages;
    std::vector<WPARAM> wParams;
    std::vector<LOGBRUSH> brushes;
    COLORREF left = 0, right = 0;
};
// Reset by PickerTest::SetUp.
SampleLog g_sample;

// A sample class for the tests: the library registers none.
LRESULT CALLBACK SampleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kSampleSetLeftColor:
    case kSampleSetRightColor:
        g_sample.messages.push_back(message);
        g_sample.wParams.push_back(wParam);
        (message == kSampleSetLeftColor ? g_sample.left : g_sample.right) = static_cast<COLORREF>(lParam);
        return 1;
    case kSampleSetLeftBrush:
    case kSampleSetRightBrush:
        g_sample.messages.push_back(message);
        g_sample.wParams.push_back(wParam);
        // A null lParam is logged as a zeroed brush, so brushes keeps one entry per brush message.
        g_sample.brushes.push_back(lParam ? *reinterpret_cast<const LOGBRUSH*>(lParam) : LOGBRUSH{});
        return 1;
    // Gets answer the last colour set on that side.
    case kSampleGetLeftColor: return static_cast<LRESULT>(g_sample.left);
    case kSampleGetRightColor: return static_cast<LRESULT>(g_sample.right);
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool SampleClassRegistered() {
    // The function-local static registers the class once, on first call, and keeps it for the rest
    // of the run.
    static const CWindowClassRegistrar registrar(kColorSampleControlClass, SampleProc);
    return registrar.IsRegistered();
}

class PickerTest : public CellTest {
protected:
    void SetUp() override {
        CellTest::SetUp();
        // If registration failed, the ASSERT stops the test before the picker is created.
        ASSERT_TRUE(SampleClassRegistered());
        g_sample = SampleLog();
    }
};

TEST_F(PickerTest, DefaultPickerPassesTheFirstPalettesColoursToTheSample) {
    const CPickColorDefaults defaults;
    const HWND picker = CreateChild(kPickColorControlClass, RECT{0, 0, 120, 100}, &defaults.params, nullptr, 4);
    const HWND palette = GetDlgItem(picker, 1);
    ASSERT_NE(palette, nullptr);
    // The default picker has a first palette with id 1, no second palette with id 2, and a child
    // with id 3.
    EXPECT_EQ(GetDlgItem(picker, 2), nullptr);
    ASSERT_NE(GetDlgItem(picker, 3), nullptr);
    ASSERT_EQ(Children(palette).size(), 10u);
    // The default colours follow 255 + 20 * i for cell index i, which matches the picks below:
    // cell 3 gives 255 + 40 and cell 5 gives 255 + 80.
    EXPECT_EQ(SendMessageA(GetDlgItem(palette, 10), CLRM_GETCOLOR, 0, 0), 255 + 20 * 9);

    SendMessageA(GetDlgItem(palette, 3), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(GetDlgItem(palette, 5), WM_RBUTTONDOWN, MK_RBUTTON, 0);
    EXPECT_EQ(g_sample.messages, (std::vector<UINT>{kSampleSetLeftColor, kSampleSetRightColor}));
    // Every forwarded colour carries wParam 1.
    EXPECT_EQ(g_sample.wParams, (std::vector<WPARAM>{1, 1}));
    EXPECT_EQ(SendMessageA(picker, PCCM_GETLEFTCOLOR, 0, 0), 255 + 40);
    EXPECT_EQ(SendMessageA(picker, PCCM_GETRIGHTCOLOR, 0, 0), 255 + 80);
    EXPECT_EQ(ParentRecorder().Count(PCCN_LPICK), 1);
    EXPECT_EQ(ParentRecorder().Count(PCCN_RPICK), 1);
    EXPECT_EQ(ParentRecorder().reports.back().from, picker);
}

TEST_F(PickerTest, SecondPaletteHandsOutSpecialBrushesForItsFirstTwoCells) {
    CPaletteControlParams second = PaletteParams(3);
    // The special brush replaces the first cell's colour only; there is no second special brush,
    // so cell 2 keeps its own colour.
    const LOGBRUSH special{BS_HATCHED, kRed, HS_DIAGCROSS};
    CPickColorParams params;
    params.secondPalette = &second;
    params.secondRect = RECT{0, 0, 100, 20};
    params.secondStyle = WS_CHILD | WS_VISIBLE;
    params.firstSpecialBrush = &special;
    CColorSampleParams sample;
    params.sample = &sample;
    params.sampleRect = RECT{0, 30, 40, 60};
    // The sample is not visible, yet it still receives the forwarded messages.
    params.sampleStyle = WS_CHILD;
    const HWND picker = CreateChild(kPickColorControlClass, RECT{0, 0, 120, 100}, &params);
    const HWND palette = GetDlgItem(picker, 2);
    ASSERT_NE(palette, nullptr);
    SendMessageA(GetDlgItem(palette, 1), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(GetDlgItem(palette, 2), WM_RBUTTONDOWN, MK_RBUTTON, 0); // no second special brush
    // Picks from the second palette reach the sample as brushes rather than colours.
    EXPECT_EQ(g_sample.messages, (std::vector<UINT>{kSampleSetLeftBrush, kSampleSetRightBrush}));
    ASSERT_EQ(g_sample.brushes.size(), 2u);
    EXPECT_EQ(g_sample.brushes[0].lbStyle, static_cast<UINT>(BS_HATCHED));
    EXPECT_EQ(g_sample.brushes[0].lbHatch, static_cast<ULONG_PTR>(HS_DIAGCROSS));
    EXPECT_EQ(g_sample.brushes[1].lbStyle, static_cast<UINT>(BS_SOLID));
    // Without a special brush, cell 2's brush is solid in that cell's colour.
    EXPECT_EQ(g_sample.brushes[1].lbColor, second.colors[1]);
    EXPECT_EQ(ParentRecorder().Count(PCCN_LPICK), 1);
    EXPECT_EQ(ParentRecorder().Count(PCCN_RPICK), 1);
}

TEST_F(PickerTest, PickerWithoutPalettesHasNoChildrenAndNeverNotifies) {
    const CPickColorParams params;
    // Default picker params give no palettes and no sample, so no children are created.
    const HWND picker = CreateChild(kPickColorControlClass, RECT{0, 0, 50, 50}, &params);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(Children(picker).empty());
    EXPECT_EQ(SendMessageA(picker, PCCM_GETLEFTCOLOR, 0, 0), 0);
    // A forged PALN_LCLICK as if from id 1 is answered with 1 but produces no report, since there
    // is no palette behind it.
    NMHDR header{picker, 1, static_cast<UINT>(PALN_LCLICK)};
    EXPECT_EQ(SendMessageA(picker, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_TRUE(ParentRecorder().reports.empty());
}

} // namespace
