// test-screen: x24
#include "FormatPixels.h"
#include "TextToolFixtures.h"

#include "../image/GdiTracker.h"
#include "controls/PaletteSettings.h"
#include "image/Argb.h"
#include "resources/ResourceIds.h"

#include <functional>
#include <string>

using namespace canvas;

namespace {

// Pixels of a 32-bit top-down DIB section, as 0xRRGGBB.
class Dib {
  public:
    Dib(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Dib() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    HDC dc() const { return m_dc; }
    uint32_t& At(int x, int y) { return m_bits[y * m_width + x]; }
    uint32_t Rgb(int x, int y) {
        GdiFlush();
        return At(x, y) & 0xFFFFFF;
    }

  private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

// The text drawn by GDI alone: glyph pixels of the text in the font, centred in the box.
PixelSet GlyphPixels(int width, int height, HFONT font, const char* text, const RECT& box) {
    Dib dib(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib.At(x, y) = 0;
    HGDIOBJ old = SelectObject(dib.dc(), font);
    SetTextColor(dib.dc(), RGB(255, 255, 255));
    SetBkMode(dib.dc(), TRANSPARENT);
    RECT r = box;
    DrawTextA(dib.dc(), text, -1, &r, DT_CENTER | DT_NOCLIP);
    SelectObject(dib.dc(), old);
    PixelSet out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dib.Rgb(x, y) != 0)
                out.insert({x, y});
    return out;
}

// Width of the text plus one "x", and its height, in the font.
SIZE TextBoxSize(HFONT font, const char* text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    SIZE x{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    GetTextExtentPoint32A(dc, "x", 1, &x);
    SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{size.cx + x.cx, size.cy};
}

RECT Box(HWND canvas) {
    RECT box{};
    SendMessageA(canvas, XIM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&box));
    return box;
}

bool EmptyBox(HWND canvas) {
    const RECT box = Box(canvas);
    return IsRectEmpty(&box) != FALSE;
}

HFONT Font(HWND canvas) { return reinterpret_cast<HFONT>(SendMessageA(canvas, XIM_GETFONT, 0, 0)); }

BOOL WINAPI ChooseLargerFont(LPCHOOSEFONTA choice) {
    choice->lpLogFont->lfHeight = -20;
    return TRUE;
}

BOOL WINAPI CancelFont(LPCHOOSEFONTA choice) {
    choice->lpLogFont->lfHeight = -30;
    return FALSE;
}

class TextToolTest : public CanvasTest {
  protected:
    void SetUp() override {
        CanvasTest::SetUp();
        ASSERT_TRUE(m_resources.Loaded());
    }

    // A canvas on the pencil with a plain bitmap font, then the text tool.
    HWND TextCanvas(CMultiImage* image, COLORREF fore = RGB(255, 0, 0), COLORREF back = RGB(0, 0, 255)) {
        HWND canvas = Canvas(image, 1, RGB(0, 128, 128));
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
        SendMessageA(canvas, XIM_SELECTFORMAT, 0, 1);
        const LOGFONTA font = PlainTextFont();
        SendMessageA(canvas, XIM_SETFONT, 1, reinterpret_cast<LPARAM>(&font));
        SetBrushes(canvas, CBrushSpec(fore, BS_SOLID, 0), CBrushSpec(back, BS_SOLID, 0));
        EXPECT_EQ(1, SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_TEXT));
        return canvas;
    }

    static HWND Dialog(HWND canvas) { return Data(canvas)->m_textDialog; }

    // Types into the emptied edit key by key, as the user does (a set text sends no change notification).
    static void Type(HWND canvas, const char* text) {
        HWND edit = GetDlgItem(Dialog(canvas), IDC_TEXT_EDIT);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SendMessageA(edit, WM_CHAR, VK_BACK, 0);
        for (const char* c = text; *c; ++c)
            SendMessageA(edit, WM_CHAR, static_cast<BYTE>(*c), 0);
    }

    // A key pressed in the edit, handed over by the dialog manager as the program's message loop does,
    // with Ctrl held or not.
    static void PressInEdit(HWND canvas, WPARAM key, bool control = false) {
        const HWND dialog = Dialog(canvas);
        const HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        const BYTE before = keys[VK_CONTROL];
        keys[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(keys);
        SetFocus(edit);
        MSG msg = {edit, WM_KEYDOWN, key, 0x00010001, 0, {0, 0}};
        IsDialogMessageA(dialog, &msg);
        msg.message = WM_KEYUP;
        IsDialogMessageA(dialog, &msg);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        keys[VK_CONTROL] = before;
        SetKeyboardState(keys);
    }

    // Hover to the press point first, as a real pointer does, then press, move and release.
    static void BoxDrag(HWND canvas, POINT from, POINT to) {
        Mouse(canvas, WM_MOUSEMOVE, from.x, from.y, 0);
        Drag(canvas, {from, to});
    }

    TextToolResources m_resources;
};

// Typed text appears in the chosen font exactly where GDI alone draws it, in a box of the text plus one
// "x"; a new foreground colour restyles it; OK commits it as one undo step and returns to the last tool.
TEST_F(TextToolTest, TypedTextRendersAndCommits) {
    FormatPtr original(MakeFormat(60, 24, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = TextCanvas(&image);
    ASSERT_TRUE(Dialog(canvas));
    EXPECT_TRUE(IsWindowVisible(Dialog(canvas)));
    char caption[32] = {};
    GetWindowTextA(Dialog(canvas), caption, sizeof(caption));
    EXPECT_STREQ("Text Tool", caption);
    BoxDrag(canvas, {5, 4}, {20, 12});
    const size_t steps = Data(canvas)->m_undo.size();
    Type(canvas, "Hi");
    const SIZE size = TextBoxSize(Font(canvas), "Hi");
    const RECT box = Box(canvas);
    EXPECT_EQ(5, box.left);
    EXPECT_EQ(4, box.top);
    EXPECT_EQ(5 + size.cx, box.right);
    EXPECT_EQ(4 + size.cy, box.bottom);
    const PixelSet glyphs = GlyphPixels(60, 24, Font(canvas), "Hi", box);
    ASSERT_FALSE(glyphs.empty());
    for (COLORREF color : {RGB(255, 0, 0), RGB(0, 255, 0)}) {
        SetBrushes(canvas, CBrushSpec(color, BS_SOLID, 0), CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, glyphs,
            [&](int x, int y) { EXPECT_EQ(Rgb(color), ColorAt(got, x, y)) << Where(x, y); }, "text");
    }
    EXPECT_EQ(steps, Data(canvas)->m_undo.size());
    SendMessageA(Dialog(canvas), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_EQ(steps + 1, Data(canvas)->m_undo.size());
    EXPECT_FALSE(IsWindowVisible(Dialog(canvas)));
    EXPECT_EQ("", GetTextToolDialogText(Dialog(canvas)));
    const CImageFormat* got = Committed(canvas);
    ExpectOnly(
        original.get(), got, glyphs, [&](int x, int y) { EXPECT_EQ(0x00FF00u, ColorAt(got, x, y)) << Where(x, y); },
        "committed");
}

// Return and Escape typed in the edit reach the dialog through the dialog manager, as the program's message
// loop hands them over: either commits the text as one step, returns to the last tool and hides the dialog.
TEST_F(TextToolTest, ReturnAndEscapeInTheEditCommitTheTextAndHideTheDialog) {
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key == VK_RETURN ? "Return" : "Escape");
        FormatPtr original(MakeFormat(60, 24, 24, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = TextCanvas(&image);
        const HWND dialog = Dialog(canvas);
        Type(canvas, "Ok");
        const PixelSet glyphs = GlyphPixels(60, 24, Font(canvas), "Ok", Box(canvas));
        const size_t steps = Data(canvas)->m_undo.size();
        PressInEdit(canvas, key);
        EXPECT_FALSE(IsWindowVisible(dialog));
        EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
        EXPECT_EQ(steps + 1, Data(canvas)->m_undo.size());
        EXPECT_EQ("", GetTextToolDialogText(dialog));
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, glyphs,
            [&](int x, int y) { EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << Where(x, y); }, "committed");
        DestroyWindow(canvas);
    }
}

// Ctrl+Return breaks the line and leaves the dialog open; the two lines render one below the other, in
// a box two lines high, and Return then commits both.
TEST_F(TextToolTest, CtrlReturnBreaksTheLine) {
    FormatPtr original(MakeFormat(60, 40, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = TextCanvas(&image);
    const HWND dialog = Dialog(canvas);
    BoxDrag(canvas, {2, 2}, {8, 8});
    Type(canvas, "Line1");
    const size_t steps = Data(canvas)->m_undo.size();
    PressInEdit(canvas, VK_RETURN, true);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(TOOL_TEXT, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
    EXPECT_EQ(steps, Data(canvas)->m_undo.size());
    const HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
    for (const char* c = "Line2"; *c; ++c)
        SendMessageA(edit, WM_CHAR, static_cast<BYTE>(*c), 0);
    ASSERT_EQ("Line1\r\nLine2", GetTextToolDialogText(dialog));
    const RECT box = Box(canvas);
    EXPECT_EQ(2 * TextBoxSize(Font(canvas), "Line1").cy, box.bottom - box.top);
    const PixelSet glyphs = GlyphPixels(60, 40, Font(canvas), "Line1\r\nLine2", box);
    PressInEdit(canvas, VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(steps + 1, Data(canvas)->m_undo.size());
    const CImageFormat* got = Committed(canvas);
    ExpectOnly(
        original.get(), got, glyphs, [&](int x, int y) { EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << Where(x, y); },
        "two lines");
}

// On a 32-bit image a half-transparent colour is composited over the glyph pixels; on an icon the
// screen-colour foreground makes them transparent.
TEST_F(TextToolTest, TextOn32BitsAndInScreenColour) {
    {
        FormatPtr original(MakeFormat(60, 24, 32, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        CBrushSpec half(RGB(255, 0, 0), BS_SOLID, 0);
        half.m_opacity = 120;
        HWND canvas = TextCanvas(&image);
        SetBrushes(canvas, half, CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        BoxDrag(canvas, {3, 2}, {9, 9});
        Type(canvas, "Ab");
        const PixelSet glyphs = GlyphPixels(60, 24, Font(canvas), "Ab", Box(canvas));
        ASSERT_FALSE(glyphs.empty());
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, glyphs,
            [&](int x, int y) {
                EXPECT_EQ(CompositeArgb(ColorToBgra(RGB(255, 0, 0), 120), GetPixel32(original.get(), x, y)),
                          GetPixel32(got, x, y))
                    << Where(x, y);
            },
            "32");
        DestroyWindow(canvas);
    }
    for (int bits : {4, 32}) {
        FormatPtr original(MakeFormat(60, 24, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        CBrushSpec screen(RGB(0, 128, 128), BS_SOLID, 0);
        screen.m_kind = 1;
        HWND canvas = TextCanvas(&image);
        SetBrushes(canvas, screen, CBrushSpec(RGB(0, 0, 255), BS_SOLID, 0));
        BoxDrag(canvas, {3, 2}, {9, 9});
        Type(canvas, "Ab");
        const PixelSet glyphs = GlyphPixels(60, 24, Font(canvas), "Ab", Box(canvas));
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, glyphs,
            [&](int x, int y) {
                EXPECT_TRUE(MaskSet(got, x, y)) << bits << " " << Where(x, y);
                EXPECT_EQ(0u, bits == 32 ? GetPixel32(got, x, y) : ColorAt(got, x, y)) << bits << " " << Where(x, y);
            },
            "screen " + std::to_string(bits));
        DestroyWindow(canvas);
    }
}

// Opaque mode paints the dragged box in the background colour while the text is empty, and the text's
// box on the background colour once typed.
TEST_F(TextToolTest, OpaqueBackground) {
    FormatPtr original(MakeFormat(60, 24, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = TextCanvas(&image);
    SendMessageA(canvas, XIM_SETBKMODE, 0, 2);
    BoxDrag(canvas, {3, 3}, {10, 8});
    PixelSet box;
    for (int y = 3; y <= 8; ++y)
        for (int x = 3; x <= 10; ++x)
            box.insert({x, y});
    const CImageFormat* got = Committed(canvas);
    ExpectOnly(
        original.get(), got, box, [&](int x, int y) { EXPECT_EQ(0x0000FFu, ColorAt(got, x, y)) << Where(x, y); },
        "empty");
    Type(canvas, "W");
    const RECT placed = Box(canvas);
    const PixelSet glyphs = GlyphPixels(60, 24, Font(canvas), "W", placed);
    PixelSet inside;
    for (int y = placed.top; y < placed.bottom; ++y)
        for (int x = placed.left; x < placed.right; ++x)
            inside.insert({x, y});
    got = Committed(canvas);
    ExpectOnly(
        original.get(), got, inside,
        [&](int x, int y) { EXPECT_EQ(glyphs.count({x, y}) ? 0xFF0000u : 0x0000FFu, ColorAt(got, x, y)) << Where(x, y); },
        "typed");
}

// A click outside without a drag leaves no box, and the text goes to the first visible pixel; a drag
// inside the box moves the text; a click inside commits it and removes the box; the next text starts
// afresh at the first visible pixel with the committed one kept.
TEST_F(TextToolTest, ClicksAndMoves) {
    FormatPtr original(MakeFormat(60, 24, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = TextCanvas(&image);
    BoxDrag(canvas, {30, 10}, {30, 10});
    EXPECT_TRUE(EmptyBox(canvas));
    Type(canvas, "T");
    RECT box = Box(canvas);
    EXPECT_EQ(0, box.left);
    EXPECT_EQ(0, box.top);
    const size_t steps = Data(canvas)->m_undo.size();
    BoxDrag(canvas, {1, 1}, {4, 3}); // inside: moves by (3, 2)
    RECT moved = Box(canvas);
    EXPECT_EQ(3, moved.left);
    EXPECT_EQ(2, moved.top);
    EXPECT_EQ(box.right + 3, moved.right);
    const PixelSet glyphs = GlyphPixels(60, 24, Font(canvas), "T", moved);
    const CImageFormat* got = Committed(canvas);
    ExpectOnly(
        original.get(), got, glyphs, [&](int x, int y) { EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << Where(x, y); },
        "moved");
    EXPECT_EQ(steps, Data(canvas)->m_undo.size());
    BoxDrag(canvas, {4, 3}, {4, 3}); // a click inside
    EXPECT_EQ(steps + 1, Data(canvas)->m_undo.size());
    EXPECT_TRUE(EmptyBox(canvas));
    EXPECT_EQ("", GetTextToolDialogText(Dialog(canvas)));
    Type(canvas, "T");
    box = Box(canvas);
    EXPECT_EQ(0, box.left);
    PixelSet both = glyphs;
    for (const auto& p : GlyphPixels(60, 24, Font(canvas), "T", box))
        both.insert(p);
    got = Committed(canvas);
    ExpectOnly(
        original.get(), got, both, [&](int x, int y) { EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << Where(x, y); },
        "two");
    SendMessageA(Dialog(canvas), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(steps + 2, Data(canvas)->m_undo.size());
    ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
    got = Committed(canvas);
    ExpectOnly(
        original.get(), got, glyphs, [&](int x, int y) { EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << Where(x, y); },
        "undone");
}

// Leaving the tool or clicking records a step only when something was drawn: typed text, or the box an
// opaque background paints.
TEST_F(TextToolTest, NothingDrawnRecordsNoStep) {
    struct Case {
        const char* name;
        int mode;
        POINT to; // the release point of a press at (5, 4)
        const char* text;
        size_t steps;
    };
    const Case cases[] = {
        {"transparent click", 1, {5, 4}, "", 0},     {"transparent box", 1, {20, 12}, "", 0},
        {"opaque click", 2, {5, 4}, "", 0},          {"opaque box", 2, {20, 12}, "", 1},
        {"transparent text", 1, {20, 12}, "T", 1},   {"blank text", 1, {20, 12}, "  ", 0},
    };
    for (const Case& c : cases) {
        FormatPtr original(MakeFormat(60, 24, 24, false));
        CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
        HWND canvas = TextCanvas(&image);
        SendMessageA(canvas, XIM_SETBKMODE, 0, c.mode);
        const size_t steps = Data(canvas)->m_undo.size();
        BoxDrag(canvas, {5, 4}, c.to);
        if (*c.text)
            Type(canvas, c.text);
        SendMessageA(Dialog(canvas), WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(steps + c.steps, Data(canvas)->m_undo.size()) << c.name;
        DestroyWindow(canvas);
    }
}

// A new palette while text is pending draws the text again on the new image; ending the tool keeps it.
TEST_F(TextToolTest, PaletteChangeKeepsThePendingText) {
    FormatPtr original(MakeFormat(60, 24, 4, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = TextCanvas(&image);
    BoxDrag(canvas, {5, 4}, {20, 12});
    Type(canvas, "Hi");
    const PixelSet glyphs = GlyphPixels(60, 24, Font(canvas), "Hi", Box(canvas));
    ASSERT_FALSE(glyphs.empty());
    // The same colours in another order: every pixel keeps its colour.
    ColorList colors;
    GetDefaultColors(4, &colors);
    std::vector<COLORREF> reversed(colors.rbegin(), colors.rend());
    CPaletteSettings settings;
    settings.m_applyType = 0;
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETPALETTEFROMLIST, reinterpret_cast<WPARAM>(&settings),
                              reinterpret_cast<LPARAM>(&reversed)));
    const auto expectText = [&](const char* when) {
        const CImageFormat* got = Committed(canvas);
        ExpectOnly(
            original.get(), got, glyphs,
            [&](int x, int y) { EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << when << " " << Where(x, y); }, when);
    };
    expectText("pending");
    SendMessageA(Dialog(canvas), WM_COMMAND, IDOK, 0);
    expectText("ended");
}

// The Font button takes the font dialog's choice into the canvas and the edit and renders again; a
// cancelled dialog changes nothing. The edit follows the dialog's size with even margins.
TEST_F(TextToolTest, FontButtonAndSizing) {
    FormatPtr original(MakeFormat(60, 30, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = TextCanvas(&image);
    HWND dialog = Dialog(canvas);
    Type(canvas, "Hi");
    const LONG before = Box(canvas).bottom - Box(canvas).top;
    const ChooseFontFunction previous = SetTextToolChooseFont(CancelFont);
    SendMessageA(dialog, WM_COMMAND, IDC_TEXT_FONT, 0);
    LOGFONTA font{};
    GetObjectA(Font(canvas), sizeof(font), &font);
    EXPECT_EQ(-11, font.lfHeight);
    SetTextToolChooseFont(ChooseLargerFont);
    SendMessageA(dialog, WM_COMMAND, IDC_TEXT_FONT, 0);
    SetTextToolChooseFont(previous);
    GetObjectA(Font(canvas), sizeof(font), &font);
    EXPECT_EQ(-20, font.lfHeight);
    EXPECT_EQ(reinterpret_cast<LRESULT>(Font(canvas)), SendDlgItemMessageA(dialog, IDC_TEXT_EDIT, WM_GETFONT, 0, 0));
    EXPECT_LT(before, Box(canvas).bottom - Box(canvas).top);
    const CImageFormat* got = Committed(canvas);
    const PixelSet glyphs = GlyphPixels(60, 30, Font(canvas), "Hi", Box(canvas));
    ExpectOnly(
        original.get(), got, glyphs, [&](int x, int y) { EXPECT_EQ(0xFF0000u, ColorAt(got, x, y)) << Where(x, y); },
        "larger");
    SetWindowPos(dialog, nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    RECT edit;
    GetClientRect(dialog, &client);
    GetWindowRect(GetDlgItem(dialog, IDC_TEXT_EDIT), &edit);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&edit), 2);
    EXPECT_EQ(edit.left, client.right - edit.right);
    EXPECT_EQ(edit.left, client.bottom - edit.bottom);
    // Deleting all the text keeps the last box and shows the image without text.
    const RECT last = Box(canvas);
    Type(canvas, "");
    const RECT kept = Box(canvas);
    EXPECT_TRUE(EqualRect(&last, &kept));
    ExpectOnly(original.get(), Committed(canvas), PixelSet(), [](int, int) {}, "deleted");
}

// Text typed but not ended belongs to the format it was typed on: every way the canvas comes to show
// another format or image records it there first, and what is shown next starts without history, so undo
// never carries pixels from one format into another.
TEST_F(TextToolTest, PendingTextStaysWithTheFormatItWasTypedOn) {
    struct Gesture {
        const char* name;
        std::function<void(HWND)> act;
        int shown;         // index in the original list of the format shown afterwards; -1 a new one
        bool typedOnStays; // the format typed on is still in the image
    };
    const Gesture gestures[] = {
        {"choose the other format", [](HWND c) { SendMessageA(c, XIM_SELECTFORMAT, 0, 2); }, 1, true},
        {"add a format",
         [](HWND c) {
             CImageFormat blank;
             blank.m_width = blank.m_height = 12;
             blank.m_bitCount = static_cast<uint16_t>(Data(c)->m_format->m_bitCount);
             SendMessageA(c, XIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(&blank));
         },
         -1, true},
        {"move it down and show it again",
         [](HWND c) {
             SendMessageA(c, XIM_MOVEFORMAT, 0, 0);
             SendMessageA(c, XIM_SELECTFORMAT, 0, SendMessageA(c, XIM_GETFORMATNUMBER, 0, 0));
         },
         0, true},
        {"delete it", [](HWND c) { SendMessageA(c, XIM_DELETECURRENTFORMAT, 0, 0); }, 1, false},
        {"replace its image",
         [](HWND c) {
             FormatPtr copy(DuplicateImageFormat(Committed(c))); // as a depth conversion reads it
             SendMessageA(c, XIM_SETFORMATIMAGE, 0, reinterpret_cast<LPARAM>(copy.get()));
         },
         0, true},
    };
    for (int bits : {8, 32}) {
        for (const Gesture& g : gestures) {
            const std::string what = std::string(g.name) + ", " + std::to_string(bits) + " bits";
            SCOPED_TRACE(what);
            FormatPtr first(MakeFormat(40, 20, bits, true));
            FormatPtr second(MakeFormat(24, 16, bits, true));
            CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(first.get()),
                                                            DuplicateImageFormat(second.get())});
            HWND canvas = TextCanvas(&image);
            BoxDrag(canvas, {2, 2}, {10, 10});
            Type(canvas, "W");
            const PixelSet glyphs = GlyphPixels(40, 20, Font(canvas), "W", Box(canvas));
            ASSERT_FALSE(glyphs.empty());
            const CImageFormat* typedOn = Data(canvas)->m_format;
            g.act(canvas);
            EXPECT_EQ(0, SendMessageA(canvas, XIM_CANUNDO, 0, 0));
            EXPECT_EQ(0, SendMessageA(canvas, XIM_UNDO, 1, 0));
            if (g.typedOnStays) {
                ExpectOnly(
                    first.get(), typedOn, glyphs,
                    [&](int x, int y) {
                        const uint32_t red = 0xFF0000;
                        EXPECT_EQ(bits == 32 ? 0xFF000000 | red : red,
                                  bits == 32 ? GetPixel32(typedOn, x, y) : ColorAt(typedOn, x, y))
                            << Where(x, y);
                    },
                    "typed on");
            }
            const CImageFormat* shown = Committed(canvas);
            ASSERT_TRUE(shown);
            if (g.shown == 1) {
                ExpectSameDib(second.get(), shown, "shown");
            } else if (g.shown == 0) {
                EXPECT_EQ(typedOn, shown);
            } else {
                EXPECT_EQ(12, shown->m_width);
            }
            // What the canvas shows is the format it shows.
            if (bits == 32) {
                FormatPtr displayed(ImageFormatFromDcBits(Data(canvas)->m_imagePlane.dc, 32));
                ASSERT_TRUE(displayed && Data(canvas)->m_composited);
                for (int y = 0; y < shown->m_height; ++y)
                    for (int x = 0; x < shown->m_width; ++x)
                        ASSERT_EQ(GetPixel32(Data(canvas)->m_composited, x, y) & 0xFFFFFF,
                                  GetPixel32(displayed.get(), x, y) & 0xFFFFFF)
                            << Where(x, y);
            }
            DestroyWindow(canvas);
        }
    }
}

// A render request while another tool holds the floating slots (a lifted selection) changes nothing.
TEST_F(TextToolTest, RenderRequestOutsideTheTextToolIsIgnored) {
    FormatPtr original(MakeFormat(20, 12, 24, false));
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {DuplicateImageFormat(original.get())});
    HWND canvas = TextCanvas(&image);
    SendMessageA(Dialog(canvas), WM_COMMAND, IDCANCEL, 0);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_SELECTION);
    BoxDrag(canvas, {2, 2}, {6, 5});
    BoxDrag(canvas, {3, 3}, {4, 3}); // lifts the selection and moves it by one pixel
    ASSERT_TRUE(Data(canvas)->m_floatingColor.Held());
    FormatPtr before(DuplicateImageFormat(Committed(canvas)));
    SendMessageA(canvas, XIM_RENDERTEXT, reinterpret_cast<WPARAM>("Text"), 1);
    ExpectOnly(before.get(), Committed(canvas), PixelSet(), [](int, int) {}, "selection");
}

TEST_F(TextToolTest, TextLeavesNoGdiObjects) {
    GdiTracker tracker;
    for (int bits : {4, 32}) {
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(40, 20, bits, true)});
        HWND canvas = TextCanvas(&image);
        BoxDrag(canvas, {2, 2}, {9, 9});
        Type(canvas, "Go");
        SendMessageA(canvas, XIM_SETBKMODE, 0, 2);
        BoxDrag(canvas, {30, 10}, {35, 15});
        Type(canvas, "x");
        SendMessageA(Dialog(canvas), WM_COMMAND, IDOK, 0);
        SendMessageA(canvas, XIM_UNDO, 0, 0);
        Committed(canvas);
        HWND dialog = Dialog(canvas);
        DestroyWindow(canvas);
        EXPECT_FALSE(IsWindow(dialog)); // the dialog goes with its canvas
    }
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
