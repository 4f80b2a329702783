/*
 * Shared machinery of the new-image dialogs, whose subclasses supply the size limit, the help
 * window and the options image type. The members hold the state: ShowControls copies them into the
 * controls and ReadControls copies them back, with m_showing marking changes made by the code. The
 * source combo lists m_sources in the order offered, and m_sourceIndex indexes that list, not the
 * NewImageSource values. Picking the file source brings back a kept file name or opens the
 * browser. The attributes button reads a size from the file, the current image or the clipboard
 * and takes it through SetSize.
 */
#include "app/dialogs/ImageSourceDlg.h"

#include "app/dialogs/DialogSupport.h"
#include "app/EditorApp.h"
#include "app/dialogs/ResizeOptionsDlg.h"
#include "app/SettingsRecords.h"
#include "app/SettingsStore.h"
#include "image/ClipboardReader.h"
#include "image/ImageFileDispatch.h"
#include "resources/ResourceIds.h"

namespace {

// Parallel tables: kDepthIds[i] is the button for kBitCounts[i], and kSizeIds[i] is the button for
// kPresetSizes[i]. The one extra size button, at index kCustomSize, stands for Custom.
const int kDepthIds[] = {IDC_NEW_DEPTH_1, IDC_NEW_DEPTH_4, IDC_NEW_DEPTH_8, IDC_NEW_DEPTH_24, IDC_NEW_DEPTH_32};
const int kSizeIds[] = {IDC_NEW_SIZE_16, IDC_NEW_SIZE_24,  IDC_NEW_SIZE_32,
                        IDC_NEW_SIZE_48, IDC_NEW_SIZE_128, IDC_NEW_SIZE_CUSTOM};
const int kBitCounts[] = {1, 4, 8, 24, 32};
const int kPresetSizes[] = {16, 24, 32, 48, 128};
constexpr int kCustomSize = 5;

int CheckedIndex(HWND dialog, const int* ids, int count) {
    for (int i = 0; i < count; ++i) {
        if (IsDlgButtonChecked(dialog, ids[i]) == BST_CHECKED)
            return i;
    }
    return -1;
}

} // namespace

CImageSourceDlg::CImageSourceDlg(UINT templateId, HWND parent) : CDialog(templateId, parent) {
    m_helpCommand = IDC_DLG_HELP;
}

CImageSourceDlg::~CImageSourceDlg() {
    // Null handles are skipped, so a dialog that never created them destroys nothing.
    if (m_boldFont)
        DeleteObject(m_boldFont);
    if (m_attributesIcon)
        DestroyIcon(m_attributesIcon);
}

const char* CImageSourceDlg::SourceName(int source) {
    static const char* const kNames[] = {"New Image", "Image File", "Current Image", "Clipboard Image",
                                         "Captured Image"};
    // Indexed by the enum value, so kNames must follow the order of NewImageSource.
    return source >= 0 && source <= kSourceCapture ? kNames[source] : nullptr;
}

int CImageSourceDlg::BitCountOf(int depthIndex) {
    // An out-of-range index gives 1 bit, the first entry, matching DepthIndexOf's fallback to
    // index 0.
    return depthIndex >= 0 && depthIndex < 5 ? kBitCounts[depthIndex] : 1;
}

int CImageSourceDlg::DepthIndexOf(int bitCount) {
    for (int i = 0; i < 5; ++i) {
        if (kBitCounts[i] == bitCount)
            return i;
    }
    return 0;
}

int CImageSourceDlg::PresetSizeOf(int sizeIndex) {
    return sizeIndex >= 0 && sizeIndex < kCustomSize ? kPresetSizes[sizeIndex] : 0;
}

