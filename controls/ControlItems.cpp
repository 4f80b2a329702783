/*
 * Builds, copies and deletes the description records of the controls, one class per control kind,
 * each owning heap records such as fonts, brushes, rectangles and image holders through raw
 * pointers. Constructors of classes with owned pointers null them first, and Defaults allocates
 * only what is still null, so Defaults can run again on a used item. CopyFrom assigns the base
 * part, restores the class's own type code and deep-copies each record, creating it when absent.
 * Most allocations use nothrow new, so an owned pointer or a list entry can be null.
 * CloneControlItem picks a class by type code and copies through CloneAs, and IsInDescriptionTree
 * searches children and cell templates for one object.
 */
#include "controls/ControlItems.h"

#include <new>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// Returns null when allocation fails, and callers store that null as is, so an owned brush or a
// swatch entry can be null.
CBrushSpec* NewSolidBrush(COLORREF color) { return new (std::nothrow) CBrushSpec(color, BS_SOLID, 0); }

// An owned record: allocated when absent (as `fresh` makes it), then given the source's value if any.
template <class T, class Make>
void CopyRecord(T*& own, const T* source, Make fresh) {
    if (!own)
        own = fresh();
    // If `fresh` returned null the value copy is skipped and `own` stays null; the caller is not
    // told.
    if (own && source)
        *own = *source;
}

template <class T>
void DeleteRecord(T*& record) {
    // Nulling after delete lets Free run more than once and lets Defaults or CopyRecord allocate
    // the record again later.
    delete record;
    record = nullptr;
}

void DeleteBrushes(BrushSpecList& list) {
    // Deletes every entry, null ones included, then empties the list so no dangling pointers
    // remain in it.
    for (CBrushSpec* brush : list)
        delete brush;
    list.clear();
}

void AppendBrushCopies(BrushSpecList& list, const BrushSpecList& source) {
    // Appends rather than replaces, so existing entries stay in front. A failed allocation appends
    // a null entry, so the list still gains as many entries as the source has, in its order.
    for (const CBrushSpec* brush : source)
        list.push_back(new (std::nothrow) CBrushSpec(brush));
}

CImageRef* NewImageRef() { return new (std::nothrow) CImageRef; }

// The holder takes the source holder's image the way the source holds it.
void CopyImageRef(CImageRef*& own, const CImageRef* source) {
    if (!own)
        own = NewImageRef();
    // A null source leaves the holder as it was, or as NewImageRef just made it.
    if (own && source)
        own->CopyFrom(source);
}

bool SetHolderImage(CImageRef* holder, CMultiImage* image, bool copy) {
    // False when either pointer is null, without calling SetImage; otherwise whatever the holder's
    // SetImage returns.
    return holder && image && holder->SetImage(image, copy);
}

} // namespace

// release() hands the font to the caller; the items store it and delete it through DeleteRecord.
LOGFONTA* NewDefaultFont() { return NewLogFont("Tahoma", -11, 400, 0).release(); }

// ---- CXButtonItem

CXButtonItem::CXButtonItem() {
    // The owned pointers are nulled before Defaults because Defaults allocates a record only where
    // the pointer is null.
    ClearOwnPointers();
    Defaults();
}

CXButtonItem::CXButtonItem(const CXButtonItem& other) : CXButtonItem(&other) {}

CXButtonItem::CXButtonItem(const CXButtonItem* other) {
    ClearOwnPointers();
    Defaults();
    if (other) {
        // Free leaves the font and margins null and empties the text colours, so CopyFrom's
        // CopyRecord builds fresh records and fills them from `other`; every scalar Defaults set
        // is then overwritten by CopyFrom.
        Free();
        CopyFrom(other);
    }
}

CXButtonItem::CXButtonItem(int preset) {
    ClearOwnPointers();
    Free();
    Defaults();
    // SetPreset is a base-class call; the type code is written after it so the item ends with the
    // XButton code.
    SetPreset(preset);
    m_typeCode = CONTROL_XBUTTON;
}

CXButtonItem::~CXButtonItem() { Free(); }

CXButtonItem& CXButtonItem::operator=(const CXButtonItem& other) { return AssignDescription(*this, other); }

void CXButtonItem::ClearOwnPointers() {
    m_font = nullptr;
    m_margins = nullptr;
}

void CXButtonItem::Defaults() {
    m_typeCode = CONTROL_XBUTTON;
    m_imageBitmap = 0;
    m_imageCount = 1;
    m_maskColor = kWhite;
    m_caption.clear();
    // An existing font is kept unchanged, while the margins below are reset to 2 on every side
    // even when already allocated.
    if (!m_font)
        m_font = NewDefaultFont();
    // One black entry: GetCurrentTextColor falls back to entry 0, so this colour serves every
    // state.
    m_textColors.assign(1, kBlack);
    if (!m_margins)
        m_margins = new (std::nothrow) RECT;
    if (m_margins)
        *m_margins = RECT{2, 2, 2, 2};
    m_vertAlign = 2;
    m_horzAlign = 2;
}

