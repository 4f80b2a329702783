// The per-window record of "XEditImageControl" and what its source files share.
#pragma once

#include "controls/ControlCore.h"
#include "controls/ControlItems.h"
#include "editor/EditImageControl.h"

#include <memory>
#include <vector>

// Messages and notification codes of the panels the editor drives.
namespace panel {
// "XThumbnailsControl"
constexpr UINT XTHM_GETCURRENTINDEX = WM_USER + 5;
constexpr UINT XTHM_SETIMAGEREF = WM_USER + 7;
constexpr UINT XTHM_DELETEFORMATS = WM_USER + 9;
constexpr UINT XTHM_ADDFORMAT = WM_USER + 11;
constexpr UINT XTHM_SETCURRENT = WM_USER + 12;
constexpr UINT XTHM_CANMOVECURRENT = WM_USER + 13;
constexpr UINT XTHM_MOVECURRENT = WM_USER + 14;
constexpr int XTHN_CURRENTCHANGED = -1031;
constexpr int XTHN_CONTEXTMENU = -1033;
// "XDrawToolsControl"
constexpr UINT XDTM_GETTOOL = WM_USER + 4;
constexpr UINT XDTM_SETTOOL = WM_USER + 5;
constexpr UINT XDTM_GETBKMODE = WM_USER + 6;
constexpr UINT XDTM_SETBKMODE = WM_USER + 7;
constexpr UINT XDTM_GETLINEWIDTH = WM_USER + 8;
constexpr UINT XDTM_GETRECTSTYLE = WM_USER + 10;
constexpr UINT XDTM_GETROUNDRECTSTYLE = WM_USER + 12;
constexpr UINT XDTM_GETELLIPSESTYLE = WM_USER + 14;
constexpr UINT XDTM_GETBRUSHIMAGES = WM_USER + 17;
constexpr int XDTN_TOOLCHANGED = -1041;
constexpr int XDTN_BRUSHSHAPECHANGED = -1042;
constexpr int XDTN_BKMODECHANGED = -1043;
constexpr int XDTN_LINEWIDTHCHANGED = -1044;
constexpr int XDTN_RECTSTYLECHANGED = -1045;
constexpr int XDTN_ROUNDRECTSTYLECHANGED = -1047;
constexpr int XDTN_ELLIPSESTYLECHANGED = -1048;
// "XPickBrushControl"
constexpr UINT XPBM_GETSCREENBRUSH = WM_USER + 3;
constexpr UINT XPBM_SETFOREBRUSH = WM_USER + 6;
constexpr UINT XPBM_GETFOREBRUSH = WM_USER + 7;
constexpr UINT XPBM_SETBACKBRUSH = WM_USER + 8;
constexpr UINT XPBM_GETBACKBRUSH = WM_USER + 9;
constexpr UINT XPBM_SETPALETTE = WM_USER + 10;
constexpr UINT XPBM_GETPALETTE = WM_USER + 11;
constexpr UINT XPBM_ADDSWATCH = WM_USER + 17;
constexpr UINT XPBM_DELETESWATCH = WM_USER + 19;
constexpr UINT XPBM_LOADPALETTE = WM_USER + 22;
constexpr UINT XPBM_SAVEPALETTE = WM_USER + 24;
constexpr UINT XPBM_RESTOREPALETTE = WM_USER + 26;
constexpr UINT XPBM_CANRESTOREPALETTE = WM_USER + 27;
constexpr UINT XPBM_GETPALETTESETTINGS = WM_USER + 29;
constexpr UINT XPBM_SETBITCOUNT = WM_USER + 34;
constexpr UINT XPBM_HASEDITFOCUS = WM_USER + 36;
constexpr UINT XPBM_SHOWSCREENSWATCHES = WM_USER + 37;
constexpr int XPBN_FORECHANGED = -1001;
constexpr int XPBN_BACKCHANGED = -1002;
constexpr int XPBN_SCREENCOLORCHANGED = -1009;
constexpr int XPBN_INVERSECOLORCHANGED = -1010;
constexpr int XPBN_LOADPALETTE = -1011;
constexpr int XPBN_RESTOREPALETTE = -1013;
constexpr int XPBN_NEWSWATCH = -1015;
constexpr int XPBN_MODIFYCOLOR = -1017;
constexpr int XPBN_PALETTECHANGED = -1018;
// "ContainerControl"
constexpr int CCN_RESIZED = -996;
} // namespace panel

class CXEditImageControlData : public CControlRecord {
public:
    explicit CXEditImageControlData(CXEditImageItem* item) : CControlRecord(item) {}
    ~CXEditImageControlData() override;

    CXEditImageItem* Item() const { return static_cast<CXEditImageItem*>(m_item); }

    HWND m_strip = nullptr;
    HWND m_container = nullptr;
    HWND m_canvas = nullptr;
    HWND m_tools = nullptr;
    HWND m_colors = nullptr;
    // Images replaced while a child may still have borrowed them; freed with the record.
    std::vector<CMultiImage*> m_retired;
};

CXEditImageControlData* GetEditImageControlData(HWND window);
// The edited image, or null.
CMultiImage* GetEditImage(const CXEditImageControlData* data);

// Panel syncs of the editor.
void SyncScreenColor(HWND window);
void SyncFocus(HWND window);

// Reads a file into the image by its extension: the kind follows the type, the formats are replaced.
bool ReadImageFileByType(CMultiImage* image, const std::string& path, CImageIoResult* result);
// Canvas and strip take the edited image, showing format `number`; focus and panels follow.
bool ShowEditedImage(HWND window, int number);

// The load, save and new-image requests.
LRESULT OnLoadFileRequest(HWND window, CImageLoadRequest* request);
LRESULT OnLoadResourceRequest(HWND window, CResourceLoadRequest* request);
LRESULT OnNewFromFormats(HWND window, int kind, const ImageFormatList* formats);
LRESULT OnNewFromBitmap(HWND window, HBITMAP bitmap);
LRESULT OnSaveRequest(HWND window, CImageIoResult* result, const char* path, bool saveAs);
