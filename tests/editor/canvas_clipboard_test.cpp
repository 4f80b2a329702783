// test-screen: x24
#include "EditImageTestUtil.h"
#include "FormatPixels.h"

#include "../image/ClipboardWriter.h"
#include "../image/GdiTracker.h"
#include "editor/EditImageCodes.h"
#include "editor/EditImageControl.h"
#include "image/ClipboardReader.h"
#include "image/DcFormats.h"

#include <cstring>
#include <vector>

using namespace canvas;

namespace {

// What the clipboard holds, read back after a copy.
struct Held {
    bool bitmap = false;
    std::vector<BYTE> dib;
    std::vector<BYTE> mask;
};

std::vector<BYTE> BlockBytes(HANDLE handle) {
    std::vector<BYTE> out;
    const SIZE_T size = handle ? GlobalSize(handle) : 0;
    const void* p = size ? GlobalLock(handle) : nullptr;
    if (p) {
        out.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + size);
        GlobalUnlock(handle);
    }
    return out;
}

Held ReadClipboard() {
    Held held;
    if (!OpenClipboard(nullptr))
        return held;
    held.bitmap = IsClipboardFormatAvailable(CF_BITMAP) != FALSE;
    held.dib = BlockBytes(GetClipboardData(CF_DIB));
    held.mask = BlockBytes(GetClipboardData(RegisterClipboardFormatA(kMaskClipboardFormatName)));
    CloseClipboard();
    return held;
}

const BITMAPINFOHEADER* Header(const Held& held) {
    return held.dib.size() >= sizeof(BITMAPINFOHEADER) ? reinterpret_cast<const BITMAPINFOHEADER*>(held.dib.data())
                                                        : nullptr;
}

// 0xAARRGGBB (32 bits) or 0x00RRGGBB (24 bits) of pixel (x, y) of the clipboard's bottom-up DIB.
uint32_t DibPixel(const Held& held, int x, int y) {
    const BITMAPINFOHEADER* h = Header(held);
    const int bytes = h->biBitCount / 8;
    const size_t stride = (static_cast<size_t>(h->biWidth) * bytes + 3) & ~size_t(3);
    const BYTE* p = held.dib.data() + h->biSize + stride * (h->biHeight - 1 - y) + static_cast<size_t>(x) * bytes;
    uint32_t value = 0;
    std::memcpy(&value, p, static_cast<size_t>(bytes));
    return value;
}

bool MaskBit(const Held& held, int width, int x, int y) {
    const size_t at = 4 + static_cast<size_t>(y) * ((width + 15) / 16 * 2) + x / 8;
    return (held.mask.at(at) & (0x80 >> (x % 8))) != 0;
}

class CanvasClipboardTest : public CanvasTest {
  protected:
    void SetUp() override {
        CanvasTest::SetUp();
        ASSERT_TRUE(clipboard_writer::Clear());
    }

    HWND ToolCanvas(CMultiImage* image, int tool, int mode = 2) {
        HWND canvas = Canvas(image);
        EXPECT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, tool));
        SetBrushes(canvas, CBrushSpec(RGB(255, 255, 255), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
        SendMessageA(canvas, XIM_SETBKMODE, 0, mode);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        return canvas;
    }

    static size_t Steps(HWND canvas) { return Data(canvas)->m_undo.size(); }

    // Answers every paste question of the canvas with the answer.
    static void AnswerPaste(int answer) {
        static int s_answer;
        s_answer = answer;
        testwin::ParentRecorder().onNotify = [](const NMHDR* header) {
            if (header->code == static_cast<UINT>(XIMN_PASTEASK1) || header->code == static_cast<UINT>(XIMN_PASTEASK2))
                SendMessageA(header->hwndFrom, XIM_PASTEREPLY, s_answer, 0);
        };
    }

    // Puts a 32-bit CF_DIB of the format's pixels on the clipboard.
    static void PutDib32(const CImageFormat* format) {
        clipboard_writer::Content content;
        const int w = format->m_width;
        const int h = format->m_height;
        content.dib.resize(40 + static_cast<size_t>(w) * 4 * h);
        BITMAPINFOHEADER header{};
        header.biSize = 40;
        header.biWidth = w;
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = 32;
        std::memcpy(content.dib.data(), &header, 40);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = GetPixel32(format, x, y);
                std::memcpy(content.dib.data() + 40 + (static_cast<size_t>(h - 1 - y) * w + x) * 4, &p, 4);
            }
        ASSERT_TRUE(clipboard_writer::Put(content));
    }
};

