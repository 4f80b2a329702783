// The canvas's text tool: a text box on the canvas re-rendered from a saved copy of the image at every
// change of the text typed in its modeless dialog, until the text is committed.
#pragma once

#include "editor/ImageControlData.h"

#include <commdlg.h>

#include <string>

// Tool table routines.
void ActivateTextTool(HWND window);
void TextToolMouse(HWND window, UINT message, POINT* point, UINT keys);
// XIM_RENDERTEXT: renders the pending text (null: the dialog's edit text); refresh invalidates and notifies.
void RenderTextToolText(HWND window, const char* text, bool refresh);
// Re-renders the pending text when the text tool is current (a colour, mode or font changed).
void RefreshTextToolText(HWND window);
// Destroys the canvas's text dialog (the canvas goes).
void DestroyTextToolDialog(CXImageControlData* data);

// The dialog.
INT_PTR CALLBACK TextToolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ChooseTextToolFont(HWND dialog);
std::string GetTextToolDialogText(HWND dialog);
// Sets the edit text without re-rendering the canvas.
void SetTextToolDialogText(HWND dialog, const char* text);
void FocusTextToolEdit(HWND dialog);
void SetTextToolCanvas(HWND dialog, HWND window);

// Where the dialog template is found: the program's resource module unless set (tests load the program
// file as data). Returns the previous setting.
HINSTANCE SetTextToolResources(HINSTANCE module);
// The font dialog; replaceable so that tests need not show it. Returns the previous function.
using ChooseFontFunction = BOOL(WINAPI*)(LPCHOOSEFONTA);
ChooseFontFunction SetTextToolChooseFont(ChooseFontFunction function);
