// test-screen: x24
#include "FormatPixels.h"

#include "../IconEntryWords.h"
#include "../TestUtil.h"
#include "../image/GdiTracker.h"
#include "image/ImageFileDispatch.h"

using namespace canvas;

namespace {

class FormatListTest : public CanvasTest {
  protected:
    // Square icon formats with masks, one per size, at 4 bits unless told otherwise.
    static CMultiImage Sizes(std::initializer_list<int> sizes, int bits = 4) {
        std::vector<CImageFormat*> formats;
        for (int size : sizes)
            formats.push_back(MakeFormat(size, size, bits, true));
        return MakeImage(IMAGE_KIND_ICON, formats);
    }
    // The current format's number counts from 1: Canvas(&image, 3) on sizes 8 to 16 shows the 12 x
    // 12 format.
    static int Number(HWND canvas) { return static_cast<int>(SendMessageA(canvas, XIM_GETFORMATNUMBER, 0, 0)); }
    static int Count(HWND canvas) { return static_cast<int>(SendMessageA(canvas, XIM_GETFORMATCOUNT, 0, 0)); }
    // Width of the format the canvas shows, the simplest way to tell which one is current.
    static int CurrentWidth(HWND canvas) { return Data(canvas)->m_format->m_width; }
    // The canvas's own image object; for a borrowed image it is the very object the owner passed.
    static CMultiImage* Edited(HWND canvas) { return GetEditedImage(Data(canvas)); }
};

TEST_F(FormatListTest, AddFormats) {
    CMultiImage image = Sizes({16});
    HWND canvas = Canvas(&image);
    EXPECT_EQ(1, SendMessageA(canvas, XIM_CANADDFORMAT, 0, 0));
    // With no format given the request answers 1, and by the count checked below it adds nothing.
    EXPECT_EQ(1, SendMessageA(canvas, XIM_ADDFORMAT, 0, 0));
    // A format without pixels gets blank ones: all transparent in an icon.
    CImageFormat blank;
    // Only width, height and depth are given; header and mask are left for the canvas to create.
    blank.m_width = 8;
    blank.m_height = 6;
    blank.m_bitCount = 8;
    testwin::ParentRecorder().reports.clear();
    // The add answers 0, makes the new format current as number 2 and reports the canvas's new
    // size.
    ASSERT_EQ(0, SendMessageA(canvas, XIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(&blank)));
    EXPECT_EQ(2, Count(canvas));
    EXPECT_EQ(2, Number(canvas));
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_CANVASRESIZED));
    const CImageFormat* added = Committed(canvas);
    ASSERT_TRUE(added && added->m_header && added->m_mask);
    // GetFormat counts from 0, so index 1 is the added format; the committed pointer is the
    // image's own format.
    EXPECT_EQ(Edited(canvas)->GetFormat(1), added);
    // All 48 pixels of the blank 8 x 6 format must have their mask bit set.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(MaskSet(added, x, y)) << Where(x, y);
    EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
    // One of that size and depth exists: it is selected.
    FormatPtr same(MakeFormat(16, 16, 4, true));
    // Answers 2; the count stays 2 and number 1 is current again.
    EXPECT_EQ(2, SendMessageA(canvas, XIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(same.get())));
    EXPECT_EQ(1, Number(canvas));
    EXPECT_EQ(2, Count(canvas));

    CMultiImage bitmap = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(4, 4, 24, false)});
    HWND other = Canvas(&bitmap);
    // A bitmap can take no second format: asked anyway, it answers 6 and keeps its single format.
    EXPECT_EQ(0, SendMessageA(other, XIM_CANADDFORMAT, 0, 0));
    EXPECT_EQ(6, SendMessageA(other, XIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(same.get())));
    EXPECT_EQ(1, Count(other));
}