// The clipboard reader's answer for what the editor's copy left there: the code, -1 when it reads nothing.
int ReaderCode() {
    CImageFormat pasted;
    CImageIoResult result;
    return PasteImageFromClipboard(&pasted, &result) ? result.m_code : -1;
}

// Copying an icon area writes CF_BITMAP, a 24-bit CF_DIB (transparent white, inverse black) and the mask
// block with the exact mask bits; a 32-bit icon's DIB has 32 bits and transparent white.
TEST_F(CanvasClipboardTest, CopyWritesBitmapDibAndMask) {
    for (int bits : {8, 24, 32}) {
        FormatPtr original(MakeFormat(44, 32, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
        Drag(canvas, {{2, 1}, {41, 30}}); // (2, 1, 42, 31): 40 x 30
        ASSERT_EQ(1, SendMessageA(canvas, XIM_CANCOPY, 0, 0));
        const size_t steps = Steps(canvas);
        ASSERT_EQ(1, SendMessageA(canvas, XIM_COPY, 0, 0)) << bits;
        EXPECT_EQ(steps, Steps(canvas));
        const Held held = ReadClipboard();
        const std::string what = std::to_string(bits);
        EXPECT_TRUE(held.bitmap) << what;
        ASSERT_TRUE(Header(held)) << what;
        EXPECT_EQ(40, Header(held)->biWidth) << what;
        EXPECT_EQ(30, Header(held)->biHeight) << what;
        EXPECT_EQ(bits == 32 ? 32 : 24, Header(held)->biBitCount) << what;
        ASSERT_EQ(244u, held.mask.size()) << what;
        uint32_t head = 0;
        std::memcpy(&head, held.mask.data(), 4);
        EXPECT_EQ(0x00FFFFFFu, head) << what;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const int sx = x + 2;
                const int sy = y + 1;
                const std::string at = what + " at " + Where(sx, sy);
                const char kind = bits == 32 && MaskKind(sx, sy) == 'i' ? 't' : MaskKind(sx, sy);
                ASSERT_EQ(kind != 'o', MaskBit(held, 40, x, y)) << at;
                const uint32_t got = DibPixel(held, x, y);
                if (bits == 32)
                    ASSERT_EQ(kind == 't' ? 0x00FFFFFFu : GetPixel32(original.get(), sx, sy), got) << at;
                else
                    ASSERT_EQ(kind == 't' ? 0xFFFFFFu : kind == 'i' ? 0u : ColorAt(original.get(), sx, sy), got)
                        << at;
            }
        }
        DestroyWindow(canvas);
    }
}

// A bitmap copies no mask block; another tool copies nothing.
TEST_F(CanvasClipboardTest, BitmapCopyAndOtherTools) {
    FormatPtr original(MakeFormat(8, 6, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
    Drag(canvas, {{1, 1}, {3, 2}});
    ASSERT_EQ(1, SendMessageA(canvas, XIM_COPY, 0, 0));
    Held held = ReadClipboard();
    EXPECT_TRUE(held.bitmap);
    EXPECT_TRUE(held.mask.empty());
    ASSERT_TRUE(Header(held));
    EXPECT_EQ(24, Header(held)->biBitCount);
    EXPECT_EQ(RgbAt(original.get(), 2, 2), DibPixel(held, 1, 1));
    EXPECT_EQ(1, ReaderCode()); // a 24-bit DIB without a mask: the bitmap

    ASSERT_TRUE(clipboard_writer::Clear());
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANCOPY, 0, 0));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_COPY, 0, 0));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CUT, 0, 0));
    held = ReadClipboard();
    EXPECT_FALSE(held.bitmap);
}

