// The per-window record of a canvas and the operations the canvas's source files share.
//
// Images below 32 bits are edited in an image plane (a memory DC that holds every colour exactly: one
// compatible with the screen on screens of 32 bits, else a 24-bit DIB section) and, for icons
// and cursors, a monochrome mask plane in which white marks a transparent pixel. There a transparent pixel
// shows the screen colour and an inverse pixel the inverse of it ("displayed form"); the file holds black
// and white under the mask ("file form"). 32-bit images are edited in the current format itself; the image
// plane shows its composited copy (the format flattened over the screen colour).
#pragma once

#include "controls/ToolCodes.h"

#include "controls/ControlCore.h"
#include "controls/ControlItems.h"
#include "editor/ImageControl.h"
#include "image/RecreateOptions.h"

#include <commctrl.h>

#include <vector>

// A memory DC and the bitmap it held before its own was selected; Delete() frees the DC and its own bitmap.
struct CDcPair {
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;

    void Delete();
    bool Held() const { return dc != nullptr; }
};

// One entry of the undo history: the whole displayed state after a change.
class CUndoSnapshot {
public:
    CUndoSnapshot() = default;
    ~CUndoSnapshot();
    CUndoSnapshot(const CUndoSnapshot&) = delete;
    CUndoSnapshot& operator=(const CUndoSnapshot&) = delete;

    CDcPair m_image;
    CDcPair m_mask; // icons and cursors below 32 bits
    COLORREF m_screenColor = 0xFFFFFF;
    std::vector<COLORREF>* m_paletteColors = nullptr; // 8 bits or fewer
    CImageFormat* m_imageCopy = nullptr;              // 32-bit images
    CImageFormat* m_composited = nullptr;             // 32-bit images
};

// The selection tool's drag state.
struct CSelectionDrag {
    BYTE moveMode = 0; // the last press fell inside the selection
    BYTE lifted = 0;   // the floating content's source area has been cleared
    BYTE still = 0;    // no move since the press: a release drops the selection
    POINT anchor{0, 0};
    RECT source{0, 0, 0, 0};
    COLORREF maskColor = CLR_INVALID; // the screen colour a bitmap's own mask plane was built with
};

class CXImageControlData : public CControlRecord {
public:
    explicit CXImageControlData(CXImageItem* item);
    ~CXImageControlData() override;

    CXImageItem* Item() const { return static_cast<CXImageItem*>(m_item); }

    CImageFormat* m_format = nullptr;     // borrowed from the edited image's list
    CImageFormat* m_composited = nullptr; // 32-bit images
    CImageFormat* m_strokeLayer = nullptr;
    int32_t m_lastWidth = 0;
    int32_t m_lastHeight = 0;
    CDcPair m_imagePlane;
    CDcPair m_maskPlane;
    BYTE m_planesOwned = 1;
    std::vector<CUndoSnapshot*> m_undo;
    int32_t m_undoIndex = 0;
    int32_t m_undoDepth = 20;
    HPALETTE m_palette = nullptr;
    BYTE m_modified = 0;
    BYTE m_planesDirty = 0;
    CBrushSpec* m_strokeBrush = nullptr;
    int32_t m_previousTool = 0;
    POINT m_downPoint{0, 0};
    POINT m_previousPoint{0, 0};
    POINT m_currentPoint{0, 0};
    POINT m_cursorPixel{-1, -1};
    BYTE m_buttonDown = 0;
    HDC m_rubberDc = nullptr;
    BYTE m_rubberHeld = 0;
    int32_t m_rectStyle = 0;
    int32_t m_ellipseStyle = 0;
    int32_t m_roundRectStyle = 0;
    BYTE m_lineWidth = 1;
    CDcPair m_brushColor;
    CDcPair m_brushShape;
    int32_t m_brushWidth = 1;
    int32_t m_brushHeight = 1;
    CImageFormat* m_brushImage = nullptr;
    CImageFormat* m_brushShapeImage = nullptr;
    RECT* m_toolRect = nullptr;
    BYTE m_floatingHasInverse = 0;
    CDcPair m_floatingColor;
    CDcPair m_floatingMask;
    CDcPair m_savedColor;
    CDcPair m_savedMask;
    int32_t m_floatingOrigin = 1;
    CImageFormat* m_floatingSource = nullptr;
    CImageFormat* m_floatingLayer = nullptr;
    CImageFormat* m_savedLayer = nullptr;
    CImageFormat* m_effectBase = nullptr;
    UINT m_clipboardFormat = 0;
    HPEN m_marqueePen = nullptr;
    HWND m_textDialog = nullptr;
    HFONT m_textFont = nullptr; // DEFAULT_GUI_FONT until a font is set
    HWND m_rotateDialog = nullptr;
    std::vector<COLORREF> m_paletteColors;
    int32_t m_pasteAnswer = 1;
    int32_t m_secondAnswer = 1;
    HCURSOR m_toolCursor = nullptr;
    CRecreateOptions m_recreateOptions;
    CSelectionDrag m_selectionDrag;
    int32_t m_effectReturnTool = 0; // the tool an effect run gives back
};


