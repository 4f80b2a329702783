/*
 * Runs the dialog that creates a new bitmap, icon or cursor. A type change reshapes the dialog:
 * UpdateLayout hides the format list for bitmaps and pulls the buttons up. Until the user edits
 * something, ApplyType also reloads that type's stored defaults. m_formats and the list view hold
 * the same formats in the same order, so a list item index doubles as a vector index when removing
 * and selecting. ReadControls and ShowControls move values between controls and members, and
 * m_showing marks writes the dialog makes itself.
 */
#include "app/dialogs/NewImageDlg.h"

#include "app/dialogs/DialogSupport.h"
#include "app/EditorApp.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <cstdio>
#include <new>

namespace {

constexpr int kCustomSize = 5;
// The order gives size indexes 0 to 5, and OnCommand scans all six.
const int kSizeIds[] = {IDC_NEW_SIZE_16, IDC_NEW_SIZE_24,  IDC_NEW_SIZE_32,
                        IDC_NEW_SIZE_48, IDC_NEW_SIZE_128, IDC_NEW_SIZE_CUSTOM};
const int kDepthIds[] = {IDC_NEW_DEPTH_1, IDC_NEW_DEPTH_4, IDC_NEW_DEPTH_8, IDC_NEW_DEPTH_24, IDC_NEW_DEPTH_32};
// The controls the bitmap layout moves up.
const int kMovedIds[] = {IDC_NEW_REMEMBER, IDC_NEW_SET_DEFAULT, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_NEW_OPTIONS};
constexpr int kMovedCount = sizeof(kMovedIds) / sizeof(kMovedIds[0]);

// Both layouts, measured once per run from the template's.
struct Layouts {
    bool measured = false;
    // Template positions of the kMovedIds controls, in dialog client coordinates and in the same
    // order.
    RECT full[kMovedCount] = {};
    int fullHeight = 0;
    // How far the bitmap layout raises the moved controls and shortens the window.
    int shift = 0;
};
// This is shared across instances: the first dialog of a run measures, and later dialogs reuse the
// numbers.
Layouts g_layouts;

RECT PlaceOf(HWND dialog, HWND control) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    // Passing the RECT as two POINTs converts both corners from screen to dialog client
    // coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Any type other than 1 or 2 reads the bitmap defaults. A null app gives null, and callers then
// keep the built-in defaults.
const CNewImageSettings* StoredDefaults(const CEditorApp* app, int type) {
    if (!app)
        return nullptr;
    switch (type) {
    case 1:
        return &app->IconOptions();
    case 2:
        return &app->CursorOptions();
    default:
        return &app->BitmapOptions();
    }
}

} // namespace

CNewImageDlg::CNewImageDlg(HWND parent) : CImageSourceDlg(IDD_NEW_IMAGE, parent) {}

CNewImageDlg::~CNewImageDlg() {
    if (m_listFont)
        DeleteObject(m_listFont);
}

const char* CNewImageDlg::TypeName(int type) {
    switch (type) {
    case 1:
        return "Icon";
    case 2:
        return "Cursor";
    default:
        return "Bitmap";
    }
}

const char* CNewImageDlg::TypeExtension(int type) {
    switch (type) {
    case 1:
        return ".ico";
    case 2:
        return ".cur";
    default:
        return ".bmp";
    }
}

int CNewImageDlg::SizeLimitOf(int type) { return type == 1 || type == 2 ? 256 : 5000; }

std::string CNewImageDlg::FormatText(int width, int height, int bitCount) {
    char text[64];
    // The fixed field widths keep the columns aligned in the Courier New list, and the same string
    // serves as the duplicate key. For example, 32, 32, 8 gives " 32 x  32 -  8".
    snprintf(text, sizeof(text), "%3d x %3d - %2d", width, height, bitCount);
    return text;
}