// Cut copies, then clears the area: transparent, or the saved background under a moved selection.
TEST_F(CanvasClipboardTest, CutClearsTheArea) {
    for (int bits : {4, 32}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
        Drag(canvas, {{1, 1}, {2, 2}});
        const size_t steps = Steps(canvas);
        ASSERT_EQ(1, SendMessageA(canvas, XIM_CUT, 0, 0)) << bits;
        EXPECT_EQ(steps + 1, Steps(canvas)) << bits;
        EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0)) << bits;
        EXPECT_TRUE(ReadClipboard().bitmap) << bits;
        RECT r;
        SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r));
        EXPECT_TRUE(IsRectEmpty(&r)) << bits;
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, {{1, 1}, {2, 1}, {1, 2}, {2, 2}},
            [&](int x, int y) {
                EXPECT_TRUE(MaskSet(got, x, y)) << bits << " at " << Where(x, y);
                EXPECT_EQ(0u, bits == 32 ? GetPixel32(got, x, y) : ColorAt(got, x, y)) << Where(x, y);
            },
            "cut " + std::to_string(bits));
        DestroyWindow(canvas);
    }
    // A moved selection: the cut puts back what lay under it.
    FormatPtr original(MakeFormat(8, 6, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
    Drag(canvas, {{1, 1}, {2, 2}});
    Drag(canvas, {{1, 1}, {4, 3}});
    ASSERT_EQ(1, SendMessageA(canvas, XIM_CUT, 0, 0));
    const CImageFormat* got = Committed(canvas);
    for (int y = 3; y < 5; ++y)
        for (int x = 4; x < 6; ++x)
            EXPECT_EQ(RgbAt(original.get(), x, y), RgbAt(got, x, y)) << Where(x, y);
    EXPECT_EQ(0u, RgbAt(got, 1, 1)); // the lifted source stays cleared
}

// Select all switches to the selection tool and selects the whole image; erase makes it transparent.
TEST_F(CanvasClipboardTest, SelectAllAndErase) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 6, 32, true)});
    HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANERASESELECTION, 0, 0));
    EXPECT_EQ(1, SendMessageA(canvas, XIM_CANSELECTALL, 0, 0));
    testwin::ParentRecorder().reports.clear();
    SendMessageA(canvas, XIM_SELECTALL, 0, 0);
    EXPECT_EQ(TOOL_SELECTION, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_TOOLSYNC));
    EXPECT_LE(1, testwin::ParentRecorder().Count(XIMN_SELECTION));
    RECT r;
    SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(8, r.right);
    EXPECT_EQ(6, r.bottom);
    const size_t steps = Steps(canvas);
    ASSERT_EQ(1, SendMessageA(canvas, XIM_CANERASESELECTION, 0, 0));
    ASSERT_EQ(1, SendMessageA(canvas, XIM_ERASESELECTION, 0, 0));
    EXPECT_EQ(steps + 1, Steps(canvas));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANERASESELECTION, 0, 0));
    const CImageFormat* got = Committed(canvas);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(0u, GetPixel32(got, x, y)) << Where(x, y);
}

// Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V on the canvas select all, copy, cut and paste; the letters alone do
// nothing.
TEST_F(CanvasClipboardTest, CtrlKeysOnTheCanvas) {
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    const auto key = [&](HWND canvas, char letter, bool ctrl) {
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageA(canvas, WM_KEYDOWN, static_cast<WPARAM>(letter), 0);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
    };
    FormatPtr original(MakeFormat(8, 6, 32, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_PENCIL);
    for (char letter : {'A', 'C', 'X', 'V'})
        key(canvas, letter, false);
    EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    ExpectOnly(
        original.get(), Committed(canvas), PixelSet(), [](int, int) {}, "letters alone");

    key(canvas, 'A', true);
    EXPECT_EQ(TOOL_SELECTION, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    RECT r;
    SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(8, r.right);
    EXPECT_EQ(6, r.bottom);
    key(canvas, 'C', true);
    {
        const Held held = ReadClipboard();
        ASSERT_TRUE(Header(held));
        EXPECT_EQ(8, Header(held)->biWidth);
    }
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL); // drops the whole-image selection
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_SELECTION);
    Drag(canvas, {{1, 1}, {3, 2}}); // (1, 1, 4, 3)
    key(canvas, 'X', true);
    {
        const Held held = ReadClipboard();
        ASSERT_TRUE(Header(held));
        EXPECT_EQ(3, Header(held)->biWidth);
    }
    key(canvas, 'V', true); // floats at the top-left
    const CImageFormat* got = Committed(canvas);
    PixelSet changed;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            changed.insert({x, y});
    ExpectOnly(
        original.get(), got, changed,
        [&](int x, int y) {
            const bool pasted = x < 3 && y < 2;
            const bool cut = x >= 1 && y >= 1;
            const uint32_t want = pasted ? GetPixel32(original.get(), x + 1, y + 1)
                                  : cut  ? 0u
                                         : GetPixel32(original.get(), x, y);
            EXPECT_EQ(want, GetPixel32(got, x, y)) << Where(x, y);
        },
        "cut and pasted");
}

