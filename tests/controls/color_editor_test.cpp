// test-screen: x24
// The colour editor: conversions between the two colour models, the sliders of either model, the model
// switch, the hexadecimal toggle, the opacity row, the HTML colour line in both directions, notifications
// and enabling.
#include "tests/controls/ColorEditorFixtures.h"
#include "tests/controls/ControlTestWindows.h"
#include "tests/image/GdiTracker.h"

#include "controls/XButtonControl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixtures::FillColorEditor;
using testwin::ParentRecorder;
using testwin::WindowTest;

// The 64-byte buffer is zeroed first, so a window with no text, or a failed read, gives an empty
// string; longer text is cut to 63 characters.
std::string TextOf(HWND window) {
    char text[64] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// Hue is expected in degrees and saturation and brightness in percent; grey 128 gives brightness
// 50 because 128/255 is about 50.2.
TEST(ColorModels, RgbToHsbOfPrimariesGreysAndEdgeHues) {
    const struct {
        COLORREF color;
        int hue, saturation, brightness;
    } cases[] = {
        {RGB(255, 0, 0), 0, 100, 100},    {RGB(0, 255, 0), 120, 100, 100},   {RGB(0, 0, 255), 240, 100, 100},
        {RGB(128, 128, 128), 0, 0, 50},   {RGB(0, 0, 0), 0, 0, 0},           {RGB(255, 255, 255), 0, 0, 100},
        {RGB(255, 0, 1), 360, 100, 100}, // just below red wraps to the top of the range
        {RGB(255, 255, 0), 60, 100, 100}, {RGB(255, 0, 255), 300, 100, 100}, {RGB(0, 128, 255), 210, 100, 100},
    };
    for (const auto& c : cases) {
        // Each output starts at -1, so an output that RgbToHsb never writes fails the comparison
        // instead of matching a zero case.
        int h = -1, s = -1, b = -1;
        RgbToHsb(c.color, &h, &s, &b);
        EXPECT_EQ(h, c.hue) << std::hex << c.color;
        EXPECT_EQ(s, c.saturation) << std::hex << c.color;
        EXPECT_EQ(b, c.brightness) << std::hex << c.color;
    }
}

TEST(ColorModels, HsbToRgbRoundsUpFromFortyFiveHundredths) {
    const struct {
        int hue, saturation, brightness;
        COLORREF color;
    } cases[] = {
        {0, 0, 50, RGB(128, 128, 128)},   {0, 0, 19, RGB(49, 49, 49)},       {360, 100, 100, RGB(255, 0, 0)},
        {0, 100, 100, RGB(255, 0, 0)},    {120, 100, 100, RGB(0, 255, 0)},   {240, 100, 100, RGB(0, 0, 255)},
        {60, 100, 100, RGB(255, 255, 0)}, {300, 100, 100, RGB(255, 0, 255)}, {0, 0, 0, RGB(0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HsbToRgb(c.hue, c.saturation, c.brightness), c.color)
            << c.hue << "," << c.saturation << "," << c.brightness;
}

// Each test builds one editor in a 106 by 120 rectangle and keeps its handle in m_editor, so that
// the helpers can reach its children by control id.
class ColorEditorTest : public WindowTest {
  protected:
    // Model 0 shows the red, green and blue sliders and model 1 the hue, saturation and brightness
    // sliders, as the creation and switch tests check.
    HWND MakeEditor(int model = 0) {
        CPickClrSliderItem item;
        FillColorEditor(item, model, {0, 0, 106, 120});
        m_editor = Create(&item);
        return m_editor;
    }
    HWND Child(int id) const { return GetDlgItem(m_editor, id); }
    int Value(int id) const { return static_cast<int>(SendMessageA(Child(id), XSLM_GETVALUE, 0, 0)); }
    COLORREF Color() const { return static_cast<COLORREF>(SendMessageA(m_editor, PCSM_GETCOLOR, 0, 0)); }
    std::string Html() const { return TextOf(Child(kEditorHtmlEditId)); }
    void TypeHtml(const char* text) const { SetWindowTextA(Child(kEditorHtmlEditId), text); }
    // CB_SETCURSEL sends no notification, so the helper also sends the WM_COMMAND with
    // CBN_SELENDOK that a choice made by the user would bring.
    void ChooseModel(int model) const {
        SendMessageA(Child(kEditorModelComboId), CB_SETCURSEL, static_cast<WPARAM>(model), 0);
        SendMessageA(m_editor, WM_COMMAND, MAKEWPARAM(kEditorModelComboId, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(Child(kEditorModelComboId)));
    }
    // Gives -1 when the editor's item is not a CPickClrSliderItem.
    int ModelOf() const {
        const auto* item = dynamic_cast<const CPickClrSliderItem*>(GetControlItem(m_editor));
        return item ? item->m_colorModel : -1;
    }
    bool Visible(int id) const { return IsWindowVisible(Child(id)) != FALSE; }
    // GetWindowRect gives screen coordinates; mapping both corners into the editor lets the tops
    // be compared with layout values such as 80 and 100.
    RECT RectOf(int id) const {
        RECT rect{};
        GetWindowRect(Child(id), &rect);
        MapWindowPoints(nullptr, m_editor, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    HWND m_editor = nullptr;
};

TEST_F(ColorEditorTest, CreationFillsTheModelChoiceLabelsAndHidesTheOpacityRow) {
    ASSERT_NE(MakeEditor(0), nullptr);
    const HWND combo = Child(kEditorModelComboId);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(TextOf(Child(kEditorHtmlLabelId)), "HTML:");
    EXPECT_EQ(TextOf(Child(kEditorHashLabelId)), "#");
    EXPECT_TRUE(Visible(kEditorRedId));
    EXPECT_FALSE(Visible(kEditorHueId));
    EXPECT_FALSE(Visible(kEditorOpacityId));
    EXPECT_EQ(SendMessageA(m_editor, PCSM_ISOPACITYSHOWN, 0, 0), 0);
    EXPECT_EQ(RectOf(kEditorHtmlEditId).top, 80); // moved up into the opacity row
    EXPECT_EQ(SendMessageA(m_editor, PCSM_GETHEXDISPLAY, 0, 0), 0);
}

TEST_F(ColorEditorTest, OpacityRowShownPutsTheHtmlLineBackAndHiddenMovesItUpOnce) {
    ASSERT_NE(MakeEditor(0), nullptr);
    // Showing the row moves the HTML line and the swatch from 80 down to 100.
    EXPECT_EQ(SendMessageA(m_editor, PCSM_SHOWOPACITY, 0, 1), 1);
    EXPECT_TRUE(Visible(kEditorOpacityId));
    EXPECT_EQ(RectOf(kEditorHtmlEditId).top, 100);
    EXPECT_EQ(RectOf(kEditorSwatchId).top, 100);
    EXPECT_TRUE(Visible(kEditorSwatchId));
    SendMessageA(m_editor, PCSM_SHOWOPACITY, 0, 0);
    // The second hide must not move the line again, or the tops would end up 20 above 80.
    SendMessageA(m_editor, PCSM_SHOWOPACITY, 0, 0);
    EXPECT_EQ(RectOf(kEditorHtmlEditId).top, 80);
    EXPECT_EQ(RectOf(kEditorHashLabelId).top, 80);
    EXPECT_EQ(RectOf(kEditorSwatchId).top, 80);
}

TEST_F(ColorEditorTest, ColorsRoundTripThroughBothModelsAndTheHtmlText) {
    const struct {
        COLORREF color;
        const char* html;
        // RGB(255, 0, 1) has hue 360, which converts back to pure red, so its blue unit is lost on
        // the way through the HSB sliders.
        const char* viaHsb; // what the HSB sliders give back
    } cases[] = {
        {RGB(0, 0x80, 0xFF), "0080FF", "0080FF"}, {RGB(255, 0, 0), "FF0000", "FF0000"},
        {RGB(0, 0, 0), "000000", "000000"},       {RGB(255, 255, 255), "FFFFFF", "FFFFFF"},
        {RGB(255, 0, 1), "FF0001", "FF0000"},     {RGB(12, 34, 56), "0C2238", "0C2238"},
        {RGB(128, 128, 128), "808080", "808080"}, {RGB(1, 2, 3), "010203", "010203"},
    };
    for (int model : {0, 1}) {
        ASSERT_NE(MakeEditor(model), nullptr);
        // Reports are cleared for each model, so the count below covers only the current editor.
        ParentRecorder().reports.clear();
        for (const auto& c : cases) {
            EXPECT_EQ(SendMessageA(m_editor, PCSM_SETCOLOR, 0, static_cast<LPARAM>(c.color)), 1);
            EXPECT_EQ(Html(), model == 0 ? c.html : c.viaHsb) << std::hex << c.color;
            // The colour is compared only under the RGB model, because the HSB model can change
            // it, as the RGB(255, 0, 1) case shows.
            if (model == 0) {
                EXPECT_EQ(Color(), c.color) << std::hex << c.color;
            }
            if (model == 1)
                continue;
            TypeHtml(""); // emptied: black
            EXPECT_EQ(Color(), 0u);
            // Seven digits whose first digit is 0 still fit in six, so "0" followed by the
            // colour's digits gives the same colour back.
            TypeHtml((std::string("0") + c.html).c_str()); // a digit typed in front, pushed out again
            EXPECT_EQ(Color(), c.color) << c.html;
            EXPECT_EQ(Html(), c.html);
        }
        if (model == 0) {
            EXPECT_GE(ParentRecorder().Count(PCSN_COLORCHANGED), 1); // from the typing only
        }
        // Each pass creates a new editor, so the previous one is destroyed before the next pass.
        DestroyWindow(m_editor);
    }
}

TEST_F(ColorEditorTest, HsbModelWritesTheHtmlTextFromItsSliders) {
    ASSERT_NE(MakeEditor(1), nullptr);
    SendMessageA(m_editor, PCSM_SETCOLOR, 0, RGB(0, 255, 0));
    // Green is hue 120 with full saturation and brightness, as in the conversion table.
    EXPECT_EQ(Value(kEditorHueId), 120);
    EXPECT_EQ(Value(kEditorSaturationId), 100);
    EXPECT_EQ(Value(kEditorBrightnessId), 100);
    EXPECT_EQ(Html(), "00FF00");
}

TEST_F(ColorEditorTest, ColorSetByMessageIsNotReported) {
    ASSERT_NE(MakeEditor(0), nullptr);
    ParentRecorder().reports.clear();
    SendMessageA(m_editor, PCSM_SETCOLOR, 0, RGB(1, 2, 3));
    EXPECT_EQ(ParentRecorder().Count(PCSN_COLORCHANGED), 0);
    EXPECT_EQ(ParentRecorder().Count(PCSN_OPACITYCHANGED), 0);
}

TEST_F(ColorEditorTest, HtmlTypingPadsShiftsAndLeavesSixUpperCaseDigitsAlone) {
    ASSERT_NE(MakeEditor(0), nullptr);
    ParentRecorder().reports.clear();
    // A short entry is padded on the left: "F" becomes "00000F", which is blue 0x0F, and a
    // COLORREF holds blue in its top byte, hence 0x0F0000.
    TypeHtml("F");
    EXPECT_EQ(Color(), 0x0F0000u);
    EXPECT_EQ(Html(), "00000F");
    EXPECT_GE(ParentRecorder().Count(PCSN_COLORCHANGED), 1);
    // The leading 0 is dropped: "0000FA" is blue 0xFA, so the colour reads 0xFA0000.
    TypeHtml("00000FA");
    EXPECT_EQ(Html(), "0000FA");
    EXPECT_EQ(Color(), 0xFA0000u);
    TypeHtml("ff00aa"); // lower case is rewritten
    EXPECT_EQ(Html(), "FF00AA");
    EXPECT_EQ(Color(), RGB(0xFF, 0, 0xAA));
    // A leading 1 makes the value wider than 24 bits.
    TypeHtml("1FF00AA"); // more than six digits' worth: the colour stays and the text is rewritten
    EXPECT_EQ(Color(), RGB(0xFF, 0, 0xAA));
    EXPECT_EQ(Html(), "FF00AA");
    // A character that is no hexadecimal digit is refused: colour and text stay, and nothing is reported,
    // so no palette entry linked to the box is rewritten.
    ParentRecorder().reports.clear();
    // Each entry holds a character that is no hexadecimal digit: G, Z, '#' or a space.
    for (const char* typo : {"FF0G0AA", "ZZ", "#FF00AA", " FF00AA"}) {
        TypeHtml(typo);
        EXPECT_EQ(Color(), RGB(0xFF, 0, 0xAA)) << typo;
        EXPECT_EQ(Html(), "FF00AA") << typo;
    }
    EXPECT_EQ(ParentRecorder().Count(PCSN_COLORCHANGED), 0);

    ParentRecorder().reports.clear();
    SendMessageA(m_editor, PCSM_SETCOLOR, 0, RGB(0x12, 0x34, 0x56));
    ParentRecorder().reports.clear();
    // Typing the digits of the colour already set changes nothing, so no change is reported.
    TypeHtml("123456");
    EXPECT_EQ(ParentRecorder().Count(PCSN_COLORCHANGED), 0);
}

TEST_F(ColorEditorTest, ModelSwitchHidesTheToggleAndShowsHsbInDecimal) {
    ASSERT_NE(MakeEditor(0), nullptr);
    EXPECT_EQ(SendMessageA(m_editor, PCSM_SETHEXDISPLAY, 0, 1), 1);
    SendMessageA(m_editor, PCSM_SHOWOPACITY, 0, 1);
    SendMessageA(m_editor, PCSM_SETCOLOR, 0, RGB(255, 0, 0));
    // With the hexadecimal display on, red 255 reads "FF".
    EXPECT_EQ(TextOf(GetDlgItem(Child(kEditorRedId), kSliderEditId)), "FF");
    EXPECT_EQ(SendMessageA(Child(kEditorHexButtonId), XBTM_GETSTATE, 0, 0), 2); // pressed
    // The user moves red: the next switch brings the hue sliders up to date.
    SendMessageA(Child(kEditorRedId), XSLM_SETVALUE, 1, 0);
    SendMessageA(Child(kEditorBlueId), XSLM_SETVALUE, 1, 255);
    ChooseModel(1);
    EXPECT_EQ(ModelOf(), 1);
    EXPECT_FALSE(Visible(kEditorHexButtonId));
    EXPECT_FALSE(Visible(kEditorRedId));
    EXPECT_TRUE(Visible(kEditorHueId));
    EXPECT_EQ(Value(kEditorHueId), 240);
    EXPECT_EQ(TextOf(GetDlgItem(Child(kEditorHueId), kSliderEditId)), "240");
    // The HSB model shows the opacity slider in decimal, and switching back to RGB restores
    // hexadecimal because the toggle is still on.
    EXPECT_EQ(SendMessageA(Child(kEditorOpacityId), XSLM_GETHEXMODE, 0, 0), 0);
    EXPECT_EQ(Color(), RGB(0, 0, 255));
    ChooseModel(0);
    EXPECT_EQ(ModelOf(), 0);
    EXPECT_TRUE(Visible(kEditorHexButtonId));
    EXPECT_EQ(SendMessageA(Child(kEditorOpacityId), XSLM_GETHEXMODE, 0, 0), 1);
}

TEST_F(ColorEditorTest, ToggleButtonClickSwitchesHexDisplay) {
    ASSERT_NE(MakeEditor(0), nullptr);
    // The high word of wParam is 0, which is BN_CLICKED, so this is what a click on the toggle
    // sends.
    SendMessageA(m_editor, WM_COMMAND, kEditorHexButtonId, reinterpret_cast<LPARAM>(Child(kEditorHexButtonId)));
    EXPECT_EQ(SendMessageA(m_editor, PCSM_GETHEXDISPLAY, 0, 0), 1);
    EXPECT_EQ(SendMessageA(Child(kEditorGreenId), XSLM_GETHEXMODE, 0, 0), 1);
    // The toggle sets hexadecimal mode on the RGB sliders only; the hue slider stays decimal.
    EXPECT_EQ(SendMessageA(Child(kEditorHueId), XSLM_GETHEXMODE, 0, 0), 0);
    SendMessageA(m_editor, WM_COMMAND, kEditorHexButtonId, reinterpret_cast<LPARAM>(Child(kEditorHexButtonId)));
    EXPECT_EQ(SendMessageA(m_editor, PCSM_GETHEXDISPLAY, 0, 0), 0);
}

TEST_F(ColorEditorTest, OpacityIsReportedBackAndSliderMovesAreReported) {
    ASSERT_NE(MakeEditor(0), nullptr);
    ParentRecorder().reports.clear();
    // 300 is outside the byte range and is stored as 255, and the call reports an opacity change
    // but no colour change.
    EXPECT_EQ(SendMessageA(m_editor, PCSM_SETOPACITY, 0, 300), 1);
    EXPECT_EQ(SendMessageA(m_editor, PCSM_GETOPACITY, 0, 0), 255);
    EXPECT_GE(ParentRecorder().Count(PCSN_OPACITYCHANGED), 1);
    EXPECT_EQ(ParentRecorder().Count(PCSN_COLORCHANGED), 0);
    SendMessageA(Child(kEditorGreenId), XSLM_SETVALUE, 1, 0x44);
    EXPECT_GE(ParentRecorder().Count(PCSN_COLORCHANGED), 1);
    // Green 0x44 with red and blue at 0 gives "004400".
    EXPECT_EQ(Html(), "004400");
    // Every report must come from the editor itself, not from one of its children.
    for (const auto& r : ParentRecorder().reports)
        EXPECT_EQ(r.from, m_editor);
}

TEST_F(ColorEditorTest, EnableOpacityOnlyOrEverything) {
    ASSERT_NE(MakeEditor(0), nullptr);
    const HWND opacityEdit = GetDlgItem(Child(kEditorOpacityId), kSliderEditId);
    const HWND redEdit = GetDlgItem(Child(kEditorRedId), kSliderEditId);
    // wParam 1 disables only the opacity row, while the colour sliders and the HTML line stay
    // enabled.
    SendMessageA(m_editor, PCSM_ENABLE, 1, 0);
    EXPECT_FALSE(IsWindowEnabled(opacityEdit));
    EXPECT_TRUE(IsWindowEnabled(redEdit));
    EXPECT_TRUE(IsWindowEnabled(Child(kEditorHtmlEditId)));
    SendMessageA(m_editor, PCSM_ENABLE, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(redEdit));
    EXPECT_FALSE(IsWindowEnabled(Child(kEditorHtmlEditId)));
    // An lParam of 1 enables everything again, the opacity row included.
    SendMessageA(m_editor, PCSM_ENABLE, 0, 1);
    EXPECT_TRUE(IsWindowEnabled(redEdit));
    EXPECT_TRUE(IsWindowEnabled(opacityEdit));
}

TEST_F(ColorEditorTest, EditingWhileAnEditBoxHasTheFocus) {
    ASSERT_NE(MakeEditor(0), nullptr);
    // Focus is moved to the parent first, so the answer does not depend on focus left over from
    // earlier tests.
    SetFocus(m_parent);
    EXPECT_EQ(SendMessageA(m_editor, PCSM_ISEDITING, 0, 0), 0);
    // The focus on a slider's edit box counts as editing, and so does the focus on the HTML line.
    SetFocus(GetDlgItem(Child(kEditorBlueId), kSliderEditId));
    EXPECT_EQ(SendMessageA(m_editor, PCSM_ISEDITING, 0, 0), 1);
    SetFocus(Child(kEditorHtmlEditId));
    EXPECT_EQ(SendMessageA(m_editor, PCSM_ISEDITING, 0, 0), 1);
    SetFocus(m_parent);
}

// An item with no children still yields a window; setting the colour fails with 0, reading it
// gives 0 and opacity reads as 255.
TEST_F(ColorEditorTest, MissingChildrenAnswerTheirDefaults) {
    CPickClrSliderItem empty;
    const RECT rect{0, 0, 50, 50};
    empty.SetRect(&rect);
    const HWND editor = Create(&empty);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(SendMessageA(editor, PCSM_SETCOLOR, 0, 5), 0);
    EXPECT_EQ(SendMessageA(editor, PCSM_GETCOLOR, 0, 0), 0);
    EXPECT_EQ(SendMessageA(editor, PCSM_GETOPACITY, 0, 0), 255);
    EXPECT_EQ(SendMessageA(editor, PCSM_SETOPACITY, 0, 5), 0);
    EXPECT_EQ(SendMessageA(editor, PCSM_ISEDITING, 0, 0), 0);
    // A null item for XCM_SETITEM is answered with 0.
    EXPECT_EQ(SendMessageA(editor, XCM_SETITEM, 0, 0), 0);
}

TEST_F(ColorEditorTest, FontsAreFreedWithTheWindow) {
    // The tracker records GDI objects created from here on; Leaked gives an empty string when none
    // of them remain.
    GdiTracker tracker;
    {
        CPickClrSliderItem item;
        FillColorEditor(item, 0);
        // Each text and combo box child gets its own new font, so each font must be freed with the
        // window.
        for (CChildItemEntry* entry : item.m_children) {
            if (auto* text = dynamic_cast<CTextItem*>(entry->m_item))
                text->m_font = NewDefaultFont();
            if (auto* combo = dynamic_cast<CComboBoxItem*>(entry->m_item))
                combo->m_font = NewDefaultFont();
        }
        m_editor = Create(&item);
        ASSERT_NE(m_editor, nullptr);
        // The same item is set again before the window is destroyed, and its fonts still must be
        // freed.
        SendMessageA(m_editor, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
        DestroyWindow(m_editor);
    }
    // The item's scope has ended before the check, so nothing it holds is still alive.
    EXPECT_EQ(tracker.Leaked(), "");
}

} // namespace
