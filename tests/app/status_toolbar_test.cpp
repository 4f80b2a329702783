// test-screen: x24
#include "app/FormatToolBar.h"
#include "app/HelpLauncher.h"
#include "app/MainStatusBar.h"
#include "controls/ControlCore.h"
#include "controls/ControlItems.h"
#include "image/ImageFormat.h"
#include "image/MultiImage.h"

#include "tests/app/MainFrameFixture.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kSentinel = RGB(255, 0, 255);
constexpr int kPaneWidth = 120;
constexpr int kPaneHeight = 20;

// A 24-bit surface filled with the sentinel colour, drawn into through the frame's WM_DRAWITEM.
class PaneSurface {
  public:
    PaneSurface() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kPaneWidth;
        info.bmiHeader.biHeight = -kPaneHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        const HBRUSH brush = CreateSolidBrush(kSentinel);
        RECT all = {0, 0, kPaneWidth, kPaneHeight};
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    ~PaneSurface() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    PaneSurface(const PaneSurface&) = delete;
    PaneSurface& operator=(const PaneSurface&) = delete;

    HDC dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // Whether any pixel of the columns [left, right) has the colour.
    bool Has(int left, int right, COLORREF colour) const {
        for (int y = 0; y < kPaneHeight; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) == colour)
                    return true;
        return false;
    }

  private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

class StatusToolbarTest : public MainFrameFixture {
  protected:
    CMainStatusBar& Bar() { return m_frame->GetStatusBar(); }
    CFormatToolBar& ToolBar() { return m_frame->GetToolBar(); }

