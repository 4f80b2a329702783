/*
 * Tests pasting an image from the clipboard. Each test places content through clipboard_writer,
 * pastes into a seeded 1 x 1 target through PasteAndCheckBalance, then checks the result code, the
 * size and the 32-bit pixels. The balance hooks count clipboard opens, block locks and allocations
 * only while the paste runs. Every session must be closed, every lock undone and every block
 * freed, and GdiTracker must report nothing leaked. The fixture clears the clipboard after each
 * test so that no content carries over to the next one.
 */
#include "image/ClipboardReader.h"
#include "image/MultiImage.h"
#include "tests/image/ClipboardWriter.h"
#include "tests/image/GdiTracker.h"
#include "tests/image/PackedDib.h"
#include "tests/image/Pixels32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using clipboard_writer::Content;

constexpr int W = 9; // two mask bytes per row, padded to 16 bits: rows sit 2 bytes apart, not 4
constexpr int H = 3;

// A packed bottom-up DIB of top-down 0xAARRGGBB pixels at 24 or 32 bits.
std::vector<BYTE> DibBytes(const Pixels& pixels, int width, int height, int bitCount) {
    PackedDib dib(width, height, bitCount, 0);
    dib.Header()->biCompression = BI_RGB;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // Rows are stored bottom-up, so for a 3-high image the top row y = 0 lands in stored
            // row 2. Each pixel takes bitCount / 8 bytes.
            BYTE* at = dib.Row(height - 1 - y) + x * bitCount / 8;
            // Copying the low bytes of the little-endian value writes B, G, R, and A at 32 bits.
            // At 24 bits the alpha byte is dropped.
            std::memcpy(at, &p, static_cast<size_t>(bitCount / 8));
        }
    const BYTE* start = reinterpret_cast<const BYTE*>(dib.Header());
    // The block is taken as a 40-byte header followed directly by the rows, with no colour table.
    // A 2 x 1 image at 32 bits gives 40 + 8 = 48 bytes.
    const size_t size = 40 + static_cast<size_t>(dib.RowBytes()) * height;
    return std::vector<BYTE>(start, start + size);
}

// Builds a block holding only a header whose biSize, dimensions and depth may disagree with
// blockSize. A block shorter than a BITMAPINFOHEADER gets the header cut to fit, and any bytes
// past the header stay zero.
std::vector<BYTE> HeaderOnly(DWORD biSize, int width, int height, WORD bitCount, size_t blockSize) {
    std::vector<BYTE> bytes(blockSize, 0);
    BITMAPINFOHEADER h = {};
    h.biSize = biSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    std::memcpy(bytes.data(), &h, blockSize < sizeof(h) ? blockSize : sizeof(h));
    return bytes;
}

// An icon area as the editor copies it: opaque colours, transparent pixels (white under a white mask bit)
// and inverse pixels (black under a white mask bit).
struct IconArea {
    Pixels shown;           // what CF_BITMAP shows, 0x00RRGGBB
    std::vector<bool> mask; // white mask bits
    Pixels expected;        // what the paste gives back
};

IconArea MakeIconArea() {
    IconArea area;
    for (int i = 0; i < W * H; ++i) {
        const uint32_t colour = 0x00102030u + 0x00050403u * static_cast<uint32_t>(i);
        // Pixels 1, 4, 7 and so on (i % 3 == 1) are transparent. Pixels 5 and 17 leave remainder
        // 2, so they are the inverse ones, and the rest are opaque.
        const int kind = i % 3 == 1 ? 1 : (i == 5 || i == 17 ? 2 : 0); // 1 transparent, 2 inverse
        area.shown.push_back(kind == 1 ? 0x00FFFFFFu : kind == 2 ? 0 : colour);
        area.mask.push_back(kind != 0);
        // Transparent pixels paste as 0 and inverse ones as 0x00FFFFFF. Opaque ones gain alpha
        // 0xFF, so i = 0 gives 0xFF102030.
        area.expected.push_back(kind == 1 ? 0 : kind == 2 ? 0x00FFFFFFu : 0xFF000000u | colour);
    }
    return area;
}

