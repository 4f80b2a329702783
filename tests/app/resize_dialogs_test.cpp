/*
 * Tests three image dialogs: the modeless rotation tool, the modal Resize Image dialog, and the
 * Resize Options dialog, which also serves create and paste modes. The rotation test gives each
 * dialog its own window of a test class that records the rotate and end-of-tool messages it
 * receives. The modal tests set the dialog's public fields and run it under ModalDriver, with one
 * step for each dialog that appears in turn. They then check the controls seen inside, and the
 * fields, messages, help topics and stored settings left afterwards.
 */
#include "app/dialogs/ResizeImageDlg.h"
#include "app/dialogs/ResizeOptionsDlg.h"
#include "app/dialogs/RotationToolDlg.h"
#include "app/SettingsRecords.h"
#include "app/SettingsStore.h"
#include "editor/ImageControl.h"
#include "resources/ResourceIds.h"

#include "tests/app/ImageDialogsFixture.h"

#include <utility>

using namespace imagedlg;

namespace {

// Registered during static initialisation, so gtest sets this guard up once before all tests of
// the program and tears it down after them.
const ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-h31-ResizeDialogs"));

// A stand-in canvas that records the rotate requests and the end of the tool.
std::vector<std::pair<UINT, LPARAM>> g_canvasMessages;
// Set only around the close press. Outside it the note added in CanvasProc is 0, because the
// pointer is null.
HWND g_rotationDialog = nullptr;
// Records XIM_ROTATE and XIM_ENDMOMENTARYTOOL with their lParam. After an end message it adds a
// WM_NULL entry whose lParam is 1 if g_rotationDialog is visible at that moment. Every message
// still goes to DefWindowProcA.
LRESULT CALLBACK CanvasProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == XIM_ROTATE || message == XIM_ENDMOMENTARYTOOL)
        g_canvasMessages.emplace_back(message, lParam);
    // The dialog is still up when the tool ends.
    if (message == XIM_ENDMOMENTARYTOOL)
        g_canvasMessages.emplace_back(WM_NULL, g_rotationDialog && IsWindowVisible(g_rotationDialog) ? 1 : 0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The second call's RegisterClassA fails because the class exists. Its result is not checked, so
// the window is created from the first registration.
HWND MakeCanvas() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CanvasProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LumTestRotationCanvas";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "LumTestRotationCanvas", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

using RotationDialogTest = ImageDialogTest;

// The first dialog starts hidden, with Left and 90 ticked and bold labels. Left negates the angle
// and Right keeps it positive, so Left with 270 sends -270. OK keeps the choices, so two presses
// at Right 180 send 180 twice. The untouched second dialog sends -90 only to its own canvas.
TEST_F(RotationDialogTest, EachPressSendsTheSignedAngleToItsOwnCanvasAndCloseEndsTheTool) {
    const HWND first = MakeCanvas(), second = MakeCanvas();
    const HWND dialog = CreateRotationToolDialog(first);
    const HWND other = CreateRotationToolDialog(second);
    ASSERT_NE(nullptr, dialog);
    ASSERT_NE(nullptr, other);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ("Rotation Tool", TextOf(dialog));
    EXPECT_TRUE(Checked(dialog, IDC_ROT_LEFT));
    EXPECT_TRUE(Checked(dialog, IDC_ROT_90));
    EXPECT_EQ(FW_BOLD, FontWeightOf(dialog, IDC_ROT_DIRECTION_LABEL));
    EXPECT_EQ(FW_BOLD, FontWeightOf(dialog, IDC_ROT_ANGLE_LABEL));

    g_canvasMessages.clear();
    Press(dialog, IDOK); // Left, 90
    SetCheckAndNotify(dialog, IDC_ROT_270, true);
    Press(dialog, IDOK);
    SetCheckAndNotify(dialog, IDC_ROT_RIGHT, true);
    SetCheckAndNotify(dialog, IDC_ROT_180, true);
    Press(dialog, IDOK);
    Press(dialog, IDOK);
    SetCheckAndNotify(dialog, IDC_ROT_90, true);
    Press(dialog, IDOK);
    const std::vector<std::pair<UINT, LPARAM>> expected = {
        {XIM_ROTATE, -90}, {XIM_ROTATE, -270}, {XIM_ROTATE, 180}, {XIM_ROTATE, 180}, {XIM_ROTATE, 90}};
    EXPECT_EQ(expected, g_canvasMessages);

    // The other canvas's dialog keeps its own choices and talks only to its canvas.
    g_canvasMessages.clear();
    Press(other, IDOK);
    ASSERT_EQ(1u, g_canvasMessages.size());
    EXPECT_EQ(-90, g_canvasMessages[0].second);

    // Close: the tool ends while the dialog is still up, then the dialog hides and keeps its choices.
    ShowWindow(dialog, SW_SHOWNA);
    g_rotationDialog = dialog;
    g_canvasMessages.clear();
    Press(dialog, IDCANCEL);
    g_rotationDialog = nullptr;
    // The end message comes first, and its WM_NULL note is 1: the dialog was still visible when
    // the tool ended, and only then hid.
    const std::vector<std::pair<UINT, LPARAM>> ended = {{XIM_ENDMOMENTARYTOOL, 0}, {WM_NULL, 1}};
    EXPECT_EQ(ended, g_canvasMessages);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(Checked(dialog, IDC_ROT_RIGHT));
    EXPECT_TRUE(Checked(dialog, IDC_ROT_90));
    // DestroyWindow is never called on the dialog itself, yet its handle must stop naming a window
    // once its canvas is gone.
    DestroyWindow(first);
    DestroyWindow(second);
    EXPECT_FALSE(IsWindow(dialog));
}

// Opens the Resize Image dialog with the given kind, depth and settings and runs the steps on it.
INT_PTR RunResize(CResizeImageDlg& resize, const std::vector<ModalDriver::Step>& steps) {
    // Steps run in order, one for each modal dialog the driver meets. After DoModal returns,
    // ClosedLeftover must be false.
    ModalDriver driver(steps);
    const INT_PTR result = resize.DoModal();
    EXPECT_FALSE(driver.ClosedLeftover());
    return result;
}

using ResizeDialogTest = ImageDialogTest;

// Width limits depend on kind: 1 to 256 for kinds 1 and 2, and 1 to 5000 for kind 0. Setting the
// text reports a complaint through Messages at once, before OK, while filling the fields at start
// reports nothing. After a complaint, OK leaves the dialog open and Cancel ends it, so the result
// tells which path ran.
TEST_F(ResizeDialogTest, SizesAreLimitedByKindAndReportedWhileTyping) {
    const struct {
        int kind;
        const char* typed;
        const char* complaint; // null: accepted
    } cases[] = {
        {1, "256", nullptr},
        {2, "257", "Please enter an integer between 1 and 256."},
        {0, "5000", nullptr},
        {0, "5001", "Please enter an integer between 1 and 5000."},
        {0, "0", "Please enter an integer between 1 and 5000."},
        {1, "x", "Please enter an integer."},
    };
    for (const auto& c : cases) {
        Messages().clear();
        CResizeImageDlg resize;
        resize.m_imageKind = c.kind;
        resize.m_newWidth = resize.m_newHeight = 16;
        std::vector<std::string> whileTyping;
        const INT_PTR result = RunResize(resize, {[&](HWND dialog) {
                                             EXPECT_TRUE(Messages().empty()) << "filling the fields is no typing";
                                             SetText(dialog, IDC_RESIZE_NEW_WIDTH, c.typed);
                                             whileTyping = Messages();
                                             Press(dialog, IDOK);
                                             if (c.complaint)
                                                 Press(dialog, IDCANCEL);
                                         }});
        EXPECT_EQ(c.complaint ? IDCANCEL : IDOK, result) << c.typed;
        EXPECT_EQ(c.complaint ? std::vector<std::string>{c.complaint} : std::vector<std::string>{}, whileTyping)
            << c.typed;
        if (!c.complaint) {
            EXPECT_EQ(atoi(c.typed), resize.m_newWidth);
        }
    }
}

// The Options button is enabled only with scaling on and a resample type other than 100, and not
// for kind 0 at 32 or 24 bits. Icons and cursors at 24 or 8 bits, and bitmaps at 4 bits, turn it
// on. The type combo follows m_scale alone. The title names the depth and the kind word.
TEST_F(ResizeDialogTest, OptionsButtonNeedsScalingInterpolationAndAnIndexedResult) {
    const struct {
        int kind, bits, scale, resample;
        bool enabled;
    } cases[] = {
        {0, 32, 1, 0, false}, {0, 24, 1, 0, false}, {1, 24, 1, 0, true},   {2, 8, 1, 1, true},
        {0, 4, 1, 0, true},   {0, 1, 0, 0, false},  {1, 8, 1, 100, false},
    };
    for (const auto& c : cases) {
        CResizeImageDlg resize;
        resize.m_imageKind = c.kind;
        resize.m_bitCount = c.bits;
        resize.m_scale = c.scale;
        resize.m_options.m_resampleType = static_cast<BYTE>(c.resample);
        resize.m_newWidth = resize.m_newHeight = 32;
        // enabled starts opposite to the expected value, so a step that never ran cannot pass the
        // check.
        bool enabled = !c.enabled, comboEnabled = false;
        std::string title, selected;
        RunResize(resize, {[&](HWND dialog) {
                      enabled = Enabled(dialog, IDC_RESIZE_OPTIONS);
                      comboEnabled = Enabled(dialog, IDC_RESIZE_TYPE);
                      title = TextOf(dialog);
                      selected = ItemText(dialog, IDC_RESIZE_TYPE);
                      Press(dialog, IDCANCEL);
                  }});
        EXPECT_EQ(c.enabled, enabled) << c.kind << " " << c.bits << " " << c.resample;
        EXPECT_EQ(c.scale != 0, comboEnabled);
        EXPECT_EQ(std::string("Resize Image [ ") + std::to_string(c.bits) + "-bit " + ImageKindWord(c.kind) + " ]",
                  title);
        EXPECT_EQ(ResizeTypeText(ResizeTypeIndexOf(c.resample)), selected);
    }
}

// In one run, Options turns on with Scale, off at combo index 2 and on again at index 1. Help is
// pressed before Options. The second step runs in the nested options dialog, whose type 0 and
// threshold 7 reach m_options on its OK. The third step then finds the resize combo showing type
// 0.
TEST_F(ResizeDialogTest, ScaleAndResizeTypeSwitchTheOptionsButtonAndOptionsComeBackFromTheirDialog) {
    CResizeImageDlg resize;
    resize.m_imageKind = 1;
    resize.m_bitCount = 8;
    resize.m_newWidth = resize.m_newHeight = 32;
    std::vector<bool> states;
    std::string optionsTitle, helpAfter;
    RunResize(resize, {[&](HWND dialog) {
                           states.push_back(Enabled(dialog, IDC_RESIZE_OPTIONS));
                           SetCheckAndNotify(dialog, IDC_RESIZE_SCALE, true);
                           states.push_back(Enabled(dialog, IDC_RESIZE_OPTIONS));
                           SelectAndNotify(dialog, IDC_RESIZE_TYPE, 2); // No Interpolation
                           states.push_back(Enabled(dialog, IDC_RESIZE_OPTIONS));
                           SelectAndNotify(dialog, IDC_RESIZE_TYPE, 1);
                           states.push_back(Enabled(dialog, IDC_RESIZE_OPTIONS));
                           Press(dialog, IDC_DLG_HELP);
                           Press(dialog, IDC_RESIZE_OPTIONS);
                       },
                       [&](HWND options) {
                           optionsTitle = TextOf(options);
                           SelectAndNotify(options, IDC_RSO_TYPE, 0);
                           SetText(options, IDC_RSO_THRESHOLD, "7");
                           Press(options, IDOK);
                       },
                       [&](HWND dialog) {
                           helpAfter = ItemText(dialog, IDC_RESIZE_TYPE);
                           Press(dialog, IDOK);
                       }});
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), states);
    EXPECT_EQ("Resize Options [ Resizing 8-bit icon ]", optionsTitle);
    EXPECT_EQ("Biliniar Resample", helpAfter);
    EXPECT_EQ(0, resize.m_options.m_resampleType);
    EXPECT_EQ(7, resize.m_options.m_opacityThreshold);
    EXPECT_EQ(1, resize.m_scale);
    EXPECT_EQ(std::vector<std::string>{HelpTopic("ChangeImgSize")}, Seen());
}

