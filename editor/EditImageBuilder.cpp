/*
 * Builds the description of the whole image editor from its creation record, plus the canvas
 * container inside it. BuildEditImagePanel sets the image path, the background and the two screen
 * brushes. It then appends the optional children in a fixed order: drawing tools, colour panel,
 * thumbnail strip, canvas container. The container is described by a CCanvasLayout.
 * BuildCanvasPanel turns that layout into a patterned, bordered container holding one canvas, and
 * ApplyCanvasLayout copies the layout's canvas settings onto that canvas.
 */
#include "editor/EditImageBuilder.h"

#include "controls/ControlServices.h"
#include "editor/ColorPanelBuilder.h"
#include "editor/DrawToolsBuilder.h"
#include "editor/ThumbnailsBuilder.h"
#include "image/DrawSpecs.h"
#include "resources/ResourceIds.h"

#include <new>

namespace {

// `box` moved to (left, top), its size kept.
void MoveBox(RECT* box, int left, int top) {
    // Width and height are taken before the rect is overwritten: {10, 20, 110, 70} moved to (5, 5)
    // becomes {5, 5, 105, 55}.
    const int width = box->right - box->left;
    const int height = box->bottom - box->top;
    *box = RECT{left, top, left + width, top + height};
}

// Returned by value. `key` is stored as the fallback colour next to the shared pattern brush.
CBrushSpec SharedPatternBrush(int id, COLORREF key) {
    CBrushSpec brush;
    brush.SetSharedBrush(ControlServices().SharedBrush(id));
    brush.m_fallbackColor = key;
    return brush;
}

} // namespace

// Defaults are zoom 9, no tool, an owned solid white background brush and border colour 0xB78A7A
// (red 0x7A, green 0x8A, blue 0xB7 in COLORREF order). The destructor frees the background, which
// is why copying is deleted.
CCanvasLayout::CCanvasLayout()
    : m_zoom(9), m_initialTool(0), m_canvasBackground(NewLogBrush(RGB(255, 255, 255), BS_SOLID, 0).release()),
      m_patternBitmapId(IDB_PATTERN_CANVAS), m_borderColor(0xB78A7A) {}

CCanvasLayout::~CCanvasLayout() { delete m_canvasBackground; }

void ApplyCanvasLayout(CXImageItem* canvas, const CCanvasLayout* layout) {
    if (!canvas || !layout)
        return;
    canvas->m_fitMode = 4;
    canvas->m_zoom = layout->m_zoom;
    canvas->m_grid = 1;
    canvas->m_tool = layout->m_initialTool;
    canvas->m_borderWidth = 0;
    canvas->FreeStateLists(0);
    // The border colour also paints the canvas's surrounding area. The background, or solid white
    // when the layout has none, goes to the screen brushes.
    CBrushSpec area(layout->m_borderColor, BS_SOLID, 0);
    canvas->SetBrushList({&area});
    CBrushSpec background = layout->m_canvasBackground ? CBrushSpec(layout->m_canvasBackground)
                                                       : CBrushSpec(RGB(255, 255, 255), BS_SOLID, 0);
    canvas->SetScreenBrushes({&background});
}

void BuildCanvasPanel(CContainerItem* container, const CCanvasLayout* layout) {
    if (!container || !layout)
        return;
    container->FreeStateLists(0);
    container->DeleteChildren();
    CBorderPens border(layout->m_borderColor);
    container->SetBorderPensList({&border});
    // The container's face is the layout's shared pattern, with white as its fallback colour.
    CBrushSpec pattern = SharedPatternBrush(layout->m_patternBitmapId, RGB(255, 255, 255));
    container->SetBrushList({&pattern});
    container->m_mirrorState = 1;
    container->m_borderWidth = 1;
    // Margins are zeroed only when the container has a margins record.
    if (container->m_margins)
        *container->m_margins = RECT{0, 0, 0, 0};

    CXImageItem* canvas = new (std::nothrow) CXImageItem;
    if (!canvas)
        return;
    canvas->m_childId = 400;
    // The canvas starts one border width in from the container's corner, just inside its 1-pixel
    // border.
    const int b = container->m_borderWidth;
    const RECT place{b, b, b + 1, b + 1}; // the canvas sizes itself to the zoomed image
    canvas->SetRect(&place);
    ApplyCanvasLayout(canvas, layout);
    // The grid brush is replaced only when the canvas has one.
    if (canvas->m_gridBrush)
        *canvas->m_gridBrush = SharedPatternBrush(IDB_PATTERN_GRID, RGB(0, 0, 0));
    AppendChildItem(container, canvas);
}