// A copy pasted back into a canvas of each depth comes out with the same pixels and transparency, as a
// floating selection at the top-left; the paste is one undo step, and it switches to the selection tool.
TEST_F(CanvasClipboardTest, CopyPasteRoundTrip) {
    for (int bits : {4, 24, 32}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        CMultiImage source = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND from = ToolCanvas(&source, TOOL_SELECTION);
        Drag(from, {{2, 1}, {5, 3}}); // (2, 1, 6, 4)
        ASSERT_EQ(1, SendMessageA(from, XIM_COPY, 0, 0));
        DestroyWindow(from);
        // The reader takes a 32-bit icon's DIB with its alpha, a smaller icon's bitmap with its mask.
        EXPECT_EQ(bits == 32 ? 0 : 2, ReaderCode()) << bits;

        CMultiImage target = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&target, TOOL_PENCIL);
        const size_t steps = Steps(canvas);
        testwin::ParentRecorder().reports.clear();
        ASSERT_EQ(1, SendMessageA(canvas, XIM_CANPASTE, 0, 0));
        ASSERT_EQ(1, SendMessageA(canvas, XIM_PASTE, 0, 0)) << bits;
        EXPECT_EQ(TOOL_SELECTION, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
        EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_PASTEASK1)) << bits;
        EXPECT_EQ(steps + 1, Steps(canvas)) << bits;
        RECT r;
        SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(0, r.left);
        EXPECT_EQ(4, r.right);
        EXPECT_EQ(3, r.bottom);
        const CImageFormat* got = Committed(canvas);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                const std::string at = std::to_string(bits) + " at " + Where(x, y);
                const int sx = x + 2;
                const int sy = y + 1;
                if (bits == 32) {
                    // Working 32-bit images hold every transparent pixel as 0.
                    const uint32_t want = GetPixel32(original.get(), sx, sy);
                    ASSERT_EQ((want >> 24) == 0 ? 0u : want, GetPixel32(got, x, y)) << at;
                    continue;
                }
                ASSERT_EQ(MaskSet(original.get(), sx, sy), MaskSet(got, x, y)) << at;
                ASSERT_EQ(ColorAt(original.get(), sx, sy), ColorAt(got, x, y)) << at;
            }
        }
        // The rest of the image is as it was: a paste clears nothing.
        EXPECT_EQ(ColorAt(original.get(), 6, 5), ColorAt(got, 6, 5)) << bits;
        DestroyWindow(canvas);
    }
}

// The answers: 0 changes nothing (and succeeds), 3 scales to the image, 4 resizes the image; big images
// ask the second question of icons only; an empty clipboard fails. No GDI object is left behind.
TEST_F(CanvasClipboardTest, PasteAnswers) {
    GdiTracker tracker;
    FormatPtr pasted(MakeFormat(10, 3, 32, false));
    for (const int answer : {0, 2, 3, 4}) {
        PutDib32(pasted.get());
        FormatPtr original(MakeFormat(8, 6, 32, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
        const size_t steps = Steps(canvas);
        AnswerPaste(answer);
        ASSERT_EQ(1, SendMessageA(canvas, XIM_PASTE, 0, 0)) << answer;
        const CImageFormat* got = Committed(canvas);
        if (answer == 0) {
            EXPECT_EQ(steps, Steps(canvas));
            ExpectOnly(
                original.get(), got, PixelSet(), [](int, int) {}, "answer 0");
        } else if (answer == 3) {
            RECT r;
            SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r));
            EXPECT_EQ(8, r.right);
            EXPECT_EQ(6, r.bottom);
            EXPECT_EQ(8, got->m_width);
        } else if (answer == 2) {
            // Enlarged to hold the clipboard image, never made smaller.
            EXPECT_EQ(10, got->m_width);
            EXPECT_EQ(6, got->m_height);
            EXPECT_EQ(GetPixel32(pasted.get(), 9, 1), GetPixel32(got, 9, 1));
            EXPECT_EQ(GetPixel32(original.get(), 0, 5), GetPixel32(got, 0, 5));
        } else {
            EXPECT_EQ(10, got->m_width);
            EXPECT_EQ(3, got->m_height);
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(GetPixel32(pasted.get(), x, 1), GetPixel32(got, x, 1)) << x;
        }
        DestroyWindow(canvas);
    }
    FormatPtr big(MakeFormat(300, 2, 32, false));
    for (const int kind : {IMAGE_KIND_BITMAP, IMAGE_KIND_ICON}) {
        PutDib32(big.get());
        CMultiImage image = MakeImage(kind, {MakeFormat(8, 6, 32, kind == IMAGE_KIND_ICON)});
        HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
        AnswerPaste(0);
        testwin::ParentRecorder().reports.clear();
        ASSERT_EQ(1, SendMessageA(canvas, XIM_PASTE, 0, 0));
        EXPECT_EQ(kind == IMAGE_KIND_ICON ? 1 : 0, testwin::ParentRecorder().Count(XIMN_PASTEASK2)) << kind;
        EXPECT_EQ(kind == IMAGE_KIND_ICON ? 0 : 1, testwin::ParentRecorder().Count(XIMN_PASTEASK1)) << kind;
        DestroyWindow(canvas);
    }
    ASSERT_TRUE(clipboard_writer::Clear());
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(8, 6, 24, false)});
    HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
    EXPECT_EQ(0, SendMessageA(canvas, XIM_PASTE, 0, 0));
    DestroyWindow(canvas);
    EXPECT_EQ("", tracker.Leaked());
}

