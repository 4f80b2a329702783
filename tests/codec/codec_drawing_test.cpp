// The image object against real GDI: global blocks and bitmap handles in both directions, icons, drawing
// and stretching into memory DCs, tiling, and text rendered into the pixels. Every GDI object and DC the
// code makes is checked on its own afterwards.
#include "codec/CodecDrawing.h"

#include "tests/codec/CodecAllocHook.h"
#include "tests/codec/CodecTestUtil.h"
#include "tests/image/GdiTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tracker of the image tests does not watch these makers; they are routed through it here.
HBITMAP WINAPI HookCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                    DWORD offset)
{
    // The static local is set up on the first call only; later calls reuse the function found by
    // module and name. Each bitmap it returns is handed to the tracker, so a section made while a
    // Tracker is alive and not deleted shows up in Leaked().
    static const auto real = gdi_tracker::Real<decltype(&HookCreateDIBSection)>("gdi32.dll", "CreateDIBSection");
    HBITMAP made = real(dc, info, usage, bits, section, offset);
    gdi_tracker::Made(made);
    return made;
}
HRGN WINAPI HookCreateRectRgn(int left, int top, int right, int bottom)
{
    static const auto real = gdi_tracker::Real<decltype(&HookCreateRectRgn)>("gdi32.dll", "CreateRectRgn");
    HRGN made = real(left, top, right, bottom);
    gdi_tracker::Made(made);
    return made;
}
HFONT WINAPI HookCreateFontIndirectA(const LOGFONTA* font)
{
    static const auto real = gdi_tracker::Real<decltype(&HookCreateFontIndirectA)>("gdi32.dll", "CreateFontIndirectA");
    HFONT made = real(font);
    gdi_tracker::Made(made);
    return made;
}
// GetIconInfo gives the caller new colour and mask bitmaps that the caller must delete. Recording
// both lets a test catch an icon reader that keeps one of them.
BOOL WINAPI HookGetIconInfo(HICON icon, ICONINFO* info)
{
    static const auto real = gdi_tracker::Real<decltype(&HookGetIconInfo)>("user32.dll", "GetIconInfo");
    const BOOL got = real(icon, info);
    // Only a successful call fills `info`, so only then are the two handles recorded; hbmColor is
    // recorded even for an icon that has no colour bitmap.
    if (got) {
        gdi_tracker::Made(info->hbmColor);
        gdi_tracker::Made(info->hbmMask);
    }
    return got;
}

// The tracker keeps its records on the heap, so a test that uses it does not count blocks.
bool g_trackerUsed = false;

class Tracker : public GdiTracker {
public:
    Tracker()
    {
        // Set before anything else so that TearDown of this test skips the block count, which the
        // tracker's own heap records would upset.
        g_trackerUsed = true;
        // A lambda-initialised static runs once per process, so the four patches go in with the
        // first Tracker and stay in place for every later test; later Trackers only set the flag.
        static const bool patched = [] {
            gdi_tracker::Patch("gdi32.dll", "CreateDIBSection", reinterpret_cast<void*>(&HookCreateDIBSection));
            gdi_tracker::Patch("gdi32.dll", "CreateRectRgn", reinterpret_cast<void*>(&HookCreateRectRgn));
            gdi_tracker::Patch("gdi32.dll", "CreateFontIndirectA", reinterpret_cast<void*>(&HookCreateFontIndirectA));
            gdi_tracker::Patch("user32.dll", "GetIconInfo", reinterpret_cast<void*>(&HookGetIconInfo));
            return true;
        }();
        (void)patched;
    }
};

// The fourth byte goes into rgbReserved, which these tests treat as the alpha value.
RGBQUAD Quad(BYTE red, BYTE green, BYTE blue, BYTE fourth = 0)
{
    RGBQUAD q;
    q.rgbRed = red;
    q.rgbGreen = green;
    q.rgbBlue = blue;
    q.rgbReserved = fourth;
    return q;
}

std::string Hex(uint32_t value)
{
    char text[16];
    // Only the low 24 bits are printed, as six upper-case digits, so 0x1FF0000 prints as "FF0000"
    // and any alpha byte is dropped.
    std::snprintf(text, sizeof(text), "%06X", value & 0xFFFFFF);
    return text;
}

// Every pixel of an image as 0xRRGGBB (alpha shown after a slash when asked), rows from the top.
std::string Dump(const CCodecImage& image, bool alpha = false)
{
    std::string out;
    // Image rows count from the bottom, so y runs from height - 1 down to 0 to print the top row
    // first. Each pixel ends with a space and each row with a newline, as in "0000FF 00FF00 \n".
    for (int32_t y = image.GetHeight() - 1; y >= 0; --y) {
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD q = image.GetPixelRgba(x, y, alpha);
            out += Hex(uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue);
            if (alpha)
                out += "/" + std::to_string(q.rgbReserved);
            out += " ";
        }
        out += "\n";
    }
    return out;
}

