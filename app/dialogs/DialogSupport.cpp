/*
 * Helpers shared by the image dialogs. Message boxes go through ShowDialogMessage, which a
 * registered hook can replace, and ReadIntField parses a field strictly and, on rejection,
 * complains and selects the field's text. The resize-type table keeps a stored type, its list
 * position and its combo text in one place. The image open dialog can be replaced by a hook in the
 * same way, and both hooks are process-wide globals.
 */
#include "app/dialogs/DialogSupport.h"

#include "framework/FileDlg.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <vector>

namespace {

// One hook for the whole process; the last SetDialogMessageHook call wins.
DialogMessageFn g_messageHook = nullptr;

// The entries are in combo order, so a combo index is an index into this table; for example, type
// 100 is at index 2.
const struct {
    int type;
    const char* text;
} kResizeTypes[kResizeTypeCount] = {
    {0, "Biliniar Resample"},
    {1, "Bicubic Resample"},
    {100, "No Interpolation"},
};

// Optional blanks, an optional sign, digits, optional blanks; false on anything else or overflow.
bool ParseInt(const std::string& text, int& value) {
    size_t at = 0;
    while (at < text.size() && isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    const size_t digits = at;
    long long number = 0;
    while (at < text.size() && isdigit(static_cast<unsigned char>(text[at]))) {
        number = number * 10 + (text[at++] - '0');
        // This is checked after each digit, before the sign is applied, so "2147483648" and
        // "-2147483648" both fail and the accepted range is -INT_MAX..INT_MAX.
        if (number > INT_MAX)
            return false;
    }
    // No digit after the optional sign means failure, so "", "  " and "-" are all rejected.
    if (at == digits)
        return false;
    while (at < text.size() && isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at != text.size())
        return false;
    value = static_cast<int>(negative ? -number : number);
    return true;
}

void Complain(HWND dialog, int id, const std::string& text) {
    ShowDialogMessage(dialog, text, MB_OK | MB_ICONEXCLAMATION);
    const HWND field = GetDlgItem(dialog, id);
    if (field) {
        SetFocus(field);
        SendMessageA(field, EM_SETSEL, 0, -1);
    }
}

} // namespace

void SetDialogMessageHook(DialogMessageFn hook) { g_messageHook = hook; }

int ShowDialogMessage(HWND owner, const std::string& text, UINT type) {
    if (g_messageHook)
        return g_messageHook(owner, text, type);
    return MessageBoxA(owner, text.c_str(), "Lumadrel", type);
}

bool ReadIntField(HWND dialog, int id, int minimum, int maximum, int& value) {
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    int number = 0;
    // A text such as "12x" or "1.5" gets the plain message, while "0" with a minimum of 1 gets the
    // range message.
    if (!ParseInt(text, number)) {
        Complain(dialog, id, "Please enter an integer.");
        return false;
    }
    if (number < minimum || number > maximum) {
        char message[96];
        snprintf(message, sizeof(message), "Please enter an integer between %d and %d.", minimum, maximum);
        Complain(dialog, id, message);
        return false;
    }
    value = number;
    return true;
}

void SetIntField(HWND dialog, int id, int value) {
    // A field that already shows the value is left alone: rewriting it would put the caret of someone
    // typing in it back at the start.
    BOOL shown = FALSE;
    // Both conditions are needed: an empty or non-numeric field reads as 0 with shown FALSE, so a
    // value of 0 is still written into it.
    if (static_cast<int>(GetDlgItemInt(dialog, id, &shown, TRUE)) == value && shown)
        return;
    SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE);
}

HFONT CreateBoldCopy(HWND control) {
    // The control's own font is tried first, then its parent's. When neither gives a readable
    // font, the description of DEFAULT_GUI_FONT is used instead.
    HFONT font = control ? reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)) : nullptr;
    if (!font && control && GetParent(control))
        font = reinterpret_cast<HFONT>(SendMessageA(GetParent(control), WM_GETFONT, 0, 0));
    LOGFONTA logFont = {};
    if (!font || GetObjectA(font, sizeof(logFont), &logFont) != sizeof(logFont))
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    logFont.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&logFont);
}

