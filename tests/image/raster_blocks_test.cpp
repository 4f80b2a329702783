/*
 * Checks the raster engine's fills, transparency test, rectangle blits and recolouring on 32-bit
 * formats, and its transfers between formats and memory DCs. The helpers reach the storage rows
 * directly through m_colorBits, so the expected values do not rely on the engine's own row
 * mapping. MakeNumbered32 stores pixel (x, y) in the row its row order calls for, so the tests
 * compare visual positions in both orders. The DC tests compare the process GDI object count
 * before and after to catch leaks.
 */
#include "image/RasterEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// The fields are assigned as given, so swapped sides reach the engine unordered.
RECT MakeRect(int left, int top, int right, int bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

// The count of GDI objects the process holds; the DC tests compare it before and after.
DWORD GdiObjectCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

// Storage row s of a 32-bit format, addressed without the engine.
uint32_t* Stored32(CImageFormat* f, int s) { return reinterpret_cast<uint32_t*>(f->m_colorBits) + s * f->m_width; }

// Alpha 0xA0 with y * 16 + x below it, distinct while x < 16; for example (3, 2) is 0xA0000023.
uint32_t Numbered(int x, int y) { return 0xA0000000u + static_cast<uint32_t>(y * 16 + x); }

// A 32-bit format whose pixel (x, y) is Numbered(x, y), stored the way its row order says.
FormatPtr MakeNumbered32(int width, int height, bool topDown) {
    // The format is created bottom-up, and negating biHeight afterwards makes it top-down.
    FormatPtr f(CreateImageFormat(width, height, 32, false));
    if (topDown)
        f->m_header->biHeight = -height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Stored32(f.get(), topDown ? y : height - 1 - y)[x] = Numbered(x, y);
    return f;
}

// Pixel (x, y) of a 32-bit format, addressed without the engine.
uint32_t At(CImageFormat* f, int x, int y) {
    const bool topDown = f->m_header->biHeight < 0;
    return Stored32(f, topDown ? y : f->m_height - 1 - y)[x];
}

// --- Fills -----------------------------------------------------------------------------------------

TEST(RasterFill, FillImageAndAlphaAndTransparentValue) {
    FormatPtr f(CreateImageFormat(3, 2, 32, false));
    EXPECT_TRUE(FillImage(f.get(), 0x80112233u));
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0x80112233u, Stored32(f.get(), s)[x]);

    // Only alpha changes: 0x80112233 becomes 0x00112233.
    EXPECT_TRUE(SetAlphaAll(f.get(), 0x00));
    EXPECT_EQ(0x00112233u, Stored32(f.get(), 1)[2]);
    Stored32(f.get(), 0)[0] = 0x01445566u;
    // Only pixels with alpha 0 take the whole new value, so 0x01445566 stays.
    EXPECT_TRUE(SetTransparentPixelValue(f.get(), 0x00FFFFFFu));
    EXPECT_EQ(0x00FFFFFFu, Stored32(f.get(), 1)[2]);
    EXPECT_EQ(0x01445566u, Stored32(f.get(), 0)[0]) << "alpha 1 is not transparent";

    FormatPtr eight(CreateImageFormat(3, 2, 8, false));
    EXPECT_FALSE(FillImage(eight.get(), 1));
    EXPECT_FALSE(SetAlphaAll(eight.get(), 1));
    EXPECT_FALSE(SetTransparentPixelValue(eight.get(), 1));
    EXPECT_FALSE(FillImage(nullptr, 1));
    // The refused fill on the 8-bit format left its first byte as it was created.
    EXPECT_EQ(0, eight->m_colorBits[0]);
}

TEST(RasterFill, FillImageRectFillsTheClippedRectangleInBothRowOrders) {
    for (bool topDown : {false, true}) {
        FormatPtr f = MakeNumbered32(4, 3, topDown);
        const RECT r = MakeRect(5, -1, 2, 1); // sides swapped, clipped to columns 2-3 of row 0
        // In both row orders the filled pixels must be at visual row 0, so the engine maps rows by
        // visual position.
        EXPECT_TRUE(FillImageRect(f.get(), &r, 0xFF00FF00u));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool inside = y == 0 && x >= 2;
                EXPECT_EQ(inside ? 0xFF00FF00u : Numbered(x, y), At(f.get(), x, y))
                    << (topDown ? "top-down " : "bottom-up ") << x << "," << y;
            }
    }

    FormatPtr f = MakeNumbered32(4, 3, false);
    const RECT outside = MakeRect(4, 0, 8, 3);
    // Column 4 is past the 4-wide image, so nothing overlaps, the call fails and no pixel changes.
    EXPECT_FALSE(FillImageRect(f.get(), &outside, 0u));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Numbered(x, y), At(f.get(), x, y));
    EXPECT_FALSE(FillImageRect(f.get(), nullptr, 0u));
}

