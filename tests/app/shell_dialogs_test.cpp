/*
 * These tests drive the application's shell dialogs: the about box, numbered warnings, the options
 * sheet with its general and palette pages, the tools bench and the palette options dialog. Each
 * test gives ModalDriver one step per modal window it expects, in order, so the dialog and any
 * question box that follows are scripted and closed. Help and shell-open hooks route requests into
 * g_seen, so what would be launched is checked as text. The global ProductKeyGuard and the
 * fixture's Clean calls start each test from an empty settings key, and results are read back
 * through CSettingsStore or raw registry values.
 */
#include "app/dialogs/AboutDlg.h"
#include "app/EditorApp.h"
#include "app/HelpLauncher.h"
#include "app/MainFrame.h"
#include "app/dialogs/DialogSupport.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/PaletteOptionsDlg.h"
#include "app/dialogs/TestToolsDlg.h"
#include "app/SettingsStore.h"
#include "app/dialogs/WarningDlg.h"
#include "resources/ResourceIds.h"

#include "tests/app/ModalDriver.h"
#include "tests/app/ProductKeyGuard.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adding the environment at static initialisation makes gtest run the guard around the whole test
// program. The pointer is kept only so the call is made.
const ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-h23-ShellDialogs"));

// The warning dialog stores its choices under this key, one value per warning number; the tests
// read value "2".
const std::string kWarnKey = "Software\\Quillmere\\Lumadrel\\1.30\\Settings\\WarnDlg";

// g_seen collects every help topic, shell-open target or message text the hooks report. Tests
// clear it just before the action they check.
std::vector<std::string> g_seen;
void Note(const std::string& text) { g_seen.push_back(text); }

// The expected help request is the help file in the program's module folder combined with the
// named help window.
std::string HelpTopic(const char* window) {
    return HelpTopicPath(CEditorApp::GetModuleFolder() + "\\" + HelpFileName(), window);
}

// MapWindowPoints treats the RECT as two POINTs, so both corners move from screen to dialog client
// coordinates.
RECT ClientRectOf(HWND dialog, HWND control) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// If WM_GETFONT returns no font, GetObjectA fails and the zeroed LOGFONT is returned.
LOGFONTA FontOf(HWND control) {
    LOGFONTA font = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font;
}

// Every test starts without settings and associations, with the program's resources and watched help and
// web requests.
class ShellDialogsTest : public ::testing::Test {
  protected:
    // The registry is cleaned before SetRegistryKeys and LoadSettings so the application starts
    // each test on default settings. The resource module is set first so dialogs load the
    // program's own templates and strings.
    void SetUp() override {
        ASSERT_NE(nullptr, m_resources.get());
        ProductKeyGuard::Clean();
        m_app.m_resourceModule = m_resources.get();
        m_app.SetRegistryKeys();
        m_app.LoadSettings();
        g_seen.clear();
        SetHelpDisplayHook(Note);
        SetShellOpenHook(Note);
    }
    void TearDown() override {
        SetHelpDisplayHook(nullptr);
        SetShellOpenHook(nullptr);
        ProductKeyGuard::Clean();
    }

    // This reads from the store, not from m_app, so it shows what was actually written.
    static CGeneralSettings StoredGeneral() {
        CGeneralSettings settings;
        CSettingsStore::LoadGeneral(settings);
        return settings;
    }

    ProgramResources m_resources;
    CEditorApp m_app;
};

