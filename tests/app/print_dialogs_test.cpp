/*
 * Drives the editor's print and page-setup dialogs without a printer. It swaps the system
 * PrintDlgA and PageSetupDlgA calls for functions that show the editor's own template through
 * DialogBoxParamA and send each message to the record's hook first. SetUp installs both and a
 * printer query that answers yes; TearDown resets all three to null. Each test scripts the open
 * dialog with ModalDriver steps that read controls and press buttons. It then checks what DoModal
 * returned, what the record or the stored settings hold, and which help topics or messages were
 * recorded.
 */
#include "app/dialogs/PrintDialogs.h"
#include "app/SettingsRecords.h"
#include "app/SettingsStore.h"
#include "resources/ResourceIds.h"

#include "tests/app/ImageDialogsFixture.h"
#include "tests/app/NoPrinterFakes.h"

using namespace imagedlg;

namespace {

// AddGlobalTestEnvironment runs during static initialisation, so gtest sets this guard up once
// before every test of the program and tears it down after all of them. The pointer is kept only
// to make that call happen.
const ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-h31-PrintDialogs"));

// Stand-ins for the system's dialogs, which need a printer: the editor's template is shown as a plain
// dialog whose messages go to the record's hook first, as the system's dialogs send them.
PRINTDLGA* g_print = nullptr;
// Each dialog function sets its pointer before DialogBoxParamA. The procedures get a zero init
// parameter and can reach the record only through these globals.
PAGESETUPDLGA* g_pageSetup = nullptr;

// Seeds the page fields and the All button from the record, then hands WM_INITDIALOG to the hook
// with the record as lParam. After that, the hook sees every message first. When the hook returns
// nonzero, or the message is not WM_COMMAND, this procedure returns FALSE and does nothing more.
INT_PTR CALLBACK FakePrintProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetDlgItemInt(dialog, IDC_PRINT_FROM, g_print->nFromPage, FALSE);
        SetDlgItemInt(dialog, IDC_PRINT_TO, g_print->nToPage, FALSE);
        CheckDlgButton(dialog, IDC_PRINT_ALL, BST_CHECKED);
        return g_print->lpfnPrintHook(dialog, message, wParam, reinterpret_cast<LPARAM>(g_print));
    }
    // A hook that handled the command, for example by refusing OK, keeps the dialog open, because
    // the OK branch below is never reached.
    if (g_print->lpfnPrintHook(dialog, message, wParam, lParam) || message != WM_COMMAND)
        return FALSE;
    if (LOWORD(wParam) == IDOK) {
        // Both range bits are cleared before they are set again. A choice left in the record from
        // an earlier run therefore cannot survive, and at most the checked buttons' bits are set.
        g_print->Flags &= ~(PD_PAGENUMS | PD_SELECTION);
        if (IsDlgButtonChecked(dialog, IDC_PRINT_PAGES) == BST_CHECKED)
            g_print->Flags |= PD_PAGENUMS;
        if (IsDlgButtonChecked(dialog, IDC_PRINT_SELECTION) == BST_CHECKED)
            g_print->Flags |= PD_SELECTION;
        // GetDlgItemInt gives 0 for an empty or non-numeric field. The WORD cast keeps only the
        // low 16 bits, so typing 65537 stores 1.
        g_print->nFromPage = static_cast<WORD>(GetDlgItemInt(dialog, IDC_PRINT_FROM, nullptr, FALSE));
        g_print->nToPage = static_cast<WORD>(GetDlgItemInt(dialog, IDC_PRINT_TO, nullptr, FALSE));
        EndDialog(dialog, TRUE);
    } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, FALSE);
    }
    // TRUE marks the WM_COMMAND as handled here, for OK, Cancel and every other control alike.
    return TRUE;
}

// Requires the template and hook flags the editor must set, then shows that template modally. The
// EndDialog value, TRUE for OK and FALSE for Cancel, is returned as the BOOL the caller tests.
BOOL WINAPI FakePrintDlg(LPPRINTDLGA record) {
    g_print = record;
    EXPECT_TRUE(record->Flags & PD_ENABLEPRINTTEMPLATE);
    EXPECT_TRUE(record->Flags & PD_ENABLEPRINTHOOK);
    return static_cast<BOOL>(
        DialogBoxParamA(record->hInstance, record->lpPrintTemplateName, record->hwndOwner, FakePrintProc, 0));
}

