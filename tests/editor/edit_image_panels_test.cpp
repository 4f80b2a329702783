// test-screen: x24
// The editor with its thumbnail strip and with attached drawing-tools and colour panels: the format shown,
// the strip shown and hidden, tool and colour syncs and the panels' notifications reaching the canvas.
#include "EditImageTestUtil.h"
#include "FormatPixels.h"

#include "../TestUtil.h"
#include "controls/ContainerLayout.h"

using namespace editing;

namespace {

// A drawing-tools box with its tool group only (buttons of tools 6, 9, 10 and 12).
HWND MakeToolsBox(HWND parent) {
    CXDrawToolsItem box;
    box.m_childId = EDIT_CHILD_DRAWTOOLS;
    const RECT rect{0, 0, 112, 212};
    box.SetRect(&rect);
    auto* group = new CContainerItem;
    group->m_childId = 50;
    const RECT groupRect{1, 1, 111, 110};
    group->SetRect(&groupRect);
    int slot = 0;
    for (int tool : {6, 9, 10, 12}) {
        auto* button = new CXButtonItem;
        button->m_childId = 5000 + tool;
        button->m_value = tool;
        const RECT at{slot * 18, 0, slot * 18 + 16, 16};
        button->SetRect(&at);
        group->m_children.push_back(new CChildItemEntry{button, nullptr});
        ++slot;
    }
    box.m_children.push_back(new CChildItemEntry{group, nullptr});
    return CreateControlWindow(parent, &rect, &box);
}

COLORREF ColorOf(LRESULT brush) {
    const auto* spec = reinterpret_cast<const CBrushSpec*>(brush);
    return spec ? spec->GetColor() : CLR_INVALID;
}

using EditImagePanelsTest = EditorTest;

// Strip and canvas show the same format, whichever of them the choice comes from.
TEST_F(EditImagePanelsTest, StripAndCanvasShowTheSameFormat) {
    HWND editor = Editor(true, true);
    const CXEditImageControlData* data = GetEditImageControlData(editor);
    ASSERT_TRUE(data && data->m_strip && data->m_canvas);
    const HWND strip = data->m_strip;
    const HWND canvas = data->m_canvas;
    CImageIoResult result;
    ASSERT_EQ(1, Load(editor, TestDataPath("image/files/icotool-depths.ico"), 2, &result));
    EXPECT_EQ(1, SendMessageA(strip, XTHM_GETCURRENTINDEX, 0, 0));

    EXPECT_EQ(1, SendMessageA(editor, XEIM_SELECTFORMAT, 0, 3));
    EXPECT_EQ(2, SendMessageA(strip, XTHM_GETCURRENTINDEX, 0, 0));
    EXPECT_EQ(3, SendMessageA(canvas, XIM_GETFORMATNUMBER, 0, 0));

    SendMessageA(strip, XTHM_SETCURRENT, 0, 1); // silent
    NotifyParent(strip, XTHN_CURRENTCHANGED);
    EXPECT_EQ(1, SendMessageA(canvas, XIM_GETFORMATNUMBER, 0, 0));

    // A new format goes in through the strip, becomes current in both and marks the image modified.
    FormatPtr extra(MakeFormat(20, 20, 8, true));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(extra.get())));
    const int count = static_cast<int>(Formats(editor)->size());
    EXPECT_EQ(count - 1, SendMessageA(strip, XTHM_GETCURRENTINDEX, 0, 0));
    EXPECT_EQ(count, SendMessageA(canvas, XIM_GETFORMATNUMBER, 0, 0));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_ISMODIFIED, 0, 0));
    EXPECT_EQ(2, SendMessageA(editor, XEIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(extra.get())));

    // A right click on a cell reaches the parent with its point kept in the editor's description.
    const POINT click{40, 50};
    SetControlPopupPoint(strip, &click);
    testwin::ParentRecorder().reports.clear();
    NotifyParent(strip, XTHN_CONTEXTMENU);
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XEIMN_THUMBPOINT));
    POINT kept{};
    ASSERT_TRUE(GetControlPopupPoint(editor, &kept));
    EXPECT_EQ(40, kept.x);
    EXPECT_EQ(50, kept.y);

    // A failed load leaves the placeholder in both.
    EXPECT_EQ(0, Load(editor, TestTempPath("missing.ico"), 2, &result));
    EXPECT_EQ(0, SendMessageA(strip, XTHM_GETCURRENTINDEX, 0, 0));
    EXPECT_EQ(1, CountChildWindows(strip));
}

