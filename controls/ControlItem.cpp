/*
 * Builds, copies and frees control descriptions, looks up the border pens and brush for the
 * current visual state, and switches a description between rectangle and cell geometry. Every
 * owned record is made with nothrow new, so a pointer or list entry may be null after an
 * allocation failure and readers must check it. Defaults and CopyFrom allocate without freeing, so
 * they run only after ClearPointers or Free. The assignment operator and SetPreset call Free first
 * for that reason.
 */
#include "controls/ControlItem.h"

#include <new>

namespace {

// Cached once at start-up, like every drawing source of the editor.
const COLORREF g_buttonFace = GetSysColor(COLOR_BTNFACE);
const COLORREF g_buttonShadow = GetSysColor(COLOR_BTNSHADOW);

// Default-constructs the record and then assigns the value; on allocation failure it returns null
// and copies nothing.
template <class T>
T* NewRecord(const T& value) {
    T* record = new (std::nothrow) T;
    if (record)
        *record = value;
    return record;
}

// Deleting a null entry is harmless, and clearing the vector lets the list be refilled by
// appending.
template <class T>
void DeleteAll(std::vector<T*>& list) {
    for (T* entry : list)
        delete entry;
    list.clear();
}

// The state indexes the list directly, so STATE_ACTIVE (4) needs five entries. With the one entry
// from Defaults, every state gives entry 0. With SetPreset's five entries, state 2 gives entry 2.
template <class T>
T* EntryForState(const std::vector<T*>& list, int state) {
    if (list.empty())
        return nullptr;
    if (state >= 0 && state < static_cast<int>(list.size()))
        return list[state];
    return list[0];
}

} // namespace

COLORREF CachedButtonFace() { return g_buttonFace; }
COLORREF CachedButtonShadow() { return g_buttonShadow; }

// ---- CItemAttribute

CItemAttribute::CItemAttribute(const CItemAttribute* other) : m_value(0) {
    if (other)
        CopyFrom(other);
}

CItemAttribute& CItemAttribute::operator=(const CItemAttribute& other) {
    if (this != &other)
        CopyFrom(&other);
    return *this;
}

void CItemAttribute::Reset() {
    m_value = 0;
    m_text.clear();
}

void CItemAttribute::CopyFrom(const CItemAttribute* other) {
    if (!other || other == this)
        return;
    m_value = other->m_value;
    m_text = other->m_text;
}

// ---- CControlItem

CControlItem::CControlItem() {
    // ClearPointers must come first, because Defaults overwrites the pointers without freeing
    // them.
    ClearPointers();
    Defaults(true);
}

CControlItem::CControlItem(const CControlItem& other) : CControlItem(&other) {}

CControlItem::CControlItem(const CControlItem* other) {
    ClearPointers();
    if (other)
        CopyFrom(other); // sets every field
    else
        Defaults(true);
}

CControlItem::CControlItem(int preset) {
    ClearPointers();
    SetPreset(preset);
}

CControlItem::~CControlItem() { Free(); }

CControlItem& CControlItem::operator=(const CControlItem& other) {
    if (this != &other) {
        // Free is needed before CopyFrom, which appends to the lists. Without it, the other
        // description's pens, brushes and attributes would follow this one's own entries.
        Free();
        CopyFrom(&other);
    }
    return *this;
}

void CControlItem::ClearPointers() {
    m_attributes = nullptr;
    m_rect = nullptr;
    m_cellSize = nullptr;
    m_leftClickPoint = nullptr;
    m_rightClickPoint = nullptr;
    m_popupPoint = nullptr;
}

void CControlItem::Defaults(bool withLists) {
    m_typeCode = CONTROL_PANEL;
    m_state = STATE_NORMAL;
    m_cursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    m_tooltipText.clear();
    m_tooltipBackColor = RGB(255, 255, 255);
    m_tooltipTextColor = RGB(0, 0, 0);
    m_reserved1 = 0;
    m_reserved2 = 12;
    m_borderWidth = 1;
    m_value = 0;
    m_childId = 0;
    m_style = WS_CHILD | WS_VISIBLE;
    // withLists false lets SetPreset supply its own five pen entries. The attribute list,
    // rectangle and points are still made here.
    if (withLists) {
        m_borderPens.push_back(new (std::nothrow) CBorderPens(g_buttonFace));
        m_brushes.push_back(new (std::nothrow) CBrushSpec(g_buttonFace, BS_SOLID, 0));
    }
    m_attributes = new (std::nothrow) AttributeList;
    m_geometryKind = GEOMETRY_RECT;
    m_rect = NewRecord(RECT{0, 0, 0, 0});
    m_cellSize = nullptr;
    m_pressed = 0;
    m_trackingLeave = 0;
    // The two click points start at (-1, -1) and the pop-up point at (0, 0).
    m_leftClickPoint = NewRecord(POINT{-1, -1});
    m_rightClickPoint = NewRecord(POINT{-1, -1});
    m_popupPoint = NewRecord(POINT{0, 0});
}

void CControlItem::Free() {
    delete m_rect;
    delete m_cellSize;
    delete m_leftClickPoint;
    delete m_rightClickPoint;
    delete m_popupPoint;
    FreeStateLists(0);
    if (m_attributes) {
        DeleteAll(*m_attributes);
        delete m_attributes;
    }
    ClearPointers();
}