// Image of the given depth whose pixel (x, y) differs from its neighbours; palette images get a palette of
// distinct colours.
void MakePattern(CCodecImage& image, int32_t width, int32_t height, uint32_t bits)
{
    // An ASSERT here returns only from this helper, so the calling test goes on with whatever
    // image it has.
    ASSERT_NE(image.Create(width, height, bits, 0), nullptr);
    // A 24-bit image reports no palette colours, so this loop is skipped for it. Green is 255 - i,
    // so each of up to 256 entries is distinct; entry 2, for example, is (74, 253, 22).
    for (uint32_t i = 0; i < image.GetColorsUsed(); ++i)
        image.SetPaletteEntry(i, static_cast<BYTE>(i * 37), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 11));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // For 24 bits, pixel (1, 2) is (40, 100, 16). Palette images use index (x + 3y) mod
            // the palette size, which in a 1-bit image still alternates along rows and along
            // columns.
            if (bits == 24)
                image.SetPixelRgba(x, y, Quad(BYTE(x * 40), BYTE(y * 50), BYTE(x + y * 7 + 1)), false);
            else
                image.SetPixelPaletteIndex(x, y, static_cast<uint8_t>((x + 3 * y) % image.GetColorsUsed()));
        }
    }
}

// A memory DC with a top-down 32-bit DIB section whose pixels the test reads directly.
class Canvas {
public:
    // The height is negative, so the section is top-down and m_bits[y * width + x] is row y
    // counted from the top, the same way At() and Dump() count it.
    Canvas(int width, int height, uint32_t fill = 0xFFFFFF) : m_width(width), m_height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        // The previous bitmap is kept so the destructor can select it back first; a bitmap still
        // selected into a DC cannot be deleted.
        m_old = SelectObject(m_dc, m_bitmap);
        // Each 32-bit pixel is stored as blue, green, red, unused from the low byte up, so a value
        // reads as 0xRRGGBB. The default 0xFFFFFF is white, and 0x0000FF is pure blue.
        for (int i = 0; i < width * height; ++i)
            m_bits[i] = fill;
    }
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc; }
    uint32_t At(int x, int y) const
    {
        // GDI may batch drawing calls, so they are flushed before the memory is read. The mask
        // drops the fourth byte, whose value GDI does not fix.
        GdiFlush();
        return m_bits[y * m_width + x] & 0xFFFFFF;
    }
    // Uses the same text form as the image Dump, top row first, so the two can be compared as
    // strings.
    std::string Dump() const
    {
        std::string out;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x)
                out += Hex(At(x, y)) + " ";
            out += "\n";
        }
        return out;
    }

private:
    int m_width;
    int m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    uint32_t* m_bits;
    HGDIOBJ m_old;
};

// The colour the image shows at (x, y) counted from the top, as a canvas holds it.
uint32_t ImageColor(const CCodecImage& image, int32_t x, int32_t yFromTop)
{
    // Converts a row counted from the top into the image's bottom-up row, so (0, 0) is the
    // top-left pixel as on a canvas.
    const RGBQUAD q = image.GetPixelRgba(x, image.GetHeight() - 1 - yFromTop, false);
    return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
}

class CodecDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest keeps the storage of its trace stack once a SCOPED_TRACE ran; grow it before counting.
        { SCOPED_TRACE("warm-up"); }
        // Cleared for each test; a Tracker constructed during the test sets it again.
        g_trackerUsed = false;
        m_liveAtStart = alloc_hook::GetState().live;
    }
    // Overruns are always checked. The live-block count is compared only when no Tracker ran,
    // because its records stay on the heap.
    void TearDown() override
    {
        EXPECT_EQ(alloc_hook::GetState().corruptions, 0) << "a block was written past its end";
        if (!g_trackerUsed) {
            EXPECT_EQ(alloc_hook::GetState().live, m_liveAtStart) << "blocks leaked";
        }
    }
    long m_liveAtStart = 0;
};

// ---- global blocks

TEST_F(CodecDrawingTest, GlobalBlockCopiesBackExactlyAtEveryDepth)
{
    for (uint32_t bits : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE("bits " + std::to_string(bits));
        CCodecImage image;
        MakePattern(image, 5, 3, bits);
        // Two different resolutions show that horizontal and vertical do not get swapped on the
        // way through the block.
        image.SetHorizontalDpi(72);
        image.SetVerticalDpi(300);
        HGLOBAL block = image.CopyToGlobalMemory();
        ASSERT_NE(block, nullptr);
        // The block is exactly the size of the packed DIB, with nothing added before or after it.
        EXPECT_EQ(GlobalSize(block), image.GetDibSize());
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << "handed over unlocked";

        CCodecImage copy(CODEC_FORMAT_PNG);
        EXPECT_TRUE(copy.CreateFromDibHandle(block));
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
        // The block is freed before the pixels are compared, so the copy must already hold its own
        // pixels by this point.
        GlobalFree(block);
        EXPECT_EQ(copy.GetBitCount(), bits);
        EXPECT_EQ(Dump(copy), Dump(image));
        EXPECT_EQ(copy.GetHorizontalDpi(), 72);
        EXPECT_EQ(copy.GetVerticalDpi(), 300);
        EXPECT_EQ(copy.GetFormatId(), CODEC_FORMAT_UNKNOWN);
    }
    // An image with no pixels gives no block at all.
    CCodecImage empty;
    EXPECT_EQ(empty.CopyToGlobalMemory(), nullptr);
}

