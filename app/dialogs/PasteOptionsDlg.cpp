/*
 * Runs "Paste With Options" and the palette-preference dialog beside it. The caller fills in the
 * current and clipboard sizes, bit count and image kind. CPasteOptionsDlg then maps the stored
 * paste mode onto one of three scaling radios and lets the resize options dialog edit the recreate
 * options. On OK it turns the checked radio back into a paste mode and stores the settings in the
 * application. AskPasteOptions goes through a replaceable prompt, which is the dialog's DoModal by
 * default. CPastePaletteDlg starts from default choices and returns its answer in m_result.
 */
#include "app/dialogs/PasteOptionsDlg.h"

#include "app/dialogs/DialogSupport.h"
#include "app/EditorApp.h"
#include "app/dialogs/ResizeOptionsDlg.h"
#include "resources/ResourceIds.h"

#include <cstdio>

namespace {

// Radio order of the template: index 0, 1, 2.
const int kScalingIds[] = {IDC_PASTE_UNSCALED, IDC_PASTE_RESIZE_CURRENT, IDC_PASTE_SCALE};

// The default prompt answers true only when the dialog ends with IDOK.
bool ShowPasteOptions(CPasteOptionsDlg& dialog) { return dialog.DoModal() == IDOK; }

PasteOptionsPrompt g_pastePrompt = ShowPasteOptions;

} // namespace

CPasteOptionsDlg::CPasteOptionsDlg(HWND parent) : CDialog(IDD_PASTE_OPTIONS, parent) { m_helpCommand = IDC_DLG_HELP; }

// The bold font made in OnInitDialog belongs to the dialog object, so it lives until the object is
// destroyed.
CPasteOptionsDlg::~CPasteOptionsDlg() {
    if (m_boldFont)
        DeleteObject(m_boldFont);
}

// ReadFields gives -1 when no radio is checked, and -1 falls to the default, mode 1 (unscaled).
int CPasteOptionsDlg::PasteModeOf(int scalingIndex) {
    switch (scalingIndex) {
    case 1:
        return 4;
    case 2:
        return 3;
    default:
        return 1;
    }
}

bool CPasteOptionsDlg::OnInitDialog() {
    m_boldFont = CreateBoldCopy(GetItem(IDC_PASTE_CURRENT_GROUP));
    SetControlsFont(m_hWnd, {IDC_PASTE_CURRENT_GROUP, IDC_PASTE_CLIPBOARD_GROUP, IDC_PASTE_SCALING_GROUP}, m_boldFont);
    // Resizing or scaling is offered only when the sizes differ. For example, a 32x32 current
    // image and a 32x32 clipboard image disable both, which leaves only unscaled.
    const bool differ = m_currentWidth != m_clipboardWidth || m_currentHeight != m_clipboardHeight;
    const bool resizeOn = m_fits && differ;
    EnableWindow(GetItem(IDC_PASTE_RESIZE_CURRENT), resizeOn ? TRUE : FALSE);
    EnableWindow(GetItem(IDC_PASTE_SCALE), differ ? TRUE : FALSE);
    if (CEditorApp* app = GetEditorApp())
        m_settings = app->GetPasteSettings();
    // A stored mode whose radio is disabled falls back to unscaled. Mode 3 with equal sizes shows
    // index 0, and so does mode 4 when m_fits is 0.
    if (m_settings.m_pasteMode == 3)
        m_scalingIndex = differ ? 2 : 0;
    else if (m_settings.m_pasteMode == 4)
        m_scalingIndex = resizeOn ? 1 : 0;
    else
        m_scalingIndex = 0;
    for (int i = 0; i < 3; ++i)
        SetChecked(kScalingIds[i], i == m_scalingIndex);
    SetDlgItemInt(m_hWnd, IDC_PASTE_CURRENT_WIDTH, m_currentWidth, FALSE);
    SetDlgItemInt(m_hWnd, IDC_PASTE_CURRENT_HEIGHT, m_currentHeight, FALSE);
    SetDlgItemInt(m_hWnd, IDC_PASTE_CLIPBOARD_WIDTH, m_clipboardWidth, FALSE);
    SetDlgItemInt(m_hWnd, IDC_PASTE_CLIPBOARD_HEIGHT, m_clipboardHeight, FALSE);
    // snprintf cuts a title longer than the 96-byte buffer instead of writing past it.
    char title[96];
    snprintf(title, sizeof(title), "Paste With Options [ Pasting into %d-bit %s ]", m_bitCount,
             ImageKindWord(m_imageKind));
    SetWindowTextA(m_hWnd, title);
    // This must come after the radios are set, because it reads the checked radio back.
    UpdateOptionsButton();
    EnableToolTips();
    return true;
}

void CPasteOptionsDlg::ReadFields() {
    // Starting at -1 lets "nothing checked" be told apart. If several radios were checked, the
    // last one in kScalingIds order wins.
    m_scalingIndex = -1;
    for (int i = 0; i < 3; ++i) {
        if (IsChecked(kScalingIds[i]))
            m_scalingIndex = i;
    }
}

