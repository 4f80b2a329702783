// test-screen: x24
#include "EditImageTestUtil.h"

#include "../TestUtil.h"
#include "../image/GdiTracker.h"
#include "controls/ContainerLayout.h"
#include "image/ImageFileDispatch.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

using namespace editing;

namespace {

using EditImageControlTest = EditorTest;

// The two Wine system folders are tried in order and the first existing path wins; an empty result
// makes the resource test skip instead of failing.
std::string WineModule(const char* name) {
    for (const char* folder : {"Z:\\usr\\lib\\i386-linux-gnu\\wine\\i386-windows\\",
                               "Z:\\usr\\lib\\x86_64-linux-gnu\\wine\\x86_64-windows\\"}) {
        const std::string path = std::string(folder) + name;
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return path;
    }
    return "";
}

// A file that cannot be opened yields an empty string, because the failed stream gives an empty
// iterator range.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncating and writing in binary mode makes the file hold exactly these bytes, so a shorter
// write leaves nothing of the old content behind.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Icons, cursors, bitmaps and PNG files load with the kind of their type and show the asked format.
TEST_F(EditImageControlTest, LoadsFilesOfEveryType) {
    // number is the 1-based format asked for; kind is the image type the editor must report after
    // the load.
    struct Case {
        const char* file;
        int number;
        int kind;
    };
    const Case cases[] = {
        {"image/files/icotool-depths.ico", 2, IMAGE_KIND_ICON},
        {"image/files/icotool-hotspot.cur", 1, IMAGE_KIND_CURSOR},
        {"image/files/pillow-8bit.bmp", 1, IMAGE_KIND_BITMAP},
        {"codec/png/basn3p08.png", 1, IMAGE_KIND_BITMAP},
        {"image/files/icotool-depths.ico", 99, IMAGE_KIND_ICON}, // beyond the formats: the first
    };
    // The thumbnail strip must exist, because each case checks its current index.
    HWND editor = Editor(true, true);
    ASSERT_NE(CanvasOf(editor), nullptr);
    const HWND strip = GetEditImageControlData(editor)->m_strip;
    ASSERT_NE(strip, nullptr);
    for (const Case& c : cases) {
        const std::string path = TestDataPath(c.file);
        ImageFormatList expected;
        CImageIoResult direct;
        // Reading the file directly gives the reference formats; the test owns them and deletes
        // them at the end of each case.
        ASSERT_TRUE(LoadImageFile(path, &expected, &direct)) << c.file;
        CImageIoResult result;
        EXPECT_EQ(1, Load(editor, path, c.number, &result)) << c.file;
        EXPECT_EQ(0, result.m_code) << c.file << ": " << result.m_message;
        EXPECT_EQ(c.kind, SendMessageA(editor, XEIM_GETIMAGETYPE, 0, 0)) << c.file;
        const int count = static_cast<int>(expected.size());
        EXPECT_EQ(count, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0)) << c.file;
        // A number past the count falls back to format 1: for the case asking 99, the editor must
        // show and report format 1.
        const int number = c.number <= count ? c.number : 1;
        EXPECT_EQ(number, SendMessageA(editor, XEIM_GETFORMATNUMBER, 0, 0)) << c.file;
        // The strip's index is zero-based, while format numbers start at 1.
        EXPECT_EQ(number - 1, SendMessageA(strip, XTHM_GETCURRENTINDEX, 0, 0)) << c.file;
        ExpectSameDib(expected[number - 1], Shown(editor), c.file);
        for (CImageFormat* format : expected)
            delete format;
    }
}

// The file already shown is not read again: the request only selects the format; trailing spaces don't count.
TEST_F(EditImageControlTest, LoadingTheShownFileOnlySelects) {
    HWND editor = Editor();
    const std::string path = TestDataPath("image/files/icotool-depths.ico");
    CImageIoResult result;
    ASSERT_EQ(1, Load(editor, path, 1, &result));
    const ImageFormatList* list = Formats(editor);
    ASSERT_NE(list, nullptr);
    // The image is marked modified, so the second request is made on an image with unsaved
    // changes.
    SendMessageA(editor, XEIM_SETMODIFIED, 0, 1);
    // The same path with two trailing spaces and format 3 must report the normal success message
    // and keep the same list object.
    EXPECT_EQ(1, Load(editor, path + "  ", 3, &result));
    EXPECT_EQ(0, result.m_code);
    EXPECT_EQ("The file has been loaded successfully!", result.m_message);
    EXPECT_EQ(list, Formats(editor)); // the same image object
    EXPECT_EQ(3, SendMessageA(editor, XEIM_GETFORMATNUMBER, 0, 0));

    // An empty path is never the file already loaded.
    EXPECT_EQ(0, Load(editor, "", 1, &result));
    EXPECT_EQ(1, result.m_code);
    EXPECT_EQ("Could not load the file! Unsupported file type!", result.m_message);
}