// The ways a format is chosen: the strip's mouse, wheel and keys, and the format list of the main toolbar.
enum class Gesture { Click, RightClick, WheelUp, WheelDown, Home, End, List };

void Choose(HWND editor, HWND strip, Gesture gesture, int number) {
    switch (gesture) {
    case Gesture::Click:
    case Gesture::RightClick: {
        // The cell reports the press under its own window, as its picture and caption make it do.
        const HWND cell = GetChildByIndex(strip, number - 1);
        const int code = gesture == Gesture::Click ? XCN_LBUTTONDOWN : XCN_RBUTTONDOWN;
        NMHDR header{cell, static_cast<UINT_PTR>(GetDlgCtrlID(cell)), static_cast<UINT>(code)};
        SendMessageA(strip, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
        break;
    }
    case Gesture::WheelUp:
    case Gesture::WheelDown: {
        const int delta = gesture == Gesture::WheelUp ? WHEEL_DELTA : -WHEEL_DELTA;
        SendMessageA(strip, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
        break;
    }
    case Gesture::Home: SendMessageA(strip, WM_KEYDOWN, VK_HOME, 0); break;
    case Gesture::End: SendMessageA(strip, WM_KEYDOWN, VK_END, 0); break;
    case Gesture::List: SendMessageA(editor, XEIM_SELECTFORMAT, 0, number); break;
    }
}

// Choosing the format already shown, by any gesture, keeps its undo history, its modified state and its
// pixels; choosing the other one shows it with a fresh history.
TEST_F(EditImagePanelsTest, ChoosingTheShownFormatChangesNothing) {
    const struct {
        const char* name;
        Gesture gesture;
        int shown, chosen;
    } cases[] = {
        {"click on the shown cell", Gesture::Click, 2, 2},
        {"right click on the shown cell", Gesture::RightClick, 1, 1},
        {"wheel up on the first", Gesture::WheelUp, 1, 1},
        {"wheel down on the last", Gesture::WheelDown, 2, 2},
        {"Home on the first", Gesture::Home, 1, 1},
        {"End on the last", Gesture::End, 2, 2},
        {"format list", Gesture::List, 2, 2},
        {"click on the other cell", Gesture::Click, 1, 2},
        {"right click on the other cell", Gesture::RightClick, 2, 1},
        {"wheel down on the first", Gesture::WheelDown, 1, 2},
        {"wheel up on the last", Gesture::WheelUp, 2, 1},
        {"Home on the last", Gesture::Home, 2, 1},
        {"End on the first", Gesture::End, 1, 2},
        {"format list, the other", Gesture::List, 1, 2},
    };
    FormatPtr small(MakeFormat(16, 16, 24, true));
    FormatPtr large(MakeFormat(24, 24, 24, true));
    ImageFormatList two{small.get(), large.get()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND editor = Editor(true, true);
        const HWND strip = GetEditImageControlData(editor)->m_strip;
        const HWND canvas = CanvasOf(editor);
        ASSERT_TRUE(strip && canvas);
        SendMessageA(editor, XEIM_SETTOOL, 0, TOOL_PENCIL);
        ASSERT_EQ(1, SendMessageA(editor, XEIM_NEWFROMFORMATS, IMAGE_KIND_ICON, reinterpret_cast<LPARAM>(&two)));
        SendMessageA(editor, XEIM_SELECTFORMAT, 0, c.shown);
        const CBrushSpec white(RGB(255, 255, 255), BS_SOLID, 0);
        SendMessageA(canvas, XIM_SETFORECOLOR, 0, reinterpret_cast<LPARAM>(&white));
        FormatPtr clean(DuplicateImageFormat(Committed(canvas)));
        Mouse(canvas, WM_LBUTTONDOWN, 7, 7, MK_LBUTTON);
        Mouse(canvas, WM_LBUTTONUP, 7, 7, 0);
        FormatPtr dotted(DuplicateImageFormat(Committed(canvas)));
        ASSERT_EQ(1, SendMessageA(editor, XEIM_CANUNDO, 0, 0));
        ASSERT_NE(ColorAt(clean.get(), 3, 3), ColorAt(dotted.get(), 3, 3));

        Choose(editor, strip, c.gesture, c.chosen);
        EXPECT_EQ(c.chosen, SendMessageA(editor, XEIM_GETFORMATNUMBER, 0, 0));
        EXPECT_EQ(c.chosen - 1, SendMessageA(strip, XTHM_GETCURRENTINDEX, 0, 0));
        EXPECT_EQ(1, SendMessageA(editor, XEIM_ISMODIFIED, 0, 0));
        if (c.chosen != c.shown) {
            EXPECT_EQ(0, SendMessageA(editor, XEIM_CANUNDO, 0, 0));
            EXPECT_EQ((*Formats(editor))[c.chosen - 1], Shown(editor));
            ExpectSameDib(dotted.get(), (*Formats(editor))[c.shown - 1], "the left format keeps its dot");
        } else {
            EXPECT_EQ(1, SendMessageA(editor, XEIM_CANUNDO, 0, 0));
            ExpectSameDib(dotted.get(), Committed(canvas), "dot kept");
            SendMessageA(editor, XEIM_UNDO, 0, 0);
            ExpectSameDib(clean.get(), Committed(canvas), "dot undone");
            EXPECT_EQ(1, SendMessageA(editor, XEIM_CANREDO, 0, 0));
        }
        DestroyWindow(editor);
    }
}

// Hiding the strip gives its room to the container; showing it again takes it back.
TEST_F(EditImagePanelsTest, StripHidesAndShows) {
    HWND editor = Editor(true, true);
    CImageIoResult result;
    ASSERT_EQ(1, Load(editor, TestDataPath("image/files/icotool-depths.ico"), 2, &result));
    const CXEditImageControlData* data = GetEditImageControlData(editor);
    const HWND container = data->m_container;
    RECT before{}, after{};
    ASSERT_TRUE(GetChildRectInParent(editor, container, &before));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_CANSHOWTHUMBNAILS, 0, 0));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_ARETHUMBNAILSSHOWN, 0, 0));

    testwin::ParentRecorder().reports.clear();
    EXPECT_EQ(1, SendMessageA(editor, XEIM_SHOWTHUMBNAILS, 0, 0));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_ARETHUMBNAILSSHOWN, 0, 0));
    EXPECT_EQ(nullptr, GetEditImageControlData(editor)->m_strip);
    ASSERT_TRUE(GetChildRectInParent(editor, container, &after));
    EXPECT_EQ(2, after.left);
    EXPECT_EQ(before.right, after.right);
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XEIMN_SIZECHANGED));
    EXPECT_EQ(2, SendMessageA(editor, XEIM_GETFORMATNUMBER, 0, 0)); // from the canvas alone

    EXPECT_EQ(1, SendMessageA(editor, XEIM_SHOWTHUMBNAILS, 0, 1));
    const HWND strip = GetEditImageControlData(editor)->m_strip;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(1, SendMessageA(strip, XTHM_GETCURRENTINDEX, 0, 0));
    ASSERT_TRUE(GetChildRectInParent(editor, container, &after));
    EXPECT_EQ(122, after.left);
    EXPECT_EQ(before.right, after.right);
}