void CXButtonItem::Free() {
    DeleteRecord(m_font);
    DeleteRecord(m_margins);
    m_textColors.clear();
}

void CXButtonItem::CopyFrom(const CXButtonItem* other) {
    if (!other || other == this)
        return;
    // The base assignment brings the source's type code with it; it is overwritten at once so the
    // item keeps the XButton code.
    CControlItem::operator=(*other);
    m_typeCode = CONTROL_XBUTTON;
    m_imageBitmap = other->m_imageBitmap;
    m_imageCount = other->m_imageCount;
    m_maskColor = other->m_maskColor;
    m_caption = other->m_caption;
    // A null source font keeps this item's font, or gives a default one when it had none; the
    // margins behave the same, a fresh record being 2 on each side.
    CopyRecord(m_font, other->m_font, NewDefaultFont);
    m_textColors = other->m_textColors;
    CopyRecord(m_margins, other->m_margins, [] { return new (std::nothrow) RECT{2, 2, 2, 2}; });
    m_vertAlign = other->m_vertAlign;
    m_horzAlign = other->m_horzAlign;
}

COLORREF CXButtonItem::GetCurrentTextColor() const {
    if (m_textColors.empty())
        return 0;
    // m_state picks the entry, and a negative or too large state falls back to entry 0. Example:
    // colours {red, blue} give blue for m_state 1 and red for m_state 5; an empty list gives 0.
    if (m_state >= 0 && m_state < static_cast<int>(m_textColors.size()))
        return m_textColors[m_state];
    return m_textColors[0];
}

// An empty list makes GetCurrentTextColor return 0 for every state.
void CXButtonItem::SetTextColors(const ColorList& colors) { m_textColors = colors; }

// ---- CXBrushItem

CXBrushItem::CXBrushItem() {
    ClearOwnPointers();
    Defaults();
}

CXBrushItem::CXBrushItem(const CXBrushItem& other) : CXBrushItem(&other) {}

CXBrushItem::CXBrushItem(const CXBrushItem* other) {
    ClearOwnPointers();
    Defaults();
    if (other) {
        Free();
        CopyFrom(other);
    }
}

CXBrushItem::CXBrushItem(COLORREF color) {
    ClearOwnPointers();
    Defaults();
    // Recolours the default white swatch brush in place; if that brush failed to allocate, the
    // colour is dropped.
    if (m_swatchBrush)
        m_swatchBrush->SetLogBrush(color, BS_SOLID, 0);
}

CXBrushItem::CXBrushItem(const CBrushSpec* brush) {
    ClearOwnPointers();
    Defaults();
    // The brush is assigned by value into the item's own record; the caller keeps `brush`.
    if (brush && m_swatchBrush)
        *m_swatchBrush = *brush;
}

CXBrushItem::~CXBrushItem() { Free(); }

CXBrushItem& CXBrushItem::operator=(const CXBrushItem& other) { return AssignDescription(*this, other); }

void CXBrushItem::ClearOwnPointers() {
    m_swatchPens = nullptr;
    m_swatchBrush = nullptr;
    m_swatchRect = nullptr;
    m_swatchSize = nullptr;
}

void CXBrushItem::Defaults() {
    m_typeCode = CONTROL_XBRUSH;
    m_swatchBorderWidth = 1;
    // Default pens come from CachedButtonShadow, while CopyFrom's fresh pens are
    // default-constructed; that matters only when a source has no pens.
    if (!m_swatchPens)
        m_swatchPens = new (std::nothrow) CBorderPens(CachedButtonShadow());
    if (!m_swatchBrush)
        m_swatchBrush = NewSolidBrush(kWhite);
    m_leftDblClkEdits = 0;
    m_rightDblClkEdits = 0;
    // This call is what sets the geometry kind in Defaults: a centred 8 by 8 cell, with any
    // rectangle record deleted.
    const SIZE size{8, 8};
    SetSwatchSize(&size);
}

void CXBrushItem::Free() {
    DeleteRecord(m_swatchPens);
    DeleteRecord(m_swatchBrush);
    DeleteRecord(m_swatchRect);
    DeleteRecord(m_swatchSize);
}