// A packed DIB built field by field: 40-byte header, then `tail` (masks, colour table, pixels).
HGLOBAL PackedDib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colorsUsed,
                  const codec_test::Bytes& tail, uint32_t ppm = 0)
{
    // The fields follow BITMAPINFOHEADER order: size, width, height, planes, bit count,
    // compression, image size, the two resolutions, colours used and colours important. u32 writes
    // the least significant byte first.
    codec_test::Bytes dib;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(40);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    dib.push_back(1); // planes
    dib.push_back(0);
    dib.push_back(static_cast<uint8_t>(bits));
    dib.push_back(static_cast<uint8_t>(bits >> 8));
    u32(compression);
    u32(0);   // image size
    // With the default ppm of 0 the header carries no resolution, which the callers expect to read
    // back as 96 DPI.
    u32(ppm); // pixels per metre
    u32(ppm);
    u32(colorsUsed);
    u32(0);
    dib.insert(dib.end(), tail.begin(), tail.end());
    // A moveable block gives a usable pointer only while locked, so it is unlocked again and
    // handed over with a lock count of 0.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    std::memcpy(GlobalLock(block), dib.data(), dib.size());
    GlobalUnlock(block);
    return block;
}

TEST_F(CodecDrawingTest, DibBlocksOfOtherLayoutsAreReadWhereTheirPixelsAre)
{
    // The colour-table entries are blue, green, red, unused, so {0xFF, 0, 0, 0} is 0000FF. In the
    // short-table case each row of two indices is padded to four bytes: the bottom row holds 1, 0
    // and the top row 0, 1, which gives the expected top row "0000FF 00FF00". In the bit-field
    // case the masks are red 0x00FF0000, green 0x0000FF00 and blue 0x000000FF, so the pixel bytes
    // 1, 2, 3 read as 0x00030201, which is "030201".
    struct Case {
        const char* name;
        HGLOBAL block;
        const char* pixels; // rows from the top
    } cases[] = {
        // 8 bits with a colour table of two entries: the pixels follow the short table.
        {"short colour table",
         PackedDib(2, 2, 8, BI_RGB, 2, {0xFF, 0, 0, 0, /**/ 0, 0xFF, 0, 0, /**/ 1, 0, 0, 0, /**/ 0, 1, 0, 0}),
         "0000FF 00FF00 \n00FF00 0000FF \n"},
        // 32 bits with bit-field masks: the pixels follow the three masks.
        {"32-bit bit fields",
         PackedDib(2, 1, 32, BI_BITFIELDS, 0,
                   {0, 0, 0xFF, 0, /**/ 0, 0xFF, 0, 0, /**/ 0xFF, 0, 0, 0, /**/ 1, 2, 3, 0, /**/ 4, 5, 6, 0}),
         "030201 060504 \n"},
        // 16 bits 5-6-5: red 31, then green 63.
        {"16-bit 5-6-5",
         PackedDib(2, 1, 16, BI_BITFIELDS, 0,
                   {0, 0xF8, 0, 0, /**/ 0xE0, 0x07, 0, 0, /**/ 0x1F, 0, 0, 0, /**/ 0, 0xF8, /**/ 0xE0, 0x07}),
         "F80000 00FC00 \n"},
        // RLE8: two pixels of index 1 on the bottom row, one of index 0 and one of 1 above it.
        {"RLE8",
         PackedDib(2, 2, 8, BI_RLE8, 2,
                   {9, 9, 9, 0, /**/ 0xFF, 0xFF, 0xFF, 0, /**/ 2, 1, 0, 0, 1, 0, 1, 1, 0, 1}),
         "090909 FFFFFF \nFFFFFF FFFFFF \n"},
        // A header that claims 64 x 64 pixels and a block that ends after it: black, and no read past it.
        {"truncated", PackedDib(64, 64, 24, BI_RGB, 0, {0x10, 0x20}), nullptr},
    };
    // In the 5-6-5 case, 0xF800 is red 31 and becomes 0xF8 (31 << 3), and 0x07E0 is green 63 and
    // becomes 0xFC (63 << 2). The RLE8 stream reads as follows: 2,1 is a run of two index-1
    // pixels, 0,0 ends the line, 1,0 and 1,1 are single pixels of 0 and 1, and 0,1 ends the
    // bitmap. A null `pixels` entry checks only the top-left pixel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCodecImage image;
        // Even the truncated block is expected to load successfully, filled with black.
        EXPECT_TRUE(image.CreateFromDibHandle(c.block)) << image.GetLastErrorText();
        GlobalFree(c.block);
        if (c.pixels) {
            EXPECT_EQ(Dump(image), c.pixels);
        } else {
            EXPECT_EQ(ImageColor(image, 0, 0), 0u);
        }
        // None of the cases sets pixels per metre, so every one of them must come back at 96 DPI.
        EXPECT_EQ(image.GetHorizontalDpi(), 96) << "a DIB without resolution is 96 DPI";
    }
}

