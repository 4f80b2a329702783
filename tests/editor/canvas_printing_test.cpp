// test-screen: x24
#include "CanvasTestUtil.h"

#include "editor/CanvasPrinting.h"

#include <string>

using namespace canvas;

namespace {

// A page in memory: a 32-bit DIB section that the fake document calls clear and read.
struct Page {
    // Every page, fake or reference, is 400 by 300 pixels, so pixel arrays can be compared row by
    // row.
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    Page() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        // A negative height makes the DIB top-down, so bits[y * kWidth + x] is row y counted from
        // the top.
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        // The pixel pointer stays valid until the bitmap is deleted in the destructor.
        bits = static_cast<uint32_t*>(p);
        // The old bitmap is kept so the destructor can select it back before deleting the DIB
        // section.
        old = SelectObject(dc, bitmap);
        Clear();
    }
    ~Page() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Copying is deleted so two pages never free the same DC and bitmap.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    // Paper that is not white shows where nothing was drawn.
    void Clear(uint32_t paper = 0xC0C0C0) { std::fill_n(bits, kWidth * kHeight, paper); }
    std::vector<uint32_t> Pixels() const {
        // Flushes drawing GDI may still hold in its batch before the bits are read.
        GdiFlush();
        std::vector<uint32_t> out(bits, bits + kWidth * kHeight);
        // Only the colour bytes are kept, so comparisons ignore the fourth byte.
        for (uint32_t& v : out)
            v &= 0xFFFFFF;
        return out;
    }
};

// The fake printer: what was asked of it and which call fails.
struct FakePrinter {
    std::string document;
    int pages = 0;
    // One pixel snapshot per EndPage call, in printing order.
    std::vector<std::vector<uint32_t>> printed;
    // Names the one call that returns failure; the empty string makes none fail.
    const char* failing = ""; // "startpage", "endpage", "enddoc"
};
// The fake calls are plain function pointers with no context, so they reach the printer state and
// the page through these globals.
FakePrinter g_printer;
Page* g_page = nullptr;

int WINAPI FakeStartDoc(HDC, const DOCINFOA* info) {
    // A null info or name records an empty document name.
    g_printer.document = info && info->lpszDocName ? info->lpszDocName : "";
    return 1;
}
int WINAPI FakeStartPage(HDC) {
    // The failing StartPage returns before clearing, so the page keeps what it had.
    if (std::string(g_printer.failing) == "startpage")
        return 0;
    g_page->Clear();
    return 1;
}
int WINAPI FakeEndPage(HDC) {
    // The page is counted and captured even when EndPage is set to fail.
    ++g_printer.pages;
    g_printer.printed.push_back(g_page->Pixels());
    return std::string(g_printer.failing) == "endpage" ? 0 : 1;
}
int WINAPI FakeEndDoc(HDC) { return std::string(g_printer.failing) == "enddoc" ? 0 : 1; }
// A fixed clock makes time codes in a job deterministic: "&t" in a job's header prints "13:14:15".
void FixedClock(std::string& date, std::string& time) {
    date = "Saturday, 12 December 2026";
    time = "13:14:15";
}
const CPrintCalls kFakeCalls{&FakeStartDoc, &FakeStartPage, &FakeEndPage, &FakeEndDoc, &FixedClock};

class CanvasPrintingTest : public CanvasTest {
  protected:
    // The printer record is reset and g_page points at this fixture's page before the fake calls
    // are installed, so no call ever sees a stale page.
    void SetUp() override {
        CanvasTest::SetUp();
        g_printer = FakePrinter();
        g_page = &m_page;
        SetImageControlPrintCalls(&kFakeCalls);
    }
    void TearDown() override {
        // The fake calls are removed before g_page is cleared and the page is destroyed.
        SetImageControlPrintCalls(nullptr);
        g_page = nullptr;
        CanvasTest::TearDown();
    }