TEST_F(ShellDialogsTest, AboutBoxShowsNameVersionAndPicturesAndItsBannerOpensTheWebPage) {
    std::string product, version;
    LOGFONTA productFont = {}, linkFont = {};
    bool bannerSpansWindow = false, logoCentred = false, picturesSet = false, bannerCoversStrip = false;
    std::vector<std::string> clicks;
    ModalDriver driver({[&](HWND dialog) {
        product = TextOf(GetDlgItem(dialog, IDC_ABOUT_PRODUCT));
        version = TextOf(GetDlgItem(dialog, IDC_ABOUT_VERSION));
        productFont = FontOf(GetDlgItem(dialog, IDC_ABOUT_PRODUCT));
        linkFont = FontOf(GetDlgItem(dialog, IDC_ABOUT_WEB));
        RECT window = {};
        GetWindowRect(dialog, &window);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&window), 2);
        const RECT banner = ClientRectOf(dialog, GetDlgItem(dialog, IDC_ABOUT_BANNER));
        const RECT logo = ClientRectOf(dialog, GetDlgItem(dialog, IDC_ABOUT_LOGO));
        bannerSpansWindow = banner.left == window.left && banner.right == window.right;
        // Sums are compared instead of midpoints to avoid halving. For example, a logo spanning
        // 100..300 in a window spanning 0..401 gives |400 - 401| = 1, which counts as centred.
        logoCentred = abs((logo.left + logo.right) - (window.left + window.right)) <= 1;
        picturesSet = SendDlgItemMessageA(dialog, IDC_ABOUT_BANNER, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0 &&
                      SendDlgItemMessageA(dialog, IDC_ABOUT_LOGO, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
        // The picture is drawn at its own size: narrower than the stretched strip, it leaves a bare end.
        BITMAP picture = {};
        GetObjectA(reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(dialog, IDC_ABOUT_BANNER, STM_GETIMAGE, IMAGE_BITMAP, 0)),
                   sizeof(picture), &picture);
        bannerCoversStrip = picture.bmWidth >= banner.right - banner.left;
        // A click beside the links does nothing; one on the banner and one on the address open the page.
        const RECT web = ClientRectOf(dialog, GetDlgItem(dialog, IDC_ABOUT_WEB));
        const RECT ok = ClientRectOf(dialog, GetDlgItem(dialog, IDOK));
        for (const RECT& rect : {ok, banner, web}) {
            // The click goes to the midpoint of each rectangle: OK first, where nothing may open,
            // then the banner, then the address. The down/up pair is sent to the dialog itself, so
            // its own hit testing decides.
            const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageA(dialog, WM_LBUTTONUP, 0, at);
            // Only the last request per click is kept, or "" when there was none, and clearing
            // afterwards keeps each click judged on its own.
            clicks.push_back(g_seen.empty() ? "" : g_seen.back());
            g_seen.clear();
        }
        Press(dialog, IDOK);
    }});
    // The about box is reached through the application's command routing; OnCmdMsg returns true
    // when the command is handled.
    ASSERT_TRUE(m_app.OnCmdMsg(ID_APP_ABOUT, nullptr));
    EXPECT_FALSE(driver.ClosedLeftover());
    ASSERT_EQ(1u, driver.StepsRun());
    EXPECT_EQ("Quillmere Lumadrel", product);
    EXPECT_EQ("Version 1.30", version);
    EXPECT_TRUE(bannerCoversStrip);
    EXPECT_EQ(FW_BOLD, productFont.lfWeight);
    EXPECT_EQ(FW_NORMAL, linkFont.lfWeight);
    EXPECT_TRUE(linkFont.lfUnderline);
    EXPECT_TRUE(bannerSpansWindow);
    EXPECT_TRUE(logoCentred);
    EXPECT_TRUE(picturesSet);
    EXPECT_EQ((std::vector<std::string>{"", WebPageAddress(), WebPageAddress()}), clicks);
}