bool CNewImageDlg::OnInitDialog() {
    SetUpCommon();
    SendDlgItemMessageA(m_hWnd, IDC_NEW_NAME, EM_LIMITTEXT, 100, 0);
    FillSources();
    // This is cleared before ApplyType so that the first call loads the starting type's stored
    // defaults.
    m_modified = 0;

    m_list = GetItem(IDC_NEW_FORMAT_LIST);
    if (m_list) {
        SendMessageA(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        SendMessageA(m_list, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
        SendMessageA(m_list, LVM_SETTEXTBKCOLOR, 0, RGB(255, 255, 255));
        RECT client = {};
        GetClientRect(m_list, &client);
        LVCOLUMNA column = {};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        column.fmt = LVCFMT_LEFT;
        // The single column spans the whole client width.
        column.cx = client.right;
        column.pszText = const_cast<char*>("Image Format");
        SendMessageA(m_list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    }

    for (int type = 0; type < 3; ++type)
        SendDlgItemMessageA(m_hWnd, IDC_NEW_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TypeName(type)));
    // CB_FINDSTRINGEXACT matches by text, so m_typeIndex is the combo position of m_imageType's
    // name, or -1 if the name is absent.
    m_typeIndex =
        static_cast<int>(SendDlgItemMessageA(m_hWnd, IDC_NEW_TYPE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(TypeName(m_imageType))));
    ShowControls();
    // This first call measures both layouts while the controls still sit at their template places.
    UpdateLayout();
    ApplyType();
    ApplySizePresetWithin(5000, true);
    ShowControls();

    m_boldFont = CreateBoldCopy(GetItem(IDC_NEW_DEPTH_GROUP));
    SetControlsFont(m_hWnd,
                    {IDC_NEW_TYPE_LABEL, IDC_NEW_NAME_LABEL, IDC_NEW_DEPTH_GROUP, IDC_NEW_SIZE_GROUP,
                     IDC_NEW_SOURCE_LABEL, IDC_NEW_FILE_LABEL, IDC_NEW_LIST_GROUP},
                    m_boldFont);
    LOGFONTA listFont = {};
    listFont.lfHeight = 14;
    listFont.lfWeight = FW_NORMAL;
    lstrcpynA(listFont.lfFaceName, "Courier New", LF_FACESIZE);
    m_listFont = CreateFontIndirectA(&listFont);
    // The list font is owned by the dialog and deleted in the destructor. The header gets the same
    // font.
    if (m_list && m_listFont) {
        SendMessageA(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(m_listFont), FALSE);
        if (const HWND header = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0)))
            SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(m_listFont), FALSE);
    }

    UpdateRemoveButton();
    if (CEditorApp* app = GetEditorApp())
        m_remember = app->GetNewDlgStatus().m_remember;
    ShowControls();
    return true;
}

bool CNewImageDlg::ReadControls() {
    if (!CImageSourceDlg::ReadControls())
        return false;
    m_name = GetItemText(IDC_NEW_NAME);
    m_extension = GetItemText(IDC_NEW_EXTENSION);
    // The combo selection is re-read on every call, and it is -1 when nothing is selected.
    m_typeIndex = static_cast<int>(SendDlgItemMessageA(m_hWnd, IDC_NEW_TYPE, CB_GETCURSEL, 0, 0));
    return true;
}

void CNewImageDlg::ShowControls() {
    // The outer value is restored at the end, so a nested call does not clear the flag while the
    // outer call is still writing.
    const bool outer = m_showing;
    m_showing = true;
    CImageSourceDlg::ShowControls();
    // The name is written only when it differs, so a name that is already shown is not rewritten.
    if (GetItemText(IDC_NEW_NAME) != m_name)
        SetItemText(IDC_NEW_NAME, m_name);
    SetItemText(IDC_NEW_EXTENSION, m_extension);
    SendDlgItemMessageA(m_hWnd, IDC_NEW_TYPE, CB_SETCURSEL, m_typeIndex, 0);
    m_showing = outer;
}