TEST_F(FormatListTest, DeleteFormatsKeepsTheRightFormatCurrent) {
    CMultiImage image = Sizes({8, 10, 12, 14, 16});
    // The third of five, 12 x 12, is current.
    HWND canvas = Canvas(&image, 3);
    ASSERT_EQ(12, CurrentWidth(canvas));
    EXPECT_EQ(1, SendMessageA(canvas, XIM_CANDELETEFORMAT, 0, 0));
    // Formats before the current one: the same format stays, under a smaller number.
    ASSERT_EQ(0, SendMessageA(canvas, XIM_DELETEFORMATS, 1, 0));
    EXPECT_EQ(1, Number(canvas));
    EXPECT_EQ(12, CurrentWidth(canvas));
    // The current one: the one that followed it.
    ASSERT_EQ(0, SendMessageA(canvas, XIM_DELETECURRENTFORMAT, 0, 0));
    EXPECT_EQ(14, CurrentWidth(canvas));
    EXPECT_EQ(1, Number(canvas));
    // Out of range, or every format: refused, nothing changes.
    EXPECT_EQ(4, SendMessageA(canvas, XIM_DELETEFORMATS, 0, 5));
    // (1, 0) would now take both formats that are left.
    EXPECT_EQ(4, SendMessageA(canvas, XIM_DELETEFORMATS, 1, 0));
    EXPECT_EQ(2, Count(canvas));
    // (1, 1) removes only the 16 x 16 format behind the current one.
    ASSERT_EQ(0, SendMessageA(canvas, XIM_DELETEFORMATS, 1, 1));
    EXPECT_EQ(14, CurrentWidth(canvas));
    EXPECT_EQ(1, Count(canvas));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANDELETEFORMAT, 0, 0));
    // The last remaining format cannot go: deleting the current one answers 3.
    EXPECT_EQ(3, SendMessageA(canvas, XIM_DELETECURRENTFORMAT, 0, 0));

    // The last format deleted: the new last one is current.
    CMultiImage three = Sizes({8, 10, 12});
    // The third of three, the last, is current.
    canvas = Canvas(&three, 3);
    ASSERT_EQ(0, SendMessageA(canvas, XIM_DELETECURRENTFORMAT, 0, 0));
    EXPECT_EQ(2, Number(canvas));
    EXPECT_EQ(10, CurrentWidth(canvas));
}

// A canvas that borrows its image follows deletions its owner made, and removes nothing itself.
TEST_F(FormatListTest, BorrowedImageFollowsItsOwner) {
    CMultiImage image = Sizes({8, 10, 12});
    CXImageItem item;
    // SetImage gets the test's own image with false as its second argument; the canvas then edits
    // that object, as the pointer check shows.
    item.SetImage(&image, false);
    item.m_formatNumber = 3;
    const RECT place{0, 0, 0, 0};
    HWND canvas = Create(&item, &place);
    ASSERT_EQ(&image, Edited(canvas));
    // The owner removes format 0 itself; the delete message then only tells the canvas, which
    // removes nothing more, since the count is 2, not 1.
    image.RemoveFormats(0, 0);
    ASSERT_EQ(0, SendMessageA(canvas, XIM_DELETEFORMATS, 0, 0));
    EXPECT_EQ(2, Count(canvas));
    EXPECT_EQ(2, Number(canvas));
    // The 12 x 12 format is still shown, under its new number 2.
    EXPECT_EQ(12, CurrentWidth(canvas));
    // The owner removes index 1, the shown format; as it was the last, the canvas moves to number
    // 1, the 10 x 10 before it.
    image.RemoveFormats(1, 1);
    ASSERT_EQ(0, SendMessageA(canvas, XIM_DELETECURRENTFORMAT, 0, 0));
    EXPECT_EQ(1, Number(canvas));
    EXPECT_EQ(10, CurrentWidth(canvas));
    EXPECT_EQ(1, SendMessageA(canvas, XIM_CANDELETEFORMAT, 0, 0)); // the owner decides
}

// Moving and swapping keep the shown format current and repaint nothing.
TEST_F(FormatListTest, MoveAndSwapFollowTheCurrentFormat) {
    CMultiImage image = Sizes({8, 10, 12});
    HWND canvas = Canvas(&image);
    // The shown format's pointer identifies it whatever number it gets.
    const CImageFormat* shown = Data(canvas)->m_format;
    // wParam 1 is refused for the first format and wParam 0 accepted; at the end, with the shown
    // format last, wParam 0 is refused too.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANMOVEFORMAT, 1, 0));
    EXPECT_EQ(1, SendMessageA(canvas, XIM_CANMOVEFORMAT, 0, 0));
    // Moving the first format places it second: the 10 x 10 takes index 0 and the number becomes
    // 2.
    SendMessageA(canvas, XIM_MOVEFORMAT, 0, 0);
    EXPECT_EQ(2, Number(canvas));
    EXPECT_EQ(shown, Edited(canvas)->GetFormat(1));
    EXPECT_EQ(10, Edited(canvas)->GetFormat(0)->m_width);
    // Marks the window as painted, so any repaint the swaps asked for would show up in
    // GetUpdateRect below.
    ValidateRect(canvas, nullptr);
    // Swapping indexes 1 and 2 moves the shown format to index 2, and the number goes with it to
    // 3.
    SendMessageA(canvas, XIM_SWAPFORMATS, 1, 2);
    EXPECT_EQ(3, Number(canvas));
    EXPECT_EQ(shown, Edited(canvas)->GetFormat(2));
    // A swap of two other formats leaves the number on the shown format.
    SendMessageA(canvas, XIM_SWAPFORMATS, 0, 1);
    EXPECT_EQ(3, Number(canvas));
    EXPECT_EQ(shown, Data(canvas)->m_format);
    RECT dirty;
    // No part of the window waits for a repaint after the swaps.
    EXPECT_FALSE(GetUpdateRect(canvas, &dirty, FALSE));
    // Indexes count from 0: with three formats 2 is valid and 3 is not.
    EXPECT_EQ(1, SendMessageA(canvas, XIM_AREFORMATINDEXESVALID, 0, 2));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_AREFORMATINDEXESVALID, 0, 3));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANMOVEFORMAT, 0, 0));
}

