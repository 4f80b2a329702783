// How a parent wants its "XEditImageControl" built: which children it has, where the panels sit, the start
// zoom and the colours. The panel layouts join this record with the panel builders.
#pragma once

#include "controls/ToolBoxRecords.h"
#include "image/WinApi.h"

#include <string>

struct CXEditImageCreateParams {
    std::string name;                    // image file loaded when the editor is created; empty: none
    CDrawToolsBoxLayout drawToolsLayout; // its box gives the drawing-tools panel's size
    CColorBoxParams colorBoxParams;      // its box gives the colour panel's size
    BYTE showCanvas = 1;
    BYTE showThumbnails = 1;
    BYTE showDrawTools = 1;
    BYTE showColorPanel = 1;
    int32_t drawToolsLeft = 508;
    int32_t drawToolsTop = 2;
    int32_t colorPanelLeft = 508;
    int32_t colorPanelTop = 216;
    BYTE zoom = 9;
    COLORREF backgroundColor = 0xDBC4BC;
    int32_t patternBitmapId = 238;
    COLORREF borderColor = 0xB78A7A;
};
