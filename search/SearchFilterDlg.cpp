/*
 * Runs the Filter dialog. It loads the saved filter settings and the extension list into member
 * fields, shows them in the size edits, colour-depth combos, format and kind check boxes and
 * extension boxes, and on OK reads the controls back into both the fields and the settings record.
 * OnInitDialog fills the depth combos before LoadSettings and UpdateControls select in them.
 * LayoutExtensionBoxes ticks boxes from the space-separated extension text. GetFilter then hands
 * the chosen fields out, and its extension words point into this dialog's own string.
 */
#include "search/SearchFilterDlg.h"

#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Both depth combos list these values in this order, so a combo index is an index into this table.
// The index helpers below rely on the values rising.
const int CSearchFilterDlg::kDepths[kDepthCount] = {1, 4, 8, 24, 32};

namespace {

// Bounds of each size edit and of its spin range. OnOK also uses kMaxSize in place of a maximum
// that is zero or below its minimum.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 10000;

// The five file-format boxes: control, settings flag, file-type bit.
const struct {
    // Index i in this table is also the settings' format flag index used by GetFormatFlag and
    // SetFormatFlag.
    int id;
    int bit;
} kFormatBoxes[] = {{IDC_FILTER_BMP, SEARCH_FILE_BMP}, {IDC_FILTER_ICO, SEARCH_FILE_ICO},
                    {IDC_FILTER_CUR, SEARCH_FILE_CUR}, {IDC_FILTER_EXE, SEARCH_FILE_EXE},
                    {IDC_FILTER_DLL, SEARCH_FILE_DLL}};

// Matches the six whitespace characters of the C locale, taking a plain char with no locale
// lookup.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Compares A-Z case-insensitively after checking that the lengths match, so "BMP" equals "bmp" but
// "bm" does not. All other bytes must match exactly.
bool EqualNoCase(const std::string& a, const char* b) {
    const size_t length = strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Returns the last index whose depth is at most bitCount, which is the largest such depth. For 16
// the depths 1, 4 and 8 qualify, giving index 2. Below 1 nothing qualifies and index 0 is
// returned.
int DepthIndexAtMost(int bitCount) {
    int index = 0;
    for (int i = 0; i < CSearchFilterDlg::kDepthCount; ++i) {
        if (CSearchFilterDlg::kDepths[i] <= bitCount)
            index = i;
    }
    return index;
}

// Returns the first index whose depth is at least bitCount. For 16 that is index 3 (depth 24), and
// any value above 32 falls back to the last index.
int DepthIndexAtLeast(int bitCount) {
    for (int i = 0; i < CSearchFilterDlg::kDepthCount; ++i) {
        if (CSearchFilterDlg::kDepths[i] >= bitCount)
            return i;
    }
    return CSearchFilterDlg::kDepthCount - 1;
}

// True only for a depth the combos can show. LoadSettings uses it to replace any other stored
// value.
bool InDepthTable(int bitCount) {
    for (int depth : CSearchFilterDlg::kDepths) {
        if (depth == bitCount)
            return true;
    }
    return false;
}

// The extension field is a fixed char array that need not be terminated, so strnlen bounds the
// copy to the array's size.
std::string Extension(const SearchExtension& entry) {
    return std::string(entry.extension, strnlen(entry.extension, sizeof(entry.extension)));
}

} // namespace

CSearchFilterDlg::CSearchFilterDlg() : CSearchDialog(IDD_SEARCH_FILTER) {}

// Copies the entries, so the caller's array need not outlive the call. A null pointer or a count
// of zero or less leaves the list empty. The boxes are laid out again at once to match.
void CSearchFilterDlg::SetExtensions(const SearchExtension* entries, int count) {
    m_extensions.clear();
    if (entries && count > 0)
        m_extensions.assign(entries, entries + count);
    LayoutExtensionBoxes();
}

// extensionWords points into m_extensionText, so it stays valid only until that string changes or
// the dialog goes. Returns false only for a null filter.
bool CSearchFilterDlg::GetFilter(SearchFilter* filter) const {
    if (!filter)
        return false;
    filter->extensionWords = m_extensionText.c_str();
    filter->kinds = m_kinds;
    filter->fileTypes = m_fileTypes;
    filter->minWidth = m_minWidth;
    filter->maxWidth = m_maxWidth;
    filter->minHeight = m_minHeight;
    filter->maxHeight = m_maxHeight;
    filter->minBitCount = m_minBitCount;
    filter->maxBitCount = m_maxBitCount;
    return true;
}

// A null extensionWords becomes an empty text, which ticks no extension box. Controls are
// refreshed only once the window exists. Before that, OnInitDialog's LoadSettings overwrites every
// one of these fields from the settings record and the extension list.
void CSearchFilterDlg::SetFilter(const SearchFilter& filter) {
    m_minWidth = filter.minWidth;
    m_maxWidth = filter.maxWidth;
    m_minHeight = filter.minHeight;
    m_maxHeight = filter.maxHeight;
    m_minBitCount = filter.minBitCount;
    m_maxBitCount = filter.maxBitCount;
    m_fileTypes = filter.fileTypes;
    m_kinds = filter.kinds;
    m_extensionText = filter.extensionWords ? filter.extensionWords : "";
    LayoutExtensionBoxes();
    if (m_hWnd)
        UpdateControls();
}

bool CSearchFilterDlg::OnInitDialog() {
    // Both combos get the same strings in kDepths order, which lets a selection index be read
    // straight back as a kDepths index.
    for (int id : {IDC_FILTER_MIN_DEPTH, IDC_FILTER_MAX_DEPTH}) {
        for (int depth : kDepths)
            SendDlgItemMessageA(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(depth).c_str()));
    }
    // LoadSettings fills the fields and binds the spins to their edits before UpdateControls
    // writes the fields into the controls.
    LoadSettings();
    UpdateControls();
    LayoutExtensionBoxes();
    return true;
}