TEST_F(FormatListTest, SetFormatImageAndCopies) {
    CMultiImage image = MakeImage(IMAGE_KIND_BITMAP, {MakeFormat(6, 4, 24, false)});
    HWND canvas = Canvas(&image);
    // The 32-bit copy is a new format that the caller frees, here through FormatPtr.
    FormatPtr copy(reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGECOPY32, 0, 0)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(32, copy->m_bitCount);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(0xFF000000u | RgbAt(Data(canvas)->m_format, x, y), GetPixel32(copy.get(), x, y));
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    FormatPtr bigger(MakeFormat(9, 7, 24, false));
    testwin::ParentRecorder().reports.clear();
    // Replacing the pixels with a 9 x 7 format answers 1, reports the new canvas size and leaves
    // the undo list at one entry.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETFORMATIMAGE, 0, reinterpret_cast<LPARAM>(bigger.get())));
    EXPECT_EQ(1, testwin::ParentRecorder().Count(XIMN_CANVASRESIZED));
    EXPECT_EQ(1u, Data(canvas)->m_undo.size());
    RECT client;
    GetClientRect(canvas, &client);
    // The client area is 9 pixels wide, one per image pixel.
    EXPECT_EQ(9, client.right);
    ExpectSameDib(bigger.get(), Committed(canvas), "replaced");

    CMultiImage icon = MakeImage(IMAGE_KIND_ICON, {MakeFormat(5, 3, 32, true)});
    // A 32-bit icon shown on screen colour RGB(10, 20, 30).
    canvas = Canvas(&icon, 1, RGB(10, 20, 30));
    copy.reset(reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGECOPY32, 0, 0)));
    ASSERT_TRUE(copy);
    const uint32_t flat = GetPixel32(Data(canvas)->m_composited, 0, 0); // transparent: the screen colour
    EXPECT_EQ(flat, GetPixel32(copy.get(), 0, 0));
}

