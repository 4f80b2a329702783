// The system's open and save file dialogs for code that has only an owner window and a name buffer (the
// palette control's palette files). One static record serves every call: one dialog at a time.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstddef>

// Size of the record the dialogs are given: the structure without the fields added after it (76 bytes on
// 32-bit Windows).
constexpr DWORD kFileDialogRecordSize = offsetof(OPENFILENAMEA, pvReserved);
#ifndef _WIN64
static_assert(kFileDialogRecordSize == 76, "the short record of 32-bit Windows");
#endif

// True when the user confirmed a name, which is then in fileName (at least MAX_PATH bytes).
bool ShowFileDialog(bool open, HWND owner, char* fileName, const char* filter, int filterIndex);
// The extension of the pattern of filter entry index ("pal" for "*.pal"); null for "*.*", a missing filter
// or an index beyond the list.
const char* DefaultExtensionOf(int index, const char* filter);
// Named in the record, not enabled: lets the default extension follow the chosen file type.
UINT_PTR CALLBACK ShowFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The record of the last call, for inspection.
const OPENFILENAMEA& LastFileDialogRecord();
