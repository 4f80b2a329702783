// test-screen: x24
// The thumbnail strip: one cell per format with its picture and caption, the current cell by mouse, keys and
// wheel, scrolling to it, adding, deleting and moving formats with their cells, a new image or file, the
// current cell following the editor's canvas, and the images and GDI objects it keeps alive or frees.
#include "tests/TestUtil.h"
#include "tests/controls/ControlCanvas.h"
#include "tests/controls/ControlTestWindows.h"
#include "tests/image/GdiTracker.h"

#include "controls/ContainerControl.h"
#include "controls/ContainerLayout.h"
#include "controls/ControlItems.h"
#include "controls/XButtonControl.h"
#include "controls/XThumbnailsControl.h"
#include "editor/ImageControl.h"
#include "editor/ThumbnailsBuilder.h"
#include "image/ImageFileDispatch.h"
#include "image/RasterEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testwin::ParentRecorder;
using testwin::WindowTest;

// kCellHeight and kSpacing match the cell template and the strip spacing set in StripItem, so
// scroll checks can reason in whole cells.
constexpr int kStripId = 300;
constexpr int kCellHeight = 73;
constexpr int kSpacing = 3;

// Width, height and bit depth of one format, passed as they are to CreateImageFormat.
struct Size {
    int width;
    int height;
    int bits;
};

// The five widths 16, 32, 48, 24 and 20 all differ, so Widths() shows which formats remain and in
// what order.
const Size kFive[] = {{16, 16, 4}, {32, 32, 8}, {48, 48, 32}, {24, 24, 24}, {20, 20, 1}};

// An icon-kind image with one format per entry, in the order given.
CMultiImage MakeImage(const std::vector<Size>& sizes) {
    CMultiImage image;
    image.m_kind = IMAGE_KIND_ICON;
    for (const Size& s : sizes)
        image.AppendFormat(CreateImageFormat(s.width, s.height, s.bits, true));
    return image;
}

// The heap-allocated entry is pushed onto the container's child list, so the new child comes after
// any already there.
void Append(CContainerItem& container, CControlItem* item) {
    auto* entry = new CChildItemEntry;
    entry->m_item = item;
    container.m_children.push_back(entry);
}

// The editor's strip: a column of 95 x 73 cells (a 48 x 48 picture above a caption), a separate vertical bar.
CXThumbnailsItem StripItem() {
    CXThumbnailsItem item;
    item.m_childId = kStripId;
    const RECT rect{0, 0, 120, 160};
    item.SetRect(&rect);
    // The vertical scroll bar is a window of its own, reached through m_vScrollWindow.
    item.m_separateVScroll = 1;
    item.m_vertAlign = 0;
    *item.m_margins = RECT{2, 2, 2, 0};
    *item.m_spacing = SIZE{kSpacing, kSpacing};
    // A page key moves two cells: VK_NEXT from cell 0 lands on cell 2.
    item.m_vPageStep = 2;
    // White face for the strip, which the painting test expects between and below the cells.
    item.m_brushes[0]->SetLogBrush(RGB(255, 255, 255), BS_SOLID, 0);

    // Every cell is built from this template: a 95 x 73 container that mirrors its state to its
    // children and has no border.
    CContainerItem& cell = *item.m_cellTemplate;
    const SIZE size{95, kCellHeight};
    cell.SetCellSize(&size);
    cell.m_mirrorState = 1;
    cell.m_borderWidth = 0;
    auto* picture = new CXImageItem;
    picture->m_childId = kThumbnailPictureId;
    // 48 pixels wide, starting at 23 of the 95-pixel cell, so the picture sits near the middle
    // above the caption at 52..70.
    const RECT pictureRect{23, 2, 71, 50};
    picture->SetRect(&pictureRect);
    Append(cell, picture);
    auto* caption = new CXButtonItem;
    caption->m_childId = kThumbnailCaptionId;
    const RECT captionRect{0, 52, 95, 70};
    caption->SetRect(&captionRect);
    Append(cell, caption);
    return item;
}

class StripTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The cells' pictures are image controls, so that window class must already be registered.
        ASSERT_TRUE(IsImageControlClassRegistered());
    }

    // With copy false the strip borrows the image, and StripImage() is the caller's object; with
    // true it works on its own copy. formatNumber is 1-based, so the current index starts at
    // formatNumber - 1.
    HWND MakeStrip(CMultiImage* image, bool copy, int formatNumber = 1) {
        CXThumbnailsItem item = StripItem();
        item.SetImage(image, copy);
        item.m_formatNumber = static_cast<BYTE>(formatNumber);
        m_strip = Create(&item);
        return m_strip;
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessageA(m_strip, message, wParam, lParam);
    }
    CXThumbnailsItem* Item() const { return dynamic_cast<CXThumbnailsItem*>(GetControlItem(m_strip)); }
    CMultiImage* StripImage() const { return Item()->m_image->m_image; }
    // -1 means no cell is current, as with an image that has no formats.
    int Current() const { return static_cast<int>(Send(XTHM_GETCURRENTINDEX)); }
    // Cells are looked up by child position, which these tests expect to follow the format order.
    HWND Cell(int i) const { return GetChildByIndex(m_strip, i); }
    HWND Picture(int i) const { return FindChildWindowById(Cell(i), kThumbnailPictureId); }
    std::string Caption(int i) const {
        const auto* button = dynamic_cast<CXButtonItem*>(GetControlItem(FindChildWindowById(Cell(i), kThumbnailCaptionId)));
        return button ? button->m_caption : "(no caption)";
    }
    // The picture hands back the format it shows, compared by pointer with the strip's formats.
    const CImageFormat* Shown(int i) const {
        return reinterpret_cast<const CImageFormat*>(SendMessageA(Picture(i), XIM_GETIMAGE, 0, 0));
    }

    // Every cell shows its own format of the strip's image, with its caption; one cell per format.
    void ExpectCellsMatchFormats(const char* what) const {
        const CMultiImage* image = StripImage();
        // Both the description's children and the actual child windows must number one per format.
        ASSERT_EQ(Item()->ChildCount(), image->FormatCount()) << what;
        ASSERT_EQ(CountChildWindows(m_strip), image->FormatCount()) << what;
        for (int i = 0; i < image->FormatCount(); ++i) {
            const CImageFormat* format = image->GetFormat(i);
            EXPECT_EQ(Shown(i), format) << what << ": cell " << i;
            EXPECT_EQ(Caption(i), FormatImageFormatName(format->m_width, format->m_height, format->m_bitCount))
                << what << ": cell " << i;
        }
    }

    // Widths of the strip's formats, in order: they tell the formats of kFive apart.
    std::vector<int> Widths() const {
        std::vector<int> widths;
        for (int i = 0; i < StripImage()->FormatCount(); ++i)
            widths.push_back(StripImage()->GetFormat(i)->m_width);
        return widths;
    }

    // testwin::PressKey delivers the key to the strip with Ctrl and Shift held as asked.
    void Key(WPARAM key, bool control = false, bool shift = false) const {
        testwin::PressKey(m_strip, key, control, shift);
    }

    HWND m_strip = nullptr;
};

// Captions read "WxH - " followed by the colour count for 1, 4 and 8 bits, "True Colors" for 24,
// "Win XP" for 32, and nothing for a depth outside these, such as 16.
TEST(FormatName, CaptionsNameSizeAndColours) {
    const struct {
        int bits;
        const char* text;
    } cases[] = {{1, "16x32 - 2"}, {4, "16x32 - 16"}, {8, "16x32 - 256"}, {24, "16x32 - True Colors"},
                 {32, "16x32 - Win XP"}, {16, "16x32 - "}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatImageFormatName(16, 32, c.bits), c.text);
}

TEST_F(StripTest, EachFormatGetsACellWithItsPictureAndCaption) {
    // {kFive, kFive + 5} builds the vector from the whole array; format number 2 makes index 1
    // current.
    CMultiImage image = MakeImage({kFive, kFive + 5});
    ASSERT_NE(MakeStrip(&image, false, 2), nullptr);
    EXPECT_EQ(StripImage(), &image); // borrowed
    ExpectCellsMatchFormats("created");
    EXPECT_EQ(Caption(2), "48x48 - Win XP");
    for (int i = 0; i < 5; ++i) {
        RECT rect{};
        GetChildRectInParent(m_strip, Cell(i), &rect);
        EXPECT_EQ(rect.right - rect.left, 95) << i;
        EXPECT_EQ(rect.bottom - rect.top, kCellHeight) << i;
        EXPECT_EQ(GetWindowClassName(Cell(i)), "ContainerControl");
    }

    // The current format's cell is selected, the strip has the focus, and the parent was told once.
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(Send(XTHM_GETSELECTEDCHILD), reinterpret_cast<LRESULT>(Cell(1)));
    EXPECT_EQ(GetFocus(), m_strip);
    EXPECT_EQ(GetControlState(m_strip), STATE_ACTIVE);
    EXPECT_EQ(GetControlState(Cell(1)), STATE_ACTIVE);
    EXPECT_EQ(GetControlState(Cell(0)), STATE_NORMAL);
    EXPECT_EQ(ParentRecorder().Count(XTHN_CURRENTCHANGED), 1);

    // Without the focus the selected cell shows as pressed.
    SetFocus(m_parent);
    EXPECT_EQ(GetControlState(Cell(1)), STATE_PRESSED);
    EXPECT_NE(GetControlState(m_strip), STATE_ACTIVE);
}

// With no formats there is nothing to choose: keys and the wheel leave the current index at -1,
// and XSTHM_SETCURRENT answers 0 without a notification.
TEST_F(StripTest, AnImageWithoutFormatsGivesNoCellsAndKeysDoNothing) {
    CMultiImage image;
    ASSERT_NE(MakeStrip(&image, false), nullptr);
    EXPECT_EQ(CountChildWindows(m_strip), 0);
    EXPECT_EQ(Current(), -1);
    Key(VK_END);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA));
    EXPECT_EQ(Current(), -1);
    EXPECT_EQ(Send(XTHM_SETCURRENT, 0, 1), 0);
    EXPECT_EQ(ParentRecorder().Count(XTHN_CURRENTCHANGED), 0);
}