    // What the control holds for the pane: the owner-drawn pane's item data is its text.
    std::string ControlText(UINT pane) {
        const int index = Bar().CommandToIndex(pane);
        const auto* text = reinterpret_cast<const char*>(SendMessageA(Bar().m_hWnd, SB_GETTEXTA, index, 0));
        return text ? text : "(null)";
    }
    void Draw(UINT pane, const PaneSurface& surface) {
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_STATIC;
        item.CtlID = GetDlgCtrlID(Bar().m_hWnd);
        item.itemID = static_cast<UINT>(Bar().CommandToIndex(pane));
        item.hwndItem = Bar().m_hWnd;
        item.hDC = surface.dc();
        item.rcItem = {0, 0, kPaneWidth, kPaneHeight};
        SendMessageA(m_frame->m_hWnd, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
    // The pane's picture as it stands in the resources, drawn at the surface's top-left corner.
    bool PictureAtLeft(UINT bitmapId, const PaneSurface& surface) {
        const HBITMAP bitmap = LoadBitmapA(m_resources, MAKEINTRESOURCEA(bitmapId));
        if (!bitmap)
            return false;
        const HDC dc = CreateCompatibleDC(surface.dc());
        const HGDIOBJ old = SelectObject(dc, bitmap);
        bool same = true;
        for (int y = 0; y < 16 && same; ++y)
            for (int x = 0; x < 16 && same; ++x)
                same = GetPixel(dc, x, y) == surface.At(x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return same;
    }
};

CStatusInfo Info(int zoom, int width, int height, int x, int y) {
    CStatusInfo info;
    info.m_zoom = zoom;
    info.m_width = width;
    info.m_height = height;
    info.m_x = x;
    info.m_y = y;
    return info;
}

TEST_F(StatusToolbarTest, NumberPanesShowPictureAndTextByValue) {
    const struct {
        CStatusInfo info;
        UINT pane;
        UINT bitmap;
        const char* text;
        bool picture;
    } cases[] = {
        {Info(250, 0, 0, 0, 0), ID_PANE_ZOOM, IDB_PANE_ZOOM, " 250%", true},
        {Info(0, 0, 0, 0, 0), ID_PANE_ZOOM, IDB_PANE_ZOOM, "", true},
        {Info(-1, 0, 0, 0, 0), ID_PANE_ZOOM, IDB_PANE_ZOOM, "", false},
        {Info(0, 16, 32, 0, 0), ID_PANE_SIZE, IDB_PANE_SIZE, " 16,32", true},
        {Info(0, 0, 5, 0, 0), ID_PANE_SIZE, IDB_PANE_SIZE, "", true},
        {Info(0, -1, 5, 0, 0), ID_PANE_SIZE, IDB_PANE_SIZE, "", false},
        // Position plus 1: 1,1 is the top-left pixel, 0 outside the image.
        {Info(0, 0, 0, 1, 1), ID_PANE_POSITION, IDB_PANE_POSITION, " 0,0", true},
        {Info(0, 0, 0, 12, 7), ID_PANE_POSITION, IDB_PANE_POSITION, " 11,6", true},
        {Info(0, 0, 0, 0, 7), ID_PANE_POSITION, IDB_PANE_POSITION, "", true},
        {Info(0, 0, 0, 3, -1), ID_PANE_POSITION, IDB_PANE_POSITION, "", false},
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pane) + " \"" + c.text + "\"");
        m_app->SetStatusInfo(&c.info, true, true, true, false, false, false);
        EXPECT_EQ(c.text, ControlText(c.pane));
        PaneSurface surface;
        Draw(c.pane, surface);
        EXPECT_FALSE(surface.Has(0, kPaneWidth, kSentinel)) << "the whole pane is painted";
        EXPECT_EQ(c.picture, PictureAtLeft(c.bitmap, surface));
        EXPECT_EQ(*c.text != 0, surface.Has(16, kPaneWidth, ink));
        if (!c.picture) {
            EXPECT_FALSE(surface.Has(0, kPaneWidth, ink));
        }
        EXPECT_EQ(face, surface.At(kPaneWidth - 1, kPaneHeight - 1));
    }
}

TEST_F(StatusToolbarTest, TheBarsOwnPaintingDrawsThePanesThroughTheFrame) {
    // The control paints only while it can be seen.
    ShowWindow(m_frame->m_hWnd, SW_SHOWNOACTIVATE);
    const HWND bar = Bar().m_hWnd;
    RECT client = {};
    GetClientRect(bar, &client);
    RECT zoom = {};
    ASSERT_TRUE(SendMessageA(bar, SB_GETRECT, Bar().CommandToIndex(ID_PANE_ZOOM), reinterpret_cast<LPARAM>(&zoom)));
    ASSERT_GT(zoom.right - zoom.left, 16);
    // The zoom picture's lens rim is navy: present exactly while the zoom is not negative.
    for (int value : {150, -1}) {
        SCOPED_TRACE(value);
        CStatusInfo info = Info(value, -1, -1, -1, -1);
        m_app->SetStatusInfo(&info, true, false, false, false, false, false);
        const HDC screen = GetDC(nullptr);
        const HDC dc = CreateCompatibleDC(screen);
        const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(nullptr, screen);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageA(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        bool navy = false;
        for (int y = zoom.top; y < zoom.bottom && !navy; ++y)
            for (int x = zoom.left; x < zoom.right && !navy; ++x)
                navy = GetPixel(dc, x, y) == RGB(0, 0, 128);
        EXPECT_EQ(value >= 0, navy);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

TEST_F(StatusToolbarTest, TextPanesShowTheirTextsCentred) {
    CStatusInfo info = Info(-1, -1, -1, -1, -1);
    info.m_title = "Untitled3.ico";
    info.m_typeText = "ICO";
    info.m_formatText = "32x32 - 256 Colors";
    info.m_countText = "3 Formats";
    m_app->SetStatusInfo(&info, false, false, false, true, true, true);
    const struct {
        UINT pane;
        const char* text;
    } cases[] = {{ID_PANE_TITLE, " Untitled3.ico"},
                 {ID_PANE_TYPE, " ICO"},
                 {ID_PANE_FORMAT, " 32x32 - 256 Colors"},
                 {ID_PANE_COUNT, " 3 Formats"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, ControlText(c.pane));
        PaneSurface surface;
        Draw(c.pane, surface);
        const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
        // Centred: ink in the middle, none at the edges.
        EXPECT_TRUE(surface.Has(kPaneWidth / 2 - 10, kPaneWidth / 2 + 10, ink));
        EXPECT_FALSE(surface.Has(0, 4, ink));
        EXPECT_FALSE(surface.Has(kPaneWidth - 4, kPaneWidth, ink));
        EXPECT_FALSE(surface.Has(0, kPaneWidth, kSentinel));
    }
}

TEST_F(StatusToolbarTest, FlagsChooseThePanesAndResetClearsThemAll) {
    CStatusInfo* own = m_app->GetStatusInfo();
    ASSERT_TRUE(own);
    EXPECT_EQ(-1, own->m_zoom);
    EXPECT_EQ(-1, own->m_x);
    EXPECT_EQ("", own->m_title);

    CStatusInfo info = Info(400, 10, 20, 5, 6);
    info.m_title = "a.bmp";
    info.m_typeText = "BMP";
    info.m_formatText = "16x16 - True Colors";
    info.m_countText = "1 Formats";
    const struct {
        bool flags[6];
        std::vector<UINT> changed;
    } cases[] = {
        {{true, false, false, false, false, false}, {ID_PANE_ZOOM}},
        {{false, true, false, false, false, false}, {ID_PANE_SIZE}},
        {{false, false, true, false, false, false}, {ID_PANE_POSITION}},
        {{false, false, false, true, false, false}, {ID_PANE_TITLE, ID_PANE_TYPE}},
        {{false, false, false, false, true, false}, {ID_PANE_FORMAT}},
        {{false, false, false, false, false, true}, {ID_PANE_COUNT}},
    };
    const std::vector<UINT> panes = {ID_PANE_ZOOM, ID_PANE_SIZE,   ID_PANE_POSITION, ID_PANE_TITLE,
                                     ID_PANE_TYPE, ID_PANE_FORMAT, ID_PANE_COUNT};
    for (const auto& c : cases) {
        m_app->ResetStatusInfo();
        std::vector<std::string> before;
        for (UINT pane : panes)
            before.push_back(ControlText(pane));
        const bool* f = c.flags;
        m_app->SetStatusInfo(&info, f[0], f[1], f[2], f[3], f[4], f[5]);
        for (size_t i = 0; i < panes.size(); ++i) {
            const bool changed = std::find(c.changed.begin(), c.changed.end(), panes[i]) != c.changed.end();
            EXPECT_EQ(changed, ControlText(panes[i]) != before[i]) << panes[i];
        }
    }
    m_app->SetStatusInfo(&info, true, true, true, true, true, true);
    m_app->SetStatusInfo(nullptr, true, true, true, true, true, true);
    EXPECT_EQ(" 400%", ControlText(ID_PANE_ZOOM));
    m_app->ResetStatusInfo();
    EXPECT_EQ(-1, own->m_zoom);
    EXPECT_EQ(-1, own->m_width);
    EXPECT_EQ(-1, own->m_height);
    EXPECT_EQ(-1, own->m_x);
    EXPECT_EQ(-1, own->m_y);
    EXPECT_EQ("", own->m_formatText);
    EXPECT_EQ("", ControlText(ID_PANE_ZOOM));
    EXPECT_EQ(" ", ControlText(ID_PANE_TITLE));
}

// A stand-in for the composite editor: answers its format list and current format number.
LRESULT CALLBACK FakeEditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 59)
        return GetWindowLongPtrA(window, GWLP_USERDATA);
    if (message == WM_USER + 33)
        return 2;
    return DefWindowProcA(window, message, wParam, lParam);
}

class FakeEditor {
  public:
    explicit FakeEditor(ImageFormatList* formats) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = FakeEditorProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "XEditImageControl";
        // In place of the real editor's class, which the program registers at start-up.
        UnregisterClassA("XEditImageControl", GetModuleHandleA(nullptr));
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, "XEditImageControl", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(formats));
    }
    ~FakeEditor() { DestroyWindow(m_window); }
    FakeEditor(const FakeEditor&) = delete;
    FakeEditor& operator=(const FakeEditor&) = delete;
    HWND m_window = nullptr;
};

