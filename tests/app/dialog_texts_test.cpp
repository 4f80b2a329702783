// test-screen: x24
// The texts of the program's dialogs show whole in the font each dialog really gets, and no control of a
// dialog lies over another or beyond the dialog's edge: every template as the resources hold it, and the
// dialogs whose layout or texts change at run time as the program shows them.
#include "app/dialogs/NewFormatDlg.h"
#include "app/dialogs/NewImageDlg.h"
#include "app/dialogs/ResizeImageDlg.h"
#include "app/dialogs/ResizeOptionsDlg.h"
#include "app/dialogs/WarningDlg.h"
#include "resources/ResourceIds.h"

#include "tests/app/ImageDialogsFixture.h"

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace imagedlg;

namespace {

const ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-DialogTexts"));

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// Shown when the dialog is: IsWindowVisible would also ask of the dialog, which the test never shows.
bool IsShown(HWND control) { return (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0; }

bool IsClass(HWND window, const char* name) { return lstrcmpiA(ClassOf(window).c_str(), name) == 0; }

RECT PlaceIn(HWND dialog, HWND control) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string Describe(HWND control) {
    return ClassOf(control) + " " + std::to_string(GetDlgCtrlID(control)) + " \"" + TextOf(control) + "\"";
}

// The text's extent in the control's own font: wrapped at `width` when it is not zero, else on one line.
SIZE Extent(HWND control, const std::string& text, int width, UINT flags) {
    const HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT rect = {0, 0, width, 0};
    DrawTextA(dc, text.c_str(), -1, &rect, DT_CALCRECT | flags | (width ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return {rect.right, rect.bottom};
}

// Width of the box of a check box or radio button and the gap before its text.
int MarkWidth(HWND control) {
    const HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE zero = {};
    GetTextExtentPoint32A(dc, "0", 1, &zero);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return GetSystemMetrics(SM_CXMENUCHECK) + zero.cx / 2;
}

// What of a shown control's text falls outside its rectangle; empty when all of it shows.
std::string TextFault(HWND control) {
    const std::string text = TextOf(control);
    if (text.empty() || !IsShown(control))
        return "";
    RECT client = {};
    GetClientRect(control, &client);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    SIZE need = {};
    if (IsClass(control, "Static")) {
        const LONG kind = style & SS_TYPEMASK;
        const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        if (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT)
            need = Extent(control, text, client.right, prefix | DT_EXPANDTABS);
        else if (kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE)
            need = Extent(control, text, 0, prefix | DT_EXPANDTABS);
        else
            return "";
    } else if (IsClass(control, "Button")) {
        const LONG kind = style & BS_TYPEMASK;
        if (kind == BS_GROUPBOX) {
            need = Extent(control, text, 0, 0);
            need.cx += 2 * MarkWidth(control); // the frame's corner before the title and after it
            need.cy = 0;
        } else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                   kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE) {
            const int mark = MarkWidth(control);
            need = Extent(control, text, (style & BS_MULTILINE) ? client.right - mark : 0, 0);
            need.cx += mark;
        } else if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
            if (style & (BS_ICON | BS_BITMAP))
                return "";
            need = Extent(control, text, 0, 0);
            need.cx += 2 * GetSystemMetrics(SM_CXEDGE);
        } else {
            return "";
        }
    } else {
        return "";
    }
    if (need.cx <= client.right && need.cy <= client.bottom)
        return "";
    return Describe(control) + " needs " + std::to_string(need.cx) + "x" + std::to_string(need.cy) + ", has " +
           std::to_string(client.right) + "x" + std::to_string(client.bottom) + "; ";
}

// Group boxes and frames hold other controls; everything else stands apart.
bool IsFrame(HWND control) {
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if (IsClass(control, "Button"))
        return (style & BS_TYPEMASK) == BS_GROUPBOX;
    if (IsClass(control, "Static")) {
        const LONG kind = style & SS_TYPEMASK;
        return kind >= SS_BLACKRECT && kind <= SS_WHITEFRAME;
    }
    return false;
}

// Every shown control's text that is cut, every pair of shown controls that overlap, and every shown
// control that reaches beyond the dialog.
std::string LayoutFaults(HWND dialog) {
    std::string faults;
    RECT client = {};
    GetClientRect(dialog, &client);
    std::vector<HWND> shown;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsShown(child))
            continue;
        faults += TextFault(child);
        const RECT place = PlaceIn(dialog, child);
        RECT inside = {};
        if (!IntersectRect(&inside, &place, &client) || !EqualRect(&inside, &place))
            faults += Describe(child) + " reaches beyond the dialog; ";
        if (!IsFrame(child))
            shown.push_back(child);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const RECT a = PlaceIn(dialog, shown[i]), b = PlaceIn(dialog, shown[j]);
            RECT common = {};
            if (IntersectRect(&common, &a, &b))
                faults += Describe(shown[i]) + " overlaps " + Describe(shown[j]) + "; ";
        }
    }
    return faults;
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

