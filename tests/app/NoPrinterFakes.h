// A system without a printer, for the print and page-setup commands: the dialogs fail as they do when they
// cannot open, with the reason the test sets, and the spooler knows a printer or not as the test says.
#pragma once

#include <windows.h>

#include <commdlg.h>

namespace noprinter {

inline DWORD g_dialogError = 0;
inline bool g_printerKnown = true;
inline int g_dialogsOpened = 0;

// The print (PRINTDLGA) or page-setup (PAGESETUPDLGA) dialog, counted as opened.
template <class Record> BOOL WINAPI FailingDialog(Record*) {
    ++g_dialogsOpened;
    return FALSE;
}
inline DWORD WINAPI LastDialogError() { return g_dialogError; }
inline bool PrinterKnown() { return g_printerKnown; }

} // namespace noprinter