// Cancel leaves the app's resize width alone and creates no Settings key. OK saves width 40,
// height 20, scale on and resample type 1, which are read back through CSettingsStore. The
// current-size fields show the 48 by 24 passed to RunResizeImageDialog.
TEST_F(ResizeDialogTest, RunStoresTheChoicesOnOkOnly) {
    CResizeSettings before = m_app.GetResizeSettings();
    {
        ModalDriver driver({[](HWND dialog) {
            SetText(dialog, IDC_RESIZE_NEW_WIDTH, "40");
            Press(dialog, IDCANCEL);
        }});
        EXPECT_EQ(IDCANCEL, RunResizeImageDialog(nullptr, 32, 32, 32, 0));
    }
    EXPECT_EQ(before.m_width, m_app.GetResizeSettings().m_width);
    EXPECT_FALSE(RawKeyExists("Software\\Quillmere\\Lumadrel\\1.30\\Settings"));
    std::string current;
    {
        ModalDriver driver({[&](HWND dialog) {
            current = ItemText(dialog, IDC_RESIZE_CUR_WIDTH) + "x" + ItemText(dialog, IDC_RESIZE_CUR_HEIGHT);
            SetText(dialog, IDC_RESIZE_NEW_WIDTH, "40");
            SetText(dialog, IDC_RESIZE_NEW_HEIGHT, "20");
            SetCheckAndNotify(dialog, IDC_RESIZE_SCALE, true);
            SelectAndNotify(dialog, IDC_RESIZE_TYPE, 1);
            Press(dialog, IDOK);
        }});
        EXPECT_EQ(IDOK, RunResizeImageDialog(nullptr, 48, 24, 8, 1));
    }
    EXPECT_EQ("48x24", current);
    CEditorApp fresh; // reads the stored record
    CResizeSettings stored;
    CSettingsStore::LoadResizeOptions(stored);
    EXPECT_EQ(40, stored.m_width);
    EXPECT_EQ(20, stored.m_height);
    EXPECT_EQ(1, stored.m_scaleToFit);
    EXPECT_EQ(1, stored.m_options.m_resampleType);
}