// A paste that cannot be converted to the image's depth (no palette to map it to) fails and leaves
// nothing floating.
TEST_F(CanvasClipboardTest, PasteWithoutPaletteFails) {
    FormatPtr pasted(MakeFormat(3, 2, 32, false));
    PutDib32(pasted.get());
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(8, 6, 4, false)});
    HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
    const size_t steps = Steps(canvas);
    DeleteObject(Data(canvas)->m_palette);
    Data(canvas)->m_palette = nullptr;
    EXPECT_EQ(0, SendMessageA(canvas, XIM_PASTE, 0, 0));
    EXPECT_EQ(steps, Steps(canvas));
    EXPECT_FALSE(Data(canvas)->m_floatingColor.Held());
    EXPECT_EQ(nullptr, Data(canvas)->m_floatingLayer);
}

// A paste into a 1-bit bitmap of a pasted plain CF_BITMAP lands on black and white; the pasted selection
// moves without clearing anything under its first place.
TEST_F(CanvasClipboardTest, PastedSelectionLeavesItsSourceAlone) {
    clipboard_writer::Content content;
    content.bitmap = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
    content.width = 2;
    content.height = 2;
    ASSERT_TRUE(clipboard_writer::Put(content));
    FormatPtr original(MakeFormat(8, 6, 1, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
    ASSERT_EQ(1, SendMessageA(canvas, XIM_PASTE, 0, 0));
    Drag(canvas, {{0, 0}, {4, 3}});
    const CImageFormat* got = Committed(canvas);
    EXPECT_EQ(0u, ColorAt(got, 4, 3));
    EXPECT_EQ(0xFFFFFFu, ColorAt(got, 5, 3));
    EXPECT_EQ(0xFFFFFFu, ColorAt(got, 4, 4));
    EXPECT_EQ(0u, ColorAt(got, 5, 4));
    // Where it was pasted first, the image shows again what lay there before.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(ColorAt(original.get(), x, y), ColorAt(got, x, y)) << Where(x, y);
}

// In transparent mode the pasted pixels of the background colour stay off the image; switching to opaque
// mode draws the floating selection again with them, as one undo step.
TEST_F(CanvasClipboardTest, PasteInTransparentModeAndModeSwitch) {
    for (int bits : {24, 32}) {
        clipboard_writer::Content content;
        content.bitmap = {0xFF0000, 0x0000FF};
        content.width = 2;
        content.height = 1;
        ASSERT_TRUE(clipboard_writer::Put(content));
        FormatPtr original(MakeFormat(8, 6, bits, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = ToolCanvas(&image, TOOL_SELECTION, 1);
        SetBrushes(canvas, CBrushSpec(RGB(255, 255, 255), BS_SOLID, 0), CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0));
        ASSERT_EQ(1, SendMessageA(canvas, XIM_PASTE, 0, 0));
        const CImageFormat* got = Committed(canvas);
        EXPECT_EQ(ColorAt(original.get(), 0, 0), ColorAt(got, 0, 0)) << bits;
        EXPECT_EQ(0x0000FFu, ColorAt(got, 1, 0)) << bits;
        const size_t steps = Steps(canvas);
        SendMessageA(canvas, XIM_SETBKMODE, 0, 2);
        EXPECT_EQ(steps + 1, Steps(canvas)) << bits;
        got = Committed(canvas);
        EXPECT_EQ(0xFF0000u, ColorAt(got, 0, 0)) << bits;
        EXPECT_EQ(0x0000FFu, ColorAt(got, 1, 0)) << bits;
        DestroyWindow(canvas);
    }
}

// A paste into a 1-bit or 4-bit image dithers by the option of that depth.
TEST_F(CanvasClipboardTest, PasteFollowsTheDitherOptionOfTheDepth) {
    clipboard_writer::Content content;
    content.bitmap.assign(64, 0x404040);
    content.width = 8;
    content.height = 8;
    for (int bits : {1, 4}) {
        for (BYTE dither : {0, 1}) {
            ASSERT_TRUE(clipboard_writer::Put(content));
            CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(8, 8, bits, false)});
            HWND canvas = ToolCanvas(&image, TOOL_SELECTION);
            CRecreateOptions options;
            options.m_depth1.m_applyDithering = bits == 1 ? dither : !dither;
            options.m_depth4.m_applyDithering = bits == 4 ? dither : !dither;
            SendMessageA(canvas, XIM_SETRECREATEOPTIONS, 0, reinterpret_cast<LPARAM>(&options));
            ASSERT_EQ(1, SendMessageA(canvas, XIM_PASTE, 0, 0));
            const CImageFormat* got = Committed(canvas);
            std::set<uint32_t> colours;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    colours.insert(ColorAt(got, x, y));
            EXPECT_EQ(dither ? true : false, colours.size() > 1) << bits << " dither " << int(dither);
            DestroyWindow(canvas);
        }
    }
}

// Copy, cut and paste free every GDI object and DC they made.
TEST_F(CanvasClipboardTest, LeavesNoGdiObjects) {
    GdiTracker tracker;
    for (int bits : {4, 32}) {
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 6, bits, true)});
        HWND canvas = ToolCanvas(&image, TOOL_SELECTION, 1);
        Drag(canvas, {{1, 1}, {3, 2}});
        SendMessageA(canvas, XIM_COPY, 0, 0);
        SendMessageA(canvas, XIM_PASTE, 0, 0);
        Drag(canvas, {{1, 1}, {3, 2}});
        SendMessageA(canvas, XIM_CUT, 0, 0);
        DestroyWindow(canvas);
    }
    ASSERT_TRUE(clipboard_writer::Clear()); // the clipboard's own bitmap goes with it
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace

namespace editing {

// Through the composite editor: the canvas's question comes up as the editor's paste question, whose
// answer (sent to the editor) places the image.
TEST_F(EditorTest, PasteQuestionThroughTheEditor) {
    HWND editor = Editor();
    FormatPtr image(MakeFormat(8, 6, 32, false));
    ASSERT_EQ(1, SendMessageA(editor, XEIM_NEWFROMFORMAT, IMAGE_KIND_BITMAP, reinterpret_cast<LPARAM>(image.get())));
    HWND canvas = CanvasOf(editor);
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_SELECTION));
    FormatPtr pasted(MakeFormat(3, 2, 32, false));
    clipboard_writer::Content content;
    content.bitmap = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    content.width = 3;
    content.height = 2;
    ASSERT_TRUE(clipboard_writer::Put(content));
    static HWND s_editor;
    s_editor = editor;
    testwin::ParentRecorder().onNotify = [](const NMHDR* header) {
        if (header->code == static_cast<UINT>(XEIMN_PASTEASK1))
            SendMessageA(s_editor, XEIM_PASTEREPLY, 4, 0);
    };
    ASSERT_EQ(1, SendMessageA(editor, XEIM_PASTE, 0, 0));
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XEIMN_PASTEASK1));
    const CImageFormat* got = Committed(canvas);
    ASSERT_TRUE(got);
    EXPECT_EQ(3, got->m_width);
    EXPECT_EQ(2, got->m_height);
    EXPECT_EQ(0xFF0D0E0Fu, GetPixel32(got, 1, 1));
}

} // namespace editing
