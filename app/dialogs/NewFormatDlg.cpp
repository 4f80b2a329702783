/*
 * Runs the dialog that adds one more format to an icon or cursor. OnInitDialog loads the stored
 * "NewFormat" settings into the source, depth and size state it shares with CImageSourceDlg. The
 * command handlers keep that state in step with the controls. OnOK checks the state, refuses a
 * width, height and bit count already in m_existingFormats, may store the choices, and then
 * closes.
 */
#include "app/dialogs/NewFormatDlg.h"

#include "app/dialogs/DialogSupport.h"
#include "app/EditorApp.h"
#include "app/SettingsRecords.h"
#include "resources/ResourceIds.h"

#include <algorithm>

const char kFormatExistsMessage[] = "An image with the same format (size and color depth) already exists!";

CNewFormatDlg::CNewFormatDlg(HWND parent) : CImageSourceDlg(IDD_NEW_FORMAT, parent) {}

bool CNewFormatDlg::OnInitDialog() {
    SetUpCommon();
    FillSources();
    m_boldFont = CreateBoldCopy(GetItem(IDC_NEW_DEPTH_GROUP));
    SetControlsFont(m_hWnd, {IDC_NEW_DEPTH_GROUP, IDC_NEW_SIZE_GROUP, IDC_NEW_SOURCE_LABEL, IDC_NEW_FILE_LABEL},
                    m_boldFont);
    CNewImageSettings defaults;
    if (CEditorApp* app = GetEditorApp()) {
        m_remember = app->GetNewFormatDlgStatus().m_remember;
        defaults = app->GetNewFormatSettings();
    }
    // A stored index outside 0 to 4 for depth or 0 to 5 for size falls back to index 0, the first
    // choice.
    m_depthIndex = defaults.m_depthIndex >= 0 && defaults.m_depthIndex <= 4 ? defaults.m_depthIndex : 0;
    m_sizeIndex = defaults.m_sizeIndex >= 0 && defaults.m_sizeIndex <= 5 ? defaults.m_sizeIndex : 0;
    m_square = defaults.m_square;
    m_width = defaults.m_customWidth;
    m_height = defaults.m_customHeight;
    // The 256 here matches SizeLimit for this dialog.
    ApplySizePresetWithin(256, false);
    ChooseSource(defaults.m_imageSource);
    EnableSourceControls();
    m_fileName = defaults.m_sourceFile;
    ShowControls();
    return true;
}

bool CNewFormatDlg::OnCommand(UINT id, UINT code, HWND control) {
    // This relies on the size radio ids running in one consecutive range from IDC_NEW_SIZE_16 to
    // IDC_NEW_SIZE_CUSTOM.
    if (id >= IDC_NEW_SIZE_16 && id <= IDC_NEW_SIZE_CUSTOM) {
        if (ReadControls()) {
            ApplySizePresetWithin(256, false);
            ShowControls();
        }
        return true;
    }
    if (id == IDC_NEW_WIDTH || id == IDC_NEW_HEIGHT) {
        // ShowControls writes these fields and sets m_showing, so its own EN_CHANGE echoes are
        // ignored here. With square on, the edited side is copied to the other: typing 48 as the
        // width makes the height 48 too.
        if (code == EN_CHANGE && !m_showing && ReadControls() && m_square) {
            if (id == IDC_NEW_WIDTH)
                m_height = m_width;
            else
                m_width = m_height;
            ShowControls();
        }
        return true;
    }
    return CImageSourceDlg::OnCommand(id, code, control);
}

void CNewFormatDlg::OnOK() {
    if (!ReadControls())
        return;
    if (m_source == kSourceFile && !FileNameGiven())
        return;
    // On a duplicate the dialog stays open with every choice unchanged, so the user can pick
    // another size or depth.
    if (ChosenFormatExists()) {
        ShowDialogMessage(m_hWnd, kFormatExistsMessage, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CEditorApp* app = GetEditorApp();
    if (m_remember) {
        if (!ReadControls())
            return;
        CNewImageSettings defaults;
        defaults.m_depthIndex = m_depthIndex;
        defaults.m_sizeIndex = m_sizeIndex;
        defaults.m_customWidth = m_width;
        defaults.m_customHeight = m_height;
        defaults.m_square = static_cast<BYTE>(m_square ? 1 : 0);
        defaults.m_imageSource = static_cast<BYTE>(m_source);
        defaults.m_sourceFile = m_fileName;
        if (app) {
            app->SetNewFormatSettings(defaults);
            app->SetCreateOptions(m_options);
        }
    }
    // The remember flag is stored on every accepted OK, whether the box is checked or not, so the
    // next dialog shows the same checkbox state.
    if (app) {
        CDialogStatus status;
        status.m_remember = static_cast<BYTE>(m_remember ? 1 : 0);
        app->SetNewFormatDlgStatus(status);
    }
    EndDialog(IDOK);
}

bool CNewFormatDlg::ChosenFormatExists() const {
    if (!m_existingFormats)
        return false;
    // The match is on the bit count derived from the depth index, not on the index itself. Null
    // entries never match, and a null list never reports a duplicate.
    const int bits = BitCountOf(m_depthIndex);
    return std::any_of(m_existingFormats->begin(), m_existingFormats->end(), [&](const CImageFormat* format) {
        return format && format->m_width == m_width && format->m_height == m_height && format->m_bitCount == bits;
    });
}