void BuildEditImagePanel(CXEditImageItem* item, CXEditImageCreateParams* params) {
    // The item must already hold an image, because the record's name is written into that image's
    // path before anything else.
    if (!item || !params || !item->m_image || !item->m_image->m_image)
        return;
    item->m_image->m_image->m_path = params->name;
    item->FreeStateLists(0);
    item->DeleteChildren();
    CBrushSpec background(params->backgroundColor, BS_SOLID, 0);
    item->SetBrushList({&background});

    CColorBoxParams& colors = params->colorBoxParams;
    // The screen and inverse brushes fill the item's first and second brush slots, which are
    // created on demand. XEIM_GETCANVASBRUSH and XEIM_GETBACKBRUSH later read back these same
    // slots.
    if (colors.m_screenBrush) {
        if (!item->m_firstBrush)
            item->m_firstBrush = new (std::nothrow) CBrushSpec;
        if (item->m_firstBrush)
            item->m_firstBrush->SetLogBrush(colors.m_screenBrush);
    }
    if (colors.m_inverseBrush) {
        if (!item->m_secondBrush)
            item->m_secondBrush = new (std::nothrow) CBrushSpec;
        if (item->m_secondBrush)
            item->m_secondBrush->SetLogBrush(colors.m_inverseBrush);
    }

    if (params->showDrawTools) {
        // The layout boxes inside `params` are changed in place, so the caller's record ends up
        // holding the panels' final positions.
        MoveBox(&params->drawToolsLayout.m_box, params->drawToolsLeft, params->drawToolsTop);
        if (CXDrawToolsItem* tools = new (std::nothrow) CXDrawToolsItem) {
            BuildDrawToolsPanel(tools, &params->drawToolsLayout);
            AppendChildItem(item, tools);
        }
    }
    if (params->showColorPanel) {
        MoveBox(&colors.m_box, params->colorPanelLeft, params->colorPanelTop);
        if (CXPickBrushItem* panel = new (std::nothrow) CXPickBrushItem) {
            BuildPickBrushPanel(panel, &colors);
            AppendChildItem(item, panel);
        }
    }
    if (params->showThumbnails) {
        if (CXThumbnailsItem* strip = new (std::nothrow) CXThumbnailsItem) {
            strip->m_childId = 300;
            // Strip and container have fixed rects. The container starts at x = 122, two pixels
            // right of the strip's right edge at 120. Both start at y = 2, which LayOut later
            // reads as the editor's margin.
            const RECT rect{2, 2, 120, 400};
            strip->SetRect(&rect);
            strip->m_separateVScroll = 1;
            const CThumbnailsLayout layout;
            BuildThumbnailsPanel(strip, &layout);
            strip->m_vertAlign = 0;
            AppendChildItem(item, strip);
        }
    }
    if (params->showCanvas) {
        if (CContainerItem* container = new (std::nothrow) CContainerItem) {
            container->m_childId = 301;
            container->m_ownVScroll = 1;
            container->m_ownHScroll = 1;
            const RECT rect{122, 2, 505, 300};
            container->SetRect(&rect);
            // Only zoom, pattern and border colour come from the record; the initial tool and
            // white background keep their defaults. The layout is destroyed on leaving the block,
            // which frees its background brush.
            CCanvasLayout layout;
            layout.m_zoom = params->zoom;
            layout.m_patternBitmapId = params->patternBitmapId;
            layout.m_borderColor = params->borderColor;
            BuildCanvasPanel(container, &layout);
            AppendChildItem(item, container);
        }
    }
}