    // A line drawn alone on the paper as the page draws header and footer lines.
    static std::vector<uint32_t> LineAlone(const std::string& text, const RECT& band, UINT alignment) {
        // A fresh page with a default DC gives the reference drawing of one line on plain paper.
        Page page;
        RECT r = band;
        // DT_NOPREFIX keeps '&' as text, as the page prints it.
        DrawTextA(page.dc, text.c_str(), -1, &r, alignment | DT_NOPREFIX);
        return page.Pixels();
    }
    static int LineHeight(const std::string& text) {
        Page page;
        RECT r{0, 0, Page::kWidth, Page::kHeight};
        // DT_CALCRECT only measures; nothing is drawn.
        DrawTextA(page.dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX);
        return r.bottom - r.top;
    }
    // Rows [top, bottom) of two pages are the same.
    static bool SameRows(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int top, int bottom) {
        // top is inclusive and bottom exclusive; both must lie within 0..kHeight.
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < Page::kWidth; ++x)
                if (a[y * Page::kWidth + x] != b[y * Page::kWidth + x])
                    return false;
        return true;
    }

    // g_page points here between SetUp and TearDown.
    Page m_page;
};

// Worked rows: 16 by 16 at equal resolution centres to (1000 - 16) / 2 = 492 and (700 - 16) / 2 =
// 342; at 600 by 300 printer dots it grows to 16 * 600 / 96 = 100 by 16 * 300 / 96 = 50.
TEST(PrintPlacement, ThreeScalingRules) {
    const RECT area{0, 0, 1000, 700};
    const SIZE dpi96{96, 96};
    struct Case {
        const char* what;
        RECT area;
        int width, height, mode;
        bool fit;
        SIZE screen, printer;
        RECT want;
    } cases[] = {
        {"same resolution", area, 16, 16, 0, false, dpi96, dpi96, {492, 342, 508, 358}},
        {"printer finer", area, 16, 16, 0, false, dpi96, {600, 300}, {450, 325, 550, 375}},
        {"screen finer", area, 16, 16, 0, false, {192, 192}, dpi96, {484, 334, 516, 366}},
        {"wider than the area", {10, 20, 110, 120}, 200, 50, 0, false, dpi96, dpi96, {10, 45, 210, 95}},
        {"fit enlarges by whole factors", area, 16, 16, 1, true, dpi96, dpi96, {156, 6, 844, 694}},
        {"fit reduces by whole divisors", {0, 0, 100, 100}, 300, 100, 2, true, dpi96, dpi96, {0, 33, 100, 66}},
        {"fit keeps a size that touches", {0, 0, 100, 100}, 100, 50, 1, true, dpi96, dpi96, {0, 25, 100, 75}},
        {"stretch fills the area", {5, 6, 300, 200}, 16, 16, 1, false, dpi96, dpi96, {5, 6, 300, 200}},
        {"no room", {0, 0, 0, 100}, 16, 16, 1, true, dpi96, dpi96, {0, 0, 0, 0}},
    };
    // Fit to 1000 by 700: 700 / 16 gives factor 43, so 688 pixels, left at (1000 - 688) / 2 = 156.
    // Reducing 300 by 100 into 100 by 100 divides by 3, giving 100 by 33 at top 33.
    for (const Case& c : cases) {
        const RECT got = PlacePrintedImage(c.area, c.width, c.height, c.mode, c.fit, c.screen, c.printer);
        EXPECT_TRUE(EqualRect(&got, &c.want))
            << c.what << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

// Header codes in either case, "&&", alignment and the fixed date and time; the header alone on its band.
TEST_F(CanvasPrintingTest, HeaderCodesAreExpanded) {
    // The image path feeds the "&f" code.
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(4, 4, 4, true)});
    image.m_path = "C:\\pics\\tools.ico";
    HWND canvas = Canvas(&image);
    struct Case {
        const char* format;
        const char* text;
        UINT alignment;
    } cases[] = {
        {"&f", "C:\\pics\\tools.ico", DT_CENTER},
        {"&F", "C:\\pics\\tools.ico", DT_CENTER},
        {"&l&f", "C:\\pics\\tools.ico", DT_LEFT},
        {"&R&F", "C:\\pics\\tools.ico", DT_RIGHT},
        {"Page &p of 3", "Page 2 of 3", DT_CENTER},
        {"&P", "2", DT_CENTER},
        {"&d at &T", "Monday at 10:20", DT_CENTER},
        {"&D &t&r", "Monday 10:20", DT_RIGHT},
        {"A&&B", "A&B", DT_CENTER}, // printed as text, no mnemonic underline
        {"&L100&%", "100%", DT_LEFT},
        {"end&", "end", DT_CENTER},
    };
    for (const Case& c : cases) {
        CPrintRequest request;
        request.m_area = RECT{0, 0, Page::kWidth, Page::kHeight};
        request.m_header = c.format;
        g_printer = FakePrinter();
        // Page number 2 and the date and time strings are passed directly, so this call does not
        // read the fixed clock.
        ASSERT_EQ(0, PrintImageControlPage(canvas, m_page.dc, Data(canvas)->m_format, 2, &request, "Monday", "10:20"))
            << c.format;
        ASSERT_EQ(1u, g_printer.printed.size());
        const int height = LineHeight(c.text);
        const RECT band{0, 0, Page::kWidth, height};
        // Rows down to 1.5 line heights must match the reference, so the band below the header
        // text must also be untouched paper.
        EXPECT_TRUE(SameRows(g_printer.printed[0], LineAlone(c.text, band, c.alignment), 0, height + height / 2))
            << c.format;
    }
}

