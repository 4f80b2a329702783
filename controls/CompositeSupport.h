// Helpers shared by the composite controls (slider, colour editor, colour box): controls made of child
// windows that they bind by id and class.
#pragma once

#include "controls/ContainerItem.h"
#include "controls/ControlCore.h"

#include <string>

// The direct child window with this id when its class is `className`, else null.
HWND FindBoundChild(HWND parent, int id, const char* className);

// The standard child windows (edit, trackbar ...) keep a pointer to their description in their user data.
// When a composite's record is replaced or deleted those descriptions go with it: point the children at
// the new record's descriptions, or at nothing.
void RebindStandardChildren(HWND window, const CContainerItem* item);
void UnbindStandardChildren(HWND window, const CContainerItem* item);

// The destroy, set-item and paint handling every composite shares: its standard children follow its record
// (see above) and it paints around them. True when `message` is one of these; `result` then holds the answer.
bool CompositeRecordMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlRecordMaker make,
                            LRESULT* result);

// The description's background and border, with every visible direct child clipped away.
void PaintAroundChildren(HWND window, HDC dc);

// A font made from `font`, or the stock GUI font when there is none; `owned` receives what must be deleted.
HFONT MakeControlFont(const LOGFONTA* font, HFONT* owned);

// At most `limit` characters of a window's text.
std::string GetWindowTextUpTo(HWND window, int limit);

// The width, in the window's font, of the widest of `characters` (0 when there is no device context).
int WidestCharacter(HWND window, const char* characters);

// How many pixels an edit box's text area lacks to hold `width` pixels of text and the caret after it
// (0 or less when it holds them); an edit box that does not scroll refuses a character that does not fit.
int EditTextShortfall(HWND edit, int width);