// Saving writes only a modified image, reports bad names and failed writes, and the file reads back.
TEST_F(FormatListTest, SaveAndSaveAs) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 6, 4, true), MakeFormat(5, 7, 32, true)});
    HWND canvas = Canvas(&image);
    CImageIoResult result;
    // Without a result structure the save answers 0.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SAVE, 0, 0));
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANSAVE, 0, 0)); // no path yet
    // With no path the save fails with code 11 and this message.
    ASSERT_EQ(0, SendMessageA(canvas, XIM_SAVE, reinterpret_cast<WPARAM>(&result), 0));
    EXPECT_EQ(11, result.m_code);
    EXPECT_EQ("Cannot save the image!", result.m_message);
    // A name of two spaces is rejected with code 6.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>("  ")));
    EXPECT_EQ(6, result.m_code);
    EXPECT_EQ("Could not save the file! Invalid file name!", result.m_message);

    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
    // One red pencil dot at (2, 3) marks the image modified.
    Drag(canvas, {{2, 3}});
    const std::string missing = TestTempPath("no-such-folder\\a.ico");
    // The missing folder makes the write fail: a non-zero code, and the image still counts as
    // modified.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result),
                              reinterpret_cast<LPARAM>(missing.c_str())));
    EXPECT_NE(0, result.m_code);
    EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));

    const std::string path = TestTempPath("saved.ico");
    // A successful save stores the path, clears the modified flag and makes XIM_SAVE possible.
    ASSERT_EQ(
        1, SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(path.c_str())));
    EXPECT_EQ(path, Edited(canvas)->m_path);
    EXPECT_EQ(0, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
    EXPECT_EQ(1, SendMessageA(canvas, XIM_CANSAVE, 0, 0));
    ImageFormatList read;
    CImageIoResult readResult;
    // The file is read back into new formats, which the test deletes itself.
    ASSERT_TRUE(LoadImageFile(path, &read, &readResult)) << readResult.m_message;
    ASSERT_EQ(2u, read.size());
    // The red dot drawn before the save is in the file.
    EXPECT_EQ(0xFF0000u, ColorAt(read[0], 2, 3));
    ExpectSameDib(Edited(canvas)->GetFormat(0), read[0], "4 bits");
    // Transparent 32-bit pixels come back transparent (the file holds them as transparent white).
    const CImageFormat* deep = Edited(canvas)->GetFormat(1);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uint32_t want = GetPixel32(deep, x, y);
            // A pixel whose alpha is 0 must read back as 0 altogether; any other pixel must read
            // back exactly as it was.
            EXPECT_EQ(want >> 24 ? want : 0u, GetPixel32(read[1], x, y)) << Where(x, y);
            EXPECT_EQ(MaskSet(deep, x, y), MaskSet(read[1], x, y)) << Where(x, y);
        }
    }
    for (CImageFormat* format : read)
        delete format;

    // Not modified: nothing is written, even when the file is gone.
    DeleteFileA(path.c_str());
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SAVE, reinterpret_cast<WPARAM>(&result), 0));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    // A new dot marks the image modified again, so the next save writes the file afresh.
    Drag(canvas, {{3, 3}});
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SAVE, reinterpret_cast<WPARAM>(&result), 0));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    // Without a path, saving is impossible again.
    SendMessageA(canvas, XIM_CLEARFILEPATH, 0, 0);
    EXPECT_EQ(0, SendMessageA(canvas, XIM_CANSAVE, 0, 0));

    // An image of a module resource is written back there; a missing module is reported.
    CImageSource source;
    source.m_modulePath = TestTempPath("missing.dll");
    source.m_resourceId = 1;
    source.m_kind = IMAGE_KIND_ICON;
    source.m_readOnly = 0;
    // The image now names a module resource as where it is saved, which makes XIM_SAVE possible
    // again.
    ASSERT_TRUE(Edited(canvas)->SetSource(&source));
    EXPECT_EQ(1, SendMessageA(canvas, XIM_CANSAVE, 0, 0));
    // Reset so that the code checked below comes from this save alone.
    result = CImageIoResult();
    Drag(canvas, {{4, 3}});
    // The dot marks the image modified; the write to the missing module fails with a non-zero code
    // and the image stays modified.
    EXPECT_EQ(0, SendMessageA(canvas, XIM_SAVE, reinterpret_cast<WPARAM>(&result), 0));
    EXPECT_NE(0, result.m_code);
    EXPECT_EQ(1, SendMessageA(canvas, XIM_ISMODIFIED, 0, 0));
}

// A brush footprint shown under the pointer while saving stays out of the file.
TEST_F(FormatListTest, SaveLeavesTheHoverPreviewOut) {
    for (int bits : {4, 32}) {
        FormatPtr original(MakeFormat(8, 6, bits, true));
        CMultiImage image = MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get())});
        HWND canvas = Canvas(&image);
        // The brush tool draws its footprint into the image plane on a plain mouse move.
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_BRUSH);
        SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
        Mouse(canvas, WM_MOUSEMOVE, 2, 2, 0);
        ASSERT_EQ(RGB(255, 0, 0), GetPixel(Data(canvas)->m_imagePlane.dc, 2, 2));
        // The flag is set directly, so the save runs while the footprint is on the plane.
        Data(canvas)->m_modified = 1;
        const std::string path = TestTempPath(bits == 4 ? "hover4.ico" : "hover32.ico");
        CImageIoResult result;
        ASSERT_EQ(1, SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result),
                                  reinterpret_cast<LPARAM>(path.c_str())));
        ImageFormatList read;
        ASSERT_TRUE(LoadImageFile(path, &read, &result));
        // At (2, 2) the file holds the original colour, not the red footprint; 4-bit pixels are
        // compared as palette colours, 32-bit ones as RGB.
        EXPECT_EQ(bits == 4 ? ColorAt(original.get(), 2, 2) : RgbAt(original.get(), 2, 2), ColorAt(read[0], 2, 2))
            << bits;
        EXPECT_EQ(MaskSet(original.get(), 2, 2), MaskSet(read[0], 2, 2)) << bits;
        for (CImageFormat* format : read)
            delete format;
        DestroyWindow(canvas);
    }
}