TEST_F(ShellDialogsTest, WarningShowsTheTextAndIconOfItsNumber) {
    // System icons loaded with a null instance are shared handles, so they compare equal to the
    // handle the dialog shows.
    const HICON information = LoadIconA(nullptr, IDI_ASTERISK);
    const HICON exclamation = LoadIconA(nullptr, IDI_EXCLAMATION);
    // An unknown number such as 7 shows placeholder text with no icon and uses the Main help
    // window.
    const struct {
        int number;
        std::string text;
        HICON icon;
        const char* help;
    } cases[] = {
        {1, "Current version of Lumadrel opens .PNG, JPG, and .JPEG files as new .BMP files!", information, "Main"},
        {2,
         "Regular Pasting is performed based on default options.\nTo perform Custom Pasting, which is based on "
         "custom options,  on the Edit menu,  click \" Paste with Options \", or press Ctrl+Shift+V.",
         information, "PasteOptions"},
        {3,
         "Background Color is used to indicate which color in the pasted image has to be transparent. You can "
         "change it anytime after pasting.",
         exclamation, "PasteOptions"},
        {7, "Text", nullptr, "Main"},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        std::string caption, text;
        HICON icon = nullptr;
        CWarningDlg warning;
        warning.m_warningNumber = c.number;
        ModalDriver driver({[&](HWND dialog) {
            caption = TextOf(dialog);
            text = TextOf(GetDlgItem(dialog, IDC_WARN_TEXT));
            icon = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, IDC_WARN_ICON, STM_GETICON, 0, 0));
            // Help is pressed before OK so each warning produces exactly one help request.
            Press(dialog, IDC_DLG_HELP);
            Press(dialog, IDOK);
        }});
        warning.DoModal();
        EXPECT_EQ("Lumadrel", caption) << c.number;
        EXPECT_EQ(c.text, text) << c.number;
        EXPECT_EQ(c.icon, icon) << c.number;
        EXPECT_EQ(std::vector<std::string>{HelpTopic(c.help)}, g_seen) << c.number;
    }
}

TEST_F(ShellDialogsTest, WarningRemembersTheFinalStateOfAClickedBoxOnly) {
    const struct {
        const char* name;
        std::vector<bool> clicks; // check box states clicked, in order
        int closeWith;
        RawValue expected;
    } cases[] = {
        {"untouched", {}, IDOK, RawValue{}},
        {"ticked, Escape", {true}, IDCANCEL, RawValue{REG_BINARY, {0}}},
        {"ticked and unticked", {true, false}, IDOK, RawValue{REG_BINARY, {1}}},
    };
    // The stored byte is 0 for a box left ticked and 1 for one left unticked, and nothing is
    // written when the box was never clicked. Escape still stores the final state.
    for (const auto& c : cases) {
        ProductKeyGuard::Clean();
        CWarningDlg warning;
        warning.m_warningNumber = 2;
        ModalDriver driver({[&](HWND dialog) {
            for (bool state : c.clicks)
                SetCheckAndNotify(dialog, IDC_WARN_NOT_AGAIN, state);
            Press(dialog, c.closeWith);
        }});
        // The dialog returns IDCANCEL whether it is closed with OK or Escape.
        EXPECT_EQ(IDCANCEL, warning.DoModal()) << c.name;
        const RawValue stored = GetRaw(kWarnKey, "2");
        EXPECT_EQ(c.expected.missing(), stored.missing()) << c.name;
        if (!c.expected.missing()) {
            EXPECT_EQ(c.expected.data, stored.data) << c.name;
        }
    }
    // What was stored decides whether the notice comes again.
    CEditorApp fresh;
    EXPECT_TRUE(fresh.ShouldShowNotice(2));
    EXPECT_TRUE(fresh.ShouldShowNotice(1));
}

TEST_F(ShellDialogsTest, F1InADialogOpensItsHelpWindow) {
    CWarningDlg warning;
    warning.m_warningNumber = 3;
    ModalDriver driver({[&](HWND dialog) {
                            // Through the modal loop, as a key press arrives.
                            PostMessageA(GetDlgItem(dialog, IDC_WARN_NOT_AGAIN), WM_KEYDOWN, VK_F1, 0);
                        },
                        [&](HWND dialog) { Press(dialog, IDOK); }});
    warning.DoModal();
    // Warning 3's help window is PasteOptions, matching the table in the warning test.
    EXPECT_EQ(std::vector<std::string>{HelpTopic("PasteOptions")}, g_seen);
}