TEST(RasterFill, IsFullyTransparentWantsAlphaZeroEverywhereAndSomeVariety) {
    struct Case {
        const char* name;
        uint32_t pixels[4];
        bool expected;
    };
    // All alpha 0 is not enough. A format whose pixels are all one value is not counted as
    // transparent, and alpha 1 on the last pixel is enough to make the answer false.
    const Case cases[] = {
        {"all zero", {0, 0, 0, 0}, false},
        {"all inverse", {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF}, false},
        {"alpha zero, two colours", {0, 0x00123456, 0, 0}, true},
        {"first pixel opaque", {0xFF000000, 0x00123456, 0, 0}, false},
        {"last pixel nearly transparent", {0, 0x00123456, 0, 0x01000000}, false},
    };
    for (const Case& c : cases) {
        FormatPtr f(CreateImageFormat(2, 2, 32, false));
        // The 16 bytes fill both rows, because a 2-pixel 32-bit row has no padding.
        std::memcpy(f->m_colorBits, c.pixels, sizeof(c.pixels));
        EXPECT_EQ(c.expected, IsFullyTransparent(f.get())) << c.name;
    }
    FormatPtr eight(CreateImageFormat(2, 2, 8, false));
    eight->m_colorBits[1] = 1;
    // An 8-bit format is never called transparent.
    EXPECT_FALSE(IsFullyTransparent(eight.get()));
    EXPECT_FALSE(IsFullyTransparent(nullptr));
}

// --- Rectangle copies ------------------------------------------------------------------------------

TEST(RasterBlit, CopiesToTheSameVisualPositionsAcrossRowOrders) {
    FormatPtr source = MakeNumbered32(4, 3, false);
    FormatPtr dest(CreateImageFormat(5, 4, 32, false));
    dest->m_header->biHeight = -4;
    const RECT r = MakeRect(1, 1, 4, 3);
    // The source origin (0, 1) lines up with the rectangle's corner (1, 1), so destination (x, y)
    // reads source (x - 1, y). The source is bottom-up and the destination top-down.
    ASSERT_TRUE(BlitImageRect(dest.get(), &r, source.get(), 0, 1));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            // Pixels outside the rectangle keep the zero a new format starts with.
            EXPECT_EQ(inside ? Numbered(x - 1, y) : 0u, At(dest.get(), x, y)) << x << "," << y;
        }
}