// The job: pages put in order and written back, a footer with the page number, the clock read for the job.
TEST_F(CanvasPrintingTest, JobPrintsTheRangeAsNumberedPages) {
    std::vector<CImageFormat*> formats;
    for (int i = 0; i < 5; ++i)
        formats.push_back(MakeFormat(8 + i, 8, 4, true));
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, formats);
    HWND canvas = Canvas(&image);
    CPrintRequest request;
    request.m_area = RECT{0, 0, Page::kWidth, Page::kHeight};
    // A reversed range is swapped, and the job writes 1..3 back into the request.
    request.m_firstFormat = 3;
    request.m_lastFormat = 1;
    request.m_header = "&t";
    request.m_footer = "Page &p";
    // The window is disabled beforehand so that the job is seen re-enabling it.
    EnableWindow(canvas, FALSE);
    ASSERT_EQ(0,
              SendMessageA(canvas, XIM_PRINT, reinterpret_cast<WPARAM>(m_page.dc), reinterpret_cast<LPARAM>(&request)));
    EXPECT_TRUE(IsWindowEnabled(canvas));
    EXPECT_EQ("Image Printing", g_printer.document);
    EXPECT_EQ(3, g_printer.pages);
    EXPECT_EQ(1, request.m_firstFormat);
    EXPECT_EQ(3, request.m_lastFormat);
    const int height = LineHeight("Page 2");
    // The footer band starts 1.5 line heights above the bottom edge: with h = LineHeight, top =
    // 300 - 1.5 h.
    const RECT footer{0, Page::kHeight - height - height / 2, Page::kWidth, Page::kHeight};
    EXPECT_TRUE(SameRows(g_printer.printed[1], LineAlone("Page 2", footer, DT_CENTER), footer.top, footer.bottom));
    // The first page's footer reads "Page 1", so it must differ from the "Page 2" reference.
    EXPECT_FALSE(SameRows(g_printer.printed[0], LineAlone("Page 2", footer, DT_CENTER), footer.top, footer.bottom));
    const RECT header{0, 0, Page::kWidth, LineHeight("13:14:15")};
    // The header "&t" shows the fixed clock's time, so the job reads the clock itself.
    EXPECT_TRUE(SameRows(g_printer.printed[2], LineAlone("13:14:15", header, DT_CENTER), 0, header.bottom));

    struct Range {
        int first, last, wantFirst, wantLast;
    } ranges[] = {{0, 0, 2, 2}, {0, 9, 1, 5}, {7, 4, 4, 5}, {5, 5, 5, 5}};
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SELECTFORMAT, 0, 2));
    for (const Range& r : ranges) {
        g_printer = FakePrinter();
        request.m_firstFormat = r.first;
        request.m_lastFormat = r.last;
        EXPECT_EQ(0, SendMessageA(canvas, XIM_PRINT, reinterpret_cast<WPARAM>(m_page.dc),
                                  reinterpret_cast<LPARAM>(&request)));
        EXPECT_EQ(r.wantFirst, request.m_firstFormat) << r.first << ".." << r.last;
        EXPECT_EQ(r.wantLast, request.m_lastFormat) << r.first << ".." << r.last;
        EXPECT_EQ(r.wantLast - r.wantFirst + 1, g_printer.pages) << r.first << ".." << r.last;
    }
}