// The extension text is the enabled entries joined by single spaces. For example, bmp, ico and exe
// enabled give "bmp ico exe".
void CSearchFilterDlg::LoadSettings() {
    m_extensionText.clear();
    for (const SearchExtension& entry : m_extensions) {
        if (!entry.enabled)
            continue;
        if (!m_extensionText.empty())
            m_extensionText += ' ';
        m_extensionText += Extension(entry);
    }
    m_minWidth = m_settings.m_minWidth;
    m_maxWidth = m_settings.m_maxWidth;
    m_minHeight = m_settings.m_minHeight;
    m_maxHeight = m_settings.m_maxHeight;

    const struct {
        int spin, edit;
    } spins[] = {{IDC_FILTER_MIN_WIDTH_SPIN, IDC_FILTER_MIN_WIDTH},
                 {IDC_FILTER_MAX_WIDTH_SPIN, IDC_FILTER_MAX_WIDTH},
                 {IDC_FILTER_MIN_HEIGHT_SPIN, IDC_FILTER_MIN_HEIGHT},
                 {IDC_FILTER_MAX_HEIGHT_SPIN, IDC_FILTER_MAX_HEIGHT}};
    for (const auto& s : spins) {
        // Each spin is bound to its edit and limited to 1..10000, the same range ValidateSize
        // enforces on OK.
        SendDlgItemMessageA(m_hWnd, s.spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(s.edit)), 0);
        SendDlgItemMessageA(m_hWnd, s.spin, UDM_SETRANGE32, kMinSize, kMaxSize);
    }

    // A stored depth that is not a combo value falls back to the widest range: 1 for the minimum,
    // 32 for the maximum.
    m_minBitCount = InDepthTable(m_settings.m_minBitCount) ? m_settings.m_minBitCount : 1;
    m_maxBitCount = InDepthTable(m_settings.m_maxBitCount) ? m_settings.m_maxBitCount : 32;

    m_fileTypes = 0;
    // Settings flag i maps to kFormatBoxes[i].bit, so the settings' flag order must match that
    // table.
    for (int i = 0; i < 5; ++i) {
        if (m_settings.GetFormatFlag(i))
            m_fileTypes |= kFormatBoxes[i].bit;
    }
    m_kinds = (m_settings.m_showBitmaps ? SEARCH_KIND_BITMAP : 0) | (m_settings.m_showIcons ? SEARCH_KIND_ICON : 0) |
              (m_settings.m_showCursors ? SEARCH_KIND_CURSOR : 0);
}

void CSearchFilterDlg::UpdateControls() {
    SyncDepthCombos();
    SetDlgItemTextA(m_hWnd, IDC_FILTER_MIN_WIDTH, std::to_string(m_minWidth).c_str());
    SetDlgItemTextA(m_hWnd, IDC_FILTER_MAX_WIDTH, std::to_string(m_maxWidth).c_str());
    SetDlgItemTextA(m_hWnd, IDC_FILTER_MIN_HEIGHT, std::to_string(m_minHeight).c_str());
    SetDlgItemTextA(m_hWnd, IDC_FILTER_MAX_HEIGHT, std::to_string(m_maxHeight).c_str());
    for (const auto& box : kFormatBoxes)
        Check(box.id, (m_fileTypes & box.bit) != 0);
    Check(IDC_FILTER_BITMAP, (m_kinds & SEARCH_KIND_BITMAP) != 0);
    Check(IDC_FILTER_ICON, (m_kinds & SEARCH_KIND_ICON) != 0);
    Check(IDC_FILTER_CURSOR, (m_kinds & SEARCH_KIND_CURSOR) != 0);
}

