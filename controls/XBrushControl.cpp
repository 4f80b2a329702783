/*
 * Implements the "XBrushControl" window class, a colour swatch inside a control item. Its record
 * is made by MakeBrushRecord from a copy of the item when the shared default procedure asks for
 * one, and holds the swatch rectangle, tooltip state and text-format flags. Painting clips the
 * item's own drawing to the client outside the swatch, then clips the swatch to its rectangle, and
 * shows translucent colours as a checkerboard. The swatch is read and changed through the XBRM
 * messages and edited through a replaceable colour dialog on double-click. A hover tooltip
 * describes it, with text built each time the tooltip asks.
 */
#include "controls/XBrushControl.h"

#include "controls/ControlClasses.h"
#include "controls/ControlItems.h"
#include "controls/HoverTooltip.h"
#include "image/Argb.h"
#include "image/GdiHolders.h"
#include "image/RasterEngine.h"

#include <cstdio>
#include <string>

namespace {

constexpr size_t kTipTextSize = 256;
// Side, in pixels, of the checkerboard squares drawn for a translucent swatch.
constexpr int kCheckerCell = 4;
constexpr COLORREF kCheckerWhite = RGB(255, 255, 255);
constexpr COLORREF kCheckerGrey = RGB(0xDC, 0xDC, 0xDC);

class CXBrushControlData : public CControlRecord {
public:
    explicit CXBrushControlData(CXBrushItem* item) : CControlRecord(item) {}

    CXBrushItem* Item() const { return static_cast<CXBrushItem*>(m_item); }
    CBrushSpec* Swatch() const { return Item()->m_swatchBrush; }