void CXBrushItem::CopyFrom(const CXBrushItem* other) {
    if (!other || other == this)
        return;
    CControlItem::operator=(*other);
    m_typeCode = CONTROL_XBRUSH;
    m_swatchBorderWidth = other->m_swatchBorderWidth;
    CopyRecord(m_swatchPens, other->m_swatchPens, [] { return new (std::nothrow) CBorderPens; });
    CopyRecord(m_swatchBrush, other->m_swatchBrush, [] { return new (std::nothrow) CBrushSpec; });
    m_leftDblClkEdits = other->m_leftDblClkEdits;
    m_rightDblClkEdits = other->m_rightDblClkEdits;
    // Any kind other than a rectangle, an unexpected value included, is copied as a size. A
    // missing source record is copied as an all-zero rectangle or size, so the copy still gets a
    // record of the source's kind.
    if (other->m_swatchGeometryKind == GEOMETRY_RECT) {
        const RECT empty{0, 0, 0, 0};
        SetSwatchRect(other->m_swatchRect ? other->m_swatchRect : &empty);
    } else {
        const SIZE empty{0, 0};
        SetSwatchSize(other->m_swatchSize ? other->m_swatchSize : &empty);
    }
}

void CXBrushItem::SetSwatchRect(const RECT* rect) {
    // Keeps at most one of m_swatchRect and m_swatchSize allocated, matching m_swatchGeometryKind;
    // a null argument changes nothing, the kind included.
    if (!rect)
        return;
    DeleteRecord(m_swatchSize);
    m_swatchGeometryKind = GEOMETRY_RECT;
    CopyRecord(m_swatchRect, rect, [] { return new (std::nothrow) RECT; });
}

// Mirrors SetSwatchRect: drops the rectangle, marks the cell kind and stores a copy of the size.
void CXBrushItem::SetSwatchSize(const SIZE* size) {
    if (!size)
        return;
    DeleteRecord(m_swatchRect);
    m_swatchGeometryKind = GEOMETRY_CELL;
    CopyRecord(m_swatchSize, size, [] { return new (std::nothrow) SIZE; });
}

// ---- CXImageItem

CXImageItem::CXImageItem() {
    ClearOwnPointers();
    Defaults();
}

CXImageItem::CXImageItem(const CXImageItem& other) : CXImageItem(&other) {}

CXImageItem::CXImageItem(const CXImageItem* other) {
    ClearOwnPointers();
    // Defaults is skipped when copying: CopyFrom sets every field itself, creating owned records
    // as needed, and both lists start empty, so appending gives the source's lists.
    if (other)
        CopyFrom(other);
    else
        Defaults();
}

CXImageItem::~CXImageItem() { Free(); }

CXImageItem& CXImageItem::operator=(const CXImageItem& other) { return AssignDescription(*this, other); }

void CXImageItem::ClearOwnPointers() {
    m_image = nullptr;
    m_gridBrush = nullptr;
    m_foreBrush = nullptr;
    m_backBrush = nullptr;
}

void CXImageItem::Defaults() {
    m_typeCode = CONTROL_XIMAGE;
    if (!m_image)
        m_image = NewImageRef();
    m_formatNumber = 1;
    m_fitMode = 4;
    m_zoom = 1;
    // Defaults can run on a used item, so earlier brushes are deleted before the single black
    // entry is pushed; the integers are cleared likewise.
    DeleteBrushes(m_screenBrushes);
    m_screenBrushes.push_back(NewSolidBrush(kBlack));
    m_grid = 0;
    // Owned brushes already present are kept as they are, not recoloured.
    if (!m_gridBrush)
        m_gridBrush = NewSolidBrush(kBlack);
    m_integers.clear();
    m_tool = 0;
    if (!m_foreBrush)
        m_foreBrush = NewSolidBrush(kBlack);
    if (!m_backBrush)
        m_backBrush = NewSolidBrush(kBlack);
    m_flag = 1;
    m_backgroundMode = 1;
}

void CXImageItem::Free() {
    DeleteRecord(m_image);
    DeleteRecord(m_gridBrush);
    DeleteRecord(m_foreBrush);
    DeleteRecord(m_backBrush);
    FreeLists(0);
}

// A value other than 0, 1 or 2 frees nothing.
void CXImageItem::FreeLists(int which) {
    if (which == 0 || which == 1)
        m_integers.clear();
    if (which == 0 || which == 2)
        DeleteBrushes(m_screenBrushes);
}

