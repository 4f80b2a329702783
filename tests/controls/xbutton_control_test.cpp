// test-screen: x24
// The button: the image of its state out of a strip, the caption and its alignment, the hover tooltip, its
// messages, and the GDI objects and image lists it makes.
#include "tests/controls/ControlCanvas.h"
#include "tests/controls/ControlTestWindows.h"
#include "tests/image/GdiTracker.h"

#include "controls/ControlItems.h"
#include "controls/HoverTooltip.h"
#include "controls/XButtonControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testwin::kUnpainted;
using testwin::PaintedCanvas;
using testwin::ParentRecorder;
using testwin::WindowTest;

// BuildModule writes the strip under this id, and StripItem uses it by default.
constexpr int kStrip = 300;        // RT_BITMAP of the test module: 4 images of 16 x 16
constexpr int kMissingStrip = 301; // not in it
// The face brush RGB(0, 255, 255) from StripItem, in the 0xRRGGBB order that the canvas reports.
constexpr DWORD kCyan = 0x00FFFF;
// The four images, 0xRRGGBB; the top row of each is white, the mask colour.
constexpr DWORD kImageColors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

// Builds a packed 24-bit DIB of 64 x 16: a header followed directly by the pixels, with no colour
// table. Column x belongs to image x / 16, so x = 20 gives image 1, green. The stride of 64 * 3 =
// 192 is already a multiple of 4, so rows need no padding; another width might need it.
std::vector<BYTE> MakeStripDib() {
    constexpr int width = 64, height = 16;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height; // bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    const int stride = width * 3;
    std::vector<BYTE> dib(sizeof(header) + stride * height);
    std::memcpy(dib.data(), &header, sizeof(header));
    for (int row = 0; row < height; ++row) {
        BYTE* bits = dib.data() + sizeof(header) + row * stride;
        // The rows are stored bottom-up, so stored row 15 is the top image row y = 0. That row
        // becomes white, the mask colour.
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const DWORD rgb = y == 0 ? 0xFFFFFF : kImageColors[x / 16];
            // 24-bit DIB pixels are stored blue, green, red, so the low byte of 0xRRGGBB goes
            // first.
            bits[3 * x] = static_cast<BYTE>(rgb);
            bits[3 * x + 1] = static_cast<BYTE>(rgb >> 8);
            bits[3 * x + 2] = static_cast<BYTE>(rgb >> 16);
        }
    }
    return dib;
}

// A copy of this program with the strip as RT_BITMAP kStrip, loaded as a data file.
std::string BuildModule() {
    char program[MAX_PATH] = {};
    char folder[MAX_PATH] = {};
    if (!GetModuleFileNameA(nullptr, program, MAX_PATH) || !GetTempPathA(MAX_PATH, folder))
        return std::string();
    // The process id in the name keeps test processes that run at the same time from writing the
    // same file.
    const std::string path = std::string(folder) + "lum_xbutton_" + std::to_string(GetCurrentProcessId()) + ".dll";
    if (!CopyFileA(program, path.c_str(), FALSE))
        return std::string();
    HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    std::vector<BYTE> dib = MakeStripDib();
    // A null update handle short-circuits this, so UpdateResourceA is never called with it.
    const bool added = update && UpdateResourceA(update, RT_BITMAP, MAKEINTRESOURCEA(kStrip),
                                                 MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), dib.data(),
                                                 static_cast<DWORD>(dib.size()));
    // When the add failed, the update is ended with discard set, so the copy stays unchanged. If
    // the add or the end failed, the copy is deleted and the empty string is returned.
    if (!update || !EndUpdateResourceA(update, added ? FALSE : TRUE) || !added) {
        DeleteFileA(path.c_str());
        return std::string();
    }
    return path;
}

