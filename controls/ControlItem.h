// The description of one self-drawn control: which window class to create, where, with which style and id,
// how it looks in each visual state, and the values its owner attaches. A description is a value: it owns
// everything it points to except the cursor, and holds no GDI object.
#pragma once

#include "image/DrawSpecs.h"
#include "image/WinApi.h"

#include <string>
#include <vector>

// Type codes: the description class and the window class made from it.
enum ControlTypeCode {
    CONTROL_PANEL = 0,
    CONTROL_XBUTTON = 1,
    CONTROL_XBRUSH = 2,
    CONTROL_XIMAGE = 3,
    CONTROL_CONTAINER = 4,
    CONTROL_XPICKBRUSH = 5,
    CONTROL_XEDITIMAGE = 6,
    CONTROL_XTHUMBNAILS = 7,
    CONTROL_XDRAWTOOLS = 8,
    CONTROL_XSLIDER = 9,
    CONTROL_PICKCLRSLIDER = 10,
    CONTROL_STATIC = 11,
    CONTROL_EDIT = 12,
    CONTROL_BUTTON = 13,
    CONTROL_TRACKBAR = 14,
    CONTROL_COMBOBOX = 15,
};

// Visual states; 3 is never set.
enum ControlVisualState { STATE_NORMAL = 0, STATE_HOT = 1, STATE_PRESSED = 2, STATE_ACTIVE = 4 };

// Geometry kinds of a description.
enum { GEOMETRY_RECT = 0, GEOMETRY_CELL = 1 };

// A named integer (the colour box's pop-up menu entries).
class CItemAttribute {
public:
    CItemAttribute() : m_value(0) {}
    CItemAttribute(const CItemAttribute& other) : m_value(other.m_value), m_text(other.m_text) {}
    explicit CItemAttribute(const CItemAttribute* other);
    virtual ~CItemAttribute() = default;
    CItemAttribute& operator=(const CItemAttribute& other);

    void Reset();
    void CopyFrom(const CItemAttribute* other);

    int32_t m_value;
    std::string m_text;
};

using BorderPensList = std::vector<CBorderPens*>;
using BrushSpecList = std::vector<CBrushSpec*>;
using AttributeList = std::vector<CItemAttribute*>;

class CControlItem {
public:
    CControlItem();
    CControlItem(const CControlItem& other);
    // A deep copy; null gives the default description.
    explicit CControlItem(const CControlItem* other);
    // The appearance of SetPreset(preset).
    explicit CControlItem(int preset);
    virtual ~CControlItem();
    CControlItem& operator=(const CControlItem& other);

    // Only on a description whose owned records were cleared or freed: it frees nothing.
    void Defaults(bool withLists = true);
    void Free();
    // Into a freed or cleared description.
    void CopyFrom(const CControlItem* other);
    // 0 both per-state lists, 1 the pens, 2 the brushes.
    void FreeStateLists(int which);
    // 1 flat, 2 raised, 3 grey frame when normal (raised when hot, sunken when pressed or active).
    void SetPreset(int n);

    // The entry of the current visual state (entry 0 when the state is outside the list), null when empty.
    CBorderPens* GetCurrentBorderPens() const;
    CBrushSpec* GetCurrentBrush() const;

    int GetGeometryKind() const { return m_geometryKind; }
    RECT* GetRect() const { return m_geometryKind == GEOMETRY_RECT ? m_rect : nullptr; }
    SIZE* GetCellSize() const { return m_geometryKind == GEOMETRY_CELL ? m_cellSize : nullptr; }
    void SetRect(const RECT* rect);
    void SetCellSize(const SIZE* size);

    void SetBorderPensList(const BorderPensList& list);
    void SetBrushList(const BrushSpecList& list);

    bool IsContainer() const { return m_typeCode >= CONTROL_CONTAINER && m_typeCode <= CONTROL_PICKCLRSLIDER; }

    int32_t m_typeCode;
    int32_t m_state;
    HCURSOR m_cursor; // borrowed
    std::string m_tooltipText;
    COLORREF m_tooltipBackColor;
    COLORREF m_tooltipTextColor;
    int32_t m_reserved1;
    int32_t m_reserved2;
    BYTE m_borderWidth;
    int32_t m_value;
    int32_t m_childId;
    DWORD m_style;
    BorderPensList m_borderPens;
    BrushSpecList m_brushes;
    AttributeList* m_attributes;
    BYTE m_geometryKind;
    RECT* m_rect;     // geometry kind 0
    SIZE* m_cellSize; // geometry kind 1
    BYTE m_pressed;
    BYTE m_trackingLeave;
    POINT* m_leftClickPoint;
    POINT* m_rightClickPoint;
    POINT* m_popupPoint; // screen coordinates

private:
    void ClearPointers();
};

// The button-face, highlight and shadow colours as they were at start-up.
COLORREF CachedButtonFace();
COLORREF CachedButtonShadow();