// Every path that commits the planes leaves a footprint shown under the pointer out of the format.
TEST_F(FormatListTest, CommitsLeaveTheHoverPreviewOut) {
    struct Path {
        const char* name;
        void (*run)(HWND canvas);
    };
    // Four ways to commit: reading the image with commit, selecting the second format, adding a 16
    // x 16 format, and taking a 32-bit copy that is deleted at once.
    const Path paths[] = {
        {"get image with commit", [](HWND canvas) { SendMessageA(canvas, XIM_GETIMAGE, 1, 0); }},
        {"select another format", [](HWND canvas) { SendMessageA(canvas, XIM_SELECTFORMAT, 0, 2); }},
        {"add a format",
         [](HWND canvas) {
             FormatPtr added(MakeFormat(16, 16, 4, true));
             SendMessageA(canvas, XIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(added.get()));
         }},
        {"copy of the image", [](HWND canvas) { delete reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGECOPY32, 0, 0)); }},
    };
    // 2 depths, 3 hover tools and 4 paths: 24 canvases, each built from a fresh original.
    for (int bits : {4, 32}) {
        for (int tool : {TOOL_BRUSH, TOOL_ERASER, TOOL_COLOR_REPLACER}) {
            for (const Path& path : paths) {
                const std::string what = std::to_string(bits) + " tool " + std::to_string(tool) + " " + path.name;
                FormatPtr original(MakeFormat(8, 6, bits, true));
                CMultiImage image =
                    MakeImage(IMAGE_KIND_ICON, {DuplicateImageFormat(original.get()), MakeFormat(10, 10, bits, true)});
                HWND canvas = Canvas(&image);
                SendMessageA(canvas, XIM_SETTOOL, 0, tool);
                SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0),
                           CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
                // The footprint appears on the planes at (2, 2).
                Mouse(canvas, WM_MOUSEMOVE, 2, 2, 0);
                Data(canvas)->m_planesDirty = 1; // as after an earlier stroke
                path.run(canvas);
                // An empty pixel set with an empty extra check: the first format must match the
                // original at every pixel.
                ExpectOnly(
                    original.get(), Edited(canvas)->GetFormat(0), PixelSet(), [](int, int) {}, what);
                DestroyWindow(canvas);
            }
        }
    }
}

// A format whose colour table holds only the given colours, fewer than its depth allows; its pixels cycle
// through them and, with a mask, are all opaque.
CImageFormat* ShortTableFormat(int width, int height, int bits, const std::vector<COLORREF>& colors, bool withMask) {
    // The full-depth format is only a template: biClrUsed is cut to the colour count before
    // CreateImageFormatLike builds the new format from it, and FormatPtr frees it on return.
    FormatPtr full(CreateImageFormat(width, height, bits, withMask));
    full->m_header->biClrUsed = static_cast<DWORD>(colors.size());
    CImageFormat* format = CreateImageFormatLike(full.get(), withMask, width, height, true);
    // The colour table starts biSize bytes into the header; each entry takes 4 bytes in blue,
    // green, red order, and the fourth byte is left alone.
    BYTE* table = reinterpret_cast<BYTE*>(format->m_header) + format->m_header->biSize;
    for (size_t i = 0; i < colors.size(); ++i) {
        table[4 * i] = GetBValue(colors[i]);
        table[4 * i + 1] = GetGValue(colors[i]);
        table[4 * i + 2] = GetRValue(colors[i]);
    }
    const RasterRows rows = GetColorRows(format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            SetPackedPixel(rows.Row(y), x, bits, static_cast<int>((x + y) % colors.size()));
    }
    return format;
}