Pixels Opaque(Pixels pixels) {
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

// Counts, through the program's imports as GdiTracker does, the clipboard sessions, block locks and block
// allocations made while a paste runs: each must be undone before it returns.
namespace balance {

struct Counts {
    int opened = 0, closed = 0, locked = 0, unlocked = 0, allocated = 0, freed = 0;
};
bool active = false;
Counts counts;

// Each hook calls the real function, fetched once into a static, and counts only while active.
// Opens, closes, locks and allocations count only when they succeed.
BOOL WINAPI HookOpenClipboard(HWND window) {
    static const auto real = gdi_tracker::Real<BOOL(WINAPI*)(HWND)>("user32.dll", "OpenClipboard");
    const BOOL r = real(window);
    counts.opened += active && r;
    return r;
}
BOOL WINAPI HookCloseClipboard() {
    static const auto real = gdi_tracker::Real<BOOL(WINAPI*)()>("user32.dll", "CloseClipboard");
    const BOOL r = real();
    counts.closed += active && r;
    return r;
}
LPVOID WINAPI HookGlobalLock(HGLOBAL block) {
    static const auto real = gdi_tracker::Real<LPVOID(WINAPI*)(HGLOBAL)>("kernel32.dll", "GlobalLock");
    LPVOID r = real(block);
    counts.locked += active && r;
    return r;
}
// Unlocks count on every call made while active, whatever the result, so any unlock attempt
// balances a lock.
BOOL WINAPI HookGlobalUnlock(HGLOBAL block) {
    static const auto real = gdi_tracker::Real<BOOL(WINAPI*)(HGLOBAL)>("kernel32.dll", "GlobalUnlock");
    counts.unlocked += active;
    return real(block);
}
HGLOBAL WINAPI HookGlobalAlloc(UINT flags, SIZE_T size) {
    static const auto real = gdi_tracker::Real<HGLOBAL(WINAPI*)(UINT, SIZE_T)>("kernel32.dll", "GlobalAlloc");
    HGLOBAL r = real(flags, size);
    counts.allocated += active && r;
    return r;
}
HGLOBAL WINAPI HookGlobalFree(HGLOBAL block) {
    static const auto real = gdi_tracker::Real<HGLOBAL(WINAPI*)(HGLOBAL)>("kernel32.dll", "GlobalFree");
    HGLOBAL r = real(block);
    // GlobalFree returns NULL on success, so a free counts only for a non-null block that the call
    // released.
    counts.freed += active && block && !r;
    return r;
}

void Install() {
    // The static lambda patches the imports once per process and later calls do nothing, so each
    // paste only needs the counts reset.
    static const bool installed = [] {
        gdi_tracker::Patch("user32.dll", "OpenClipboard", reinterpret_cast<void*>(&HookOpenClipboard));
        gdi_tracker::Patch("user32.dll", "CloseClipboard", reinterpret_cast<void*>(&HookCloseClipboard));
        gdi_tracker::Patch("kernel32.dll", "GlobalLock", reinterpret_cast<void*>(&HookGlobalLock));
        gdi_tracker::Patch("kernel32.dll", "GlobalUnlock", reinterpret_cast<void*>(&HookGlobalUnlock));
        gdi_tracker::Patch("kernel32.dll", "GlobalAlloc", reinterpret_cast<void*>(&HookGlobalAlloc));
        gdi_tracker::Patch("kernel32.dll", "GlobalFree", reinterpret_cast<void*>(&HookGlobalFree));
        return true;
    }();
    (void)installed;
}

} // namespace balance

struct PasteOutcome {
    bool ok = false;
    CImageFormat target;
    CImageIoResult result;
};

// Pastes into a 1 x 1 target and checks that nothing made on the way is left behind.
PasteOutcome PasteAndCheckBalance() {
    PasteOutcome out;
    // The seed pixel and the preset code 99 with message "kept" let the checks tell whether a
    // paste touched the target or the result.
    std::unique_ptr<CImageFormat> seed = Make32(1, 1, {0xDEADBEEFu});
    out.target.CopyFrom(seed.get());
    out.result.Set(99, "kept");
    // Installing before the reset keeps the counts clean. The active flag is set only around the
    // paste, so setup and checks outside it are not counted.
    balance::Install();
    balance::counts = {};
    {
        GdiTracker tracker;
        balance::active = true;
        out.ok = PasteImageFromClipboard(&out.target, &out.result);
        balance::active = false;
        EXPECT_EQ("", tracker.Leaked());
    }
    const balance::Counts& c = balance::counts;
    // Exactly one open is expected per paste, whether the paste succeeds or fails.
    EXPECT_EQ(1, c.opened) << "the clipboard was not opened";
    EXPECT_EQ(c.opened, c.closed);
    EXPECT_EQ(c.locked, c.unlocked);
    EXPECT_EQ(c.allocated, c.freed);
    return out;
}

class ClipboardPaste : public ::testing::Test {
protected:
    void TearDown() override { clipboard_writer::Clear(); }
};

TEST_F(ClipboardPaste, CodeNamesTheContentThatWasUsed) {
    const IconArea area = MakeIconArea();
    const Pixels withAlpha = {0xFF112233u, 0x80445566u, 0x00778899u, 0x00FFFFFFu};
    const Pixels xrgb = {0x00112233u, 0x00445566u, 0x00778899u, 0x00FFFFFFu};
    // For W = 9 a mask row takes (9 + 15) / 16 * 2 = 2 bytes, so the full length 4 + 2 * 3 is 10
    // bytes and the short block below has 9.
    const int rowBytes = (W + 15) / 16 * 2;
    struct Case {
        const char* name;
        Content content;
        int width, height;
        int code;
        Pixels expected;
    } cases[] = {
        {"32-bit DIB keeps its alpha, transparent pixels become 0",
         {DibBytes(withAlpha, 2, 2, 32), {}, 0, 0, {}},
         2,
         2,
         0,
         {0xFF112233u, 0x80445566u, 0, 0}},
        {"32-bit DIB without any alpha is opaque", {DibBytes(xrgb, 2, 2, 32), {}, 0, 0, {}}, 2, 2, 0, Opaque(xrgb)},
        {"beside the mask, a 32-bit DIB without alpha is the editor's copy of a transparent area",
         {DibBytes(Pixels(4, 0x00FFFFFFu), 2, 2, 32), Pixels(4, 0x00FFFFFFu), 2, 2,
          clipboard_writer::MaskBlockBytes(std::vector<bool>(4, true), 2, 2)},
         2,
         2,
         0,
         Pixels(4, 0)},
        {"24-bit DIB comes through CF_BITMAP, opaque",
         {DibBytes(area.shown, W, H, 24), {}, 0, 0, {}},
         W,
         H,
         1,
         Opaque(area.shown)},
        {"the editor's copy of an icon area restores its transparency",
         {DibBytes(area.shown, W, H, 24), area.shown, W, H, clipboard_writer::MaskBlockBytes(area.mask, W, H)},
         W,
         H,
         2,
         area.expected},
        {"a mask block one byte short is ignored, the bitmap is opaque",
         {{}, area.shown, W, H, clipboard_writer::MaskBlockBytes(area.mask, W, H, 4 + rowBytes * H - 1)},
         W,
         H,
         1,
         Opaque(area.shown)},
        {"a mask block without its colour is ignored",
         {{}, area.shown, W, H, clipboard_writer::MaskBlockBytes(area.mask, W, H, 3)},
         W,
         H,
         1,
         Opaque(area.shown)},
    };
    // Each case replaces the clipboard content. As the case names tell, code 0 goes with the DIB,
    // 1 with the bitmap alone and 2 with the bitmap and its mask.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clipboard_writer::Put(c.content));
        const PasteOutcome out = PasteAndCheckBalance();
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(c.code, out.result.m_code);
        // On success the code is set but the message stays as it was preset.
        EXPECT_EQ("kept", out.result.m_message);
        EXPECT_EQ(32, out.target.m_bitCount);
        ASSERT_EQ(c.width, out.target.m_width);
        ASSERT_EQ(c.height, out.target.m_height);
        EXPECT_EQ(c.expected, Read32(&out.target));
    }
}