void CXImageItem::CopyFrom(const CXImageItem* other) {
    if (!other || other == this)
        return;
    CControlItem::operator=(*other);
    m_typeCode = CONTROL_XIMAGE;
    CopyImageRef(m_image, other->m_image);
    m_formatNumber = other->m_formatNumber;
    m_fitMode = other->m_fitMode;
    m_zoom = other->m_zoom;
    // Both lists are appended to, not replaced: entries already held stay in front of the
    // source's.
    AppendBrushCopies(m_screenBrushes, other->m_screenBrushes);
    m_grid = other->m_grid;
    CopyRecord(m_gridBrush, other->m_gridBrush, [] { return new (std::nothrow) CBrushSpec; });
    m_integers.insert(m_integers.end(), other->m_integers.begin(), other->m_integers.end());
    m_tool = other->m_tool;
    CopyRecord(m_foreBrush, other->m_foreBrush, [] { return new (std::nothrow) CBrushSpec; });
    CopyRecord(m_backBrush, other->m_backBrush, [] { return new (std::nothrow) CBrushSpec; });
    m_flag = other->m_flag;
    m_backgroundMode = other->m_backgroundMode;
}

bool CXImageItem::SetImage(CMultiImage* image, bool copy) { return SetHolderImage(m_image, image, copy); }

void CXImageItem::SetScreenBrushes(const BrushSpecList& brushes) {
    // The old brushes are deleted before `brushes` is read, so the argument must not be this
    // item's own list.
    FreeLists(2);
    AppendBrushCopies(m_screenBrushes, brushes);
}

CBrushSpec* CXImageItem::GetCurrentBrush() const {
    if (m_screenBrushes.empty())
        return nullptr;
    // The returned pointer stays owned by the item and can be null after a failed allocation.
    if (m_state >= 0 && m_state < static_cast<int>(m_screenBrushes.size()))
        return m_screenBrushes[m_state];
    return m_screenBrushes[0];
}

bool CXImageItem::SetCurrentBrush(const CBrushSpec* brush) {
    // Example: three brushes and m_state 7 select entry 0. A non-null brush is overwritten in
    // place, so pointers from GetCurrentBrush see the new value. False comes from a null brush, an
    // empty list, which is never grown, or a failed replacement allocation.
    CBrushSpec* current = GetCurrentBrush();
    if (!brush || m_screenBrushes.empty())
        return false;
    if (!current) {
        // The entry was lost to a failed allocation: put a copy in its place.
        const size_t index = m_state >= 0 && m_state < static_cast<int>(m_screenBrushes.size()) ? m_state : 0;
        m_screenBrushes[index] = new (std::nothrow) CBrushSpec(*brush);
        return m_screenBrushes[index] != nullptr;
    }
    *current = *brush;
    return true;
}

// ---- CXPickBrushItem

namespace {

// Preset 0 takes the first two entries, preset 1 all sixteen.
const COLORREF kStandardSwatches[16] = {
    RGB(0, 0, 0),     RGB(255, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(128, 0, 0),   RGB(255, 0, 0),     RGB(128, 128, 0),   RGB(255, 255, 0),
    RGB(0, 128, 0),   RGB(0, 255, 0),     RGB(0, 128, 128),   RGB(0, 255, 255),
    RGB(0, 0, 128),   RGB(0, 0, 255),     RGB(128, 0, 128),   RGB(255, 0, 255),
};

} // namespace

CXPickBrushItem::CXPickBrushItem() {
    ClearOwnPointers();
    Defaults();
}

CXPickBrushItem::CXPickBrushItem(const CXPickBrushItem& other) : CXPickBrushItem(&other) {}

CXPickBrushItem::CXPickBrushItem(const CXPickBrushItem* other) {
    ClearOwnPointers();
    Defaults();
    if (other) {
        Free();
        CopyFrom(other);
    }
}

CXPickBrushItem::CXPickBrushItem(int swatchPreset) {
    ClearOwnPointers();
    Defaults();
    // Defaults has already emptied the swatches, so each preset builds the list from nothing;
    // other presets leave it empty.
    if (swatchPreset == 0 || swatchPreset == 1) {
        const int count = swatchPreset == 0 ? 2 : 16;
        for (int i = 0; i < count; ++i)
            m_swatches.push_back(NewSolidBrush(kStandardSwatches[i]));
    } else if (swatchPreset == 2) {
        const HPALETTE palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
        WORD count = 0;
        // For a palette handle GetObjectA fills a WORD with its entry count; the count is capped
        // at 256 to fit the local array, and only the entries GetPaletteEntries actually returned
        // become solid brushes.
        if (palette && GetObjectA(palette, sizeof(count), &count) == sizeof(count)) {
            PALETTEENTRY entries[256];
            const UINT read = GetPaletteEntries(palette, 0, count < 256 ? count : 256, entries);
            for (UINT i = 0; i < read; ++i)
                m_swatches.push_back(NewSolidBrush(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue)));
        }
    }
}

CXPickBrushItem::~CXPickBrushItem() { Free(); }