// Images whose colour table is shorter than their depth allows (none of them holds black): an edit with a
// colour of the table keeps the table's length; black (past the table) and, in icons, transparent and
// inverse pixels make the table written grow to hold them. Every index written lies inside the table
// written, and every pixel read back through that table has the colour the canvas showed.
TEST_F(FormatListTest, ShortColourTablesHoldEveryIndexWritten) {
    const std::vector<COLORREF> fixtureColors = {RGB(0x33, 0x11, 0x40), RGB(0x66, 0x22, 0x40), RGB(0x99, 0x33, 0x40),
                                                 RGB(0xCC, 0x44, 0x40), RGB(0xFF, 0x55, 0x40)};
    // 1 bit gets white only, 4 bits the first 3 fixture colours, 8 bits all 5.
    const auto colorsFor = [&](int bits) {
        if (bits == 1)
            return std::vector<COLORREF>{RGB(255, 255, 255)};
        if (bits == 4)
            return std::vector<COLORREF>(fixtureColors.begin(), fixtureColors.begin() + 3);
        return fixtureColors;
    };
    // 2 kinds, 3 depths, and with or without colours past the table: 12 cases.
    for (int kind : {IMAGE_KIND_BITMAP, IMAGE_KIND_ICON}) {
        const bool icon = kind == IMAGE_KIND_ICON;
        for (int bits : {1, 4, 8}) {
            for (bool past : {false, true}) {
                const std::string what = std::string(icon ? "icon " : "bitmap ") + std::to_string(bits) + " bits, " +
                                         (past ? "past the table" : "inside the table");
                const std::vector<COLORREF> colors = colorsFor(bits);
                CMultiImage image = MakeImage(kind, {});
                if (!icon && bits == 8) {
                    // A file of ours whose pixels and table Pillow decoded: 3 x 2, 5 entries.
                    CImageIoResult loaded;
                    ASSERT_TRUE(LoadImageFile(TestDataPath("image/files/ours-8bit-short-table.bmp"), image.m_formats,
                                              &loaded))
                        << loaded.m_message;
                } else {
                    image.AppendFormat(ShortTableFormat(6, 4, bits, colors, icon));
                }
                // Before any edit the stored table must hold exactly the chosen colours, 5 for the
                // loaded bitmap.
                const int stored = GetDibPaletteColors(image.GetFormat(0)->m_header);
                ASSERT_EQ(static_cast<int>(colors.size()), stored) << what;
                HWND canvas = Canvas(&image);
                SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
                // The primary brush takes the table's last colour, e.g. RGB(0x99, 0x33, 0x40) at 4
                // bits; the secondary is black, which no table holds.
                const COLORREF inside = colors[colors.size() - 1];
                SetBrushes(canvas, CBrushSpec(inside, BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
                // A primary dot at (0, 0) uses a colour of the table.
                Drag(canvas, {{0, 0}});
                if (past) {
                    // The second Drag argument paints (1, 0) black, as the check near the end of
                    // the case expects.
                    Drag(canvas, {{1, 0}}, true);
                    if (icon) {
                        SetTransparentAndInverseBrushes(canvas);
                        // (2, 1) and (0, 1) get the transparent and inverse brushes; both must be
                        // masked in the file.
                        Drag(canvas, {{2, 1}});
                        Drag(canvas, {{0, 1}}, true);
                    }
                }
                const std::string path = TestTempPath(icon ? "short-table.ico" : "short-table.bmp");
                CImageIoResult result;
                ASSERT_EQ(1, SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result),
                                          reinterpret_cast<LPARAM>(path.c_str())))
                    << what << ": " << result.m_message;
                ImageFormatList read;
                ASSERT_TRUE(LoadImageFile(path, &read, &result)) << what << ": " << result.m_message;
                ASSERT_EQ(1u, read.size()) << what;
                const CImageFormat* back = read[0];
                const int written = GetDibPaletteColors(back->m_header);
                if (past) {
                    // Colours past the table make it longer, but never beyond 2^bits entries;
                    // without them its length is kept.
                    EXPECT_GT(written, stored) << what;
                    EXPECT_LE(written, 1 << bits) << what;
                } else {
                    EXPECT_EQ(stored, written) << what;
                }
                ColorList table;
                GetDibColors(back->m_header, &table);
                const HDC shown = Data(canvas)->m_imagePlane.dc;
                const COLORREF screenColor = GetImageControlScreenColor(Data(canvas));
                const RasterRows rows = GetColorRows(back);
                for (int y = 0; y < back->m_height; ++y) {
                    for (int x = 0; x < back->m_width; ++x) {
                        const int index = GetPackedPixel(rows.Row(y), x, bits);
                        // Every index must lie inside the table written; an index past it is
                        // skipped so that table.at cannot throw.
                        EXPECT_LT(index, written) << what << " at " << Where(x, y);
                        if (index >= written)
                            continue;
                        const COLORREF color = table.at(static_cast<size_t>(index));
                        const COLORREF onCanvas = GetPixel(shown, x, y);
                        // Opaque pixels must have the colour the canvas shows; a masked pixel that
                        // shows the screen colour is transparent and must be stored black, and any
                        // other masked pixel is inverse and must not be black.
                        if (!MaskSet(back, x, y)) {
                            EXPECT_EQ(onCanvas, color) << what << " at " << Where(x, y);
                        } else if (onCanvas == screenColor) {
                            EXPECT_EQ(RGB(0, 0, 0), color) << what << ": transparent at " << Where(x, y);
                        } else {
                            EXPECT_NE(RGB(0, 0, 0), color) << what << ": inverse at " << Where(x, y);
                        }
                    }
                }
                if (past && icon) {
                    EXPECT_TRUE(MaskSet(back, 2, 1)) << what;
                    EXPECT_TRUE(MaskSet(back, 0, 1)) << what;
                }
                EXPECT_EQ(Rgb(inside), ColorAt(back, 0, 0)) << what;
                // Checked only when the index is inside the table, since an index outside it has
                // already failed above.
                if (past && GetPackedPixel(rows.Row(0), 1, bits) < written) {
                    EXPECT_EQ(0u, ColorAt(back, 1, 0)) << what;
                }
                for (CImageFormat* format : read)
                    delete format;
                DestroyWindow(canvas);
            }
        }
    }
}