TEST_F(ClipboardPaste, BitmapAloneEndsOpaque) {
    // The system offers a CF_DIB made from the bitmap, with no alpha: opaque whichever way it is read.
    const Pixels shown = MakeIconArea().shown;
    ASSERT_TRUE(clipboard_writer::Put({{}, shown, W, H, {}}));
    const PasteOutcome out = PasteAndCheckBalance();
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.result.m_code == 0 || out.result.m_code == 1) << out.result.m_code;
    EXPECT_EQ(Opaque(shown), Read32(&out.target));
}

TEST_F(ClipboardPaste, MissingOrDamagedContentFailsAndChangesNothing) {
    const Pixels small = {0xFF112233u, 0xFF445566u};
    // A 2 x 1 image at 32 bits is 40 + 8 = 48 bytes, so dropping one byte leaves the last pixel
    // incomplete.
    std::vector<BYTE> shortPixels = DibBytes(small, 2, 1, 32);
    shortPixels.resize(shortPixels.size() - 1);
    struct Case {
        const char* name;
        Content content;
    } cases[] = {
        {"empty clipboard", {}},
        {"only the mask format", {{}, {}, 0, 0, clipboard_writer::MaskBlockBytes({true}, 1, 1)}},
        {"DIB shorter than its header", {HeaderOnly(40, 2, 1, 32, 20), {}, 0, 0, {}}},
        {"header size beyond the block", {HeaderOnly(200, 2, 1, 24, 60), {}, 0, 0, {}}},
        {"header size below a BITMAPINFOHEADER", {HeaderOnly(12, 2, 1, 24, 60), {}, 0, 0, {}}},
        {"32-bit pixels beyond the block", {HeaderOnly(40, 1000, 1000, 32, 60), {}, 0, 0, {}}},
        {"32-bit pixels one byte short", {shortPixels, {}, 0, 0, {}}},
    };
    // The 1000 x 1000 header asks for 4,000,000 pixel bytes in a 60-byte block. In every case the
    // paste must fail and leave the seed pixel and the preset result untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clipboard_writer::Put(c.content));
        const PasteOutcome out = PasteAndCheckBalance();
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(99, out.result.m_code);
        EXPECT_EQ("kept", out.result.m_message);
        EXPECT_EQ(1, out.target.m_width);
        EXPECT_EQ(Pixels{0xDEADBEEFu}, Read32(&out.target));
    }
}