TEST_F(ShellDialogsTest, OptionsOpenOnTheRequestedPageAndOkWithoutChangesWritesNothing) {
    for (int page : {0, 1}) {
        COptionsDlg options;
        options.m_initialPage = page;
        int active = -1;
        bool generalMade = false, paletteShown = false;
        ModalDriver driver({[&](HWND dialog) {
            active = options.ActivePage();
            generalMade = options.m_generalPage.m_hWnd != nullptr;
            paletteShown = options.m_palettePage.m_hWnd && IsWindowVisible(options.m_palettePage.m_hWnd);
            Press(dialog, IDC_DLG_HELP);
            Press(dialog, IDOK);
        }});
        g_seen.clear();
        EXPECT_EQ(IDOK, options.DoModal());
        EXPECT_EQ(page, active);
        EXPECT_EQ(page == 0, generalMade) << "a page is made when first shown";
        EXPECT_EQ(page == 1, paletteShown);
        EXPECT_EQ(std::vector<std::string>{HelpTopic(page ? "PaletteOptions" : "GeneralOptions")}, g_seen);
    }
    // Neither OK press writes anything, so the settings key is never created.
    EXPECT_FALSE(RawKeyExists("Software\\Quillmere\\Lumadrel\\1.30\\Settings"));
}

TEST_F(ShellDialogsTest, NoStartUpImageIsStoredAsMinusOneAndShownAsBitmapUnchecked) {
    {
        COptionsDlg options;
        ModalDriver driver({[&](HWND dialog) {
            // The check box belongs to the page window, not the sheet, so it is set and notified
            // there.
            SetCheckAndNotify(options.m_generalPage.m_hWnd, IDC_OPT_CREATE_NEW, false);
            Press(dialog, IDOK);
        }});
        EXPECT_EQ(IDOK, options.DoModal());
    }
    EXPECT_EQ(-1, StoredGeneral().m_startupImageType);
    EXPECT_EQ(-1, m_app.GetGeneralSettings().m_startupImageType);

    COptionsDlg again;
    LRESULT type = -2;
    bool checked = true, enabled = true;
    ModalDriver driver({[&](HWND dialog) {
        const HWND page = again.m_generalPage.m_hWnd;
        type = SendDlgItemMessageA(page, IDC_OPT_NEW_TYPE, CB_GETCURSEL, 0, 0);
        checked = IsDlgButtonChecked(page, IDC_OPT_CREATE_NEW) == BST_CHECKED;
        enabled = IsWindowEnabled(GetDlgItem(page, IDC_OPT_NEW_TYPE)) != FALSE;
        Press(dialog, IDCANCEL);
    }});
    EXPECT_EQ(IDCANCEL, again.DoModal());
    // A stored -1 is shown as index 0 in the type list, with the check box cleared and the list
    // disabled.
    EXPECT_EQ(0, type);
    EXPECT_FALSE(checked);
    EXPECT_FALSE(enabled);
}

TEST_F(ShellDialogsTest, UnchangedPagesKeepAnOutOfRangeStartUpType) {
    CGeneralSettings odd;
    // Both values lie outside what the page can show. Because the page is left unchanged, OK keeps
    // the stored 5 and 42 instead of writing what is displayed.
    odd.m_startupImageType = 5;
    odd.m_iconZoom = 42;
    m_app.SetGeneralSettings(odd);
    COptionsDlg options;
    LRESULT zoom = -2;
    ModalDriver driver({[&](HWND dialog) {
        zoom = SendDlgItemMessageA(options.m_generalPage.m_hWnd, IDC_OPT_ZOOM_ICO, CB_GETCURSEL, 0, 0);
        Press(dialog, IDOK);
    }});
    EXPECT_EQ(IDOK, options.DoModal());
    EXPECT_EQ(0, zoom) << "a zoom outside 1..10 shows 100";
    EXPECT_EQ(5, StoredGeneral().m_startupImageType);
    EXPECT_EQ(42, StoredGeneral().m_iconZoom);
}

