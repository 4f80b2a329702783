/*
 * Builds the control-item tree for the thumbnail strip and its cell template from fixed rectangles
 * and colours. BuildThumbnailsPanel resets the strip and sets its border, white background,
 * spacing and margins. It then passes the cell template to BuildThumbnailItems, which clears the
 * cell and adds a picture, a caption and two one-colour rows under the caption. Colours go through
 * MapToScreenColor once per build and become one solid brush spec per visual state. Each
 * brush-spec list is deleted right after the item receives it.
 */
#include "editor/ThumbnailsBuilder.h"

#include "editor/DrawToolsBuilder.h"
#include "image/DcFormats.h"

#include <new>

namespace {

constexpr COLORREF kStripBorder = RGB(0x7A, 0x8A, 0xB7);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kStateCount = 5;

// Each array holds one colour per visual state, and all three are indexed the same way, so entry i
// of each describes the same state.
struct CellColors {
    COLORREF background[kStateCount]; // cell and picture
    COLORREF captionBackground[kStateCount];
    COLORREF captionText[kStateCount];
    COLORREF lightGrey;
};

// The colours as the screen shows them.
CellColors ScreenColors() {
    COLORREF lightGrey = RGB(0xDC, 0xDC, 0xDC);
    COLORREF selection = 0xDBC4BC;
    COLORREF darkGrey = RGB(0x78, 0x78, 0x78);
    COLORREF captionSelection = 0x845747;
    // Only these four colours are mapped to the screen; white and the caption-text literals are
    // used as written.
    for (COLORREF* color : {&lightGrey, &selection, &darkGrey, &captionSelection})
        MapToScreenColor(color);
    return CellColors{{kWhite, kWhite, lightGrey, kWhite, selection},
                      {kWhite, kWhite, darkGrey, kWhite, captionSelection},
                      {0, 0, kWhite, RGB(0x80, 0x80, 0x80), kWhite},
                      lightGrey};
}

// With nothrow, a failed allocation pushes a null entry, which DeleteBrushes later deletes
// harmlessly.
BrushSpecList SolidBrushes(const COLORREF* colors, int count) {
    BrushSpecList list;
    for (int i = 0; i < count; ++i)
        list.push_back(new (std::nothrow) CBrushSpec(colors[i], BS_SOLID, 0));
    return list;
}

void DeleteBrushes(BrushSpecList& list) {
    for (CBrushSpec* brush : list)
        delete brush;
    list.clear();
}

// The specs exist only for the length of this call: they are deleted as soon as SetBrushList
// returns.
void SetSolidBrushes(CControlItem* item, const COLORREF* colors, int count) {
    BrushSpecList list = SolidBrushes(colors, count);
    item->SetBrushList(list);
    DeleteBrushes(list);
}

} // namespace

void BuildThumbnailItems(CContainerItem* cell, const CThumbnailCellLayout* layout) {
    if (!cell || !layout)
        return;
    const CellColors colors = ScreenColors();
    cell->m_mirrorState = 1;
    cell->m_borderWidth = 0;
    // State lists and children are cleared before anything is appended, so building the same cell
    // again does not stack a second set of children.
    cell->FreeStateLists(0);
    cell->DeleteChildren();
    SetSolidBrushes(cell, colors.background, kStateCount);

    // A child whose allocation fails is skipped, and the cell keeps the others.
    if (CXImageItem* picture = new (std::nothrow) CXImageItem) {
        picture->m_childId = 450;
        // 48 x 48, placed at x 23 to 71 in the 95-wide cell: (95 - 48) / 2 = 23.5, truncated to
        // 23.
        const RECT rect{23, 2, 71, 50};
        picture->SetRect(&rect);
        // The picture receives the background colours twice: once as screen brushes, and once as
        // state brushes after its state lists are freed.
        BrushSpecList list = SolidBrushes(colors.background, kStateCount);
        picture->SetScreenBrushes(list);
        DeleteBrushes(list);
        picture->m_borderWidth = 0;
        picture->FreeStateLists(0);
        SetSolidBrushes(picture, colors.background, kStateCount);
        picture->m_fitMode = 3;
        AppendChildItem(cell, picture);
    }

    if (CXButtonItem* caption = new (std::nothrow) CXButtonItem(2)) {
        caption->m_childId = 451;
        // Full cell width, rows 52 to 70, just below the picture's bottom edge at 50.
        const RECT rect{0, 52, 95, 70};
        caption->SetRect(&rect);
        caption->m_borderWidth = 0;
        caption->FreeStateLists(0);
        SetSolidBrushes(caption, colors.captionBackground, kStateCount);
        caption->SetTextColors(ColorList(colors.captionText, colors.captionText + kStateCount));
        // The previous font is deleted before it is replaced; release() takes the pointer out of
        // NewLogFont's owner, and the item holds it from then on.
        delete caption->m_font;
        caption->m_font = NewLogFont("Arial", 12, 400, 0).release();
        AppendChildItem(cell, caption);
    }

    // Two rows under the caption: white from 70 to 72, then light grey from 72 to 73, which ends
    // exactly at the cell height of 73 set by BuildThumbnailsPanel.
    const struct {
        RECT rect;
        COLORREF color;
    } lines[] = {{{0, 70, 95, 72}, kWhite}, {{0, 72, 95, 73}, colors.lightGrey}};
    for (const auto& line : lines) {
        CXButtonItem* item = new (std::nothrow) CXButtonItem;
        if (!item)
            continue;
        item->SetRect(&line.rect);
        item->m_borderWidth = 0;
        SetSolidBrushes(item, &line.color, 1);
        AppendChildItem(cell, item);
    }
}

void BuildThumbnailsPanel(CXThumbnailsItem* strip, const CThumbnailsLayout* layout) {
    if (!strip || !layout)
        return;
    // Spacing and margins are held through pointers and are written only when present.
    if (strip->m_spacing)
        *strip->m_spacing = SIZE{3, 3};
    strip->FreeStateLists(0);
    strip->DeleteChildren();
    CBorderPens border(kStripBorder);
    strip->SetBorderPensList({&border});
    const COLORREF white = kWhite;
    SetSolidBrushes(strip, &white, 1);
    if (strip->m_margins)
        *strip->m_margins = RECT{2, 2, 2, 0};
    // The template is filled using an empty layout marker and then sized to 95 x 73, matching the
    // right edge of the caption (95) and the bottom edge of the last row (73).
    if (strip->m_cellTemplate) {
        const CThumbnailCellLayout cell;
        BuildThumbnailItems(strip->m_cellTemplate, &cell);
        const SIZE size{95, 73};
        strip->m_cellTemplate->SetCellSize(&size);
    }
}