// A failed read returns the reader's failure and leaves the 1 x 1, 1-bit placeholder on show.
TEST_F(EditImageControlTest, FailedLoadShowsThePlaceholder) {
    const std::string bad = TestTempPath("truncated.ico");
    WriteBytes(bad, std::string("\0\0\1\0\1\0\20\20", 8)); // a directory that ends inside its first entry
    // A negative code means any nonzero code is accepted; a null message means only that some
    // message is present.
    struct Case {
        std::string path;
        int code;
        const char* message; // null: the reader's own
    };
    const Case cases[] = {
        {TestDataPath("image/files/picture.gif"), 1, "Could not load the file! Unsupported file type!"},
        {TestTempPath("missing.bmp"), 3, nullptr},
        {bad, -1, nullptr},
    };
    HWND editor = Editor();
    for (const Case& c : cases) {
        CImageIoResult result;
        // Every case first loads a good bitmap, so the placeholder checked below can only come
        // from the failed load.
        ASSERT_EQ(1, Load(editor, TestDataPath("image/files/pillow-24bit.bmp"), 1, &result));
        EXPECT_EQ(0, Load(editor, c.path, 1, &result)) << c.path;
        if (c.code >= 0) {
            EXPECT_EQ(c.code, result.m_code) << c.path;
        }
        EXPECT_NE(0, result.m_code) << c.path;
        if (c.message) {
            EXPECT_EQ(c.message, result.m_message) << c.path;
        }
        EXPECT_FALSE(result.m_message.empty()) << c.path;
        ExpectPlaceholder(editor, c.path.c_str());
    }
}

// After a failed read nothing of the file is left: loading it again reads it, and a save writes nothing
// over it. The canvas's own load keeps no path of the image it dropped either.
TEST_F(EditImageControlTest, FailedLoadLeavesNothingOfTheFile) {
    // A valid icon is read first so that the broken file can later be replaced with it.
    const std::string good = ReadBytes(TestDataPath("image/files/pillow-8bit.ico"));
    ASSERT_FALSE(good.empty());
    const std::string broken("\0\0\1\0\1\0\20\20", 8);
    const std::string path = TestTempPath("fixed-later.ico");
    WriteBytes(path, broken);
    HWND editor = Editor();
    CImageIoResult result;
    EXPECT_EQ(0, Load(editor, path, 1, &result));
    // The image is marked modified, so the save below is attempted; it must fail and leave the
    // broken bytes untouched.
    SendMessageA(editor, XEIM_SETMODIFIED, 0, 1);
    EXPECT_EQ(0, SendMessageA(editor, XEIM_SAVE, reinterpret_cast<WPARAM>(&result), 0));
    EXPECT_NE(0, result.m_code);
    EXPECT_EQ(broken, ReadBytes(path));

    // Once the file on disk is valid, loading the same path must read it again and show the
    // 32-pixel-wide icon.
    WriteBytes(path, good);
    ASSERT_EQ(1, Load(editor, path, 1, &result)) << result.m_message;
    ASSERT_TRUE(Shown(editor));
    EXPECT_EQ(32, Shown(editor)->m_width);

    // The canvas alone: a failed load of another file leaves no path to save to.
    WriteBytes(path, good);
    const HWND canvas = CanvasOf(editor);
    ASSERT_TRUE(canvas);
    // A load request sent straight to the canvas for a file that does not exist must fail.
    CImageLoadRequest missing;
    missing.m_path = TestTempPath("no-such-file.ico");
    EXPECT_EQ(0, SendMessageA(canvas, XIM_LOADFILE, reinterpret_cast<WPARAM>(&missing), 0));
    // The canvas takes the modified flag in wParam, while the editor takes it in lParam.
    SendMessageA(canvas, XIM_SETMODIFIED, 1, 0);
    // The save must fail and write nothing, so the valid file stays as it was.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SAVE, reinterpret_cast<WPARAM>(&result), 0));
    EXPECT_EQ(good, ReadBytes(path));
}