// The maximum combo shows the smallest listed depth at or above m_maxBitCount, and the minimum
// combo the largest at or below m_minBitCount, clamped so it never sits after the maximum. With
// min 8 and max 4, a is 2 and b is 1, so both combos show 4.
void CSearchFilterDlg::SyncDepthCombos() {
    const int a = DepthIndexAtMost(m_minBitCount);
    const int b = DepthIndexAtLeast(m_maxBitCount);
    SendDlgItemMessageA(m_hWnd, IDC_FILTER_MAX_DEPTH, CB_SETCURSEL, WPARAM(b), 0);
    SendDlgItemMessageA(m_hWnd, IDC_FILTER_MIN_DEPTH, CB_SETCURSEL, WPARAM(a < b ? a : b), 0);
}

// CB_GETCURSEL gives -1 when nothing is selected. The maximum combo then reads as the last index
// (32) and the minimum combo as index 0 (1), the widest range. Indexes past the table clamp to the
// last one.
int CSearchFilterDlg::SelectedDepthIndex(int comboId) const {
    const int index = static_cast<int>(SendDlgItemMessageA(m_hWnd, comboId, CB_GETCURSEL, 0, 0));
    if (comboId == IDC_FILTER_MAX_DEPTH)
        return (index < 0 || index >= kDepthCount) ? kDepthCount - 1 : index;
    return index < 0 ? 0 : (index >= kDepthCount ? kDepthCount - 1 : index);
}

// Lowering the maximum below the minimum drags the minimum down with it. The resync then shows
// both combos.
void CSearchFilterDlg::OnMaxDepthChanged() {
    m_maxBitCount = kDepths[SelectedDepthIndex(IDC_FILTER_MAX_DEPTH)];
    if (m_maxBitCount < m_minBitCount)
        m_minBitCount = m_maxBitCount;
    SyncDepthCombos();
}

// Raising the minimum above the maximum pushes the maximum up with it.
void CSearchFilterDlg::OnMinDepthChanged() {
    m_minBitCount = kDepths[SelectedDepthIndex(IDC_FILTER_MIN_DEPTH)];
    if (m_maxBitCount < m_minBitCount)
        m_maxBitCount = m_minBitCount;
    SyncDepthCombos();
}

void CSearchFilterDlg::OnCommand(UINT id, UINT code) {
    // An edit change in a combo is handled like a selection change. Both reread the current
    // selection.
    const bool comboChange = code == CBN_SELCHANGE || code == CBN_EDITCHANGE;
    if (id == IDC_FILTER_MAX_DEPTH && comboChange)
        OnMaxDepthChanged();
    else if (id == IDC_FILTER_MIN_DEPTH && comboChange)
        OnMinDepthChanged();
    else if (id == IDC_FILTER_HELP && code == BN_CLICKED)
        ShowHelp("SearchImage");
}