// Same order as the print procedure: the hook gets WM_INITDIALOG with the record, then sees every
// later message first. OK writes fixed margins of 1000, 2000, 3000 and 4000 into rtMargin (left,
// top, right, bottom). The settings test reads the top one back as 2000.
INT_PTR CALLBACK FakePageSetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return g_pageSetup->lpfnPageSetupHook(dialog, message, wParam, reinterpret_cast<LPARAM>(g_pageSetup));
    if (g_pageSetup->lpfnPageSetupHook(dialog, message, wParam, lParam) || message != WM_COMMAND)
        return FALSE;
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        if (LOWORD(wParam) == IDOK)
            g_pageSetup->rtMargin = {1000, 2000, 3000, 4000};
        // The dialog result is 1 for OK and 0 for Cancel, and FakePageSetupDlg returns it
        // unchanged.
        EndDialog(dialog, LOWORD(wParam) == IDOK);
    }
    return TRUE;
}

// PSD_MARGINS must be set, because it is the flag under which the rtMargin written on OK counts as
// the chosen margins.
BOOL WINAPI FakePageSetupDlg(LPPAGESETUPDLGA record) {
    g_pageSetup = record;
    EXPECT_TRUE(record->Flags & PSD_ENABLEPAGESETUPTEMPLATE);
    EXPECT_TRUE(record->Flags & PSD_MARGINS);
    return static_cast<BOOL>(
        DialogBoxParamA(record->hInstance, record->lpPageSetupTemplateName, record->hwndOwner, FakePageSetupProc, 0));
}

// Tests that swap one of these functions themselves need not restore it, because TearDown sets all
// three back to null before the base teardown.
class PrintDialogsTest : public ImageDialogTest {
  protected:
    void SetUp() override {
        ImageDialogTest::SetUp();
        SetPrintDialogFunction(FakePrintDlg);
        SetPageSetupDialogFunction(FakePageSetupDlg);
        // The test machine has no printer; the fake dialog stands for one.
        SetPrinterQueryFunction([] { return true; });
    }
    void TearDown() override {
        SetPrintDialogFunction(nullptr);
        SetPageSetupDialogFunction(nullptr);
        SetPrinterQueryFunction(nullptr);
        ImageDialogTest::TearDown();
    }
};

// The range button reads Ima&ges for image types 0 to 2 and Pa&ges for type 7. The selection
// button is enabled only for types 1 and 2. selectionEnabled starts opposite to the expected
// value, so a driver step that never ran fails the check.
TEST_F(PrintDialogsTest, PrintRangeNamesImagesAndSelectionNeedsAnIconOrCursor) {
    const struct {
        int type;
        const char* pages;
        bool selection;
    } cases[] = {{0, "Ima&ges", false}, {1, "Ima&ges", true}, {2, "Ima&ges", true}, {7, "Pa&ges", false}};
    for (const auto& c : cases) {
        CCvPrintDlg print(false, PD_HIDEPRINTTOFILE);
        print.m_imageType = c.type;
        std::string pages, selection;
        bool selectionEnabled = !c.selection;
        ModalDriver driver({[&](HWND d) {
            pages = ItemText(d, IDC_PRINT_PAGES);
            selection = ItemText(d, IDC_PRINT_SELECTION);
            selectionEnabled = Enabled(d, IDC_PRINT_SELECTION);
            Press(d, IDCANCEL);
        }});
        EXPECT_EQ(IDCANCEL, print.DoModal());
        EXPECT_EQ(c.pages, pages) << c.type;
        EXPECT_EQ("&Selected Image", selection);
        EXPECT_EQ(c.selection, selectionEnabled) << c.type;
    }
}