// A canvas scrolled partly out of its container paints the image pixels of its visible part only.
TEST_F(EditImageControlTest, ScrolledCanvasPaintsItsVisiblePart) {
    HWND editor = Editor();
    FormatPtr original(MakeFormat(40, 40, 24, false));
    // A 40 x 40 image at zoom 8 paints 320 x 320 canvas pixels, which the loops below cover.
    ASSERT_EQ(1, SendMessageA(editor, XEIM_NEWFROMFORMAT, IMAGE_KIND_BITMAP, reinterpret_cast<LPARAM>(original.get())));
    const HWND canvas = CanvasOf(editor);
    const HWND container = GetParent(canvas);
    ASSERT_TRUE(container);
    ASSERT_NE(0, SendMessageA(editor, XEIM_SETZOOM, 0, 8));
    // Paging right and down moves part of the canvas out of the container's view.
    SendMessageA(container, WM_HSCROLL, SB_PAGERIGHT, 0);
    SendMessageA(container, WM_VSCROLL, SB_PAGEDOWN, 0);
    RECT view;
    GetClientRect(container, &view);
    // The container's client rectangle is mapped into canvas coordinates; left and top above 0
    // mean that part of the canvas has scrolled out.
    MapWindowPoints(container, canvas, reinterpret_cast<POINT*>(&view), 2);
    ASSERT_GT(view.left, 0) << "scrolled to the right";
    ASSERT_GT(view.top, 0) << "scrolled down";
    // The memory surface is pre-filled with this value, so any pixel the paint did not touch still
    // reads as fill.
    const uint32_t fill = 0x123457;
    const Painted painted = PaintToMemory(canvas, fill);
    ASSERT_LE(320, painted.width);
    // A canvas pixel maps to its image pixel by dividing by the zoom: (17, 30) reads image pixel
    // (2, 3).
    const auto image = [&](int x, int y) { return RgbAt(original.get(), x / 8, y / 8); };
    // Inside the view: painted; scrolled out: left alone; nowhere another picture.
    RECT shown;
    // Only the 320 x 320 zoomed image is compared; the canvas's margin outside it is not image.
    const RECT client{0, 0, 320, 320}; // the zoomed image; the canvas's own margin is no image
    ASSERT_TRUE(IntersectRect(&shown, &view, &client));
    const POINT middle{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    EXPECT_EQ(image(middle.x, middle.y), painted.At(middle.x, middle.y));
    // Pixel (0, 0) and the pixel just above and left of the view are scrolled out, so both must
    // still hold the fill.
    EXPECT_EQ(fill, painted.At(0, 0));
    EXPECT_EQ(fill, painted.At(view.left - 1, view.top - 1));
    std::string wrong;
    // Any pixel that is neither fill nor the image colour is collected; the list stops growing at
    // about 200 characters.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x)
            if (painted.At(x, y) != fill && painted.At(x, y) != image(x, y) && wrong.size() < 200)
                wrong += std::to_string(x) + "," + std::to_string(y) + " ";
    EXPECT_EQ("", wrong);
}

// Module resources load by name; the same resource again only selects; another spelling of the module
// path reads it again; unknown kinds and missing resources leave the placeholder.
TEST_F(EditImageControlTest, LoadsModuleResources) {
    const std::string module = WineModule("comdlg32.dll");
    if (module.empty())
        GTEST_SKIP() << "no Wine modules";
    CImageSource source;
    source.m_modulePath = module;
    source.m_resourceName = "PD32_LANDSCAPE";
    source.m_kind = IMAGE_KIND_ICON;
    HWND editor = Editor();
    CImageIoResult result;
    // The icon resource has three formats; format 2 is asked for.
    ASSERT_EQ(1, LoadResource(editor, source, 2, &result)) << result.m_message;
    EXPECT_EQ(0, result.m_code);
    EXPECT_EQ(3, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
    EXPECT_EQ(IMAGE_KIND_ICON, SendMessageA(editor, XEIM_GETIMAGETYPE, 0, 0));
    EXPECT_EQ(2, SendMessageA(editor, XEIM_GETFORMATNUMBER, 0, 0));
    const ImageFormatList* list = Formats(editor);

    // Asking again for the same source only selects format 3: the list object stays and the
    // resource success message is returned.
    EXPECT_EQ(1, LoadResource(editor, source, 3, &result));
    EXPECT_EQ("The resource has been loaded successfully!", result.m_message);
    EXPECT_EQ(list, Formats(editor));
    EXPECT_EQ(3, SendMessageA(editor, XEIM_GETFORMATNUMBER, 0, 0));

    // The module path is lowered so it differs only in case; the assertion makes sure it actually
    // changed.
    CImageSource otherCase = source;
    for (char& ch : otherCase.m_modulePath)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    ASSERT_NE(otherCase.m_modulePath, source.m_modulePath);
    EXPECT_EQ(1, LoadResource(editor, otherCase, 1, &result));
    EXPECT_EQ(0, result.m_code);
    // A path differing only in case is treated as another source, so the resource is read again
    // into a new list.
    EXPECT_NE(list, Formats(editor));

    CImageSource strange = source;
    // Kind 7 is not a supported resource type, so the load fails with code 1 and the placeholder
    // is shown.
    strange.m_kind = 7;
    EXPECT_EQ(0, LoadResource(editor, strange, 1, &result));
    EXPECT_EQ(1, result.m_code);
    EXPECT_EQ("Could not load the resource! Unsupported resource type!", result.m_message);
    ExpectPlaceholder(editor, "unknown kind");

    CImageSource missing = source;
    missing.m_resourceName = "NO_SUCH_ICON";
    EXPECT_EQ(0, LoadResource(editor, missing, 1, &result));
    EXPECT_EQ(IMAGE_IO_RESOURCE_NOT_FOUND, result.m_code);
    ExpectPlaceholder(editor, "missing resource");
}

// An editor without a canvas refuses the requests with the memory messages and answers its defaults.
TEST_F(EditImageControlTest, EditorWithoutCanvasRefusesRequests) {
    // The editor is built without a canvas, so every request below is answered without one.
    HWND editor = Editor(false);
    ASSERT_NE(editor, nullptr);
    CImageIoResult result;
    EXPECT_EQ(0, Load(editor, TestDataPath("image/files/pillow-24bit.bmp"), 1, &result));
    EXPECT_EQ(1, result.m_code);
    EXPECT_EQ("A memory error occurred when loading the file!", result.m_message);
    CImageSource source;
    EXPECT_EQ(0, LoadResource(editor, source, 1, &result));
    EXPECT_EQ("A memory error occurred when loading the resource!", result.m_message);
    // The result is reset so the code check cannot pass on the value left by the earlier load.
    result = CImageIoResult();
    EXPECT_EQ(0, SendMessageA(editor, XEIM_SAVE, reinterpret_cast<WPARAM>(&result), 0));
    EXPECT_EQ(1, result.m_code);
    EXPECT_EQ("A memory error occurred when saving!", result.m_message);
    // A save with no result pointer still fails cleanly with 0.
    EXPECT_EQ(0, SendMessageA(editor, XEIM_SAVE, 0, 0));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_HASCANVAS, 0, 0));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_GETZOOM, 0, 0));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_SELECTFORMAT, 0, 1));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_PRINT, 0, 0));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_CANSHOWTHUMBNAILS, 0, 0));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_SHOWTHUMBNAILS, 0, 1));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_NEWFROMBITMAP, 0, 0));
}

