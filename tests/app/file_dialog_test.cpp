/*
 * Tests the file dialog helpers and the image file stub by driving modal windows through
 * ModalDriver callbacks that type a name, press a button, or read a message box before closing it.
 * DefaultExtensionOf is checked with a table of filter lists and indexes. ShowFileDialog is run
 * with both values of its first flag, and the record returned by LastFileDialogRecord is inspected
 * afterward. ShowFileDialogHook is called directly on a hand-made window holding a combo box.
 * CImageFileStub tests load and save one path per extension and capture the warning shown for an
 * unknown one.
 */
#include "app/dialogs/FileDialog.h"
#include "app/ImageFileStub.h"

#include "tests/TestUtil.h"
#include "tests/app/ModalDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Description and pattern pairs, the list ending in an empty string.
const char kPaletteFilter[] = "Palette Files (*.pal)\0*.pal\0All Files (*.*)\0*.*\0";
// The second pattern holds two masks, and the test expects everything after the first "*." back,
// semicolon included.
const char kImageFilter[] = "Icons\0*.ico\0Pictures\0*.bmp;*.png\0\0";

TEST(FileDialogTest, DefaultExtensionComesFromTheChosenFilterEntry) {
    // The index counts description/pattern pairs from zero. An index past the last pair, a
    // negative index, a null filter, or a pattern without "*." each give null. For example, index
    // 1 of kImageFilter skips "Icons", "*.ico" and "Pictures" to reach "*.bmp;*.png".
    const struct {
        const char* filter;
        int index;
        const char* expected;
    } cases[] = {
        {kPaletteFilter, 0, "pal"},   {kPaletteFilter, 1, nullptr}, // "*.*" has none
        {kPaletteFilter, 2, nullptr}, {kPaletteFilter, -1, nullptr},  {nullptr, 0, nullptr},
        {kImageFilter, 0, "ico"},     {kImageFilter, 1, "bmp;*.png"}, {"Odd\0*\0", 0, nullptr},
    };
    for (const auto& c : cases) {
        const char* extension = DefaultExtensionOf(c.index, c.filter);
        // Null cases compare pointers, so an empty string returned instead of null would fail
        // them.
        if (!c.expected)
            EXPECT_EQ(nullptr, extension) << c.index;
        else
            EXPECT_STREQ(c.expected, extension) << c.index;
    }
}

TEST(FileDialogTest, ANameTypedWithoutExtensionGetsTheFiltersExtension) {
    char name[MAX_PATH];
    // The 'x' bytes behind the leading NUL let the callback see whether ShowFileDialog zeroed the
    // whole buffer and not only its first byte.
    memset(name, 'x', sizeof(name));
    name[0] = '\0';
    bool clearedBeforeOpening = false;
    const std::string typed = TestTempPath("swatches");
    ModalDriver driver({[&](HWND dialog) {
        clearedBeforeOpening = true;
        for (char c : name)
            clearedBeforeOpening = clearedBeforeOpening && c == '\0';
        // The name box of either dialog style.
        for (int id : {0x47C, 0x480})
            SetDlgItemTextA(dialog, id, typed.c_str());
        Press(dialog, IDOK);
    }});
    ASSERT_TRUE(ShowFileDialog(false, nullptr, name, kPaletteFilter, 0));
    EXPECT_TRUE(clearedBeforeOpening);
    // The typed name has no extension, so ".pal" from filter entry 0 is appended to it.
    EXPECT_STREQ((typed + ".pal").c_str(), name);
    const OPENFILENAMEA& record = LastFileDialogRecord();
    EXPECT_EQ(kFileDialogRecordSize, record.lStructSize);
    // The filter index 0 passed in is stored as 1, because the record counts filter entries from
    // one.
    EXPECT_EQ(1u, record.nFilterIndex);
    // The mask checks that hide-read-only and overwrite-prompt are set for this call and that the
    // hook flag is not.
    EXPECT_EQ(static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
              record.Flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLEHOOK));
}

