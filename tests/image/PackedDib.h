// Test-side packed DIBs built by hand: a 40-byte header, `tableEntries` colour-table entries and the
// rows, in one 4-byte-aligned buffer.
#pragma once

#include "image/WinApi.h"

#include <cstring>
#include <vector>

class PackedDib {
public:
    // biClrUsed is set to `clrUsed`; the table has `tableEntries` entries (the layout a reader derives
    // from biClrUsed, or from the depth when it is 0).
    PackedDib(int width, int height, int bitCount, int tableEntries, DWORD clrUsed = 0) : m_tableEntries(tableEntries) {
        const int absHeight = height < 0 ? -height : height;
        m_rowBytes = (bitCount * width + 31) / 32 * 4;
        const size_t bytes = 40 + 4 * static_cast<size_t>(tableEntries) + static_cast<size_t>(m_rowBytes) * absHeight;
        m_storage.assign((bytes + 3) / 4, 0);
        BITMAPINFOHEADER* h = Header();
        h->biSize = 40;
        h->biWidth = width;
        h->biHeight = height;
        h->biPlanes = 1;
        h->biBitCount = static_cast<WORD>(bitCount);
        h->biClrUsed = clrUsed;
    }

    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(m_storage.data()); }
    RGBQUAD* Table() { return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(m_storage.data()) + 40); }
    BYTE* Row(int y) { return reinterpret_cast<BYTE*>(Table() + m_tableEntries) + static_cast<size_t>(y) * m_rowBytes; }
    int RowBytes() const { return m_rowBytes; }

    void SetColor(int index, BYTE red, BYTE green, BYTE blue, BYTE reserved = 0) {
        RGBQUAD& q = Table()[index];
        q.rgbRed = red;
        q.rgbGreen = green;
        q.rgbBlue = blue;
        q.rgbReserved = reserved;
    }

    void SetPixel32(int x, int y, uint32_t pixel) { std::memcpy(Row(y) + 4 * x, &pixel, 4); }

private:
    std::vector<uint32_t> m_storage;
    int m_tableEntries;
    int m_rowBytes = 0;
};
