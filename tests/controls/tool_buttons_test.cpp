// test-screen: x24
// Roll-over buttons and the tool grid of them: looks of the visual states by pixels, hot tracking and
// presses by sent mouse messages, the held button, the grid's layout and its one selected button.
#include "tests/controls/PeripheryTestWindows.h"
#include "tests/TestUtil.h"
#include "tests/image/GdiTracker.h"

#include "controls/ToolsControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testwin::ClientPixels;
using testwin::ParentRecorder;
using testwin::Rgb;

// The three background colours are indexed by visual state, as Desc stores them: 0 normal, 1 hot,
// 2 pressed.
constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kHot = RGB(0, 200, 0);
constexpr COLORREF kPressed = RGB(0, 0, 200);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kDark = RGB(0, 0, 0);

// A button description whose states show in the background colour, with a white and black border.
CRollOverButtonDesc Desc(int id = 3) {
    CRollOverButtonDesc desc;
    desc.id = id;
    desc.background[0] = kNormal;
    desc.background[1] = kHot;
    desc.background[2] = kPressed;
    desc.lightNormal = desc.lightHot = desc.lightPressed = kLight;
    desc.darkNormal = desc.darkHot = desc.darkPressed = kDark;
    desc.value = 42;
    return desc;
}

// Samples the middle client pixel, away from the border, so it shows the current state's
// background.
DWORD Centre(HWND window) {
    const ClientPixels pixels(window);
    return pixels.At(pixels.Width() / 2, pixels.Height() / 2);
}

using ButtonTest = testwin::PeripheryTest;

TEST_F(ButtonTest, MouseMessagesMoveThroughTheStatesAndNotify) {
    const CRollOverButtonDesc desc = Desc();
    const HWND button = CreateChild(kRollOverButtonControlClass, RECT{10, 10, 34, 34}, &desc, nullptr, 3);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(SendMessageA(button, ROBM_GETVALUE, 0, 0), 42);
    EXPECT_EQ(Centre(button), Rgb(kNormal));

    // The first hit test answers HTCLIENT and makes the button hot. The second comes while it is
    // already hot and sends no second ROBN_HOT.
    EXPECT_EQ(SendMessageA(button, WM_NCHITTEST, 0, 0), HTCLIENT);
    SendMessageA(button, WM_NCHITTEST, 0, 0);
    EXPECT_EQ(ParentRecorder().Count(ROBN_HOT), 1);
    EXPECT_EQ(Centre(button), Rgb(kHot));

    // A left press paints the pressed look and notifies ROBN_LBUTTONDOWN. It also sends one
    // WM_COMMAND from the button itself, whose id is the 3 given to CreateChild.
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(Centre(button), Rgb(kPressed));
    EXPECT_EQ(ParentRecorder().Count(ROBN_LBUTTONDOWN), 1);
    ASSERT_EQ(ParentRecorder().Commands(), 1);
    EXPECT_EQ(ParentRecorder().reports.back().id, 3);
    EXPECT_EQ(ParentRecorder().reports.back().from, button);

    // Release returns to the hot look. Right-button messages notify but leave the look alone, and
    // only the leave brings back normal.
    SendMessageA(button, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(Centre(button), Rgb(kHot));
    SendMessageA(button, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    SendMessageA(button, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(Centre(button), Rgb(kHot));
    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Centre(button), Rgb(kNormal));
    for (int code : {ROBN_LBUTTONUP, ROBN_RBUTTONDOWN, ROBN_RBUTTONUP, ROBN_LEAVE})
        EXPECT_EQ(ParentRecorder().Count(code), 1) << code;
}

TEST_F(ButtonTest, HeldButtonStaysPressedUntilReleasedByItsParent) {
    const CRollOverButtonDesc desc = Desc();
    const HWND button = CreateChild(kRollOverButtonControlClass, RECT{10, 10, 34, 34}, &desc);
    // ROBM_SETPRESSED answers 1 and holds the pressed look. Hit test, click and leave neither
    // change it nor send ROBN_HOT, and releasing the hold shows normal.
    EXPECT_EQ(SendMessageA(button, ROBM_SETPRESSED, 0, 1), 1);
    EXPECT_EQ(Centre(button), Rgb(kPressed));
    SendMessageA(button, WM_NCHITTEST, 0, 0);
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(button, WM_LBUTTONUP, 0, 0);
    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Centre(button), Rgb(kPressed));
    EXPECT_EQ(ParentRecorder().Count(ROBN_HOT), 0);
    SendMessageA(button, ROBM_SETPRESSED, 0, 0);
    EXPECT_EQ(Centre(button), Rgb(kNormal));
}

TEST_F(ButtonTest, BorderIsLightAboveAndLeftDarkBelowAndRightAndAbsentAtWidthZero) {
    CRollOverButtonDesc desc = Desc();
    // Both buttons are 20 x 20. The framed one has the default border, and the second has the same
    // colours with borderWidth 0.
    const HWND framed = CreateChild(kRollOverButtonControlClass, RECT{10, 10, 30, 30}, &desc);
    desc.borderWidth = 0;
    const HWND bare = CreateChild(kRollOverButtonControlClass, RECT{40, 10, 60, 30}, &desc);
    // Made before the pixels are captured, so any GDI object created and not freed after this
    // point shows up in Leaked.
    GdiTracker tracker;
    const ClientPixels f(framed);
    const ClientPixels b(bare);
    // Light runs along row 0 and column 0, dark along row 19 and column 19. Pixel (1, 1) is
    // already background, so the default border is one pixel wide.
    EXPECT_EQ(f.At(0, 0), Rgb(kLight));
    EXPECT_EQ(f.At(0, 10), Rgb(kLight));
    EXPECT_EQ(f.At(10, 0), Rgb(kLight));
    EXPECT_EQ(f.At(10, 19), Rgb(kDark));
    EXPECT_EQ(f.At(19, 10), Rgb(kDark));
    EXPECT_EQ(f.At(1, 1), Rgb(kNormal));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(b.At(x, y), Rgb(kNormal)) << x << "," << y;
    }
    EXPECT_EQ(tracker.Leaked(), "");
}