void CImageSourceDlg::SetSize(int width, int height) {
    // Both sides pass through WORD, so 70000 becomes 4464 and -1 becomes 65535.
    m_width = static_cast<WORD>(width);
    m_height = static_cast<WORD>(height);
    if (m_width != m_height) {
        m_square = 0;
        m_sizeIndex = kCustomSize;
        return;
    }
    // Equal sides choose the matching preset: 48x48 gives index 3, while 40x40 stays Custom.
    // Square keeps its previous value here.
    m_sizeIndex = kCustomSize;
    for (int i = 0; i < kCustomSize; ++i) {
        if (kPresetSizes[i] == m_width)
            m_sizeIndex = i;
    }
}

void CImageSourceDlg::SetUpCommon() {
    // The shared icon would be freed with the module; a loaded copy is the dialog's to free.
    m_attributesIcon = static_cast<HICON>(
        LoadImageA(GetResourceModule(), MAKEINTRESOURCEA(IDI_IMAGE_ATTRIBUTES), IMAGE_ICON, 16, 16, 0));
    SendDlgItemMessageA(m_hWnd, IDC_NEW_ATTRIBUTES, BM_SETIMAGE, IMAGE_ICON,
                        reinterpret_cast<LPARAM>(m_attributesIcon));
    EnableToolTips();
    KeepToolTipsOf(GetToolTip(), m_hWnd, {IDC_NEW_BROWSE, IDC_NEW_ATTRIBUTES});
    // One character short of MAX_PATH leaves room for the terminating null.
    SendDlgItemMessageA(m_hWnd, IDC_NEW_FILE, EM_LIMITTEXT, MAX_PATH - 1, 0);
    if (CEditorApp* app = GetEditorApp())
        m_options = app->GetCreateOptions();
}

bool CImageSourceDlg::ReadControls() {
    int width = 0, height = 0;
    // Both sides are checked against the subclass's limit before any member changes, and a bad
    // width stops before the height is read.
    const int limit = SizeLimit();
    if (!ReadIntField(m_hWnd, IDC_NEW_WIDTH, 1, limit, width) ||
        !ReadIntField(m_hWnd, IDC_NEW_HEIGHT, 1, limit, height))
        return false;
    m_width = width;
    m_height = height;
    // -1 when no button in the group is checked.
    m_depthIndex = CheckedIndex(m_hWnd, kDepthIds, 5);
    m_sizeIndex = CheckedIndex(m_hWnd, kSizeIds, 6);
    m_square = IsChecked(IDC_NEW_SQUARE) ? 1 : 0;
    m_remember = IsChecked(IDC_NEW_REMEMBER) ? 1 : 0;
    m_fileName = GetItemText(IDC_NEW_FILE);
    m_sourceIndex = static_cast<int>(SendDlgItemMessageA(m_hWnd, IDC_NEW_SOURCE, CB_GETCURSEL, 0, 0));
    return true;
}

void CImageSourceDlg::ShowControls() {
    // Filling the fields is no typing: their change notices stay unanswered meanwhile.
    const bool outer = m_showing;
    m_showing = true;
    SetIntField(m_hWnd, IDC_NEW_WIDTH, m_width);
    SetIntField(m_hWnd, IDC_NEW_HEIGHT, m_height);
    for (int i = 0; i < 5; ++i)
        SetChecked(kDepthIds[i], i == m_depthIndex);
    for (int i = 0; i < 6; ++i)
        SetChecked(kSizeIds[i], i == m_sizeIndex);
    SetChecked(IDC_NEW_SQUARE, m_square != 0);
    SetChecked(IDC_NEW_REMEMBER, m_remember != 0);
    // The edit is rewritten only when its text differs, so the caret of someone typing stays where
    // it is.
    if (GetItemText(IDC_NEW_FILE) != m_fileName)
        SetItemText(IDC_NEW_FILE, m_fileName);
    SendDlgItemMessageA(m_hWnd, IDC_NEW_SOURCE, CB_SETCURSEL, m_sourceIndex, 0);
    m_showing = outer;
}

