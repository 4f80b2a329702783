/*
 * Implements the canvas's modeless rotation dialog as a plain dialog procedure. Each dialog window
 * gets its own RotationState, created in WM_INITDIALOG, kept in DWLP_USER and deleted in
 * WM_NCDESTROY. The radio buttons update the direction and angle, and Rotate sends the owner a
 * signed angle while the dialog stays open. Cancel first tells the owner to end the tool and then
 * ends the dialog.
 */
#include "app/dialogs/RotationToolDlg.h"

#include "app/EditorApp.h"
#include "editor/ImageControl.h"
#include "resources/ResourceIds.h"

#include <new>

namespace {

struct RotationState {
    HWND owner = nullptr;
    int direction = 0; // 0 counter-clockwise, 1 clockwise
    int angle = 90;
    HFONT boldFont = nullptr;
};

RotationState* StateOf(HWND dialog) { return reinterpret_cast<RotationState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void Initialise(HWND dialog, HWND owner) {
    // If allocation fails, no state is stored, so every later message returns FALSE.
    RotationState* state = new (std::nothrow) RotationState;
    if (!state)
        return;
    state->owner = owner;
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    SendDlgItemMessageA(dialog, IDC_ROT_LEFT, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageA(dialog, IDC_ROT_90, BM_SETCHECK, BST_CHECKED, 0);
    // A bold copy of the dialog's font is made for the two labels; WM_DESTROY deletes it.
    const HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTA logFont = {};
    if (font && GetObjectA(font, sizeof(logFont), &logFont) == sizeof(logFont)) {
        logFont.lfWeight = FW_BOLD;
        state->boldFont = CreateFontIndirectA(&logFont);
        for (int label : {IDC_ROT_DIRECTION_LABEL, IDC_ROT_ANGLE_LABEL})
            SendDlgItemMessageA(dialog, label, WM_SETFONT, reinterpret_cast<WPARAM>(state->boldFont), FALSE);
    }
}

bool OnCommand(HWND dialog, RotationState* state, UINT id) {
    switch (id) {
    case IDC_ROT_LEFT:
        state->direction = 0;
        return true;
    case IDC_ROT_RIGHT:
        state->direction = 1;
        return true;
    case IDC_ROT_90:
        state->angle = 90;
        return true;
    case IDC_ROT_180:
        state->angle = 180;
        return true;
    case IDC_ROT_270:
        state->angle = 270;
        return true;
    case IDOK:
        // Counter-clockwise becomes a negative angle: left with 90 sends -90, and right with 270
        // sends 270.
        SendMessageA(state->owner, XIM_ROTATE, 0, state->direction == 0 ? -state->angle : state->angle);
        return true;
    case IDCANCEL:
        // The canvas leaves the tool before the dialog disappears.
        SendMessageA(state->owner, XIM_ENDMOMENTARYTOOL, 0, 0);
        EndDialog(dialog, IDCANCEL);
        return true;
    default:
        // Returning false leaves the command to default dialog processing.
        return false;
    }
}

} // namespace

INT_PTR CALLBACK RotationToolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        Initialise(dialog, reinterpret_cast<HWND>(lParam));
        return TRUE;
    }
    // Messages that arrive before initialisation, or after the state is freed, find no state and
    // get default handling.
    RotationState* state = StateOf(dialog);
    if (!state)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return OnCommand(dialog, state, LOWORD(wParam)) ? TRUE : FALSE;
    case WM_DESTROY:
        if (state->boldFont) {
            DeleteObject(state->boldFont);
            state->boldFont = nullptr;
        }
        return TRUE;
    case WM_NCDESTROY:
        // The pointer is cleared before the delete, so no later message can reach the freed state.
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        delete state;
        return FALSE;
    default:
        return FALSE;
    }
}

HWND CreateRotationToolDialog(HWND canvas) {
    // The canvas is both the parent window and, through lParam, the owner of the rotation
    // requests.
    return CreateDialogParamA(GetResourceModule(), MAKEINTRESOURCEA(IDD_ROTATION_TOOL), canvas, RotationToolDlgProc,
                              reinterpret_cast<LPARAM>(canvas));
}
