/*
 * Runs a modal brightness, contrast or opacity adjustment for an editor window, with a slider
 * built in code in place of a placeholder control. Each slider change sends the effect to the
 * editor as a preview, and the preview before it is first taken back with XEIM_UNDO, so only one
 * preview is ever applied. OK commits the current value and marks the image modified if the slider
 * moved. Cancel takes the last preview back and restores the editor's earlier "modified" state.
 * The caller sets m_editor and m_mode before DoModal, as RunAdjustImageDialog does.
 */
#include "app/dialogs/AdjustImageDlg.h"

#include "app/EditorApp.h"
#include "controls/ControlItems.h"
#include "controls/XSliderControl.h"
#include "editor/EditImageControl.h"
#include "image/ImageEffect.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <memory>
#include <new>

namespace {

struct ModeParts {
    int label;
    int placeholder;
    const char* title;
    int low;
    int high;
};

// Mode 9 gives contrast and mode 10 gives opacity, both ranging from -100 to 100. Any other mode
// gives brightness, ranging from -255 to 255.
ModeParts PartsOf(int mode) {
    switch (mode) {
    case 9:
        return {IDC_ADJUST_CONTRAST_LABEL, IDC_ADJUST_CONTRAST, "Adjust Contrast", -100, 100};
    case 10:
        return {IDC_ADJUST_OPACITY_LABEL, IDC_ADJUST_OPACITY, "Adjust Opacity", -100, 100};
    default:
        return {IDC_ADJUST_BRIGHTNESS_LABEL, IDC_ADJUST_BRIGHTNESS, "Adjust Brightness", -255, 255};
    }
}

// Takes ownership of the child: it either ends up in the row's list or is deleted here. A null
// child, from a failed allocation, is simply skipped.
template <class Item> void AppendChild(CContainerItem& row, Item* child, int id, const RECT& rect, DWORD style) {
    if (!child)
        return;
    child->m_childId = id;
    child->m_style = style;
    child->SetRect(&rect);
    CChildItemEntry* entry = new (std::nothrow) CChildItemEntry;
    if (!entry) {
        delete child;
        return;
    }
    entry->m_item = child;
    row.m_children.push_back(entry);
}

// The slider's description from its layout: trackbar, three decoration strips and the value box.
void FillSliderItem(CContainerItem& row, const CSliderLayout& layout) {
    row.m_typeCode = CONTROL_XSLIDER;
    row.m_style = WS_CHILD | WS_VISIBLE;
    row.m_borderWidth = 0;
    if (CTrackbarItem* track = new (std::nothrow) CTrackbarItem) {
        track->m_rangeMin = layout.m_rangeMin;
        track->m_rangeMax = layout.m_rangeMax;
        track->m_position = layout.m_position;
        track->m_pageSize = layout.m_pageSize;
        AppendChild(row, track, kSliderTrackbarId, layout.m_trackbarRect,
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBS_NOTICKS);
    }
    const RECT* strips[] = {&layout.m_decorationRect1, &layout.m_decorationRect2, &layout.m_decorationRect3};
    for (int i = 0; i < 3; ++i)
        AppendChild(row, new (std::nothrow) CStaticItem, 223 + i, *strips[i], WS_CHILD | WS_VISIBLE);
    AppendChild(row, new (std::nothrow) CEditItem, kSliderEditId, layout.m_editRect,
                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | layout.m_extraEditStyle);
}

} // namespace

CAdjustImageDlg::CAdjustImageDlg(HWND parent) : CDialog(IDD_ADJUST_IMAGE, parent) { m_helpCommand = IDC_DLG_HELP; }

const char* CAdjustImageDlg::HelpWindowOf(int mode) {
    switch (mode) {
    case 9:
        return "ChangeImgContrast";
    case 10:
        return "ChangeImgOpacity";
    default:
        return "ChangeImgBrightness";
    }
}

HWND CAdjustImageDlg::ModeSlider() const {
    switch (m_mode) {
    case 9:
        return m_contrastSlider;
    case 10:
        return m_opacitySlider;
    default:
        return m_brightnessSlider;
    }
}

