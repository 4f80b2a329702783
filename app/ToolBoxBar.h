// The bars of the main frame's two tool boxes ("Drawing Tools" and "Color"): a dockable toolbar whose
// middle button is the place of the box's control, painted on a light blue-grey.
#pragma once

#include "framework/ControlBars.h"

class CToolBoxBar : public CToolBar {
  public:
    CToolBoxBar();
    ~CToolBoxBar() override;

    // Background of the controls on the box; null when it could not be made.
    HBRUSH GetBackgroundBrush() const { return m_brush; }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    HBRUSH m_brush = nullptr;
};
