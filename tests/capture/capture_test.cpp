// test-screen: x24 alone
// The capture library as the editor uses it: loaded, bound by ordinal, and driven with real input.

#include "CaptureTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace capture_test;

namespace {

// SetUp takes the library once bound per process by Library(), stops the test if the module or any
// of the four ordinals did not resolve, and keeps the screen as a rectangle from (0, 0).
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        lib_ = &Library();
        ASSERT_TRUE(lib_->module) << "Vistrel.dll did not load";
        ASSERT_TRUE(lib_->captureScreen && lib_->captureWindow && lib_->captureRegion && lib_->captureFixedRegion);
        screen_ = ScreenRect();
    }

    // The cursor's display count, unchanged by the query.
    static int CursorCount() {
        // ShowCursor returns the count after its change, so raising it and subtracting 1 gives the
        // old count, and ShowCursor(FALSE) undoes the raise: from 0, TRUE returns 1, count is 0
        // and the display count is back to 0.
        const int count = ShowCursor(TRUE) - 1;
        ShowCursor(FALSE);
        return count;
    }

    const Vistrel* lib_ = nullptr;
    RECT screen_ = {};
};

// Deletes the capture's bitmap when the scope ends, even when an ASSERT returns early; a null
// result is not deleted, and copying is disabled so no bitmap is deleted twice.
struct BitmapHolder {
    explicit BitmapHolder(HBITMAP b) : bitmap(b) {}
    ~BitmapHolder() {
        if (bitmap) DeleteObject(bitmap);
    }
    BitmapHolder(const BitmapHolder&) = delete;
    BitmapHolder& operator=(const BitmapHolder&) = delete;
    HBITMAP bitmap;
};

// The capture surface's magnifier: the other dialog window of the capture thread.
struct FindMagnifier {
    HWND surface;
    HWND found;
};