// New images from formats keep the same image object and its path; bad lists change nothing.
TEST_F(EditImageControlTest, NewImageFromFormats) {
    HWND editor = Editor();
    CImageIoResult result;
    ASSERT_EQ(1, Load(editor, TestDataPath("image/files/pillow-24bit.bmp"), 1, &result));
    const ImageFormatList* list = Formats(editor);
    FormatPtr a(MakeFormat(16, 16, 4, true));
    FormatPtr b(MakeFormat(24, 24, 32, true));

    ImageFormatList two{a.get(), b.get()};
    EXPECT_EQ(1, SendMessageA(editor, XEIM_NEWFROMFORMATS, IMAGE_KIND_ICON, reinterpret_cast<LPARAM>(&two)));
    EXPECT_EQ(list, Formats(editor));
    EXPECT_EQ(2, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
    EXPECT_EQ(IMAGE_KIND_ICON, SendMessageA(editor, XEIM_GETIMAGETYPE, 0, 0));
    ExpectSameDib(a.get(), Shown(editor), "first of two");
    // The editor keeps copies, not the caller's pointers, so a and b remain the test's own.
    EXPECT_NE(a.get(), (*list)[0]); // copied

    ImageFormatList empty;
    // An empty list and a list with a null entry are both refused, and the icon with two formats
    // stays as it was.
    EXPECT_EQ(0, SendMessageA(editor, XEIM_NEWFROMFORMATS, IMAGE_KIND_BITMAP, reinterpret_cast<LPARAM>(&empty)));
    ImageFormatList holed{b.get(), nullptr};
    EXPECT_EQ(0, SendMessageA(editor, XEIM_NEWFROMFORMATS, IMAGE_KIND_BITMAP, reinterpret_cast<LPARAM>(&holed)));
    EXPECT_EQ(2, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
    EXPECT_EQ(IMAGE_KIND_ICON, SendMessageA(editor, XEIM_GETIMAGETYPE, 0, 0));
    ExpectSameDib(a.get(), Shown(editor), "after refused lists");

    // The editor's own list as the source: its formats are copied before they go.
    ImageFormatList own = *list;
    EXPECT_EQ(1, SendMessageA(editor, XEIM_NEWFROMFORMATS, IMAGE_KIND_CURSOR, reinterpret_cast<LPARAM>(&own)));
    EXPECT_EQ(2, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
    ExpectSameDib(b.get(), (*Formats(editor))[1], "own list");

    EXPECT_EQ(1, SendMessageA(editor, XEIM_NEWFROMFORMAT, IMAGE_KIND_BITMAP, reinterpret_cast<LPARAM>(b.get())));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
    EXPECT_EQ(IMAGE_KIND_BITMAP, SendMessageA(editor, XEIM_GETIMAGETYPE, 0, 0));
    // A null format is refused with 0.
    EXPECT_EQ(0, SendMessageA(editor, XEIM_NEWFROMFORMAT, IMAGE_KIND_BITMAP, 0));
}

// A bitmap handle becomes a new 24-bit bitmap image of its pixels; the handle stays the caller's.
TEST_F(EditImageControlTest, NewImageFromBitmap) {
    HWND editor = Editor();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 5;
    // A negative height makes the DIB top-down, so pixels[0] is pixel (0, 0) and pixels[1] is (1,
    // 0).
    info.bmiHeader.biHeight = -3;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 15; ++i)
        pixels[i] = i % 2 ? 0xFF0000 : 0x00FF00;
    EXPECT_EQ(1, SendMessageA(editor, XEIM_NEWFROMBITMAP, 0, reinterpret_cast<LPARAM>(bitmap)));
    EXPECT_EQ(IMAGE_KIND_BITMAP, SendMessageA(editor, XEIM_GETIMAGETYPE, 0, 0));
    const auto* format = reinterpret_cast<const CImageFormat*>(SendMessageA(editor, XEIM_GETIMAGE, 1, 0));
    ASSERT_TRUE(format && format->m_header);
    EXPECT_EQ(5, format->m_width);
    EXPECT_EQ(3, format->m_height);
    EXPECT_EQ(24, format->m_bitCount);
    EXPECT_EQ(0x00FF00u, RgbAt(format, 0, 0));
    EXPECT_EQ(0xFF0000u, RgbAt(format, 1, 0));
    // The handle is still a bitmap after the call, so the editor did not delete it; the test frees
    // it itself.
    EXPECT_EQ(OBJ_BITMAP, static_cast<int>(GetObjectType(bitmap)));
    DeleteObject(bitmap);
}

// Saving writes a modified image (it reads back the same) and succeeds without writing an unmodified one.
TEST_F(EditImageControlTest, SaveWritesOnlyModifiedImages) {
    const std::string path = TestTempPath("saved.ico");
    const std::string original = ReadBytes(TestDataPath("image/files/pillow-8bit.ico"));
    ASSERT_FALSE(original.empty());
    WriteBytes(path, original);
    HWND editor = Editor();
    CImageIoResult result;
    ASSERT_EQ(1, Load(editor, path, 1, &result));
    // The test skips when the editor reports that it cannot save.
    if (!SendMessageA(editor, XEIM_CANSAVE, 0, 0))
        GTEST_SKIP() << "the canvas does not save yet";
    ImageFormatList loaded;
    // Deep copies of the loaded formats serve as the reference, independent of the editor's own
    // list.
    for (const CImageFormat* format : *Formats(editor))
        loaded.push_back(new CImageFormat(*format));

    // Overwriting the file with a marker shows whether the unmodified save writes anything.
    WriteBytes(path, "stand-in");
    result = CImageIoResult();
    EXPECT_NE(0, SendMessageA(editor, XEIM_SAVE, reinterpret_cast<WPARAM>(&result), 0)) << result.m_message;
    EXPECT_EQ(0, result.m_code);
    EXPECT_EQ("stand-in", ReadBytes(path)); // not written

    // Once marked modified, the save must write the file, clear the modified flag and read back
    // format by format equal to the copies.
    SendMessageA(editor, XEIM_SETMODIFIED, 0, 1);
    EXPECT_NE(0, SendMessageA(editor, XEIM_SAVE, reinterpret_cast<WPARAM>(&result), 0)) << result.m_message;
    EXPECT_EQ(0, result.m_code);
    EXPECT_EQ(0, SendMessageA(editor, XEIM_ISMODIFIED, 0, 0));
    ImageFormatList reread;
    ASSERT_TRUE(LoadImageFile(path, &reread, &result)) << result.m_message;
    ASSERT_EQ(loaded.size(), reread.size());
    for (size_t i = 0; i < loaded.size(); ++i)
        ExpectSameDib(loaded[i], reread[i], "read back");
    for (CImageFormat* format : loaded)
        delete format;
    for (CImageFormat* format : reread)
        delete format;
}

// Canvas notifications reach the parent as the editor's codes, with the sender each code names; others
// only from the editor's own canvas.
TEST_F(EditImageControlTest, CanvasNotificationsReachTheParent) {
    HWND editor = Editor();
    HWND canvas = CanvasOf(editor);
    ASSERT_NE(canvas, nullptr);
    // parentCode 0 means the code must not reach the parent; fromEditor picks which window the
    // parent must see as the sender.
    struct Case {
        int canvasCode;
        int parentCode; // 0: none
        bool fromEditor;
    };
    const Case cases[] = {
        {XIMN_SIZECHANGED, XEIMN_SIZECHANGED, false},
        {XIMN_PIXELSCHANGED, XEIMN_PIXELSCHANGED, false},
        {XIMN_CANVASRESIZED, XEIMN_CANVASRESIZED, false},
        {XIMN_UNDOSTEP, 0, false},
        {XIMN_PASTEASK1, XEIMN_PASTEASK1, true},
        {XIMN_PASTEASK2, XEIMN_PASTEASK2, true},
        {XIMN_ASK2, XEIMN_ASK2, true},
        {XIMN_ZOOMCHANGED, XIMN_ZOOMCHANGED, false},
        {XIMN_HOTSPOTCHANGED, XIMN_HOTSPOTCHANGED, false},
        {XIMN_CURSORPIXEL, XIMN_CURSORPIXEL, false},
        {XIMN_SELECTION, XIMN_SELECTION, false},
        {XIMN_TOOLCHANGED, XIMN_TOOLCHANGED, false},
        {XIMN_ROTATEREFUSED, XIMN_ROTATEREFUSED, false},
    };
    for (const Case& c : cases) {
        // The recorder is cleared before each code, so every report counted belongs to that code
        // alone.
        testwin::ParentRecorder().reports.clear();
        NotifyParent(canvas, c.canvasCode); // as the canvas does: through its container
        const auto& reports = testwin::ParentRecorder().reports;
        if (c.parentCode == 0) {
            EXPECT_TRUE(reports.empty()) << c.canvasCode;
            continue;
        }
        ASSERT_EQ(1u, reports.size()) << c.canvasCode;
        EXPECT_EQ(c.parentCode, reports[0].code) << c.canvasCode;
        EXPECT_EQ(c.fromEditor ? editor : canvas, reports[0].from) << c.canvasCode;
    }

    // The same codes from any other window are not the canvas's.
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 4, 24, false)});
    HWND stranger = Canvas(&image);
    testwin::ParentRecorder().reports.clear();
    // Notifications from another canvas are answered with 1 but forwarded to nobody, as the empty
    // recorder shows.
    for (int code : {XIMN_PIXELSCHANGED, XIMN_SIZECHANGED, XIMN_PASTEASK1, XIMN_ZOOMCHANGED}) {
        NMHDR header{stranger, 400, static_cast<UINT>(code)};
        EXPECT_EQ(1, SendMessageA(editor, WM_NOTIFY, 400, reinterpret_cast<LPARAM>(&header)));
    }
    EXPECT_TRUE(testwin::ParentRecorder().reports.empty());
    // A WM_NOTIFY with no header is answered with 0.
    EXPECT_EQ(0, SendMessageA(editor, WM_NOTIFY, 0, 0));
}

