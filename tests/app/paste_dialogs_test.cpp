/*
 * Tests for the paste-options and palette-preference dialogs. Each case drives a dialog modally
 * through steps, then compares enabled controls, titles and returned values. Cases that close with
 * OK read back what the settings store wrote.
 */
#include "app/dialogs/PasteOptionsDlg.h"
#include "app/SettingsStore.h"
#include "resources/ResourceIds.h"

#include "tests/app/ImageDialogsFixture.h"

using namespace imagedlg;

namespace {

// A key name distinct from other test files keeps their stored settings apart.
const ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-h31-PasteDialogs"));

// Path of the stored paste settings, read directly to show that a cancelled dialog wrote nothing.
const char kPasteKey[] = "Software\\Quillmere\\Lumadrel\\1.30\\Settings";

using PasteDialogTest = ImageDialogTest;

// An icon 300x300 clip does not fit: resize is off and scale on, and mode 1 wins over stored 4. A
// same-size clip offers neither choice. Fitting clips keep the stored modes 3 and 4. OK writes the
// chosen mode back.
TEST_F(PasteDialogTest, ScalingChoicesFollowSizesFitAndTheStoredMode) {
    const struct {
        const char* name;
        int kind;
        BYTE fits;
        unsigned clipWidth, clipHeight;
        int storedMode;
        bool resizeOn, scaleOn;
        int answer;
    } cases[] = {
        {"too large for an icon", 1, 0, 300, 300, 4, false, true, 1},
        {"same size", 0, 1, 32, 32, 3, false, false, 1},
        {"stored scale", 0, 1, 64, 16, 3, true, true, 3},
        {"stored resize", 2, 1, 48, 48, 4, true, true, 4},
    };
    for (const auto& c : cases) {
        // Cleaning per case means the settings read back can only have come from this case's OK.
        ProductKeyGuard::Clean();
        CPasteSettings stored;
        stored.m_pasteMode = c.storedMode;
        m_app.SetPasteSettings(stored);
        CPasteOptionsDlg paste;
        paste.m_imageKind = c.kind;
        paste.m_fits = c.fits;
        paste.m_bitCount = 8;
        paste.m_currentWidth = paste.m_currentHeight = 32;
        paste.m_clipboardWidth = c.clipWidth;
        paste.m_clipboardHeight = c.clipHeight;
        bool resizeOn = false, scaleOn = false;
        ModalDriver driver({[&](HWND d) {
            resizeOn = Enabled(d, IDC_PASTE_RESIZE_CURRENT);
            scaleOn = Enabled(d, IDC_PASTE_SCALE);
            Press(d, IDOK);
        }});
        EXPECT_EQ(IDOK, paste.DoModal());
        EXPECT_EQ(c.resizeOn, resizeOn) << c.name;
        EXPECT_EQ(c.scaleOn, scaleOn) << c.name;
        EXPECT_EQ(c.answer, paste.GetPasteMode()) << c.name;
        CPasteSettings written;
        ASSERT_TRUE(CSettingsStore::LoadPasteOptions(written)) << c.name;
        EXPECT_EQ(c.answer, written.m_pasteMode) << c.name;
    }
}

// For a 32-bit target, the options button is enabled only after the scale choice. Values set in
// the options window stay on the object. Cancelling the main dialog stores nothing.
TEST_F(PasteDialogTest, OptionsOfA32BitImageNeedTheScaleChoiceAndCancelStoresNothing) {
    CPasteOptionsDlg paste;
    paste.m_bitCount = 32;
    paste.m_currentWidth = paste.m_currentHeight = 16;
    paste.m_clipboardWidth = paste.m_clipboardHeight = 24;
    std::vector<bool> states;
    std::string title, optionsTitle;
    bool typeEnabled = false;
    ModalDriver driver({[&](HWND d) {
                            title = TextOf(d);
                            states.push_back(Enabled(d, IDC_PASTE_OPTIONS));
                            // The scale radio is ticked within the unscaled..resize-current range,
                            // then pressed so the dialog updates the options button.
                            CheckRadioButton(d, IDC_PASTE_UNSCALED, IDC_PASTE_RESIZE_CURRENT, IDC_PASTE_SCALE);
                            Press(d, IDC_PASTE_SCALE);
                            states.push_back(Enabled(d, IDC_PASTE_OPTIONS));
                            Press(d, IDC_DLG_HELP);
                            Press(d, IDC_PASTE_OPTIONS);
                        },
                        [&](HWND options) {
                            optionsTitle = TextOf(options);
                            typeEnabled = Enabled(options, IDC_RSO_TYPE);
                            SetText(options, IDC_RSO_THRESHOLD, "12");
                            Press(options, IDOK);
                        },
                        [&](HWND d) { Press(d, IDCANCEL); }});
    EXPECT_EQ(IDCANCEL, paste.DoModal());
    EXPECT_EQ("Paste With Options [ Pasting into 32-bit bitmap ]", title);
    EXPECT_EQ((std::vector<bool>{false, true}), states);
    EXPECT_EQ("Custom Paste Options [ Pasting into 32-bit bitmap ]", optionsTitle);
    EXPECT_TRUE(typeEnabled) << "scaling resamples";
    // The threshold accepted by the options window stays in m_settings even though the main dialog
    // was then cancelled.
    EXPECT_EQ(12, paste.m_settings.m_options.m_opacityThreshold);
    EXPECT_EQ(std::vector<std::string>{HelpTopic("PasteOptions")}, Seen());
    EXPECT_FALSE(RawKeyExists(kPasteKey));
}

// Title and text follow the depth: 1, 4 and 8 bits give 2, 16 and 256 colours. The stored choice
// is 1 only when keep and remember are both ticked, and prompt is 0 only with no-prompt.
// m_paletteChoice always follows the keep button.
TEST_F(PasteDialogTest, PalettePreferencesTextByDepthAndChoiceOnlyWhenRemembered) {
    const struct {
        BYTE bits;
        const char* title;
        bool remember, keep, noPrompt;
        BYTE choice, prompt;
    } cases[] = {
        {1, "Palette Preferences - 2-color image", true, true, true, 1, 0},
        {4, "Palette Preferences - 16-color image", false, true, false, 0, 1},
        {8, "Palette Preferences - 256-color image", true, false, false, 0, 1},
    };
    for (const auto& c : cases) {
        CPastePaletteDlg palette;
        palette.m_bitCount = c.bits;
        std::string title, text;
        bool defaults = false;
        ModalDriver driver({[&](HWND d) {
            title = TextOf(d);
            text = ItemText(d, IDC_PALPREF_TEXT);
            defaults = Checked(d, IDC_PALPREF_RECALCULATE) && !Checked(d, IDC_PALPREF_REMEMBER) &&
                       !Checked(d, IDC_PALPREF_NO_PROMPT);
            if (c.keep)
                CheckRadioButton(d, IDC_PALPREF_RECALCULATE, IDC_PALPREF_KEEP, IDC_PALPREF_KEEP);
            SetCheckAndNotify(d, IDC_PALPREF_REMEMBER, c.remember);
            SetCheckAndNotify(d, IDC_PALPREF_NO_PROMPT, c.noPrompt);
            Press(d, IDOK);
        }});
        EXPECT_EQ(IDOK, palette.DoModal());
        EXPECT_EQ(c.title, title);
        EXPECT_NE(std::string::npos, text.find(c.bits == 1 ? "(1-bit)" : c.bits == 4 ? "(4-bit)" : "(8-bit)"));
        EXPECT_TRUE(defaults);
        EXPECT_EQ(c.choice, palette.m_result.m_paletteChoice) << c.title;
        EXPECT_EQ(c.prompt, palette.m_result.m_prompt) << c.title;
        EXPECT_EQ(c.keep ? 1 : 0, palette.m_paletteChoice);
    }
}

} // namespace