// List changes, copies and saving free every GDI object and DC they made.
TEST_F(FormatListTest, ListAndSaveLeaveNoGdiObjects) {
    GdiTracker tracker;
    {
        // Two icon formats with the pencil current, then each list and save operation once: a
        // blank 6 x 6 32-bit add, a move, a copy freed at once, a pixel replacement, a deletion
        // and a save.
        CMultiImage image = Sizes({8, 10});
        HWND canvas = Canvas(&image);
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
        CImageFormat blank;
        blank.m_width = 6;
        blank.m_height = 6;
        blank.m_bitCount = 32;
        SendMessageA(canvas, XIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(&blank));
        SendMessageA(canvas, XIM_MOVEFORMAT, 1, 0);
        delete reinterpret_cast<CImageFormat*>(SendMessageA(canvas, XIM_GETIMAGECOPY32, 0, 0));
        FormatPtr other(MakeFormat(5, 5, 8, true));
        SendMessageA(canvas, XIM_SETFORMATIMAGE, 0, reinterpret_cast<LPARAM>(other.get()));
        SendMessageA(canvas, XIM_DELETEFORMATS, 0, 0);
        const std::string path = TestTempPath("tracked.ico");
        CImageIoResult result;
        SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(path.c_str()));
        DestroyWindow(canvas);
    }
    EXPECT_EQ("", tracker.Leaked());
}