// From the table: Ctrl+Left or Ctrl+Up moves two cells back (3 to 1), and with Shift added goes to
// an end. Plain arrows move one cell, page keys two (clamped at 4), and Home and End jump. Each
// wheel message moves one cell in its delta's direction, whatever the size: -360 from 2 lands on
// 3. Up at cell 0 stays there, yet still notifies once.
TEST_F(StripTest, KeysAndTheWheelChooseTheCurrentCellWithinTheStrip) {
    CMultiImage image = MakeImage({kFive, kFive + 5});
    ASSERT_NE(MakeStrip(&image, false), nullptr);
    const struct {
        int from;
        WPARAM key; // 0: the wheel, with `delta`
        bool control;
        bool shift;
        int delta;
        int to;
    } cases[] = {
        {3, VK_LEFT, true, false, 0, 1},  {1, VK_UP, true, false, 0, 0},    {0, VK_RIGHT, true, true, 0, 4},
        {4, VK_UP, true, true, 0, 0},     {2, VK_DOWN, false, false, 0, 3}, {2, VK_LEFT, false, false, 0, 1},
        {0, VK_NEXT, false, false, 0, 2}, {4, VK_NEXT, false, false, 0, 4}, {3, VK_PRIOR, false, false, 0, 1},
        {1, VK_END, false, false, 0, 4},  {3, VK_HOME, false, false, 0, 0}, {0, VK_UP, false, false, 0, 0},
        {2, 0, false, false, 120, 1},     {2, 0, false, false, -360, 3},    {4, 0, false, false, -120, 4},
    };
    for (const auto& c : cases) {
        // The format number goes in lParam, 1-based, so c.from + 1 selects index c.from; setting
        // by message is answered with 1 and not reported.
        ASSERT_EQ(Send(XTHM_SETCURRENT, 0, c.from + 1), 1);
        ParentRecorder().reports.clear();
        if (c.key)
            Key(c.key, c.control, c.shift);
        else
            Send(WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta));
        EXPECT_EQ(Current(), c.to) << "from " << c.from << " key " << c.key << " wheel " << c.delta;
        // m_formatNumber follows the current cell, one above its index.
        EXPECT_EQ(Item()->m_formatNumber, c.to + 1);
        EXPECT_EQ(ParentRecorder().Count(XTHN_CURRENTCHANGED), 1);
    }
    // Other keys, and setting by message, tell nothing.
    ParentRecorder().reports.clear();
    Key('A');
    EXPECT_EQ(Send(XTHM_SETCURRENT, 0, 3), 1);
    // For five formats, 6 is past the end and 0 names nothing; both answer 0 and leave the current
    // index at 2.
    EXPECT_EQ(Send(XTHM_SETCURRENT, 0, 6), 0);
    EXPECT_EQ(Send(XTHM_SETCURRENT, 0, 0), 0);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(ParentRecorder().Count(XTHN_CURRENTCHANGED), 0);
}

TEST_F(StripTest, TheCurrentCellIsScrolledIntoView) {
    CMultiImage image = MakeImage({kFive, kFive + 5});
    ASSERT_NE(MakeStrip(&image, false), nullptr);
    // Five cells of 73 with 3 between them need more than the strip's 160-pixel height, so the
    // separate bar must be showing.
    const HWND bar = Item()->m_vScrollWindow;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar));
    RECT client{};
    GetClientRect(m_strip, &client);
    RECT start{};
    GetChildRectInParent(m_strip, Cell(0), &start);

    // End scrolls until the last cell lies wholly inside the client area and moves the bar off 0.
    Key(VK_END);
    RECT last{};
    GetChildRectInParent(m_strip, Cell(4), &last);
    EXPECT_GE(last.top, 0);
    EXPECT_LE(last.bottom, client.bottom);
    EXPECT_GT(GetScrollPos(bar, SB_CTL), 0);

    Key(VK_HOME);
    RECT first{};
    GetChildRectInParent(m_strip, Cell(0), &first);
    // Home scrolls back to the very first layout, with the bar at 0.
    EXPECT_EQ(first.top, start.top);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);

    // The bar turned to its end, by its thumb or its bottom: the last cell ends the view, with no cell's
    // height left empty below it.
    for (const WORD code : {SB_THUMBTRACK, SB_BOTTOM}) {
        int min = 0, max = 0;
        GetScrollRange(bar, SB_CTL, &min, &max);
        // The scroll code and position go in wParam, the bar's handle in lParam, as a scroll bar
        // control reports to its parent.
        Send(WM_VSCROLL, MAKEWPARAM(code, max), reinterpret_cast<LPARAM>(bar));
        GetChildRectInParent(m_strip, Cell(4), &last);
        EXPECT_LE(last.bottom, client.bottom) << code;
        // The gap below the last cell must be less than one cell and its spacing: the view is not
        // scrolled past the end.
        EXPECT_GT(last.bottom + kCellHeight + kSpacing, client.bottom) << code;
        Key(VK_HOME);
    }

    // A strip made taller while turned to its end (the editor's window enlarged) still ends with the last cell.
    Key(VK_END);
    // Growing the strip by 100 pixels while it shows the end must pull the cells down rather than
    // leave empty space below the last one.
    MoveWindow(m_strip, 0, 0, client.right, client.bottom + 100, TRUE);
    GetClientRect(m_strip, &client);
    GetChildRectInParent(m_strip, Cell(4), &last);
    EXPECT_LE(last.bottom, client.bottom);
    EXPECT_GT(last.bottom + kCellHeight + kSpacing, client.bottom);
}

