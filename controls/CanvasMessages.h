// What the control library says to the editor's canvas "XImageControl" and hears from the composite editor:
// the strip's pictures and the mirroring containers drive canvases by these messages, and the strip reads
// files with the canvas's load request. The editor's canvas header includes this one and defines its other
// messages beside them.
#pragma once

#include "image/MultiImage.h"
#include "image/WinApi.h"

#include <string>

// The canvas's class; "ImageControl" (kImageControlClass) is the control library's plain picture class.
constexpr const char* kCanvasClass = "XImageControl";

// Canvas messages that controls send (W, L as wParam, lParam).
constexpr UINT XIM_SETPRESSED = WM_USER + 2;      // L: flag
constexpr UINT XIM_SETIMAGEREF = WM_USER + 48;    // W: format number, L: CImageRef*
constexpr UINT XIM_GETIMAGE = WM_USER + 73;       // W: commit the planes first
constexpr UINT XIM_GETSTATE = WM_USER + 86;       // W: CImageControlState* out
constexpr UINT XIM_SETSTATE = WM_USER + 87;       // W: CImageControlState*
constexpr UINT XIM_SETVISUALSTATE = WM_USER + 89; // W: state

// A request to load a file into the canvas (or the editor); owned by the sender, filled before the send returns.
class CImageLoadRequest {
public:
    CImageLoadRequest() = default;

    std::string m_path;
    int32_t m_formatNumber; // 1-based; out of range means the first; the sender sets it
    CImageIoResult m_result;
};

// The displayed pixels of a canvas, with which one canvas's planes are copied into another.
struct CImageControlState {
    HDC m_imageDc = nullptr;
    HBITMAP m_imageBitmap = nullptr;
    HDC m_maskDc = nullptr; // null for 32-bit images and images without a mask
    HBITMAP m_maskBitmap = nullptr;
    COLORREF m_screenColor = 0xFFFFFF;
    CImageFormat* m_image = nullptr;      // 32-bit images only
    CImageFormat* m_composited = nullptr; // 32-bit images only
};

// Changes of its canvas that "XEditImageControl" passes on to each of its children (the thumbnail strip
// follows them), the canvas as sender.
enum EditImageCanvasNotification : int {
    XEIMN_SIZECHANGED = -1021,
    XEIMN_PIXELSCHANGED = -1022,
    XEIMN_CANVASRESIZED = -1023,
    XEIMN_UNDOSTEP = -1024,
};