// Copies: collated, each copy is the whole range in turn; else each page comes as many times together.
TEST_F(CanvasPrintingTest, CopiesComeCollatedOrPageByPage) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 8, 4, true), MakeFormat(12, 12, 4, true)});
    HWND canvas = Canvas(&image);
    // The page numbers the footers of the printed pages show, 0 for another footer.
    const auto footerNumbers = [] {
        std::vector<int> numbers;
        for (const auto& printed : g_printer.printed) {
            int number = 0;
            for (int n = 1; n <= 2 && number == 0; ++n) {
                const std::string text = "Page " + std::to_string(n);
                const int height = LineHeight(text);
                const RECT band{0, Page::kHeight - height - height / 2, Page::kWidth, Page::kHeight};
                if (SameRows(printed, LineAlone(text, band, DT_CENTER), band.top, band.bottom))
                    number = n;
            }
            numbers.push_back(number);
        }
        return numbers;
    };
    const struct {
        int copies;
        bool collate;
        std::vector<int> pages;
    } cases[] = {{2, true, {1, 2, 1, 2}}, {2, false, {1, 1, 2, 2}}, {3, false, {1, 1, 1, 2, 2, 2}},
                 {1, false, {1, 2}}, {0, true, {1, 2}}, {-4, false, {1, 2}}};
    for (const auto& c : cases) {
        CPrintRequest request;
        request.m_area = RECT{0, 0, Page::kWidth, Page::kHeight};
        request.m_firstFormat = 1;
        request.m_lastFormat = 2;
        request.m_footer = "Page &p";
        request.m_copies = c.copies;
        request.m_collate = c.collate;
        g_printer = FakePrinter();
        EXPECT_EQ(0, SendMessageA(canvas, XIM_PRINT, reinterpret_cast<WPARAM>(m_page.dc),
                                  reinterpret_cast<LPARAM>(&request)));
        EXPECT_EQ(c.pages, footerNumbers()) << c.copies << (c.collate ? " collated" : "");
    }
}

// The image in fit mode at 18 times its size: opaque pixels in their colours, transparent ones leave the
// paper; a 32-bit format that is not the current one prints its own pixels over white.
TEST_F(CanvasPrintingTest, PixelsArePlacedAndTransparentOnesLeaveThePaper) {
    // In the deep format every pixel where (x + y) % 3 == 0 is fully transparent; the others
    // alternate between opaque blue at odd x and half-transparent red at even x.
    FormatPtr indexed(MakeFormat(16, 16, 4, true));
    CImageFormat* deep = CreateImageFormat(16, 16, 32, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            *GetPixelPtr32(deep, x, y) = (x + y) % 3 == 0 ? 0 : (x % 2 ? 0xFF2040C0u : 0x80FF0000u);
    // The AND mask is rebuilt from alpha so the two kinds of transparency agree.
    UpdateAndMaskFromAlpha(deep);
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(indexed.get()), deep});
    HWND canvas = Canvas(&image);
    CIntPair fit;
    fit.m_first = 1;
    fit.m_second = 0x101; // only the low byte counts
    CPrintRequest request;
    request.m_area = RECT{0, 0, Page::kWidth, Page::kHeight};
    request.m_firstFormat = 1;
    request.m_lastFormat = 2;
    request.m_options = &fit;
    ASSERT_EQ(0,
              SendMessageA(canvas, XIM_PRINT, reinterpret_cast<WPARAM>(m_page.dc), reinterpret_cast<LPARAM>(&request)));
    ASSERT_EQ(2u, g_printer.printed.size());
    // 300 / 16 gives a whole factor of 18, so 16 pixels become 288, placed at (400 - 288) / 2 = 56
    // and (300 - 288) / 2 = 6.
    const RECT place{56, 6, 56 + 288, 6 + 288};
    ColorList colors;
    GetDibColors(indexed->m_header, &colors);
    for (int page = 0; page < 2; ++page) {
        const std::vector<uint32_t>& printed = g_printer.printed[page];
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Each source pixel covers an 18 by 18 block; sampling its centre avoids edge
                // rounding.
                const int px = place.left + 18 * x + 9;
                const int py = place.top + 18 * y + 9;
                uint32_t want = 0xC0C0C0;
                // On the indexed page only 'o' pixels print their palette colour; all other kinds
                // leave the grey paper.
                if (page == 0 && MaskKind(x, y) == 'o')
                    want = Rgb(colors[GetPackedPixel(GetColorRows(indexed.get()).Row(y), x, 4)]);
                if (page == 1 && (x + y) % 3 != 0)
                    want = x % 2 ? 0x2040C0 : 0xFF7F7F; // half-transparent red over white
                const uint32_t got = printed[py * Page::kWidth + px];
                // One step per channel is allowed for rounding in the blend and the scaling.
                const bool close = std::abs(int(got >> 16) - int(want >> 16)) <= 1 &&
                                   std::abs(int(got >> 8 & 0xFF) - int(want >> 8 & 0xFF)) <= 1 &&
                                   std::abs(int(got & 0xFF) - int(want & 0xFF)) <= 1;
                wrong += close ? 0 : 1;
            }
        EXPECT_EQ(0, wrong) << "page " << page + 1;
        // The pixel just left of the placed image and the one just below it must still be paper.
        EXPECT_EQ(0xC0C0C0u, printed[(place.top + 5) * Page::kWidth + place.left - 1]) << "left of the image";
        EXPECT_EQ(0xC0C0C0u, printed[place.bottom * Page::kWidth + place.left + 5]) << "below the image";
    }

    // Size by resolution: the memory page has the screen's resolution, so the image keeps its size, centred.
    g_printer = FakePrinter();
    // With fit off the page's screen resolution keeps the image at 16 by 16, centred at (400 - 16)
    // / 2 = 192 and (300 - 16) / 2 = 142.
    fit.m_first = 0;
    ASSERT_EQ(0, PrintImageControlPage(canvas, m_page.dc, Data(canvas)->m_format, 1, &request, "", ""));
    const std::vector<uint32_t>& natural = g_printer.printed[0];
    EXPECT_EQ(0xC0C0C0u, natural[142 * Page::kWidth + 191]);
    // Column 193 is image pixel (1, 0), the first opaque pixel; column 191 is paper left of the
    // image, and row 158 is just below it.
    EXPECT_NE(0xC0C0C0u, natural[142 * Page::kWidth + 193]); // (1, 0) is opaque
    EXPECT_EQ(0xC0C0C0u, natural[158 * Page::kWidth + 200]);
}

