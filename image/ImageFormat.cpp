/*
 * Keeps one image's packed DIB block in moveable global memory, locked for as long as the object
 * holds it, with the header, colour-bits and mask pointers all pointing into that one block. Reset
 * sets every field to its default without freeing anything, while Free unlocks and releases the
 * block and clears only the pointers. CopyFrom gives the copy a block of its own and derives its
 * pointers again inside it. Each constructor calls Reset before anything else, so the first Free
 * reached through CopyFrom sees null pointers and not indeterminate ones.
 */
#include "image/ImageFormat.h"

#include "image/DibLayout.h"

#include <cstring>

CImageFormat::CImageFormat() { Reset(); }

CImageFormat::CImageFormat(const CImageFormat& other) {
    Reset();
    CopyFrom(&other);
}

CImageFormat::CImageFormat(const CImageFormat* other) {
    Reset();
    if (other)
        CopyFrom(other);
}

CImageFormat::~CImageFormat() { Free(); }

CImageFormat& CImageFormat::operator=(const CImageFormat& other) {
    if (this != &other)
        CopyFrom(&other);
    return *this;
}

void CImageFormat::Reset() {
    m_width = 0;
    m_height = 0;
    m_colorCount = 0;
    // Reset leaves the bit count at 1 while every other number becomes 0; the resource readers set
    // it to 0 themselves when they start a format.
    m_bitCount = 1;
    m_hotSpotX = 0;
    m_hotSpotY = 0;
    m_blockSize = 0;
    m_block = nullptr;
    // Reset drops the pointers without freeing them, so it is only for a fresh object or one that
    // has just been freed; on a held block the block would leak.
    m_header = nullptr;
    m_colorBits = nullptr;
    m_mask = nullptr;
}

void CImageFormat::Free() {
    if (m_block) {
        // The header pointer is set only after a successful lock, so the unlock here matches the
        // lock taken in AllocateBlock or AttachBlock.
        if (m_header)
            GlobalUnlock(m_block);
        GlobalFree(m_block);
    }
    // Width, height, counts, hot spot and m_blockSize survive Free; only the block and the
    // pointers into it are cleared.
    m_block = nullptr;
    m_header = nullptr;
    m_colorBits = nullptr;
    m_mask = nullptr;
}

void CImageFormat::CopyFrom(const CImageFormat* source) {
    if (source == this)
        return;
    Free();
    if (!source)
        return;
    m_width = source->m_width;
    m_height = source->m_height;
    m_colorCount = source->m_colorCount;
    m_bitCount = source->m_bitCount;
    m_hotSpotX = source->m_hotSpotX;
    m_hotSpotY = source->m_hotSpotY;
    m_blockSize = source->m_blockSize;
    // A source without a block still passes on its sizes and m_blockSize, so the copy reports that
    // size while HasBlock is false.
    if (!source->m_header || source->m_blockSize == 0)
        return;
    if (!AllocateBlock(source->m_blockSize))
        return;
    std::memcpy(m_header, source->m_header, m_blockSize);
    // The source's pointers lead into the source's own block, so each one is derived again inside
    // the new copy. Each is set only when the source had it, which keeps a maskless bitmap
    // maskless.
    if (source->m_colorBits)
        m_colorBits = GetDibXorBits(m_header);
    if (source->m_mask)
        m_mask = GetDibAndMask(m_header);
}

bool CImageFormat::AllocateBlock(DWORD size) {
    Free();
    // The size is recorded even when allocation fails; a request of 0 gives false with m_blockSize
    // 0 and no block.
    m_blockSize = size;
    if (size == 0)
        return false;
    // A moveable block has no usable address until it is locked, so the lock follows at once; the
    // zero fill clears any bytes the caller does not overwrite.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return false;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return false;
    }
    m_block = block;
    m_header = static_cast<BITMAPINFOHEADER*>(p);
    return true;
}

bool CImageFormat::AttachBlock(HGLOBAL block, DWORD size, bool hasMask) {
    Free();
    m_blockSize = size;
    if (!block)
        return false;
    void* p = GlobalLock(block);
    if (!p) {
        // Ownership was taken on entry, so a block that cannot be locked is freed here rather than
        // handed back.
        GlobalFree(block);
        return false;
    }
    m_block = block;
    m_header = static_cast<BITMAPINFOHEADER*>(p);
    UpdatePointers(hasMask);
    return true;
}

void CImageFormat::UpdatePointers(bool hasMask) {
    m_colorBits = m_header ? GetDibXorBits(m_header) : nullptr;
    m_mask = m_header && hasMask ? GetDibAndMask(m_header) : nullptr;
}