TEST_F(CodecDrawingTest, DibBlocksThatCannotBeReadFailWithTheirMessage)
{
    // The 1028 bytes of the first case are a 256-entry colour table of four bytes each plus one
    // padded row. The empty block is expected to fail with an empty message.
    struct Case {
        const char* name;
        HGLOBAL block;
        const char* message;
    } cases[] = {
        {"8 bits, compression 4", PackedDib(1, 1, 8, 4, 0, codec_test::Bytes(1028, 0)), "compression type not supported"},
        {"32 bits, compression 1", PackedDib(1, 1, 32, BI_RLE8, 0, codec_test::Bytes(4, 0)), "unknown compression"},
        {"empty block", GlobalAlloc(GMEM_MOVEABLE, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCodecImage image;
        // Each case starts from an image that already has pixels, so a failure is reported on an
        // image that is not empty.
        MakePattern(image, 2, 2, 24);
        EXPECT_FALSE(image.CreateFromDibHandle(c.block));
        EXPECT_STREQ(image.GetLastErrorText(), c.message);
        GlobalFree(c.block);
    }
    CCodecImage image;
    EXPECT_FALSE(image.CreateFromDibHandle(nullptr));
}

// ---- bitmap and icon handles

TEST_F(CodecDrawingTest, BitmapHandlesCarryThePixelsBothWays)
{
    // This 1x1 canvas is used only for its DC, which holds a 32-bit bitmap; drawing on it is never
    // checked.
    Canvas screenLike(1, 1);
    for (uint32_t bits : {1u, 4u, 8u, 24u}) {
        for (HDC dc : {HDC(nullptr), screenLike.dc()}) {
            SCOPED_TRACE("bits " + std::to_string(bits) + (dc ? " with a DC" : " as a section"));
            CCodecImage image;
            MakePattern(image, 6, 4, bits);
            // The tracker is constructed after the pattern is made, so it counts only the handles
            // that the round trip creates.
            Tracker tracker;
            HBITMAP bitmap = image.CreateBitmapHandle(dc);
            ASSERT_NE(bitmap, nullptr);
            DIBSECTION section = {};
            // Called with the size of DIBSECTION, GetObject fills the whole structure and returns
            // its size only for a DIB section; for a device bitmap it fills just the BITMAP part.
            const int described = GetObjectA(bitmap, sizeof(section), &section);
            EXPECT_EQ(section.dsBm.bmWidth, 6);
            EXPECT_EQ(section.dsBm.bmHeight, 4);
            if (!dc) {
                EXPECT_EQ(described, int(sizeof(DIBSECTION))) << "without a DC the bitmap is a DIB section";
            }

            CCodecImage back;
            EXPECT_TRUE(back.CreateFromBitmap(bitmap, nullptr));
            // A section keeps its palette; a bitmap made for the 32-bit canvas holds colours.
            if (!dc) {
                EXPECT_EQ(back.GetBitCount(), bits);
            }
            // The pixels must match in both cases, even when the bitmap made for the canvas DC
            // stores them as colours rather than palette indices.
            EXPECT_EQ(Dump(back), Dump(image));
            DeleteObject(bitmap);
            EXPECT_EQ(tracker.Leaked(), "");
        }
    }
    CCodecImage empty;
    EXPECT_EQ(empty.CreateBitmapHandle(nullptr), nullptr);
    EXPECT_FALSE(empty.CreateFromBitmap(nullptr, nullptr));
}

TEST_F(CodecDrawingTest, SharedViewRefusesToBeRebuilt)
{
    CCodecImage source;
    MakePattern(source, 2, 2, 24);
    HBITMAP bitmap = source.CreateBitmapHandle(nullptr);
    HGLOBAL block = source.CopyToGlobalMemory();
    CCodecImage view;
    // After ShareFrom the view holds the source's pixels, and both ways of replacing them must
    // then be refused.
    view.ShareFrom(source);
    EXPECT_FALSE(view.CreateFromBitmap(bitmap, nullptr));
    EXPECT_FALSE(view.CreateFromDibHandle(block));
    DeleteObject(bitmap);
    GlobalFree(block);
}

TEST_F(CodecDrawingTest, IconMaskBecomesTheAlphaPlane)
{
    CCodecImage colors;
    MakePattern(colors, 4, 4, 24);
    HBITMAP color = colors.CreateBitmapHandle(nullptr);
    // Mask rows of a 1-bit bitmap are word-aligned; a set bit is transparent. Top row 1000, then 0100...
    const WORD maskRows[4] = {0x80, 0x40, 0x20, 0x10};
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, maskRows);
    // The fields are: icon rather than cursor, hot spot 0, 0, then the mask and the colour bitmap.
    // CreateIconIndirect makes its own copies, so `color` and `mask` are deleted separately at the
    // end.
    ICONINFO info = {TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);

    {
        // The icon and its source bitmaps were made before this tracker existed, so only the
        // bitmaps that CreateFromIcon obtains are counted.
        Tracker tracker;
        CCodecImage image;
        ASSERT_TRUE(image.CreateFromIcon(icon));
        EXPECT_EQ(Dump(image), Dump(colors));
        ASSERT_TRUE(image.HasAlphaPlane());
        std::string alpha;
        // Alpha is read top row first. Each mask bit that is set gives alpha 0, and every other
        // pixel is expected to be exactly 255.
        for (int y = 3; y >= 0; --y)
            for (int x = 0; x < 4; ++x)
                alpha += image.GetAlphaAt(x, y) == 0 ? '0' : image.GetAlphaAt(x, y) == 255 ? '1' : '?';
        EXPECT_EQ(alpha, "0111" "1011" "1101" "1110");
        EXPECT_EQ(tracker.Leaked(), "") << "both bitmaps of the icon are deleted";
    }

    // An icon without colour bitmap fails, and its mask is deleted too.
    const WORD monoRows[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    HBITMAP monoMask = CreateBitmap(4, 8, 1, 1, monoRows);
    ICONINFO monoInfo = {TRUE, 0, 0, monoMask, nullptr};
    HICON mono = CreateIconIndirect(&monoInfo);
    ASSERT_NE(mono, nullptr);
    {
        // GetIconInfo still hands out the mask bitmap here, so failing must not leak it.
        Tracker tracker;
        CCodecImage image;
        EXPECT_FALSE(image.CreateFromIcon(mono));
        EXPECT_EQ(tracker.Leaked(), "");
    }
    CCodecImage image;
    EXPECT_FALSE(image.CreateFromIcon(nullptr));
    DestroyIcon(icon);
    DestroyIcon(mono);
    DeleteObject(color);
    DeleteObject(mask);
    DeleteObject(monoMask);
}

// ---- drawing into device contexts

TEST_F(CodecDrawingTest, OpaqueImagesDrawAtTheirSizeAndStretchByNearestPixel)
{
    CCodecImage image;
    MakePattern(image, 3, 2, 24);
    // A size of -1 draws at the image's own size, 3 x 2. A zero width fails even when the height
    // is valid.
    for (int size : {-1, 0}) {
        Canvas canvas(6, 5);
        Tracker tracker;
        if (size == 0) {
            EXPECT_FALSE(image.DrawToDc(canvas.dc(), 1, 1, 0, 2, nullptr));
            continue;
        }
        EXPECT_TRUE(image.DrawToDc(canvas.dc(), 1, 2, size, size, nullptr));
        EXPECT_EQ(tracker.Leaked(), "");
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
                // Drawn at (1, 2), the image covers canvas columns 1 to 3 and rows 2 to 3; every
                // other pixel stays white.
                EXPECT_EQ(canvas.At(x, y), inside ? ImageColor(image, x - 1, y - 2) : 0xFFFFFFu) << x << "," << y;
            }
    }

    // Twice the size: every image pixel covers two by two canvas pixels; also through StretchToDc.
    for (int way = 0; way < 2; ++way) {
        Canvas canvas(6, 4);
        Tracker tracker;
        const bool drawn = way == 0 ? image.DrawToDc(canvas.dc(), 0, 0, 6, 4, nullptr)
                                    : image.StretchToDc(canvas.dc(), 0, 0, 6, 4, SRCCOPY);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(tracker.Leaked(), "");
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(canvas.At(x, y), ImageColor(image, x / 2, y / 2)) << "way " << way << " " << x << "," << y;
    }

    // Drawing fails for an empty image, for a null DC and for an empty stretch.
    CCodecImage empty;
    Canvas canvas(2, 2);
    EXPECT_FALSE(empty.DrawToDc(canvas.dc(), 0, 0, -1, -1, nullptr));
    EXPECT_FALSE(image.DrawToDc(nullptr, 0, 0, -1, -1, nullptr));
    EXPECT_FALSE(empty.StretchToDc(canvas.dc(), 0, 0, 2, 2, SRCCOPY));
}

TEST_F(CodecDrawingTest, AlphaPlaneAndTransparentIndexBlendOverTheBackground)
{
    // 24 bits, alpha 128 on the left pixel and 0 on the right one, drawn over white: (255 * 127 + 128 * c) >> 8.
    CCodecImage image;
    ASSERT_NE(image.Create(2, 1, 24, 0), nullptr);
    ASSERT_TRUE(image.CreateAlphaPlane());
    image.SetPixelRgba(0, 0, Quad(0x40, 0x80, 0x00, 128), true);
    image.SetPixelRgba(1, 0, Quad(0x00, 0x00, 0x00, 0), true);
    // With weight 128, red 0x40 gives (255 * 127 + 128 * 64) >> 8 = 158. Green 0x80 gives 190 and
    // blue gives 126, so the expected pixel is 0x9EBE7E.
    auto blend = [](uint32_t c, uint32_t a) { return (255 * (255 - a) + a * c) >> 8; };
    struct Case {
        uint8_t alphaMaximum;
        uint32_t weight;
    } cases[] = {{255, 128}, {127, 64}};
    for (const Case& c : cases) {
        // The maximum stays set on the image after this, so the cases run in order on the same
        // image.
        image.SetAlphaMaximum(c.alphaMaximum);
        Canvas canvas(3, 1);
        Tracker tracker;
        EXPECT_TRUE(image.DrawToDc(canvas.dc(), 0, 0, -1, -1, nullptr));
        EXPECT_EQ(tracker.Leaked(), "");
        EXPECT_EQ(canvas.At(0, 0), blend(0x40, c.weight) << 16 | blend(0x80, c.weight) << 8 | blend(0, c.weight));
        EXPECT_EQ(canvas.At(1, 0), 0xFFFFFFu);
    }

    // A palette image with transparent index 1, stretched to twice its size, partly left of the DC.
    CCodecImage palette;
    ASSERT_NE(palette.Create(2, 2, 8, 0), nullptr);
    palette.SetPaletteEntry(0u, 0x11, 0x22, 0x33);
    palette.SetPaletteEntry(1u, 0x00, 0x00, 0x00);
    palette.SetPixelPaletteIndex(1, 1, 1); // top right
    palette.SetPixelPaletteIndex(0, 0, 1); // bottom left
    palette.SetTransparentIndex(1);
    for (int way = 0; way < 2; ++way) {
        Canvas canvas(4, 4, 0x0000FF);
        Tracker tracker;
        const bool drawn = way == 0 ? palette.DrawToDc(canvas.dc(), -1, 0, 4, 4, nullptr)
                                    : palette.DrawTransparentToDc(canvas.dc(), -1, 0, 4, 4);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(tracker.Leaked(), "");
        EXPECT_EQ(canvas.Dump(), "112233 0000FF 0000FF 0000FF \n"
                                 "112233 0000FF 0000FF 0000FF \n"
                                 "0000FF 112233 112233 0000FF \n"
                                 "0000FF 112233 112233 0000FF \n")
            << (way == 0 ? "DrawToDc" : "DrawTransparentToDc");
        if (way == 1) {
            // A new memory DC has a white background colour; drawing must put back any colour it
            // changes.
            EXPECT_EQ(GetBkColor(canvas.dc()), RGB(255, 255, 255)) << "the caller's colours stay";
        }
    }
}

TEST_F(CodecDrawingTest, ClipRectangleLimitsTheDrawingAndTheDcKeepsItsOwnClip)
{
    CCodecImage image;
    MakePattern(image, 4, 4, 24);
    // First a DC without clip region, then one clipped to two separate rectangles.
    for (int withClip = 0; withClip < 2; ++withClip) {
        Canvas canvas(6, 4);
        // The two rectangles leave column 2 out. SelectClipRgn uses a copy of `own`, so the region
        // stays the caller's to compare and delete.
        HRGN own = CreateRectRgn(0, 0, 2, 4);
        HRGN second = CreateRectRgn(3, 0, 6, 4);
        CombineRgn(own, own, second, RGN_OR);
        if (withClip)
            SelectClipRgn(canvas.dc(), own);
        const RECT clip = {1, 1, 5, 3};
        Tracker tracker;
        EXPECT_TRUE(image.DrawToDc(canvas.dc(), 0, 0, -1, -1, &clip));
        EXPECT_EQ(tracker.Leaked(), "");
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // The clip rectangle reaches x = 5, but the image is only 4 wide, so the drawing
                // ends at column 3. The DC's own clip removes column 2 as well.
                const bool drawn = x >= 1 && x < 4 && y >= 1 && y < 3 && (!withClip || x != 2);
                EXPECT_EQ(canvas.At(x, y), drawn ? ImageColor(image, x, y) : 0xFFFFFFu) << x << "," << y;
            }
        HRGN after = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn returns 1 when the DC has a clip region and 0 when it has none, so the
        // unclipped DC must not come back with one.
        EXPECT_EQ(GetClipRgn(canvas.dc(), after), withClip) << "the DC's clip region comes back as it was";
        if (withClip) {
            EXPECT_TRUE(EqualRgn(after, own));
        }
        DeleteObject(after);
        DeleteObject(own);
        DeleteObject(second);
    }
}

