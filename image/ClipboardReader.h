// Reads an image from the Windows clipboard for the editor's paste.
//
// Three clipboard formats are understood: CF_DIB (used when it holds 32 bits without compression),
// CF_BITMAP, and the registered format below, which the editor's copy puts beside CF_BITMAP to carry the
// transparency of the copied image: a little-endian COLORREF (the colour CF_BITMAP shows for transparent
// pixels), then the bits of a 1-bit mask of the image's size as GetBitmapBits gives them (rows top first,
// each padded to 16 bits, a 1 bit marks a transparent or inverse pixel).
#pragma once

#include "image/ImageFormat.h"

struct CImageIoResult;

constexpr char kMaskClipboardFormatName[] = "VozoZova";

// Where a successful paste took its image from; left in the result's code.
enum ClipboardSource {
    CLIPBOARD_SOURCE_DIB = 0,         // a 32-bit CF_DIB
    CLIPBOARD_SOURCE_BITMAP = 1,      // CF_BITMAP, opaque
    CLIPBOARD_SOURCE_BITMAP_MASK = 2, // CF_BITMAP with the mask format
};

// On success the target becomes the pasted 32-bit image and the result's code names its source (the
// message is not touched). False for null arguments, when the clipboard cannot be opened, holds no usable
// image or its data is damaged; the target and the result are then unchanged.
bool PasteImageFromClipboard(CImageFormat* target, CImageIoResult* result);

// True when CF_DIB or CF_BITMAP is available; the clipboard is not opened.
bool CanPasteImage();

// The clipboard opened for the scope, with `owner` as its owner (null: none), and closed on every path.
class ClipboardSession {
public:
    explicit ClipboardSession(HWND owner = nullptr) : m_open(OpenClipboard(owner) != FALSE) {}
    ~ClipboardSession() {
        if (m_open)
            CloseClipboard();
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};