CXPickBrushItem& CXPickBrushItem::operator=(const CXPickBrushItem& other) {
    return AssignDescription(*this, other);
}

void CXPickBrushItem::ClearOwnPointers() {
    m_screenBrush = nullptr;
    m_inverseBrush = nullptr;
    m_paletteSettings = nullptr;
}

void CXPickBrushItem::Defaults() {
    m_typeCode = CONTROL_XPICKBRUSH;
    // Earlier swatches are deleted because Defaults can run on a used item; the three owned
    // records are kept if present, not reset.
    FreeSwatches();
    if (!m_screenBrush)
        m_screenBrush = NewSolidBrush(kWhite);
    if (!m_inverseBrush)
        m_inverseBrush = NewSolidBrush(kBlack);
    if (!m_paletteSettings)
        m_paletteSettings = new (std::nothrow) CPaletteSettings;
    m_lowDepthChangeableWithScreen = 0;
    m_lowDepthChangeableWithoutScreen = 1;
}

void CXPickBrushItem::FreeSwatches() { DeleteBrushes(m_swatches); }

void CXPickBrushItem::Free() {
    FreeSwatches();
    DeleteRecord(m_screenBrush);
    DeleteRecord(m_inverseBrush);
    DeleteRecord(m_paletteSettings);
}

void CXPickBrushItem::CopyFrom(const CXPickBrushItem* other) {
    if (!other || other == this)
        return;
    CContainerItem::operator=(*other);
    m_typeCode = CONTROL_XPICKBRUSH;
    AppendBrushCopies(m_swatches, other->m_swatches);
    // Missing source records fall back to the same white and black brushes Defaults uses.
    CopyRecord(m_screenBrush, other->m_screenBrush, [] { return NewSolidBrush(kWhite); });
    CopyRecord(m_inverseBrush, other->m_inverseBrush, [] { return NewSolidBrush(kBlack); });
    CopyRecord(m_paletteSettings, other->m_paletteSettings, [] { return new (std::nothrow) CPaletteSettings; });
    m_lowDepthChangeableWithScreen = other->m_lowDepthChangeableWithScreen;
    m_lowDepthChangeableWithoutScreen = other->m_lowDepthChangeableWithoutScreen;
}

bool CXPickBrushItem::SetBrushes(const BrushSpecList* brushes) {
    if (!brushes)
        return false;
    // Copied before the old swatches go: the given list may hold them.
    BrushSpecList copies;
    AppendBrushCopies(copies, *brushes);
    FreeSwatches();
    // FreeSwatches left the member empty, so after the swap `copies` is empty and its destruction
    // deletes nothing.
    m_swatches.swap(copies);
    return true;
}

bool CXPickBrushItem::SetColors(const ColorList* colors) {
    if (!colors)
        return false;
    // The old swatches, of any brush style, are deleted first; each colour then becomes a new
    // solid brush, and an empty list leaves no swatches.
    FreeSwatches();
    for (COLORREF color : *colors)
        m_swatches.push_back(NewSolidBrush(color));
    return true;
}

bool CXPickBrushItem::GetColors(ColorList* colors) const {
    if (!colors)
        return false;
    colors->clear();
    // Null entries are skipped, so the result can be shorter than m_swatches and its positions
    // need not match swatch indexes.
    for (const CBrushSpec* brush : m_swatches) {
        if (brush)
            colors->push_back(brush->GetColor());
    }
    return true;
}

// ---- CXEditImageItem

CXEditImageItem::CXEditImageItem() {
    ClearOwnPointers();
    Defaults();
}

CXEditImageItem::CXEditImageItem(const CXEditImageItem& other) : CXEditImageItem(&other) {}

CXEditImageItem::CXEditImageItem(const CXEditImageItem* other) {
    ClearOwnPointers();
    if (other)
        CopyFrom(other);
    else
        Defaults();
}

CXEditImageItem::~CXEditImageItem() { Free(); }

CXEditImageItem& CXEditImageItem::operator=(const CXEditImageItem& other) {
    return AssignDescription(*this, other);
}

void CXEditImageItem::ClearOwnPointers() {
    m_image = nullptr;
    m_firstBrush = nullptr;
    m_secondBrush = nullptr;
}

void CXEditImageItem::Defaults() {
    m_typeCode = CONTROL_XEDITIMAGE;
    if (!m_image)
        m_image = NewImageRef();
    if (!m_firstBrush)
        m_firstBrush = NewSolidBrush(kWhite);
    if (!m_secondBrush)
        m_secondBrush = NewSolidBrush(kBlack);
}

void CXEditImageItem::Free() {
    DeleteRecord(m_image);
    DeleteRecord(m_firstBrush);
    DeleteRecord(m_secondBrush);
}