// What the button makes and frees outside the GDI tracker's list; the hooks call the real functions, as the
// program's own imports lead back to them.
struct Made {
    std::vector<HBITMAP> loadedBitmaps;
    std::vector<HIMAGELIST> destroyedLists;
    std::vector<HFONT> fonts;
    int delayTimers = 0; // timer 1 started
};
// A function-local static, so the free-standing hooks and the tests record into the same object.
Made& Seen() {
    static Made made;
    return made;
}
HBITMAP WINAPI HookLoadBitmapA(HINSTANCE instance, LPCSTR name) {
    // The real function is looked up once, on the first call, and then reused.
    static const auto real = gdi_tracker::Real<HBITMAP(WINAPI*)(HINSTANCE, LPCSTR)>("user32.dll", "LoadBitmapA");
    const HBITMAP bitmap = real(instance, name);
    // A failed load is recorded too, as a null handle.
    Seen().loadedBitmaps.push_back(bitmap);
    return bitmap;
}
BOOL WINAPI HookImageListDestroy(HIMAGELIST list) {
    // The handle is recorded before the real call, while it still names a live list; tests only
    // compare it afterwards.
    Seen().destroyedLists.push_back(list);
    static const auto real = gdi_tracker::Real<BOOL(WINAPI*)(HIMAGELIST)>("comctl32.dll", "ImageList_Destroy");
    return real(list);
}
UINT_PTR WINAPI HookSetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    static const auto real = gdi_tracker::Real<UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC)>("user32.dll", "SetTimer");
    // Only the delay timer with a 500 ms period is counted. The show timer and every other timer
    // pass through without being counted.
    Seen().delayTimers += id == kTooltipDelayTimer && elapse == 500 ? 1 : 0;
    return real(window, id, elapse, proc);
}
HFONT WINAPI HookCreateFontIndirectA(const LOGFONTA* font) {
    static const auto real = gdi_tracker::Real<HFONT(WINAPI*)(const LOGFONTA*)>("gdi32.dll", "CreateFontIndirectA");
    const HFONT made = real(font);
    Seen().fonts.push_back(made);
    return made;
}

// Carries the owner in and the match out through the LPARAM of EnumThreadWindows. found stays null
// if nothing matches.
struct TooltipSearch {
    HWND owner;
    HWND found;
};

// Skips every window that is not of the tooltip class. It then asks each tooltip for the tool
// whose hwnd and uId are both the owner, that is, a tool keyed by window handle. A nonzero reply
// means the tooltip has that tool. It returns TRUE so the enumeration goes on, and the last match
// wins.
BOOL CALLBACK MatchTooltip(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<TooltipSearch*>(lParam);
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    if (std::strcmp(name, TOOLTIPS_CLASSA) != 0)
        return TRUE;
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    info.hwnd = search->owner;
    info.uId = reinterpret_cast<UINT_PTR>(search->owner);
    if (SendMessageA(window, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)))
        search->found = window;
    return TRUE;
}

// The tooltip window that has a control as its tool, or null.
HWND FindTooltipOf(HWND owner) {
    TooltipSearch search{owner, nullptr};
    // EnumThreadWindows lists only the thread's top-level windows, which is where popup tooltips
    // live.
    EnumThreadWindows(GetCurrentThreadId(), MatchTooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text the button gives its tooltip.
std::string TooltipText(HWND button) {
    // Sends the TTN_GETDISPINFOA notification that a tooltip would send, straight to the button.
    // The button must answer 1 and fill lpszText. Otherwise the function returns a marker string,
    // so the expectation fails with readable text.
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = button;
    info.hdr.code = TTN_GETDISPINFOA;
    if (SendMessageA(button, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)) != 1 || !info.lpszText)
        return "(no answer)";
    return info.lpszText;
}

// The three channels must sum below 200. Black (0) counts as dark. Pure blue sums to 255, and red,
// green, yellow and cyan sum to 255 or more, so no image or face pixel counts as caption.
bool IsDark(DWORD rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 200; }

// The bounds of the caption's (black) pixels.
RECT TextBounds(const PaintedCanvas& canvas) {
    // The box starts inverted, with left at the width and right at 0. If no pixel is dark it stays
    // that way, and tests read right == 0 as "nothing painted dark".
    RECT box{canvas.Width(), canvas.Height(), 0, 0};
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (!IsDark(canvas.At(x, y)))
                continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    }
    return box;
}