TEST_F(ButtonTest, CaptionIsDrawnInTheStatesTextColourAcrossTheButton) {
    CRollOverButtonDesc desc = Desc();
    // Eight wide letters in yellow, state 0's text colour, give a wide span of text pixels to
    // measure.
    desc.caption = "WWWWWWWW";
    desc.text[0] = RGB(255, 255, 0);
    const HWND button = CreateChild(kRollOverButtonControlClass, RECT{10, 10, 90, 30}, &desc);
    const ClientPixels pixels(button);
    int left = pixels.Width(), right = -1;
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            if (pixels.At(x, y) == Rgb(RGB(255, 255, 0))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0);
    // Centred in the whole button: no room is kept for an image.
    EXPECT_LE(std::abs((left + right) - (pixels.Width() - 1)), 3) << left << ".." << right;
}

TEST_F(ButtonTest, WithoutDescriptionButtonIsInertAndSetDescBindsOne) {
    // Without a description the button answers 0 to ROBM_GETDESC and ROBM_SETPRESSED, and a press
    // reports nothing.
    const HWND button = CreateChild(kRollOverButtonControlClass, RECT{10, 10, 34, 34}, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(SendMessageA(button, ROBM_GETDESC, 0, 0), 0);
    EXPECT_EQ(SendMessageA(button, ROBM_SETPRESSED, 0, 1), 0);
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(ParentRecorder().reports.empty());

    const CRollOverButtonDesc desc = Desc();
    EXPECT_NE(SendMessageA(button, ROBM_SETDESC, 0, reinterpret_cast<LPARAM>(&desc)), 0);
    EXPECT_EQ(Centre(button), Rgb(kNormal));
    // Its own description given back, and a strip of no images, are taken safely.
    auto* own = reinterpret_cast<CRollOverButtonDesc*>(SendMessageA(button, ROBM_GETDESC, 0, 0));
    ASSERT_NE(own, nullptr);
    own->imageCount = 0;
    // bitmap now names resource 1 while imageCount is 0, so the centre must still show only the
    // normal background.
    own->bitmap = MAKEINTRESOURCEA(1);
    EXPECT_NE(SendMessageA(button, ROBM_SETDESC, 0, reinterpret_cast<LPARAM>(own)), 0);
    EXPECT_EQ(SendMessageA(button, ROBM_GETVALUE, 0, 0), 42);
    EXPECT_EQ(Centre(button), Rgb(kNormal));
}

TEST_F(ButtonTest, ButtonsSharingAFontLeaveItToItsMaker) {
    CRollOverButtonDesc desc = Desc();
    desc.caption = "A";
    desc.font = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_NE(desc.font, nullptr);
    const HWND first = CreateChild(kRollOverButtonControlClass, RECT{10, 10, 34, 34}, &desc);
    const HWND second = CreateChild(kRollOverButtonControlClass, RECT{40, 10, 64, 34}, &desc);
    DestroyWindow(first);
    // Destroying one button leaves the font a live OBJ_FONT for the other, which then paints with
    // it and is rebound to the same description.
    EXPECT_EQ(GetObjectType(desc.font), static_cast<DWORD>(OBJ_FONT));
    Centre(second); // paints with the font
    SendMessageA(second, ROBM_SETDESC, 0, reinterpret_cast<LPARAM>(&desc));
    DestroyWindow(second);
    // The font is still valid after the last button is gone, so deleting it is left to this test.
    EXPECT_EQ(GetObjectType(desc.font), static_cast<DWORD>(OBJ_FONT));
    DeleteObject(desc.font);
}

// A copy of this program, loaded as data, with a bitmap resource "STRIP" of four 8 x 8 images in red, green,
// blue and yellow whose top-left pixel is white (the mask colour).
HINSTANCE StripModule() {
    // The static lambda builds the module once per process. Any failing step yields a null module,
    // and the test that uses it then skips.
    static const HINSTANCE module = [] {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        // The running executable is copied to a temporary path, and the resource is written into
        // that copy.
        const std::string path = TestTempPath("strip.exe");
        if (!CopyFileA(self, path.c_str(), FALSE))
            return HINSTANCE{};
        const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
        // A packed DIB: the header, then 32 x 8 pixels of 3 bytes each. A row is 32 * 3 = 96
        // bytes, already a multiple of 4, so no row padding is needed.
        std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + 32 * 8 * 3);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = 32;
        header->biHeight = 8;
        header->biPlanes = 1;
        header->biBitCount = 24;
        BYTE* bits = dib.data() + sizeof(BITMAPINFOHEADER);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 32; ++x) {
                // The positive height makes the DIB bottom-up, so y = 7 is the top row. There, x %
                // 8 == 0 marks column 0 of each 8-pixel image, making every image's top-left pixel
                // white. All other pixels take colours[x / 8], red for x 0..7 up to yellow for
                // 24..31.
                const COLORREF c = (x % 8 == 0 && y == 7) ? RGB(255, 255, 255) : colours[x / 8];
                BYTE* p = bits + (y * 32 + x) * 3;
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
        const HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
        if (!update)
            return HINSTANCE{};
        // Resource type 2 is RT_BITMAP. Its data is the DIB without a file header, the form bitmap
        // resources take.
        UpdateResourceA(update, MAKEINTRESOURCEA(2), "STRIP", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), dib.data(),
                        static_cast<DWORD>(dib.size()));
        if (!EndUpdateResourceA(update, FALSE))
            return HINSTANCE{};
        // The copy is loaded as a data file for its resources only. The button class is also
        // registered for this module, so CreateWindowExA with it as hInstance finds the class.
        const HINSTANCE loaded = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        return loaded && RegisterRollOverButtonControlClass(loaded) ? loaded : HINSTANCE{};
    }();
    return module;
}

