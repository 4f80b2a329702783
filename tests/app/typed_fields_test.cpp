// test-screen: x24
// Every typed number field takes its widest value typed key by key, and shows all of it in the font it really
// gets: the colour box's value fields as the main frame builds them, before and after the opacity row comes
// and goes, the adjustment dialog's slider, and the number fields of the dialogs.
#include "app/dialogs/AdjustImageDlg.h"
#include "app/dialogs/CaptureDialogs.h"
#include "app/dialogs/NewFormatDlg.h"
#include "app/dialogs/NewImageDlg.h"
#include "app/dialogs/ResizeImageDlg.h"
#include "app/dialogs/ResizeOptionsDlg.h"
#include "controls/PickClrSliderControl.h"
#include "controls/XSliderControl.h"

#include "tests/app/ImageDialogsFixture.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/app/TypedFieldChecks.h"

#include <functional>
#include <memory>
#include <string>

using namespace imagedlg;
using typedfield::TypingFault;

namespace {

// Registered at static initialisation, so gtest owns the ProductKeyGuard and runs its set-up
// before any test in this file and its tear-down after the last one.
const ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-TypedFields"));

// Carries the wanted class name into EnumChildWindows through its LPARAM and brings the first
// matching window back out; found stays null when nothing matches.
struct ClassSearch {
    const char* name;
    HWND found;
};

// Returning FALSE on the first exact match stops the enumeration, so with several matches the
// first one enumerated wins; a class name longer than 63 characters is cut short by the buffer and
// cannot match.
BOOL CALLBACK MatchClass(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ClassSearch*>(param);
    char cls[64] = {};
    GetClassNameA(child, cls, sizeof(cls));
    if (lstrcmpA(cls, search->name) != 0)
        return TRUE;
    search->found = child;
    return FALSE;
}

// EnumChildWindows walks every descendant, not only direct children, so the control is found
// however deeply the colour box nests it.
HWND FindByClass(HWND root, const char* name) {
    ClassSearch search = {name, nullptr};
    EnumChildWindows(root, MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The typed field is the edit with kSliderEditId inside the slider control whose dialog id is
// `slider`.
HWND SliderEdit(HWND parent, int slider) { return GetDlgItem(GetDlgItem(parent, slider), kSliderEditId); }

class ColorBoxFieldsTest : public MainFrameFixture {
  protected:
    // A fatal ASSERT here skips the test body, so no test types into a null editor; PCSM_ENABLE is
    // sent before any test touches the fields.
    void SetUp() override {
        MainFrameFixture::SetUp();
        ASSERT_NE(nullptr, m_frame);
        m_editor = FindByClass(m_frame->m_colorBoxWnd, "PickClrSliderControl");
        ASSERT_NE(nullptr, m_editor);
        SendMessageA(m_editor, PCSM_ENABLE, 0, 1);
    }
    // CB_SETCURSEL sends no notification of its own, so the CBN_SELENDOK the combo would send on a
    // user pick is sent to the editor by hand with the combo as lParam.
    void ChooseModel(int index) {
        const HWND combo = GetDlgItem(m_editor, kEditorModelComboId);
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageA(m_editor, WM_COMMAND, MAKEWPARAM(kEditorModelComboId, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(combo));
    }
    HWND m_editor = nullptr;
};

TEST_F(ColorBoxFieldsTest, ValueFieldsTakeTheirWidestValueInDecimalAndHexadecimal) {
    // The opacity row is shown first so that kEditorOpacityId has a field to type into in both
    // passes.
    SendMessageA(m_editor, PCSM_SHOWOPACITY, 0, 1);
    const int rows[] = {kEditorRedId, kEditorGreenId, kEditorBlueId, kEditorOpacityId};
    for (bool hexadecimal : {false, true}) {
        SendMessageA(m_editor, PCSM_SETHEXDISPLAY, 0, hexadecimal ? 1 : 0);
        for (int row : rows) {
            const char* widest = hexadecimal ? "FF" : "255";
            EXPECT_EQ("", TypingFault(SliderEdit(m_editor, row), widest, widest))
                << "row " << row << (hexadecimal ? " in hexadecimal" : "");
            // Both display modes must land on the same value: "FF" in hexadecimal and "255" in
            // decimal are both 255.
            EXPECT_EQ(255, SendDlgItemMessageA(m_editor, row, XSLM_GETVALUE, 0, 0)) << "row " << row;
        }
    }
    // Index 1 of the model list switches the rows checked below to the hue, saturation and
    // brightness fields, whose widest values are 360, 100 and 100.
    ChooseModel(1);
    const struct {
        int row;
        const char* widest;
    } hsb[] = {{kEditorHueId, "360"}, {kEditorSaturationId, "100"}, {kEditorBrightnessId, "100"}};
    for (const auto& c : hsb)
        EXPECT_EQ("", TypingFault(SliderEdit(m_editor, c.row), c.widest, c.widest)) << "row " << c.row;
}

// Six times the hexadecimal digit that is widest in the field's font.
std::string WidestHexValue(HWND edit) {
    // The field's own font (WM_GETFONT) is selected into the DC so widths are measured as the
    // field draws them; the previous object is put back and the DC released before returning.
    const HDC dc = GetDC(edit);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    char widest = '0';
    LONG most = 0;
    for (char digit : std::string("0123456789ABCDEF")) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, &digit, 1, &size);
        // The strict comparison keeps the earliest of equally wide digits in "0123456789ABCDEF";
        // for example, if 'D' were widest the result would be "DDDDDD".
        if (size.cx > most) {
            most = size.cx;
            widest = digit;
        }
    }
    SelectObject(dc, previous);
    ReleaseDC(edit, dc);
    return std::string(6, widest);
}

// The opacity row moves the HTML line up when it hides and back to its place when it shows.
TEST_F(ColorBoxFieldsTest, HtmlFieldTakesSixDigitsWhereverTheOpacityRowPutsIt) {
    const HWND html = GetDlgItem(m_editor, kEditorHtmlEditId);
    const std::string widest = WidestHexValue(html);
    // Hide, show, hide, show: each position of the HTML line is checked twice, each time right
    // after the row changes.
    for (int shown : {0, 1, 0, 1}) {
        SendMessageA(m_editor, PCSM_SHOWOPACITY, 0, shown);
        EXPECT_EQ("", TypingFault(html, "FF8000", "FF8000")) << "opacity row shown: " << shown;
        // RGB puts red in the low byte, so typing "FF8000" must give red 0xFF, green 0x80 and blue
        // 0x00 in the editor's colour.
        EXPECT_EQ(RGB(0xFF, 0x80, 0x00), static_cast<COLORREF>(SendMessageA(m_editor, PCSM_GETCOLOR, 0, 0)));
        EXPECT_EQ("", TypingFault(html, widest, widest)) << "opacity row shown: " << shown;
    }
}

using DialogFieldsTest = ImageDialogTest;

// Each mode is paired with the slider it shows and that slider's negative extreme, which is also
// its longest text: four characters each.
TEST_F(DialogFieldsTest, AdjustmentSliderTakesItsSignedExtremes) {
    const struct {
        int mode, slider;
        const char* widest;
    } cases[] = {
        {8, IDC_ADJUST_BRIGHTNESS, "-255"}, {9, IDC_ADJUST_CONTRAST, "-100"}, {10, IDC_ADJUST_OPACITY, "-100"}};
    for (const auto& c : cases) {
        CAdjustImageDlg dialog;
        dialog.m_mode = c.mode;
        ASSERT_TRUE(dialog.Create(nullptr));
        const HWND edit = SliderEdit(dialog.m_hWnd, c.slider);
        EXPECT_EQ("", TypingFault(edit, c.widest, c.widest)) << "mode " << c.mode;
        // Emptied key by key first: the field shows 0 on the way, and the sign typed after it still counts.
        SendMessageA(edit, EM_SETSEL, 4, 4);
        for (int i = 0; i < 4; ++i)
            SendMessageA(edit, WM_CHAR, VK_BACK, 1);
        for (const char* ch = c.widest; *ch; ++ch)
            SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*ch), 1);
        EXPECT_EQ(c.widest, typedfield::FieldText(edit)) << "mode " << c.mode;
        // Each dialog is destroyed within its iteration, before its object goes out of scope.
        dialog.DestroyWindow();
    }
}

