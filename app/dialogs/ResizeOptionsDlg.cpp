/*
 * Implements the options dialog that the resize, create and paste paths share. OnInitDialog first
 * adapts the title and layout to m_mode, then fills both combos, creates the colour swatch and
 * calls LoadOptions, which copies m_options into working members and from there into the controls.
 * Command handlers update the working members and then call RefreshBlendControls or
 * UpdateEnabling. m_options serves as the working record: the type combo and Reset change it at
 * once, while the other controls reach it only through OnOK.
 */
#include "app/dialogs/ResizeOptionsDlg.h"

#include "app/dialogs/DialogSupport.h"
#include "app/EditorApp.h"
#include "controls/XBrushControl.h"
#include "image/DrawSpecs.h"
#include "resources/ResourceIds.h"

#include <cstdio>

namespace {

// A blend choice is an index into this list. Entry 0, the empty one, means no blending, and
// kBlendCustom names the last entry, the only one that shows the swatch.
const char* const kBlendTexts[] = {"",
                                   "White Color",
                                   "Black Color",
                                   "Current Screen Color",
                                   "Current Foreground Color",
                                   "Current Background Color",
                                   "Custom Color"};
constexpr int kBlendCustom = 6;

// Capitalised kind name used only in the create-mode title; kinds other than 1 and 2 read as
// "Bitmap".
const char* CapitalKindWord(int kind) {
    switch (kind) {
    case 1:
        return "Icon";
    case 2:
        return "Cursor";
    default:
        return "Bitmap";
    }
}

// A control's rectangle in the dialog's client coordinates.
RECT PlaceOf(HWND dialog, int id) {
    RECT rect = {};
    const HWND control = GetDlgItem(dialog, id);
    if (control) {
        GetWindowRect(control, &rect);
        // Maps both corners of the rectangle from screen coordinates to the dialog's client
        // coordinates. A missing control yields an all-zero rectangle.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    }
    return rect;
}

// Raises the top edge by topBy and the bottom edge by bottomBy, without repainting. For example,
// top 100, bottom 150, topBy 20 and bottomBy 30 give top 80 and height 40. Equal amounts move the
// control without resizing it.
void MoveEdges(HWND dialog, int id, int topBy, int bottomBy) {
    const HWND control = GetDlgItem(dialog, id);
    if (!control)
        return;
    const RECT rect = PlaceOf(dialog, id);
    MoveWindow(control, rect.left, rect.top - topBy, rect.right - rect.left,
               (rect.bottom - bottomBy) - (rect.top - topBy), FALSE);
}

} // namespace

CResizeOptionsDlg::CResizeOptionsDlg(HWND parent) : CDialog(IDD_RESIZE_OPTIONS, parent) {
    m_helpCommand = IDC_DLG_HELP;
}

CResizeOptionsDlg::~CResizeOptionsDlg() {
    if (m_boldFont)
        DeleteObject(m_boldFont);
}

// Any mode other than create or paste, resize included, gets "ResizeOptions".
const char* CResizeOptionsDlg::HelpWindowOf(int mode) {
    switch (mode) {
    case kCreateMode:
        return "RecreateOptionsOnCreate";
    case kPasteMode:
        return "RecreateOptionsOnPaste";
    default:
        return "ResizeOptions";
    }
}

bool CResizeOptionsDlg::OnInitDialog() {
    SetUpMode();
    FillResizeTypes(GetItem(IDC_RSO_TYPE));
    for (const char* text : kBlendTexts)
        SendDlgItemMessageA(m_hWnd, IDC_RSO_BLEND_COLOR, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    MakeSwatch();
    LoadOptions();
    m_boldFont = CreateBoldCopy(GetItem(IDC_RSO_DEPTH_GROUP));
    SetControlsFont(m_hWnd,
                    {IDC_RSO_RESIZING_GROUP, IDC_RSO_DEPTH_GROUP, IDC_RSO_BLEND_GROUP, IDC_RSO_GROUP8, IDC_RSO_GROUP4,
                     IDC_RSO_GROUP1},
                    m_boldFont);
    EnableToolTips();
    return true;
}

void CResizeOptionsDlg::SetUpMode() {
    char title[128];
    if (m_mode == kCreateMode) {
        snprintf(title, sizeof(title), "Create Options [ %s ]", CapitalKindWord(m_imageKind));
    } else if (m_mode == kPasteMode) {
        snprintf(title, sizeof(title), "Custom Paste Options [ Pasting into %d-bit %s ]", m_bitCount,
                 ImageKindWord(m_imageKind));
    } else {
        snprintf(title, sizeof(title), "Resize Options [ Resizing %d-bit %s ]", m_bitCount, ImageKindWord(m_imageKind));
    }
    SetWindowTextA(m_hWnd, title);
    // Resize mode keeps the template's full layout; only create and paste modes change it.
    if (m_mode != kCreateMode && m_mode != kPasteMode)
        return;
    if (m_mode == kCreateMode) {
        // In create mode allow-all is forced on and its checkbox is hidden, so UpdateEnabling
        // enables every control apart from the threshold exception.
        m_allowAll = 1;
        for (int id : {IDC_RSO_ALLOW_ALL, IDC_RSO_RECALC8})
            ShowWindow(GetItem(id), SW_HIDE);
        if (m_imageKind != 1 && m_imageKind != 2)
            EnableWindow(GetItem(IDC_RSO_THRESHOLD), FALSE);
    }
    // Create and paste modes share this caption, hide the explanation lines and close the space
    // those lines left.
    SetItemText(IDC_RSO_DEPTH_GROUP, "1, 4, 8, and 24-bit images (from 32-bit image)");
    for (int id : {IDC_RSO_EXPLAIN1, IDC_RSO_EXPLAIN2})
        ShowWindow(GetItem(id), SW_HIDE);
    CompactLayout();
}

void CResizeOptionsDlg::CompactLayout() {
    // gap is the height freed by the hidden explanation lines. extra is the space in create mode
    // that the hidden palette checkbox leaves at the bottom of the group boxes. Both are measured
    // before anything moves.
    const int gap = PlaceOf(m_hWnd, IDC_RSO_DEPTH_GROUP).top - PlaceOf(m_hWnd, IDC_RSO_EXPLAIN1).top;
    // Example with gap 30 and extra 15: inner controls move up 30, the group boxes' bottoms rise
    // 45, the buttons move up 45, and the window gets 45 shorter.
    const int extra = m_mode == kCreateMode
                          ? PlaceOf(m_hWnd, IDC_RSO_GROUP8).bottom - PlaceOf(m_hWnd, IDC_RSO_RECALC8).bottom + 5
                          : 0;
    for (int id : {IDC_RSO_DEPTH_GROUP, IDC_RSO_BLEND_GROUP, IDC_RSO_BLEND, IDC_RSO_NO_BLEND, IDC_RSO_BLEND_COLOR,
                   IDC_RSO_SWATCH, IDC_RSO_THRESHOLD_TEXT, IDC_RSO_THRESHOLD, IDC_RSO_DITHER8, IDC_RSO_DITHER4,
                   IDC_RSO_DITHER1, IDC_RSO_RECALC8})
        MoveEdges(m_hWnd, id, gap, gap);
    for (int id : {IDC_RSO_GROUP8, IDC_RSO_GROUP4, IDC_RSO_GROUP1})
        MoveEdges(m_hWnd, id, gap, gap + extra);
    for (int id : {IDC_RSO_RESET, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_RSO_ALLOW_ALL})
        MoveEdges(m_hWnd, id, gap + extra, gap + extra);
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - (gap + extra),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CResizeOptionsDlg::MakeSwatch() {
    const RECT place = PlaceOf(m_hWnd, IDC_RSO_SWATCH);
    // The control's own rectangle starts at 0,0 with the size of its place, while place itself is
    // in dialog coordinates.
    const RECT swatch = {0, 0, place.right - place.left, place.bottom - place.top};
    m_swatchItem.m_childId = IDC_RSO_SWATCH;
    m_swatchItem.m_style = WS_CHILD | WS_VISIBLE;
    m_swatchItem.SetRect(&place);
    m_swatchItem.SetSwatchRect(&swatch);
    // The pen storage may be absent, in which case the default border is left alone.
    if (m_swatchItem.m_swatchPens)
        *m_swatchItem.m_swatchPens = CBorderPens(RGB(0, 0, 0), RGB(0, 0, 0));
    // The class is registered before the window is created, and the item goes in as the creation
    // parameter.
    RegisterXBrushControlClass();
    // The class belongs to the program, whatever module the dialog's template came from.
    m_swatch = CreateWindowExA(0, "XBrushControl", nullptr, WS_CHILD | WS_VISIBLE, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_RSO_SWATCH)), GetModuleHandleA(nullptr),
                               &m_swatchItem);
}

void CResizeOptionsDlg::LoadOptions() {
    // The working members are copied first, because ShowFields and RefreshBlendControls read them
    // rather than m_options.
    m_resizeTypeIndex = ResizeTypeIndexOf(m_options.m_resampleType);
    m_blendIndex = m_options.m_blendChoice;
    m_opacityThreshold = m_options.m_opacityThreshold;
    m_recalculate8 = m_options.m_depth8.m_recalculatePalette;
    m_dither8 = m_options.m_depth8.m_applyDithering;
    m_dither4 = m_options.m_depth4.m_applyDithering;
    m_dither1 = m_options.m_depth1.m_applyDithering;
    // The swatch may not exist if its creation failed; the other controls still load.
    if (m_swatch)
        SendMessageA(m_swatch, XBRM_SETCOLOR, 0, static_cast<LPARAM>(m_options.m_customColor));
    ShowFields();
    // ShowFields set the radios from the old m_blendRadio; RefreshBlendControls now derives them
    // from the loaded blend index.
    RefreshBlendControls();
    UpdateEnabling();
}

void CResizeOptionsDlg::ShowFields() {
    SendDlgItemMessageA(m_hWnd, IDC_RSO_TYPE, CB_SETCURSEL, m_resizeTypeIndex, 0);
    SendDlgItemMessageA(m_hWnd, IDC_RSO_BLEND_COLOR, CB_SETCURSEL, m_blendIndex, 0);
    SetChecked(IDC_RSO_DITHER1, m_dither1 != 0);
    SetChecked(IDC_RSO_DITHER4, m_dither4 != 0);
    SetChecked(IDC_RSO_DITHER8, m_dither8 != 0);
    SetChecked(IDC_RSO_RECALC8, m_recalculate8 != 0);
    SetChecked(IDC_RSO_BLEND, m_blendRadio == 0);
    SetChecked(IDC_RSO_NO_BLEND, m_blendRadio == 1);
    SetDlgItemInt(m_hWnd, IDC_RSO_THRESHOLD, m_opacityThreshold, FALSE);
    SetChecked(IDC_RSO_ALLOW_ALL, m_allowAll != 0);
}

bool CResizeOptionsDlg::ReadFields() {
    int threshold = 0;
    // The threshold must be 0..255. If it is not, the function returns before anything else is
    // read.
    if (!ReadIntField(m_hWnd, IDC_RSO_THRESHOLD, 0, 255, threshold))
        return false;
    m_opacityThreshold = static_cast<unsigned>(threshold);
    const LRESULT type = SendDlgItemMessageA(m_hWnd, IDC_RSO_TYPE, CB_GETCURSEL, 0, 0);
    m_resizeTypeIndex = static_cast<int>(type);
    m_blendIndex = static_cast<int>(SendDlgItemMessageA(m_hWnd, IDC_RSO_BLEND_COLOR, CB_GETCURSEL, 0, 0));
    m_dither1 = IsChecked(IDC_RSO_DITHER1) ? 1 : 0;
    m_dither4 = IsChecked(IDC_RSO_DITHER4) ? 1 : 0;
    m_dither8 = IsChecked(IDC_RSO_DITHER8) ? 1 : 0;
    m_recalculate8 = IsChecked(IDC_RSO_RECALC8) ? 1 : 0;
    // -1 means neither radio is checked.
    m_blendRadio = IsChecked(IDC_RSO_BLEND) ? 0 : IsChecked(IDC_RSO_NO_BLEND) ? 1 : -1;
    m_allowAll = IsChecked(IDC_RSO_ALLOW_ALL) ? 1 : 0;
    return true;
}

void CResizeOptionsDlg::RefreshBlendControls() {
    // Index 0 selects "do not blend" and disables the colour combo. Any other index selects
    // "blend", and only index 6 (Custom) shows the swatch.
    m_blendRadio = m_blendIndex == 0 ? 1 : 0;
    SetChecked(IDC_RSO_BLEND, m_blendRadio == 0);
    SetChecked(IDC_RSO_NO_BLEND, m_blendRadio == 1);
    EnableWindow(GetItem(IDC_RSO_BLEND_COLOR), m_blendIndex != 0 ? TRUE : FALSE);
    if (m_swatch)
        ShowWindow(m_swatch, m_blendIndex == kBlendCustom ? SW_SHOW : SW_HIDE);
}

int CResizeOptionsDlg::ChosenResampleType() const {
    const LRESULT selection = SendDlgItemMessageA(m_hWnd, IDC_RSO_TYPE, CB_GETCURSEL, 0, 0);
    const char* text = ResizeTypeText(static_cast<int>(selection));
    // If the selection has no text, the type is 0.
    return text ? ResizeTypeOfText(text) : 0;
}

void CResizeOptionsDlg::UpdateEnabling() {
    // Example: resize mode, an 8-bit icon and a type other than 100 enable blending, palette
    // recalculation and 8-bit dithering, but not 4-bit or 1-bit dithering.
    const bool all = IsChecked(IDC_RSO_ALLOW_ALL) || m_allowAll;
    const bool interpolated = m_options.m_resampleType != 100;
    const bool iconOrCursor = m_imageKind == 1 || m_imageKind == 2;
    bool blending = true;
    // Resize and create modes need an interpolating type, an icon or cursor and fewer than 32
    // bits; paste mode needs only fewer than 32 bits.
    if (m_mode == kResizeMode || m_mode == kCreateMode)
        blending = interpolated && iconOrCursor && m_bitCount < 32;
    else if (m_mode == kPasteMode)
        blending = m_bitCount < 32;
    // For create-mode bitmaps the threshold stays disabled even when allow-all is on; the step
    // after the loop applies this.
    const bool thresholdFixedOff = m_mode == kCreateMode && !iconOrCursor;
    const struct {
        int id;
        bool on;
    } states[] = {
        {IDC_RSO_RECALC8, interpolated && m_bitCount == 8},
        {IDC_RSO_DITHER8, interpolated && m_bitCount == 8},
        {IDC_RSO_DITHER4, interpolated && m_bitCount == 4},
        {IDC_RSO_DITHER1, interpolated && m_bitCount == 1},
        {IDC_RSO_TYPE, m_resamplingUsed != 0},
        {IDC_RSO_BLEND, blending},
        {IDC_RSO_NO_BLEND, blending},
        {IDC_RSO_BLEND_COLOR, blending},
        {IDC_RSO_THRESHOLD, blending},
    };
    for (const auto& state : states)
        EnableWindow(GetItem(state.id), all || state.on ? TRUE : FALSE);
    if (m_swatch)
        EnableWindow(m_swatch, all || blending ? TRUE : FALSE);
    if (thresholdFixedOff)
        EnableWindow(GetItem(IDC_RSO_THRESHOLD), FALSE);
    // The table may have just enabled the colour combo; RefreshBlendControls disables it again
    // when the blend index is 0.
    if (all || blending)
        RefreshBlendControls();
}

bool CResizeOptionsDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_RSO_BLEND:
        // ReadFields keeps the working members current. If no real colour is chosen (index 0 or
        // -1), "White Color" is selected so that Blend always has a colour.
        ReadFields();
        m_blendIndex = static_cast<int>(SendDlgItemMessageA(m_hWnd, IDC_RSO_BLEND_COLOR, CB_GETCURSEL, 0, 0));
        if (m_blendIndex <= 0) {
            m_blendIndex = 1;
            SendDlgItemMessageA(m_hWnd, IDC_RSO_BLEND_COLOR, CB_SETCURSEL, m_blendIndex, 0);
        }
        RefreshBlendControls();
        return true;
    case IDC_RSO_NO_BLEND:
        m_blendIndex = 0;
        // "Do not blend" corresponds to the empty first entry.
        SendDlgItemMessageA(m_hWnd, IDC_RSO_BLEND_COLOR, CB_SETCURSEL, 0, 0);
        RefreshBlendControls();
        return true;
    case IDC_RSO_BLEND_COLOR:
        if (code == CBN_SELENDOK) {
            m_blendIndex = static_cast<int>(SendDlgItemMessageA(m_hWnd, IDC_RSO_BLEND_COLOR, CB_GETCURSEL, 0, 0));
            RefreshBlendControls();
        }
        return true;
    case IDC_RSO_TYPE:
        if (code == CBN_SELENDOK) {
            // Stored straight into m_options so UpdateEnabling sees whether the new type
            // interpolates.
            m_options.m_resampleType = static_cast<BYTE>(ChosenResampleType());
            UpdateEnabling();
        }
        return true;
    case IDC_RSO_ALLOW_ALL:
        m_allowAll = IsChecked(IDC_RSO_ALLOW_ALL) ? 1 : 0;
        UpdateEnabling();
        return true;
    case IDC_RSO_RESET:
        // Restores the defaults and reloads every control, the swatch colour included.
        m_options.SetDefaults();
        LoadOptions();
        return true;
    case IDC_DLG_HELP:
        CEditorApp::ShowHelpTopic(HelpWindowOf(m_mode));
        return true;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}