// A press anywhere in a cell, even on its caption, makes that cell current and reports once, and
// the strip takes on the cell's state.
TEST_F(StripTest, PressesOnCellsChooseThemAndARightPressAsksForTheMenu) {
    CMultiImage image = MakeImage({kFive, kFive + 3});
    ASSERT_NE(MakeStrip(&image, false), nullptr);
    ParentRecorder().reports.clear();

    // On the caption inside the cell: the mirroring cell reports under its own window.
    const HWND caption = FindChildWindowById(Cell(2), kThumbnailCaptionId);
    SendMessageA(caption, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(ParentRecorder().Count(XTHN_CURRENTCHANGED), 1);
    EXPECT_EQ(GetControlState(m_strip), GetControlState(Cell(2)));

    ParentRecorder().reports.clear();
    // A right press makes the cell current as well and reports XTHN_CONTEXTMENU last; the press
    // point is kept in screen coordinates for the menu.
    SendMessageA(Cell(1), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 9));
    EXPECT_EQ(Current(), 1);
    ASSERT_EQ(ParentRecorder().Count(XTHN_CONTEXTMENU), 1);
    EXPECT_EQ(ParentRecorder().reports.back().code, XTHN_CONTEXTMENU);
    POINT expected{7, 9};
    ClientToScreen(Cell(1), &expected);
    POINT stored{};
    ASSERT_TRUE(GetControlPopupPoint(m_strip, &stored));
    EXPECT_EQ(stored.x, expected.x);
    EXPECT_EQ(stored.y, expected.y);
}

TEST_F(StripTest, AddedFormatsGetACellAndExistingOnesAreChosen) {
    CMultiImage image = MakeImage({kFive, kFive + 2});
    ASSERT_NE(MakeStrip(&image, true), nullptr);
    EXPECT_NE(StripImage(), &image); // its own copy
    // The test keeps ownership of `added` and frees it at the end of the scope, after the strip
    // has taken it into its image.
    std::unique_ptr<CImageFormat> added(CreateImageFormat(64, 64, 32, true));
    ParentRecorder().reports.clear();
    // A new size and depth is appended and made current: with two formats it becomes index 2.
    EXPECT_EQ(Send(XTHM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(added.get())), THUMBNAILS_ADDED);
    EXPECT_EQ(Current(), 2);
    ExpectCellsMatchFormats("added");
    EXPECT_EQ(Caption(2), "64x64 - Win XP");

    std::unique_ptr<CImageFormat> same(CreateImageFormat(16, 16, 4, true));
    // A format equal to an existing one (16 x 16, 4 bits) only makes that one current; nothing is
    // added. Two current changes were reported in all.
    EXPECT_EQ(Send(XTHM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(same.get())), THUMBNAILS_EXISTS);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(StripImage()->FormatCount(), 3);
    EXPECT_EQ(ParentRecorder().Count(XTHN_CURRENTCHANGED), 2);
    // A null format is answered with THUMBNAILS_NOTHING_TO_ADD.
    EXPECT_EQ(Send(XTHM_ADDFORMAT, 0, 0), THUMBNAILS_NOTHING_TO_ADD);
}

// wParam and lParam name an inclusive range in either order. Tracing the table: deleting 0..1 with
// 24 selected leaves {48, 24, 20} and keeps 24 current at index 1; deleting 1..3 around selected
// 48 makes the next surviving format, 20, current. A range covering every format, or reaching
// index 5 of five, is refused.
TEST_F(StripTest, DeletingFormatsKeepsCellsAndSelectionInStep) {
    const struct {
        int selected;
        WPARAM first;
        LPARAM last;
        LRESULT result;
        std::vector<int> widths;
        int current;
    } cases[] = {
        {4, 4, 4, THUMBNAILS_DELETED, {16, 32, 48, 24}, 3},     // the last cell, selected: the new last
        {4, 3, 4, THUMBNAILS_DELETED, {16, 32, 48}, 2},         // two trailing cells
        {3, 0, 1, THUMBNAILS_DELETED, {48, 24, 20}, 1},         // before the selection: same format
        {1, 3, 2, THUMBNAILS_DELETED, {16, 32, 20}, 1},         // after it, range in either order
        {2, 1, 3, THUMBNAILS_DELETED, {16, 20}, 1},             // around it
        {0, 0, 4, THUMBNAILS_BAD_RANGE, {16, 32, 48, 24, 20}, 0}, // never every format
        {0, 2, 5, THUMBNAILS_BAD_RANGE, {16, 32, 48, 24, 20}, 0},
    };
    for (const auto& c : cases) {
        CMultiImage image = MakeImage({kFive, kFive + 5});
        // The strip gets its own copy each time, so deleting never touches `image`, as checked
        // below.
        ASSERT_NE(MakeStrip(&image, true, c.selected + 1), nullptr);
        EXPECT_EQ(Send(XTHM_DELETEFORMATS, c.first, c.last), c.result) << c.first << ".." << c.last;
        EXPECT_EQ(Widths(), c.widths) << c.first << ".." << c.last;
        EXPECT_EQ(Current(), c.current) << c.first << ".." << c.last;
        ExpectCellsMatchFormats("deleted");
        EXPECT_EQ(image.FormatCount(), 5); // the strip worked on its own copy
        DestroyWindow(m_strip);
    }

    // The last format stays.
    CMultiImage two = MakeImage({kFive, kFive + 2});
    ASSERT_NE(MakeStrip(&two, true, 2), nullptr);
    EXPECT_EQ(Send(XTHM_DELETECURRENT), THUMBNAILS_DELETED);
    EXPECT_EQ(Widths(), (std::vector<int>{16}));
    EXPECT_EQ(Send(XTHM_CANDELETE), 0);
    EXPECT_EQ(Send(XTHM_DELETECURRENT), THUMBNAILS_NOT_ALLOWED);
    EXPECT_EQ(Send(XTHM_DELETEFORMATS, 0, 0), THUMBNAILS_NOT_ALLOWED);
    ExpectCellsMatchFormats("single");
}