TEST_F(ShellDialogsTest, ResetDefaultsStoresTheDefaultsAndRemovesTheAssociations) {
    CGeneralSettings custom;
    custom.m_startupImageType = 2;
    custom.m_bitmapZoom = 4;
    custom.m_associateBmp = 1;
    custom.m_associateCur = 1;
    m_app.SetGeneralSettings(custom);
    // SetGeneralSettings with the association flags set has already registered .bmp and .cur
    // before the dialog opens.
    ASSERT_TRUE(CSettingsStore::IsFileAssociated(".bmp"));
    ASSERT_TRUE(CSettingsStore::IsFileAssociated(".cur"));

    COptionsDlg options;
    bool shownBmp = false, shownIco = true;
    ModalDriver driver({[&](HWND dialog) {
        shownBmp = IsDlgButtonChecked(options.m_generalPage.m_hWnd, IDC_OPT_ASSOC_BMP) == BST_CHECKED;
        shownIco = IsDlgButtonChecked(options.m_generalPage.m_hWnd, IDC_OPT_ASSOC_ICO) == BST_CHECKED;
        Press(dialog, IDC_OPT_RESET);
        Press(dialog, IDOK);
    }});
    EXPECT_EQ(IDOK, options.DoModal());
    EXPECT_TRUE(shownBmp);
    EXPECT_FALSE(shownIco);
    const CGeneralSettings stored = StoredGeneral();
    // Reset's defaults as stored: start-up type 1, bitmap zoom 1, icon and cursor zoom 9. All
    // three associations checked by ProductKeyGuard::Extension are removed.
    EXPECT_EQ(1, stored.m_startupImageType);
    EXPECT_EQ(1, stored.m_bitmapZoom);
    EXPECT_EQ(9, stored.m_iconZoom);
    EXPECT_EQ(9, stored.m_cursorZoom);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(CSettingsStore::IsFileAssociated(ProductKeyGuard::Extension(i))) << i;
}

TEST_F(ShellDialogsTest, CancelAfterAChangeAsksAndStoresOnlyOnYes) {
    const struct {
        int answer;
        INT_PTR result;
        int storedZoom;
    } cases[] = {{IDNO, IDCANCEL, 9}, {IDYES, IDOK, 10}};
    for (const auto& c : cases) {
        ProductKeyGuard::Clean();
        m_app.LoadSettings();
        COptionsDlg options;
        std::string question;
        ModalDriver driver({[&](HWND dialog) {
                                SelectAndNotify(options.m_generalPage.m_hWnd, IDC_OPT_ZOOM_ICO, 9);
                                Press(dialog, IDCANCEL);
                            },
                            [&](HWND box) {
                                question = TextOf(GetDlgItem(box, 0xFFFF));
                                Press(box, c.answer);
                            }});
        EXPECT_EQ(c.result, options.DoModal()) << c.answer;
        EXPECT_EQ(2u, driver.StepsRun());
        EXPECT_EQ("The options have been modified. Do you want to save it?", question);
        EXPECT_EQ(c.storedZoom, StoredGeneral().m_iconZoom) << c.answer;
    }
}

TEST_F(ShellDialogsTest, CancellingTheQuestionKeepsTheDialogOpen) {
    COptionsDlg options;
    bool stillOpen = false;
    ModalDriver driver({[&](HWND dialog) {
                            SetCheckAndNotify(options.m_generalPage.m_hWnd, IDC_OPT_ASSOC_ICO, true);
                            Press(dialog, IDCANCEL);
                        },
                        [&](HWND box) { Press(box, IDCANCEL); },
                        [&](HWND dialog) {
                            // Cancelling the question returns to the same sheet, so the third step
                            // still receives the options window.
                            stillOpen = dialog == options.m_hWnd;
                            // Nothing changed on the palette page: only one question.
                            SetCheckAndNotify(options.m_generalPage.m_hWnd, IDC_OPT_ASSOC_ICO, false);
                            Press(dialog, IDOK);
                        }});
    EXPECT_EQ(IDOK, options.DoModal());
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(CSettingsStore::IsFileAssociated(".ico"));
}

