// The image frame: the multiple-document child that holds one icon, cursor or bitmap in its edit view. It
// carries the commands of the image-frame menu to the view and decides when they are enabled, creates or
// loads the image, keeps the file path (and the module resource an image came from), asks whether to save
// a modified image when it closes, and turns the editor's notifications into status-bar updates.
#pragma once

#include "app/ViewEditImg.h"
#include "framework/FrameWnd.h"

#include <memory>
#include <string>

class CChildFrame : public CPlainChildFrame {
  public:
    CChildFrame();

    // Before the window is made: 0 bitmap, 1 icon, 2 cursor.
    void SetImageType(int type) { m_imageType = type; }
    int GetImageType() const { return m_imageType; }
    void SetFrameTitle(const std::string& title);
    const std::string& GetFrameTitle() const { return m_title; }
    const std::string& GetFilePath() const { return m_path; }
    bool HasImage() const { return m_hasImage != 0; }
    CViewEditImg& GetView() { return m_view; }

    // Create or load operations; on failure the view has shown why and the status panes are cleared.
    // The type of the create operations is the editor's (1 icon, 2 cursor, 3 bitmap).
    bool CreateImage(int type, const CImageFormat* format);
    bool CreateImageFromFormats(int type, const ImageFormatList* formats);
    bool CreateImageFromImage(int type, const ImageFormatList* formats, const CImageFormat* source,
                              const CRecreateOptions* options);
    bool CreateImageFromFile(int type, const ImageFormatList* formats, const std::string& path,
                             const CRecreateOptions* options);
    bool CreateImageFromClipboard(int type, const ImageFormatList* formats, const CRecreateOptions* options);
    bool CreateImageFromBitmap(HBITMAP bitmap);
    bool LoadFile(const std::string& path, int formatNumber);
    bool LoadResource(const CImageSource* source, int formatNumber);

    // The image was read from a file that it will not be saved to (an imported PNG or JPEG).
    void ClearFilePath();
    bool ShowsResource(const CImageSource* source) const;
    // The editor's current format, borrowed for one command; null without an editor.
    CImageFormat* GetImage();
    void SetViewFont(const LOGFONTA* font);

    void UpdateStatusBar(bool zoom, bool size, bool position, bool title, bool format, bool count);
    void UpdateHotSpotPane(bool formatIndex, bool hotSpot);
    void ShowImageListMenu(POINT at);

    bool OnCmdMsg(UINT id, CCmdUI* ui) override;
    bool PreTranslateMessage(MSG* msg) override;

    // The title for an image out of a module, else the path.
    std::string GetImageName() const { return m_source ? m_title : m_path; }
    void OnFilePrint();
    // True when the image was written; false after a cancelled dialog or a failed save.
    bool OnFileSave();
    bool OnFileSaveAs();
    // Asks whether to save a modified image; Yes saves. False when the image is to be kept: Cancel, or a
    // save that failed or was cancelled.
    bool SaveModified();

  protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnClose() override;
    bool OnNotify(NMHDR* header, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PlaceContents(const RECT& rect) override;

  private:
    // The end of every successful create or load.
    void OnImageMade(const std::string& path);
    bool Finish(bool made, const std::string& path);
    // After a save as the other kind of file: the frame's kind, icon and toolbar follow the editor's image.
    void FollowEditorKind();
    bool OnEffectCommand(UINT id, CCmdUI* ui);
    void OnPaste(BYTE withOptions);

    std::string m_path;
    CViewEditImg m_view;
    int m_imageType = 0;
    std::unique_ptr<CImageSource> m_source;
    BYTE m_hasImage = 0;
};