// The owner of a borrowed image removes formats itself and then tells the strip the same range;
// the strip only drops the cells. Of four formats two remain, and format 24 moves from index 3 to
// index 1 while staying current.
TEST_F(StripTest, ABorrowedImageIsCutByItsOwnerAndTheCellsFollow) {
    CMultiImage image = MakeImage({kFive, kFive + 4});
    ASSERT_NE(MakeStrip(&image, false, 4), nullptr);
    image.RemoveFormats(0, 1);
    EXPECT_EQ(Send(XTHM_DELETEFORMATS, 0, 1), THUMBNAILS_DELETED);
    EXPECT_EQ(Current(), 1);
    ExpectCellsMatchFormats("borrowed");
    // Only two formats remain, so 5..6 lies past the end.
    EXPECT_EQ(Send(XTHM_DELETEFORMATS, 5, 6), THUMBNAILS_BAD_RANGE);
}

TEST_F(StripTest, TheCurrentCellMovesWithItsFormat) {
    CMultiImage image = MakeImage({kFive, kFive + 4});
    ASSERT_NE(MakeStrip(&image, false, 3), nullptr);
    const HWND moving = Cell(2);
    RECT before{};
    GetChildRectInParent(m_strip, Cell(1), &before);
    // wParam 1 moves the current format one place toward the start, 0 toward the end;
    // XTHM_CANMOVECURRENT tells beforehand whether that is possible.
    ASSERT_EQ(Send(XTHM_CANMOVECURRENT, 1), 1);
    ParentRecorder().reports.clear();
    Send(XTHM_MOVECURRENT, 1);
    EXPECT_EQ(Current(), 1);
    // The same cell window moves along with its format and takes the position cell 1 had before.
    EXPECT_EQ(Cell(1), moving);
    RECT after{};
    GetChildRectInParent(m_strip, moving, &after);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(Widths(), (std::vector<int>{16, 48, 32, 24})); // the borrowed image is reordered for its owner
    ExpectCellsMatchFormats("moved");
    EXPECT_EQ(ParentRecorder().Count(XTHN_CURRENTCHANGED), 1);

    // Not past the ends.
    Send(XTHM_SETCURRENT, 0, 1);
    EXPECT_EQ(Send(XTHM_CANMOVECURRENT, 1), 0);
    Send(XTHM_MOVECURRENT, 1);
    Send(XTHM_SETCURRENT, 0, 4);
    EXPECT_EQ(Send(XTHM_CANMOVECURRENT, 0), 0);
    Send(XTHM_MOVECURRENT, 0);
    EXPECT_EQ(Widths(), (std::vector<int>{16, 48, 32, 24}));
}