// A new size stretches strip and container to the editor's client area, keeping the container's margin.
TEST_F(EditImagePanelsTest, LayoutFollowsTheSize) {
    HWND editor = Editor(true, true);
    const CXEditImageControlData* data = GetEditImageControlData(editor);
    MoveWindow(editor, 0, 0, 280, 180, FALSE);
    RECT strip{}, container{};
    ASSERT_TRUE(GetChildRectInParent(editor, data->m_strip, &strip));
    ASSERT_TRUE(GetChildRectInParent(editor, data->m_container, &container));
    EXPECT_EQ(178, strip.bottom);
    EXPECT_EQ(2, strip.top);
    EXPECT_EQ(122, container.left);
    EXPECT_EQ(278, container.right);
    EXPECT_EQ(178, container.bottom);
}

// An attached drawing-tools box gives the canvas its tool, follows the editor's tool and passes its choices.
TEST_F(EditImagePanelsTest, AttachedDrawingToolsDriveTheCanvas) {
    HWND editor = Editor();
    HWND canvas = CanvasOf(editor);
    HWND box = MakeToolsBox(m_parent);
    ASSERT_TRUE(box && canvas);
    ASSERT_EQ(1, SendMessageA(box, XDTM_SETTOOL, 0, 9));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_ATTACHDRAWTOOLS, 0, reinterpret_cast<LPARAM>(canvas))); // no container
    EXPECT_EQ(1, SendMessageA(editor, XEIM_ATTACHDRAWTOOLS, 0, reinterpret_cast<LPARAM>(box)));
    EXPECT_EQ(9, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_ATTACHDRAWTOOLS, 0, reinterpret_cast<LPARAM>(box)));

    ASSERT_EQ(1, SendMessageA(box, XDTM_SETTOOL, 0, 10));
    EXPECT_EQ(1, Forward(editor, box, EDIT_CHILD_DRAWTOOLS, XDTN_TOOLCHANGED));
    EXPECT_EQ(10, SendMessageA(canvas, XIM_GETTOOL, 0, 0));

    EXPECT_EQ(1, SendMessageA(editor, XEIM_SETTOOL, 0, 12));
    EXPECT_EQ(12, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_EQ(12, SendMessageA(box, XDTM_GETTOOL, 0, 0));
    EXPECT_EQ(12, SendMessageA(editor, XEIM_GETTOOL, 0, 0));

    // The same code from a window of another class changes nothing.
    ASSERT_EQ(1, SendMessageA(box, XDTM_SETTOOL, 0, 6));
    Forward(editor, canvas, EDIT_CHILD_DRAWTOOLS, XDTN_TOOLCHANGED);
    EXPECT_EQ(12, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
}

// A press of the Invert button (id 115) of any panel inverts the image; other ids do nothing.
TEST_F(EditImagePanelsTest, InvertButtonInvertsTheImage) {
    HWND editor = Editor();
    FormatPtr format(MakeFormat(4, 4, 24, false));
    ASSERT_EQ(1, SendMessageA(editor, XEIM_NEWFROMFORMAT, IMAGE_KIND_BITMAP, reinterpret_cast<LPARAM>(format.get())));
    const uint32_t before = RgbAt(format.get(), 1, 2);
    auto pixel = [&] {
        const auto* shown = reinterpret_cast<const CImageFormat*>(SendMessageA(editor, XEIM_GETIMAGE, 1, 0));
        return RgbAt(shown, 1, 2);
    };
    Forward(editor, m_parent, 116, XCN_LBUTTONDOWN);
    EXPECT_EQ(before, pixel());
    Forward(editor, m_parent, 115, XCN_LBUTTONDOWN);
    EXPECT_EQ(before ^ 0xFFFFFFu, pixel());
}

// An attached colour box gives the canvas its colours and passes its changes.
TEST_F(EditImagePanelsTest, AttachedColorBoxGivesTheCanvasItsColours) {
    HWND editor = Editor();
    HWND canvas = CanvasOf(editor);
    HWND box = MakeColorBox(m_parent);
    ASSERT_TRUE(box && canvas);
    CBrushSpec red(RGB(255, 0, 0), BS_SOLID, 0);
    ASSERT_NE(0, SendMessageA(box, XPBM_SETFOREBRUSH, 0, reinterpret_cast<LPARAM>(&red)));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_CANADDSWATCH, 0, 0));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_ATTACHCOLORPANEL, 0, reinterpret_cast<LPARAM>(box)));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_ATTACHCOLORPANEL, 0, reinterpret_cast<LPARAM>(box)));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_CANADDSWATCH, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), ColorOf(SendMessageA(canvas, XIM_GETFORECOLOR, 0, 0)));

    CBrushSpec blue(RGB(0, 0, 255), BS_SOLID, 0);
    ASSERT_NE(0, SendMessageA(box, XPBM_SETBACKBRUSH, 0, reinterpret_cast<LPARAM>(&blue)));
    EXPECT_EQ(1, Forward(editor, box, EDIT_CHILD_COLORS, XPBN_BACKCHANGED));
    EXPECT_EQ(RGB(0, 0, 255), ColorOf(SendMessageA(canvas, XIM_GETBACKCOLOR, 0, 0)));

    // Its command codes go on to the parent with the box as sender.
    testwin::ParentRecorder().reports.clear();
    Forward(editor, box, EDIT_CHILD_COLORS, XPBN_NEWSWATCH);
    ASSERT_EQ(1u, testwin::ParentRecorder().reports.size());
    EXPECT_EQ(box, testwin::ParentRecorder().reports[0].from);
    EXPECT_EQ(XPBN_NEWSWATCH, testwin::ParentRecorder().reports[0].code);
}

} // namespace