// The options dialog on its own: opened in a mode and shown before the steps.
INT_PTR RunOptions(CResizeOptionsDlg& options, const std::vector<ModalDriver::Step>& steps) {
    // Same order and ClosedLeftover check as RunResize, for the options dialog run on its own.
    ModalDriver driver(steps);
    const INT_PTR result = options.DoModal();
    EXPECT_FALSE(driver.ClosedLeftover());
    return result;
}

using ResizeOptionsTest = ImageDialogTest;

// Mode 0 resizes, 1 creates and 2 pastes, and the mode picks the title. Only mode 0 shows the two
// explanation texts and the icon/cursor depth group text. Allow All is hidden only in mode 1. The
// threshold is off only when creating a bitmap. Every mode makes the swatch and keeps OK below the
// 8-bit group.
TEST_F(ResizeOptionsTest, ModesSetTitleVisibleTextsAndHeight) {
    const struct {
        int mode, kind, bits;
        const char* title;
        bool explained, thresholdEnabled, shorter;
    } cases[] = {
        {0, 1, 8, "Resize Options [ Resizing 8-bit icon ]", true, true, false},
        {1, 0, 8, "Create Options [ Bitmap ]", false, false, true},
        {1, 2, 8, "Create Options [ Cursor ]", false, true, true},
        {2, 0, 24, "Custom Paste Options [ Pasting into 24-bit bitmap ]", false, true, true},
    };
    // The first case, mode 0, sets fullHeight and the later ones must be shorter. Moving another
    // case first would compare its height against 0 and fail.
    int fullHeight = 0;
    for (const auto& c : cases) {
        CResizeOptionsDlg options;
        options.m_mode = c.mode;
        options.m_imageKind = c.kind;
        options.m_bitCount = c.bits;
        std::string title, depthGroup;
        bool explained = false, thresholdEnabled = false, allowVisible = false, swatchMade = false;
        int height = 0, okAboveGroup8 = 0;
        RunOptions(options, {[&](HWND dialog) {
                       title = TextOf(dialog);
                       explained = Visible(dialog, IDC_RSO_EXPLAIN1) && Visible(dialog, IDC_RSO_EXPLAIN2);
                       thresholdEnabled = Enabled(dialog, IDC_RSO_THRESHOLD);
                       allowVisible = Visible(dialog, IDC_RSO_ALLOW_ALL);
                       depthGroup = ItemText(dialog, IDC_RSO_DEPTH_GROUP);
                       swatchMade = options.m_swatch != nullptr;
                       RECT window = {}, ok = {}, group8 = {};
                       GetWindowRect(dialog, &window);
                       GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
                       GetWindowRect(GetDlgItem(dialog, IDC_RSO_GROUP8), &group8);
                       height = window.bottom - window.top;
                       okAboveGroup8 = ok.top - group8.bottom;
                       Press(dialog, IDCANCEL);
                   }});
        EXPECT_EQ(c.title, title);
        EXPECT_EQ(c.explained, explained) << c.title;
        EXPECT_EQ(c.thresholdEnabled, thresholdEnabled) << c.title;
        EXPECT_EQ(c.mode != 1, allowVisible) << c.title;
        EXPECT_TRUE(swatchMade);
        EXPECT_GT(okAboveGroup8, 0) << c.title << ": the buttons stay below the depth groups";
        EXPECT_EQ(c.mode == 0 ? "1, 4, 8, and 24-bit icons/cursors" : "1, 4, 8, and 24-bit images (from 32-bit image)",
                  depthGroup);
        if (c.mode == 0)
            fullHeight = height;
        else
            EXPECT_LT(height, fullHeight) << c.title;
    }
}

