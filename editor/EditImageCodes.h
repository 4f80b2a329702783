// Notification codes of "XEditImageControl", apart so that its children (the thumbnail strip) can follow
// them without the editor's whole interface.
#pragma once

// Notification codes the editor sends to its parent (XEIMN_UNDOSTEP only to its own children).
enum EditImageControlNotification : int {
    XEIMN_SIZECHANGED = -1021,
    XEIMN_PIXELSCHANGED = -1022,
    XEIMN_CANVASRESIZED = -1023,
    XEIMN_UNDOSTEP = -1024,
    XEIMN_PASTEASK1 = -1025,
    XEIMN_PASTEASK2 = -1026,
    XEIMN_ASK2 = -1027,
    XEIMN_THUMBPOINT = -1028,
};