// Written as the other kind, an icon becomes a cursor with hot spot 0,0 and a cursor an icon with planes 1
// and each format's bit count: in the file, in the canvas and in what the next save writes.
TEST_F(FormatListTest, SavedAsTheOtherKindTheImageBecomesThatKind) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(8, 6, 4, true), MakeFormat(5, 7, 32, true)});
    // The hot-spot fields are set as an icon's entry words: planes 1 with bit count 4 for the
    // first format, planes 1 with bit count 32 for the second.
    image.GetFormat(0)->m_hotSpotX = 1;
    image.GetFormat(0)->m_hotSpotY = 4;
    image.GetFormat(1)->m_hotSpotX = 1;
    image.GetFormat(1)->m_hotSpotY = 32;
    HWND canvas = Canvas(&image);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
    // The image type (1 for icon, 2 for cursor in the expected values), then each format's two
    // hot-spot fields.
    const auto memoryWords = [&canvas] {
        std::vector<int> out{static_cast<int>(SendMessageA(canvas, XIM_GETIMAGETYPE, 0, 0))};
        for (int i = 0; i < Count(canvas); ++i) {
            out.push_back(Edited(canvas)->GetFormat(i)->m_hotSpotX);
            out.push_back(Edited(canvas)->GetFormat(i)->m_hotSpotY);
        }
        return out;
    };
    CImageIoResult result;
    // A failed write changes nothing.
    const std::string missing = TestTempPath("no-such-folder\\a.cur");
    // A write into a missing folder fails and leaves the type and fields as they were.
    ASSERT_EQ(0, SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result),
                              reinterpret_cast<LPARAM>(missing.c_str())));
    EXPECT_EQ((std::vector<int>{1, 1, 4, 1, 32}), memoryWords());

    const struct {
        const char* file;
        POINT hotSpot; // set on the first format before the save, when the image is a cursor
        std::vector<int> words;
        bool hotSpotShown;
    } cases[] = {{"kinds.cur", {0, 0}, {2, 0, 0, 0, 0}, true},
                 {"kinds.ico", {3, 2}, {1, 1, 4, 1, 32}, false},
                 {"kinds-again.cur", {0, 0}, {2, 0, 0, 0, 0}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // In the .ico case {3, 2} is sent to what is then a cursor, yet the icon save replaces it
        // with planes and bit counts.
        SendMessageA(canvas, XIM_SETHOTSPOT, 0, reinterpret_cast<LPARAM>(&c.hotSpot));
        // The hot-spot tool (a cursor's only) waits for a click; it goes when the image stops being a cursor.
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_HOT_SPOT);
        const std::string path = TestTempPath(c.file);
        testwin::ParentRecorder().reports.clear();
        ASSERT_EQ(1, SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result),
                                  reinterpret_cast<LPARAM>(path.c_str())))
            << result.m_message;
        EXPECT_EQ(c.words, IconEntryWords(path));
        EXPECT_EQ(c.words, memoryWords());
        // Whichever kind the image had, the pencil is current after the save.
        EXPECT_EQ(TOOL_PENCIL, SendMessageA(canvas, XIM_GETTOOL, 0, 0));
        // The parent learns of the hot spot a cursor now has.
        POINT hotSpot{-1, -1};
        // A hot spot is answered only while the image is a cursor, and then it is 0, 0, with one
        // XIMN_HOTSPOTCHANGED to the parent.
        EXPECT_EQ(c.hotSpotShown, SendMessageA(canvas, XIM_GETHOTSPOT, 0, reinterpret_cast<LPARAM>(&hotSpot)) != 0);
        EXPECT_EQ(c.hotSpotShown ? 1 : 0, testwin::ParentRecorder().Count(XIMN_HOTSPOTCHANGED));
        if (c.hotSpotShown) {
            EXPECT_EQ(0, hotSpot.x);
            EXPECT_EQ(0, hotSpot.y);
        }
        SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
        Drag(canvas, {{2, 3}});
        // A fresh dot and a plain save must write the same words again, so the new kind holds for
        // later saves.
        ASSERT_EQ(1, SendMessageA(canvas, XIM_SAVE, reinterpret_cast<WPARAM>(&result), 0)) << result.m_message;
        EXPECT_EQ(c.words, IconEntryWords(path));
        DeleteFileA(path.c_str());
    }
}

// Undoing a stroke on a 32-bit image leaves the hot spot (or an icon's words) as they are now.
TEST_F(FormatListTest, UndoLeavesTheHotSpot) {
    CMultiImage image = MakeImage(IMAGE_KIND_ICON, {MakeFormat(5, 7, 32, true)});
    // Planes 1 and bit count 32 in the fields, as an icon's entry words.
    image.GetFormat(0)->m_hotSpotX = 1;
    image.GetFormat(0)->m_hotSpotY = 32;
    HWND canvas = Canvas(&image);
    SendMessageA(canvas, XIM_SETTOOL, 0, TOOL_PENCIL);
    SetBrushes(canvas, CBrushSpec(RGB(255, 0, 0), BS_SOLID, 0), CBrushSpec(RGB(0, 0, 0), BS_SOLID, 0));
    Drag(canvas, {{1, 1}});
    const std::string path = TestTempPath("undo-kinds.cur");
    CImageIoResult result;
    // Saving as .cur turns the image into a cursor.
    ASSERT_EQ(
        1, SendMessageA(canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(path.c_str())))
        << result.m_message;
    const POINT spot{3, 4};
    // A new hot spot 3, 4 is set after that save and before the stroke that is undone.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SETHOTSPOT, 0, reinterpret_cast<LPARAM>(&spot)));
    Drag(canvas, {{2, 2}});
    // Undo takes back the stroke but not the hot spot.
    ASSERT_EQ(1, SendMessageA(canvas, XIM_UNDO, 0, 0));
    EXPECT_EQ(3, Edited(canvas)->GetFormat(0)->m_hotSpotX);
    EXPECT_EQ(4, Edited(canvas)->GetFormat(0)->m_hotSpotY);
    ASSERT_EQ(1, SendMessageA(canvas, XIM_SAVE, reinterpret_cast<WPARAM>(&result), 0)) << result.m_message;
    // Type 2 with hot spot 3, 4: the file is still a cursor.
    EXPECT_EQ((std::vector<int>{2, 3, 4}), IconEntryWords(path));
    DeleteFileA(path.c_str());
}

} // namespace