TEST_F(ShellDialogsTest, PalettePageStoresTheChosenApplyType) {
    COptionsDlg options;
    options.m_initialPage = 1;
    bool nearestShown = false;
    ModalDriver driver({[&](HWND dialog) {
        const HWND page = options.m_palettePage.m_hWnd;
        nearestShown = IsDlgButtonChecked(page, IDC_OPT_PAL_NEAREST) == BST_CHECKED;
        // CheckDlgButton sends no notification, so only the dither click marks the page as
        // changed; dither is stored as apply type 2.
        CheckDlgButton(page, IDC_OPT_PAL_NEAREST, BST_UNCHECKED);
        SetCheckAndNotify(page, IDC_OPT_PAL_DITHER, true);
        Press(dialog, IDOK);
    }});
    EXPECT_EQ(IDOK, options.DoModal());
    EXPECT_TRUE(nearestShown);
    CPaletteSettings stored;
    CSettingsStore::LoadPaletteApplyType(stored);
    EXPECT_EQ(2, stored.m_applyType);
    EXPECT_EQ(2, m_app.GetPaletteOptions().m_applyType);
}

TEST_F(ShellDialogsTest, OptionsCommandsOpenTheirPages) {
    // The main frame's Palette Options needs its colour box: the tool-box tests run it.
    const struct {
        CCmdTarget* target;
        UINT command;
        int shownControl;
    } cases[] = {{&m_app, ID_OPTIONS, IDC_OPT_CREATE_NEW}};
    for (const auto& c : cases) {
        bool shown = false;
        ModalDriver driver({[&](HWND dialog) {
            // Property sheet pages are dialog-class ("#32770") children of the sheet, so the loop
            // looks for a visible page holding the control.
            for (HWND page = FindWindowExA(dialog, nullptr, "#32770", nullptr); page;
                 page = FindWindowExA(dialog, page, "#32770", nullptr)) {
                if (IsWindowVisible(page) && GetDlgItem(page, c.shownControl))
                    shown = true;
            }
            Press(dialog, IDCANCEL);
        }});
        EXPECT_TRUE(c.target->OnCmdMsg(c.command, nullptr)) << c.command;
        EXPECT_EQ(1u, driver.StepsRun()) << c.command;
        EXPECT_TRUE(shown) << c.command;
    }
}

TEST_F(ShellDialogsTest, ControlsTakeTheirTipsFromTheStringTableOnce) {
    COptionsDlg options;
    std::string createTip;
    LRESULT pageTools = -1, dialogTools = -1;
    ModalDriver driver({[&](HWND dialog) {
        const HWND page = options.m_generalPage.m_hWnd;
        char text[256] = {};
        TOOLINFOA info = {};
        info.cbSize = sizeof(info);
        info.hwnd = page;
        info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(page, IDC_OPT_CREATE_NEW));
        info.lpszText = text;
        // A tool is identified by its owner window and control handle, so hwnd and uId must match
        // how the page registered the check box.
        SendMessageA(options.m_generalPage.GetToolTip(), TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
        createTip = text;
        pageTools = SendMessageA(options.m_generalPage.GetToolTip(), TTM_GETTOOLCOUNT, 0, 0);
        dialogTools = SendMessageA(options.GetToolTip(), TTM_GETTOOLCOUNT, 0, 0);
        Press(dialog, IDCANCEL);
    }});
    options.DoModal();
    EXPECT_EQ("Create a new image when Lumadrel starts", createTip);
    EXPECT_EQ(5, pageTools); // the check box, the type box and the three associations
    EXPECT_EQ(0, dialogTools) << "the page's controls are not the dialog's";
}

} // namespace