TEST_F(CodecDrawingTest, TilesCoverTheRectangleFromItsTopLeftCorner)
{
    CCodecImage image;
    MakePattern(image, 2, 2, 24);
    Canvas canvas(7, 5);
    const RECT area = {1, 1, 6, 4};
    Tracker tracker;
    EXPECT_TRUE(image.TileToDc(canvas.dc(), &area));
    EXPECT_EQ(tracker.Leaked(), "");
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 4;
            // Tiles start at the corner of the area, so canvas (x, y) shows image pixel ((x - 1)
            // mod 2, (y - 1) mod 2); (5, 3) shows (0, 0). The last column is a partial tile.
            EXPECT_EQ(canvas.At(x, y), inside ? ImageColor(image, (x - 1) % 2, (y - 1) % 2) : 0xFFFFFFu) << x << "," << y;
        }
    // A null rectangle is refused.
    EXPECT_FALSE(image.TileToDc(canvas.dc(), nullptr));
}

// ---- text

// Rows (from the top) and columns where the image differs from `background`, as a bounding box; also
// whether every differing pixel has the expected colour.
struct Lit {
    // Starting values such that an image with nothing different from the background gives right =
    // -1, which callers test before using the box.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool allColored = true;
};

Lit FindLit(const CCodecImage& image, uint32_t background, uint32_t color)
{
    Lit lit;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const uint32_t c = ImageColor(image, x, y);
            if (c == background)
                continue;
            // With no differing pixel this stays true, so callers also check that something was
            // found.
            lit.allColored &= c == color;
            lit.left = std::min(lit.left, x);
            lit.right = std::max(lit.right, x);
            lit.top = std::min(lit.top, y);
            lit.bottom = std::max(lit.bottom, y);
        }
    return lit;
}

