// Notification codes of "XEditImageControl", apart from the editor's whole interface.
#pragma once

// The canvas changes it passes on to its parent and its children (XEIMN_UNDOSTEP only to its children).
#include "controls/CanvasMessages.h"

// Questions to its parent.
enum EditImageControlNotification : int {
    XEIMN_PASTEASK1 = -1025,
    XEIMN_PASTEASK2 = -1026,
    XEIMN_ASK2 = -1027,
    XEIMN_THUMBPOINT = -1028,
};