TEST(RasterBlit, NegativeSourceOriginShrinksTheDestinationFromLeftAndTop) {
    FormatPtr source = MakeNumbered32(3, 3, true);
    FormatPtr dest(CreateImageFormat(4, 4, 32, false));
    const RECT r = MakeRect(0, 0, 4, 4);
    // Destination (x, y) would read source (x - 1, y - 2). Columns and rows that would read below
    // zero are dropped, so only x >= 1 and y >= 2 are written.
    ASSERT_TRUE(BlitImageRect(dest.get(), &r, source.get(), -1, -2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && y >= 2;
            EXPECT_EQ(inside ? Numbered(x - 1, y - 2) : 0u, At(dest.get(), x, y)) << x << "," << y;
        }
}

// Within one image a copy must read each source row before it is overwritten, in either direction.
TEST(RasterBlit, OverlappingCopyWithinOneImage) {
    for (bool topDown : {false, true}) {
        for (int shift : {1, -1}) {
            FormatPtr f = MakeNumbered32(3, 4, topDown);
            // With shift 1, rows 0 to 2 move down onto rows 1 to 3. With shift -1, rows 1 to 3
            // move up onto rows 0 to 2. Either way, each destination row is a source row not yet
            // written.
            const RECT r = MakeRect(0, shift > 0 ? 1 : 0, 3, shift > 0 ? 4 : 3);
            ASSERT_TRUE(BlitImageRect(f.get(), &r, f.get(), 0, shift > 0 ? 0 : 1));
            for (int y = 0; y < 4; ++y) {
                const bool moved = shift > 0 ? y >= 1 : y < 3;
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(moved ? Numbered(x, y - shift) : Numbered(x, y), At(f.get(), x, y))
                        << (topDown ? "top-down" : "bottom-up") << " shift " << shift << " at " << x << "," << y;
            }
        }
    }
}

TEST(RasterBlit, RefusesOtherDepthsAndDisjointRectangles) {
    FormatPtr source = MakeNumbered32(3, 3, false);
    FormatPtr dest(CreateImageFormat(3, 3, 32, false));
    FormatPtr eight(CreateImageFormat(3, 3, 8, false));
    const RECT r = MakeRect(0, 0, 3, 3);
    EXPECT_FALSE(BlitImageRect(eight.get(), &r, source.get(), 0, 0));
    EXPECT_FALSE(BlitImageRect(dest.get(), &r, eight.get(), 0, 0));
    // Origin (3, 0) starts the source read past its 3-pixel width, so nothing can be copied.
    EXPECT_FALSE(BlitImageRect(dest.get(), &r, source.get(), 3, 0));
    EXPECT_FALSE(BlitImageRect(dest.get(), nullptr, source.get(), 0, 0));
    EXPECT_FALSE(BlitImageRect(dest.get(), &r, nullptr, 0, 0));
    // No refused call wrote to the destination.
    EXPECT_EQ(0u, At(dest.get(), 0, 0));
}

TEST(RasterRecolor, NonZeroPixelsTakeTheColourWithTheirRedByteAsAlpha) {
    FormatPtr coverage(CreateImageFormat(3, 1, 32, false));
    Stored32(coverage.get(), 0)[0] = 0x00808080u;
    Stored32(coverage.get(), 0)[1] = 0;
    Stored32(coverage.get(), 0)[2] = 0xFF000000u; // not 0: its red byte 0 gives alpha 0
    // Each non-zero pixel takes the colour 0x123456 with its red byte (bits 16-23) as alpha, so
    // 0x00808080 becomes 0x80123456. The result is a new format.
    FormatPtr result(RecolorNonZeroPixels(coverage.get(), RGB(0x12, 0x34, 0x56)));
    ASSERT_TRUE(result);
    EXPECT_EQ(0x80123456u, Stored32(result.get(), 0)[0]);
    EXPECT_EQ(0u, Stored32(result.get(), 0)[1]);
    EXPECT_EQ(0x00123456u, Stored32(result.get(), 0)[2]);
    EXPECT_EQ(0x00808080u, Stored32(coverage.get(), 0)[0]) << "the coverage image stays";

    FormatPtr eight(CreateImageFormat(3, 1, 8, false));
    // Only 32-bit coverage images are recoloured, and null gives null.
    EXPECT_EQ(nullptr, RecolorNonZeroPixels(eight.get(), 0));
    EXPECT_EQ(nullptr, RecolorNonZeroPixels(nullptr, 0));
}

// --- Device-context transfer -----------------------------------------------------------------------

// A memory DC with a 32-bit bottom-up DIB section selected; frees all on destruction.
class DibSectionDc {
public:
    // A positive biHeight makes the section bottom-up. m_old is set only when both the DC and the
    // bitmap exist, and Ok and the destructor rely on that.
    DibSectionDc(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        if (m_dc && m_bitmap)
            m_old = SelectObject(m_dc, m_bitmap);
    }
    // The old object is selected back first because GDI does not delete a bitmap that is still
    // selected into a DC.
    ~DibSectionDc() {
        if (m_old)
            SelectObject(m_dc, m_old);
        if (m_bitmap)
            DeleteObject(m_bitmap);
        if (m_dc)
            DeleteDC(m_dc);
    }
    // A copy would select and delete the same handles twice.
    DibSectionDc(const DibSectionDc&) = delete;
    DibSectionDc& operator=(const DibSectionDc&) = delete;

    // True only when the bitmap is selected and its bits can be reached.
    bool Ok() const { return m_old != nullptr && m_bits != nullptr; }
    HDC Dc() const { return m_dc; }
    // Pixel (x, y) in visual coordinates; the section is bottom-up.
    uint32_t& At(int x, int y) { return m_bits[(m_height - 1 - y) * m_width + x]; }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

TEST(RasterDc, ImageFormatFromDcBitsReadsTheSelectedBitmap) {
    const DWORD before = GdiObjectCount();
    {
        DibSectionDc target(3, 2);
        ASSERT_TRUE(target.Ok());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                target.At(x, y) = 0x00102030u + static_cast<uint32_t>(y * 16 + x);
        // Lets GDI finish any batched work before it reads the bits written through the pointer.
        GdiFlush();

        // A new 3 x 2 bottom-up format is built from the bitmap selected in the DC, with a 40-byte
        // header and no mask.
        FormatPtr f(ImageFormatFromDcBits(target.Dc(), 32));
        ASSERT_TRUE(f);
        EXPECT_EQ(3, f->m_width);
        EXPECT_EQ(2, f->m_height);
        EXPECT_EQ(2, f->m_header->biHeight);
        EXPECT_EQ(40u, f->m_header->biSize);
        EXPECT_EQ(nullptr, f->m_mask);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(0x00102030u + static_cast<uint32_t>(y * 16 + x), GetPixel32(f.get(), x, y) & 0x00FFFFFFu)
                    << x << "," << y;

        // 8 bits: GDI fills the colour table, and the layout stays that of a 40-byte header with 256 entries.
        FormatPtr eight(ImageFormatFromDcBits(target.Dc(), 8));
        ASSERT_TRUE(eight);
        // biClrUsed stays 0, yet the colour bits start after a full 256-entry table of 4 bytes
        // each.
        EXPECT_EQ(0u, eight->m_header->biClrUsed);
        EXPECT_EQ(reinterpret_cast<BYTE*>(eight->m_header) + 40 + 1024, eight->m_colorBits);
    }
    {
        HDC fresh = CreateCompatibleDC(nullptr);
        ASSERT_NE(nullptr, fresh);
        // A new DC holds only its default bitmap, and the call returns null for it.
        EXPECT_EQ(nullptr, ImageFormatFromDcBits(fresh, 32)) << "a DC without a bitmap of its own";
        DeleteDC(fresh);
    }
    EXPECT_EQ(nullptr, ImageFormatFromDcBits(nullptr, 32));
    // Every GDI object made in the blocks above was freed.
    EXPECT_EQ(before, GdiObjectCount());
}

TEST(RasterDc, ShowImageInDcWritesOnlyTheColourRowsInTheFormatsPalette) {
    const DWORD before = GdiObjectCount();
    {
        DibSectionDc target(4, 2);
        ASSERT_TRUE(target.Ok());
        // An 8-bit icon image: bottom-up colour rows, then mask rows that must never be shown.
        FormatPtr icon(CreateImageFormat(4, 2, 8, true));
        // The colour table follows the 40-byte header. RGBQUAD is ordered blue, green, red,
        // reserved.
        RGBQUAD* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(icon->m_header) + 40);
        table[1] = {0x00, 0x00, 0xFF, 0}; // red
        table[2] = {0x00, 0xFF, 0x00, 0}; // green
        BYTE* rows = icon->m_colorBits;
        std::memset(rows, 2, 4);          // storage row 0: visual row 1, green
        std::memset(rows + 4, 1, 4);      // storage row 1: visual row 0, red
        // The mask is filled with all bits set, so any mask row drawn would show up in the target.
        std::memset(icon->m_mask, 0xFF, 8);
        ASSERT_TRUE(ShowImageInDc(target.Dc(), icon.get()));
        GdiFlush();
        for (int x = 0; x < 4; ++x) {
            // Visual row 0 comes from storage row 1 (red), with red in bits 16-23 of the section's
            // pixels.
            EXPECT_EQ(0x00FF0000u, target.At(x, 0) & 0x00FFFFFFu) << x;
            EXPECT_EQ(0x0000FF00u, target.At(x, 1) & 0x00FFFFFFu) << x;
        }

        // A top-down 32-bit format without a mask shows the right way up.
        FormatPtr topDown = MakeNumbered32(4, 2, true);
        // Every pixel of the earlier icon is redrawn, so the checks below see only this image.
        ASSERT_TRUE(ShowImageInDc(target.Dc(), topDown.get()));
        GdiFlush();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Numbered(x, y) & 0x00FFFFFFu, target.At(x, y) & 0x00FFFFFFu) << x << "," << y;

        // A null format or a null DC is refused.
        EXPECT_FALSE(ShowImageInDc(target.Dc(), nullptr));
        EXPECT_FALSE(ShowImageInDc(nullptr, topDown.get()));
    }
    // The counts must match, so nothing made in the block leaked.
    EXPECT_EQ(before, GdiObjectCount());
}

} // namespace
