// The per-window record of "XEditImageControl" and what its source files share.
#pragma once

#include "controls/ControlCore.h"
#include "controls/ContainerControl.h"
#include "controls/ControlItems.h"
#include "controls/XDrawToolsControl.h"
#include "controls/XPickBrushControl.h"
#include "controls/XThumbnailsControl.h"
#include "editor/EditImageControl.h"

#include <memory>
#include <vector>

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