// Record access and what the record tells.
CXImageControlData* GetImageControlData(HWND window);
CMultiImage* GetEditedImage(const CXImageControlData* data);
int GetEditedImageKind(const CXImageControlData* data);
bool HasMaskPlane(const CXImageControlData* data); // icons and cursors
bool Is32BitFormat(const CXImageControlData* data);
int GetCurrentBitCount(const CXImageControlData* data);
COLORREF GetImageControlScreenColor(const CXImageControlData* data);
int GetCurrentTool(const CXImageControlData* data);

// Binding and planes.
bool LoadImageControlFile(HWND window, CImageLoadRequest* request);
bool SetImageControlImageRef(HWND window, int formatNumber, const CImageRef* holder);
bool SelectImageControlFormat(HWND window, int number);
bool ReloadImageControlImage(HWND window);
bool LoadImageIntoDCs(HWND window, CImageFormat* format, CImageFormat** composited, CDcPair* imagePlane,
                      CDcPair* maskPlane, bool withMask, bool is32Bit, bool loadPalette, bool waitCursor);
bool CommitImageControlEdits(HWND window);
bool EncodeTransparentPixels(HDC imageDc, HDC maskDc, COLORREF screenColor);
bool DecodeTransparentPixels(HDC imageDc, HDC maskDc, COLORREF screenColor, COLORREF inverseColor);
// Displayed form for another screen colour: encode with the old, decode with the new and its inverse.
bool RecodeTransparentPixels(HDC imageDc, HDC maskDc, COLORREF from, COLORREF to);
bool GetImageControlState(HWND window, CImageControlState* state);
bool SetImageControlState(HWND window, const CImageControlState* state);
bool SetImageControlPlanes(HWND window, HDC imageDc, HDC maskDc);
bool SetImageControlBitmap(HWND window, HBITMAP bitmap);
// The image plane re-rendered for a visual state: the screen colour follows the state.
void SetImageControlVisualState(HWND window, int state, bool pressed);
// After a change of visual state or screen brushes: the planes and the tool layers are re-rendered when the
// screen colour changed with it.
void RerenderForScreenColor(HWND window, COLORREF before);
void RebuildPaletteColorList(CXImageControlData* data);
bool SetImageControlScreenColor(HWND window, COLORREF color);
// Whether the mask plane's pixel is white (transparent); false without a mask plane or outside it.
bool IsMaskPixelTransparent(HWND window, int x, int y);
// Asks the parent the second question (XIMN_ASK2); its answer comes with XIM_SETREPLY2, else 1.
int AskSecondQuestion(HWND window);
// Width and height of the edited format (and the window in sizing mode 4) become w x h; planes stay.
int ResizeImageControlImage(HWND window, int width, int height, bool repaint);

// Painting, zoom and grid.
bool GetImageControlImageRect(HWND window, RECT* out);
bool GetImageControlVisibleRect(HWND window, RECT* out);
void PaintImageControl(HWND window, HDC dc);
bool SetImageControlZoom(HWND window, int zoom);

// Tools.
bool SetImageControlTool(HWND window, int tool, bool sync);
bool IsMomentaryTool(int tool);
void RestorePreviousTool(HWND window);
void EndMomentaryTool(HWND window);
void FinishToolOperation(HWND window);
// Ends a momentary tool and finishes the tool's operation, so that what it holds (text not yet ended) is
// recorded with the format it was made on. Called before the canvas shows another format or image.
void EndPendingToolWork(HWND window);
// Mouse routing: the control core's handlers with no tool, the tool's routine otherwise.
void OnImageControlMouse(HWND window, UINT message, int x, int y, UINT keys);
void OnImageControlMouseLeave(HWND window);
// The brush tool's shape: the first image of the list, drawn black on white into a monochrome plane.
bool SetImageControlBrushShape(HWND window, HIMAGELIST images);

// Undo history.
bool PushUndoSnapshot(HWND window);
void TruncateUndoHistory(CXImageControlData* data, bool all);
bool CanUndo(const CXImageControlData* data);
bool CanRedo(const CXImageControlData* data);
bool StepUndoHistory(HWND window, bool redo, bool finish, bool dropLeft);
