// Owners of the GDI objects, device contexts and global-block locks the codec library makes for a while.
#pragma once

#include "codec/CodecImage.h"

#include <cstring>

namespace codec_gdi {

// A memory device context, deleted on scope exit.
class MemoryDc {
public:
    explicit MemoryDc(HDC compatibleWith) : m_dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDc()
    {
        if (m_dc)
            DeleteDC(m_dc);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// The screen's device context, released on scope exit.
class ScreenDc {
public:
    ScreenDc() : m_dc(GetDC(nullptr)) {}
    ~ScreenDc()
    {
        if (m_dc)
            ReleaseDC(nullptr, m_dc);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// A GDI object (bitmap, font, region), deleted on scope exit unless released.
template <class Handle>
class GdiObject {
public:
    explicit GdiObject(Handle object = nullptr) : m_object(object) {}
    ~GdiObject() { reset(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    Handle get() const { return m_object; }
    void reset(Handle object = nullptr)
    {
        if (m_object)
            DeleteObject(m_object);
        m_object = object;
    }
    Handle release()
    {
        Handle object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    Handle m_object;
};

// Selects an object into a DC and selects the previous one back on scope exit.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~Selection()
    {
        if (m_old && m_old != HGDI_ERROR)
            SelectObject(m_dc, m_old);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    bool ok() const { return m_old && m_old != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// A lock of a global block, undone on scope exit.
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL block) : m_block(block), m_bytes(block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr) {}
    ~GlobalLockGuard()
    {
        if (m_bytes)
            GlobalUnlock(m_block);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    BYTE* get() const { return m_bytes; }

private:
    HGLOBAL m_block;
    BYTE* m_bytes;
};

// A bottom-up 24-bit DIB section of width x height, its bits zeroed; null bitmap on failure.
inline HBITMAP CreateSection24(HDC dc, int width, int height, BYTE** bits, uint32_t* stride)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!section || !memory) {
        if (section)
            DeleteObject(section);
        return nullptr;
    }
    *stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    *bits = static_cast<BYTE*>(memory);
    std::memset(memory, 0, static_cast<size_t>(*stride) * static_cast<size_t>(height));
    return section;
}

} // namespace codec_gdi
