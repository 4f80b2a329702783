// The request records of the editor's loads.
#pragma once

#include "editor/ImageControl.h"
#include "image/MultiImage.h"

// Asks the editor to load an image resource out of a module; owned by the sender, filled before the send
// returns.
class CResourceLoadRequest {
public:
    CResourceLoadRequest() = default;

    CImageSource m_source;
    int32_t m_formatNumber; // 1-based; the sender sets it
    CImageIoResult m_result;
};