// Zoom goes to the canvas and sets the container's scroll units; a refused zoom leaves them.
TEST_F(EditImageControlTest, ZoomFitsTheContainer) {
    HWND editor = Editor();
    CImageIoResult result;
    ASSERT_EQ(1, Load(editor, TestDataPath("image/files/pillow-24bit.bmp"), 1, &result));
    const CXEditImageControlData* data = GetEditImageControlData(editor);
    auto* container = AsContainerItem(GetControlItem(data->m_container));
    ASSERT_NE(container, nullptr);
    // Creation already fits the loaded bitmap with a scroll unit of 2.
    EXPECT_EQ(2, container->m_vScrollUnit); // fitted at creation
    EXPECT_EQ(1, SendMessageA(editor, XEIM_SETZOOM, 0, 4));
    EXPECT_EQ(4, SendMessageA(editor, XEIM_GETZOOM, 0, 0));
    EXPECT_EQ(4, container->m_vScrollUnit);
    EXPECT_EQ(4, container->m_hScrollUnit);
    RECT view{};
    GetContainerViewRect(data->m_container, &view, container->m_vBarShown != 0, container->m_hBarShown != 0);
    // The page step is the view in zoomed pixels minus one: a view 200 pixels high at zoom 4 gives
    // 200 / 4 - 1 = 49.
    EXPECT_EQ((view.bottom - view.top) / 4 - 1, container->m_vPageStep);
    EXPECT_EQ((view.right - view.left) / 4 - 1, container->m_hPageStep);
    // Zoom 0 is refused and the scroll units keep their zoom-4 values.
    EXPECT_EQ(0, SendMessageA(editor, XEIM_SETZOOM, 0, 0));
    EXPECT_EQ(4, container->m_vScrollUnit);
}