void CImageSourceDlg::FillSources() {
    // With nothing offered, the blank image becomes the only source, so the box is never empty.
    if (m_sources.empty()) {
        m_sources.push_back(kSourceNew);
        m_source = kSourceNew;
    }
    SendDlgItemMessageA(m_hWnd, IDC_NEW_SOURCE, CB_RESETCONTENT, 0, 0);
    for (int source : m_sources) {
        const char* name = SourceName(source);
        SendDlgItemMessageA(m_hWnd, IDC_NEW_SOURCE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : ""));
    }
    // OnSourceChange runs as if the user had picked the source, so choosing the file source here
    // can open the file browser.
    ChooseSource(m_source);
    OnSourceChange();
}

void CImageSourceDlg::ChooseSource(int source) {
    m_sourceIndex = 0;
    for (size_t i = 0; i < m_sources.size(); ++i) {
        if (m_sources[i] == source) {
            m_sourceIndex = static_cast<int>(i);
            break;
        }
    }
    m_source = m_sources.empty() ? kSourceNew : m_sources[static_cast<size_t>(m_sourceIndex)];
    SendDlgItemMessageA(m_hWnd, IDC_NEW_SOURCE, CB_SETCURSEL, m_sourceIndex, 0);
}

void CImageSourceDlg::EnableSourceControls() {
    const bool file = m_source == kSourceFile;
    EnableWindow(GetItem(IDC_NEW_FILE), file ? TRUE : FALSE);
    EnableWindow(GetItem(IDC_NEW_BROWSE), file ? TRUE : FALSE);
    EnableWindow(GetItem(IDC_NEW_ATTRIBUTES), m_source != kSourceNew ? TRUE : FALSE);
    EnableWindow(GetItem(IDC_NEW_OPTIONS), m_source != kSourceNew ? TRUE : FALSE);
}

void CImageSourceDlg::EnableCustomFields() {
    const BOOL custom = m_sizeIndex == kCustomSize ? TRUE : FALSE;
    for (int id : {IDC_NEW_WIDTH, IDC_NEW_HEIGHT, IDC_NEW_SQUARE})
        EnableWindow(GetItem(id), custom);
}

void CImageSourceDlg::OnSourceChange() {
    const LRESULT selection = SendDlgItemMessageA(m_hWnd, IDC_NEW_SOURCE, CB_GETCURSEL, 0, 0);
    // No selection, or an index past the list, counts as the blank-image source.
    const int chosen = selection >= 0 && static_cast<size_t>(selection) < m_sources.size()
                           ? m_sources[static_cast<size_t>(selection)]
                           : kSourceNew;
    const bool file = chosen == kSourceFile;
    EnableWindow(GetItem(IDC_NEW_FILE), file ? TRUE : FALSE);
    EnableWindow(GetItem(IDC_NEW_BROWSE), file ? TRUE : FALSE);
    m_source = chosen;
    m_sourceIndex = selection < 0 ? 0 : static_cast<int>(selection);
    if (file) {
        // On returning to the file source, the name typed before leaving it comes back; when there
        // is none, the browser opens at once.
        m_fileName = m_keptFileName;
        if (m_fileName.empty()) {
            Browse();
        } else {
            ShowControls();
        }
        SetFocus(GetItem(IDC_NEW_BROWSE));
    } else {
        // Leaving the file source keeps the edit's text for a later return and empties the edit,
        // with m_showing set around that change.
        const std::string current = GetItemText(IDC_NEW_FILE);
        if (!current.empty()) {
            m_keptFileName = current;
            m_fileName.clear();
            m_showing = true;
            SetItemText(IDC_NEW_FILE, "");
            m_showing = false;
        }
    }
    EnableSourceControls();
    MarkModified();
}

