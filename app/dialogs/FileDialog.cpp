/*
 * Wraps GetOpenFileNameA and GetSaveFileNameA around one file-scope record. ShowFileDialog fills
 * it with the short record size, the filter and a default extension taken from DefaultExtensionOf,
 * and LastFileDialogRecord exposes it afterwards. ShowFileDialogHook reads g_filter and rewrites
 * the record's default extension on a file-type change, so both globals belong to the latest call.
 */
#include "app/dialogs/FileDialog.h"

#include <commdlg.h>

#include <cstring>

namespace {

constexpr int kFileTypeBox = 1136; // cmb1
constexpr DWORD kNameSize = MAX_PATH;

OPENFILENAMEA g_record;
const char* g_filter = nullptr;

static_assert(sizeof(OPENFILENAMEA) >= kFileDialogRecordSize, "the short record is a prefix of the structure");

} // namespace

// Example: for "Palette (*.pal)\0*.pal\0\0" and index 0, no entry is skipped, the description is
// stepped over, and skipping the pattern's first two characters gives "pal". For index 1, the
// empty string at the end gives null.
const char* DefaultExtensionOf(int index, const char* filter) {
    if (!filter || index < 0)
        return nullptr;
    const char* at = filter;
    // Each entry is a description and a pattern; the list ends with an empty string.
    for (int i = 0; i < index * 2; ++i) {
        if (!*at)
            return nullptr;
        at += strlen(at) + 1;
    }
    if (!*at)
        return nullptr;
    at += strlen(at) + 1;
    // Past the pattern's "*.".
    for (int i = 0; i < 2; ++i) {
        if (!*at)
            return nullptr;
        ++at;
    }
    // A "*.*" pattern leaves "*" here, so an all-files entry gets no default extension.
    if (*at == '*' || !*at)
        return nullptr;
    return at;
}

bool ShowFileDialog(bool open, HWND owner, char* fileName, const char* filter, int filterIndex) {
    if (!fileName)
        return false;
    memset(&g_record, 0, sizeof(g_record));
    g_filter = filter;
    g_record.lStructSize = kFileDialogRecordSize;
    g_record.hwndOwner = owner;
    g_record.lpstrFilter = filter;
    // OPENFILENAMEA numbers filter entries from 1, while callers and DefaultExtensionOf count from
    // 0.
    g_record.nFilterIndex = static_cast<DWORD>(filterIndex + 1);
    g_record.lpstrFile = fileName;
    g_record.nMaxFile = kNameSize;
    g_record.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    g_record.lpstrDefExt = DefaultExtensionOf(filterIndex, filter);
    g_record.lpfnHook = ShowFileDialogHook;

    // A name that fills the whole buffer is cut to fit with its end, so the dialog never reads past it.
    const size_t length = strnlen(fileName, kNameSize);
    if (length < kNameSize)
        memset(fileName + length, 0, kNameSize - length);
    else
        fileName[kNameSize - 1] = '\0';
    const BOOL chosen = open ? GetOpenFileNameA(&g_record) : GetSaveFileNameA(&g_record);
    return chosen != FALSE;
}

UINT_PTR CALLBACK ShowFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == kFileTypeBox && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT selection = SendDlgItemMessageA(dialog, kFileTypeBox, CB_GETCURSEL, 0, 0);
        // CB_ERR (-1), meaning no selection, keeps the previous extension.
        if (selection >= 0)
            g_record.lpstrDefExt = DefaultExtensionOf(static_cast<int>(selection), g_filter);
    }
    return FALSE;
}

const OPENFILENAMEA& LastFileDialogRecord() { return g_record; }
