// The Capture menu of the main frame.
#include "app/dialogs/CaptureDialogs.h"
#include "app/EditorApp.h"
#include "app/MainFrame.h"

// Each capture command hides the frame first, so the picture shows none of the program. A capture
// function the library does not provide leaves a null bitmap, and EndCapture still runs to bring
// the frame and its boxes back.
void CMainFrame::OnCaptureScreen() {
    HideForCapture();
    EndCapture(m_captureFunctions.captureScreen ? m_captureFunctions.captureScreen(0) : nullptr);
}

void CMainFrame::OnCaptureWindow() {
    HideForCapture();
    EndCapture(m_captureFunctions.captureWindow ? m_captureFunctions.captureWindow(0) : nullptr);
}

void CMainFrame::OnCaptureRegion() {
    HideForCapture();
    EndCapture(m_captureFunctions.captureRegion ? m_captureFunctions.captureRegion(0) : nullptr);
}

void CMainFrame::OnCaptureFixedRegion() {
    CFixedRegionDlg dialog;
    // Cancel returns before anything is hidden. After OK, the width and height typed into the
    // dialog go to the capture function.
    if (dialog.DoModal(m_hWnd) != IDOK)
        return;
    HideForCapture();
    EndCapture(m_captureFunctions.captureFixedRegion
                   ? m_captureFunctions.captureFixedRegion(dialog.m_width, dialog.m_height, 0)
                   : nullptr);
}

// The floating boxes are hidden before the frame.
void CMainFrame::HideForCapture() {
    HideFloatingBar(&m_drawToolsBox);
    HideFloatingBar(&m_colorBox);
    ShowWindow(m_hWnd, SW_HIDE);
}

void CMainFrame::EndCapture(HBITMAP bitmap) {
    // The new image is a copy: the bitmap is ours to delete whatever became of it.
    if (CEditorApp* app = GetEditorApp())
        app->NewImageFromBitmap(bitmap);
    ShowWindow(m_hWnd, SW_SHOW);
    ShowFloatingBar(&m_drawToolsBox);
    ShowFloatingBar(&m_colorBox);
    SetForegroundWindow(m_hWnd);
    // A null bitmap from a missing or failed capture has nothing to delete.
    if (bitmap)
        DeleteObject(bitmap);
}