INT_PTR CResizeOptionsDlg::OnMessage(UINT message, WPARAM wParam, LPARAM, bool& handled) {
    // The swatch's notices are the dialog's own business.
    if (message == WM_NOTIFY && wParam == IDC_RSO_SWATCH) {
        handled = true;
        return TRUE;
    }
    return 0;
}

void CResizeOptionsDlg::OnOK() {
    if (!ReadFields())
        return;
    m_options.m_resampleType = static_cast<BYTE>(ChosenResampleType());
    // An index outside 0..kBlendCustom is stored as 0; for example, -1 becomes 0.
    m_options.m_blendChoice = static_cast<BYTE>(m_blendIndex >= 0 && m_blendIndex <= kBlendCustom ? m_blendIndex : 0);
    if (m_swatch)
        m_options.m_customColor = static_cast<COLORREF>(SendMessageA(m_swatch, XBRM_GETCOLOR, 0, 0));
    m_options.m_opacityThreshold = static_cast<BYTE>(m_opacityThreshold);
    m_options.m_depth8 = CDepthOptions(m_recalculate8 ? 1 : 0, m_dither8 ? 1 : 0);
    // The 4-bit and 1-bit records always get 0 for palette recalculation.
    m_options.m_depth4 = CDepthOptions(0, m_dither4 ? 1 : 0);
    m_options.m_depth1 = CDepthOptions(0, m_dither1 ? 1 : 0);
    EndDialog(IDOK);
}