void CXEditImageItem::CopyFrom(const CXEditImageItem* other) {
    if (!other || other == this)
        return;
    CContainerItem::operator=(*other);
    m_typeCode = CONTROL_XEDITIMAGE;
    CopyImageRef(m_image, other->m_image);
    // Missing source brushes fall back to white and black, the Defaults colours.
    CopyRecord(m_firstBrush, other->m_firstBrush, [] { return NewSolidBrush(kWhite); });
    CopyRecord(m_secondBrush, other->m_secondBrush, [] { return NewSolidBrush(kBlack); });
}

bool CXEditImageItem::SetImage(CMultiImage* image, bool copy) { return SetHolderImage(m_image, image, copy); }

// ---- CXThumbnailsItem

CXThumbnailsItem::CXThumbnailsItem() {
    ClearOwnPointers();
    Defaults();
}

CXThumbnailsItem::CXThumbnailsItem(const CXThumbnailsItem& other) : CXThumbnailsItem(&other) {}

CXThumbnailsItem::CXThumbnailsItem(const CXThumbnailsItem* other) {
    ClearOwnPointers();
    if (other)
        CopyFrom(other);
    else
        Defaults();
}

CXThumbnailsItem::~CXThumbnailsItem() { Free(); }

CXThumbnailsItem& CXThumbnailsItem::operator=(const CXThumbnailsItem& other) {
    return AssignDescription(*this, other);
}

void CXThumbnailsItem::ClearOwnPointers() {
    m_image = nullptr;
    m_cellTemplate = nullptr;
}

void CXThumbnailsItem::Defaults() {
    m_typeCode = CONTROL_XTHUMBNAILS;
    if (!m_image)
        m_image = NewImageRef();
    m_formatNumber = 1;
    // The template is a CContainerItem owned by the item; IsInDescriptionTree searches it too.
    if (!m_cellTemplate)
        m_cellTemplate = new (std::nothrow) CContainerItem;
}

void CXThumbnailsItem::Free() {
    DeleteRecord(m_image);
    DeleteRecord(m_cellTemplate);
}

void CXThumbnailsItem::CopyFrom(const CXThumbnailsItem* other) {
    if (!other || other == this)
        return;
    CContainerItem::operator=(*other);
    m_typeCode = CONTROL_XTHUMBNAILS;
    CopyImageRef(m_image, other->m_image);
    m_formatNumber = other->m_formatNumber;
    // Without a template the item builds one from the source's, or a default one; with one, it
    // takes the source's by assignment, and a source without a template leaves it unchanged.
    if (!m_cellTemplate)
        m_cellTemplate = other->m_cellTemplate ? new (std::nothrow) CContainerItem(other->m_cellTemplate)
                                               : new (std::nothrow) CContainerItem;
    else if (other->m_cellTemplate)
        *m_cellTemplate = *other->m_cellTemplate;
}

bool CXThumbnailsItem::SetImage(CMultiImage* image, bool copy) { return SetHolderImage(m_image, image, copy); }

// ---- CXDrawToolsItem

CXDrawToolsItem::CXDrawToolsItem() { Defaults(); }

CXDrawToolsItem::CXDrawToolsItem(const CXDrawToolsItem& other) : CXDrawToolsItem(&other) {}

CXDrawToolsItem::CXDrawToolsItem(const CXDrawToolsItem* other) {
    // No owned pointers here, so Defaults then CopyFrom is enough: CopyFrom overwrites every field
    // Defaults set.
    Defaults();
    if (other)
        CopyFrom(other);
}

CXDrawToolsItem::~CXDrawToolsItem() = default;

CXDrawToolsItem& CXDrawToolsItem::operator=(const CXDrawToolsItem& other) {
    return AssignDescription(*this, other);
}

void CXDrawToolsItem::Defaults() {
    m_typeCode = CONTROL_XDRAWTOOLS;
    m_tool = 6;
    m_brushShape = 0;
    m_lineWidth = 1;
    m_backgroundMode = 1;
    m_rectStyle = 0;
    m_roundRectStyle = 0;
    m_ellipseStyle = 0;
}

void CXDrawToolsItem::CopyFrom(const CXDrawToolsItem* other) {
    if (!other || other == this)
        return;
    CContainerItem::operator=(*other);
    m_typeCode = CONTROL_XDRAWTOOLS;
    m_tool = other->m_tool;
    m_brushShape = other->m_brushShape;
    m_lineWidth = other->m_lineWidth;
    m_backgroundMode = other->m_backgroundMode;
    m_rectStyle = other->m_rectStyle;
    m_roundRectStyle = other->m_roundRectStyle;
    m_ellipseStyle = other->m_ellipseStyle;
}