// Once per suite, builds the resource module and patches the four imports; TearDownTestSuite does
// not undo the patches. Once per test, loads the module as data and clears the record of what was
// made.
class ButtonTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        s_modulePath = BuildModule();
        gdi_tracker::Patch("user32.dll", "LoadBitmapA", reinterpret_cast<void*>(&HookLoadBitmapA));
        gdi_tracker::Patch("comctl32.dll", "ImageList_Destroy", reinterpret_cast<void*>(&HookImageListDestroy));
        gdi_tracker::Patch("user32.dll", "SetTimer", reinterpret_cast<void*>(&HookSetTimer));
        gdi_tracker::Patch("gdi32.dll", "CreateFontIndirectA", reinterpret_cast<void*>(&HookCreateFontIndirectA));
    }
    static void TearDownTestSuite() {
        if (!s_modulePath.empty())
            DeleteFileA(s_modulePath.c_str());
    }
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_FALSE(s_modulePath.empty()) << "could not write the resource module";
        // Loaded as a data file, so its resources can be read without running the copied program.
        m_module = LoadLibraryExA(s_modulePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_module, nullptr);
        // Cleared after loading, so each test counts only the objects and timers of its own
        // buttons.
        Seen() = Made();
    }
    void TearDown() override {
        WindowTest::TearDown();
        FreeLibrary(m_module);
    }

    // A button description of the strip on a cyan face, 40 x 20, id 21.
    static CXButtonItem StripItem(int strip = kStrip) {
        CXButtonItem item;
        item.m_childId = 21;
        item.m_imageBitmap = strip;
        item.m_imageCount = 4;
        item.m_brushes[0]->SetLogBrush(RGB(0, 255, 255), BS_SOLID, 0);
        const RECT rect{0, 0, 40, 20};
        item.SetRect(&rect);
        return item;
    }

    // A button whose module is the test module, built from `item`.
    HWND MakeButton(const CXButtonItem& item) {
        // Creates the window at the description's rectangle, with the child id as its control id.
        const RECT* r = item.GetRect();
        const HWND button =
            CreateWindowExA(0, "XButtonControl", nullptr, WS_CHILD | WS_VISIBLE, r->left, r->top, r->right - r->left,
                            r->bottom - r->top, m_parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.m_childId)),
                            GetModuleHandleA(nullptr), nullptr);
        if (button) {
            // The instance is switched to the test module before XCM_SETITEM. The strip is then
            // loaded from the module that holds kStrip, which the program itself lacks.
            SetWindowLongPtrA(button, GWLP_HINSTANCE, reinterpret_cast<LONG_PTR>(m_module));
            SendMessageA(button, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
        }
        return button;
    }

    HMODULE m_module = nullptr;
    static std::string s_modulePath;
};

std::string ButtonTest::s_modulePath;

// The image at x 12..27, y 2..17 starts on its white mask row, so the coloured samples begin at
// row 3. States 4 and -1 have no image of their own and show image 0.
TEST_F(ButtonTest, ImageOfTheStateIsDrawnCentredWithItsMaskTransparent) {
    const HWND button = MakeButton(StripItem());
    ASSERT_NE(button, nullptr);
    const auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(button, XBTM_GETIMAGELIST, 0, 0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);

    const struct {
        int state;
        DWORD color;
    } cases[] = {{0, kImageColors[0]}, {1, kImageColors[1]}, {2, kImageColors[2]}, {3, kImageColors[3]}, {4, kImageColors[0]}, {-1, kImageColors[0]}};
    for (const auto& c : cases) {
        SendMessageA(button, XBTM_SETSTATE, static_cast<WPARAM>(c.state), 0);
        EXPECT_EQ(SendMessageA(button, XBTM_GETSTATE, 0, 0), c.state);
        const PaintedCanvas canvas(button, PaintXButtonControl);
        EXPECT_EQ(canvas.At(12, 3), c.color) << c.state; // (40 - 16) / 2, (20 - 16) / 2 + 1
        EXPECT_EQ(canvas.At(27, 17), c.color) << c.state;
        // x 28 is one past the image's last column, 27, so the face shows there.
        EXPECT_EQ(canvas.At(28, 10), kCyan) << c.state;
        EXPECT_EQ(canvas.At(20, 2), kCyan) << c.state; // the mask colour lets the face through
    }
}

