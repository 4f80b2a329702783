/*
 * Wraps the system PageSetupDlgA and PrintDlgA around the editor's own templates and hook
 * procedures. Each DoModal completes its record and puts the object's pointer in lCustData. The
 * hook stores that pointer as a window property on WM_INITDIALOG, finds it for later messages, and
 * removes it on WM_NCDESTROY. RunWithPrinter checks for a printer first and records the failure
 * code in m_error, which NoPrinter reads. File globals hold the replaceable dialog, error and
 * printer-query functions, and null in any of them means the system's own. RunPageSetupDialog ties
 * page setup to the application's print page settings and printer.
 */
#include "app/dialogs/PrintDialogs.h"

#include "app/EditorApp.h"
#include "app/SettingsRecords.h"
#include "app/dialogs/DialogSupport.h"
#include "image/AppServices.h"
#include "resources/ResourceIds.h"

#include <winspool.h>

#include <utility>
#include <vector>

namespace {

PageSetupDialogFn g_pageSetup = nullptr;
PrintDialogFn g_print = nullptr;
DialogErrorFn g_error = nullptr;
PrinterQueryFn g_printerQuery = nullptr;

const char kPageSetupProperty[] = "LumadrelPageSetup";
const char kPrintProperty[] = "LumadrelPrint";

// The buffer is sized from the item's text length plus the terminator. A missing item gives an
// empty string.
std::string TextOf(HWND dialog, int id) {
    const HWND item = GetDlgItem(dialog, id);
    const int length = item ? GetWindowTextLengthA(item) : 0;
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (item)
        GetWindowTextA(item, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// Null handles are skipped, and the handle is cleared afterwards. Handles given away and nulled by
// a caller therefore survive the destructors.
void FreeGlobal(HGLOBAL& block) {
    if (block)
        GlobalFree(block);
    block = nullptr;
}

bool AnyPrinterInstalled() {
    // Asked for the size only: any printer, local or connected, needs some bytes to describe.
    DWORD needed = 0;
    DWORD returned = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &returned);
    return needed > 0;
}

// Without a parent the main window owns a dialog, as in the class library: it stays modal to the program.
HWND OwnerOf(HWND parent) { return parent ? parent : GetMainWindow(); }

// Runs a common print dialog unless no printer is installed, which is found out first: Wine warns of its own
// even where the flags say not to. IDOK, or IDCANCEL with the reason in `error`.
template <typename Run>
INT_PTR RunWithPrinter(Run run, DWORD* error) {
    // Without a printer the dialog is never run. The error is set as if the system had reported no
    // default printer, so NoPrinter answers true.
    if (!IsPrinterInstalled()) {
        *error = PDERR_NODEFAULTPRN;
        return IDCANCEL;
    }
    if (run())
        return IDOK;
    *error = (g_error ? g_error : CommDlgExtendedError)();
    return IDCANCEL;
}

} // namespace

const char kNoPrinterMessage[] = "No printer is installed. Add a printer to print the image.";

bool IsPrinterInstalled() { return (g_printerQuery ? g_printerQuery : AnyPrinterInstalled)(); }

PageSetupDialogFn SetPageSetupDialogFunction(PageSetupDialogFn function) {
    return std::exchange(g_pageSetup, function);
}

PrintDialogFn SetPrintDialogFunction(PrintDialogFn function) {
    return std::exchange(g_print, function);
}

BOOL RunPrintDialog(LPPRINTDLGA record) {
    return (g_print ? g_print : PrintDlgA)(record);
}

DialogErrorFn SetDialogErrorFunction(DialogErrorFn function) {
    return std::exchange(g_error, function);
}

PrinterQueryFn SetPrinterQueryFunction(PrinterQueryFn function) {
    return std::exchange(g_printerQuery, function);
}

CCvPageSetupDlg::CCvPageSetupDlg(DWORD flags, HWND parent) : m_psd() {
    m_psd.lStructSize = sizeof(m_psd);
    m_psd.hwndOwner = OwnerOf(parent);
    m_psd.Flags = flags | PSD_ENABLEPAGESETUPTEMPLATE;
}

CCvPageSetupDlg::~CCvPageSetupDlg() {
    FreeGlobal(m_psd.hDevMode);
    FreeGlobal(m_psd.hDevNames);
}

INT_PTR CCvPageSetupDlg::DoModal() {
    // The hook, template and module are set just before the run, on top of whatever Flags the
    // caller changed after construction.
    m_psd.Flags |= PSD_ENABLEPAGESETUPTEMPLATE | PSD_ENABLEPAGESETUPHOOK;
    m_psd.hInstance = GetResourceModule();
    m_psd.lpPageSetupTemplateName = MAKEINTRESOURCEA(IDD_PAGE_SETUP);
    m_psd.lpfnPageSetupHook = HookProc;
    // The hook reads this pointer back from the record on WM_INITDIALOG. The object must outlive
    // the modal run.
    m_psd.lCustData = reinterpret_cast<LPARAM>(this);
    const PageSetupDialogFn run = g_pageSetup ? g_pageSetup : PageSetupDlgA;
    return RunWithPrinter([&] { return run(&m_psd); }, &m_error);
}

UINT_PTR CALLBACK CCvPageSetupDlg::HookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const PAGESETUPDLGA* record = reinterpret_cast<const PAGESETUPDLGA*>(lParam);
        // A record without an object gets no property. Every later message then falls through with
        // FALSE.
        CCvPageSetupDlg* self = record ? reinterpret_cast<CCvPageSetupDlg*>(record->lCustData) : nullptr;
        if (!self)
            return TRUE;
        SetPropA(dialog, kPageSetupProperty, self);
        SetDlgItemTextA(dialog, IDC_PAGE_HEADER, self->m_header.c_str());
        SetDlgItemTextA(dialog, IDC_PAGE_FOOTER, self->m_footer.c_str());
        return TRUE;
    }
    // Every later message finds the object through the property. WM_NCDESTROY is the last message,
    // so the property is removed there.
    CCvPageSetupDlg* self = static_cast<CCvPageSetupDlg*>(GetPropA(dialog, kPageSetupProperty));
    if (message == WM_NCDESTROY)
        RemovePropA(dialog, kPageSetupProperty);
    if (!self || message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        // Header and footer are read only on OK, while the controls still exist. A cancel leaves
        // both strings as they were.
        self->m_header = TextOf(dialog, IDC_PAGE_HEADER);
        self->m_footer = TextOf(dialog, IDC_PAGE_FOOTER);
        return FALSE; // the dialog's own OK follows
    case IDC_DLG_HELP:
        CEditorApp::ShowHelpTopic("PageSetup");
        // TRUE marks the command as handled, so the system dialog does nothing more with it.
        return TRUE;
    default:
        return FALSE;
    }
}