// Each case clicks size radios and the constrain box, then chooses pages 2 to 3 and presses Help
// and OK. m_first must hold the mode and the low byte of m_second the constrain tick. The box is
// enabled only while fit-to-page is chosen. Going back to original disables it but keeps its tick.
TEST_F(PrintDialogsTest, SizeOptionsAndRangeComeBackAfterOk) {
    const struct {
        const char* name;
        std::vector<int> clicks;
        int mode;
        int constrain;
        bool constrainEnabled;
    } cases[] = {
        {"untouched", {}, 0, 1, false},
        {"fit", {IDC_PRINT_FIT_PAGE}, 1, 1, true},
        {"fit, unconstrained", {IDC_PRINT_FIT_PAGE, IDC_PRINT_CONSTRAIN}, 1, 0, true},
        {"back to original keeps the tick", {IDC_PRINT_FIT_PAGE, IDC_PRINT_ORIGINAL}, 0, 1, false},
    };
    for (const auto& c : cases) {
        Seen().clear();
        CCvPrintDlg print(false, PD_HIDEPRINTTOFILE);
        print.m_imageType = 1;
        // The record allows pages 1 to 4, so the range 2 to 3 typed in the step lies inside it.
        print.m_pd.nMinPage = print.m_pd.nFromPage = 1;
        print.m_pd.nMaxPage = print.m_pd.nToPage = 4;
        bool initiallyOff = false, enabled = false, ticked = false;
        ModalDriver driver({[&](HWND d) {
            initiallyOff =
                !Enabled(d, IDC_PRINT_CONSTRAIN) && Checked(d, IDC_PRINT_CONSTRAIN) && Checked(d, IDC_PRINT_ORIGINAL);
            for (int id : c.clicks) {
                if (id == IDC_PRINT_CONSTRAIN)
                    SetCheckAndNotify(d, id, !Checked(d, id));
                else {
                    // CheckRadioButton alone sends no notification. The radio is therefore also
                    // pressed, so the dialog sees the new mode and enables or disables the
                    // constrain box.
                    CheckRadioButton(d, IDC_PRINT_ORIGINAL, IDC_PRINT_FIT_PAGE, id);
                    Press(d, id);
                }
            }
            enabled = Enabled(d, IDC_PRINT_CONSTRAIN);
            ticked = Checked(d, IDC_PRINT_CONSTRAIN);
            CheckRadioButton(d, IDC_PRINT_ALL, IDC_PRINT_PAGES, IDC_PRINT_PAGES);
            SetDlgItemInt(d, IDC_PRINT_FROM, 2, FALSE);
            SetDlgItemInt(d, IDC_PRINT_TO, 3, FALSE);
            // Seen is cleared at the top of each case, so the single Help press before OK must
            // leave exactly one Print topic.
            Press(d, IDC_DLG_HELP);
            Press(d, IDOK);
        }});
        EXPECT_EQ(IDOK, print.DoModal()) << c.name;
        EXPECT_TRUE(initiallyOff) << c.name;
        EXPECT_EQ(c.mode, print.m_sizeOptions.m_first) << c.name;
        EXPECT_EQ(c.constrain, print.m_sizeOptions.m_second & 0xFF) << c.name;
        EXPECT_EQ(c.constrainEnabled, enabled) << c.name;
        EXPECT_EQ(c.constrain != 0, ticked) << c.name;
        EXPECT_TRUE(print.PrintRange());
        EXPECT_EQ(2, print.m_pd.nFromPage);
        EXPECT_EQ(3, print.m_pd.nToPage);
        EXPECT_EQ(std::vector<std::string>{HelpTopic("Print")}, Seen());
    }
}

// Compares screen rectangles: the collate picture spans the copies group's width, ends at the
// group's bottom and starts where the copies field ends.
TEST_F(PrintDialogsTest, CollatePictureFillsTheCopiesGroupBelowTheCopiesField) {
    CCvPrintDlg print(false, 0);
    RECT picture = {}, group = {}, copies = {};
    ModalDriver driver({[&](HWND d) {
        GetWindowRect(GetDlgItem(d, IDC_PRINT_COLLATE_PICTURE), &picture);
        GetWindowRect(GetDlgItem(d, IDC_PRINT_COPIES_GROUP), &group);
        GetWindowRect(GetDlgItem(d, IDC_PRINT_COPIES), &copies);
        Press(d, IDCANCEL);
    }});
    print.DoModal();
    EXPECT_EQ(group.left, picture.left);
    EXPECT_EQ(group.right, picture.right);
    EXPECT_EQ(group.bottom, picture.bottom);
    EXPECT_EQ(copies.bottom, picture.top);
}

