// Turns an editor's creation record into the description of a whole "XEditImageControl": the editor's own
// look and up to four children (drawing tools 302, colour panel 303, thumbnail strip 300, canvas container
// 301 with the canvas 400).
#pragma once

#include "controls/ControlItems.h"
#include "editor/EditImageCreateParams.h"

// The canvas container's input.
class CCanvasLayout {
  public:
    CCanvasLayout();
    ~CCanvasLayout();
    CCanvasLayout(const CCanvasLayout&) = delete;
    CCanvasLayout& operator=(const CCanvasLayout&) = delete;

    BYTE m_zoom;
    int32_t m_initialTool;        // 0: no tool
    LOGBRUSH* m_canvasBackground; // owned; null: solid white
    int32_t m_patternBitmapId;
    COLORREF m_borderColor;
};

// Fills the item; the record's two panel boxes are moved, in place, to the panels' positions. Nothing when
// either pointer is null or the item holds no image.
void BuildEditImagePanel(CXEditImageItem* item, CXEditImageCreateParams* params);
// The canvas container and its canvas; nothing for a null argument.
void BuildCanvasPanel(CContainerItem* container, const CCanvasLayout* layout);
// The canvas settings of a layout applied to a canvas description; nothing for a null argument.
void ApplyCanvasLayout(CXImageItem* canvas, const CCanvasLayout* layout);