void CControlItem::CopyFrom(const CControlItem* other) {
    if (!other || other == this)
        return;
    m_typeCode = other->m_typeCode;
    m_state = other->m_state;
    m_cursor = other->m_cursor;
    m_tooltipText = other->m_tooltipText;
    m_tooltipBackColor = other->m_tooltipBackColor;
    m_tooltipTextColor = other->m_tooltipTextColor;
    m_reserved1 = other->m_reserved1;
    m_reserved2 = other->m_reserved2;
    m_borderWidth = other->m_borderWidth;
    m_value = other->m_value;
    m_childId = other->m_childId;
    m_style = other->m_style;

    m_geometryKind = other->m_geometryKind;
    // Only the record matching the copied geometry kind is kept, and the other is deleted. If the
    // source lacks its record, this side keeps a zeroed one.
    if (m_geometryKind == GEOMETRY_CELL) {
        delete m_rect;
        m_rect = nullptr;
        if (!m_cellSize)
            m_cellSize = NewRecord(SIZE{0, 0});
        if (m_cellSize && other->m_cellSize)
            *m_cellSize = *other->m_cellSize;
    } else {
        delete m_cellSize;
        m_cellSize = nullptr;
        if (!m_rect)
            m_rect = NewRecord(RECT{0, 0, 0, 0});
        if (m_rect && other->m_rect)
            *m_rect = *other->m_rect;
    }

    m_pressed = other->m_pressed;
    m_trackingLeave = other->m_trackingLeave;

    // One loop handles the three point fields through member pointers. A missing point here gets a
    // new (0, 0) record. A missing point in the source leaves this side's value unchanged.
    POINT* CControlItem::*const points[] = {&CControlItem::m_leftClickPoint, &CControlItem::m_rightClickPoint,
                                            &CControlItem::m_popupPoint};
    for (POINT* CControlItem::*point : points) {
        if (!(this->*point))
            this->*point = NewRecord(POINT{0, 0});
        if (this->*point && other->*point)
            *(this->*point) = *(other->*point);
    }

    // Entries are appended, so these lists must already be empty, as Free leaves them.
    for (const CBorderPens* pens : other->m_borderPens)
        m_borderPens.push_back(new (std::nothrow) CBorderPens(pens));
    for (const CBrushSpec* brush : other->m_brushes)
        m_brushes.push_back(new (std::nothrow) CBrushSpec(brush));

    if (!m_attributes)
        m_attributes = new (std::nothrow) AttributeList;
    if (m_attributes && other->m_attributes) {
        // Null attributes in the source are skipped, but a failed allocation still pushes a null
        // entry.
        for (const CItemAttribute* attribute : *other->m_attributes) {
            if (attribute)
                m_attributes->push_back(new (std::nothrow) CItemAttribute(attribute));
        }
    }
}

void CControlItem::FreeStateLists(int which) {
    if (which == 0 || which == 1)
        DeleteAll(m_borderPens);
    if (which == 0 || which == 2)
        DeleteAll(m_brushes);
}

// Free runs first, so any earlier lists and records are released. An n outside 1..3 gives the
// default description.
void CControlItem::SetPreset(int n) {
    Free();
    if (n < 1 || n > 3) {
        Defaults(true);
        return;
    }
    Defaults(false);
    // Normal look, then hot, pressed, (unused) and active.
    const int normal = n == 1 ? 0 : n == 2 ? 1 : 3;
    const int looks[] = {normal, 1, 2, 1, 2};
    for (int look : looks)
        m_borderPens.push_back(new (std::nothrow) CBorderPens(look));
    m_brushes.push_back(new (std::nothrow) CBrushSpec(g_buttonFace, BS_SOLID, 0));
}

CBorderPens* CControlItem::GetCurrentBorderPens() const { return EntryForState(m_borderPens, m_state); }

CBrushSpec* CControlItem::GetCurrentBrush() const { return EntryForState(m_brushes, m_state); }

void CControlItem::SetRect(const RECT* rect) {
    if (!rect)
        return;
    // Switching to rectangle geometry drops the cell size. If allocating the rectangle fails, the
    // kind is still GEOMETRY_RECT with a null rectangle, so GetRect answers null.
    if (m_geometryKind != GEOMETRY_RECT || !m_rect) {
        delete m_cellSize;
        m_cellSize = nullptr;
        m_geometryKind = GEOMETRY_RECT;
        if (!m_rect)
            m_rect = new (std::nothrow) RECT;
    }
    if (m_rect)
        *m_rect = *rect;
}

void CControlItem::SetCellSize(const SIZE* size) {
    if (!size)
        return;
    // This mirrors SetRect: the rectangle is dropped, and a failed allocation leaves GEOMETRY_CELL
    // with a null cell size.
    if (m_geometryKind != GEOMETRY_CELL || !m_cellSize) {
        delete m_rect;
        m_rect = nullptr;
        m_geometryKind = GEOMETRY_CELL;
        if (!m_cellSize)
            m_cellSize = new (std::nothrow) SIZE;
    }
    if (m_cellSize)
        *m_cellSize = *size;
}

void CControlItem::SetBorderPensList(const BorderPensList& list) {
    // Each entry of the given list is copied into a new record, and the given list's entries stay
    // with the caller.
    FreeStateLists(1);
    for (const CBorderPens* pens : list)
        m_borderPens.push_back(new (std::nothrow) CBorderPens(pens));
}

void CControlItem::SetBrushList(const BrushSpecList& list) {
    FreeStateLists(2);
    for (const CBrushSpec* brush : list)
        m_brushes.push_back(new (std::nothrow) CBrushSpec(brush));
}