// The first run changes the header and cancels. The texts shown are the default formats, and
// neither the app's settings nor the registry key change. The second run, opened through
// RunPageSetupDialog, saves header, footer and the margins written by the page-setup procedure's
// OK, both to the store and to the app.
TEST_F(PrintDialogsTest, PageSetupShowsHeaderAndFooterAndStoresThemOnOkOnly) {
    CPrintPageSettings before = m_app.PrintPageSettings();
    std::string header, footer;
    {
        ModalDriver driver({[&](HWND d) {
            header = ItemText(d, IDC_PAGE_HEADER);
            footer = ItemText(d, IDC_PAGE_FOOTER);
            SetText(d, IDC_PAGE_HEADER, "&c&f");
            Press(d, IDC_DLG_HELP);
            Press(d, IDCANCEL);
        }});
        // The command opens the dialog under the driver, and OnCmdMsg returns true once the
        // command was handled.
        ASSERT_TRUE(m_app.OnCmdMsg(ID_FILE_PAGE_SETUP, nullptr));
    }
    EXPECT_EQ("&f", header);
    EXPECT_EQ("Page &p", footer);
    EXPECT_EQ(std::vector<std::string>{HelpTopic("PageSetup")}, Seen());
    EXPECT_EQ(before.m_headerFormat, m_app.PrintPageSettings().m_headerFormat);
    EXPECT_FALSE(RawKeyExists("Software\\Quillmere\\Lumadrel\\1.30\\Settings\\PrintPage"));

    {
        ModalDriver driver({[&](HWND d) {
            SetText(d, IDC_PAGE_HEADER, "&l&d &t");
            SetText(d, IDC_PAGE_FOOTER, "&r&&p");
            Press(d, IDOK);
        }});
        EXPECT_EQ(IDOK, RunPageSetupDialog(nullptr));
    }
    CPrintPageSettings stored;
    CSettingsStore::LoadPrintPage(stored);
    EXPECT_EQ("&l&d &t", stored.m_headerFormat);
    EXPECT_EQ("&r&&p", stored.m_footerFormat);
    EXPECT_EQ(2000, stored.m_margins.top);
    EXPECT_EQ("&l&d &t", m_app.PrintPageSettings().m_headerFormat);
}

// With a null parent, the dialog is owned by m_mainWindow. That window is disabled while the
// dialog is up and enabled again after it closes. m_mainWindow is cleared before the window is
// destroyed.
TEST_F(PrintDialogsTest, PageSetupWithoutAParentIsModalToTheMainWindow) {
    const HWND main = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                      nullptr, nullptr);
    ASSERT_NE(nullptr, main);
    m_app.m_mainWindow = main;
    HWND owner = nullptr;
    bool mainEnabled = true;
    {
        ModalDriver driver({[&](HWND d) {
            owner = GetWindow(d, GW_OWNER);
            mainEnabled = IsWindowEnabled(main) != FALSE;
            Press(d, IDCANCEL);
        }});
        EXPECT_EQ(IDCANCEL, RunPageSetupDialog(nullptr));
    }
    EXPECT_EQ(main, owner);
    EXPECT_FALSE(mainEnabled);
    EXPECT_TRUE(IsWindowEnabled(main));
    m_app.m_mainWindow = nullptr;
    DestroyWindow(main);
}

using namespace noprinter;

// Page setup fails through FailingDialog with the error held in g_dialogError. A
// no-default-printer or no-devices error gives the one no-printer message, and error 0 with a
// printer known gives none. With no printer known, the message is shown and the dialog never
// opens. No case stores page settings.
TEST_F(PrintDialogsTest, PageSetupWithoutAPrinterSaysSoAndACancelSaysNothing) {
    SetPageSetupDialogFunction(FailingDialog<PAGESETUPDLGA>);
    // TearDown resets only the dialog and printer-query functions, so the previous error function
    // is kept here and put back at the end.
    const DialogErrorFn error = SetDialogErrorFunction(LastDialogError);
    SetPrinterQueryFunction(PrinterKnown);
    const struct {
        bool printerKnown;
        DWORD error;
        bool told;
        bool dialogOpens;
    } cases[] = {{true, PDERR_NODEFAULTPRN, true, true},
                 {true, PDERR_NODEVICES, true, true},
                 {true, 0, false, true},
                 // A system that fails without telling why is asked first, and no dialog opens.
                 {false, 0, true, false}};
    for (const auto& c : cases) {
        g_printerKnown = c.printerKnown;
        g_dialogError = c.error;
        g_dialogsOpened = 0;
        Messages().clear();
        EXPECT_TRUE(m_app.OnCmdMsg(ID_FILE_PAGE_SETUP, nullptr));
        const std::vector<std::string> told =
            c.told ? std::vector<std::string>{kNoPrinterMessage} : std::vector<std::string>{};
        EXPECT_EQ(told, Messages()) << c.printerKnown << " " << c.error;
        EXPECT_EQ(c.dialogOpens, g_dialogsOpened == 1) << c.printerKnown << " " << c.error;
    }
    SetDialogErrorFunction(error);
    EXPECT_FALSE(RawKeyExists("Software\\Quillmere\\Lumadrel\\1.30\\Settings\\PrintPage"));
}

} // namespace