// What the screen shows of each cell after the strip has painted: the cell's own face, beside its picture and
// above its caption, must be the colour of the cell's state, and only the current cell may look selected.
TEST_F(StripTest, CellsOnScreenShowTheirOwnStateAfterFormatsMoveComeAndGo) {
    // Each case starts with the given cell selected, does one gesture and checks which cell ends
    // up current: moving down from 0 gives 1, deleting the format before the selected one gives 0,
    // and adding a fifth format makes index 4 current.
    enum Gesture { MoveDown, MoveUp, DeleteFirst, Add };
    const struct {
        const char* name;
        int selected;
        Gesture gesture;
        int current;
    } cases[] = {
        {"move down", 0, MoveDown, 1},
        {"move up", 1, MoveUp, 0},
        {"delete the current", 0, DeleteFirst, 0},
        {"delete the one before", 1, DeleteFirst, 0},
        {"add", 1, Add, 4},
    };
    for (const auto& c : cases) {
        CMultiImage image = MakeImage({kFive, kFive + 4});
        CXThumbnailsItem item = StripItem();
        const CThumbnailsLayout layout;
        // The default thumbnails layout supplies the cells' state brushes, read back below as the
        // expected face colours.
        BuildThumbnailsPanel(&item, &layout);
        item.m_vertAlign = 0;
        item.SetImage(&image, false);
        item.m_formatNumber = static_cast<BYTE>(c.selected + 1);
        const RECT place{0, 0, 120, 200};
        m_strip = Create(&item, &place);
        ASSERT_NE(m_strip, nullptr) << c.name;
        // Everything is painted once before the gesture, so a cell the gesture fails to repaint
        // would keep its old face on screen.
        RedrawWindow(m_strip, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);

        switch (c.gesture) {
        case MoveDown:
            Send(XTHM_MOVECURRENT, 0);
            break;
        case MoveUp:
            Send(XTHM_MOVECURRENT, 1);
            break;
        case DeleteFirst:
            // The strip borrows this image, so the owner removes the format first and then tells
            // the strip, as in the borrowed-image test.
            image.RemoveFormats(0, 0);
            Send(XTHM_DELETEFORMATS, 0, 0);
            break;
        case Add: {
            std::unique_ptr<CImageFormat> added(CreateImageFormat(64, 64, 32, true));
            Send(XTHM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(added.get()));
            break;
        }
        }
        // Only what the moves left to paint is painted: nothing is invalidated here.
        Pump();
        RedrawWindow(m_strip, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        ASSERT_EQ(Current(), c.current) << c.name;

        RECT client{};
        GetClientRect(m_strip, &client);
        const HDC dc = GetDC(m_strip);
        for (int i = 0; i < Item()->ChildCount(); ++i) {
            RECT cell{};
            GetChildRectInParent(m_strip, Cell(i), &cell);
            const int state = GetControlState(Cell(i));
            EXPECT_EQ(state, i == c.current ? STATE_ACTIVE : STATE_NORMAL) << c.name << ": cell " << i;
            const CControlItem* cellItem = GetControlItem(Cell(i));
            // The cell's brush list is indexed by state, so it must hold an entry for the state
            // just read.
            ASSERT_GT(cellItem->m_brushes.size(), static_cast<size_t>(state));
            const COLORREF face = cellItem->m_brushes[state]->GetLogBrush()->lbColor;
            // Both points lie on the cell's own face, left and right of the picture at 23..71 and
            // above the caption at 52, so they show the state brush and not a child.
            for (const POINT at : {POINT{5, 5}, POINT{85, 30}}) {
                const POINT p{cell.left + at.x, cell.top + at.y};
                // Points of cells scrolled partly out of the client area are skipped.
                if (p.y >= client.bottom || p.y < client.top)
                    continue;
                EXPECT_EQ(testwin::Rgb(GetPixel(dc, p.x, p.y)), testwin::Rgb(face))
                    << c.name << ": cell " << i << " at " << at.x << "," << at.y;
            }
        }
        ReleaseDC(m_strip, dc);
        DestroyWindow(m_strip);
    }
}

// XTHM_SETIMAGEREF takes the format number in wParam and a CImageRef in lParam. With owns true the
// strip works on a copy, otherwise it borrows the image. A number past the end falls back to the
// first format: 9 for the two-format image gives 0.
TEST_F(StripTest, ANewImageReplacesTheCellsAndChoosesItsFormat) {
    CMultiImage first = MakeImage({kFive, kFive + 2});
    ASSERT_NE(MakeStrip(&first, true), nullptr);
    CMultiImage second = MakeImage({kFive + 1, kFive + 5});
    const struct {
        CMultiImage* image;
        bool owns;
        WPARAM number;
        int current;
    } cases[] = {{&second, true, 3, 2}, {&second, false, 0, 0}, {&first, true, 9, 0}, {&second, true, 4, 3}};
    for (const auto& c : cases) {
        CImageRef holder(c.image, c.owns);
        EXPECT_EQ(Send(XTHM_SETIMAGEREF, c.number, reinterpret_cast<LPARAM>(&holder)), 1);
        EXPECT_EQ(StripImage() == c.image, !c.owns);
        EXPECT_EQ(Current(), c.current) << c.number;
        ExpectCellsMatchFormats("new image");
    }
    CMultiImage empty;
    CImageRef emptyHolder(&empty, false);
    // An image without formats or a null holder is refused with 0, and the strip keeps its
    // four-format image.
    EXPECT_EQ(Send(XTHM_SETIMAGEREF, 1, reinterpret_cast<LPARAM>(&emptyHolder)), 0);
    EXPECT_EQ(Send(XTHM_SETIMAGEREF, 1, 0), 0);
    EXPECT_EQ(StripImage()->FormatCount(), 4);
}

TEST_F(StripTest, FilesReplaceTheFormatsAndSetTheKind) {
    const std::string icon = TestDataPath("image/files/icotool-depths.ico");
    // The file is read once directly just to learn how many formats it holds; those formats are
    // freed at once.
    ImageFormatList oracle;
    CImageIoResult read;
    ASSERT_TRUE(LoadImageFile(icon, &oracle, &read)) << icon << ": " << read.m_message;
    const int count = static_cast<int>(oracle.size());
    for (CImageFormat* f : oracle)
        delete f;
    ASSERT_GE(count, 2);

    CMultiImage image = MakeImage({kFive, kFive + 1});
    ASSERT_NE(MakeStrip(&image, true), nullptr);
    ParentRecorder().reports.clear();
    CImageLoadRequest request;
    request.m_path = icon;
    request.m_formatNumber = 2;
    // The request goes in wParam and is answered with 1 on success. Format number 2 selects index
    // 1, the kind and path are taken from the file, and XTHN_REBUILT is the first report.
    EXPECT_EQ(Send(XTHM_LOADFILE, reinterpret_cast<WPARAM>(&request)), 1);
    EXPECT_EQ(request.m_result.m_code, 0);
    EXPECT_EQ(StripImage()->m_kind, IMAGE_KIND_ICON);
    EXPECT_EQ(StripImage()->m_path, icon);
    EXPECT_EQ(Current(), 1);
    ExpectCellsMatchFormats("icon file");
    ASSERT_EQ(StripImage()->FormatCount(), count);
    const auto& r = ParentRecorder().reports;
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0].code, XTHN_REBUILT);
    EXPECT_EQ(ParentRecorder().Count(XTHN_CURRENTCHANGED), 1);

    request.m_path = TestDataPath("codec/png/basi0g08.png");
    // A PNG gives a single bitmap-kind format, so format number 5 falls back to index 0.
    request.m_formatNumber = 5;
    EXPECT_EQ(Send(XTHM_LOADFILE, reinterpret_cast<WPARAM>(&request)), 1);
    EXPECT_EQ(StripImage()->m_kind, IMAGE_KIND_BITMAP);
    EXPECT_EQ(Current(), 0);
    ExpectCellsMatchFormats("png file");

    // Failures leave the image and the cells.
    for (const char* path : {"no such file.ico", "notes.txt"}) {
        CImageLoadRequest bad;
        bad.m_path = TestTempPath(path);
        EXPECT_EQ(Send(XTHM_LOADFILE, reinterpret_cast<WPARAM>(&bad)), 0) << path;
        EXPECT_EQ(StripImage()->FormatCount(), 1);
    }
    // An icon directory of no images reads as nothing: a failure, not a success.
    const std::string emptyIcon = TestTempPath("empty.ico");
    const BYTE directory[] = {0, 0, 1, 0, 0, 0}; // reserved, type 1 (icon), count 0
    HANDLE file = CreateFileA(emptyIcon.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, directory, sizeof(directory), &written, nullptr);
    CloseHandle(file);
    CImageLoadRequest empty;
    empty.m_path = emptyIcon;
    EXPECT_EQ(Send(XTHM_LOADFILE, reinterpret_cast<WPARAM>(&empty)), 0);
    EXPECT_NE(empty.m_result.m_code, 0);
    EXPECT_EQ(StripImage()->FormatCount(), 1);

    CImageLoadRequest missing;
    missing.m_path = TestTempPath("no such file.ico");
    Send(XTHM_LOADFILE, reinterpret_cast<WPARAM>(&missing));
    EXPECT_NE(missing.m_result.m_code, 0);
    // A missing file, a non-image file and an empty icon directory each answer 0, set a nonzero
    // result code and leave the one format in place; a null request also answers 0.
    EXPECT_EQ(Send(XTHM_LOADFILE, 0), 0);

    // An image with a path only is read when the strip is made.
    DestroyWindow(m_strip);
    CMultiImage named;
    // An image holding only a path is read when the strip is made, here even with two spaces after
    // the file name.
    named.m_path = icon + "  ";
    ASSERT_NE(MakeStrip(&named, true, 2), nullptr);
    EXPECT_EQ(StripImage()->FormatCount(), count);
    EXPECT_EQ(Current(), 1);
}

