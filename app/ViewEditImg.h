// The plain child window that fills an image frame and hosts its "XEditImageControl": it makes the editor on
// first use, carries the frame's requests to it, shows the messages of loading and saving, runs the dialogs
// that need the current format, answers the editor's questions and relays its notifications to the frame
// after reading the values they announce.
#pragma once

#include "framework/Wnd.h"
#include "image/ImageFormat.h"
#include "image/MultiImage.h"
#include "image/RecreateOptions.h"

#include <string>

class CChildFrame;

class CViewEditImg : public CWnd {
  public:
    explicit CViewEditImg(CChildFrame* frame = nullptr);
    ~CViewEditImg() override;

    // The view window: a client-edged child of the frame with the given id.
    bool CreateView(HWND parent, UINT id);
    HWND GetEditorWnd() const { return m_editor; }

    // Makes the editor window once; false without a frame or for an unknown image type.
    bool EnsureEditor();

    // New images; the type is the editor's numbering (1 icon, 2 cursor, 3 bitmap).
    bool CreateImage(int type, const CImageFormat* format);
    bool CreateImageFromFormats(int type, const ImageFormatList* formats);
    bool CreateImageFromImage(int type, const ImageFormatList* formats, const CImageFormat* source,
                              const CRecreateOptions* options);
    bool CreateImageFromFile(int type, const ImageFormatList* formats, const std::string& path,
                             const CRecreateOptions* options);
    bool CreateImageFromClipboard(int type, const ImageFormatList* formats, const CRecreateOptions* options);
    bool CreateImageFromBitmap(HBITMAP bitmap);
    // Loads; a failure has been shown to the user when these return false.
    bool LoadFile(const std::string& path, int formatNumber);
    bool LoadResource(const CImageSource* source, int formatNumber);
    // Saves to the path, or in place when the path is empty or blank; a failure has been shown.
    bool SaveFile(const std::string& path);

    int GetImageType() const;
    int GetCurrentFormatNumber() const;
    void FocusEditor();
    CImageFormat* GetImage() const;
    void ClearFilePath();
    bool HasFilePath() const;
    bool HasImage() const;
    bool IsModified() const;
    bool CanPrint() const;
    bool CanNewFormatImage() const;
    bool CanDeleteFormatImage() const;
    bool CanMoveFormat(bool up) const;
    void MoveFormat(bool up);
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    bool CanCopy() const;
    bool CanCut() const;
    bool CanPaste() const;
    void Copy();
    void Cut();
    void Paste(BYTE withOptions);
    bool CanSelectAll() const;
    void SelectAll();
    bool CanEraseSelection() const;
    void EraseSelection();
    // Effects 1 grayscale ... 7 drop shadow, and the adjustments 8 brightness, 9 contrast, 10 opacity.
    bool CanApplyEffect(int effect) const;
    bool ApplyEffect(int effect);
    bool Adjust(int effect);
    bool IsHotSpotToolActive() const;
    bool CanSetHotSpot() const;
    void ToggleHotSpotTool();
    int GetZoom() const;
    void SetZoom(int zoom);
    bool CanToggleGrid() const { return m_editor != nullptr; }
    bool IsGridShown() const;
    void ToggleGrid();
    bool CanToggleThumbnails() const;
    bool AreThumbnailsShown() const;
    void ToggleThumbnails();
    bool CanResizeImage() const;
    void SetTextFont(const LOGFONTA* font);
    // The editor's text font becomes the one every open and new image uses.
    void AdoptEditorFont();
    // A new 32-bit copy of the current format, which the caller deletes; null without one.
    CImageFormat* GetImageCopy32() const;
    COLORREF GetScreenColor() const;
    void SetRecreateOptions(const CRecreateOptions* options);
    bool SelectFormat(int number);

    // False when nothing could be printed (no editor, no format, no printer); true also after Cancel.
    bool Print();
    void NewFormatImage();
    void DeleteFormatImage();
    void ResizeImage();

    // "%dx%d - depth name" of the current format, and "%d Format(s)"; empty without one.
    std::string GetFormatText() const;
    std::string GetFormatCountText() const;

    POINT m_cursorPoint = {0, 0}; // the pixel under the cursor plus 1 in x and y
    RECT m_selection = {0, 0, 0, 0};
    POINT m_hotSpot = {0, 0};
    BYTE m_pasteWithOptions = 0;

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool OnNotify(NMHDR* header);
    void Relay(const NMHDR* header);
    void AnswerPasteQuestion(BYTE fits);
    void SetToolCursor(HWND canvas);

    CChildFrame* m_frame;
    HBRUSH m_background;
    HWND m_editor = nullptr;
};

// Every "&f" or "&F" of a header or footer becomes the image's name, its "&" doubled; other codes, "&&"
// among them, stay.
std::string ExpandFileCode(const std::string& text, const std::string& name);
// A page margin in tenths of a millimetre: from hundredths of a millimetre, or thousandths of an inch.
int MarginToTenthsMm(int margin, bool metric);

// The window the shell's image views share: a client-edged child that clips its children and siblings, of a
// class with the arrow cursor and no brush; each view erases with its own brush, which a class brush would
// outlive.
bool CreateImageViewWindow(CWnd* view, const char* className, HWND parent, UINT id, const RECT& rect);
// Fills the client area with the view's brush; false when there is none.
bool EraseViewBackground(HWND window, HDC dc, HBRUSH brush);

// Shows a failure text over the window, trimmed of trailing white space, or the fallback when it is empty.
void ShowErrorText(HWND owner, const std::string& text, const char* fallback);

// "%dx%d - depth name" of an editor window's current format, and "%d Format(s)"; empty without an editor or
// a format. The status bar shows them for every editor view.
std::string FormatTextOf(HWND editor);
std::string FormatCountTextOf(HWND editor);