// The button is 120 x 40. The image sits at the left margin, 2, and spans x 2..17. Vertically it
// starts at (40 - 16) / 2 = 12, so row 12 is its mask row. The caption must start right of x 19.
TEST_F(ButtonTest, CaptionPutsTheImageAtTheLeftMarginAndFollowsItsAlignment) {
    CXButtonItem item = StripItem();
    const RECT rect{0, 0, 120, 40};
    item.SetRect(&rect);
    item.m_caption = "Ab";
    const HWND button = MakeButton(item);
    ASSERT_NE(button, nullptr);
    CXButtonItem* own = static_cast<CXButtonItem*>(GetControlItem(button));

    const struct {
        int horizontal, vertical;
    } aligns[] = {{0, 2}, {2, 2}, {1, 2}, {5, 1}, {2, 0}};
    RECT bounds[5] = {};
    for (int i = 0; i < 5; ++i) {
        // The alignment is written into the description the button itself holds; the next paint
        // reads it without any message.
        own->m_horzAlign = aligns[i].horizontal;
        own->m_vertAlign = aligns[i].vertical;
        const PaintedCanvas canvas(button, PaintXButtonControl);
        EXPECT_EQ(canvas.At(2, 13), kImageColors[0]); // left margin 2, (40 - 16) / 2 + 1
        EXPECT_EQ(canvas.At(17, 27), kImageColors[0]);
        EXPECT_EQ(canvas.At(18, 20), kCyan);
        bounds[i] = TextBounds(canvas);
        ASSERT_LT(bounds[i].left, bounds[i].right) << i;
        EXPECT_GE(bounds[i].left, 1 + 2 + 16) << i; // right of the border, the margin and the image
    }
    EXPECT_LT(bounds[0].left, bounds[1].left);
    EXPECT_LT(bounds[1].left, bounds[2].left);
    // 120 - 1 - 3: right alignment ends within the border and a 3-pixel margin.
    EXPECT_GE(bounds[2].right, 120 - 1 - 3);
    EXPECT_EQ(bounds[3].left, bounds[1].left); // 5: centred
    EXPECT_GT(bounds[3].bottom, bounds[1].bottom); // 1: at the bottom
    // 40 - 6 = 34: bottom alignment puts the text at least this low.
    EXPECT_GE(bounds[3].bottom, 40 - 6);
    EXPECT_LT(bounds[4].top, bounds[1].top); // 0: at the top
}

TEST_F(ButtonTest, CaptionAndStateMessagesRepaintAsAsked) {
    CXButtonItem item = StripItem();
    // With bitmap id 0 no strip is loaded, and StripItem sets no caption, so the paint has nothing
    // dark.
    item.m_imageBitmap = 0;
    const HWND button = MakeButton(item);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(SendMessageA(button, XBTM_GETIMAGELIST, 0, 0), 0);
    EXPECT_EQ(TextBounds(PaintedCanvas(button, PaintXButtonControl)).right, 0); // nothing dark

    // The button is validated first, so GetUpdateRect shows only what the next message
    // invalidated. An lParam of 0 with XBTM_SETSTATE stores the state without a repaint; 1 also
    // invalidates.
    ValidateRect(button, nullptr);
    SendMessageA(button, XBTM_SETSTATE, STATE_PRESSED, 0);
    EXPECT_EQ(SendMessageA(button, XBTM_GETSTATE, 0, 0), STATE_PRESSED);
    EXPECT_FALSE(GetUpdateRect(button, nullptr, FALSE));
    SendMessageA(button, XBTM_SETSTATE, STATE_HOT, 1);
    EXPECT_TRUE(GetUpdateRect(button, nullptr, FALSE));
    ValidateRect(button, nullptr);
    SendMessageA(button, XBTM_SETCAPTION, 0, reinterpret_cast<LPARAM>("Go"));
    EXPECT_TRUE(GetUpdateRect(button, nullptr, FALSE));
    EXPECT_EQ(static_cast<CXButtonItem*>(GetControlItem(button))->m_caption, "Go");
    const RECT text = TextBounds(PaintedCanvas(button, PaintXButtonControl));
    EXPECT_LT(text.left, text.right);
    SendMessageA(button, XBTM_SETCAPTION, 0, 0); // no text: nothing changes
    EXPECT_EQ(static_cast<CXButtonItem*>(GetControlItem(button))->m_caption, "Go");
}