// The canvas brush is kept in the description and becomes the canvas's screen-colour brush.
TEST_F(EditImageControlTest, CanvasBrushReachesTheCanvas) {
    HWND editor = Editor();
    const LOGBRUSH green{BS_SOLID, RGB(0, 255, 0), 0};
    EXPECT_EQ(1, SendMessageA(editor, XEIM_SETCANVASBRUSH, 0, reinterpret_cast<LPARAM>(&green)));
    const auto* kept = reinterpret_cast<const LOGBRUSH*>(SendMessageA(editor, XEIM_GETCANVASBRUSH, 0, 0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(RGB(0, 255, 0), kept->lbColor);
    // The canvas's brush list must hold exactly one brush, the green one set on the editor.
    const auto* list = reinterpret_cast<const BrushSpecList*>(SendMessageA(CanvasOf(editor), XIM_GETBRUSHLIST, 0, 0));
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_EQ(RGB(0, 255, 0), (*list)[0]->GetColor());
    const LOGBRUSH blue{BS_SOLID, RGB(0, 0, 255), 0};
    EXPECT_EQ(1, SendMessageA(editor, XEIM_SETBACKBRUSH, 0, reinterpret_cast<LPARAM>(&blue)));
    EXPECT_EQ(RGB(0, 0, 255),
              reinterpret_cast<const LOGBRUSH*>(SendMessageA(editor, XEIM_GETBACKBRUSH, 0, 0))->lbColor);
    // A null brush is refused with 0.
    EXPECT_EQ(0, SendMessageA(editor, XEIM_SETCANVASBRUSH, 0, 0));
}

// Deleting formats: indexes in either order, never every format.
TEST_F(EditImageControlTest, DeletesFormatRanges) {
    HWND editor = Editor();
    ImageFormatList five;
    std::vector<FormatPtr> keep;
    for (int i = 0; i < 5; ++i) {
        // The five formats are 8 to 12 pixels wide, so width tells which ones survive.
        keep.emplace_back(MakeFormat(8 + i, 8, 24, true));
        five.push_back(keep.back().get());
    }
    ASSERT_EQ(1, SendMessageA(editor, XEIM_NEWFROMFORMATS, IMAGE_KIND_ICON, reinterpret_cast<LPARAM>(&five)));
    ASSERT_EQ(1, SendMessageA(editor, XEIM_SELECTFORMAT, 0, 5));
    // Both of these calls return 4 and, as the size check below shows, leave all five formats in
    // place.
    EXPECT_EQ(4, SendMessageA(editor, XEIM_DELETEFORMATS, 0, 4));
    EXPECT_EQ(4, SendMessageA(editor, XEIM_DELETEFORMATS, 3, 5));
    EXPECT_EQ(5, static_cast<int>(Formats(editor)->size()));
    EXPECT_EQ(1, SendMessageA(editor, XEIM_CANDELETEFORMAT, 0, 0));
    // The range given high end first, 2 down to 0, removes indexes 0 to 2 (widths 8, 9 and 10) and
    // leaves 11 and 12.
    EXPECT_EQ(0, SendMessageA(editor, XEIM_DELETEFORMATS, 2, 0));
    ASSERT_EQ(2, static_cast<int>(Formats(editor)->size()));
    EXPECT_EQ(11, (*Formats(editor))[0]->m_width);
    EXPECT_EQ(12, (*Formats(editor))[1]->m_width);
}

// A new description does not free the image that canvas and strip still show.
TEST_F(EditImageControlTest, NewDescriptionKeepsTheShownImageAlive) {
    HWND editor = Editor();
    CImageIoResult result;
    ASSERT_EQ(1, Load(editor, TestDataPath("image/files/icotool-depths.ico"), 1, &result));
    HWND canvas = CanvasOf(editor);
    const int count = static_cast<int>(SendMessageA(editor, XEIM_GETFORMATCOUNT, 0, 0));
    CXEditImageItem fresh;
    // A fresh description leaves the editor without a canvas, while the old canvas keeps its
    // image: same format count, a readable format, and a paint that must not touch freed memory.
    EXPECT_EQ(1, SendMessageA(editor, XEIM_SETITEM, 0, reinterpret_cast<LPARAM>(&fresh)));
    EXPECT_EQ(0, SendMessageA(editor, XEIM_HASCANVAS, 0, 0));
    EXPECT_EQ(count, SendMessageA(canvas, XIM_GETFORMATCOUNT, 0, 0));
    const auto* format = reinterpret_cast<const CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGE, 1, 0));
    ASSERT_TRUE(format && format->m_header);
    PaintToMemory(canvas);
}

// Loads, failures, new images and destruction leave no GDI object behind.
TEST_F(EditImageControlTest, LeavesNoGdiObjectsBehind) {
    // The editor is created and destroyed inside the inner block, so the tracker counts every GDI
    // object from creation to destruction.
    GdiTracker tracker;
    {
        HWND editor = Editor();
        CImageIoResult result;
        // The load results are not checked; only objects left behind, whether the load succeeded
        // or failed, matter here.
        Load(editor, TestDataPath("image/files/icotool-depths.ico"), 2, &result);
        Load(editor, TestDataPath("image/files/pillow-8bit.bmp"), 1, &result);
        Load(editor, TestTempPath("missing.cur"), 1, &result);
        PaintToMemory(CanvasOf(editor));
        FormatPtr format(MakeFormat(16, 16, 32, true));
        SendMessageA(editor, XEIM_NEWFROMFORMAT, IMAGE_KIND_ICON, reinterpret_cast<LPARAM>(format.get()));
        DestroyWindow(editor);
    }
    EXPECT_EQ("", tracker.Leaked());
}

} // namespace
