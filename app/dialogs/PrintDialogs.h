// The system's page-setup and print dialogs with templates of the editor's own: page setup adds a header
// and a footer line; print counts the image's formats as its pages and adds how the image is sized on
// the page. The system functions are replaceable (there is not always a printer).
#pragma once

#include "image/PrintRequest.h"

#include <cderr.h>
#include <commdlg.h>
#include <windows.h>

#include <string>

using PageSetupDialogFn = BOOL(WINAPI*)(LPPAGESETUPDLGA);
using PrintDialogFn = BOOL(WINAPI*)(LPPRINTDLGA);
// Null puts the system's function back; the previous one is returned.
PageSetupDialogFn SetPageSetupDialogFunction(PageSetupDialogFn function);
PrintDialogFn SetPrintDialogFunction(PrintDialogFn function);
// The print dialog function in force on a record of the caller's own.
BOOL RunPrintDialog(LPPRINTDLGA record);
// Why the last of these dialogs failed (CommDlgExtendedError unless replaced); null puts it back.
using DialogErrorFn = DWORD(WINAPI*)();
DialogErrorFn SetDialogErrorFunction(DialogErrorFn function);
// Whether the spooler knows a printer (the system's list unless replaced); null puts it back. Asked before the
// print dialog opens, since not every system reports a missing printer through the dialog's error.
using PrinterQueryFn = bool (*)();
PrinterQueryFn SetPrinterQueryFunction(PrinterQueryFn function);
// The query in force: every print dialog asks it before it opens.
bool IsPrinterInstalled();
// What a print command tells when there is no printer.
extern const char kNoPrinterMessage[];
// Whether a failed dialog's error means that no printer is installed.
inline bool IsNoPrinterError(DWORD error) { return error == PDERR_NODEFAULTPRN || error == PDERR_NODEVICES; }

class CCvPageSetupDlg {
  public:
    explicit CCvPageSetupDlg(DWORD flags = PSD_MARGINS, HWND parent = nullptr);
    // Frees the printer handles the dialog returned unless the caller took them.
    ~CCvPageSetupDlg();
    CCvPageSetupDlg(const CCvPageSetupDlg&) = delete;
    CCvPageSetupDlg& operator=(const CCvPageSetupDlg&) = delete;

    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    // The dialog could not open because no printer is installed.
    bool NoPrinter() const { return IsNoPrinterError(m_error); }

    std::string m_header;
    std::string m_footer;
    PAGESETUPDLGA m_psd;
    DWORD m_error = 0; // of a failed run

  private:
    static UINT_PTR CALLBACK HookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

class CCvPrintDlg {
  public:
    CCvPrintDlg(bool setupOnly, DWORD flags, HWND parent = nullptr);
    ~CCvPrintDlg();
    CCvPrintDlg(const CCvPrintDlg&) = delete;
    CCvPrintDlg& operator=(const CCvPrintDlg&) = delete;

    // IDOK or IDCANCEL.
    INT_PTR DoModal();

    bool PrintAll() const { return !PrintRange() && !PrintSelection(); }
    bool PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    bool PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    // Copies of an OK (m_pd.nCopies) are printed one whole set after another.
    bool Collate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
    // The dialog could not open because no printer is installed.
    bool NoPrinter() const { return IsNoPrinterError(m_error); }
    // The printer device context of an OK; the caller deletes it.
    HDC TakePrinterDC();

    int m_imageType = 0;    // 0 bitmap, 1 icon, 2 cursor
    CIntPair m_sizeOptions; // size mode 0 original, 1 fit the page; low byte of the second: constrain
    HWND m_original = nullptr;
    HWND m_fitPage = nullptr;
    HWND m_constrain = nullptr;
    PRINTDLGA m_pd;
    DWORD m_error = 0; // of a failed run

  private:
    static UINT_PTR CALLBACK HookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND dialog);
    bool OnCommand(HWND dialog, UINT id);
};

// The application's Page Setup: header, footer and margins from the print page settings, stored back on
// OK; without a printer it says so instead. The dialog's result.
INT_PTR RunPageSetupDialog(HWND parent);
