// The description of a control that holds child controls: the child entries, each owning one child's
// description, and the settings with which the container lays out and scrolls its children.
#pragma once

#include "controls/ControlItem.h"

// One child: its description (owned, of the class of its type code) and the window made from it.
struct CChildItemEntry {
    CControlItem* m_item = nullptr;
    HWND m_window = nullptr; // a reference; the container's window destroys it
};

using ChildEntryList = std::vector<CChildItemEntry*>;

class CContainerItem : public CControlItem {
public:
    CContainerItem();
    CContainerItem(const CContainerItem& other);
    // A deep copy of the whole tree; null gives the default container.
    explicit CContainerItem(const CContainerItem* other);
    ~CContainerItem() override;
    CContainerItem& operator=(const CContainerItem& other);

    // Type code 4 and the container's own defaults; the child list is left alone.
    void Defaults();
    void Free();
    // Into a freed container; keeps the source's type code (4 or 9).
    void CopyFrom(const CContainerItem* other);

    void DeleteChildren();
    // Entries first..last (either order); nothing when either lies outside the list.
    void DeleteChildRange(int first, int last);
    CControlItem* FindChildById(int id) const;
    int FindChildIndexById(int id) const;
    int ChildCount() const { return static_cast<int>(m_children.size()); }

    ChildEntryList m_children;
    RECT* m_margins;
    SIZE* m_spacing;
    int32_t m_vertAlign; // 0 top, 1 bottom, 2 centre
    int32_t m_horzAlign; // 0 left, 1 right, 2 centre
    BYTE m_ownVScroll;
    BYTE m_ownHScroll;
    BYTE m_separateVScroll;
    BYTE m_separateHScroll;
    int32_t m_vScrollUnit;
    int32_t m_hScrollUnit;
    int32_t m_vPageStep;
    int32_t m_hPageStep;
    HWND m_vScrollWindow;
    HWND m_hScrollWindow;
    BYTE m_vBarShown;
    BYTE m_hBarShown;
    BYTE m_mirrorState;

private:
    void ClearContainerPointers();
};

// A new description of the class that `source`'s type code names, copied from it; null for a null source
// or a failed allocation. A source whose object is not of that class gives that class's defaults with the
// parts the two classes share copied, so the type code always tells the class truthfully.
CControlItem* CloneControlItem(const CControlItem* source);

// The description as a container, or null when it is none (by type code and by class).
CContainerItem* AsContainerItem(CControlItem* item);
const CContainerItem* AsContainerItem(const CControlItem* item);

// True when `item` is `root` or lies anywhere in the tree of descriptions `root` owns.
bool IsInDescriptionTree(const CControlItem* root, const CControlItem* item);

// Assignment for description classes: nothing for itself; a source that the destination owns somewhere in
// its tree is copied out first, since freeing the destination would delete it.
template <class Item>
Item& AssignDescription(Item& self, const Item& other) {
    if (&self == &other)
        return self;
    if (IsInDescriptionTree(&self, &other)) {
        const Item detached(other);
        self.Free();
        self.CopyFrom(&detached);
    } else {
        self.Free();
        self.CopyFrom(&other);
    }
    return self;
}