TEST_F(StripTest, TheCurrentCellFollowsTheEditorsCanvas) {
    CMultiImage image = MakeImage({{16, 16, 24}, {8, 8, 24}});
    ASSERT_NE(MakeStrip(&image, false, 2), nullptr);
    CXImageItem canvasItem;
    canvasItem.SetImage(&image, false);
    canvasItem.m_formatNumber = 2;
    const RECT rect{130, 0, 170, 40};
    canvasItem.SetRect(&rect);
    const HWND canvas = Create(&canvasItem);
    ASSERT_NE(canvas, nullptr);
    // wParam 1 asks the canvas for one of its plane DCs; the cells are asked for the same plane.
    const auto canvasPlane = reinterpret_cast<HDC>(SendMessageA(canvas, XIM_GETPLANEDC, 1, 0));
    // The cell's planes are made anew when pixels are copied in.
    const auto cellPixel = [this](int cell, int x, int y) {
        return GetPixel(reinterpret_cast<HDC>(SendMessageA(Picture(cell), XIM_GETPLANEDC, 1, 0)), x, y);
    };
    ASSERT_NE(canvasPlane, nullptr);
    SetPixel(canvasPlane, 3, 4, RGB(255, 0, 0));
    ASSERT_NE(cellPixel(1, 3, 4), CLR_INVALID);
    // Drawing on the canvas plane alone does not reach the strip's cell until the canvas reports.
    ASSERT_NE(cellPixel(1, 3, 4), RGB(255, 0, 0));

    NMHDR header{canvas, 0, static_cast<UINT>(XEIMN_UNDOSTEP)};
    // An undo step reported by the canvas is answered with 1 and copies its pixels into the
    // current cell only; cell 0 keeps its own.
    EXPECT_EQ(Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(cellPixel(1, 3, 4), RGB(255, 0, 0));
    EXPECT_NE(cellPixel(0, 3, 4), RGB(255, 0, 0));

    SetPixel(canvasPlane, 5, 5, RGB(0, 0, 255));
    header.code = static_cast<UINT>(XEIMN_PIXELSCHANGED);
    Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(cellPixel(1, 5, 5), RGB(0, 0, 255));

    // The caption follows a format whose size changed.
    image.GetFormat(1)->m_bitCount = 32; // what a resize would leave behind, as the caption reads it
    header.code = static_cast<UINT>(XEIMN_CANVASRESIZED);
    Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(Caption(1), "8x8 - Win XP");
    // The bit count is put back so the shared image is left as it was made.
    image.GetFormat(1)->m_bitCount = 24;

    // A sender that is no canvas is not asked for pixels.
    header.hwndFrom = m_parent;
    header.code = static_cast<UINT>(XEIMN_SIZECHANGED);
    EXPECT_EQ(Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 1);
}

TEST_F(StripTest, ANewDescriptionKeepsTheImageItsCellsShowAlive) {
    CMultiImage image = MakeImage({kFive, kFive + 3});
    ASSERT_NE(MakeStrip(&image, true), nullptr);
    // The replacement is copy-constructed from the strip's current description and holds a copy of
    // the image of its own.
    const CXThumbnailsItem replacement(Item()); // owns a copy of its own
    ASSERT_NE(Send(XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&replacement)), 0);
    // Taking the new description leaves no cell selected.
    EXPECT_EQ(Send(XTHM_GETSELECTEDCHILD), 0);
    for (int i = 0; i < 3; ++i) {
        const CImageFormat* shown = Shown(i);
        ASSERT_NE(shown, nullptr);
        // GlobalSize is 0 for a handle that is no longer valid, so a nonzero size shows the shown
        // format's memory still exists.
        EXPECT_NE(GlobalSize(shown->m_block), 0u) << "cell " << i << " shows a freed format";
    }
    // Painting after the replacement exercises the cells' pictures with the formats just checked.
    RedrawWindow(m_strip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// XTHM_SELECTCHILD takes a window in wParam and 1 or 0 in lParam. Without the focus a selected
// cell is marked pressed; the format number stays 1 and nothing is reported. Windows that are not
// the strip's own cells, such as a caption or the parent, are ignored.
TEST_F(StripTest, SelectingByMessageOnlyPressesAndNamesNoFormat) {
    CMultiImage image = MakeImage({kFive, kFive + 3});
    ASSERT_NE(MakeStrip(&image, false), nullptr);
    SetFocus(m_parent);
    ParentRecorder().reports.clear();
    Send(XTHM_SELECTCHILD, reinterpret_cast<WPARAM>(Cell(2)), 1);
    EXPECT_EQ(Send(XTHM_GETSELECTEDCHILD), reinterpret_cast<LRESULT>(Cell(2)));
    EXPECT_EQ(GetControlItem(Cell(2))->m_pressed, 1);
    EXPECT_EQ(GetControlItem(Cell(0))->m_pressed, 0);
    EXPECT_EQ(Item()->m_formatNumber, 1);
    Send(XTHM_SELECTCHILD, reinterpret_cast<WPARAM>(FindChildWindowById(Cell(1), kThumbnailCaptionId)), 1);
    Send(XTHM_SELECTCHILD, reinterpret_cast<WPARAM>(m_parent), 1);
    EXPECT_EQ(Current(), 2); // only its own cells
    Send(XTHM_SELECTCHILD, reinterpret_cast<WPARAM>(Cell(2)), 0);
    EXPECT_EQ(Current(), -1);
    EXPECT_EQ(GetControlItem(Cell(2))->m_pressed, 0);
    EXPECT_TRUE(ParentRecorder().reports.empty());

    // The pressed flag reaches the cells' children when the strip mirrors its state.
    Item()->m_mirrorState = 1;
    Send(XTHM_SETPRESSED, 0, 1);
    EXPECT_EQ(GetControlItem(m_strip)->m_pressed, 1);
    EXPECT_EQ(GetControlItem(FindChildWindowById(Cell(1), kThumbnailCaptionId))->m_pressed, 1);
}

TEST_F(StripTest, PaintsItsFaceOnlyAroundTheCells) {
    CMultiImage image = MakeImage({kFive, kFive + 1});
    ASSERT_NE(MakeStrip(&image, false), nullptr);
    RECT cell{};
    GetChildRectInParent(m_strip, Cell(0), &cell);
    // PaintXThumbnailsControl paints the white face only outside the cells: inside a cell stays
    // unpainted, below and beside it is white.
    testwin::PaintedCanvas canvas(m_strip, PaintXThumbnailsControl);
    EXPECT_EQ(canvas.At(cell.left + 10, cell.top + 10), testwin::kUnpainted);
    EXPECT_EQ(canvas.At(cell.left + 10, cell.bottom + 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(cell.right + 2, cell.top + 10), 0xFFFFFFu);
}

TEST_F(StripTest, MakingPaintingAndDestroyingFreesEveryGdiObject) {
    CMultiImage image = MakeImage({kFive, kFive + 5});
    // The tracker is made before the strip, so everything from creation, scrolling, painting, a
    // borrowed new image and deleting is counted until the window is destroyed.
    GdiTracker tracker;
    ASSERT_NE(MakeStrip(&image, true), nullptr);
    Key(VK_END);
    RedrawWindow(m_strip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CImageRef holder(&image, false);
    Send(XTHM_SETIMAGEREF, 1, reinterpret_cast<LPARAM>(&holder));
    Send(XTHM_DELETEFORMATS, 1, 2);
    DestroyWindow(m_strip);
    EXPECT_EQ(tracker.Leaked(), "");
}

} // namespace