TEST_F(ShellDialogsTest, ToolsBenchShowsItsButtonsAndOneSliderAndOnlyTestAnswers) {
    // Every dialog message is recorded in g_seen and answered IDOK, so the test never blocks on a
    // message box.
    SetDialogMessageHook([](HWND, const std::string& text, UINT) {
        g_seen.push_back(text);
        return IDOK;
    });
    std::string caption;
    std::vector<std::string> buttonTexts;
    int sliders = 0;
    std::vector<std::string> afterOthers, afterTest;
    ModalDriver driver({[&](HWND dialog) {
        caption = TextOf(dialog);
        // The button ids form a contiguous range, and ids with no control are skipped; 18 buttons
        // are expected.
        for (int id = IDC_TOOLS_GRID; id <= IDC_TOOLS_AND_MASK; ++id) {
            if (GetDlgItem(dialog, id))
                buttonTexts.push_back(TextOf(GetDlgItem(dialog, id)));
        }
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[32] = {};
            GetClassNameA(child, name, sizeof(name));
            // Only children of the slider class that carry the slider id are counted.
            if (lstrcmpA(name, "XSliderControl") == 0 && GetDlgCtrlID(child) == IDC_TOOLS_SLIDER)
                ++sliders;
        }
        // No editor window is made here: the editor's buttons find nothing to act on.
        for (int id = IDC_TOOLS_GRID; id <= IDC_TOOLS_AND_MASK; ++id)
            Press(dialog, id);
        afterOthers = g_seen;
        // Of all the buttons, only Test shows a message, with the text "test1".
        Press(dialog, IDC_TOOLS_TEST);
        afterTest = g_seen;
        Press(dialog, IDCANCEL);
    }});
    CTestToolsDlg dialog;
    dialog.DoModal();
    SetDialogMessageHook(nullptr);
    EXPECT_FALSE(driver.ClosedLeftover());
    EXPECT_EQ("Tools", caption);
    EXPECT_EQ((std::vector<std::string>{"Grid", "Zoom+", "Zoom-", "Undo", "Redo", "Copy", "Cut", "Paste", "Open",
                                        "Save", "New", "Print", "Save As", "Delete", "Open Pal", "Save Pal",
                                        "Show Thumbs", "AND Mask"}),
              buttonTexts);
    EXPECT_EQ(1, sliders);
    EXPECT_TRUE(afterOthers.empty());
    EXPECT_EQ((std::vector<std::string>{"test1"}), afterTest);
}

TEST_F(ShellDialogsTest, PaletteOptionsShowTheApplyTypeAndStoreTheChoiceOnOk) {
    const struct {
        int stored;
        int press; // 0: OK only
        bool cancel;
        int shownIndexes;
        int after;
    } cases[] = {{1, 0, false, 1, 1}, {1, IDC_PALOPT_NEAREST, false, 1, 0}, {0, IDC_PALOPT_INDEXES, false, 0, 1},
                 {0, IDC_PALOPT_INDEXES, true, 0, 0}, {2, 0, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CPaletteSettings settings = m_app.GetPaletteOptions();
        settings.m_applyType = c.stored;
        m_app.SetPaletteOptions(settings);
        int shownIndexes = -1;
        ModalDriver driver({[&](HWND dialog) {
            shownIndexes = IsDlgButtonChecked(dialog, IDC_PALOPT_INDEXES) == BST_CHECKED ? 1 : 0;
            if (c.press) {
                // CheckRadioButton sends no notifications, so the stored type can only change by
                // the dialog reading its buttons on OK.
                CheckRadioButton(dialog, IDC_PALOPT_NEAREST, IDC_PALOPT_INDEXES, c.press);
            }
            Press(dialog, c.cancel ? IDCANCEL : IDOK);
        }});
        CPaletteOptionsDlg dialog;
        dialog.DoModal();
        EXPECT_FALSE(driver.ClosedLeftover());
        EXPECT_EQ(c.shownIndexes, shownIndexes);
        EXPECT_EQ(c.after, m_app.GetPaletteOptions().m_applyType);
    }
}