// For an 8-bit icon, resample type 100 disables all five controls. Type 1 enables all but 4-bit
// dithering, and ticking Allow All enables that one too.
TEST_F(ResizeOptionsTest, EnablingFollowsResampleTypeDepthAndAllowAll) {
    CResizeOptionsDlg options;
    options.m_imageKind = 1;
    options.m_bitCount = 8;
    options.m_options.m_resampleType = 100;
    std::vector<std::vector<bool>> states;
    const int ids[] = {IDC_RSO_RECALC8, IDC_RSO_DITHER8, IDC_RSO_DITHER4, IDC_RSO_BLEND, IDC_RSO_THRESHOLD};
    auto note = [&](HWND dialog) {
        std::vector<bool> row;
        for (int id : ids)
            row.push_back(Enabled(dialog, id));
        states.push_back(row);
    };
    RunOptions(options, {[&](HWND dialog) {
                   note(dialog);
                   SelectAndNotify(dialog, IDC_RSO_TYPE, 1);
                   note(dialog);
                   SetCheckAndNotify(dialog, IDC_RSO_ALLOW_ALL, true);
                   note(dialog);
                   Press(dialog, IDCANCEL);
               }});
    const std::vector<std::vector<bool>> expected = {
        {false, false, false, false, false}, {true, true, false, true, true}, {true, true, true, true, true}};
    EXPECT_EQ(expected, states);
}