// ---- CPickClrSliderItem

CPickClrSliderItem::CPickClrSliderItem() { Defaults(); }

CPickClrSliderItem::CPickClrSliderItem(const CPickClrSliderItem& other) : CPickClrSliderItem(&other) {}

CPickClrSliderItem::CPickClrSliderItem(const CPickClrSliderItem* other) {
    Defaults();
    if (other)
        CopyFrom(other);
}

CPickClrSliderItem::~CPickClrSliderItem() = default;

CPickClrSliderItem& CPickClrSliderItem::operator=(const CPickClrSliderItem& other) {
    return AssignDescription(*this, other);
}

void CPickClrSliderItem::Defaults() {
    m_typeCode = CONTROL_PICKCLRSLIDER;
    m_colorModel = 0;
    m_reserved = 0;
    m_reservedByte = 255;
}

void CPickClrSliderItem::CopyFrom(const CPickClrSliderItem* other) {
    if (!other || other == this)
        return;
    CContainerItem::operator=(*other);
    m_typeCode = CONTROL_PICKCLRSLIDER;
    m_colorModel = other->m_colorModel;
    m_reserved = other->m_reserved;
    m_reservedByte = other->m_reservedByte;
}

// ---- Text items

CTextItem::CTextItem(int typeCode) : m_font(nullptr) { TextDefaults(typeCode); }

// m_font is nulled in the initialiser list because TextDefaults deletes it before anything else
// could set it.
CTextItem::CTextItem(const CTextItem* other, int typeCode) : m_font(nullptr) {
    TextDefaults(typeCode);
    if (other)
        CopyText(other, typeCode);
}

CTextItem::~CTextItem() { Free(); }

void CTextItem::TextDefaults(int typeCode) {
    m_typeCode = typeCode;
    m_text.clear();
    // Text items have no default font: Defaults restores a null font, unlike the XButton
    // description.
    DeleteRecord(m_font);
    m_value = 0;
}

void CTextItem::Free() { DeleteRecord(m_font); }

void CTextItem::CopyText(const CTextItem* other, int typeCode) {
    if (!other || other == this)
        return;
    CControlItem::operator=(*other);
    // The subclass passes its own code, so static, edit and button items each keep theirs after
    // the base assignment.
    m_typeCode = typeCode;
    m_text = other->m_text;
    // A source without a font gives a copy without one.
    if (other->m_font)
        CopyRecord(m_font, other->m_font, [] { return new (std::nothrow) LOGFONTA; });
    else
        DeleteRecord(m_font);
    m_value = other->m_value;
}

// ---- CTrackbarItem

CTrackbarItem::CTrackbarItem() { Defaults(); }

CTrackbarItem::CTrackbarItem(const CTrackbarItem& other) : CTrackbarItem(&other) {}

CTrackbarItem::CTrackbarItem(const CTrackbarItem* other) {
    Defaults();
    if (other)
        CopyFrom(other);
}

CTrackbarItem::~CTrackbarItem() = default;

CTrackbarItem& CTrackbarItem::operator=(const CTrackbarItem& other) { return AssignDescription(*this, other); }

void CTrackbarItem::Defaults() {
    m_typeCode = CONTROL_TRACKBAR;
    m_rangeMin = 0;
    // Default range 0 to 100, with the thumb at 0 and a page of 10.
    m_rangeMax = 100;
    m_position = 0;
    m_pageSize = 10;
}

void CTrackbarItem::CopyFrom(const CTrackbarItem* other) {
    if (!other || other == this)
        return;
    CControlItem::operator=(*other);
    m_typeCode = CONTROL_TRACKBAR;
    m_rangeMin = other->m_rangeMin;
    m_rangeMax = other->m_rangeMax;
    m_position = other->m_position;
    m_pageSize = other->m_pageSize;
}

// ---- CComboBoxItem

CComboBoxItem::CComboBoxItem() : m_font(nullptr) { Defaults(); }

CComboBoxItem::CComboBoxItem(const CComboBoxItem& other) : CComboBoxItem(&other) {}

// Nulled first for the same reason as in the text items: Defaults deletes m_font.
CComboBoxItem::CComboBoxItem(const CComboBoxItem* other) : m_font(nullptr) {
    Defaults();
    if (other)
        CopyFrom(other);
}

CComboBoxItem::~CComboBoxItem() { Free(); }

CComboBoxItem& CComboBoxItem::operator=(const CComboBoxItem& other) { return AssignDescription(*this, other); }

void CComboBoxItem::Defaults() {
    m_typeCode = CONTROL_COMBOBOX;
    // A visible child window with an editable drop-down list; the font stays null.
    m_style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWN;
    DeleteRecord(m_font);
}

