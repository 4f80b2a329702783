/*
 * Tests for the new-image and new-format dialogs. Each test runs a dialog modally and drives its
 * live window through steps. Afterwards it checks what the controls showed, what the dialog object
 * kept and what the settings store holds. The fixture swaps in a counting function for the
 * image-open file dialog, so picking the file source never waits for a user. Helpers send raw
 * Win32 messages to imitate clicks, focus loss and typing, read the format list view, and put a
 * 32-bit DIB on the clipboard.
 */
#include "app/dialogs/NewFormatDlg.h"
#include "app/dialogs/NewImageDlg.h"
#include "app/SettingsRecords.h"
#include "app/SettingsStore.h"
#include "resources/ResourceIds.h"

#include "tests/TestUtil.h"
#include "tests/app/ImageDialogsFixture.h"

#include <commctrl.h>

using namespace imagedlg;

namespace {

// Registering during static initialisation hands the environment to gtest before any test runs, so
// its set-up and tear-down bracket every test in the program; each test file uses its own key name
// so files do not share stored settings.
const ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new ProductKeyGuard("Software\\LumadrelTests-h31-NewImageDialogs"));

// The stand-in file dialog: counts its runs and answers with a chosen file or a cancel.
int g_browseRuns = 0;
// An empty answer means the browse is cancelled; tests set a path here before the dialog opens.
std::string g_browseAnswer;
// Matches the hook signature; on cancel it returns false and leaves path and filterIndex
// untouched, so the dialog keeps whatever it had.
bool FakeOpenDialog(HWND, std::string& path, int& filterIndex) {
    ++g_browseRuns;
    if (g_browseAnswer.empty())
        return false;
    path = g_browseAnswer;
    // The fixed index 3 lets the file-source test check that the dialog saved the filter index it
    // was handed.
    filterIndex = 3;
    return true;
}

// A click on a radio button of the depth or size group: the group's other buttons go off.
void Choose(HWND dialog, int id) {
    // Depth buttons are recognised as the id range DEPTH_1..DEPTH_32; every other id is treated as
    // a member of the size group SIZE_16..SIZE_CUSTOM.
    const bool depth = id >= IDC_NEW_DEPTH_1 && id <= IDC_NEW_DEPTH_32;
    // CheckRadioButton ticks id and clears the rest of the range, as a real click would; the press
    // that follows lets the dialog's own handler react to the new choice.
    CheckRadioButton(dialog, depth ? IDC_NEW_DEPTH_1 : IDC_NEW_SIZE_16, depth ? IDC_NEW_DEPTH_32 : IDC_NEW_SIZE_CUSTOM,
                     id);
    Press(dialog, id);
}

// Builds WM_COMMAND the way a child control does: control id in the low word, notification code
// such as EN_KILLFOCUS in the high word, control handle in lParam.
void Notify(HWND dialog, int id, int code) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

int ListCount(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_NEW_FORMAT_LIST, LVM_GETITEMCOUNT, 0, 0));
}