CCvPrintDlg::CCvPrintDlg(bool setupOnly, DWORD flags, HWND parent) : m_pd() {
    // Default sizing is original size with constrain on (low byte 1).
    m_sizeOptions.m_first = 0;
    m_sizeOptions.m_second = 1;
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.hwndOwner = OwnerOf(parent);
    // Print setup only chooses a printer. A real print asks the system for a device context
    // through PD_RETURNDC.
    m_pd.Flags = flags | PD_ENABLEPRINTTEMPLATE | (setupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.nCopies = 1;
}

CCvPrintDlg::~CCvPrintDlg() {
    FreeGlobal(m_pd.hDevMode);
    FreeGlobal(m_pd.hDevNames);
    // A device context not taken through TakePrinterDC is deleted with the object.
    if (m_pd.hDC)
        DeleteDC(m_pd.hDC);
}

// Hands over ownership: with hDC cleared, the destructor no longer deletes it.
HDC CCvPrintDlg::TakePrinterDC() {
    const HDC dc = m_pd.hDC;
    m_pd.hDC = nullptr;
    return dc;
}

INT_PTR CCvPrintDlg::DoModal() {
    m_pd.Flags |= PD_ENABLEPRINTTEMPLATE | PD_ENABLEPRINTHOOK;
    m_pd.hInstance = GetResourceModule();
    m_pd.lpPrintTemplateName = MAKEINTRESOURCEA(IDD_PRINT);
    m_pd.lpfnPrintHook = HookProc;
    m_pd.lCustData = reinterpret_cast<LPARAM>(this);
    return RunWithPrinter([&] { return RunPrintDialog(&m_pd); }, &m_error);
}

void CCvPrintDlg::OnInitDialog(HWND dialog) {
    // Types 0 to 2 rename the pages choice to images. Only types 1 and 2 enable printing the
    // selected image.
    const bool imageType = m_imageType >= 0 && m_imageType <= 2;
    if (imageType)
        SetDlgItemTextA(dialog, IDC_PRINT_PAGES, "Ima&ges");
    SetDlgItemTextA(dialog, IDC_PRINT_SELECTION, "&Selected Image");
    EnableWindow(GetDlgItem(dialog, IDC_PRINT_SELECTION), m_imageType == 1 || m_imageType == 2 ? TRUE : FALSE);
    m_original = GetDlgItem(dialog, IDC_PRINT_ORIGINAL);
    m_fitPage = GetDlgItem(dialog, IDC_PRINT_FIT_PAGE);
    m_constrain = GetDlgItem(dialog, IDC_PRINT_CONSTRAIN);
    SendMessageA(m_original, BM_SETCHECK, m_sizeOptions.m_first == 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(m_fitPage, BM_SETCHECK, m_sizeOptions.m_first == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    // Only the low byte of m_second is the constrain flag: 0x101 checks the box and 0x100 does
    // not.
    SendMessageA(m_constrain, BM_SETCHECK, (m_sizeOptions.m_second & 0xFF) ? BST_CHECKED : BST_UNCHECKED, 0);
    // Constrain is enabled only while the size mode is fit the page.
    EnableWindow(m_constrain, m_sizeOptions.m_first == 1 ? TRUE : FALSE);

    // The collate picture fills the copies group below the copies field.
    const HWND picture = GetDlgItem(dialog, IDC_PRINT_COLLATE_PICTURE);
    if (!picture)
        return;
    // Maps both corners of a control's screen rectangle into dialog client coordinates.
    auto clientRect = [dialog](HWND window) {
        RECT rect = {};
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    RECT place = clientRect(picture);
    const HWND group = GetDlgItem(dialog, IDC_PRINT_COPIES_GROUP);
    const HWND copies = GetDlgItem(dialog, IDC_PRINT_COPIES);
    if (group && copies) {
        const RECT box = clientRect(group);
        // The picture spans the group box's width, from the bottom of the copies field down to the
        // group's bottom. For example, a group at 10,120–200,180 and a copies field ending at 150
        // give 10,150–200,180.
        place = {box.left, clientRect(copies).bottom, box.right, box.bottom};
    } else {
        // Without the group or the copies field, the picture keeps its position and only grows by
        // fixed amounts.
        place.right += 62;
        place.bottom += 10;
    }
    MoveWindow(picture, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

bool CCvPrintDlg::OnCommand(HWND, UINT id) {
    switch (id) {
    case IDC_PRINT_ORIGINAL:
    case IDC_PRINT_FIT_PAGE:
        // Whichever radio was clicked sets the mode, and constrain is re-enabled only for fit the
        // page.
        m_sizeOptions.m_first = id == IDC_PRINT_FIT_PAGE ? 1 : 0;
        EnableWindow(m_constrain, m_sizeOptions.m_first == 1 ? TRUE : FALSE);
        return true;
    case IDC_PRINT_CONSTRAIN:
        // Toggles the low byte between 0 and 1 and keeps the upper bits: 0x101 becomes 0x100 and
        // back again.
        m_sizeOptions.m_second = (m_sizeOptions.m_second & ~0xFF) | ((m_sizeOptions.m_second & 0xFF) ? 0 : 1);
        return true;
    case IDC_DLG_HELP:
        CEditorApp::ShowHelpTopic("Print");
        return true;
    default:
        // False leaves the command to the system dialog.
        return false;
    }
}

UINT_PTR CALLBACK CCvPrintDlg::HookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const PRINTDLGA* record = reinterpret_cast<const PRINTDLGA*>(lParam);
        CCvPrintDlg* self = record ? reinterpret_cast<CCvPrintDlg*>(record->lCustData) : nullptr;
        if (self) {
            SetPropA(dialog, kPrintProperty, self);
            self->OnInitDialog(dialog);
        }
        return TRUE;
    }
    CCvPrintDlg* self = static_cast<CCvPrintDlg*>(GetPropA(dialog, kPrintProperty));
    if (message == WM_NCDESTROY)
        RemovePropA(dialog, kPrintProperty);
    if (!self || message != WM_COMMAND)
        return FALSE;
    // Only commands that OnCommand handles return TRUE. Everything else, OK and Cancel included,
    // stays with the system dialog.
    return self->OnCommand(dialog, LOWORD(wParam)) ? TRUE : FALSE;
}

INT_PTR RunPageSetupDialog(HWND parent) {
    CEditorApp* app = GetEditorApp();
    CPrintPageSettings settings = app ? app->PrintPageSettings() : CPrintPageSettings();
    // The system's own warning is off: a missing printer is told once, below.
    CCvPageSetupDlg dialog(PSD_MARGINS | PSD_NOWARNING, parent);
    dialog.m_header = settings.m_headerFormat;
    dialog.m_footer = settings.m_footerFormat;
    // The flag tells the dialog how to read rtMargin: hundredths of a millimetre when the stored
    // settings are metric, otherwise thousandths of an inch.
    dialog.m_psd.Flags |= settings.m_metric ? PSD_INHUNDREDTHSOFMILLIMETERS : PSD_INTHOUSANDTHSOFINCHES;
    dialog.m_psd.rtMargin = settings.m_margins;
    // The application's printer arrives through the two handle fields, which the destructor frees
    // unless they are cleared.
    if (app)
        app->CopyPrinter(dialog.m_psd.hDevNames, dialog.m_psd.hDevMode);
    const INT_PTR result = dialog.DoModal();
    if (result != IDOK) {
        // Only a missing printer gets a message. A plain cancel returns quietly with IDCANCEL.
        if (dialog.NoPrinter())
            ShowDialogMessage(parent ? parent : GetMainWindow(), kNoPrinterMessage, MB_OK | MB_ICONINFORMATION);
        return result;
    }
    settings.m_headerFormat = dialog.m_header;
    settings.m_footerFormat = dialog.m_footer;
    settings.m_margins = dialog.m_psd.rtMargin;
    if (app) {
        // The printer, paper and orientation chosen here are the ones Print starts from.
        app->SelectPrinter(dialog.m_psd.hDevNames, dialog.m_psd.hDevMode);
        // Cleared after SelectPrinter so that the destructor leaves these handles alone.
        dialog.m_psd.hDevNames = nullptr;
        dialog.m_psd.hDevMode = nullptr;
        app->SetPrintPageSettings(settings);
    }
    return result;
}