TEST_F(ClipboardPaste, NullArgumentsFail) {
    // A valid DIB is on the clipboard so that each failure comes from the null argument alone, not
    // from missing content.
    ASSERT_TRUE(clipboard_writer::Put({DibBytes({0xFF000000u}, 1, 1, 32), {}, 0, 0, {}}));
    CImageFormat target;
    CImageIoResult result;
    EXPECT_FALSE(PasteImageFromClipboard(nullptr, &result));
    EXPECT_FALSE(PasteImageFromClipboard(&target, nullptr));
}

TEST_F(ClipboardPaste, CanPasteImageNeedsADibOrABitmap) {
    // The mask format alone is not enough, while a bitmap alone or a DIB alone each makes pasting
    // possible.
    ASSERT_TRUE(clipboard_writer::Clear());
    EXPECT_FALSE(CanPasteImage());
    ASSERT_TRUE(clipboard_writer::Put({{}, {}, 0, 0, clipboard_writer::MaskBlockBytes({true}, 1, 1)}));
    EXPECT_FALSE(CanPasteImage());
    ASSERT_TRUE(clipboard_writer::Put({{}, {0x00FF0000u}, 1, 1, {}}));
    EXPECT_TRUE(CanPasteImage());
    ASSERT_TRUE(clipboard_writer::Put({DibBytes({0x00FF0000u}, 1, 1, 24), {}, 0, 0, {}}));
    EXPECT_TRUE(CanPasteImage());
}

} // namespace
