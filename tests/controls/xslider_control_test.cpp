// test-screen: x24
// The numeric slider: made from its description, trackbar and edit box kept in step both ways, values
// clamped to the range, decimal and hexadecimal display and typing, notifications, enabling, and the
// descriptions its standard children point to when its own description is replaced.
#include "tests/controls/ColorEditorFixtures.h"
#include "tests/controls/ControlCanvas.h"
#include "tests/controls/ControlTestWindows.h"
#include "tests/controls/TestControlServices.h"
#include "tests/image/GdiTracker.h"

#include "controls/CompositeSupport.h"
#include "editor/ColorPanelBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using fixtures::FillSlider;
using testwin::ParentRecorder;
using testwin::WindowTest;

// Reads at most 63 characters of the window's text into a zeroed buffer, so a longer text comes
// back cut short and a failed read gives an empty string.
std::string TextOf(HWND window) {
    char text[64] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// Each MakeSlider call overwrites m_track and m_edit, so after a second slider is made they and
// Type refer to that newest slider's children only.
class SliderTest : public WindowTest {
  protected:
    // The description gets child id 40 and the given range, start position and caption kind; the
    // trackbar and edit box are then looked up by their fixed child ids inside the new slider.
    HWND MakeSlider(int low, int high, int position, fixtures::CaptionKind caption = fixtures::kNoCaption) {
        CContainerItem item;
        FillSlider(item, 40, {10, 10, 116, 28}, low, high, position, caption);
        const HWND slider = Create(&item);
        m_track = GetDlgItem(slider, kSliderTrackbarId);
        m_edit = GetDlgItem(slider, kSliderEditId);
        return slider;
    }
    // XSLM_GETVALUE answers in the LRESULT; the cast to int keeps negative positions such as -255
    // intact.
    int Value(HWND slider) { return static_cast<int>(SendMessageA(slider, XSLM_GETVALUE, 0, 0)); }
    // What the user's typing does: the edit box's text changes and it reports the change.
    void Type(const char* text) { SetWindowTextA(m_edit, text); }

    HWND m_track = nullptr;
    HWND m_edit = nullptr;
};

// The flag is read when a CSliderLayout is constructed: `plain`, made before the services object
// sets it, keeps the wide trackbar ending at 84, while `narrow` ends its trackbar at 72 and starts
// its edit box at 68 instead of 80.
TEST(SliderLayout, DefaultsFollowTheWindows95FlagAndLeaveNoFieldUnset) {
    const CSliderLayout plain;
    // begin() of a one-element initializer_list gives a pointer to a RECT that lives until the end
    // of the full expression, long enough for EqualRect.
    EXPECT_TRUE(EqualRect(&plain.m_trackbarRect, std::initializer_list<RECT>{{10, 2, 84, 20}}.begin()));
    EXPECT_TRUE(EqualRect(&plain.m_editRect, std::initializer_list<RECT>{{80, 0, 106, 18}}.begin()));
    EXPECT_EQ(plain.m_captionBitmap, -1); // no caption button unless the caller names one
    EXPECT_EQ(plain.m_captionImageCount, 0);
    // With no range given the maximum is 255, the range of one colour channel.
    EXPECT_EQ(plain.m_rangeMax, 255);
    EXPECT_EQ(plain.m_extraEditStyle, static_cast<DWORD>(ES_RIGHT));
    CTestControlServices services;
    services.m_windows95 = true;
    const CSliderLayout narrow;
    EXPECT_TRUE(EqualRect(&narrow.m_trackbarRect, std::initializer_list<RECT>{{10, 2, 72, 20}}.begin()));
    EXPECT_TRUE(EqualRect(&narrow.m_editRect, std::initializer_list<RECT>{{68, 0, 106, 18}}.begin()));
    EXPECT_TRUE(EqualRect(&narrow.m_decorationRect2, std::initializer_list<RECT>{{15, 0, 68, 4}}.begin()));
    EXPECT_TRUE(EqualRect(&narrow.m_decorationRect3, std::initializer_list<RECT>{{10, 17, 68, 20}}.begin()));
}

// A static caption gives the label text "R" and tag 7 from the fixture. More than one child can
// report the first value to the parent, hence at least one notification rather than exactly one.
TEST_F(SliderTest, CreationBindsTheChildrenShowsThePositionAndTellsTheParent) {
    const HWND slider = MakeSlider(-100, 100, 42, fixtures::kStaticCaption);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(m_track, nullptr);
    ASSERT_NE(m_edit, nullptr);
    EXPECT_EQ(SendMessageA(m_track, TBM_GETRANGEMIN, 0, 0), -100);
    EXPECT_EQ(SendMessageA(m_track, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(Value(slider), 42);
    EXPECT_EQ(TextOf(m_edit), "42");
    EXPECT_EQ(TextOf(GetDlgItem(slider, kSliderCaptionId)), "R");
    EXPECT_EQ(SendMessageA(slider, XSLM_GETTAG, 0, 0), 7); // the caption's value
    EXPECT_GE(ParentRecorder().Count(XSLN_VALUECHANGED), 1);
}

// The hex width follows the range: 0..255 shows two digits ("0A"), 0..1000 shows four, so 300
// becomes "012C". Out-of-range values are clamped before display: -5 in 0..255 shows "00".
TEST_F(SliderTest, SetValueClampsToTheRangeAndShowsDecimalOrHexadecimal) {
    const struct {
        int low, high, value;
        bool hex;
        int expected;
        const char* text;
    } cases[] = {
        {0, 255, 300, false, 255, "255"}, {-255, 255, -300, false, -255, "-255"}, {0, 255, 17, false, 17, "17"},
        {0, 255, 255, true, 255, "FF"},   {0, 1000, 300, true, 300, "012C"},      {0, 255, 10, true, 10, "0A"},
        {0, 255, -5, true, 0, "00"},
    };
    for (const auto& c : cases) {
        const HWND slider = MakeSlider(c.low, c.high, 0);
        ASSERT_NE(slider, nullptr);
        // The mode goes in lParam. Both messages answer 1 only when the slider has its description
        // and trackbar; wParam 0 on XSLM_SETVALUE asks for no notification.
        EXPECT_EQ(SendMessageA(slider, XSLM_SETHEXMODE, 0, c.hex), 1);
        EXPECT_EQ(SendMessageA(slider, XSLM_SETVALUE, 0, c.value), 1);
        EXPECT_EQ(Value(slider), c.expected) << c.value;
        EXPECT_EQ(TextOf(m_edit), c.text) << c.value;
        EXPECT_EQ(SendMessageA(slider, XSLM_GETHEXMODE, 0, 0), c.hex ? 1 : 0);
        // Each case destroys its slider so the next MakeSlider's children are the only ones the
        // fixture points at.
        DestroyWindow(slider);
    }
}

// Changing the mode alone rewrites the edit box from the stored value; no XSLM_SETVALUE is needed.
TEST_F(SliderTest, SwitchingToHexShowsTheCurrentValueAgain) {
    const HWND slider = MakeSlider(0, 255, 255);
    SendMessageA(slider, XSLM_SETHEXMODE, 0, 1);
    EXPECT_EQ(TextOf(m_edit), "FF");
    SendMessageA(slider, XSLM_SETHEXMODE, 0, 0);
    EXPECT_EQ(TextOf(m_edit), "255");
}

TEST_F(SliderTest, OnlyAValueSetWithNotificationIsReported) {
    const HWND slider = MakeSlider(0, 255, 0);
    // The reports from creation are dropped so only the two value sets below are counted.
    ParentRecorder().reports.clear();
    SendMessageA(slider, XSLM_SETVALUE, 0, 12);
    EXPECT_EQ(ParentRecorder().Count(XSLN_VALUECHANGED), 0);
    // wParam 1 asks for notification: both children report, and each report reaches the parent
    // under the slider's own handle, as the loop checks.
    SendMessageA(slider, XSLM_SETVALUE, 1, 13);
    EXPECT_EQ(ParentRecorder().Count(XSLN_VALUECHANGED), 2); // from the trackbar and from the edit box
    for (const auto& r : ParentRecorder().reports)
        EXPECT_EQ(r.from, slider);
}

// In a signed range a lone "-" is an unfinished number and changes nothing; "300" is clamped to
// 255 and the text rewritten to match; empty text counts as 0.
TEST_F(SliderTest, DecimalTypingFollowsTheTextAndRewritesWhatIsOutOfRange) {
    const HWND slider = MakeSlider(-255, 255, 5);
    ParentRecorder().reports.clear();
    Type("-");
    EXPECT_EQ(Value(slider), 5);
    EXPECT_EQ(ParentRecorder().Count(XSLN_VALUECHANGED), 0);
    Type("-3");
    EXPECT_EQ(Value(slider), -3);
    EXPECT_GE(ParentRecorder().Count(XSLN_VALUECHANGED), 1);
    Type("300");
    EXPECT_EQ(Value(slider), 255);
    EXPECT_EQ(TextOf(m_edit), "255");
    Type("");
    EXPECT_EQ(Value(slider), 0);

    // Making a second slider moves m_edit to its edit box, so the Type below goes to the unsigned
    // slider.
    const HWND unsignedSlider = MakeSlider(0, 255, 5);
    Type("-"); // a minus sign is no number here: 0
    EXPECT_EQ(Value(unsignedSlider), 0);
}

// The range 0..255 allows two hex digits. "0AB" is the shown "0A" with a digit typed after it: the
// leading zero is dropped and the value becomes 0xAB. "ABC" would need a third digit and is
// refused.
TEST_F(SliderTest, HexTypingPushesOutALeadingZeroAndRefusesAThirdDigit) {
    const HWND slider = MakeSlider(0, 255, 10);
    SendMessageA(slider, XSLM_SETHEXMODE, 0, 1);
    ASSERT_EQ(TextOf(m_edit), "0A");
    Type("0AB");
    EXPECT_EQ(Value(slider), 0xAB);
    EXPECT_EQ(TextOf(m_edit), "AB");
    Type("ABC");
    EXPECT_EQ(Value(slider), 0xAB);
    EXPECT_EQ(TextOf(m_edit), "AB");
    // A typo is refused: the value and its text stay.
    for (const char* typo : {"G", "AGB", "A-", " AB"}) {
        Type(typo);
        EXPECT_EQ(Value(slider), 0xAB) << typo;
        EXPECT_EQ(TextOf(m_edit), "AB") << typo;
    }
}

TEST_F(SliderTest, TrackbarMovesAreShownInTheEditBox) {
    const HWND slider = MakeSlider(0, 255, 0);
    // The thumb is moved first and the scroll message is then sent by hand, the way the trackbar
    // would report a finished drag to its parent, with the trackbar's handle in lParam.
    SendMessageA(m_track, TBM_SETPOS, TRUE, 77);
    SendMessageA(slider, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 77), reinterpret_cast<LPARAM>(m_track));
    EXPECT_EQ(TextOf(m_edit), "77");
    EXPECT_EQ(Value(slider), 77);
}

// After XSLM_ENABLE with lParam 0 the trackbar and edit box are disabled and a static caption
// follows them, but a button caption stays enabled.
TEST_F(SliderTest, EnableReachesOnlyBoundChildren) {
    for (const auto caption : {fixtures::kStaticCaption, fixtures::kButtonCaption}) {
        const HWND slider = MakeSlider(0, 255, 0, caption);
        const HWND label = GetDlgItem(slider, kSliderCaptionId);
        ASSERT_NE(label, nullptr);
        SendMessageA(slider, XSLM_ENABLE, 0, 0);
        EXPECT_FALSE(IsWindowEnabled(m_track));
        EXPECT_FALSE(IsWindowEnabled(m_edit));
        EXPECT_EQ(IsWindowEnabled(label) != FALSE, caption == fixtures::kButtonCaption);
        SendMessageA(slider, XSLM_ENABLE, 0, 1);
        EXPECT_TRUE(IsWindowEnabled(m_edit));
        DestroyWindow(slider);
    }
}

// EnumThreadWindows callback: pair.first is the owner sought and pair.second receives any tooltip
// window it owns. It always returns TRUE, so the enumeration never stops early and a later match
// overwrites an earlier one.
BOOL CALLBACK FindOwnedTooltip(HWND window, LPARAM found) {
    auto* result = reinterpret_cast<std::pair<HWND, HWND>*>(found);
    if (GetWindow(window, GW_OWNER) == result->first) {
        char name[64] = {};
        GetClassNameA(window, name, sizeof(name));
        if (std::string(name) == TOOLTIPS_CLASSA)
            result->second = window;
    }
    return TRUE;
}

// The caption button's command shows the tooltip for at least 400 ms before the call returns 0,
// and none owned by the slider is left afterwards. TTN_NEEDTEXTA is then answered with 1 and the
// description's tooltip text; a null notification header gives 0.
TEST_F(SliderTest, CaptionButtonShowsTheTooltipForAMomentAndAnswersItsText) {
    CContainerItem item;
    FillSlider(item, 40, {10, 10, 116, 28}, 0, 255, 0, fixtures::kButtonCaption);
    item.m_tooltipText = "Red";
    const HWND slider = Create(&item);
    ASSERT_NE(slider, nullptr);
    const DWORD start = GetTickCount();
    EXPECT_EQ(SendMessageA(slider, WM_COMMAND, kSliderCaptionId, 0), 0);
    EXPECT_GE(GetTickCount() - start, 400u);
    std::pair<HWND, HWND> found{slider, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindOwnedTooltip, reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(found.second, nullptr); // gone again
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = slider;
    info.hdr.code = TTN_NEEDTEXTA;
    EXPECT_EQ(SendMessageA(slider, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), 1);
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_STREQ(info.lpszText, "Red");
    EXPECT_EQ(SendMessageA(slider, WM_NOTIFY, 0, 0), 0);
}

TEST_F(SliderTest, FocusGoesToTheEditBox) {
    const HWND slider = MakeSlider(0, 255, 0);
    // Giving the slider the focus passes it on to its edit box; XSLM_EDITHASFOCUS reports 1 only
    // while the edit box holds it.
    SetFocus(slider);
    EXPECT_EQ(GetFocus(), m_edit);
    EXPECT_EQ(SendMessageA(slider, XSLM_EDITHASFOCUS, 0, 0), 1);
    SetFocus(m_parent);
    EXPECT_EQ(SendMessageA(slider, XSLM_EDITHASFOCUS, 0, 0), 0);
}

// A window made from the class name alone has no description. The value messages, XCM_SETITEM with
// a null item and WM_NCHITTEST all answer 0 there, and a description with no children answers the
// value messages with 0 as well.
TEST_F(SliderTest, WithoutRecordOrTrackbarTheValueMessagesDoNothing) {
    const HWND bare = CreateWindowExA(0, "XSliderControl", nullptr, WS_CHILD, 0, 0, 50, 20, m_parent, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(SendMessageA(bare, XSLM_SETVALUE, 1, 5), 0);
    EXPECT_EQ(SendMessageA(bare, XSLM_GETVALUE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(bare, XSLM_SETHEXMODE, 0, 1), 0);
    EXPECT_EQ(SendMessageA(bare, XCM_SETITEM, 0, 0), 0);
    EXPECT_EQ(SendMessageA(bare, WM_NCHITTEST, 0, 0), 0);

    CContainerItem empty; // a slider without children
    empty.m_typeCode = CONTROL_XSLIDER;
    const RECT rect{0, 0, 50, 20};
    empty.SetRect(&rect);
    const HWND childless = Create(&empty);
    ASSERT_NE(childless, nullptr);
    EXPECT_EQ(SendMessageA(childless, XSLM_SETVALUE, 1, 5), 0);
    EXPECT_EQ(SendMessageA(childless, XSLM_GETVALUE, 0, 0), 0);
}

// The edit box and trackbar keep pointers to their descriptions; replacing the slider's description must
// leave them pointing at live ones, never at the freed copy.
TEST_F(SliderTest, ReplacedDescriptionLeavesTheStandardChildrenOnLiveDescriptions) {
    const HWND slider = MakeSlider(0, 255, 0);
    CContainerItem other;
    FillSlider(other, 40, {10, 10, 116, 28}, 0, 99, 0);
    // XCM_SETITEM answers nonzero once the slider has taken `other` as its new description, whose
    // range ends at 99 instead of 255.
    EXPECT_NE(SendMessageA(slider, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&other)), 0);
    const auto* item = AsContainerItem(GetControlItem(slider));
    ASSERT_NE(item, nullptr);
    const CControlItem* editItem = GetControlItem(m_edit);
    // A child may have no description of its own; if it has one, it must belong to the tree of the
    // slider's current description.
    EXPECT_TRUE(editItem == nullptr || IsInDescriptionTree(item, editItem));
    const CControlItem* trackItem = GetControlItem(m_track);
    EXPECT_TRUE(trackItem == nullptr || IsInDescriptionTree(item, trackItem));
}

// A red solid brush and no border make every pixel the slider paints itself red; the points under
// the trackbar and edit box must stay unpainted.
TEST_F(SliderTest, PaintingCoversOnlyTheAreaOutsideTheChildren) {
    CContainerItem item;
    FillSlider(item, 40, {10, 10, 116, 28}, 0, 255, 0);
    CBrushSpec red(RGB(255, 0, 0), BS_SOLID, 0);
    item.SetBrushList({&red});
    item.m_borderWidth = 0;
    const HWND slider = Create(&item);
    ASSERT_NE(slider, nullptr);
    GdiTracker tracker;
    {
        const testwin::PaintedCanvas canvas(slider, PaintAroundChildren);
        EXPECT_EQ(canvas.At(5, 5), 0xFF0000u);            // outside every child
        EXPECT_EQ(canvas.At(40, 5), testwin::kUnpainted); // under the trackbar
        EXPECT_EQ(canvas.At(90, 5), testwin::kUnpainted); // under the edit box
        // GetClipRgn returns 0 when the DC has no clip region, so painting around the children has
        // removed the clipping it set up.
        EXPECT_EQ(GetClipRgn(canvas.Dc(), nullptr), 0);
    }
    // The canvas sits in its own block so its DC and bitmap are released before the tracker is
    // asked for leaked GDI objects.
    EXPECT_EQ(tracker.Leaked(), "");
}

// The sliders as the colour editor and the adjustment dialog build them, in the font the system gives:
// every value of the range shows whole, and the box keeps its right edge.
TEST_F(SliderTest, EditBoxFitsTheWidestValueOfTheRange) {
    const struct {
        int low, high;
        const char* widest;
    } cases[] = {{0, 255, "255"}, {0, 360, "360"}, {-255, 255, "-255"}, {-100, 100, "-100"}};
    for (const auto& c : cases) {
        CSliderLayout layout;
        layout.m_rangeMin = c.low;
        layout.m_rangeMax = c.high;
        CContainerItem item;
        // BuildSliderItem sizes the edit box from the layout's range; the description is then
        // placed like any other before creation.
        BuildSliderItem(&item, &layout);
        item.m_childId = 40;
        const RECT place = {10, 10, 116, 28};
        item.SetRect(&place);
        const HWND slider = Create(&item);
        ASSERT_NE(slider, nullptr);
        const HWND edit = GetDlgItem(slider, kSliderEditId);
        ASSERT_NE(edit, nullptr);
        SetWindowTextA(edit, c.widest);
        const HDC dc = GetDC(edit);
        // The edit box's own font is selected so the measured width matches what the box draws;
        // the previous font is put back before the DC is released.
        const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
        SIZE text = {};
        GetTextExtentPoint32A(dc, c.widest, lstrlenA(c.widest), &text);
        SelectObject(dc, previous);
        ReleaseDC(edit, dc);
        const LRESULT margins = SendMessageA(edit, EM_GETMARGINS, 0, 0);
        RECT client = {}, outer = {};
        GetClientRect(edit, &client);
        GetWindowRect(edit, &outer);
        // The edit box's screen rectangle is turned into the slider's client coordinates so its
        // right edge can be compared with the layout's m_editRect.
        MapWindowPoints(nullptr, slider, reinterpret_cast<POINT*>(&outer), 2);
        // The widest text plus the left (LOWORD) and right (HIWORD) margins must fit the client
        // width, for example "-255" in a range of -255..255.
        EXPECT_LE(text.cx + LOWORD(margins) + HIWORD(margins), client.right) << c.widest;
        EXPECT_EQ(layout.m_editRect.right, outer.right) << c.widest;
        // The box may grow leftwards to fit, but never past the slider's left edge.
        EXPECT_GE(outer.left, 0) << c.widest;
        EXPECT_EQ(c.widest, TextOf(edit));
        DestroyWindow(slider);
    }
}

// The tracker is made before the slider, so anything the slider creates, including the static
// caption's font, is counted until DestroyWindow.
TEST_F(SliderTest, FontsAndBrushAreFreedWithTheWindow) {
    GdiTracker tracker;
    const HWND slider = MakeSlider(0, 255, 0, fixtures::kStaticCaption);
    ASSERT_NE(slider, nullptr);
    DestroyWindow(slider);
    EXPECT_EQ(tracker.Leaked(), "");
}

} // namespace
