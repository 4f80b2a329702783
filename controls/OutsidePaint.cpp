/*
 * Builds a clip region of the client area with a hole cut for each visible direct child, paints
 * the control's item through it, then gives the device context back its previous clip.
 */
#include "controls/OutsidePaint.h"

#include "controls/ContainerLayout.h"
#include "controls/ControlCore.h"
#include "image/GdiHolders.h"

namespace {

struct CHoleParam {
    HWND window;
    HRGN region;
};

BOOL CALLBACK CutChild(HWND child, LPARAM lParam) {
    const auto* param = reinterpret_cast<const CHoleParam*>(lParam);
    // The enumeration reaches grandchildren too; only the own children cover the control.
    if (GetParent(child) != param->window || !IsWindowVisible(child))
        return TRUE;
    RECT rect{};
    // The child's rectangle comes in the window's client coordinates, the same space as the region
    // being cut.
    if (GetChildRectInParent(param->window, child, &rect)) {
        GdiObject<HRGN> hole(CreateRectRgnIndirect(&rect));
        if (hole)
            CombineRgn(param->region, param->region, hole.get(), RGN_DIFF);
    }
    return TRUE;
}

} // namespace

void PaintControlOutsideChildren(HWND window, HDC dc) {
    if (!window || !dc)
        return;
    RECT client{};
    GetClientRect(window, &client);
    GdiObject<HRGN> region(CreateRectRgnIndirect(&client));
    if (!region)
        return;
    CHoleParam param{window, region.get()};
    EnumChildWindows(window, CutChild, reinterpret_cast<LPARAM>(&param));
    GdiObject<HRGN> saved(CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn answers 1 only when the context already had a clip region; otherwise null is
    // selected afterwards, which removes the clip again.
    const bool hadClip = saved && GetClipRgn(dc, saved.get()) == 1;
    SelectClipRgn(dc, region.get());
    PaintControlItem(window, dc);
    SelectClipRgn(dc, hadClip ? saved.get() : nullptr);
}