    RECT m_swatchRect{};
    bool m_showOpacity = false;
    bool m_hexadecimal = false;
    char m_tipText[kTipTextSize] = {};
    bool m_tooltipEnabled = true; // built from a description
    CHoverTooltip m_tooltip;
};

// Called by RunColorDialog; SetXBrushChooseColor replaces it, and null turns the dialog off.
ChooseColorFunction s_chooseColor = &ChooseColorA;

CControlRecord* MakeBrushRecord(const CControlItem* item) {
    CXBrushItem* copy = MakeItemCopy<CXBrushItem>(item);
    if (!copy)
        return nullptr;
    // The copy is deleted here only when the record could not be made; otherwise it is handed to
    // the record.
    CControlRecord* record = new (std::nothrow) CXBrushControlData(copy);
    if (!record)
        delete copy;
    return record;
}

// Null when the window has no record or has a record of another type.
CXBrushControlData* BrushData(HWND window) { return dynamic_cast<CXBrushControlData*>(GetControlRecord(window)); }

// The record's swatch brush, or null without a record or swatch.
CBrushSpec* SwatchOf(HWND window) {
    const CXBrushControlData* data = BrushData(window);
    return data ? data->Swatch() : nullptr;
}

COLORREF SwatchColor(const CBrushSpec* swatch) {
    // Black (0) when there is no swatch or the swatch has no LOGBRUSH.
    return swatch && swatch->GetLogBrush() ? swatch->GetLogBrush()->lbColor : 0;
}

// Puts back the clipping region a device context had before painting changed it.
class ClipRestore {
public:
    // GetClipRgn returns 1 only when the context already had a region; on 0 or -1 the destructor
    // selects null, which removes clipping.
    explicit ClipRestore(HDC dc) : m_dc(dc), m_saved(CreateRectRgn(0, 0, 0, 0)) {
        m_had = m_saved && GetClipRgn(dc, m_saved.get()) == 1;
    }
    ~ClipRestore() { SelectClipRgn(m_dc, m_had ? m_saved.get() : nullptr); }
    ClipRestore(const ClipRestore&) = delete;
    ClipRestore& operator=(const ClipRestore&) = delete;

private:
    HDC m_dc;
    GdiObject<HRGN> m_saved;
    bool m_had = false;
};

void PaintSwatch(HDC dc, const CXBrushItem* item, const RECT& swatch) {
    const CBrushSpec* spec = item->m_swatchBrush;
    const LOGBRUSH* logBrush = spec ? spec->GetLogBrush() : nullptr;
    if (spec && !logBrush) {
        // A separator borrows a shared pattern brush. Left unpainted, it would keep whatever the screen held
        // there before, such as another box's colours after the boxes move.
        GdiObject<HBRUSH> made;
        FillRect(dc, &swatch, DescriptionBrush(*spec, &made));
        return;
    }
    CBorderPens* pens = item->m_swatchPens;
    LOGPEN* light = pens && pens->GetLightPen() ? pens->GetLightPen()->GetLogPen() : nullptr;
    LOGPEN* dark = pens && pens->GetDarkPen() ? pens->GetDarkPen()->GetLogPen() : nullptr;
    if (!logBrush || !light || !dark)
        return;
    const BYTE width = item->m_swatchBorderWidth;
    // The border width is written into the item's own LOGPENs before the pens are made from them.
    light->lopnWidth.x = width;
    dark->lopnWidth.x = width;
    GdiObject<HBRUSH> brush(CreateBrushIndirect(logBrush));
    GdiObject<HPEN> lightPen(CreatePenIndirect(light));
    GdiObject<HPEN> darkPen(CreatePenIndirect(dark));
    if (!brush || !lightPen || !darkPen)
        return;
    SelectGuard selectBrush(dc, brush.get());
    SelectGuard selectPen(dc, lightPen.get());

    if (spec->m_opacity == 255) {
        // For an opaque swatch with a border, Rectangle fills it and frames it in the light pen;
        // the dark pen then redraws the bottom and right edges.
        if (width > 0)
            Rectangle(dc, swatch.left, swatch.top, swatch.right, swatch.bottom);
        else
            FillRect(dc, &swatch, brush.get());
    } else {
        // Cells of the colour blended onto white and onto light grey; the top-left cell is grey.
        const uint32_t pixel = ColorToBgra(logBrush->lbColor, spec->m_opacity);
        uint32_t onWhite = pixel;
        uint32_t onGrey = pixel;
        FlattenPixelOnColor(&onWhite, kCheckerWhite);
        FlattenPixelOnColor(&onGrey, kCheckerGrey);
        LOGBRUSH cellBrush = *logBrush;
        cellBrush.lbColor = BgraToColorref(onWhite);
        GdiObject<HBRUSH> white(CreateBrushIndirect(&cellBrush));
        cellBrush.lbColor = BgraToColorref(onGrey);
        GdiObject<HBRUSH> grey(CreateBrushIndirect(&cellBrush));
        if (white && grey) {
            int row = 0;
            // Cells at the right and bottom edges can run past the swatch, and the clip region
            // selected in PaintXBrushControl cuts them off. For an 18-pixel width, cells start at
            // 0, 4, 8, 12 and 16, and the last is cut at 18.
            for (int y = swatch.top; y < swatch.bottom; y += kCheckerCell, ++row) {
                int column = 0;
                for (int x = swatch.left; x < swatch.right; x += kCheckerCell, ++column) {
                    const RECT cell{x, y, x + kCheckerCell, y + kCheckerCell};
                    FillRect(dc, &cell, (row % 2) == (column % 2) ? grey.get() : white.get());
                }
            }
        }
        if (width > 0) {
            // Draws the light top and left edges; LineTo leaves out its end point.
            MoveToEx(dc, swatch.left, swatch.bottom - 1, nullptr);
            LineTo(dc, swatch.left, swatch.top);
            LineTo(dc, swatch.right, swatch.top);
        }
    }
    if (width > 0) {
        SelectObject(dc, darkPen.get());
        // Draws the dark bottom and right edges, where bottom-1 and right-1 are the last pixel row
        // and column inside the swatch.
        MoveToEx(dc, swatch.left, swatch.bottom - 1, nullptr);
        LineTo(dc, swatch.right - 1, swatch.bottom - 1);
        LineTo(dc, swatch.right - 1, swatch.top);
    }
}

// The parent may change the swatch, replace the record or destroy the window while it is told.
void BuildTipText(HWND window) {
    NotifyParent(window, XBRN_TIPTEXT);
    // Looked up only after the notification, so nothing read before it is used.
    CXBrushControlData* data = BrushData(window);
    if (!data)
        return;
    const CBrushSpec* swatch = data->Swatch();
    const COLORREF color = SwatchColor(swatch);
    int opacity = 255;
    std::string prefix;
    if (swatch) {
        // Screen (1) and inverse (2) kinds show opacity 0. Without the opacity flag the value
        // stays 255 and is not printed.
        if (data->m_showOpacity)
            opacity = swatch->m_kind == 1 || swatch->m_kind == 2 ? 0 : swatch->m_opacity;
        const std::string& tip = data->Item()->m_tooltipText;
        if (tip.empty()) {
            prefix = swatch->m_kind == 1 ? "Screen Color " : swatch->m_kind == 2 ? "Inverse Color " : "";
        } else {
            prefix = tip + " ";
            if (swatch->m_kind == 1)
                prefix += "(SCREEN) ";
            else if (swatch->m_kind == 2)
                prefix += "(INVERSE) ";
        }
    }
    // For example, tooltip "Fore", kind 1 and colour RGB(255, 128, 0), in hexadecimal without
    // opacity, gives "Fore (SCREEN) {R:FF, G:80, B:00}".
    const int red = GetRValue(color);
    const int green = GetGValue(color);
    const int blue = GetBValue(color);
    // Bounded: a long tooltip text is cut, never written past the buffer.
    if (data->m_showOpacity && data->m_hexadecimal)
        std::snprintf(data->m_tipText, kTipTextSize, "%s{R:%.2X, G:%.2X, B:%.2X, O:%.2X}", prefix.c_str(), red,
                      green, blue, opacity);
    else if (data->m_showOpacity)
        std::snprintf(data->m_tipText, kTipTextSize, "%s{R:%d, G:%d, B:%d, O:%d}", prefix.c_str(), red, green, blue,
                      opacity);
    else if (data->m_hexadecimal)
        std::snprintf(data->m_tipText, kTipTextSize, "%s{R:%.2X, G:%.2X, B:%.2X}", prefix.c_str(), red, green, blue);
    else
        std::snprintf(data->m_tipText, kTipTextSize, "%s{R:%d, G:%d, B:%d}", prefix.c_str(), red, green, blue);
}

void RunColorDialog(HWND window) {
    // The custom colours start white on every call and are not kept between dialogs.
    COLORREF custom[16];
    for (COLORREF& c : custom)
        c = RGB(255, 255, 255);
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = window;
    choose.hInstance = reinterpret_cast<HWND>(GetWindowInstance(window));
    choose.rgbResult = SwatchColor(SwatchOf(window));
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    // The dialog is modal, so the window may be gone when it returns. The new colour goes through
    // XBRM_SETCOLOR with wParam 1, which repaints and notifies the parent only if the colour
    // changed.
    if (s_chooseColor && s_chooseColor(&choose) && IsWindow(window))
        SendMessageA(window, XBRM_SETCOLOR, 1, static_cast<LPARAM>(choose.rgbResult));
}

void OnDoubleClick(HWND window, bool left) {
    const CXBrushControlData* data = BrushData(window);
    if (!data)
        return;
    if (left ? data->Item()->m_leftDblClkEdits : data->Item()->m_rightDblClkEdits)
        RunColorDialog(window);
    // The dialog may have destroyed the window. The parent then gets the double-click code and
    // after it the click code, with a fresh check between them because the parent may destroy the
    // window too.
    if (!IsWindow(window))
        return;
    NotifyParent(window, left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK);
    if (IsWindow(window))
        NotifyParent(window, left ? XBRN_LCLICK : XBRN_RCLICK);
}

// A zero wParam changes the swatch without repainting; the result is 1 either way.
LRESULT Repainted(HWND window, WPARAM repaint) {
    if (repaint)
        InvalidateClient(window);
    return 1;
}

LRESULT BrushMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Signed, so positions left of or above a monitor's origin stay negative; only the mouse
    // handlers use them.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    // The tooltip timer is stopped while the record can still be reached, before the shared
    // procedure handles the destruction.
    case WM_DESTROY:
        if (CXBrushControlData* data = BrushData(window))
            data->m_tooltip.StopTimer(window);
        return DefControlProc(window, message, wParam, lParam, &MakeBrushRecord);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (const HDC dc = BeginPaint(window, &paint))
            PaintXBrushControl(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_NOTIFY: {
        if (!BrushData(window))
            return 0;
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->code == TTN_GETDISPINFOA) {
            BuildTipText(window);
            CXBrushControlData* data = BrushData(window);
            // The text points into the record's buffer; if the record went away during the build,
            // an empty string is given instead.
            reinterpret_cast<NMTTDISPINFOA*>(header)->lpszText = data ? data->m_tipText : const_cast<char*>("");
        }
        return 1;
    }
    case WM_NCHITTEST: {
        const LRESULT hit = OnControlNcHitTest(window, x, y);
        // Each hit test lets the tooltip follow the hover, while the hit result itself comes from
        // the shared handler.
        if (CXBrushControlData* data = BrushData(window))
            data->m_tooltip.OnHitTest(window);
        return hit;
    }
    case WM_TIMER:
        if (CXBrushControlData* data = BrushData(window))
            data->m_tooltip.OnTimer(window, wParam, data->m_tooltipEnabled);
        else
            KillTimer(window, wParam); // a timer outliving its record
        return 0;
    case WM_MOUSELEAVE:
        if (CXBrushControlData* data = BrushData(window))
            data->m_tooltip.OnLeave(window);
        return OnControlMouseLeave(window);
    case WM_LBUTTONDOWN:
        OnControlLButtonDown(window, x, y);
        // The shared handler may destroy the window or its record, so both are checked before the
        // click is reported.
        if (IsWindow(window) && BrushData(window))
            NotifyParent(window, XBRN_LCLICK);
        return 0;
    case WM_RBUTTONDOWN:
        OnControlRButtonDown(window, x, y);
        if (IsWindow(window) && BrushData(window))
            NotifyParent(window, XBRN_RCLICK);
        return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(window, true); return 0;
    case WM_RBUTTONDBLCLK: OnDoubleClick(window, false); return 0;
    case XBRM_SETCOLOR: {
        CBrushSpec* swatch = SwatchOf(window);
        const COLORREF color = static_cast<COLORREF>(lParam);
        if (!swatch || SwatchColor(swatch) == color)
            return 0;
        // Setting a colour makes the brush solid, dropping any hatch or pattern. An unchanged
        // colour returns 0 with no repaint or notification.
        swatch->SetLogBrush(color, BS_SOLID, 0);
        InvalidateClient(window);
        if (wParam)
            NotifyParent(window, XBRN_COLORCHANGED);
        return 1;
    }
    case XBRM_GETCOLOR: return static_cast<LRESULT>(SwatchColor(SwatchOf(window)));
    case XBRM_SETLOGBRUSH: {
        CBrushSpec* swatch = SwatchOf(window);
        const auto* logBrush = reinterpret_cast<const LOGBRUSH*>(lParam);
        if (!swatch || !logBrush)
            return 0;
        swatch->SetLogBrush(logBrush);
        return Repainted(window, wParam);
    }
    case XBRM_GETLOGBRUSH: {
        const CBrushSpec* swatch = SwatchOf(window);
        return swatch ? reinterpret_cast<LRESULT>(swatch->GetLogBrush()) : 0;
    }
    case XBRM_SETBRUSH: {
        CBrushSpec* swatch = SwatchOf(window);
        const auto* brush = reinterpret_cast<const CBrushSpec*>(lParam);
        if (!swatch || !brush)
            return 0;
        // Copying a brush onto itself is skipped.
        if (brush != swatch)
            *swatch = *brush;
        return Repainted(window, wParam);
    }
    case XBRM_GETBRUSH: return reinterpret_cast<LRESULT>(SwatchOf(window));
    case XBRM_SETOPACITY: {
        CBrushSpec* swatch = SwatchOf(window);
        if (!swatch)
            return 0;
        // Only the low byte counts: 0x1FF gives 255.
        swatch->m_opacity = static_cast<BYTE>(lParam & 0xFF);
        return Repainted(window, wParam);
    }
    case XBRM_GETOPACITY: {
        const CBrushSpec* swatch = SwatchOf(window);
        // 255 (opaque) when there is no swatch.
        return swatch ? swatch->m_opacity : 255;
    }
    case XBRM_SETTEXTFLAGS: {
        CXBrushControlData* data = BrushData(window);
        if (!data || !data->Swatch())
            return 0;
        // wParam turns the opacity on and lParam the hexadecimal form; both apply from the next
        // tooltip text.
        data->m_showOpacity = wParam != 0;
        data->m_hexadecimal = lParam != 0;
        return 1;
    }
    default: return DefControlProc(window, message, wParam, lParam, &MakeBrushRecord);
    }
}