// Reads column 0 of one row; the zeroed buffer makes a failed read return an empty string, and
// longer texts are cut to 63 characters.
std::string ListItem(HWND dialog, int index) {
    char text[64] = {};
    LVITEMA item = {};
    item.iSubItem = 0;
    item.pszText = text;
    // cchTextMax counts the terminating null, so the full 64 bytes may be given.
    item.cchTextMax = sizeof(text);
    SendDlgItemMessageA(dialog, IDC_NEW_FORMAT_LIST, LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
    return text;
}

int SelectedListItem(HWND dialog) {
    // A start index of -1 searches from the first row; the result is -1 when no row is selected.
    return static_cast<int>(
        SendDlgItemMessageA(dialog, IDC_NEW_FORMAT_LIST, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int WindowHeight(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    // Outer height in screen pixels, non-client frame included, so a dialog that grows or shrinks
    // its layout changes this value.
    return rect.bottom - rect.top;
}

// A 32-bit CF_DIB of the given size on the clipboard.
bool PutImageOnClipboard(int width, int height) {
    // A 32-bit BI_RGB DIB has no colour table, so the block is the header plus 4 bytes per pixel;
    // for 48x48 that is 40 + 9216 bytes.
    const SIZE_T size = sizeof(BITMAPINFOHEADER) + static_cast<SIZE_T>(width) * height * 4;
    // Zero-initialised pixels keep the image content fixed; the clipboard needs a moveable block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return false;
    BITMAPINFOHEADER* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    // A positive height marks a bottom-up DIB.
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 32;
    header->biCompression = BI_RGB;
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    // On success the system owns the block; it is freed here only when SetClipboardData failed.
    const bool set = SetClipboardData(CF_DIB, block) != nullptr;
    CloseClipboard();
    if (!set)
        GlobalFree(block);
    return set;
}

class NewImageDialogTest : public ImageDialogTest {
  protected:
    void SetUp() override {
        ImageDialogTest::SetUp();
        // The browse globals are shared by every test in the file, so each test starts from zero
        // runs and a cancel answer.
        g_browseRuns = 0;
        g_browseAnswer.clear();
        SetImageOpenDialogHook(FakeOpenDialog);
    }
    void TearDown() override {
        // Unhooking before the base tear-down means no later test inherits the counting function.
        SetImageOpenDialogHook(nullptr);
        ImageDialogTest::TearDown();
    }

    // The driver is built before DoModal so its steps are in place when the dialog window appears;
    // any driver report of ClosedLeftover counts as a non-fatal failure.
    static INT_PTR Run(CDialog& dialog, const std::vector<ModalDriver::Step>& steps) {
        ModalDriver driver(steps);
        const INT_PTR result = dialog.DoModal();
        EXPECT_FALSE(driver.ClosedLeftover());
        return result;
    }
};

// Type 0 starts without the format list. Switching the type combo to Icon shows the list, makes
// the window taller and moves OK. It also retitles the dialog, sets .ico and writes 1 back to
// m_imageType.
TEST_F(NewImageDialogTest, BitmapHidesTheFormatListAndIconShowsItAtFullHeight) {
    CNewImageDlg dialog;
    dialog.m_imageType = 0;
    dialog.m_name = "Untitled1";
    int bitmapHeight = 0, iconHeight = 0, tips = 0;
    bool listForBitmap = true, listForIcon = false, okMovedUp = false;
    std::string title, extension;
    LONG boldWeight = 0;
    Run(dialog, {[&](HWND d) {
            bitmapHeight = WindowHeight(d);
            listForBitmap = Visible(d, IDC_NEW_FORMAT_LIST) || Visible(d, IDC_NEW_ADD_FORMAT);
            RECT okBitmap = {}, okIcon = {};
            GetWindowRect(GetDlgItem(d, IDOK), &okBitmap);
            tips = static_cast<int>(SendMessageA(dialog.GetToolTip(), TTM_GETTOOLCOUNT, 0, 0));
            boldWeight = FontWeightOf(d, IDC_NEW_SOURCE_LABEL);
            // The Icon entry is found by its exact text rather than by an assumed position in the
            // combo box.
            SelectAndNotify(
                d, IDC_NEW_TYPE,
                static_cast<int>(SendDlgItemMessageA(d, IDC_NEW_TYPE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>("Icon"))));
            iconHeight = WindowHeight(d);
            listForIcon = Visible(d, IDC_NEW_FORMAT_LIST) && Visible(d, IDC_NEW_CLEAR);
            GetWindowRect(GetDlgItem(d, IDOK), &okIcon);
            // Screen y grows downward, so a larger top after the switch means OK now sits lower in
            // the taller window.
            okMovedUp = okBitmap.top < okIcon.top;
            title = TextOf(d);
            extension = ItemText(d, IDC_NEW_EXTENSION);
            Press(d, IDCANCEL);
        }});
    EXPECT_FALSE(listForBitmap);
    EXPECT_TRUE(listForIcon);
    EXPECT_LT(bitmapHeight, iconHeight);
    EXPECT_TRUE(okMovedUp);
    EXPECT_EQ("Create a New Icon", title);
    EXPECT_EQ(".ico", extension);
    EXPECT_EQ(2, tips) << "only browse and the attributes button have tips";
    EXPECT_EQ(FW_BOLD, boldWeight);
    EXPECT_EQ(1, dialog.m_imageType);
}

// The width and height of the current image choose the size option. 48x32 is not square and gets
// custom index 5; 32x32 matches preset index 2. 100x100 is square but matches no preset, so it
// also falls to index 5. The width field is enabled only for index 5.
TEST_F(NewImageDialogTest, CurrentImageAttributesGoThroughTheSizeRule) {
    const struct {
        int width, height;
        int sizeIndex;
        bool square;
    } cases[] = {{48, 32, 5, false}, {32, 32, 2, true}, {100, 100, 5, true}};
    for (const auto& c : cases) {
        CImageFormat current;
        current.m_width = c.width;
        current.m_height = c.height;
        CNewImageDlg dialog;
        dialog.m_imageType = 1;
        dialog.m_name = "Untitled2";
        dialog.AddSource(kSourceNew);
        dialog.AddSource(kSourceCurrent);
        // The dialog keeps a pointer to this local format, which lives for the whole loop
        // iteration that runs the dialog.
        dialog.m_currentFormat = &current;
        std::string width, height;
        bool customEnabled = false;
        Run(dialog, {[&](HWND d) {
                // Index 1 is the current-image source because sources were added in the order new,
                // current.
                SelectAndNotify(d, IDC_NEW_SOURCE, 1);
                Press(d, IDC_NEW_ATTRIBUTES);
                width = ItemText(d, IDC_NEW_WIDTH);
                height = ItemText(d, IDC_NEW_HEIGHT);
                customEnabled = Enabled(d, IDC_NEW_WIDTH);
                Press(d, IDCANCEL);
            }});
        EXPECT_EQ(std::to_string(c.width), width);
        EXPECT_EQ(std::to_string(c.height), height);
        EXPECT_EQ(c.sizeIndex, dialog.m_sizeIndex) << c.width << "x" << c.height;
        EXPECT_EQ(c.square, dialog.m_square != 0) << c.width << "x" << c.height;
        EXPECT_EQ(c.sizeIndex == 5, customEnabled);
    }
}

// Square is unticked first so height stays independent of width. Typing 300 reports the range at
// once, and leaving the field clamps it to 256. Leaving a height of 0 clamps it to 1.
TEST_F(NewImageDialogTest, OutOfRangeSizesAreReportedAndClampedWhenTheFieldIsLeft) {
    CNewImageDlg dialog;
    dialog.m_imageType = 1;
    dialog.m_name = "Untitled3";
    std::vector<std::string> afterTyping;
    std::string leftAt300, leftAt0;
    Run(dialog, {[&](HWND d) {
            Choose(d, IDC_NEW_SIZE_CUSTOM);
            SetCheckAndNotify(d, IDC_NEW_SQUARE, false);
            SetText(d, IDC_NEW_WIDTH, "300");
            // Messages are captured right after typing, before the focus-loss notification.
            afterTyping = Messages();
            Notify(d, IDC_NEW_WIDTH, EN_KILLFOCUS);
            leftAt300 = ItemText(d, IDC_NEW_WIDTH);
            SetText(d, IDC_NEW_HEIGHT, "0");
            Notify(d, IDC_NEW_HEIGHT, EN_KILLFOCUS);
            leftAt0 = ItemText(d, IDC_NEW_HEIGHT);
            Press(d, IDCANCEL);
        }});
    EXPECT_EQ(std::vector<std::string>{"Please enter an integer between 1 and 256."}, afterTyping);
    EXPECT_EQ("256", leftAt300);
    EXPECT_EQ("1", leftAt0);
}

// Type 2 is the cursor type, with extension .cur. Adding 48x48 at 8 bits twice leaves two rows,
// because an existing format is not added again. Remove deletes the selected first row. With the
// list cleared, OK adds the current 24x24, 4-bit choice as the one format.
TEST_F(NewImageDialogTest, FormatListKeepsOneItemPerFormatAndOkAddsTheCurrentOneWhenEmpty) {
    CNewImageDlg dialog;
    dialog.m_imageType = 2;
    dialog.m_name = "Untitled4";
    int countAfterTwice = 0, selected = -1, countAfterRemove = 0;
    std::string text;
    bool removeEnabled = false;
    Run(dialog, {[&](HWND d) {
            Press(d, IDC_NEW_CLEAR);
            Choose(d, IDC_NEW_SIZE_48);
            Choose(d, IDC_NEW_DEPTH_8);
            Press(d, IDC_NEW_ADD_FORMAT);
            Choose(d, IDC_NEW_SIZE_16);
            Press(d, IDC_NEW_ADD_FORMAT);
            Choose(d, IDC_NEW_SIZE_48);
            Press(d, IDC_NEW_ADD_FORMAT);
            countAfterTwice = ListCount(d);
            selected = SelectedListItem(d);
            text = ListItem(d, 0);
            removeEnabled = Enabled(d, IDC_NEW_REMOVE_FORMAT);
            Press(d, IDC_NEW_REMOVE_FORMAT);
            countAfterRemove = ListCount(d);
            Press(d, IDC_NEW_CLEAR);
            Choose(d, IDC_NEW_SIZE_24);
            Choose(d, IDC_NEW_DEPTH_4);
            Press(d, IDOK);
        }});
    EXPECT_EQ(2, countAfterTwice);
    EXPECT_EQ(0, selected);
    // Width and height are padded to three characters and depth to two, e.g. " 48 x  48 -  8".
    EXPECT_EQ(" 48 x  48 -  8", text);
    EXPECT_TRUE(removeEnabled);
    EXPECT_EQ(1, countAfterRemove);
    ASSERT_EQ(1u, dialog.m_formats.size());
    EXPECT_EQ(24, dialog.m_formats[0]->m_width);
    EXPECT_EQ(24, dialog.m_formats[0]->m_height);
    EXPECT_EQ(4, dialog.m_formats[0]->m_bitCount);
    EXPECT_EQ("Untitled4", dialog.m_name);
    EXPECT_EQ(".cur", dialog.m_extension);
}

// Choosing the file source browses at once and shows the answer in the file field. Going back to
// New blanks the field, and returning restores the path without a second browse. On OK the dialog
// keeps the source and file name, saves filter index 3 and records the answer as the image folder.
TEST_F(NewImageDialogTest, ImageFileSourceBrowsesAtOnceAndKeepsTheNameAside) {
    g_browseAnswer = "C:\\images\\picture.ico";
    CNewImageDlg dialog;
    dialog.m_imageType = 0;
    dialog.m_name = "Untitled5";
    for (int source : {kSourceNew, kSourceFile})
        dialog.AddSource(source);
    std::string afterBrowse, afterNew, afterBack;
    int runsAfterBack = 0;
    bool fileEnabled = false;
    Run(dialog, {[&](HWND d) {
            SelectAndNotify(d, IDC_NEW_SOURCE, 1);
            afterBrowse = ItemText(d, IDC_NEW_FILE);
            fileEnabled = Enabled(d, IDC_NEW_FILE) && Enabled(d, IDC_NEW_OPTIONS);
            SelectAndNotify(d, IDC_NEW_SOURCE, 0);
            afterNew = ItemText(d, IDC_NEW_FILE);
            SelectAndNotify(d, IDC_NEW_SOURCE, 1);
            afterBack = ItemText(d, IDC_NEW_FILE);
            runsAfterBack = g_browseRuns;
            Press(d, IDOK);
        }});
    EXPECT_EQ(g_browseAnswer, afterBrowse);
    EXPECT_TRUE(fileEnabled);
    EXPECT_EQ("", afterNew);
    EXPECT_EQ(g_browseAnswer, afterBack);
    EXPECT_EQ(1, runsAfterBack);
    EXPECT_EQ(kSourceFile, dialog.m_source);
    EXPECT_EQ(g_browseAnswer, dialog.m_fileName);
    EXPECT_EQ(3, CSettingsStore::LoadSaveFilterIndex());
    EXPECT_EQ(g_browseAnswer, m_app.GetInitDirectories().m_imageFolder);
}

// Clearing the name reports at once, and OK with a blank name reports again. The name "Picture  "
// with trailing spaces brings no message. File source with a cancelled browse is refused with "Set
// File Name first!". Only the final cancel closes the dialog.
TEST_F(NewImageDialogTest, BlankNamesAndMissingFileNamesAreRefused) {
    CNewImageDlg dialog;
    dialog.m_imageType = 0;
    dialog.m_name = "Untitled6";
    for (int source : {kSourceNew, kSourceFile})
        dialog.AddSource(source);
    std::vector<std::string> atOnce;
    const INT_PTR result = Run(dialog, {[&](HWND d) {
                                   SetText(d, IDC_NEW_NAME, "");
                                   atOnce = Messages();
                                   Press(d, IDOK);
                                   SetText(d, IDC_NEW_NAME, "Picture  ");
                                   SelectAndNotify(d, IDC_NEW_SOURCE, 1); // the browser is cancelled
                                   Press(d, IDOK);
                                   Press(d, IDCANCEL);
                               }});
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(std::vector<std::string>{"Name must not be blank!"}, atOnce);
    EXPECT_EQ((std::vector<std::string>{"Name must not be blank!", "Name must not be blank!", "Set File Name first!"}),
              Messages());
}

// With remember ticked, an icon dialog's depth, custom size, format list and source are stored. A
// second icon dialog opens with them restored.
TEST_F(NewImageDialogTest, RememberedChoicesComeBackForTheirType) {
    {
        CNewImageDlg dialog;
        dialog.m_imageType = 1;
        dialog.m_name = "Untitled7";
        dialog.AddSource(kSourceNew);
        dialog.AddSource(kSourceClipboard);
        Run(dialog, {[&](HWND d) {
                Press(d, IDC_NEW_CLEAR);
                Choose(d, IDC_NEW_DEPTH_24);
                Choose(d, IDC_NEW_SIZE_CUSTOM);
                SetCheckAndNotify(d, IDC_NEW_SQUARE, false);
                SetText(d, IDC_NEW_WIDTH, "20");
                SetText(d, IDC_NEW_HEIGHT, "30");
                Press(d, IDC_NEW_ADD_FORMAT);
                SelectAndNotify(d, IDC_NEW_SOURCE, 1);
                SetCheckAndNotify(d, IDC_NEW_REMEMBER, true);
                Press(d, IDOK);
            }});
    }
    CNewImageDlg again;
    again.m_imageType = 1;
    again.m_name = "Untitled8";
    again.AddSource(kSourceNew);
    again.AddSource(kSourceClipboard);
    std::string width, height, source, item;
    bool remember = false;
    Run(again, {[&](HWND d) {
            width = ItemText(d, IDC_NEW_WIDTH);
            height = ItemText(d, IDC_NEW_HEIGHT);
            source = ItemText(d, IDC_NEW_SOURCE);
            item = ListCount(d) == 1 ? ListItem(d, 0) : "";
            remember = Checked(d, IDC_NEW_REMEMBER) && Checked(d, IDC_NEW_DEPTH_24) && Checked(d, IDC_NEW_SIZE_CUSTOM);
            Press(d, IDCANCEL);
        }});
    EXPECT_EQ("20", width);
    EXPECT_EQ("30", height);
    EXPECT_EQ("Clipboard Image", source);
    EXPECT_EQ(" 20 x  30 - 24", item);
    EXPECT_TRUE(remember);
    CNewImageSettings stored;
    CSettingsStore::LoadIconOptions(stored);
    // Depth index 3 is the one stored for the DEPTH_24 button chosen in the first dialog.
    EXPECT_EQ(3, stored.m_depthIndex);
    EXPECT_EQ(kSourceClipboard, stored.m_imageSource);
    ASSERT_EQ(1u, stored.m_formats.size());
    // The bitmap's defaults stayed as they were.
    CNewImageSettings bitmap;
    // The conjunction passes when nothing was stored for bitmaps or when the stored values differ
    // from the icon's.
    EXPECT_FALSE(CSettingsStore::LoadBitmapOptions(bitmap) && bitmap.m_depthIndex == 3 && bitmap.m_customWidth == 20);
}

// A readable file's attributes take the first format's size, here 32, and pick the 32 preset. A
// missing file leaves the typed 20 and the custom choice as they were. Neither case shows a
// message.
TEST_F(NewImageDialogTest, FileAttributesTakeTheFirstFormatsSizeAndAnUnreadableFileChangesNothing) {
    const struct {
        std::string file;
        const char* width;
        bool preset32;
    } cases[] = {
        {TestDataPath("image/files/pillow-8bit.ico"), "32", true},
        {TestDataPath("image/files/missing.ico"), "20", false},
    };
    for (const auto& c : cases) {
        // Messages accumulate across the loop, so each case clears them before checking that none
        // were added.
        Messages().clear();
        g_browseAnswer = c.file;
        CNewImageDlg dialog;
        dialog.m_imageType = 0;
        dialog.m_name = "Untitled9";
        for (int source : {kSourceNew, kSourceFile})
            dialog.AddSource(source);
        std::string width;
        bool preset32 = false;
        Run(dialog, {[&](HWND d) {
                Choose(d, IDC_NEW_SIZE_CUSTOM);
                SetCheckAndNotify(d, IDC_NEW_SQUARE, true);
                SetText(d, IDC_NEW_WIDTH, "20");
                SelectAndNotify(d, IDC_NEW_SOURCE, 1);
                Press(d, IDC_NEW_ATTRIBUTES);
                width = ItemText(d, IDC_NEW_WIDTH);
                preset32 = Checked(d, IDC_NEW_SIZE_32);
                Press(d, IDCANCEL);
            }});
        EXPECT_EQ(c.width, width) << c.file;
        EXPECT_EQ(c.preset32, preset32) << c.file;
        EXPECT_TRUE(Messages().empty()) << c.file;
    }
}

using NewFormatDialogTest = NewImageDialogTest;

// Ticking square after 16 and 32 keeps height at 32; only the next width edit copies width into
// height. A width of 300 is reported, and OK is refused with the same message. So the result is
// IDCANCEL with two messages.
TEST_F(NewFormatDialogTest, WidthAbove256IsRefusedAndSquareWaitsForAnEdit) {
    CNewFormatDlg dialog;
    std::string heightAfterTick, heightAfterEdit;
    const INT_PTR result = Run(dialog, {[&](HWND d) {
                                   Choose(d, IDC_NEW_SIZE_CUSTOM);
                                   SetCheckAndNotify(d, IDC_NEW_SQUARE, false);
                                   SetText(d, IDC_NEW_WIDTH, "16");
                                   SetText(d, IDC_NEW_HEIGHT, "32");
                                   SetCheckAndNotify(d, IDC_NEW_SQUARE, true);
                                   heightAfterTick = ItemText(d, IDC_NEW_HEIGHT);
                                   SetText(d, IDC_NEW_WIDTH, "20");
                                   heightAfterEdit = ItemText(d, IDC_NEW_HEIGHT);
                                   SetText(d, IDC_NEW_WIDTH, "300");
                                   Press(d, IDOK);
                                   Press(d, IDCANCEL);
                               }});
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ("32", heightAfterTick);
    EXPECT_EQ("20", heightAfterEdit);
    EXPECT_EQ((std::vector<std::string>{"Please enter an integer between 1 and 256.",
                                        "Please enter an integer between 1 and 256."}),
              Messages());
}

// Keys typed into a field as the edit control takes them: each at the caret, replacing the selection.
void TypeInto(HWND dialog, int id, const char* keys) {
    // Selecting all first makes the first key replace the old text; later keys go in at the caret.
    // lParam 1 is the repeat count.
    const HWND field = GetDlgItem(dialog, id);
    SendMessageA(field, EM_SETSEL, 0, -1);
    for (const char* key = keys; *key; ++key)
        SendMessageA(field, WM_CHAR, static_cast<WPARAM>(*key), 1);
}

// With square ticked, typing keys one by one must leave the typed field reading the keys in order.
// The partner field must mirror them, in either dialog and either direction. 256 is the upper
// bound and raises no message.
TEST_F(NewFormatDialogTest, TypingASideWithSquareTickedKeepsTheCaretInBothDialogs) {
    struct Case {
        bool newImage;
        int field, partner;
        const char* keys;
    } const cases[] = {
        {true, IDC_NEW_WIDTH, IDC_NEW_HEIGHT, "48"},   {true, IDC_NEW_HEIGHT, IDC_NEW_WIDTH, "256"},
        {false, IDC_NEW_WIDTH, IDC_NEW_HEIGHT, "256"}, {false, IDC_NEW_HEIGHT, IDC_NEW_WIDTH, "48"},
    };
    for (const Case& c : cases) {
        Messages().clear();
        CNewImageDlg newImage;
        newImage.m_imageType = 1;
        CNewFormatDlg newFormat;
        std::string typed, partner;
        // Both dialog classes are run through the same steps by passing each as a CDialog
        // reference.
        Run(c.newImage ? static_cast<CDialog&>(newImage) : static_cast<CDialog&>(newFormat),
            {[&](HWND d) {
                Choose(d, IDC_NEW_SIZE_CUSTOM);
                SetCheckAndNotify(d, IDC_NEW_SQUARE, true);
                TypeInto(d, c.field, c.keys);
                typed = ItemText(d, c.field);
                partner = ItemText(d, c.partner);
                Press(d, IDCANCEL);
            }});
        EXPECT_EQ(c.keys, typed) << c.newImage << " " << c.field;
        EXPECT_EQ(c.keys, partner) << c.newImage << " " << c.field;
        EXPECT_TRUE(Messages().empty()) << c.newImage << " " << c.field;
    }
}

// A 48x48 clipboard image picks the 48 preset and disables custom width. Depth 8 gives
// m_depthIndex 2. The second step handles the options window, titled with the cursor type. The
// dialog status is stored in both rounds; the format settings, with size index 3, only when
// remember is ticked.
TEST_F(NewFormatDialogTest, ClipboardAttributesPickThePresetAndRememberDecidesWhatIsStored) {
    // ASSERT stops the whole test when the clipboard could not be set, since every round depends
    // on it.
    ASSERT_TRUE(PutImageOnClipboard(48, 48));
    for (bool remember : {false, true}) {
        // Wiping the keys and building a new app each round keeps the first round's stored
        // settings out of the second round's checks.
        ProductKeyGuard::Clean();
        CEditorApp app; // a fresh cache for each round
        app.m_resourceModule = m_resources.get();
        app.SetRegistryKeys();
        CNewFormatDlg dialog;
        dialog.m_imageType = 2;
        for (int source : {kSourceNew, kSourceFile, kSourceClipboard})
            dialog.AddSource(source);
        bool preset48 = false;
        std::string optionsTitle;
        Run(dialog, {[&](HWND d) {
                         SelectAndNotify(d, IDC_NEW_SOURCE, 2);
                         Press(d, IDC_NEW_ATTRIBUTES);
                         preset48 = Checked(d, IDC_NEW_SIZE_48) && !Enabled(d, IDC_NEW_WIDTH);
                         Choose(d, IDC_NEW_DEPTH_8);
                         SetCheckAndNotify(d, IDC_NEW_REMEMBER, remember);
                         Press(d, IDC_DLG_HELP);
                         Press(d, IDC_NEW_OPTIONS);
                     },
                     [&](HWND options) {
                         optionsTitle = TextOf(options);
                         Press(options, IDCANCEL);
                     },
                     [&](HWND d) { Press(d, IDOK); }});
        EXPECT_TRUE(preset48);
        EXPECT_EQ("Create Options [ Cursor ]", optionsTitle);
        EXPECT_EQ(48, dialog.m_width);
        EXPECT_EQ(2, dialog.m_depthIndex);
        CDialogStatus status;
        ASSERT_TRUE(CSettingsStore::LoadNewFormatDlgStatus(status));
        EXPECT_EQ(remember ? 1 : 0, status.m_remember);
        CNewImageSettings stored;
        EXPECT_EQ(remember, CSettingsStore::LoadNewFormat(stored));
        if (remember) {
            EXPECT_EQ(3, stored.m_sizeIndex);
            EXPECT_EQ(kSourceClipboard, stored.m_imageSource);
        }
    }
    EXPECT_EQ(HelpTopic("NewImgFormat"), Seen().back());
    // The test's image is removed so later tests do not find it on the clipboard.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
}

// With the browse cancelled, OK on the file source is refused with one message and focus moves to
// the file field. The browser ran only once, when the source was chosen.
TEST_F(NewFormatDialogTest, ImageFileWithoutANameIsRefusedOnOk) {
    CNewFormatDlg dialog;
    for (int source : {kSourceNew, kSourceFile})
        dialog.AddSource(source);
    bool focusOnFile = false;
    Run(dialog, {[&](HWND d) {
            SelectAndNotify(d, IDC_NEW_SOURCE, 1); // browsing is cancelled
            Press(d, IDOK);
            focusOnFile = GetFocus() == GetDlgItem(d, IDC_NEW_FILE);
            Press(d, IDCANCEL);
        }});
    EXPECT_EQ(std::vector<std::string>{"Set File Name first!"}, Messages());
    EXPECT_TRUE(focusOnFile);
    EXPECT_EQ(1, g_browseRuns);
}

} // namespace