BOOL CALLBACK NoteDialogName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<int>*>(names)->push_back(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

class DialogTextsTest : public ImageDialogTest {
  protected:
    void SetUp() override {
        ImageDialogTest::SetUp();
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&init);
        // The child dialogs of a tabbed dialog need a parent.
        m_parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_parent);
        ImageDialogTest::TearDown();
    }
    HWND m_parent = nullptr;
};

TEST_F(DialogTextsTest, EveryTemplateShowsItsTextsWholeWithoutOverlaps) {
    std::vector<int> names;
    EnumResourceNamesA(m_resources.get(), RT_DIALOG, NoteDialogName, reinterpret_cast<LONG_PTR>(&names));
    ASSERT_GE(names.size(), 20u);
    for (int name : names) {
        const HWND dialog = CreateDialogParamA(m_resources.get(), MAKEINTRESOURCEA(name), m_parent, QuietDialogProc, 0);
        ASSERT_NE(nullptr, dialog) << name;
        EXPECT_EQ("", LayoutFaults(dialog)) << "dialog " << name;
        DestroyWindow(dialog);
    }
}

// The dialogs whose run time moves, hides, retitles or embolds controls, or gives them their texts, as the
// program shows them: the options in each mode, the bold labels and group titles, the notices.
TEST_F(DialogTextsTest, DialogsShowTheirRunTimeTextsWhole) {
    auto options = [](int mode, int kind) {
        auto dialog = std::make_unique<CResizeOptionsDlg>();
        dialog->m_mode = mode;
        dialog->m_imageKind = kind;
        dialog->m_bitCount = 8;
        return std::unique_ptr<CDialog>(std::move(dialog));
    };
    auto notice = [](int number) {
        auto dialog = std::make_unique<CWarningDlg>();
        dialog->m_warningNumber = number;
        return std::unique_ptr<CDialog>(std::move(dialog));
    };
    auto newImage = [](int type) {
        auto dialog = std::make_unique<CNewImageDlg>();
        dialog->m_imageType = type;
        dialog->m_name = "Untitled1";
        return std::unique_ptr<CDialog>(std::move(dialog));
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<CDialog>()> make;
    } cases[] = {
        {"resize options", [&] { return options(CResizeOptionsDlg::kResizeMode, 1); }},
        {"create options for a bitmap", [&] { return options(CResizeOptionsDlg::kCreateMode, 0); }},
        {"create options for an icon", [&] { return options(CResizeOptionsDlg::kCreateMode, 1); }},
        {"paste options", [&] { return options(CResizeOptionsDlg::kPasteMode, 1); }},
        {"import notice", [&] { return notice(1); }},
        {"paste notice", [&] { return notice(2); }},
        {"background notice", [&] { return notice(3); }},
        {"new icon", [&] { return newImage(1); }},
        {"new bitmap", [&] { return newImage(0); }},
        {"new format", [] { return std::unique_ptr<CDialog>(new CNewFormatDlg); }},
        {"resize image", [] { return std::unique_ptr<CDialog>(new CResizeImageDlg); }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CDialog> dialog = c.make();
        ASSERT_TRUE(dialog->Create(nullptr)) << c.name;
        EXPECT_EQ("", LayoutFaults(dialog->m_hWnd)) << c.name;
        dialog->DestroyWindow();
    }
}

} // namespace
