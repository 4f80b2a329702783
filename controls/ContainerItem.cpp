/*
 * Implements the lifetime of CContainerItem: its defaults, and the deep copy and freeing of the
 * margin and spacing blocks and of the child entries. The constructors clear the pointers first,
 * because Defaults and CopyFrom allocate only when a pointer is null. Copying runs Free and then
 * CopyFrom; each child description is cloned through CloneControlItem, while child window handles
 * are copied as plain references.
 */
#include "controls/ContainerItem.h"

#include <new>
#include <utility>

CContainerItem::CContainerItem() : CControlItem() {
    ClearContainerPointers();
    Defaults();
}

CContainerItem::CContainerItem(const CContainerItem& other) : CContainerItem(&other) {}

// Defaults has allocated the margins and spacing, so Free releases them before CopyFrom allocates
// its own; with a null source the object keeps the defaults.
CContainerItem::CContainerItem(const CContainerItem* other) : CControlItem() {
    ClearContainerPointers();
    Defaults();
    if (other) {
        Free();
        CopyFrom(other);
    }
}

CContainerItem::~CContainerItem() { Free(); }

CContainerItem& CContainerItem::operator=(const CContainerItem& other) { return AssignDescription(*this, other); }

void CContainerItem::ClearContainerPointers() {
    m_margins = nullptr;
    m_spacing = nullptr;
    m_vScrollWindow = nullptr;
    m_hScrollWindow = nullptr;
}

// Allocation uses nothrow and can leave a pointer null, which the layout code reads as zero
// margins or spacing. The defaults give 2-pixel margins on every side, 2-pixel spacing and centred
// alignment both ways.
void CContainerItem::Defaults() {
    m_typeCode = CONTROL_CONTAINER;
    if (!m_margins)
        m_margins = new (std::nothrow) RECT;
    if (m_margins)
        *m_margins = RECT{2, 2, 2, 2};
    if (!m_spacing)
        m_spacing = new (std::nothrow) SIZE;
    if (m_spacing)
        *m_spacing = SIZE{2, 2};
    m_vertAlign = 2;
    m_horzAlign = 2;
    m_ownVScroll = 0;
    m_ownHScroll = 0;
    m_separateVScroll = 0;
    m_separateHScroll = 0;
    m_vScrollUnit = 5;
    m_hScrollUnit = 5;
    m_vPageStep = 5;
    m_hPageStep = 5;
    m_vScrollWindow = nullptr;
    m_hScrollWindow = nullptr;
    m_vBarShown = 0;
    m_hBarShown = 0;
    m_mirrorState = 0;
}

void CContainerItem::Free() {
    delete m_margins;
    m_margins = nullptr;
    delete m_spacing;
    m_spacing = nullptr;
    DeleteChildren();
}

void CContainerItem::CopyFrom(const CContainerItem* other) {
    if (!other || other == this)
        return;
    // The base part is assigned first, and the container fields follow.
    CControlItem::operator=(*other);
    m_typeCode = other->m_typeCode;
    if (!m_margins)
        m_margins = new (std::nothrow) RECT{2, 2, 2, 2};
    if (m_margins && other->m_margins)
        *m_margins = *other->m_margins;
    if (!m_spacing)
        m_spacing = new (std::nothrow) SIZE{2, 2};
    if (m_spacing && other->m_spacing)
        *m_spacing = *other->m_spacing;

    m_ownVScroll = other->m_ownVScroll;
    m_ownHScroll = other->m_ownHScroll;
    m_separateVScroll = other->m_separateVScroll;
    m_separateHScroll = other->m_separateHScroll;
    m_vScrollUnit = other->m_vScrollUnit;
    m_hScrollUnit = other->m_hScrollUnit;
    m_vPageStep = other->m_vPageStep;
    m_hPageStep = other->m_hPageStep;
    // Window handles are copied as they are; a new container window clears them with
    // ForgetCopiedChildWindows before it creates its own.
    m_vScrollWindow = other->m_vScrollWindow;
    m_hScrollWindow = other->m_hScrollWindow;
    m_vBarShown = other->m_vBarShown;
    m_hBarShown = other->m_hBarShown;
    m_mirrorState = other->m_mirrorState;
    m_vertAlign = other->m_vertAlign;
    m_horzAlign = other->m_horzAlign;

    // The child list is rebuilt from scratch. Entries without a description, and entries whose
    // allocation fails, are left out, so the copy may hold fewer children than the source.
    DeleteChildren();
    for (const CChildItemEntry* source : other->m_children) {
        if (!source || !source->m_item)
            continue;
        CChildItemEntry* entry = new (std::nothrow) CChildItemEntry;
        if (!entry)
            continue;
        entry->m_window = source->m_window;
        entry->m_item = CloneControlItem(source->m_item);
        m_children.push_back(entry);
    }
}

// On an empty list this asks for 0..-1, which DeleteChildRange ignores.
void CContainerItem::DeleteChildren() { DeleteChildRange(0, ChildCount() - 1); }

void CContainerItem::DeleteChildRange(int first, int last) {
    const int n = ChildCount();
    if (n == 0 || first < 0 || last < 0 || first >= n || last >= n)
        return;
    if (first > last)
        std::swap(first, last);
    // Entries are deleted back to front, and then the whole range is erased from the vector in one
    // step.
    for (int i = last; i >= first; --i) {
        if (CChildItemEntry* entry = m_children[i]) {
            delete entry->m_item;
            entry->m_item = nullptr;
            delete entry;
        }
    }
    m_children.erase(m_children.begin() + first, m_children.begin() + last + 1);
}

CControlItem* CContainerItem::FindChildById(int id) const {
    const int index = FindChildIndexById(id);
    return index < 0 ? nullptr : m_children[index]->m_item;
}

// A linear search: with duplicate ids the first entry wins, and -1 means no match.
int CContainerItem::FindChildIndexById(int id) const {
    for (int i = 0; i < ChildCount(); ++i) {
        const CChildItemEntry* entry = m_children[i];
        if (entry && entry->m_item && entry->m_item->m_childId == id)
            return i;
    }
    return -1;
}

// The type code and the dynamic class must both agree before the pointer is returned.
CContainerItem* AsContainerItem(CControlItem* item) {
    return item && item->IsContainer() ? dynamic_cast<CContainerItem*>(item) : nullptr;
}

const CContainerItem* AsContainerItem(const CControlItem* item) {
    return item && item->IsContainer() ? dynamic_cast<const CContainerItem*>(item) : nullptr;
}
