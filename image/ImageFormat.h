// One image of one size and colour depth, owning its packed DIB block in global memory.
#pragma once

#include "image/WinApi.h"

class CImageFormat {
public:
    CImageFormat();
    CImageFormat(const CImageFormat& other);
    explicit CImageFormat(const CImageFormat* other);
    ~CImageFormat();
    CImageFormat& operator=(const CImageFormat& other);

    void Free();
    void Reset();
    void CopyFrom(const CImageFormat* source);

    // Takes ownership of a moveable global block holding a packed DIB of `size` bytes; locks it and
    // derives the pointers (the mask pointer only when `hasMask`). False, with the block freed, when it
    // cannot be locked. The caller sets width, height and counts.
    bool AttachBlock(HGLOBAL block, DWORD size, bool hasMask);
    // Allocates a zeroed block of `size` bytes, locked, with only the header pointer set.
    bool AllocateBlock(DWORD size);
    // Re-derives the colour-bits and mask pointers from the header.
    void UpdatePointers(bool hasMask);

    bool HasBlock() const { return m_header != nullptr; }

    int32_t m_width;
    int32_t m_height;
    int16_t m_colorCount;
    uint16_t m_bitCount;
    int16_t m_hotSpotX;
    int16_t m_hotSpotY;
    DWORD m_blockSize;
    HGLOBAL m_block;
    BITMAPINFOHEADER* m_header;
    BYTE* m_colorBits;
    BYTE* m_mask;
};