TEST_F(CodecDrawingTest, TextLandsAboveItsBaseLineInTheGivenColour)
{
    CCodecImage image;
    ASSERT_NE(image.Create(60, 30, 24, 0), nullptr);
    ASSERT_TRUE(image.CreateAlphaPlane());
    image.FillAlpha(0);
    Tracker tracker;
    // The fourth byte of the colour, 200, is what the comment further down says lit pixels take as
    // alpha; FillAlpha(0) makes every other pixel start at 0.
    EXPECT_EQ(image.RenderText(nullptr, 5, 20, "Hi", Quad(255, 0, 0, 200), "Arial", 14, 700, 0, 0, true), 1);
    EXPECT_EQ(tracker.Leaked(), "");
    const Lit lit = FindLit(image, 0, 0xFF0000);
    EXPECT_TRUE(lit.allColored);
    EXPECT_GE(lit.left, 5);
    // A fresh image is black, so every pixel that is not black is text.
    EXPECT_LE(lit.bottom, 20) << "y is the line of the bottom edge of the text";
    EXPECT_GT(lit.right, lit.left);
    EXPECT_LT(lit.top, 20);
    // With setAlpha every lit pixel takes the colour's fourth byte; the others keep theirs.
    int lit200 = 0;
    int other = 0;
    // A red pixel counts only if its alpha is 200, and any other pixel only if its alpha is still
    // 0. The total reaches 60 * 30 only if no pixel breaks this.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            (image.GetPixelRgba(x, y, false).rgbRed == 255 ? lit200 : other) +=
                image.GetAlphaAt(x, y) == (image.GetPixelRgba(x, y, false).rgbRed == 255 ? 200 : 0);
    EXPECT_GT(lit200, 0);
    EXPECT_EQ(lit200 + other, 60 * 30);

    CCodecImage empty;
    // An image with no pixels still returns 1 here, whereas RenderTextBox returns -1 for one.
    EXPECT_EQ(empty.RenderText(nullptr, 0, 0, "x", Quad(1, 2, 3), "Arial", 10, 400, 0, 0, false), 1);
}