void CNewImageDlg::UpdateLayout() {
    if (!g_layouts.measured) {
        for (int i = 0; i < kMovedCount; ++i)
            g_layouts.full[i] = PlaceOf(m_hWnd, GetItem(kMovedIds[i]));
        RECT window = {};
        GetWindowRect(m_hWnd, &window);
        g_layouts.fullHeight = window.bottom - window.top;
        // Index 2 of kMovedIds is IDOK, so the shift lands OK's top 5 pixels below the list
        // group's top. For example, OK at 300 and the group at 180 give a shift of 115: the bitmap
        // layout puts OK at 185 and makes the window 115 pixels shorter.
        g_layouts.shift = g_layouts.full[2].top - (PlaceOf(m_hWnd, GetItem(IDC_NEW_LIST_GROUP)).top + 5);
        g_layouts.measured = true;
    }
    const bool list = m_imageType == 1 || m_imageType == 2;
    for (int id : {IDC_NEW_LIST_GROUP, IDC_NEW_FORMAT_LIST, IDC_NEW_ADD_FORMAT, IDC_NEW_REMOVE_FORMAT, IDC_NEW_CLEAR})
        ShowWindow(GetItem(id), list ? SW_SHOW : SW_HIDE);
    const int shift = list ? 0 : g_layouts.shift;
    for (int i = 0; i < kMovedCount; ++i) {
        const RECT& place = g_layouts.full[i];
        SetWindowPos(GetItem(kMovedIds[i]), nullptr, place.left, place.top - shift, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    // The height always comes from the measured full height, so switching types back and forth
    // never adds up the shifts.
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, g_layouts.fullHeight - shift,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CNewImageDlg::ApplyType() {
    SetWindowTextA(m_hWnd, (std::string("Create a New ") + TypeName(m_imageType)).c_str());
    m_extension = TypeExtension(m_imageType);
    // After any user change, a type switch keeps the user's choices; only the title and the
    // extension follow the type.
    if (!m_modified) {
        CNewImageSettings defaults;
        if (const CNewImageSettings* stored = StoredDefaults(GetEditorApp(), m_imageType))
            defaults = *stored;
        // With m_keepPreset set, depth and size stay as they are, while the source, formats and
        // file still come from the stored defaults.
        if (!m_keepPreset) {
            m_depthIndex = defaults.m_depthIndex >= 0 && defaults.m_depthIndex <= 4 ? defaults.m_depthIndex : 0;
            m_sizeIndex = defaults.m_sizeIndex >= 0 && defaults.m_sizeIndex <= 5 ? defaults.m_sizeIndex : 0;
            m_square = defaults.m_square;
            m_width = defaults.m_customWidth;
            m_height = defaults.m_customHeight;
        }
        ApplySizePresetWithin(5000, true);
        ChooseSource(defaults.m_imageSource);
        EnableSourceControls();
        // A bitmap keeps whatever m_formats already holds; OnOK clears it for bitmaps.
        if (m_imageType == 1 || m_imageType == 2)
            CopyImageFormatList(m_formats, defaults.m_formats);
        // Filling the list also drops null and duplicate entries from m_formats.
        FillFormatList();
        m_fileName = defaults.m_sourceFile;
    }
    ShowControls();
}

void CNewImageDlg::OnTypeChange() {
    const LRESULT selection = SendDlgItemMessageA(m_hWnd, IDC_NEW_TYPE, CB_GETCURSEL, 0, 0);
    char name[32] = {};
    // The type is matched by the selected item's text, so the combo order does not matter. If no
    // name matches, the previous type stays.
    SendDlgItemMessageA(m_hWnd, IDC_NEW_TYPE, CB_GETLBTEXT, selection, reinterpret_cast<LPARAM>(name));
    for (int type = 0; type < 3; ++type) {
        if (lstrcmpA(name, TypeName(type)) == 0)
            m_imageType = type;
    }
    m_typeIndex = selection < 0 ? 0 : static_cast<int>(selection);
    const int limit = SizeLimitOf(m_imageType);
    // Sizes are clamped to the new type's limit. For example, a 1000 x 800 bitmap switched to an
    // icon becomes 256 x 256.
    const int width = m_width < 1 ? 1 : m_width > limit ? limit : m_width;
    const int height = m_height < 1 ? 1 : m_height > limit ? limit : m_height;
    if (width != m_width || height != m_height) {
        SetSize(width, height);
        ShowControls();
    }
    // The layout is updated before ApplyType, because ApplyType calls ShowControls on the final
    // layout.
    UpdateLayout();
    ApplyType();
}

void CNewImageDlg::OnSizeFieldChanged(bool width) {
    // Echoes from ShowControls are skipped. So is a read that fails.
    if (m_showing || !ReadControls())
        return;
    if (m_square) {
        if (width)
            m_height = m_width;
        else
            m_width = m_height;
        ShowControls();
    }
    m_modified = 1;
}

void CNewImageDlg::OnSizeFieldLeft(bool width) {
    const int id = width ? IDC_NEW_WIDTH : IDC_NEW_HEIGHT;
    // The signed read is cut to a WORD. Typing -5 therefore becomes 65531 and is then clamped to
    // the limit. Text that is not a number reads as 0 and becomes 1.
    const int value = static_cast<WORD>(GetDlgItemInt(m_hWnd, id, nullptr, TRUE));
    int& side = width ? m_width : m_height;
    const int other = width ? m_height : m_width;
    const int limit = SizeLimit();
    // With square checked, the side that was left takes the other side's value.
    if (IsChecked(IDC_NEW_SQUARE)) {
        if (value != other)
            side = other;
        else
            side = value;
    } else {
        side = value < 1 ? 1 : value > limit ? limit : value;
    }
    // The fields are rewritten only when the stored side differs from what was typed.
    if (value != side)
        ShowControls();
}

void CNewImageDlg::OnNameChanged() {
    if (m_showing || !ReadControls())
        return;
    // The check runs on every change, so the message appears as soon as the field holds only
    // blanks, for example after deleting its last character.
    if (TrimRight(m_name).empty()) {
        ShowDialogMessage(m_hWnd, "Name must not be blank!", MB_OK | MB_ICONERROR);
        SetFocus(GetItem(IDC_NEW_NAME));
    }
}

int CNewImageDlg::SelectedItem() const {
    // Starting the search at -1 finds the first selected item. The result is -1 when nothing is
    // selected or there is no list.
    return m_list ? static_cast<int>(SendMessageA(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED))
                  : -1;
}

void CNewImageDlg::SelectItem(int index) {
    if (!m_list || index < 0)
        return;
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Setting the state raises LVN_ITEMCHANGED, which OnItemChanged uses to load that format into
    // the controls.
    SendMessageA(m_list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&state));
    SendMessageA(m_list, LVM_ENSUREVISIBLE, index, FALSE);
}

void CNewImageDlg::UpdateRemoveButton() {
    EnableWindow(GetItem(IDC_NEW_REMOVE_FORMAT), SelectedItem() >= 0 ? TRUE : FALSE);
}

void CNewImageDlg::FitColumn() {
    if (!m_list)
        return;
    RECT client = {};
    GetClientRect(m_list, &client);
    SendMessageA(m_list, LVM_SETCOLUMNWIDTH, 0, client.right);
}

void CNewImageDlg::FillFormatList() {
    if (m_list)
        SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0);
    std::vector<std::string> listed;
    // The loop walks backwards and inserts each item at position 0, so the list order ends up
    // equal to the vector order. Erasing at i leaves lower indexes untouched. For example, [A, B,
    // A] ends as [B, A] in both the vector and the list.
    for (size_t i = m_formats.size(); i-- > 0;) {
        const ImageFormatSpec* entry = m_formats[i].get();
        std::string text = entry ? FormatText(entry->m_width, entry->m_height, entry->m_bitCount) : std::string();
        bool seen = false;
        for (const std::string& other : listed)
            seen = seen || other == text;
        // Because the walk is backwards, the later copy of a duplicate is kept and the earlier one
        // is erased.
        if (!entry || seen) {
            m_formats.erase(m_formats.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        listed.push_back(text);
        if (m_list) {
            LVITEMA item = {};
            item.mask = LVIF_TEXT;
            item.iItem = 0;
            item.pszText = &text[0];
            SendMessageA(m_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
    FitColumn();
    UpdateRemoveButton();
}

int CNewImageDlg::AddCurrentFormat() {
    const int bits = BitCountOf(m_depthIndex);
    std::string text = FormatText(m_width, m_height, bits);
    // An existing entry with the same text is not added again; its index is returned so the caller
    // can select it.
    for (size_t i = 0; i < m_formats.size(); ++i) {
        const ImageFormatSpec* entry = m_formats[i].get();
        if (entry && FormatText(entry->m_width, entry->m_height, entry->m_bitCount) == text)
            return static_cast<int>(i);
    }
    // If allocation fails, -1 is returned and nothing is added.
    std::unique_ptr<ImageFormatSpec> entry(new (std::nothrow) ImageFormatSpec);
    if (!entry)
        return -1;
    entry->m_width = static_cast<WORD>(m_width);
    entry->m_height = static_cast<WORD>(m_height);
    entry->m_bitCount = static_cast<BYTE>(bits);
    m_formats.push_back(std::move(entry));
    const int index = static_cast<int>(m_formats.size()) - 1;
    if (m_list) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        // The item goes at the same position as its vector entry, which keeps the list and the
        // vector in step.
        item.iItem = index;
        item.pszText = &text[0];
        SendMessageA(m_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        FitColumn();
    }
    return index;
}

void CNewImageDlg::OnAddFormat() {
    if (!ReadControls())
        return;
    // Selecting the new item makes OnItemChanged call SetSize. The size index and square flag are
    // saved here and restored after that call.
    const int sizeIndex = m_sizeIndex;
    const int square = m_square;
    const int index = AddCurrentFormat();
    if (m_list && index >= 0) {
        // Selected before the focus comes, which would otherwise pick the first item.
        SelectItem(index);
        SetFocus(m_list);
    }
    m_sizeIndex = sizeIndex;
    m_square = square;
    ShowControls();
    EnableCustomFields();
    m_modified = 1;
}

void CNewImageDlg::OnRemoveFormat() {
    const int index = SelectedItem();
    // Only an index that is present in m_formats is removed.
    if (index < 0 || static_cast<size_t>(index) >= m_formats.size())
        return;
    m_formats.erase(m_formats.begin() + index);
    SendMessageA(m_list, LVM_DELETEITEM, index, 0);
    FitColumn();
    const int count = static_cast<int>(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0));
    // The item that moved into the removed place is selected, or the new last item. For example,
    // removing index 2 of 3 selects index 1.
    if (count > 0)
        SelectItem(index < count ? index : count - 1);
    UpdateRemoveButton();
    m_modified = 1;
}

void CNewImageDlg::OnClear() {
    ClearImageFormatList(m_formats);
    if (m_list)
        SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0);
    FitColumn();
    UpdateRemoveButton();
    m_modified = 1;
}

void CNewImageDlg::OnItemChanged(const NMLISTVIEW* change) {
    UpdateRemoveButton();
    // Only a change into the selected state loads a format. Any other state change just updates
    // the Remove button.
    if (!change || !(change->uNewState & LVIS_SELECTED) || (change->uOldState & LVIS_SELECTED))
        return;
    if (change->iItem < 0 || static_cast<size_t>(change->iItem) >= m_formats.size())
        return;
    const ImageFormatSpec* entry = m_formats[static_cast<size_t>(change->iItem)].get();
    if (!entry)
        return;
    SetSize(entry->m_width, entry->m_height);
    // The depth radio is derived back from the entry's bit count.
    m_depthIndex = DepthIndexOf(entry->m_bitCount);
    ShowControls();
    EnableCustomFields();
    m_modified = 1;
}

void CNewImageDlg::OnListFocus(bool gained, HWND other) {
    if (!m_list)
        return;
    if (!gained) {
        // When focus goes to the Remove button, the selection is kept so the click removes it.
        // Focus going anywhere else clears the selection and disables Remove.
        if (other != GetItem(IDC_NEW_REMOVE_FORMAT)) {
            LVITEMA state = {};
            state.stateMask = LVIS_SELECTED;
            // Item index -1 applies the state to every item, and a state of 0 clears the
            // selection.
            SendMessageA(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
            UpdateRemoveButton();
        }
        return;
    }
    // Gaining focus with nothing selected selects the first item, and through OnItemChanged that
    // item's format is loaded.
    if (SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0) > 0 && SelectedItem() < 0)
        SelectItem(0);
}

// Always returns 0 and never sets handled.
INT_PTR CNewImageDlg::OnMessage(UINT message, WPARAM, LPARAM lParam, bool&) {
    if (message != WM_NOTIFY || !m_list)
        return 0;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->hwndFrom != m_list)
        return 0;
    switch (header->code) {
    case LVN_ITEMCHANGED:
        OnItemChanged(reinterpret_cast<const NMLISTVIEW*>(lParam));
        break;
    case NM_KILLFOCUS:
        // During NM_KILLFOCUS, GetFocus returns the window that is receiving the focus.
        OnListFocus(false, GetFocus());
        break;
    case NM_SETFOCUS:
        OnListFocus(true, nullptr);
        break;
    default:
        break;
    }
    return 0;
}

bool CNewImageDlg::OnCommand(UINT id, UINT code, HWND control) {
    // 6 is the number of entries in kSizeIds.
    for (int i = 0; i < 6; ++i) {
        if (static_cast<int>(id) == kSizeIds[i]) {
            if (ReadControls()) {
                ApplySizePresetWithin(5000, true);
                ShowControls();
                m_modified = 1;
            }
            return true;
        }
    }
    for (int depthId : kDepthIds) {
        if (static_cast<int>(id) == depthId) {
            if (ReadControls())
                m_modified = 1;
            return true;
        }
    }
    switch (id) {
    case IDC_NEW_TYPE:
        // Only CBN_SELENDOK counts, so closing the combo without choosing changes nothing.
        if (code == CBN_SELENDOK)
            OnTypeChange();
        return true;
    case IDC_NEW_WIDTH:
    case IDC_NEW_HEIGHT:
        if (code == EN_CHANGE)
            OnSizeFieldChanged(id == IDC_NEW_WIDTH);
        else if (code == EN_KILLFOCUS)
            OnSizeFieldLeft(id == IDC_NEW_WIDTH);
        return true;
    case IDC_NEW_SQUARE:
        // Turning square on copies the width into the height.
        if (ReadControls() && m_square) {
            m_height = m_width;
            ShowControls();
        }
        return true;
    case IDC_NEW_NAME:
        if (code == EN_CHANGE)
            OnNameChanged();
        return true;
    case IDC_NEW_FILE:
        // Writes made by ShowControls do not mark the dialog modified.
        if (code == EN_CHANGE && !m_showing)
            m_modified = 1;
        return true;
    case IDC_NEW_REMEMBER:
        ReadControls();
        return true;
    case IDC_NEW_ADD_FORMAT:
        OnAddFormat();
        return true;
    case IDC_NEW_REMOVE_FORMAT:
        OnRemoveFormat();
        return true;
    case IDC_NEW_CLEAR:
        OnClear();
        return true;
    case IDC_NEW_SET_DEFAULT:
        SaveAsDefaults();
        return true;
    default:
        return CImageSourceDlg::OnCommand(id, code, control);
    }
}

// Returns false only when ReadControls fails; a missing app still gives true. Only icons and
// cursors store a format list.
bool CNewImageDlg::SaveAsDefaults() {
    if (!ReadControls())
        return false;
    CNewImageSettings defaults;
    defaults.m_depthIndex = m_depthIndex;
    defaults.m_sizeIndex = m_sizeIndex;
    defaults.m_customWidth = m_width;
    defaults.m_customHeight = m_height;
    defaults.m_square = static_cast<BYTE>(m_square ? 1 : 0);
    defaults.m_imageSource = static_cast<BYTE>(m_source);
    if (m_imageType == 1 || m_imageType == 2)
        CopyImageFormatList(defaults.m_formats, m_formats);
    defaults.m_sourceFile = m_fileName;
    CEditorApp* app = GetEditorApp();
    if (!app)
        return true;
    if (m_imageType == 1)
        app->SetIconOptions(defaults);
    else if (m_imageType == 2)
        app->SetCursorOptions(defaults);
    else
        app->SetBitmapOptions(defaults);
    // The create options are stored in the same step, whatever the type.
    app->SetCreateOptions(m_options);
    return true;
}

void CNewImageDlg::OnOK() {
    if (!ReadControls())
        return;
    // The trimmed name is kept for the caller to read after OK.
    m_name = TrimRight(m_name);
    if (m_name.empty()) {
        ShowDialogMessage(m_hWnd, "Name must not be blank!", MB_OK | MB_ICONERROR);
        SetFocus(GetItem(IDC_NEW_NAME));
        return;
    }
    if (m_source == kSourceFile && !FileNameGiven())
        return;
    if (m_imageType != 1 && m_imageType != 2)
        ClearImageFormatList(m_formats);
    // A bitmap, or an icon or cursor with an empty list, receives the current format. The list
    // stays empty only if AddCurrentFormat fails.
    if (m_formats.empty())
        AddCurrentFormat();
    // Defaults are saved after the list is completed, so the stored list includes a format added
    // just above.
    if (m_remember)
        SaveAsDefaults();
    // The remember flag is stored on every accepted OK.
    if (CEditorApp* app = GetEditorApp()) {
        CDialogStatus status;
        status.m_remember = static_cast<BYTE>(m_remember ? 1 : 0);
        app->SetNewDlgStatus(status);
    }
    EndDialog(IDOK);
}