// Holds the class name and this procedure for the register and unregister functions below.
CClassRegistration s_registration("XBrushControl", XBrushControlProc);

} // namespace

bool RegisterXBrushControlClass() { return s_registration.Register(); }
void UnregisterXBrushControlClass() { s_registration.Unregister(); }

ChooseColorFunction SetXBrushChooseColor(ChooseColorFunction function) {
    const ChooseColorFunction previous = s_chooseColor;
    s_chooseColor = function;
    return previous;
}

LRESULT CALLBACK XBrushControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return 0;
    // No exception leaves the procedure into the system's message dispatch; any exception ends the
    // message with 0.
    try {
        return BrushMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

void PaintXBrushControl(HWND window, HDC dc) {
    CXBrushControlData* data = BrushData(window);
    if (!data || !dc)
        return;
    const CXBrushItem* item = data->Item();
    RECT client{};
    GetClientRect(window, &client);
    RECT swatch{};
    if (const SIZE* size = item->GetSwatchSize()) {
        // A fixed size is centred, then clamped to the top-left corner. A 30x20 client with a
        // 16x16 size gives (7, 2, 23, 18); a client narrower than the swatch puts it at left 0,
        // running past the right edge.
        swatch.left = (client.right - size->cx) / 2;
        swatch.top = (client.bottom - size->cy) / 2;
        if (swatch.left < 0)
            swatch.left = 0;
        if (swatch.top < 0)
            swatch.top = 0;
        swatch.right = swatch.left + size->cx;
        swatch.bottom = swatch.top + size->cy;
    } else if (const RECT* rect = item->GetSwatchRect()) {
        swatch = *rect;
    } else {
        // With neither a size nor a rectangle nothing is painted, not even the item.
        return;
    }
    data->m_swatchRect = swatch;

    GdiObject<HRGN> outside(CreateRectRgnIndirect(&client));
    GdiObject<HRGN> inside(CreateRectRgnIndirect(&swatch));
    if (!outside || !inside)
        return;
    // The item paints only outside the swatch and the swatch only inside it, so neither covers the
    // other and the swatch's edge cells are cut to its rectangle.
    CombineRgn(outside.get(), outside.get(), inside.get(), RGN_DIFF);
    // Created before the clip regions are selected, so its destructor puts back the context's own
    // clipping on return.
    const ClipRestore restore(dc);
    SelectClipRgn(dc, outside.get());
    PaintControlItem(window, dc);
    SelectClipRgn(dc, inside.get());
    PaintSwatch(dc, item, swatch);
}