// A missing resource leaves only the face and caption; an image count of 0 makes the strip one image
// instead of dividing by zero.
TEST_F(ButtonTest, MissingStripOrNoImageCountStillPaints) {
    CXButtonItem missing = StripItem(kMissingStrip);
    missing.m_caption = "X";
    const HWND noImages = MakeButton(missing);
    ASSERT_NE(noImages, nullptr);
    EXPECT_EQ(SendMessageA(noImages, XBTM_GETIMAGELIST, 0, 0), 0);
    // left stays at the width, 40, when nothing is dark, so any value below 40 means the caption
    // was painted.
    EXPECT_LT(TextBounds(PaintedCanvas(noImages, PaintXButtonControl)).left, 40);

    CXButtonItem none = StripItem();
    none.m_imageCount = 0;
    // 80 x 20, placed at y 30 of the parent; canvas coordinates are relative to the button.
    const RECT wide{0, 30, 80, 50};
    none.SetRect(&wide);
    const HWND whole = MakeButton(none);
    ASSERT_NE(whole, nullptr);
    const auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(whole, XBTM_GETIMAGELIST, 0, 0));
    ASSERT_NE(list, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 64);
    const PaintedCanvas canvas(whole, PaintXButtonControl);
    // The 64-wide single image is centred at (80 - 16 - 64) / 2 + 8 = 8. So x 9 falls in the first
    // colour and x 71, its last column, in the fourth.
    EXPECT_EQ(canvas.At(8 + 1, 10), kImageColors[0]);
    EXPECT_EQ(canvas.At(8 + 63, 10), kImageColors[3]);
}

TEST_F(ButtonTest, TooltipComesAfterTheDelayGoesAfterItsTimeAndReturnsOnTheNextVisit) {
    CXButtonItem item = StripItem();
    item.m_tooltipText = "Pencil";
    const HWND button = MakeButton(item);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(TooltipText(button), "Pencil");

    // WM_NCHITTEST stands for the mouse entering; it starts the delay timer rather than showing
    // the tip at once.
    SendMessageA(button, WM_NCHITTEST, 0, 0);
    EXPECT_EQ(FindTooltipOf(button), nullptr);
    const DWORD start = GetTickCount();
    // Pump lets the delay timer's WM_TIMER run. The cap of 3000 ms bounds the wait, and the
    // unsigned tick difference survives a counter wrap.
    while (!FindTooltipOf(button) && GetTickCount() - start < 3000) {
        Pump();
        Sleep(20);
    }
    const DWORD waited = GetTickCount() - start;
    ASSERT_NE(FindTooltipOf(button), nullptr);
    // At least 400 ms against the 500 ms delay, which leaves slack for timer resolution.
    EXPECT_GE(waited, 400u);

    SendMessageA(button, WM_TIMER, kTooltipShowTimer, 0); // its time is up
    EXPECT_EQ(FindTooltipOf(button), nullptr);
    // Counter cleared so only the delay timers started from here on are counted.
    Seen().delayTimers = 0;
    SendMessageA(button, WM_NCHITTEST, 0, 0);
    EXPECT_EQ(Seen().delayTimers, 0); // not again during this visit...
    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
    SendMessageA(button, WM_NCHITTEST, 0, 0);
    SendMessageA(button, WM_NCHITTEST, 0, 0);
    // Two hit tests after the leave start the delay once; the second, in the same visit, does not
    // restart it.
    EXPECT_EQ(Seen().delayTimers, 1);
    SendMessageA(button, WM_NCHITTEST, 0, 0);
    SendMessageA(button, WM_TIMER, kTooltipDelayTimer, 0);
    EXPECT_NE(FindTooltipOf(button), nullptr); // ... but on the next one
    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(FindTooltipOf(button), nullptr);
    // One XCN_LEAVE reaches the parent for each WM_MOUSELEAVE.
    EXPECT_EQ(ParentRecorder().Count(XCN_LEAVE), 2);

    // Without a text there is never a tip.
    const HWND silent = MakeButton(StripItem());
    SendMessageA(silent, WM_NCHITTEST, 0, 0);
    SendMessageA(silent, WM_TIMER, kTooltipDelayTimer, 0);
    EXPECT_EQ(FindTooltipOf(silent), nullptr);
}

