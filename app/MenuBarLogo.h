// A picture at the right end of a frame's menu row, painted over the non-client area after the system has
// drawn it. A left click on the picture opens the web page; the pointer over it is a hand.
#pragma once

#include "image/GdiHolders.h"

#include <windows.h>

class CMenuBarLogo {
  public:
    CMenuBarLogo() = default;
    CMenuBarLogo(const CMenuBarLogo&) = delete;
    CMenuBarLogo& operator=(const CMenuBarLogo&) = delete;

    // Loads the picture with its black as the button text and its white as the button face; false when the
    // picture cannot be loaded. The separator is an etched line before the picture; the hover frame a raised
    // edge around it while the pointer is on it.
    bool Create(HWND frame, HINSTANCE module, UINT bitmapId, int width, int height, bool separator, bool hoverFrame);
    bool IsCreated() const { return static_cast<bool>(m_bitmap); }

    // The picture's place in the frame's window coordinates: at the right end of the row of the first menu
    // item. Empty without a picture or a menu, and where a menu item would lie under it.
    RECT GetLogoRect() const;
    // Draws over what the system painted; after WM_NCPAINT and WM_NCACTIVATE.
    void Paint();
    // Follows the pointer over the menu row, the caption and the left border for the hover frame.
    void OnNcMouseMove(UINT hitTest, POINT screen);
    // True when the click was on the picture and opened the web page.
    bool OnNcLButtonDown(POINT screen);
    // True when the pointer is on the picture and was given the hand.
    bool OnSetCursor();

  private:
    bool Contains(POINT screen) const;

    HWND m_frame = nullptr;
    GdiObject<HBITMAP> m_bitmap;
    int m_width = 0;
    int m_height = 0;
    bool m_separator = false;
    bool m_hoverFrame = false;
    bool m_hover = false;
};