void SetControlsFont(HWND dialog, std::initializer_list<int> ids, HFONT font) {
    // A null font, such as a failed CreateBoldCopy, leaves the controls' fonts as they are.
    if (!font)
        return;
    for (int id : ids)
        SendDlgItemMessageA(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void KeepToolTipsOf(HWND toolTip, HWND dialog, std::initializer_list<int> ids) {
    if (!toolTip)
        return;
    // The children are collected first and their tools deleted afterwards, so no delete message is
    // sent while the child windows are being walked.
    std::vector<HWND> drop;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        bool keep = false;
        for (int id : ids)
            keep = keep || GetDlgCtrlID(child) == id;
        if (!keep)
            drop.push_back(child);
    }
    for (HWND child : drop) {
        TOOLINFOA info = {};
        info.cbSize = sizeof(info);
        info.uFlags = TTF_IDISHWND;
        info.hwnd = dialog;
        info.uId = reinterpret_cast<UINT_PTR>(child);
        SendMessageA(toolTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
}

const char* ImageKindWord(int kind) {
    switch (kind) {
    case 1:
        return "icon";
    case 2:
        return "cursor";
    default:
        return "bitmap";
    }
}

int ResizeTypeAt(int index) { return index >= 0 && index < kResizeTypeCount ? kResizeTypes[index].type : 0; }

const char* ResizeTypeText(int index) {
    return index >= 0 && index < kResizeTypeCount ? kResizeTypes[index].text : nullptr;
}

int ResizeTypeIndexOf(int type) {
    for (int i = 0; i < kResizeTypeCount; ++i) {
        if (kResizeTypes[i].type == type)
            return i;
    }
    // An unknown type maps to index 0, so a stored value such as 5 shows the first entry.
    return 0;
}

int ResizeTypeOfText(const std::string& text) {
    for (const auto& entry : kResizeTypes) {
        if (text == entry.text)
            return entry.type;
    }
    return 0;
}

void FillResizeTypes(HWND combo) {
    // The combo is emptied first, so repeated calls do not append duplicate entries.
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const auto& entry : kResizeTypes)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.text));
}

// Each adjacent literal ends in an explicit \0 and the compiler adds one more at the very end,
// giving the double null that ends the list. kImageFileFilterSize counts that final null too.
const char kImageFileFilter[] = "All Supported Files\0*.ico;*.cur;*.bmp;*.png;*.jpg;*.jpeg\0"
                                "Bitmap Files (*.bmp)\0*.bmp\0"
                                "Icon Files (*.ico)\0*.ico\0"
                                "Cursor Files (*.cur)\0*.cur\0"
                                "PNG Files (*.png)\0*.png\0"
                                "JPEG Files (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0"
                                "All Files (*.*)\0*.*\0";
const size_t kImageFileFilterSize = sizeof(kImageFileFilter);

namespace {

ImageOpenDialogFn g_openHook = nullptr;

} // namespace

void SetImageOpenDialogHook(ImageOpenDialogFn hook) { g_openHook = hook; }

bool ShowImageOpenDialog(HWND owner, std::string& path, int& filterIndex) {
    if (g_openHook)
        return g_openHook(owner, path, filterIndex);
    // The folder of the remembered path starts the dialog; an empty folder leaves the starting
    // folder to the system.
    const std::string folder = FolderOfRememberedPath(path);
    char file[MAX_PATH] = {};
    OPENFILENAMEA record = {};
    record.lStructSize = sizeof(record);
    record.hwndOwner = owner;
    record.lpstrFilter = kImageFileFilter;
    record.nFilterIndex = static_cast<DWORD>(filterIndex);
    record.lpstrFile = file;
    record.nMaxFile = MAX_PATH;
    record.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    record.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_EXPLORER;
    if (!RunFileDialog(true, &record))
        return false;
    // Only on OK are path and filterIndex replaced; on cancel both keep the values they came in
    // with.
    path = file;
    filterIndex = static_cast<int>(record.nFilterIndex);
    return true;
}

std::string TrimRight(const std::string& text) {
    // Only space, tab, CR and LF count as trailing blanks, and leading blanks are kept.
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return text.substr(0, end);
}