void CComboBoxItem::Free() { DeleteRecord(m_font); }

void CComboBoxItem::CopyFrom(const CComboBoxItem* other) {
    if (!other || other == this)
        return;
    CControlItem::operator=(*other);
    m_typeCode = CONTROL_COMBOBOX;
    // A source with no font leaves the copy without one, rather than keeping the old font.
    if (other->m_font)
        CopyRecord(m_font, other->m_font, [] { return new (std::nothrow) LOGFONTA; });
    else
        DeleteRecord(m_font);
}

// ---- Cloning by type code

namespace {

// A copy as class Item when the source really is one; otherwise Item's defaults with the shared parts.
template <class Item>
CControlItem* CloneAs(const CControlItem* source) {
    // A source whose dynamic type is Item, or derives from it, is deep-copied through Item's
    // pointer constructor.
    if (const Item* same = dynamic_cast<const Item*>(source))
        return new (std::nothrow) Item(same);
    // Otherwise the clone starts with Item's defaults and takes only the shared base part.
    // Example: a CContainerItem coded CONTROL_XBUTTON clones as a default CXButtonItem with the
    // source's CControlItem fields, then gets the XButton code back.
    Item* clone = new (std::nothrow) Item;
    if (!clone)
        return nullptr;
    // Saved before the base assignment overwrites it with the source's code.
    const int typeCode = clone->m_typeCode;
    const CContainerItem* sourceContainer = dynamic_cast<const CContainerItem*>(source);
    CContainerItem* cloneContainer = dynamic_cast<CContainerItem*>(static_cast<CControlItem*>(clone));
    // The container part is copied when both objects are containers; otherwise only the
    // CControlItem part is.
    if (sourceContainer && cloneContainer)
        *cloneContainer = *sourceContainer;
    else
        static_cast<CControlItem&>(*clone) = *source;
    // The base classes keep the source's code (4 or 9, or any code of a plain panel).
    if (typeCode != CONTROL_PANEL && typeCode != CONTROL_CONTAINER)
        clone->m_typeCode = typeCode;
    // The caller owns the result; null means the allocation failed.
    return clone;
}

} // namespace

CControlItem* CloneControlItem(const CControlItem* source) {
    if (!source)
        return nullptr;
    // The type code, not the dynamic type, picks the class; CONTROL_CONTAINER and CONTROL_XSLIDER
    // both clone as a plain container, any other unlisted code as a plain CControlItem.
    switch (source->m_typeCode) {
    case CONTROL_XBUTTON: return CloneAs<CXButtonItem>(source);
    case CONTROL_XBRUSH: return CloneAs<CXBrushItem>(source);
    case CONTROL_XIMAGE: return CloneAs<CXImageItem>(source);
    case CONTROL_CONTAINER:
    case CONTROL_XSLIDER: return CloneAs<CContainerItem>(source);
    case CONTROL_XPICKBRUSH: return CloneAs<CXPickBrushItem>(source);
    case CONTROL_XEDITIMAGE: return CloneAs<CXEditImageItem>(source);
    case CONTROL_XTHUMBNAILS: return CloneAs<CXThumbnailsItem>(source);
    case CONTROL_XDRAWTOOLS: return CloneAs<CXDrawToolsItem>(source);
    case CONTROL_PICKCLRSLIDER: return CloneAs<CPickClrSliderItem>(source);
    case CONTROL_STATIC: return CloneAs<CStaticItem>(source);
    case CONTROL_EDIT: return CloneAs<CEditItem>(source);
    case CONTROL_BUTTON: return CloneAs<CButtonItem>(source);
    case CONTROL_TRACKBAR: return CloneAs<CTrackbarItem>(source);
    case CONTROL_COMBOBOX: return CloneAs<CComboBoxItem>(source);
    default: return CloneAs<CControlItem>(source);
    }
}

bool IsInDescriptionTree(const CControlItem* root, const CControlItem* item) {
    if (!root || !item)
        return false;
    // Pointer identity, not equal contents: true only when `item` is this very object or one below
    // it.
    if (root == item)
        return true;
    // A thumbnail strip's cell template is searched before its children.
    if (const CXThumbnailsItem* strip = dynamic_cast<const CXThumbnailsItem*>(root)) {
        if (IsInDescriptionTree(strip->m_cellTemplate, item))
            return true;
    }
    if (const CContainerItem* container = dynamic_cast<const CContainerItem*>(root)) {
        // Depth-first over the children, skipping null entries; the first match ends the walk.
        for (const CChildItemEntry* entry : container->m_children) {
            if (entry && IsInDescriptionTree(entry->m_item, item))
                return true;
        }
    }
    return false;
}
