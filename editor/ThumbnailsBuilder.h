// Fills the description of the thumbnail strip ("XThumbnailsControl") and its cell template: a 95 x 73 cell
// with a 48 x 48 picture of the format above its caption, coloured by visual state.
#pragma once

#include "controls/ControlItems.h"

// Both layouts carry nothing: the builders take them as markers only.
class CThumbnailsLayout {};
class CThumbnailCellLayout {};

// Nothing for a null argument.
void BuildThumbnailsPanel(CXThumbnailsItem* strip, const CThumbnailsLayout* layout);
void BuildThumbnailItems(CContainerItem* cell, const CThumbnailCellLayout* layout);
