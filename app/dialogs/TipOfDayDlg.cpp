/*
 * Shows one tip per showing from a plain text file and remembers where it stopped. The constructor
 * opens the file in binary mode and compares its last-modified time with the one stored under
 * "Tip" to decide whether the stored byte offset still holds. It then seeks there and reads the
 * first tip. The Next button reads on through ReadNextTip, and the destructor stores ftell's
 * position so the next dialog continues after the last tip read. WM_PAINT is drawn by hand: a
 * white frame, a grey strip with the bulb picture, and a heading.
 */
#include "app/dialogs/TipOfDayDlg.h"

#include "app/ProgramFolder.h"
#include "framework/WinApp.h"
#include "resources/ResourceIds.h"

#include <sys/stat.h>

#include <ctime>

namespace {

// Profile section shared by "StartUp", "FilePos" and "TimeStamp".
const char kSection[] = "Tip";
// fgets reads at most 999 characters plus the terminator, so a longer line comes back in pieces,
// and each piece is judged as a line of its own.
constexpr int kLineBuffer = 1000;

// Without an application object the default is returned and WriteProfileInt below writes nothing,
// so the dialog still works with no stored state.
UINT ProfileInt(const char* entry, int defaultValue) {
    const CWinApp* app = GetWinApp();
    return app ? app->GetProfileInt(kSection, entry, defaultValue) : static_cast<UINT>(defaultValue);
}

void WriteProfileInt(const char* entry, int value) {
    if (CWinApp* app = GetWinApp())
        app->WriteProfileInt(kSection, entry, value);
}

// The file's last-modified time in ctime's form, without the line end.
std::string ModifiedTimeText(FILE* file) {
    struct _stat64 info = {};
    if (_fstat64(_fileno(file), &info) != 0)
        return std::string();
    const char* text = _ctime64(&info.st_mtime);
    std::string result = text ? text : "";
    // ctime's text ends in a line feed, which is trimmed so the fresh stamp and the stored one can
    // compare equal.
    while (!result.empty() &&
           (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' || result.back() == '\t'))
        result.pop_back();
    return result;
}

// Lines starting with a space, tab or ';', and empty lines, are never shown as tips.
bool IsSkippedLine(char first) {
    return first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == ';';
}

} // namespace

std::string CTipOfDayDlg::DefaultTipsPath() { return ProgramFolderFile("tips.txt"); }

CTipOfDayDlg::CTipOfDayDlg(HWND parent, const std::string& tipsPath)
    : CDialog(IDD_TIP_OF_DAY, parent), m_showAtStartup(ProfileInt("StartUp", 0) == 0 ? TRUE : FALSE) {
    long offset = static_cast<long>(ProfileInt("FilePos", 0));
    // Binary, so the stored position is a true byte offset whatever the line ends: in text mode the runtime's
    // ftell counts a bare line feed as two bytes, and the next showing would start in the middle of a tip.
    // An empty path is a tips file that cannot be reached: "\tips.txt" would be another at the drive's root.
    m_file = tipsPath.empty() ? nullptr : fopen(tipsPath.c_str(), "rb");
    if (!m_file) {
        m_tipText = "Tips file does not exist in the prescribed directory.";
        return;
    }
    // A new or edited file starts again at its first tip.
    const std::string stamp = ModifiedTimeText(m_file);
    const CWinApp* app = GetWinApp();
    const std::string stored = app ? app->GetProfileString(kSection, "TimeStamp", "") : std::string();
    // Without an application object the stored stamp is empty, so any readable stamp differs and
    // reading starts at offset 0.
    if (stamp != stored) {
        offset = 0;
        if (CWinApp* writable = GetWinApp())
            writable->WriteProfileString(kSection, "TimeStamp", stamp.c_str());
    }
    // An offset past the end of a shortened file still seeks; the first fgets then fails and
    // ReadNextTip wraps to the top.
    if (fseek(m_file, offset, SEEK_SET) != 0) {
        MessageBoxA(parent, "Could not the tips file.", nullptr, MB_OK);
        return;
    }
    ReadNextTip();
}

CTipOfDayDlg::~CTipOfDayDlg() {
    if (m_file) {
        // The position sits just after the last tip line read, so the next showing begins with the
        // following tip.
        const long position = ftell(m_file);
        if (position >= 0)
            WriteProfileInt("FilePos", static_cast<int>(position));
        fclose(m_file);
        m_file = nullptr;
    }
}

void CTipOfDayDlg::ReadNextTip() {
    if (!m_file)
        return;
    m_tipAvailable = 1;
    char line[kLineBuffer];
    // Allows one wrap per call, so a file holding only skipped lines ends with no tip instead of
    // looping for ever.
    bool rewound = false;
    for (;;) {
        if (!fgets(line, sizeof(line), m_file)) {
            // The end (or a failed read): once more from the top, but not round and round.
            if (rewound) {
                m_tipAvailable = 0;
                m_tipText.clear();
                return;
            }
            if (fseek(m_file, 0, SEEK_SET) != 0) {
                MessageBoxA(m_hWnd, "Could not the tips file!", nullptr, MB_OK);
                m_tipAvailable = 0;
                return;
            }
            // Drops the end-of-file flag so that fgets reads again after the seek.
            clearerr(m_file);
            rewound = true;
            continue;
        }
        if (!IsSkippedLine(line[0])) {
            m_tipText = line;
            const size_t length = m_tipText.size();
            // A CR LF ending becomes a bare LF; the line feed itself stays in the text.
            if (length >= 2 && m_tipText.compare(length - 2, 2, "\r\n") == 0)
                m_tipText.erase(length - 2, 1);
            return;
        }
    }
}

bool CTipOfDayDlg::OnInitDialog() {
    SetChecked(IDC_TIP_STARTUP, m_showAtStartup != FALSE);
    SetItemText(IDC_TIP_TEXT, m_tipText);
    // Without a file the Next button stays disabled, and the text is the missing-file message set
    // in the constructor.
    if (!m_file)
        EnableWindow(GetItem(IDC_TIP_NEXT), FALSE);
    EnableToolTips();
    return true;
}

void CTipOfDayDlg::OnOK() {
    m_showAtStartup = IsChecked(IDC_TIP_STARTUP) ? TRUE : FALSE;
    // A checked box writes 0, matching the constructor's inverted reading.
    WriteProfileInt("StartUp", m_showAtStartup ? 0 : 1);
    EndDialog(IDOK);
}

bool CTipOfDayDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_TIP_NEXT:
        ReadNextTip();
        SetItemText(IDC_TIP_TEXT, m_tipText);
        return true;
    case IDC_TIP_STARTUP:
        m_showAtStartup = IsChecked(IDC_TIP_STARTUP) ? TRUE : FALSE;
        return true;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}

HBRUSH CTipOfDayDlg::OnCtlColor(HDC dc, HWND control, UINT message) {
    if (message == WM_CTLCOLORSTATIC && control == GetItem(IDC_TIP_TEXT)) {
        SetBkColor(dc, RGB(255, 255, 255));
        return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    }
    return CDialog::OnCtlColor(dc, control, message);
}

INT_PTR CTipOfDayDlg::OnMessage(UINT message, WPARAM, LPARAM, bool& handled) {
    // Only WM_PAINT is handled here; for other messages handled is left as it came.
    if (message != WM_PAINT)
        return 0;
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc)
        Paint(dc);
    EndPaint(m_hWnd, &paint);
    handled = true;
    return TRUE;
}

