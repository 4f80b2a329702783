// Small pieces the image dialogs share: their message boxes (replaceable, so that tests never wait), the
// reading of number fields with the usual complaints, bold label fonts and the resize-type table.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

// Message boxes of the dialogs; null puts MessageBoxA back. The hook answers as the box would.
using DialogMessageFn = int (*)(HWND owner, const std::string& text, UINT type);
void SetDialogMessageHook(DialogMessageFn hook);
int ShowDialogMessage(HWND owner, const std::string& text, UINT type);

// Reads the integer in a field. A text that is no number or lies outside minimum..maximum is complained
// about, the field gets the focus with its text selected, and the result is false.
bool ReadIntField(HWND dialog, int id, int minimum, int maximum, int& value);
void SetIntField(HWND dialog, int id, int value);

// A copy of the control's font (else the dialog's) with weight 700; the caller deletes it.
HFONT CreateBoldCopy(HWND control);
void SetControlsFont(HWND dialog, std::initializer_list<int> ids, HFONT font);

// Drops the tooltips of every control but the named ones: the string table is shared by all dialogs.
void KeepToolTipsOf(HWND toolTip, HWND dialog, std::initializer_list<int> ids);

// "bitmap", "icon" or "cursor" for the kinds 0, 1, 2 (anything else is a bitmap).
const char* ImageKindWord(int kind);

// The resize types in the order the dialogs list them.
constexpr int kResizeTypeCount = 3;
int ResizeTypeAt(int index);                   // 0 for an index outside the table
const char* ResizeTypeText(int index);         // null outside the table
int ResizeTypeIndexOf(int type);               // 0 when no entry has the type
int ResizeTypeOfText(const std::string& text); // 0 when no entry has the text
void FillResizeTypes(HWND combo);

// The image file filter of the open and new-image dialogs, in the system's double-null form.
extern const char kImageFileFilter[];
extern const size_t kImageFileFilterSize;

// The open-file dialog for one existing image file. In: the remembered image path (its folder starts the
// dialog) and the filter index; out on OK: the chosen file's full path and filter index.
using ImageOpenDialogFn = bool (*)(HWND owner, std::string& path, int& filterIndex);
void SetImageOpenDialogHook(ImageOpenDialogFn hook);
bool ShowImageOpenDialog(HWND owner, std::string& path, int& filterIndex);

// Text without its trailing blanks.
std::string TrimRight(const std::string& text);