// Every failure comes back as its code; the window is enabled again after each job.
TEST_F(CanvasPrintingTest, FailuresReturnTheirCodes) {
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 4, 24, false)});
    HWND canvas = Canvas(&image);
    CPrintRequest request;
    request.m_area = RECT{0, 0, Page::kWidth, Page::kHeight};
    // Every job in this test starts with the window disabled and must end with it enabled,
    // whatever the result.
    const auto print = [&](CPrintRequest* r) {
        EnableWindow(canvas, FALSE);
        const LRESULT result =
            SendMessageA(canvas, XIM_PRINT, reinterpret_cast<WPARAM>(m_page.dc), reinterpret_cast<LPARAM>(r));
        EXPECT_TRUE(IsWindowEnabled(canvas));
        return result;
    };
    // Failing StartPage, EndPage and EndDoc return 101, 102 and 103, with or without a request.
    for (const auto& c :
         {std::make_pair("startpage", 101), std::make_pair("endpage", 102), std::make_pair("enddoc", 103)}) {
        g_printer = FakePrinter();
        g_printer.failing = c.first;
        EXPECT_EQ(c.second, print(&request)) << c.first;
        EXPECT_EQ(c.second, print(nullptr)) << c.first << " without a request";
    }
    g_printer = FakePrinter();
    // A null DC returns 1.
    EXPECT_EQ(1, SendMessageA(canvas, XIM_PRINT, 0, 0));
    CImageFormat empty;
    // An empty format returns 5 and prints no page.
    EXPECT_EQ(5, PrintImageControlPage(canvas, m_page.dc, &empty, 1, nullptr, "", ""));
    EXPECT_EQ(0, g_printer.pages);
    CMultiImage none = MakeImage(IMAGE_KIND_ICON, {});
    // An icon with no formats returns 4.
    EXPECT_EQ(4, SendMessageA(Canvas(&none), XIM_PRINT, reinterpret_cast<WPARAM>(m_page.dc), 0));

    // WM_PRINT: the current format as one page, without header or options (no room on a memory page).
    g_printer = FakePrinter();
    // WM_PRINT answers 0 and prints exactly one page.
    EXPECT_EQ(0, SendMessageA(canvas, WM_PRINT, reinterpret_cast<WPARAM>(m_page.dc), 0));
    EXPECT_EQ(1, g_printer.pages);

    // A memory DC is no printer: the document does not start.
    SetImageControlPrintCalls(nullptr);
    // With the fake calls removed, a memory DC cannot start a document and the job returns 100.
    EXPECT_EQ(100, print(&request));
}

} // namespace