void CSearchFilterDlg::LayoutExtensionBoxes() {
    // A box is ticked when its extension is one of the words of the extension text, in any letter case.
    std::vector<std::string> words;
    std::string word;
    // The appended space flushes the last word, and runs of whitespace add no empty words, so "bmp
    // ico" yields exactly bmp and ico.
    for (char c : m_extensionText + " ") {
        if (IsSpace(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // ticked[i] belongs to m_extensions[i]. A word repeated in the text still ticks its box only
    // once.
    std::vector<bool> ticked;
    for (const SearchExtension& entry : m_extensions) {
        const std::string extension = Extension(entry);
        bool found = false;
        for (const std::string& w : words)
            found = found || EqualNoCase(w, extension.c_str());
        ticked.push_back(found);
    }
    // Passed to m_boxes.Layout with the two anchor ids, along with the extension entries and their
    // tick states in the same order.
    const int moved[3] = {IDOK, IDCANCEL, IDC_FILTER_HELP};
    m_boxes.Layout(m_hWnd, IDC_FILTER_BITMAP, IDC_FILTER_EXTENSIONS, moved, m_extensions, ticked);
}

bool CSearchFilterDlg::ValidateSize(int id, int* value) {
    const std::string text = GetItemText(id);
    const char* p = text.c_str();
    while (IsSpace(*p))
        ++p;
    char* end = nullptr;
    // errno is cleared so that an out-of-range value, which strtol reports as ERANGE, fails the
    // integer test.
    errno = 0;
    const long parsed = strtol(p, &end, 10);
    // Leading and trailing whitespace is accepted, but anything else fails. " 12 " passes, while
    // "12px" and an empty edit do not.
    bool isInteger = end != p && errno == 0;
    while (isInteger && end && IsSpace(*end))
        ++end;
    isInteger = isInteger && end && *end == '\0';
    const char* message = nullptr;
    if (!isInteger)
        message = "Please enter an integer.";
    else if (parsed < kMinSize || parsed > kMaxSize)
        message = "Please enter an integer between 1 and 10000.";
    if (message) {
        // The message box hook may be unset. Either way the edit gets the focus and its whole text
        // is selected for retyping.
        if (s_messageBox)
            s_messageBox(m_hWnd, message, "Filter", MB_OK | MB_ICONEXCLAMATION);
        const HWND edit = Item(id);
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

void CSearchFilterDlg::OnOK() {
    int minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    // The || chain stops at the first failing edit, so only its message shows and no field or
    // setting changes.
    if (!ValidateSize(IDC_FILTER_MIN_WIDTH, &minWidth) || !ValidateSize(IDC_FILTER_MAX_WIDTH, &maxWidth) ||
        !ValidateSize(IDC_FILTER_MIN_HEIGHT, &minHeight) || !ValidateSize(IDC_FILTER_MAX_HEIGHT, &maxHeight))
        return;

    // The check boxes are the source here. Each is stored both as a settings flag and as a
    // file-type bit.
    m_fileTypes = 0;
    for (int i = 0; i < 5; ++i) {
        const bool on = IsChecked(kFormatBoxes[i].id);
        m_settings.SetFormatFlag(i, on ? 1 : 0);
        if (on)
            m_fileTypes |= kFormatBoxes[i].bit;
    }
    m_settings.m_showBitmaps = IsChecked(IDC_FILTER_BITMAP) ? 1 : 0;
    m_settings.m_showIcons = IsChecked(IDC_FILTER_ICON) ? 1 : 0;
    m_settings.m_showCursors = IsChecked(IDC_FILTER_CURSOR) ? 1 : 0;
    m_kinds = (m_settings.m_showBitmaps ? SEARCH_KIND_BITMAP : 0) | (m_settings.m_showIcons ? SEARCH_KIND_ICON : 0) |
              (m_settings.m_showCursors ? SEARCH_KIND_CURSOR : 0);

    m_minWidth = minWidth;
    // A maximum below its minimum becomes 10000. For example, min 50 and max 20 give the range
    // 50..10000.
    m_maxWidth = (maxWidth == 0 || maxWidth < minWidth) ? kMaxSize : maxWidth;
    m_minHeight = minHeight;
    m_maxHeight = (maxHeight == 0 || maxHeight < minHeight) ? kMaxSize : maxHeight;
    m_settings.m_minWidth = m_minWidth;
    m_settings.m_maxWidth = m_maxWidth;
    m_settings.m_minHeight = m_minHeight;
    m_settings.m_maxHeight = m_maxHeight;

    // Read from the combos as they stand at OK. A maximum below the minimum lowers the minimum to
    // it, the same rule as OnMaxDepthChanged.
    m_maxBitCount = kDepths[SelectedDepthIndex(IDC_FILTER_MAX_DEPTH)];
    m_minBitCount = kDepths[SelectedDepthIndex(IDC_FILTER_MIN_DEPTH)];
    if (m_maxBitCount < m_minBitCount)
        m_minBitCount = m_maxBitCount;
    m_settings.m_minBitCount = m_minBitCount;
    m_settings.m_maxBitCount = m_maxBitCount;

    // The extension text and the settings' extension flags are rebuilt from the boxes in
    // m_extensions order, so a later GetFilter returns only the ticked extensions.
    m_extensionText.clear();
    for (int i = 0; i < GetExtensionCount(); ++i) {
        const bool on = m_boxes.IsTicked(i);
        m_settings.SetExtensionFlag(i, on ? 1 : 0);
        if (!on)
            continue;
        if (!m_extensionText.empty())
            m_extensionText += ' ';
        m_extensionText += Extension(m_extensions[size_t(i)]);
    }
    // Reached only after every field and setting has been stored.
    EndDialog(IDOK);
}