bool CAdjustImageDlg::OnInitDialog() {
    // Any mode outside 8 to 10 falls back to 8, so a mode of 7 opens brightness.
    if (m_mode < 8 || m_mode > 10)
        m_mode = 8;
    // The editor's state before any preview is kept so that Cancel can undo the "modified" mark
    // that its undo sets.
    m_modifiedBefore = m_editor && SendMessageA(m_editor, XEIM_ISMODIFIED, 0, 0) ? 1 : 0;
    const ModeParts parts = PartsOf(m_mode);
    SetWindowTextA(m_hWnd, parts.title);
    ShowWindow(GetItem(parts.label), SW_SHOW);
    SetChecked(IDC_ADJUST_PREVIEW, m_preview != 0);

    CSliderLayout layout;
    // The rectangles are in the slider's own 232 by 20 space; the control itself takes the
    // placeholder's size and position.
    layout.m_controlRect = {0, 0, 232, 20};
    layout.m_captionRect = {0, 0, 0, 0};
    layout.m_trackbarRect = {0, 2, 200, 20};
    layout.m_editRect = {196, 0, 228, 18};
    layout.m_decorationRect1 = {0, 2, 2, 20};
    layout.m_decorationRect2 = {0, 0, 196, 4};
    layout.m_decorationRect3 = {0, 18, 200, 20};
    layout.m_captionBitmap = -1;
    layout.m_rangeMin = parts.low;
    layout.m_rangeMax = parts.high;
    layout.m_pageSize = 1;
    layout.m_position = 0;
    layout.m_extraEditStyle = 0;

    RECT place = {};
    const HWND placeholder = GetItem(parts.placeholder);
    GetWindowRect(placeholder, &place);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    ShowWindow(placeholder, SW_HIDE);
    // The description is owned here and freed when this method returns; the slider receives it
    // only as its creation parameter.
    std::unique_ptr<CContainerItem> item(new (std::nothrow) CContainerItem);
    HWND slider = nullptr;
    if (item) {
        item->m_childId = parts.placeholder;
        item->SetRect(&place);
        FillSliderItem(*item, layout);
        const HINSTANCE program = GetModuleHandleA(nullptr);
        RegisterXSliderControlClass(program);
        // The placeholder gives its id to the slider.
        SetWindowLongPtrA(placeholder, GWLP_ID, 0);
        slider = CreateWindowExA(0, "XSliderControl", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left,
                                 place.top, place.right - place.left, place.bottom - place.top, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(parts.placeholder)), program, item.get());
    }
    // If the slider could not be made, the stored handle stays null and Preview reads a value of
    // 0.
    if (m_mode == 9)
        m_contrastSlider = slider;
    else if (m_mode == 10)
        m_opacitySlider = slider;
    else
        m_brightnessSlider = slider;
    EnableToolTips();
    return true;
}

bool CAdjustImageDlg::Preview(bool commit, bool dropSnapshot, bool end) {
    const HWND slider = ModeSlider();
    // The value is 0 without a slider.
    const int value = slider ? static_cast<int>(SendMessageA(slider, XSLM_GETVALUE, 0, 0)) : 0;
    if (!m_editor)
        return false;
    // With preview off, nothing reaches the editor until the dialog ends.
    if (!m_preview && !end)
        return true;
    CImageEffect effect(m_mode);
    effect.m_amount = value;
    effect.m_commit = commit ? 1 : 0;
    if (m_previewApplied) {
        // The previous preview is taken back first, with lParam 1 only when the snapshot should be
        // dropped, as on Cancel.
        SendMessageA(m_editor, XEIM_UNDO, 0, dropSnapshot ? 1 : 0);
        effect.m_phase = kEffectNextPreview;
    } else {
        m_previewApplied = 1;
        effect.m_phase = kEffectFirst;
    }
    // An ending call always uses the end phase, whether or not a preview was shown.
    if (end)
        effect.m_phase = kEffectEnd;
    return SendMessageA(m_editor, XEIM_APPLYEFFECT, reinterpret_cast<WPARAM>(&effect), 0) != 0;
}

INT_PTR CAdjustImageDlg::OnMessage(UINT message, WPARAM, LPARAM lParam, bool& handled) {
    if (message != WM_NOTIFY)
        return 0;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only the current mode's slider counts; notifications from anything else go to default
    // handling.
    if (header && header->hwndFrom == ModeSlider() && static_cast<int>(header->code) == XSLN_VALUECHANGED) {
        m_valueChanged = 1;
        Preview(false, false, false);
        handled = true;
        return TRUE;
    }
    return 0;
}

bool CAdjustImageDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_ADJUST_PREVIEW:
        m_preview = IsChecked(IDC_ADJUST_PREVIEW) ? 1 : 0;
        // Unchecking sends nothing, so a preview already shown stays in place until the next
        // preview or the end of the dialog.
        if (m_preview)
            Preview(false, false, false);
        return true;
    case IDC_DLG_HELP:
        CEditorApp::ShowHelpTopic(HelpWindowOf(m_mode));
        return true;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}

void CAdjustImageDlg::OnOK() {
    // The check box is forced on so that Preview reaches the editor and commits the value even
    // when previewing was off.
    m_preview = 1;
    SetChecked(IDC_ADJUST_PREVIEW, true);
    Preview(true, false, false);
    if (m_valueChanged && m_editor)
        SendMessageA(m_editor, XEIM_SETMODIFIED, 0, 1);
    EndDialog(IDOK);
}

void CAdjustImageDlg::OnCancel() {
    if (m_previewApplied) {
        // Undoes the last preview with its snapshot dropped, then sends the effect in its end
        // phase.
        Preview(false, true, true);
        // Taking the preview back is an undo, which marks the image modified; nothing was changed.
        if (!m_modifiedBefore && m_editor)
            SendMessageA(m_editor, XEIM_SETMODIFIED, 0, 0);
    }
    EndDialog(IDCANCEL);
}

// The mode is the editor's effect number, from 8 to 10. The result is DoModal's, IDOK or IDCANCEL
// from the handlers above.
INT_PTR RunAdjustImageDialog(HWND editor, int mode) {
    CAdjustImageDlg dialog(nullptr);
    dialog.m_editor = editor;
    dialog.m_mode = mode;
    return dialog.DoModal();
}
