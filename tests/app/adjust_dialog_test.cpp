/*
 * Drives CAdjustImageDlg modally against a popup editor window whose procedure only writes down
 * the XEIM requests it gets, so each test can compare the exact order of apply, undo and modified
 * requests. Run builds the dialog with that editor and a mode, then hands a ModalDriver step the
 * live dialog and its slider for that mode. Move stands for one user move: it sets the slider's
 * value, then sends the dialog the change notice that a real slider sends. g_requests is shared by
 * the procedure and the tests, and SetUp clears it before each test.
 */
#include "app/dialogs/AdjustImageDlg.h"
#include "controls/XSliderControl.h"
#include "editor/EditImageControl.h"
#include "image/ImageEffect.h"
#include "resources/ResourceIds.h"

#include "tests/app/ImageDialogsFixture.h"

#include <commctrl.h>

#include <functional>

using namespace imagedlg;

namespace {

// Registered during static initialization, so gtest sets this environment up before the binary's
// first test and tears it down after its last.
const ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-h31-AdjustDialog"));

// A stand-in editor that writes down what it is asked: "undo:<drop>", "apply:<type>,<phase>,<amount>,<commit>"
// and "modified:<flag>".
std::vector<std::string> g_requests;
// Answers 1 to each of the three recorded messages and passes every other message to
// DefWindowProcA, so window creation and destruction work as usual.
LRESULT CALLBACK EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == XEIM_UNDO) {
        g_requests.push_back("undo:" + std::to_string(lParam));
        return 1;
    }
    if (message == XEIM_APPLYEFFECT) {
        // wParam must point to a live CImageEffect for the length of the send; nothing is copied
        // until the fields are formatted below.
        const CImageEffect* effect = reinterpret_cast<const CImageEffect*>(wParam);
        // For example, type 8, phase 0, amount 10 and commit 0 give "apply:8,0,10,0".
        g_requests.push_back("apply:" + std::to_string(effect->m_type) + "," + std::to_string(effect->m_phase) + "," +
                             std::to_string(effect->m_amount) + "," + std::to_string(effect->m_commit));
        return 1;
    }
    if (message == XEIM_SETMODIFIED) {
        g_requests.push_back("modified:" + std::to_string(lParam));
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class AdjustDialogTest : public ImageDialogTest {
  protected:
    // A second RegisterClassA of the same name fails, but the first registration stays in effect,
    // so later tests can still create the window.
    void SetUp() override {
        ImageDialogTest::SetUp();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = EditorProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "LumTestAdjustEditor";
        RegisterClassA(&wc);
        m_editor = CreateWindowExA(0, "LumTestAdjustEditor", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        // Cleared after the editor exists, so a test sees only the requests its own dialog makes.
        g_requests.clear();
    }
    void TearDown() override {
        // The editor goes before the base teardown, so no window of this fixture outlives it.
        DestroyWindow(m_editor);
        ImageDialogTest::TearDown();
    }

    // Runs the dialog in a mode; each step gets the dialog and its slider.
    INT_PTR Run(int mode, std::function<void(HWND, HWND)> step) {
        // m_editor must be set before DoModal, because the dialog sends its requests to that
        // window.
        CAdjustImageDlg dialog;
        dialog.m_editor = m_editor;
        dialog.m_mode = mode;
        // The slider id is read from dialog.m_mode when the step runs, not from the argument; mode
        // 42 therefore looks up IDC_ADJUST_BRIGHTNESS.
        ModalDriver driver({[&](HWND d) { step(d, GetDlgItem(d, PartPlaceholder(dialog.m_mode))); }});
        const INT_PTR result = dialog.DoModal();
        EXPECT_FALSE(driver.ClosedLeftover());
        return result;
    }
    // 9 maps to contrast and 10 to opacity; every other mode, 8 and 42 included, falls back to
    // brightness.
    static int PartPlaceholder(int mode) {
        return mode == 9 ? IDC_ADJUST_CONTRAST : mode == 10 ? IDC_ADJUST_OPACITY : IDC_ADJUST_BRIGHTNESS;
    }
    // One move of the user: the value changes and the slider reports it once.
    static void Move(HWND slider, int value) {
        // The value is set first, so the dialog reads the new value when it handles the notice.
        SendMessageA(slider, XSLM_SETVALUE, 0, value);
        NMHDR header = {slider, static_cast<UINT_PTR>(GetDlgCtrlID(slider)), static_cast<UINT>(XSLN_VALUECHANGED)};
        // SendMessageA returns only after the dialog has handled the notice, so the header on the
        // stack stays valid and the editor's records are complete when Move returns.
        SendMessageA(GetParent(slider), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }

    HWND m_editor = nullptr;
};

// Mode 42 is outside 8 to 10 and is expected to look exactly like brightness.
TEST_F(AdjustDialogTest, ModesSetTitleLabelRangeAndHelp) {
    const struct {
        int mode;
        const char* title;
        int label;
        int low, high;
        const char* help;
    } cases[] = {
        {8, "Adjust Brightness", IDC_ADJUST_BRIGHTNESS_LABEL, -255, 255, "ChangeImgBrightness"},
        {9, "Adjust Contrast", IDC_ADJUST_CONTRAST_LABEL, -100, 100, "ChangeImgContrast"},
        {10, "Adjust Opacity", IDC_ADJUST_OPACITY_LABEL, -100, 100, "ChangeImgOpacity"},
        {42, "Adjust Brightness", IDC_ADJUST_BRIGHTNESS_LABEL, -255, 255, "ChangeImgBrightness"},
    };
    for (const auto& c : cases) {
        // Cleared for each mode, so only this mode's help topic is compared below.
        Seen().clear();
        std::string title;
        bool labelShown = false, othersHidden = false;
        LRESULT low = 0, high = 0, value = -1;
        Run(c.mode, [&](HWND d, HWND slider) {
            title = TextOf(d);
            labelShown = Visible(d, c.label);
            othersHidden = true;
            for (int label : {IDC_ADJUST_BRIGHTNESS_LABEL, IDC_ADJUST_CONTRAST_LABEL, IDC_ADJUST_OPACITY_LABEL})
                othersHidden = othersHidden && (label == c.label || !Visible(d, label));
            // The range is read from the trackbar that the slider holds as a child, not from the
            // slider itself.
            const HWND track = GetDlgItem(slider, kSliderTrackbarId);
            low = SendMessageA(track, TBM_GETRANGEMIN, 0, 0);
            high = SendMessageA(track, TBM_GETRANGEMAX, 0, 0);
            value = SendMessageA(slider, XSLM_GETVALUE, 0, 0);
            // Help is pressed before Cancel, so the topic is recorded while the dialog is still
            // open.
            Press(d, IDC_DLG_HELP);
            Press(d, IDCANCEL);
        });
        EXPECT_EQ(c.title, title) << c.mode;
        EXPECT_TRUE(labelShown) << c.mode;
        EXPECT_TRUE(othersHidden) << c.mode;
        EXPECT_EQ(c.low, low) << c.mode;
        EXPECT_EQ(c.high, high) << c.mode;
        EXPECT_EQ(0, value) << c.mode;
        EXPECT_EQ(std::vector<std::string>{HelpTopic(c.help)}, Seen()) << c.mode;
    }
    // No case moves the slider, so the editor is never asked for anything.
    EXPECT_TRUE(g_requests.empty()) << "no preview, nothing to take back";
}

TEST_F(AdjustDialogTest, PreviewsReplaceEachOtherAndCancelTakesTheLastOneBack) {
    EXPECT_EQ(IDCANCEL, Run(8, [&](HWND d, HWND slider) {
                  Move(slider, 10);
                  Move(slider, 20);
                  Move(slider, -30);
                  Press(d, IDCANCEL);
              }));
    // Trace: the first move gives phase 0, and each later move first undoes with 0 and then
    // applies phase 1. Cancel undoes with 1 and then applies phase 2 with the last amount, -30,
    // followed by modified:0.
    const std::vector<std::string> expected = {"apply:8,0,10,0",  "undo:0", "apply:8,1,20,0", "undo:0",
                                               "apply:8,1,-30,0", "undo:1", "apply:8,2,-30,0", "modified:0"};
    EXPECT_EQ(expected, g_requests);
}

TEST_F(AdjustDialogTest, UntickedPreviewHoldsTheImageButOkAndCancelStillWork) {
    EXPECT_EQ(IDOK, Run(9, [&](HWND d, HWND slider) {
                  Move(slider, 5);
                  SetCheckAndNotify(d, IDC_ADJUST_PREVIEW, false);
                  Move(slider, 40);
                  Press(d, IDOK);
              }));
    // Between the preview of 5 and the OK, the untick and the move to 40 produce only undo:0. OK
    // then applies 40 in phase 1 with commit 1.
    EXPECT_EQ((std::vector<std::string>{"apply:9,0,5,0", "undo:0", "apply:9,1,40,1", "modified:1"}), g_requests);

    g_requests.clear();
    Run(10, [&](HWND d, HWND slider) {
        Move(slider, -50);
        SetCheckAndNotify(d, IDC_ADJUST_PREVIEW, false);
        Press(d, IDCANCEL);
    });
    // A cancel after the untick still gives undo:1 and a phase 2 apply of the last amount, -50, as
    // a cancel with preview does.
    EXPECT_EQ((std::vector<std::string>{"apply:10,0,-50,0", "undo:1", "apply:10,2,-50,0", "modified:0"}), g_requests);
}

TEST_F(AdjustDialogTest, OkWithoutAMoveAppliesZeroOnceAndLeavesTheImageUnmodified) {
    EXPECT_EQ(IDOK, Run(8, [&](HWND d, HWND) { Press(d, IDOK); }));
    // Without a move, OK sends a single phase 0 apply of 0 with commit 1 and no modified request.
    EXPECT_EQ(std::vector<std::string>{"apply:8,0,0,1"}, g_requests);
}

// A signed field whose text is replaced by "-0" or "0" holds 0, which OK applies.
TEST_F(AdjustDialogTest, TypedZeroWithOrWithoutSignAppliesZero) {
    for (const char* typed : {"-0", "0"}) {
        g_requests.clear();
        std::string shown;
        EXPECT_EQ(IDOK, Run(8, [&](HWND d, HWND slider) {
                      Move(slider, 40);
                      const HWND edit = GetDlgItem(slider, kSliderEditId);
                      // All text is selected first, so the typed characters replace the 40 that
                      // the move put in the field.
                      SendMessageA(edit, EM_SETSEL, 0, -1);
                      for (const char* ch = typed; *ch; ++ch)
                          SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*ch), 1);
                      shown = TextOf(edit);
                      Press(d, IDOK);
                  }));
        EXPECT_EQ(typed, shown);
        ASSERT_LE(2u, g_requests.size()) << typed;
        // The second to last request is checked, because the modified request comes last; the
        // preview of 40 has to end as an applied 0.
        EXPECT_EQ("apply:8,1,0,1", g_requests[g_requests.size() - 2]) << typed;
        EXPECT_EQ("modified:1", g_requests.back()) << typed;
    }
}

} // namespace