// The swatch shows only while the blend combo holds index 6. Turning Blend on selects White Color
// with the swatch hidden, index 6 shows it, and index 2 hides it again. OK stores choice 6 and
// leaves the custom colour as it was.
TEST_F(ResizeOptionsTest, BlendChoicesShowTheSwatchOnlyForCustomColor) {
    CResizeOptionsDlg options;
    options.m_imageKind = 2;
    options.m_bitCount = 4;
    options.m_options.m_blendChoice = 0;
    options.m_options.m_customColor = RGB(1, 2, 3);
    bool noBlend = false, comboOff = false, whiteChosen = false, swatchForCustom = false, swatchHidden = false;
    RunOptions(options, {[&](HWND dialog) {
                   noBlend = Checked(dialog, IDC_RSO_NO_BLEND);
                   comboOff = !Enabled(dialog, IDC_RSO_BLEND_COLOR);
                   SetCheckAndNotify(dialog, IDC_RSO_BLEND, true);
                   whiteChosen = ItemText(dialog, IDC_RSO_BLEND_COLOR) == "White Color" &&
                                 Enabled(dialog, IDC_RSO_BLEND_COLOR) && !IsWindowVisible(options.m_swatch);
                   SelectAndNotify(dialog, IDC_RSO_BLEND_COLOR, 6);
                   swatchForCustom = IsWindowVisible(options.m_swatch) != FALSE;
                   SelectAndNotify(dialog, IDC_RSO_BLEND_COLOR, 2);
                   swatchHidden = !IsWindowVisible(options.m_swatch);
                   SelectAndNotify(dialog, IDC_RSO_BLEND_COLOR, 6);
                   Press(dialog, IDOK);
               }});
    EXPECT_TRUE(noBlend);
    EXPECT_TRUE(comboOff);
    EXPECT_TRUE(whiteChosen);
    EXPECT_TRUE(swatchForCustom);
    EXPECT_TRUE(swatchHidden);
    EXPECT_EQ(6, options.m_options.m_blendChoice);
    EXPECT_EQ(RGB(1, 2, 3), options.m_options.m_customColor);
}

