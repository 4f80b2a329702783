// The bars of the main frame's two tool boxes ("Drawing Tools" and "Color"): a dockable toolbar whose
// middle button is the place of the box's control, painted on a light blue-grey.
#pragma once

#include "framework/ControlBars.h"
#include "image/GdiHolders.h"

// The light blue-grey both kinds of box paint their controls on; null when the brush is missing.
LRESULT BoxControlColor(UINT message, HBRUSH brush);

class CToolBoxBar : public CToolBar {
  public:
    CToolBoxBar();

    // Background of the controls on the box; null when it could not be made.
    HBRUSH GetBackgroundBrush() const { return m_brush.get(); }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    GdiObject<HBRUSH> m_brush;
};

// A bar that could hold both box controls one below the other, painted like the boxes. The main frame keeps
// one without a window.
class CCvDialogBar : public CControlBar {
  public:
    CCvDialogBar();

    HBRUSH GetBackgroundBrush() const { return m_brush.get(); }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    GdiObject<HBRUSH> m_brush;
};