void CImageSourceDlg::Browse() {
    CEditorApp* app = GetEditorApp();
    // Without the app object, default folders are used and nothing is stored back.
    CInitDirSettings folders = app ? app->GetInitDirectories() : CInitDirSettings();
    std::string path = folders.m_imageFolder;
    int filterIndex = CSettingsStore::LoadSaveFilterIndex();
    if (!ShowImageOpenDialog(m_hWnd, path, filterIndex))
        return;
    // Only a confirmed choice stores the filter index and the folder; cancel changes nothing.
    CSettingsStore::SaveSaveFilterIndex(filterIndex);
    m_fileName = path;
    // The full file path is stored as the image folder, and ShowImageOpenDialog takes its folder
    // part the next time.
    folders.m_imageFolder = path;
    if (app)
        app->SetInitDirectories(folders);
    ShowControls();
    MarkModified();
}

bool CImageSourceDlg::FileNameGiven() {
    // Trailing blanks are dropped from the member itself, so "a.ico  " is used as "a.ico".
    m_fileName = TrimRight(m_fileName);
    if (!m_fileName.empty())
        return true;
    ShowDialogMessage(m_hWnd, "Set File Name first!", MB_OK | MB_ICONERROR);
    SetFocus(GetItem(IDC_NEW_FILE));
    return false;
}

void CImageSourceDlg::OnGetImageAttributes() {
    // The controls are read first, so a bad width or height stops here and the other members
    // reflect the current edits.
    if (!ReadControls())
        return;
    bool taken = false;
    if (m_source == kSourceFile) {
        if (!FileNameGiven())
            return;
        ImageFormatList formats;
        CImageIoResult result;
        LoadImageFile(m_fileName, &formats, &result);
        // Only the first format in the file gives the size, and every loaded format is deleted
        // afterwards, whether used or not.
        if (!formats.empty() && formats[0]) {
            SetSize(formats[0]->m_width, formats[0]->m_height);
            taken = true;
        }
        for (CImageFormat* format : formats)
            delete format;
    } else if (m_source == kSourceCurrent) {
        if (m_currentFormat) {
            SetSize(m_currentFormat->m_width, m_currentFormat->m_height);
            taken = true;
        }
    } else if (m_source == kSourceClipboard) {
        CImageFormat pasted;
        CImageIoResult result;
        if (PasteImageFromClipboard(&pasted, &result)) {
            SetSize(pasted.m_width, pasted.m_height);
            taken = true;
        }
    }
    // The capture source, a failed load, a missing current image or an empty clipboard leaves the
    // controls unchanged.
    if (!taken)
        return;
    ShowControls();
    EnableCustomFields();
    MarkModified();
}

void CImageSourceDlg::ApplySizePresetWithin(int customLimit, bool squareCustom) {
    // Example: m_sizeIndex 2 gives 32x32. Custom 300x200 with a limit of 256 falls back to 16x16.
    // Custom 40x60 with squareCustom and Square set becomes 40x40.
    if (m_sizeIndex >= 0 && m_sizeIndex < kCustomSize) {
        m_width = m_height = kPresetSizes[m_sizeIndex];
    } else if (m_width >= 1 && m_width <= customLimit && m_height >= 1 && m_height <= customLimit) {
        if (squareCustom && m_square)
            m_height = m_width;
    } else {
        m_width = m_height = 16;
    }
    EnableCustomFields();
}

void CImageSourceDlg::OnOptions() {
    CResizeOptionsDlg options(m_hWnd);
    options.m_mode = CResizeOptionsDlg::kCreateMode;
    options.m_imageKind = OptionsImageType();
    options.m_options = m_options;
    // The options dialog works on a copy, so m_options changes only when that dialog ends with OK.
    if (options.DoModal() == IDOK)
        m_options = options.m_options;
}

bool CImageSourceDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_NEW_SOURCE:
        if (code == CBN_SELENDOK)
            OnSourceChange();
        return true;
    case IDC_NEW_BROWSE:
        Browse();
        return true;
    case IDC_NEW_ATTRIBUTES:
        OnGetImageAttributes();
        return true;
    case IDC_NEW_OPTIONS:
        OnOptions();
        return true;
    case IDC_DLG_HELP:
        CEditorApp::ShowHelpTopic(HelpWindow());
        return true;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}