void CTipOfDayDlg::Paint(HDC dc) {
    const HWND frame = GetItem(IDC_TIP_FRAME);
    if (!frame)
        return;
    RECT area = {};
    GetWindowRect(frame, &area);
    // The frame's screen rectangle is mapped to client coordinates and shrunk by one pixel, so the
    // fill stays inside its border.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    InflateRect(&area, -1, -1);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    const HBITMAP bulb = static_cast<HBITMAP>(
        LoadImageA(GetFrameworkResourceModule(), MAKEINTRESOURCEA(IDB_TIP_BULB), IMAGE_BITMAP, 0, 0, 0));
    BITMAP info = {};
    if (bulb)
        GetObjectA(bulb, sizeof(info), &info);
    // Without the bitmap, a 64 x 53 grey strip still keeps the heading in its place.
    const int width = bulb ? info.bmWidth : 64;
    const int height = bulb ? info.bmHeight : 53;
    RECT strip = {area.left, area.top, area.left + width, area.bottom};
    FillRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    if (bulb) {
        const HDC memory = CreateCompatibleDC(dc);
        if (memory) {
            const HGDIOBJ old = SelectObject(memory, bulb);
            BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        DeleteObject(bulb);
    }

    // "Did you know..." in a larger bold serif face beside the picture.
    HFONT font = nullptr;
    const HWND textControl = GetItem(IDC_TIP_TEXT);
    const HFONT base = textControl ? reinterpret_cast<HFONT>(SendMessageA(textControl, WM_GETFONT, 0, 0)) : nullptr;
    LOGFONTA logFont = {};
    if (base && GetObjectA(base, sizeof(logFont), &logFont) == sizeof(logFont)) {
        // With a negative character height such as -11, the result -21 gives a taller font.
        logFont.lfHeight -= 10;
        logFont.lfWeight = FW_BOLD;
        lstrcpynA(logFont.lfFaceName, "Times New Roman", LF_FACESIZE);
        font = CreateFontIndirectA(&logFont);
    }
    const HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    // The band starts 5 pixels right of the strip and is as tall as the picture, so DT_VCENTER
    // centres the heading on the bulb.
    RECT band = {area.left + width + 5, area.top, area.right, area.top + height};
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, "Did you know...", -1, &band, DT_SINGLELINE | DT_VCENTER);
    SetBkMode(dc, oldMode);
    if (font) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
}
