/*
 * Builds the fixed records of the two tool boxes: the drawing-tools layout and the colour-box
 * parameters. The constructors set every rectangle, make the two solid brushes and copy the colour
 * box's menu table into an owned byte buffer. The colour box's accessors read that buffer back as
 * menu entries.
 */
#include "controls/ToolBoxRecords.h"

#include "image/DrawSpecs.h"

#include <cstdlib>
#include <cstring>

namespace {

// Eight entries, where id 20 marks the separator. The texts are string literals, so the pointers
// copied byte for byte into the buffer stay valid for the program's whole life.
const ColorBoxMenuEntry kColorBoxMenu[] = {
    {75, "&New Swatch"},   {76, "&Delete Swatch"}, {77, "&Modify Active Color"},     {20, ""},
    {71, "&Load Palette"}, {72, "&Save Palette"},  {73, "&Restore Default Palette"}, {74, "&Palette Options..."},
};

} // namespace

void CByteBuffer::Free() {
    std::free(m_data);
    Clear();
}

void CByteBuffer::Assign(const void* bytes, uint32_t length) {
    if (!bytes)
        return;
    Free();
    // Freeing comes before the length test, so a zero length empties the buffer rather than
    // keeping the old block.
    if (length == 0)
        return;
    m_data = static_cast<BYTE*>(std::malloc(length));
    if (!m_data)
        return;
    std::memcpy(m_data, bytes, length);
    m_length = length;
}

CDrawToolsBoxLayout::CDrawToolsBoxLayout()
    : m_box{0, 0, 112, 212}, m_toolGroup{1, 1, 111, 110}, m_separator{4, 110, 108, 112},
      m_brushShapeGroup{2, 120, 110, 198}, m_backgroundModeGroup{2, 120, 110, 198}, m_rectStyleGroup{2, 120, 110, 136},
      m_ellipseStyleGroup{2, 120, 110, 136}, m_roundRectStyleGroup{2, 120, 110, 136}, m_lineWidthGroup{2, 136, 110,
                                                                                                       210} {}

CColorBoxParams::CColorBoxParams()
    : m_screenBrush(NewLogBrush(RGB(255, 255, 255), BS_SOLID, 0).release()),
      m_inverseBrush(NewLogBrush(RGB(0, 0, 0), BS_SOLID, 0).release()), m_box{0, 0, 112, 317},
      m_commandRow{1, 1, 104, 24}, m_paletteGrid{4, 26, 108, 137}, m_swatchContainer{1, 140, 54, 187},
      m_foreSwatch{7, 4, 33, 30}, m_backSwatch{21, 17, 47, 43}, m_verticalSeparator{54, 140, 56, 187},
      m_screenSwatchContainer{56, 140, 108, 187}, m_screenSwatch{7, 15, 22, 31}, m_inverseSwatch{30, 15, 45, 31},
      m_horizontalSeparator{4, 190, 108, 192}, m_colorEditor{2, 199, 108, 313} {
    m_menuEntries.Assign(kColorBoxMenu, sizeof(kColorBoxMenu));
}

CColorBoxParams::~CColorBoxParams() {
    delete m_screenBrush;
    m_screenBrush = nullptr;
    delete m_inverseBrush;
    m_inverseBrush = nullptr;
}

const ColorBoxMenuEntry* CColorBoxParams::MenuEntries() const {
    return m_menuEntries.m_length >= sizeof(ColorBoxMenuEntry)
               ? reinterpret_cast<const ColorBoxMenuEntry*>(m_menuEntries.m_data)
               : nullptr;
}

// With the eight-entry table this gives 8; a partial trailing entry is not counted.
size_t CColorBoxParams::MenuEntryCount() const { return m_menuEntries.m_length / sizeof(ColorBoxMenuEntry); }