// Matches a #32770 window other than the surface whose owner is the surface; the first match stops
// the enumeration.
BOOL CALLBACK FindMagnifierProc(HWND window, LPARAM param) {
    auto* f = reinterpret_cast<FindMagnifier*>(param);
    char name[32] = "";
    if (window != f->surface && GetClassNameA(window, name, sizeof(name)) && std::strcmp(name, "#32770") == 0 &&
        GetWindow(window, GW_OWNER) == f->surface) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

// Enumerates the thread that owns the surface, which is the capture's thread rather than the
// calling driver thread; null when no magnifier exists.
HWND Magnifier(HWND surface) {
    FindMagnifier f = {surface, nullptr};
    EnumThreadWindows(GetWindowThreadProcessId(surface, nullptr), FindMagnifierProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

POINT Cursor() {
    POINT p = {};
    GetCursorPos(&p);
    return p;
}

} // namespace

// With no exported names, each export is reachable only by ordinal; slot i of the function table
// is ordinal Base + i and a zero slot is a gap.
TEST_F(CaptureTest, ExportsTheFourFunctionsByOrdinalOnly) {
    const BYTE* base = reinterpret_cast<const BYTE*>(lib_->module);
    const IMAGE_DATA_DIRECTORY& dir =
        NtHeaders(lib_->module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE(dir.VirtualAddress, 0u);
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    EXPECT_EQ(exports->NumberOfNames, 0u);
    const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    std::set<DWORD> ordinals;
    for (DWORD i = 0; i < exports->NumberOfFunctions; ++i) {
        // With Base 101, for example, slots 0, 20, 40 and 60 give ordinals 101, 121, 141 and 161,
        // and the zero slots between them are skipped.
        if (functions[i]) ordinals.insert(exports->Base + i);
    }
    EXPECT_EQ(ordinals, (std::set<DWORD>{101, 121, 141, 161}));
    for (const char* name : {"CaptureScreen", "CaptureWindow", "CaptureRegion", "CaptureFixedRegion"})
        EXPECT_EQ(GetProcAddress(lib_->module, name), nullptr) << name;
}

// The pattern window sits at (100, 80), so the screen bitmap's block there must match the pattern
// from its origin; the screen capture installs no hook, and the returned bitmap is the one handle
// allowed to stay alive.
TEST_F(CaptureTest, CaptureScreenCopiesTheWholeScreenAsPainted) {
    PatternWindow pattern(100, 80, 200, 150);
    Tracker tracker;
    BitmapHolder shot(lib_->captureScreen(0));
    ASSERT_TRUE(shot.bitmap);
    int w = 0;
    int h = 0;
    const std::vector<uint32_t> pixels = ReadPixels(shot.bitmap, &w, &h);
    ASSERT_EQ(w, screen_.right);
    ASSERT_EQ(h, screen_.bottom);
    EXPECT_EQ(PatternMismatches(pixels, w, 100, 80, 200, 150, 0, 0), 0);
    EXPECT_EQ(tracker.Hooks(), 0);
    EXPECT_EQ(tracker.Leaked(shot.bitmap), "");
}

// Requested sizes of 3, 8, 40 and -5 wide show both dimensions being raised to at least 8 (-5 x 0
// becomes 8 x 8) while larger sizes are kept.
TEST_F(CaptureTest, FixedRegionCapturesTheFrameAroundTheCursorAtLeast8Wide) {
    struct Case {
        int width, height, expectWidth, expectHeight;
    };
    for (const Case& c : {Case{3, 100, 8, 100}, Case{8, 8, 8, 8}, Case{40, 30, 40, 30}, Case{-5, 0, 8, 8}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        PatternWindow pattern(100, 80, 200, 150);
        // Read before the capture so the count can be checked as restored after it.
        const int cursorCount = CursorCount();
        Tracker tracker;
        // The cursor goes to (200, 150), inside the pattern window, and Enter takes the frame
        // around it.
        const Drive d = RunInteractive([&] { return lib_->captureFixedRegion(c.width, c.height, 0); },
                                       [](HWND) {
                                           MoveTo(200, 150);
                                           Press(VK_RETURN);
                                       });
        BitmapHolder result(d.result);
        ASSERT_TRUE(d.surfaceSeen);
        EXPECT_TRUE(d.endedByScript);
        int w = 0;
        int h = 0;
        const std::vector<uint32_t> pixels = ReadPixels(result.bitmap, &w, &h);
        ASSERT_EQ(w, c.expectWidth);
        ASSERT_EQ(h, c.expectHeight);
        // The frame is centred on the cursor: its corner is (200 - w / 2, 150 - h / 2) on the screen.
        EXPECT_EQ(PatternMismatches(pixels, w, 0, 0, w, h, 200 - w / 2 - 100, 150 - h / 2 - 80), 0);
        // Bitmaps counts only bitmaps still alive, so a snapshot the library has freed drops out
        // and 1 is the returned result alone.
        EXPECT_EQ(tracker.Bitmaps(), 1) << "Enter makes exactly one bitmap and the snapshot goes";
        EXPECT_EQ(tracker.Leaked(result.bitmap), "");
        EXPECT_EQ(CursorCount(), cursorCount) << "the cursor is shown again";
    }
}

// Hiding the pattern after the surface is up and still finding it in the result shows that the
// capture copies the screen as it was at the start.
TEST_F(CaptureTest, RegionDragCapturesTheDraggedRectangleOfTheStartingScreen) {
    PatternWindow pattern(100, 80, 200, 150);
    Tracker tracker;
    const Drive d = RunInteractive([&] { return lib_->captureRegion(0); },
                                   [&](HWND) {
                                       // The capture copies the screen as it was when it started.
                                       ShowWindow(pattern.get(), SW_HIDE);
                                       MoveTo(150, 120);
                                       Button(true);
                                       MoveTo(145, 130);
                                       Button(false);
                                   });
    BitmapHolder result(d.result);
    ASSERT_TRUE(d.surfaceSeen);
    EXPECT_TRUE(d.endedByScript);
    int w = 0;
    int h = 0;
    const std::vector<uint32_t> pixels = ReadPixels(result.bitmap, &w, &h);
    // The drag runs from (150, 120) to (145, 130) and both end pixels count: 150 - 145 + 1 = 6
    // wide and 130 - 120 + 1 = 11 high, with top-left (145, 120), which is pattern point (45, 40).
    ASSERT_EQ(w, 6);
    ASSERT_EQ(h, 11);
    EXPECT_EQ(PatternMismatches(pixels, w, 0, 0, 6, 11, 45, 40), 0);
    EXPECT_EQ(tracker.Leaked(result.bitmap), "");
}

// A press and release only 3 pixels apart is a click and leaves the surface up; the first Escape
// during a real drag only drops the drag; the second one ends the capture with a null result and
// no leaks.
TEST_F(CaptureTest, RegionClickAndFirstEscapeKeepTheCaptureRunning) {
    Tracker tracker;
    bool afterClick = false;
    bool afterFirstEscape = false;
    const Drive d = RunInteractive([&] { return lib_->captureRegion(0); },
                                   [&](HWND surface) {
                                       MoveTo(300, 300);
                                       Button(true);
                                       MoveTo(303, 297); // not more than 3 pixels: no drag
                                       Button(false);
                                       afterClick = SurfaceAlive(surface);
                                       Button(true);
                                       MoveTo(340, 330);
                                       Press(VK_ESCAPE); // drops the drag
                                       afterFirstEscape = SurfaceAlive(surface);
                                       Button(false);
                                       Press(VK_ESCAPE);
                                   });
    ASSERT_TRUE(d.surfaceSeen);
    EXPECT_TRUE(afterClick);
    EXPECT_TRUE(afterFirstEscape);
    EXPECT_TRUE(d.endedByScript);
    EXPECT_EQ(d.result, nullptr);
    EXPECT_EQ(tracker.Leaked(), "");
}

// The rate is read from auto-repeat: three key-downs with no key-up should move 1, 2 and 3 pixels.
TEST_F(CaptureTest, HeldArrowsMoveTheCursorFasterAndStopAtTheScreenEdge) {
    std::vector<int> xs;
    const Drive d = RunInteractive([&] { return lib_->captureRegion(0); },
                                   [&](HWND) {
                                       MoveTo(500, 300);
                                       for (int i = 0; i < 3; ++i) { // held: 1, 2, 3 pixels
                                           Key(VK_RIGHT, true);
                                           Settle();
                                       }
                                       Key(VK_RIGHT, false);
                                       Settle();
                                       xs.push_back(Cursor().x);
                                       Press(VK_RIGHT); // released: 1 again
                                       xs.push_back(Cursor().x);
                                       MoveTo(screen_.right - 3, 300);
                                       for (int i = 0; i < 4; ++i) {
                                           Key(VK_RIGHT, true);
                                           Settle();
                                       }
                                       Key(VK_RIGHT, false);
                                       Settle();
                                       xs.push_back(Cursor().x);
                                       Press(VK_ESCAPE);
                                   });
    ASSERT_TRUE(d.surfaceSeen);
    // 500 + 1 + 2 + 3 = 506; a fresh press moves 1 again, giving 507; from right - 3, four held
    // steps would pass the edge, so the cursor stops at the last column, right - 1.
    EXPECT_EQ(xs, (std::vector<int>{506, 507, static_cast<int>(screen_.right - 1)}));
    EXPECT_EQ(d.result, nullptr);
}

// From 12 x 12, six Shift+Left presses give 11, 10, 9, 8, 8, 8 wide and one Shift+Down gives 13
// high, hence 8 x 13.
TEST_F(CaptureTest, ShiftArrowsResizeTheFixedFrameNotBelow8) {
    PatternWindow pattern(100, 80, 200, 150);
    const Drive d = RunInteractive([&] { return lib_->captureFixedRegion(12, 12, 0); },
                                   [](HWND) {
                                       MoveTo(200, 150);
                                       Key(VK_SHIFT, true);
                                       for (int i = 0; i < 6; ++i)
                                           Press(VK_LEFT); // each press shrinks by 1, down to 8
                                       Press(VK_DOWN);     // grows by 1
                                       Key(VK_SHIFT, false);
                                       Settle();
                                       // The cursor is placed again before Enter, so the frame is
                                       // taken at a known point after the resizing.
                                       MoveTo(200, 150);
                                       Press(VK_RETURN);
                                   });
    BitmapHolder result(d.result);
    ASSERT_TRUE(d.surfaceSeen);
    int w = 0;
    int h = 0;
    ReadPixels(result.bitmap, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 13);
}

// The 600-wide parent at x 600 passes the right edge of a screen narrower than 1200, which the
// clipped width below relies on; the 300 children fill a 30-column grid of 10-pixel squares 12
// pixels apart.
TEST_F(CaptureTest, WindowModeCapturesTheInnermostWindowClippedToTheScreen) {
    // A parent reaching past the right screen edge, with more children than the list's first storage holds.
    PatternWindow parent(600, 400, 600, 300);
    for (int i = 0; i < 300; ++i) {
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_GRAYRECT, (i % 30) * 12, (i / 30) * 12, 10, 10,
                        parent.get(), nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // The child lowest in the z-order comes last among the children of the list.
    HWND last = GetWindow(GetTopWindow(parent.get()), GW_HWNDLAST);
    SetWindowPos(last, nullptr, 380, 200, 17, 9, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();

    struct Case {
        POINT at;
        int width, height;
    };
    const int clippedWidth = static_cast<int>(screen_.right) - 600;
    // (985, 604) is parent point (385, 204), inside the moved 17 x 9 child; (700, 650) is parent
    // point (100, 250), outside every child, so the whole parent is taken, cut at the screen edge.
    for (const Case& c : {Case{{985, 604}, 17, 9}, Case{{700, 650}, clippedWidth, 300}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        Tracker tracker;
        const Drive d = RunInteractive([&] { return lib_->captureWindow(0); },
                                       [&](HWND) {
                                           MoveTo(c.at.x, c.at.y);
                                           Button(true);
                                           Button(false);
                                       });
        BitmapHolder result(d.result);
        ASSERT_TRUE(d.surfaceSeen);
        int w = 0;
        int h = 0;
        const std::vector<uint32_t> pixels = ReadPixels(result.bitmap, &w, &h);
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        // Parent rows 130 to 189 lie below the child grid (ending at row 118) and above the moved
        // child (rows 200 to 208).
        if (w == clippedWidth) { // rows below the children show the parent's own pattern
            EXPECT_EQ(PatternMismatches(pixels, w, 0, 130, w, 60, 0, 130), 0);
        }
        EXPECT_EQ(tracker.Leaked(result.bitmap), "");
    }
}

// Of a width-11 child and a width-12 child, both have the mark colour in their second column, but
// only the width-12 one in its third.
TEST_F(CaptureTest, WindowMarksAre3PixelsWideFrom12PixelsOn) {
    PatternWindow parent(100, 100, 300, 200);
    struct Case {
        int left, width;
        bool thirdColumnMarked;
    };
    const Case cases[] = {{20, 11, false}, {60, 12, true}};
    // Both children are made before any capture, so each case runs with both on screen.
    for (const Case& c : cases) {
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_GRAYRECT, c.left, 20, c.width, 30, parent.get(),
                        nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    Pump();
    const COLORREF mark = RGB(255, 10, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        COLORREF second = 0;
        COLORREF third = 0;
        const Drive d = RunInteractive([&] { return lib_->captureWindow(0); },
                                       [&](HWND) {
                                           // The cursor goes to the child's middle column at y
                                           // 135, inside the 30-high child that starts at screen y
                                           // 120, and the screen is read while the surface is
                                           // still up.
                                           MoveTo(100 + c.left + c.width / 2, 135);
                                           HDC screen = GetDC(nullptr);
                                           second = GetPixel(screen, 100 + c.left + 1, 135);
                                           third = GetPixel(screen, 100 + c.left + 2, 135);
                                           ReleaseDC(nullptr, screen);
                                           Press(VK_ESCAPE);
                                       });
        ASSERT_TRUE(d.surfaceSeen);
        EXPECT_EQ(second, mark);
        EXPECT_EQ(third == mark, c.thirdColumnMarked);
    }
}

// Keys typed while a capture runs must reach no window, even a window of another thread that is in
// front and has the focus.
TEST_F(CaptureTest, KeysDuringACaptureReachNoWindow) {
    int keys = -1;
    const Drive d = RunInteractive([&] { return lib_->captureRegion(0); },
                                   [&](HWND surface) {
                                       // A window of another thread in front: its keys are swallowed as well.
                                       PatternWindow other(100, 80, 200, 150);
                                       SetForegroundWindow(other.get());
                                       SetFocus(other.get());
                                       Pump();
                                       // The counter is zeroed after pumping, so only the 'A' sent
                                       // below can be counted.
                                       PatternKeys() = 0;
                                       Key('A', true);
                                       Key('A', false);
                                       Pump(200);
                                       keys = PatternKeys();
                                       // The surface is put back in front so that the Escape below
                                       // reaches it and ends the capture.
                                       SetForegroundWindow(surface);
                                       Pump();
                                       Press(VK_ESCAPE);
                                   });
    ASSERT_TRUE(d.surfaceSeen);
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(d.result, nullptr);
}

// While a region capture runs, the three other entry points must return null and the running
// surface must stay up; after Escape, a new screen capture must succeed.
TEST_F(CaptureTest, OneCaptureAtATime) {
    std::vector<bool> refused;
    const Drive d = RunInteractive([&] { return lib_->captureRegion(0); },
                                   [&](HWND surface) {
                                       refused.push_back(lib_->captureScreen(0) == nullptr);
                                       refused.push_back(lib_->captureWindow(0) == nullptr);
                                       refused.push_back(lib_->captureFixedRegion(8, 8, 0) == nullptr);
                                       refused.push_back(SurfaceAlive(surface));
                                       Press(VK_ESCAPE);
                                   });
    ASSERT_TRUE(d.surfaceSeen);
    EXPECT_EQ(refused, (std::vector<bool>{true, true, true, true}));
    EXPECT_TRUE(d.endedByScript);
    EXPECT_EQ(d.result, nullptr);
    BitmapHolder after(lib_->captureScreen(0));
    EXPECT_TRUE(after.bitmap) << "the next capture runs";
}

// A window capture installs one hook and removes it before returning; afterwards a focused window
// must get exactly one key-down for one 'A'.
TEST_F(CaptureTest, KeysReachWindowsAgainAfterACapture) {
    Tracker tracker;
    const Drive d = RunInteractive([&] { return lib_->captureWindow(0); }, [](HWND) { Press(VK_ESCAPE); });
    ASSERT_TRUE(d.surfaceSeen);
    EXPECT_EQ(d.result, nullptr);
    EXPECT_EQ(tracker.Hooks(), 1);
    EXPECT_EQ(tracker.Leaked(), "");

    PatternWindow target(100, 80, 200, 150);
    SetForegroundWindow(target.get());
    SetFocus(target.get());
    Pump();
    PatternKeys() = 0;
    Key('A', true);
    Key('A', false);
    Pump(200);
    EXPECT_EQ(PatternKeys(), 1);
}

TEST_F(CaptureTest, MagnifierAvoidsTheCursorAndKeepsItsCornerForTheNextCapture) {
    RECT first = {};
    RECT second = {};
    RECT third = {};
    // The magnifier's place once it has left the corner it had, or after a while; a busy machine handles the
    // mouse move late.
    const auto placeAfterMove = [](HWND surface, int x, int y) {
        RECT before = {};
        GetWindowRect(Magnifier(surface), &before);
        MoveTo(x, y);
        RECT rect = before;
        for (int i = 0; i < 30 && EqualRect(&rect, &before); ++i) {
            Sleep(50);
            GetWindowRect(Magnifier(surface), &rect);
        }
        return rect;
    };
    // Two captures in a row: the first moves the magnifier away from the bottom-right corner, and
    // the second checks that it starts in the corner it was left in before moving it again.
    RunInteractive([&] { return lib_->captureRegion(0); },
                   [&](HWND surface) {
                       first = placeAfterMove(surface, screen_.right - 5, screen_.bottom - 5); // into the corner
                       Press(VK_ESCAPE);
                   });
    RunInteractive([&] { return lib_->captureRegion(0); },
                   [&](HWND surface) {
                       MoveTo(500, 300);
                       GetWindowRect(Magnifier(surface), &second);
                       third = placeAfterMove(surface, 3, 3);
                       Press(VK_ESCAPE);
                   });
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(second.left, 0) << "the corner is kept";
    EXPECT_EQ(second.top, 0);
    EXPECT_EQ(third.right, screen_.right);
    EXPECT_EQ(third.bottom, screen_.bottom);
}

// Whether `upper` comes before `lower` in the order of top-level windows, from the top down.
bool IsAbove(HWND upper, HWND lower) {
    // Whichever of the two windows is met first going down the top-level order decides; false when
    // neither is found.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == upper) return true;
        if (w == lower) return false;
    }
    return false;
}

// The windows of this thread in the order they came on screen: a shown window hears of it once it is.
std::vector<HWND>& ShownWindows() {
    static std::vector<HWND> shown;
    return shown;
}

// A WH_CALLWNDPROC hook sees each sent message before the window procedure does; only
// WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW is recorded, and the message is always passed on.
LRESULT CALLBACK RecordShownWindows(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(sent->lParam)->flags & SWP_SHOWWINDOW))
        ShownWindows().push_back(sent->hwnd);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Where in the order of shown windows the window first came on screen; -1 when it never did.
int FirstShown(HWND window) {
    const std::vector<HWND>& shown = ShownWindows();
    const auto at = std::find(shown.begin(), shown.end(), window);
    return at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
}

// The magnifier is above the surface in the window order and at its own centre, and it comes on screen only
// after the surface: a window manager keeps an owned window above its owner only when the owner was shown first.
TEST_F(CaptureTest, MagnifierStaysAboveTheCaptureSurface) {
    struct Case {
        const char* mode;
        std::function<HBITMAP()> start;
    };
    const Case cases[] = {{"region", [&] { return lib_->captureRegion(0); }},
                          {"fixed region", [&] { return lib_->captureFixedRegion(32, 32, 0); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        bool above = false, visible = false;
        HWND atCentre = nullptr, magnifier = nullptr, surfaceSeen = nullptr;
        // The list is static, so it is cleared before each case.
        ShownWindows().clear();
        // The hook is on this thread because RunInteractive runs the capture, and so creates the
        // surface and the magnifier, on the calling thread.
        const HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, RecordShownWindows, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        RunInteractive(c.start, [&](HWND surface) {
            surfaceSeen = surface;
            // Two cursor places, the middle of the screen and near the top-left, so the magnifier
            // is checked wherever it moves; the loop breaks at the first failure and keeps that
            // state for the checks.
            for (POINT p : {POINT{500, 300}, POINT{40, 40}}) {
                MoveTo(p.x, p.y);
                magnifier = Magnifier(surface);
                if (!magnifier) break;
                RECT rect = {};
                GetWindowRect(magnifier, &rect);
                visible = IsWindowVisible(magnifier) != FALSE;
                above = IsAbove(magnifier, surface);
                // Only a magnifier with nothing above it is returned by WindowFromPoint at its own
                // centre.
                atCentre = WindowFromPoint(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
                if (!above || !visible) break;
            }
            Press(VK_ESCAPE);
        });
        // Removed before the ASSERTs below, which would otherwise return with the hook still
        // installed.
        UnhookWindowsHookEx(hook);
        ASSERT_NE(magnifier, nullptr);
        EXPECT_TRUE(visible);
        EXPECT_TRUE(above);
        EXPECT_EQ(atCentre, magnifier);
        EXPECT_GE(FirstShown(surfaceSeen), 0);
        EXPECT_GT(FirstShown(magnifier), FirstShown(surfaceSeen));
    }
}

// By the formula below: 32 x 32 gives min(10, 8) = 8, a 256 x 256 client; 8 x 8 gives min(42, 32),
// held to 16, a 128 x 128 client; 600 x 200 gives min(0, 1) = 0, below 2, so no magnifier is
// shown.
TEST_F(CaptureTest, FixedRegionMagnifierZoomsUpTo16AndHidesBelow2) {
    struct Case {
        int width, height;
        bool shown;
        int clientWidth, clientHeight;
    };
    // 1024 x 768: zoom = min(341 / w, 256 / h).
    for (const Case& c : {Case{32, 32, true, 256, 256}, Case{600, 200, false, 0, 0}, Case{8, 8, true, 128, 128}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        bool shown = false;
        RECT client = {};
        const Drive d = RunInteractive([&] { return lib_->captureFixedRegion(c.width, c.height, 0); },
                                       [&](HWND surface) {
                                           MoveTo(500, 300);
                                           HWND magnifier = Magnifier(surface);
                                           shown = magnifier && IsWindowVisible(magnifier);
                                           if (magnifier) GetClientRect(magnifier, &client);
                                           Press(VK_ESCAPE);
                                       });
        ASSERT_TRUE(d.surfaceSeen);
        EXPECT_EQ(d.result, nullptr);
        EXPECT_EQ(shown, c.shown);
        if (c.shown) {
            EXPECT_EQ(client.right, c.clientWidth);
            EXPECT_EQ(client.bottom, c.clientHeight);
        }
    }
}

// With screen-sized bitmaps failing, the screen capture must return null, and a fixed-region
// capture must still show its surface and end on Enter but return null and leak nothing.
TEST_F(CaptureTest, NoSnapshotMeansNoBitmap) {
    Tracker tracker;
    tracker.FailScreenBitmaps();
    EXPECT_EQ(lib_->captureScreen(0), nullptr);
    const Drive d = RunInteractive([&] { return lib_->captureFixedRegion(16, 16, 0); },
                                   [](HWND) {
                                       MoveTo(200, 150);
                                       Press(VK_RETURN);
                                   });
    ASSERT_TRUE(d.surfaceSeen);
    EXPECT_TRUE(d.endedByScript);
    EXPECT_EQ(d.result, nullptr) << "a blank bitmap would pass for a capture";
    EXPECT_EQ(tracker.Leaked(), "");
}
