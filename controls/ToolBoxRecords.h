// The geometry and fixed contents of the two tool boxes, from which the editor's builders make the boxes'
// descriptions. Coordinates are client coordinates of the parent named beside each field.
#pragma once

#include "image/WinApi.h"

#include <cstddef>
#include <cstdint>

// A block of bytes from malloc, owned.
class CByteBuffer {
  public:
    CByteBuffer() : m_data(nullptr), m_length(0) {}
    ~CByteBuffer() { Free(); }
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // Forgets the block without freeing it.
    void Clear() {
        m_data = nullptr;
        m_length = 0;
    }
    void Free();
    // Nothing for null bytes; otherwise a copy of `length` bytes replaces the block. A failed allocation
    // leaves the buffer empty.
    void Assign(const void* bytes, uint32_t length);

    BYTE* m_data;
    uint32_t m_length;
};

// One entry of the colour box's pop-up menu: a command id (20 separator) and a static text.
struct ColorBoxMenuEntry {
    int32_t id;
    const char* text;
};

class CDrawToolsBoxLayout {
  public:
    CDrawToolsBoxLayout();
    ~CDrawToolsBoxLayout() {}

    RECT m_box;       // in the box's parent
    RECT m_toolGroup; // the rest in the box
    RECT m_separator;
    RECT m_brushShapeGroup;
    RECT m_backgroundModeGroup;
    RECT m_rectStyleGroup;
    RECT m_ellipseStyleGroup;
    RECT m_roundRectStyleGroup;
    RECT m_lineWidthGroup;
};

class CColorBoxParams {
  public:
    CColorBoxParams();
    ~CColorBoxParams();
    CColorBoxParams(const CColorBoxParams&) = delete;
    CColorBoxParams& operator=(const CColorBoxParams&) = delete;

    // The menu entries the buffer holds; null and 0 when it is empty.
    const ColorBoxMenuEntry* MenuEntries() const;
    size_t MenuEntryCount() const;

    LOGBRUSH* m_screenBrush;  // owned; null when it could not be made
    LOGBRUSH* m_inverseBrush; // owned
    RECT m_box;               // in the box's parent
    RECT m_commandRow;        // in the box, unless said otherwise
    RECT m_paletteGrid;
    RECT m_swatchContainer;
    RECT m_foreSwatch; // in the swatch container
    RECT m_backSwatch; // in the swatch container
    RECT m_verticalSeparator;
    RECT m_screenSwatchContainer;
    RECT m_screenSwatch;  // in the screen-swatch container
    RECT m_inverseSwatch; // in the screen-swatch container
    RECT m_horizontalSeparator;
    RECT m_colorEditor;
    CByteBuffer m_menuEntries;
};