TEST_F(ButtonTest, ValueAndPressedStateAndClicksReachTheOwner) {
    CXButtonItem item = StripItem();
    item.m_value = 9;
    const HWND button = MakeButton(item);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(SendMessageA(button, XBTM_GETVALUE, 0, 0), 9);
    // lParam 1 holds the button pressed, so the release below leaves it in STATE_PRESSED.
    SendMessageA(button, XBTM_SETPRESSED, 0, 1);
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(button, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(SendMessageA(button, XBTM_GETSTATE, 0, 0), STATE_PRESSED);
    SendMessageA(button, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_EQ(ParentRecorder().Commands(), 2); // the press and the double click
    EXPECT_EQ(ParentRecorder().reports.back().id, 21);

    // Created without XCM_SETITEM, so it has no description. Every query answers 0, and a forced
    // delay timer makes no tip.
    const HWND bare = CreateWindowExA(0, "XButtonControl", nullptr, WS_CHILD, 0, 0, 20, 20, m_parent, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    for (UINT message : {XBTM_GETVALUE, XBTM_GETSTATE, XBTM_GETIMAGELIST, static_cast<UINT>(WM_NOTIFY)})
        EXPECT_EQ(SendMessageA(bare, message, 0, 0), 0) << message;
    SendMessageA(bare, WM_TIMER, kTooltipDelayTimer, 0);
    EXPECT_EQ(FindTooltipOf(bare), nullptr);
}

TEST_F(ButtonTest, MeasuredBitmapFontsAndImageListsAreFreed) {
    CXButtonItem item = StripItem();
    item.m_caption = "Ab";
    GdiTracker tracker;
    const HWND button = MakeButton(item);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(Seen().loadedBitmaps.size(), 1u);
    // The loaded bitmap is already gone after creation (GetObjectType gives 0), so its pixels live
    // only in the image list.
    EXPECT_EQ(GetObjectType(Seen().loadedBitmaps[0]), 0u);
    { const PaintedCanvas canvas(button, PaintXButtonControl); }
    // The caption's font is made during the paint and is already deleted when the canvas is done.
    ASSERT_EQ(Seen().fonts.size(), 1u);
    EXPECT_EQ(GetObjectType(Seen().fonts[0]), 0u);
    EXPECT_EQ(tracker.Leaked(), "");

    const auto first = reinterpret_cast<HIMAGELIST>(SendMessageA(button, XBTM_GETIMAGELIST, 0, 0));
    // Setting the same description again builds a new list and destroys the first; destroying the
    // window destroys the second.
    SendMessageA(button, XCM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
    const auto second = reinterpret_cast<HIMAGELIST>(SendMessageA(button, XBTM_GETIMAGELIST, 0, 0));
    ASSERT_EQ(Seen().destroyedLists.size(), 1u);
    EXPECT_EQ(Seen().destroyedLists[0], first);
    DestroyWindow(button);
    ASSERT_EQ(Seen().destroyedLists.size(), 2u);
    EXPECT_EQ(Seen().destroyedLists[1], second);
}

} // namespace