// Reset puts the controls back to the defaults: Biliniar Resample, White Color, 128, and dithering
// as in a default CRecreateOptions. A threshold of 256 is refused with the 0 to 255 message and
// the dialog stays open. The second OK writes the controls into m_options, where the reset gives
// blend choice 1.
TEST_F(ResizeOptionsTest, OkWritesEveryFieldResetShowsDefaultsAndBadThresholdIsRefused) {
    CResizeOptionsDlg options;
    options.m_imageKind = 1;
    options.m_bitCount = 8;
    options.m_options.m_depth4 = CDepthOptions(1, 0);
    options.m_options.m_depth1 = CDepthOptions(1, 0);
    options.m_options.m_blendChoice = 3;
    options.m_options.m_opacityThreshold = 9;
    std::string type, blend, threshold;
    bool dither4 = false, dither1 = false;
    RunOptions(options, {[&](HWND dialog) {
                   Press(dialog, IDC_RSO_RESET);
                   type = ItemText(dialog, IDC_RSO_TYPE);
                   blend = ItemText(dialog, IDC_RSO_BLEND_COLOR);
                   threshold = ItemText(dialog, IDC_RSO_THRESHOLD);
                   dither4 = Checked(dialog, IDC_RSO_DITHER4);
                   dither1 = Checked(dialog, IDC_RSO_DITHER1);
                   SetText(dialog, IDC_RSO_THRESHOLD, "256");
                   Press(dialog, IDOK); // refused
                   SetText(dialog, IDC_RSO_THRESHOLD, "40");
                   SetCheckAndNotify(dialog, IDC_RSO_DITHER8, true);
                   SetCheckAndNotify(dialog, IDC_RSO_RECALC8, false);
                   Press(dialog, IDC_DLG_HELP);
                   Press(dialog, IDOK);
               }});
    // The expected dithering ticks come from a default-built CRecreateOptions, so they follow any
    // change to those defaults.
    const CRecreateOptions defaults;
    EXPECT_EQ("Biliniar Resample", type);
    EXPECT_EQ("White Color", blend);
    EXPECT_EQ("128", threshold);
    EXPECT_EQ(defaults.m_depth4.m_applyDithering != 0, dither4);
    EXPECT_EQ(defaults.m_depth1.m_applyDithering != 0, dither1);
    EXPECT_EQ(std::vector<std::string>{"Please enter an integer between 0 and 255."}, Messages());
    EXPECT_EQ(std::vector<std::string>{HelpTopic("ResizeOptions")}, Seen());
    EXPECT_EQ(40, options.m_options.m_opacityThreshold);
    EXPECT_EQ(1, options.m_options.m_depth8.m_applyDithering);
    EXPECT_EQ(0, options.m_options.m_depth8.m_recalculatePalette);
    EXPECT_EQ(0, options.m_options.m_depth4.m_recalculatePalette);
    EXPECT_EQ(0, options.m_options.m_depth1.m_recalculatePalette);
    EXPECT_EQ(1, options.m_options.m_blendChoice);
}

} // namespace