// Returning TRUE only for WM_INITDIALOG lets the system set the default focus and leaves every
// other message to default handling, so the templates run with no program logic.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The size and threshold fields of the dialogs, as each dialog makes them; the common dialogs' templates
// (print, page setup) as the resources hold them.
TEST_F(DialogFieldsTest, NumberFieldsTakeTheirWidestValue) {
    // object is null for windows made straight from a template; clean-up uses that to choose
    // between the object's DestroyWindow and the API call.
    struct Opened {
        std::unique_ptr<CDialog> object;
        HWND window;
    };
    // A failed Create yields a null window, which the loop's ASSERT_NE reports by case name.
    auto open = [](std::unique_ptr<CDialog> dialog) {
        const bool made = dialog->Create(nullptr);
        const HWND window = made ? dialog->m_hWnd : nullptr;
        return Opened{std::move(dialog), window};
    };
    // The size fields of the new-image dialogs are open only for a custom size.
    auto openCustomSize = [&open](std::unique_ptr<CDialog> dialog) {
        Opened opened = open(std::move(dialog));
        SetCheckAndNotify(opened.window, IDC_NEW_SIZE_CUSTOM, true);
        SetCheckAndNotify(opened.window, IDC_NEW_SQUARE, false);
        return opened;
    };
    // Builds the template from m_resources with QuietDialogProc and no dialog object.
    auto bare = [this](int id) {
        return Opened{nullptr,
                      CreateDialogParamA(m_resources.get(), MAKEINTRESOURCEA(id), nullptr, QuietDialogProc, 0)};
    };
    // region has to outlive each fixed-region window, since its address is passed as the dialog's
    // init parameter.
    CFixedRegionDlg region;
    const struct {
        const char* name;
        std::function<Opened()> open;
        std::vector<int> fields;
        const char* widest;
    } cases[] = {
        {"resize a bitmap",
         [&] { return open(std::unique_ptr<CDialog>(new CResizeImageDlg)); },
         {IDC_RESIZE_NEW_WIDTH, IDC_RESIZE_NEW_HEIGHT},
         "5000"},
        {"new bitmap",
         [&] {
             // m_imageType and m_name are set before Create.
             auto dialog = std::make_unique<CNewImageDlg>();
             dialog->m_imageType = 0;
             dialog->m_name = "Untitled1";
             return openCustomSize(std::move(dialog));
         },
         {IDC_NEW_WIDTH, IDC_NEW_HEIGHT},
         "5000"},
        {"new format",
         [&] { return openCustomSize(std::unique_ptr<CDialog>(new CNewFormatDlg)); },
         {IDC_NEW_WIDTH, IDC_NEW_HEIGHT},
         "256"},
        {"resize options",
         [&] { return open(std::unique_ptr<CDialog>(new CResizeOptionsDlg)); },
         {IDC_RSO_THRESHOLD},
         "255"},
        {"fixed region",
         [&] {
             // Created with the dialog's own DialogProc and &region as its init parameter.
             return Opened{nullptr, CreateDialogParamA(m_resources.get(), MAKEINTRESOURCEA(IDD_FIXED_REGION), nullptr,
                                                       CFixedRegionDlg::DialogProc, reinterpret_cast<LPARAM>(&region))};
         },
         {IDC_FIXED_WIDTH, IDC_FIXED_HEIGHT},
         "1500"},
        {"print range", [&] { return bare(IDD_PRINT); }, {IDC_PRINT_FROM, IDC_PRINT_TO}, "9999"},
        {"print copies", [&] { return bare(IDD_PRINT); }, {IDC_PRINT_COPIES}, "9999"},
        {"page margins", [&] { return bare(IDD_PAGE_SETUP); }, {1155, 1156, 1157, 1158}, "215.90"},
    };
    // Each case opens a fresh window, types the widest value into every listed field, then
    // destroys the window through whichever owner made it.
    for (const auto& c : cases) {
        Opened opened = c.open();
        ASSERT_NE(nullptr, opened.window) << c.name;
        for (int field : c.fields)
            EXPECT_EQ("", TypingFault(GetDlgItem(opened.window, field), c.widest, c.widest)) << c.name << " " << field;
        // The dialog object's DestroyWindow is used when there is one, so it is not left holding a
        // destroyed window.
        if (opened.object)
            opened.object->DestroyWindow();
        else
            DestroyWindow(opened.window);
    }
}

} // namespace