TEST_F(ButtonTest, ImageOfTheStripFollowsTheVisualState) {
    const HINSTANCE module = StripModule();
    if (!module)
        GTEST_SKIP() << "no module with a bitmap resource could be made";
    CRollOverButtonDesc desc = Desc();
    desc.borderWidth = 0;
    // The buttons are 24 x 24 with no border. Four-image strip pieces are 8 pixels wide and
    // centred at (24 - 8) / 2 = 8, so (12, 12) lies inside the image and (8, 8) is its white
    // top-left pixel.
    desc.bitmap = "STRIP";
    const HWND four = CreateWindowExA(0, kRollOverButtonControlClass, "", WS_CHILD | WS_VISIBLE, 10, 10, 24, 24,
                                      m_parent, nullptr, module, &desc);
    // With imageCount 2 the 32-pixel strip splits into two 16-pixel images: the first is red then
    // green, the second blue then yellow.
    desc.imageCount = 2;
    const HWND two = CreateWindowExA(0, kRollOverButtonControlClass, "", WS_CHILD | WS_VISIBLE, 40, 10, 24, 24,
                                     m_parent, nullptr, module, &desc);
    ASSERT_TRUE(four && two);
    struct Case {
        int state;
        COLORREF four, two; // the image's colour near the centre
    } cases[] = {{0, RGB(255, 0, 0), RGB(255, 0, 0)}, {1, RGB(0, 255, 0), RGB(0, 0, 255)}, {2, RGB(0, 0, 255), RGB(255, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The states build up: the hit test in case 1 leaves the buttons hot, and case 2 then
        // holds them pressed.
        if (c.state == 1) {
            SendMessageA(four, WM_NCHITTEST, 0, 0);
            SendMessageA(two, WM_NCHITTEST, 0, 0);
        } else if (c.state == 2) {
            SendMessageA(four, ROBM_SETPRESSED, 0, 1);
            SendMessageA(two, ROBM_SETPRESSED, 0, 1);
        }
        const ClientPixels f(four);
        const ClientPixels t(two);
        EXPECT_EQ(f.At(12, 12), Rgb(c.four));
        EXPECT_EQ(t.At(6, 12), Rgb(c.two)); // two images of 16 pixels, the first at x = 4
        EXPECT_EQ(f.At(8, 8), f.At(2, 2)); // the mask-coloured pixel shows the background
        // Pixel (2, 2) lies outside the image, so it shows the background of the current state.
        EXPECT_EQ(f.At(2, 2), Rgb(desc.background[c.state]));
    }
    DestroyWindow(four);
    DestroyWindow(two);

    // A strip said to hold no images shows none instead of dividing by zero.
    desc.imageCount = 0;
    const HWND none = CreateWindowExA(0, kRollOverButtonControlClass, "", WS_CHILD | WS_VISIBLE, 70, 10, 24, 24,
                                      m_parent, nullptr, module, &desc);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(Centre(none), Rgb(kNormal));
    DestroyWindow(none);
}

// ---- ToolsControl

struct ToolsDesc {
    CToolsControlDesc desc;
    // A teal background, a magenta frame, and buttons with ids 100, 101, and so on, each a copy of
    // Desc.
    explicit ToolsDesc(int buttons) {
        desc.background = RGB(0, 128, 128);
        desc.borderColor = RGB(255, 0, 255);
        for (int i = 0; i < buttons; ++i)
            desc.buttons.push_back(new CRollOverButtonDesc(Desc(100 + i)));
    }
};

std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

POINT Origin(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return POINT{rect.left, rect.top};
}

using ToolsTest = testwin::PeripheryTest;

TEST_F(ToolsTest, ButtonsAreCentredInAGridOrStartAtTheMarginsWhenTheyDoNotFit) {
    struct Case {
        int height;
        int left, top; // of the first button
    } cases[] = {{60, 3, 7}, {30, 3, 3}};
    const ToolsDesc tools(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const HWND control = CreateChild(kToolsControlClass, RECT{0, 0, 100, c.height}, &tools.desc);
        const std::vector<HWND> buttons = Children(control);
        ASSERT_EQ(buttons.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            const POINT at = Origin(buttons[i]);
            // Button i sits at column i % 4 and row i / 4, so button 5 is at (left + 24, top +
            // 24).
            EXPECT_EQ(at.x, c.left + 24 * (i % 4)) << i;
            EXPECT_EQ(at.y, c.top + 24 * (i / 4)) << i;
            EXPECT_EQ(GetDlgCtrlID(buttons[i]), 100 + i);
        }
        DestroyWindow(control);
    }
    // Buttons of no width with no spacing: one column instead of a division by zero.
    ToolsDesc flat(2);
    flat.desc.buttonWidth = 0;
    flat.desc.spacingX = 0;
    const HWND column = CreateChild(kToolsControlClass, RECT{0, 0, 100, 60}, &flat.desc);
    ASSERT_EQ(Children(column).size(), 2u);
    EXPECT_EQ(Origin(Children(column)[1]).x, Origin(Children(column)[0]).x);

    const ToolsDesc empty(0);
    const HWND none = CreateChild(kToolsControlClass, RECT{0, 0, 100, 60}, &empty.desc);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(Children(none).empty());
}

TEST_F(ToolsTest, PressingASecondButtonReleasesTheFirst) {
    const ToolsDesc tools(3);
    const HWND control = CreateChild(kToolsControlClass, RECT{0, 0, 100, 40}, &tools.desc, nullptr, 8);
    const std::vector<HWND> buttons = Children(control);
    ASSERT_EQ(buttons.size(), 3u);
    // Buttons 0 and 2 each get a full click and a leave, so any pressed look afterwards must be a
    // held one.
    for (HWND pressed : {buttons[0], buttons[2]}) {
        SendMessageA(pressed, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageA(pressed, WM_LBUTTONUP, 0, 0);
        SendMessageA(pressed, WM_MOUSELEAVE, 0, 0);
    }
    EXPECT_EQ(Centre(buttons[0]), Rgb(kNormal));
    EXPECT_EQ(Centre(buttons[1]), Rgb(kNormal));
    EXPECT_EQ(Centre(buttons[2]), Rgb(kPressed));
    // Each press sends one TLSN_SELECTED from the control. Each button's own WM_COMMAND is passed
    // through with its id, and only button 2 stays pressed.
    EXPECT_EQ(ParentRecorder().Count(TLSN_SELECTED), 2);
    EXPECT_EQ(ParentRecorder().Commands(), 2);
    std::vector<int> commands;
    for (const testwin::Report& r : ParentRecorder().reports) {
        if (r.message == WM_NOTIFY)
            EXPECT_EQ(r.from, control);
        else
            commands.push_back(r.id); // the buttons' commands, passed on unchanged
    }
    EXPECT_EQ(commands, (std::vector<int>{100, 102}));
    // The buttons' other notifications select nothing.
    SendMessageA(buttons[1], WM_RBUTTONDOWN, MK_RBUTTON, 0);
    EXPECT_EQ(ParentRecorder().Count(TLSN_SELECTED), 2);
}

TEST_F(ToolsTest, ControlPaintsItsFrameAndTakesItsOwnDescriptionBack) {
    const ToolsDesc tools(2);
    const HWND control = CreateChild(kToolsControlClass, RECT{0, 0, 100, 60}, &tools.desc);
    {
        GdiTracker tracker;
        const ClientPixels pixels(control);
        // Magenta on the left edge at (0, 30) and in the bottom-right corner at (99, 59) is the
        // frame. Pixel (2, 2), inside it, is the background.
        EXPECT_EQ(pixels.At(0, 30), Rgb(RGB(255, 0, 255)));
        EXPECT_EQ(pixels.At(99, 59), Rgb(RGB(255, 0, 255)));
        EXPECT_EQ(pixels.At(2, 2), Rgb(RGB(0, 128, 128)));
        EXPECT_EQ(tracker.Leaked(), "");
    }
    // TLSM_GETDESC hands back the control's own copy: a different object whose button descriptions
    // are separate allocations too.
    auto* own = reinterpret_cast<CToolsControlDesc*>(SendMessageA(control, TLSM_GETDESC, 0, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &tools.desc);
    ASSERT_EQ(own->buttons.size(), 2u);
    EXPECT_NE(own->buttons[0], tools.desc.buttons[0]);
    // Setting that copy back onto the control keeps both buttons and their ids, such as 101 for
    // the second.
    EXPECT_NE(SendMessageA(control, TLSM_SETDESC, 0, reinterpret_cast<LPARAM>(own)), 0);
    ASSERT_EQ(own->buttons.size(), 2u);
    EXPECT_EQ(own->buttons[1]->id, 101);

    // Created with no description, the control answers 0 to both get and set.
    const HWND inert = CreateChild(kToolsControlClass, RECT{0, 0, 10, 10}, nullptr);
    EXPECT_EQ(SendMessageA(inert, TLSM_GETDESC, 0, 0), 0);
    EXPECT_EQ(SendMessageA(inert, TLSM_SETDESC, 0, reinterpret_cast<LPARAM>(&tools.desc)), 0);
}

} // namespace