// Italic text leans past the width it measures: the slanted part is drawn as an unclipped drawing has it.
TEST_F(CodecDrawingTest, ItalicTextKeepsItsOverhang)
{
    CCodecImage image;
    ASSERT_NE(image.Create(200, 80, 24, 0), nullptr);
    // The baseline is the bottom row, 79, so the 60-high text fits inside the 80 rows.
    EXPECT_EQ(image.RenderText(nullptr, 0, 79, "fff", Quad(255, 0, 0), "Arial", 60, 400, 1, 0, false), 1);
    const Lit lit = FindLit(image, 0, 0xFF0000);

    // The same text drawn without clipping: its rightmost lit column.
    LOGFONTA description = {};
    description.lfHeight = 60;
    description.lfWeight = 400;
    description.lfItalic = 1;
    std::strcpy(description.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&description);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT bounds = {0, 0, 0, 0};
    // DT_CALCRECT only measures; its bottom gives the height of the reference section and its
    // right the measured width.
    DrawTextA(dc, "fff", -1, &bounds, DT_CALCRECT);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 200;
    info.bmiHeader.biHeight = -bounds.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, section);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // White on black with DT_NOCLIP, so the slant is drawn past the measured right edge, and the
    // scan below finds its last column.
    DrawTextA(dc, "fff", -1, &bounds, DT_NOCLIP);
    GdiFlush();
    int right = -1;
    for (int y = 0; y < bounds.bottom; ++y)
        for (int x = 0; x < 200; ++x)
            if (static_cast<const uint32_t*>(bits)[y * 200 + x] & 0xFFFFFF)
                right = std::max(right, x);
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(section);
    DeleteObject(font);
    DeleteDC(dc);
    // The image's text must reach the same column, so it is not cut at the measured width.
    EXPECT_EQ(right, lit.right) << "measured width " << bounds.right;
}