void CPasteOptionsDlg::UpdateOptionsButton() {
    ReadFields();
    // For a 32-bit target the options button is enabled only when the scale radio (mode 3) is
    // checked. Every other bit count keeps it enabled.
    const bool enable = m_bitCount != 32 || PasteModeOf(m_scalingIndex) == 3;
    EnableWindow(GetItem(IDC_PASTE_OPTIONS), enable ? TRUE : FALSE);
}

void CPasteOptionsDlg::OnOptions() {
    ReadFields();
    CResizeOptionsDlg options(m_hWnd);
    options.m_mode = CResizeOptionsDlg::kPasteMode;
    options.m_imageKind = m_imageKind;
    options.m_bitCount = m_bitCount;
    // Resampling is reported as used only when the checked radio maps to mode 3.
    options.m_resamplingUsed = PasteModeOf(m_scalingIndex) == 3 ? 1 : 0;
    // The sub-dialog edits a copy of the options, which is taken back only on its OK. Cancelling
    // it keeps the earlier options.
    options.m_options = m_settings.m_options;
    if (options.DoModal() == IDOK)
        m_settings.m_options = options.m_options;
}

bool CPasteOptionsDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_PASTE_UNSCALED:
    case IDC_PASTE_RESIZE_CURRENT:
    case IDC_PASTE_SCALE:
    // A click on any scaling radio or on its group re-evaluates whether the options button is
    // enabled.
    case IDC_PASTE_SCALING_GROUP:
        UpdateOptionsButton();
        return true;
    case IDC_PASTE_OPTIONS:
        OnOptions();
        return true;
    case IDC_DLG_HELP:
        CEditorApp::ShowHelpTopic("PasteOptions");
        return true;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}

void CPasteOptionsDlg::OnOK() {
    ReadFields();
    // Only the paste mode changes here. The options edited through OnOptions are already in
    // m_settings, and the rest is as read in OnInitDialog.
    m_settings.m_pasteMode = PasteModeOf(m_scalingIndex);
    if (CEditorApp* app = GetEditorApp())
        app->SetPasteSettings(m_settings);
    EndDialog(IDOK);
}

// Returns the prompt it replaces so a caller can put it back. Passing null reinstalls the dialog
// prompt.
PasteOptionsPrompt SetPasteOptionsPrompt(PasteOptionsPrompt prompt) {
    PasteOptionsPrompt previous = g_pastePrompt;
    g_pastePrompt = prompt ? prompt : ShowPasteOptions;
    return previous;
}

bool AskPasteOptions(CPasteOptionsDlg& dialog) { return g_pastePrompt(dialog); }

CPastePaletteDlg::CPastePaletteDlg(HWND parent) : CDialog(IDD_PASTE_PALETTE, parent) { m_helpCommand = IDC_DLG_HELP; }

bool CPastePaletteDlg::OnInitDialog() {
    const char* title = "Palette Preferences - 256-color image";
    const char* text = "You are pasting to a 256-color (8-bit) image. The resulting image may have more colors.";
    if (m_bitCount == 1) {
        title = "Palette Preferences - 2-color image";
        text = "You are pasting to a 2-color (1-bit) image. The resulting image may have more colors.";
    } else if (m_bitCount == 4) {
        title = "Palette Preferences - 16-color image";
        text = "You are pasting to a 16-color (4-bit) image. The resulting image may have more colors.";
    }
    SetWindowTextA(m_hWnd, title);
    SetItemText(IDC_PALPREF_TEXT, text);
    if (CEditorApp* app = GetEditorApp())
        m_paletteSettings = app->GetPaletteOptions();
    // The dialog always opens on the default choices, not on an answer remembered earlier.
    const CPastePaletteOptions defaults;
    m_paletteChoice = defaults.m_paletteChoice;
    m_remember = defaults.m_remember;
    m_doNotPrompt = defaults.m_prompt ? 0 : 1;
    SetChecked(IDC_PALPREF_RECALCULATE, m_paletteChoice == 0);
    SetChecked(IDC_PALPREF_KEEP, m_paletteChoice == 1);
    SetChecked(IDC_PALPREF_REMEMBER, m_remember != 0);
    SetChecked(IDC_PALPREF_NO_PROMPT, m_doNotPrompt != 0);
    EnableToolTips();
    return true;
}

bool CPastePaletteDlg::OnCommand(UINT id, UINT code, HWND control) {
    if (id == IDC_DLG_HELP) {
        CEditorApp::ShowHelpTopic("NewPaletteOptions");
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

void CPastePaletteDlg::OnOK() {
    m_remember = IsChecked(IDC_PALPREF_REMEMBER) ? 1 : 0;
    m_doNotPrompt = IsChecked(IDC_PALPREF_NO_PROMPT) ? 1 : 0;
    m_paletteChoice = IsChecked(IDC_PALPREF_KEEP) ? 1 : 0;
    // m_result starts from defaults. The palette choice is copied only when remember is checked;
    // otherwise it stays 0 (recalculate).
    m_result.Reset();
    m_result.m_prompt = m_doNotPrompt ? 0 : 1;
    m_result.m_remember = static_cast<BYTE>(m_remember);
    if (m_remember)
        m_result.m_paletteChoice = static_cast<BYTE>(m_paletteChoice);
    if (CEditorApp* app = GetEditorApp())
        app->SetPaletteOptions(m_paletteSettings);
    EndDialog(IDOK);
}