TEST(FileDialogTest, CancelIsFalseAndANameFillingTheBufferIsCutToFit) {
    char name[MAX_PATH];
    memset(name, 'a', sizeof(name));
    ModalDriver driver({[&](HWND dialog) { Press(dialog, IDCANCEL); }});
    // Entry 1 is "*.*", so no default extension is set. The buffer holds MAX_PATH 'a' bytes with
    // no terminator and must come back with a NUL in its last byte.
    EXPECT_FALSE(ShowFileDialog(true, nullptr, name, kPaletteFilter, 1));
    EXPECT_EQ('\0', name[MAX_PATH - 1]);
    EXPECT_EQ(nullptr, LastFileDialogRecord().lpstrDefExt);
}

TEST(FileDialogTest, HookFollowsTheChosenFileType) {
    char name[MAX_PATH] = {};
    ModalDriver driver({[&](HWND dialog) { Press(dialog, IDCANCEL); }});
    // Showing and cancelling once leaves a record in LastFileDialogRecord, which the hook then
    // updates.
    ShowFileDialog(false, nullptr, name, kPaletteFilter, 0);
    // A stand-in for the dialog's file-type box.
    const HWND dialog = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HWND types = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 10, 50, dialog,
                                       reinterpret_cast<HMENU>(1136), nullptr, nullptr);
    ASSERT_NE(nullptr, types);
    SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Palette Files (*.pal)"));
    SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("All Files (*.*)"));
    const WPARAM change = MAKEWPARAM(1136, CBN_SELCHANGE);
    // WM_INITDIALOG returns TRUE. A selection change returns FALSE and rewrites lpstrDefExt from
    // the chosen entry: index 1 ("*.*") clears it and index 0 restores "pal".
    EXPECT_EQ(TRUE, ShowFileDialogHook(dialog, WM_INITDIALOG, 0, 0));
    SendMessageA(types, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(FALSE, ShowFileDialogHook(dialog, WM_COMMAND, change, reinterpret_cast<LPARAM>(types)));
    EXPECT_EQ(nullptr, LastFileDialogRecord().lpstrDefExt);
    SendMessageA(types, CB_SETCURSEL, 0, 0);
    ShowFileDialogHook(dialog, WM_COMMAND, change, reinterpret_cast<LPARAM>(types));
    EXPECT_STREQ("pal", LastFileDialogRecord().lpstrDefExt);
    DestroyWindow(dialog);
}

TEST(ImageFileStubTest, KnowsThreeExtensionsAndWarnsOfOthers) {
    const struct {
        const char* extension;
        int type;
    } cases[] = {{"ico", 1}, {"CUR", 2}, {"Bmp", 0}};
    for (const auto& c : cases) {
        CImageFileStub stub;
        EXPECT_TRUE(stub.Load("C:\\x." + std::string(c.extension), c.extension)) << c.extension;
        EXPECT_EQ(c.type, stub.m_imageType) << c.extension;
        EXPECT_TRUE(stub.Save("C:\\y")) << c.extension;
        EXPECT_EQ("C:\\y", stub.m_path);
    }
    std::string warning, caption;
    ModalDriver driver({[&](HWND box) {
        // The message text is read from the box's static control, and the caption is read from the
        // box itself.
        warning = TextOf(GetDlgItem(box, 0xFFFF));
        caption = TextOf(box);
        Press(box, IDOK);
    }});
    CImageFileStub stub;
    // A failed load leaves the type at -1, and the warning shows the extension in upper case. Save
    // then refuses.
    EXPECT_FALSE(stub.Load("C:\\x.png", "png"));
    EXPECT_EQ(-1, stub.m_imageType);
    EXPECT_EQ("Image files with extension \".PNG\" are not supported!", warning);
    EXPECT_EQ("Lumadrel", caption);
    EXPECT_FALSE(stub.Save("C:\\x.png"));
}

} // namespace