struct FormatSet {
    FormatSet(std::initializer_list<std::array<int, 3>> sizes) {
        for (const auto& s : sizes) {
            owned.emplace_back(new CImageFormat);
            owned.back()->m_width = s[0];
            owned.back()->m_height = s[1];
            owned.back()->m_bitCount = static_cast<uint16_t>(s[2]);
            list.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<CImageFormat>> owned;
    ImageFormatList list;
};

std::vector<std::string> ComboTexts(HWND combo) {
    std::vector<std::string> texts;
    const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

TEST_F(StatusToolbarTest, FormatComboListsTheEditorsFormatsAndSelectsTheCurrentOne) {
    const HWND combo = ToolBar().GetComboWnd();
    ASSERT_TRUE(combo);
    EXPECT_EQ(GetParent(combo), ToolBar().m_hWnd);
    FormatSet formats{{32, 32, 8}, {16, 16, 4}, {48, 48, 32}};
    FakeEditor editor(&formats.list);
    ASSERT_TRUE(editor.m_window);

    m_frame->ShowToolbarForKind(1, editor.m_window);
    EXPECT_TRUE(HasVisibleStyle(combo));
    EXPECT_EQ((std::vector<std::string>{"32x32 - 256 Colors", "16x16 - 16 Colors", "48x48 - Windows XP"}),
              ComboTexts(combo));
    EXPECT_EQ(1, SendMessageA(combo, CB_GETCURSEL, 0, 0));

    // A window of another class leaves the list alone; an editor without formats empties it.
    const HWND other = CreateWindowExA(0, "STATIC", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ToolBar().FillFormatCombo(other);
    DestroyWindow(other);
    EXPECT_EQ(3u, ComboTexts(combo).size());
    FormatSet none{};
    FakeEditor empty(&none.list);
    ToolBar().FillFormatCombo(empty.m_window);
    EXPECT_TRUE(ComboTexts(combo).empty());
}

TEST_F(StatusToolbarTest, FormatSelectionSelectsValidIndexesAndSetsTheCaption) {
    FormatSet formats{{32, 32, 8}, {16, 16, 4}, {48, 48, 32}};
    FakeEditor editor(&formats.list);
    m_frame->ShowToolbarForKind(2, editor.m_window);
    const HWND combo = ToolBar().GetComboWnd();
    CFormatSelection* own = m_app->GetFormatSelection();
    ASSERT_TRUE(own);

    own->m_index = 2;
    m_app->SetFormatSelection(own, true, false);
    EXPECT_EQ(2, SendMessageA(combo, CB_GETCURSEL, 0, 0));
    for (int bad : {7, 3, -5}) {
        own->m_index = bad;
        m_app->SetFormatSelection(own, true, false);
        EXPECT_EQ(-1, own->m_index) << bad;
        EXPECT_EQ(2, SendMessageA(combo, CB_GETCURSEL, 0, 0)) << bad;
    }

    own->m_caption = " Hot Spot: 3,4";
    m_app->SetFormatSelection(own, false, true);
    const auto* item = dynamic_cast<CXButtonItem*>(GetControlItem(ToolBar().GetCaptionWnd()));
    ASSERT_TRUE(item);
    EXPECT_EQ(" Hot Spot: 3,4", item->m_caption);
}

TEST_F(StatusToolbarTest, ButtonsAndControlsFollowTheImageKind) {
    const HWND toolbar = ToolBar().m_hWnd;
    auto hidden = [toolbar](UINT id) { return SendMessageA(toolbar, TB_ISBUTTONHIDDEN, id, 0) != 0; };
    const std::vector<UINT> formatButtons = {32831, 32794, 130, 32790, 32791, 32842, 32843};
    const std::vector<UINT> cursorButtons = {32836, 32835, 32834};
    FormatSet formats{{32, 32, 1}};
    FakeEditor editor(&formats.list);
    for (int kind : {1, 2, 0}) {
        SCOPED_TRACE(kind);
        m_frame->ShowToolbarForKind(kind, editor.m_window);
        for (UINT id : formatButtons)
            EXPECT_EQ(kind == 0, hidden(id)) << id;
        for (UINT id : cursorButtons)
            EXPECT_EQ(kind != 2, hidden(id)) << id;
        EXPECT_TRUE(hidden(32772));
        EXPECT_TRUE(hidden(32838));
        EXPECT_FALSE(hidden(57600));
        EXPECT_EQ(kind != 0, HasVisibleStyle(ToolBar().GetComboWnd()));
        EXPECT_EQ(kind == 2, HasVisibleStyle(ToolBar().GetCaptionWnd()));
    }
    // With no image frame the toolbar is in its bitmap state.
    m_frame->ShowToolbarForKind(2, editor.m_window);
    m_app->UpdateMainToolbar();
    EXPECT_TRUE(hidden(130));
    EXPECT_FALSE(HasVisibleStyle(ToolBar().GetCaptionWnd()));
}

TEST_F(StatusToolbarTest, ControlsSitOverSeparatorsOfTheirWidths) {
    const HWND toolbar = ToolBar().m_hWnd;
    m_frame->ShowToolbarForKind(2, nullptr);
    const struct {
        UINT id;
        int width;
        HWND control;
        int controlWidth;
    } cases[] = {{32831, 6, nullptr, 0},
                 {130, 140, ToolBar().GetComboWnd(), 139},
                 {32836, 6, nullptr, 0},
                 {32835, 100, ToolBar().GetCaptionWnd(), 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const int index = ToolBar().CommandToIndex(c.id);
        ASSERT_GE(index, 0);
        TBBUTTON button = {};
        SendMessageA(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
        EXPECT_TRUE(button.fsStyle & BTNS_SEP);
        RECT place = {};
        SendMessageA(toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place));
        EXPECT_EQ(c.width, place.right - place.left);
        if (c.control) {
            RECT own = {};
            GetWindowRect(c.control, &own);
            MapWindowPoints(nullptr, toolbar, reinterpret_cast<POINT*>(&own), 2);
            EXPECT_EQ(place.left, own.left);
            EXPECT_EQ(c.controlWidth, own.right - own.left);
        }
    }
    // The combo box is centred on its separator, one pixel lower.
    RECT place = {}, combo = {};
    SendMessageA(toolbar, TB_GETITEMRECT, ToolBar().CommandToIndex(130), reinterpret_cast<LPARAM>(&place));
    GetWindowRect(ToolBar().GetComboWnd(), &combo);
    MapWindowPoints(nullptr, toolbar, reinterpret_cast<POINT*>(&combo), 2);
    EXPECT_EQ(place.top + (place.bottom - place.top - (combo.bottom - combo.top)) / 2 + 1, combo.top);
}

// Records the notifications that reach it.
class NotedChild : public CMDIChildWnd {
  public:
    std::vector<NMHDR> m_notes;

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY)
            m_notes.push_back(*reinterpret_cast<NMHDR*>(lParam));
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(StatusToolbarTest, ConfirmedComboSelectionReachesTheActiveFrame) {
    auto* child = new NotedChild;
    ASSERT_TRUE(child->Create("image", WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_frame, nullptr));
    child->MDIActivate();
    ASSERT_EQ(child, m_frame->MDIGetActive());
    const HWND combo = ToolBar().GetComboWnd();
    // The combo box tells its parent, the toolbar, as it does when the user picks an entry.
    SendMessageA(ToolBar().m_hWnd, WM_COMMAND, MAKEWPARAM(130, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    EXPECT_TRUE(child->m_notes.empty());
    SendMessageA(ToolBar().m_hWnd, WM_COMMAND, MAKEWPARAM(130, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    ASSERT_EQ(1u, child->m_notes.size());
    EXPECT_EQ(combo, child->m_notes[0].hwndFrom);
    EXPECT_EQ(130u, child->m_notes[0].idFrom);
    EXPECT_EQ(9u, child->m_notes[0].code);
}

std::vector<std::string> g_opened;

// A screen rectangle in the frame's window coordinates.
RECT InWindow(HWND frame, RECT screen) {
    RECT window = {};
    GetWindowRect(frame, &window);
    OffsetRect(&screen, -window.left, -window.top);
    return screen;
}

TEST_F(StatusToolbarTest, MenuBarLogoSitsAtTheEndOfTheMenuRowInButtonColours) {
    const HWND frame = m_frame->m_hWnd;
    // Not made in this program: nothing is drawn and nothing answers the pointer.
    EXPECT_FALSE(m_frame->GetMenuBarLogo().IsCreated());
    const RECT none = m_frame->GetMenuBarLogo().GetLogoRect();
    EXPECT_TRUE(IsRectEmpty(&none));

    SetWindowPos(frame, HWND_TOP, 0, 0, 800, 500, SWP_SHOWWINDOW);
    Pump();
    ASSERT_TRUE(m_frame->CreateMenuBarLogo());
    const CMenuBarLogo& logo = m_frame->GetMenuBarLogo();
    const RECT place = logo.GetLogoRect();
    EXPECT_EQ(66, place.right - place.left);
    EXPECT_EQ(17, place.bottom - place.top);
    RECT client = {};
    GetClientRect(frame, &client);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
    client = InWindow(frame, client);
    RECT first = {}, last = {};
    const HMENU menu = GetMenu(frame);
    GetMenuItemRect(frame, menu, 0, &first);
    GetMenuItemRect(frame, menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), &last);
    first = InWindow(frame, first);
    last = InWindow(frame, last);
    EXPECT_LE(place.right, client.right);
    EXPECT_GE(place.right, client.right - 4) << "at the row's right end";
    EXPECT_GT(place.left, last.right) << "clear of the menu";
    EXPECT_GE(place.top, first.top);
    EXPECT_LT(place.top, first.bottom) << "in the first item's row";
    EXPECT_LT(place.bottom, client.top);

    // Black of the picture is drawn as the button text, white as the button face.
    RedrawWindow(frame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    const HBITMAP picture = LoadBitmapA(m_resources, MAKEINTRESOURCEA(IDB_MENUBAR_LOGO));
    ASSERT_TRUE(picture);
    const HDC pictureDc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(pictureDc, picture);
    const HDC windowDc = GetWindowDC(frame);
    int text = 0, face = 0, wrong = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 66; ++x) {
            const COLORREF source = GetPixel(pictureDc, x, y);
            const COLORREF shown = GetPixel(windowDc, place.left + x, place.top + y);
            const COLORREF expected = GetSysColor(source == RGB(0, 0, 0) ? COLOR_BTNTEXT : COLOR_BTNFACE);
            (source == RGB(0, 0, 0) ? text : face) += 1;
            wrong += shown != expected;
        }
    ReleaseDC(frame, windowDc);
    SelectObject(pictureDc, old);
    DeleteDC(pictureDc);
    DeleteObject(picture);
    EXPECT_GT(text, 0);
    EXPECT_GT(face, 0);
    EXPECT_EQ(0, wrong) << "pixels unlike the mapped picture";

    // On the picture: a hand, and a click opens the web page; beside it neither.
    RECT window = {};
    GetWindowRect(frame, &window);
    const POINT on = {window.left + (place.left + place.right) / 2, window.top + (place.top + place.bottom) / 2};
    const POINT beside = {window.left + place.left - 3, on.y};
    g_opened.clear();
    SetShellOpenHook([](const std::string& address) { g_opened.push_back(address); });
    for (POINT point : {beside, on}) {
        SetCursorPos(point.x, point.y);
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        const bool hand = SendMessageA(frame, WM_SETCURSOR, reinterpret_cast<WPARAM>(frame),
                                       MAKELPARAM(HTMENU, WM_MOUSEMOVE)) == TRUE &&
                          GetCursor() == LoadCursorA(nullptr, IDC_HAND);
        EXPECT_EQ(point.x == on.x, hand) << point.x;
        // Beside the picture the click is sent off the menu, so the system starts no menu of its own.
        SendMessageA(frame, WM_NCLBUTTONDOWN, point.x == on.x ? HTMENU : HTNOWHERE, MAKELPARAM(point.x, point.y));
    }
    SetShellOpenHook(nullptr);
    EXPECT_EQ(std::vector<std::string>{WebPageAddress()}, g_opened);

    // A frame too narrow for the menu and the picture keeps the menu whole.
    SetWindowPos(frame, nullptr, 0, 0, 160, 300, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    const RECT narrow = logo.GetLogoRect();
    EXPECT_TRUE(IsRectEmpty(&narrow)) << narrow.left;
}

TEST_F(StatusToolbarTest, ForwardersAnswerNothingWithoutAMainFrame) {
    m_frame->DestroyWindow();
    Pump();
    m_app->m_pMainWnd = nullptr;
    EXPECT_EQ(nullptr, m_app->GetStatusInfo());
    EXPECT_EQ(nullptr, m_app->GetFormatSelection());
    CStatusInfo info = Info(1, 1, 1, 1, 1);
    m_app->SetStatusInfo(&info, true, true, true, true, true, true);
    m_app->ResetStatusInfo();
    CFormatSelection selection;
    m_app->SetFormatSelection(&selection, true, true);
}

} // namespace