TEST_F(CodecDrawingTest, TextBoxDefaultsAndRoundedOpaqueBox)
{
    CTextBoxInfo info;
    CCodecImage::InitTextBox(&info);
    EXPECT_STREQ(info.text, "Sample Text 01234\xF5\xFB");
    EXPECT_EQ(info.font.lfHeight, -36);
    EXPECT_EQ(info.font.lfCharSet, 238);
    EXPECT_STREQ(info.font.lfFaceName, "Arial");
    // The colours are stored as 0x00BBGGRR, so this text colour shows as FFFFA0 and the box colour
    // 0x006020 shows as 206000 in the image.
    EXPECT_EQ(info.textColor, 0xA0FFFFu);
    EXPECT_EQ(info.alignment, 1);
    EXPECT_EQ(info.boxColor, 0x006020u);
    EXPECT_EQ(info.cornerRadius, 20);

    std::strcpy(info.text, "Box");
    info.font.lfHeight = -20;
    info.cornerRadius = 50;
    auto render = [&](const CTextBoxInfo& request, CCodecImage& image) {
        // An ASSERT inside the lambda returns only from the lambda.
        ASSERT_NE(image.Create(120, 50, 24, 0), nullptr);
        ASSERT_TRUE(image.CreateAlphaPlane());
        image.FillAlpha(0);
        Tracker tracker;
        EXPECT_EQ(image.RenderTextBox(nullptr, 60, 40, &request, true), 1);
        EXPECT_EQ(tracker.Leaked(), "");
    };
    CCodecImage image;
    render(info, image);
    // The box: the box colour, or the text colour inside it, with opaque alpha.
    const Lit box = FindLit(image, 0, 0);
    ASSERT_GE(box.right, 0);
    // The bottom edge lies on y = 40, so y is where the box ends, counted from the top.
    EXPECT_EQ(box.bottom, 40);
    const int middleX = (box.left + box.right) / 2;
    EXPECT_EQ(ImageColor(image, middleX, box.bottom), 0x206000u) << "box colour along its bottom edge";
    EXPECT_EQ(ImageColor(image, box.left, box.top), 0u) << "rounded corner left out";
    EXPECT_EQ(ImageColor(image, box.right, box.bottom), 0u) << "rounded corner left out";
    // GetAlphaAt takes bottom-up rows, so the row counted from the top is converted first.
    EXPECT_EQ(image.GetAlphaAt(middleX, image.GetHeight() - 1 - box.bottom), 255) << "the box is opaque";
    EXPECT_LT(std::abs((box.left + box.right) / 2 - 60), 2) << "centred on x";
    bool textSeen = false;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            textSeen |= ImageColor(image, x, y) == 0xFFFFA0u;
    EXPECT_TRUE(textSeen);

    // Out-of-range alignment and radius fall back to centred and 10 percent.
    CTextBoxInfo odd = info;
    CTextBoxInfo fallback = info;
    odd.alignment = 7;
    odd.cornerRadius = 80;
    fallback.alignment = 1;
    fallback.cornerRadius = 10;
    CCodecImage oddImage;
    CCodecImage fallbackImage;
    render(odd, oddImage);
    render(fallback, fallbackImage);
    // Alpha is included in the dump, so the two results must also match in opacity.
    EXPECT_EQ(Dump(oddImage, true), Dump(fallbackImage, true));

    // Half transparent box over grey 100: (100 * 0.5 + box * 0.5) truncated.
    CTextBoxInfo seeThrough = info;
    std::strcpy(seeThrough.text, "");
    seeThrough.boxTransparency = 0.5f;
    CCodecImage grey;
    ASSERT_NE(grey.Create(40, 40, 24, 0), nullptr);
    grey.Clear(100);
    // Only this text reaches the call; the empty string written above is replaced first.
    std::strcpy(seeThrough.text, "I");
    EXPECT_EQ(grey.RenderTextBox(nullptr, 20, 30, &seeThrough, false), 1);
    const Lit blended = FindLit(grey, 0x646464, 0);
    ASSERT_GE(blended.right, 0);
    // Grey 100 is 0x64 in each channel. Half of 100 plus half of the box colour 0x20, 0x60, 0x00
    // gives 66, 98 and 50, that is 0x426232.
    EXPECT_EQ(ImageColor(grey, (blended.left + blended.right) / 2, blended.bottom), 0x426232u);

    CCodecImage empty;
    EXPECT_EQ(empty.RenderTextBox(nullptr, 0, 0, &info, false), -1);
}

TEST_F(CodecDrawingTest, LoadImageBitmapGivesASectionOfTheFile)
{
    Tracker tracker;
    HBITMAP bitmap = LoadImageBitmap(codec_test::DataPath("codec/png/basn2c08.png").c_str(), 1);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION section = {};
    // Only a DIB section makes GetObject fill and return the whole DIBSECTION.
    EXPECT_EQ(GetObjectA(bitmap, sizeof(section), &section), int(sizeof(section)));
    EXPECT_EQ(section.dsBm.bmWidth, 32);
    EXPECT_EQ(section.dsBm.bmHeight, 32);
    DeleteObject(bitmap);
    EXPECT_EQ(LoadImageBitmap(codec_test::DataPath("codec/png/missing.png").c_str(), 1), nullptr);
    // The tracker covers the failed load as well, which must not leave a bitmap behind.
    EXPECT_EQ(tracker.Leaked(), "");
}

} // namespace
