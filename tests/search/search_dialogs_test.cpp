// test-screen: x24
#include "search/FolderPicker.h"
#include "search/ImageSearch.h"
#include "search/SearchFilterDlg.h"
#include "search/SearchImageDlg.h"

#include "app/EditorApp.h"
#include "app/HelpLauncher.h"
#include "app/SettingsStore.h"
#include "resources/ResourceIds.h"
#include "tests/app/TypedFieldChecks.h"
#include "tests/search/SearchUiTestUtil.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

namespace {

// Same six-entry extension table as the list tests: ocx shares the dll type.
const SearchExtension kTable[] = {
    {"bmp", SEARCH_FILE_BMP, 1}, {"ico", SEARCH_FILE_ICO, 1}, {"cur", SEARCH_FILE_CUR, 1},
    {"exe", SEARCH_FILE_EXE, 1}, {"dll", SEARCH_FILE_DLL, 1}, {"ocx", SEARCH_FILE_DLL, 1},
};

// Copies the table and overwrites each enabled flag from the vector, which must hold at least six
// values.
std::vector<SearchExtension> Table(std::vector<int> enabled) {
    std::vector<SearchExtension> table(std::begin(kTable), std::end(kTable));
    for (size_t i = 0; i < table.size(); ++i)
        table[i].enabled = static_cast<uint8_t>(enabled[i]);
    return table;
}

// --- Driving a modal dialog from inside its own message loop ---------------------------------------------

std::function<void(HWND)> g_driver;
// The id SetTimer returns for a timer without a window; it is needed to kill that timer later.
UINT_PTR g_driverTimer = 0;

// "#32770" is the system dialog class. Enabled windows only, so an owner disabled by a modal child
// is skipped; returning FALSE stops the enumeration at the first match.
BOOL CALLBACK NoteDialog(HWND hwnd, LPARAM param) {
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (strcmp(name, "#32770") == 0 && IsWindowEnabled(hwnd)) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The timer fires inside DoModal's own message loop. Until a dialog exists it returns and waits
// for the next tick.
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), NoteDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return;
    // The timer is killed and the global driver cleared before the driver runs; RunDialog reads
    // the cleared driver as proof that the dialog showed and was driven.
    KillTimer(nullptr, g_driverTimer);
    const std::function<void(HWND)> driver = std::move(g_driver);
    g_driver = nullptr;
    driver(dialog);
}

// Runs the dialog; once it shows, the driver gets it and must end it (Press).
template <class Dialog>
INT_PTR RunDialog(Dialog& dialog, std::function<void(HWND)> driver) {
    // Polls every 10 ms for the dialog while DoModal blocks; the timer is killed again afterwards
    // in case the dialog never showed.
    g_driver = std::move(driver);
    g_driverTimer = SetTimer(nullptr, 0, 10, DriveDialog);
    const INT_PTR result = dialog.DoModal(nullptr);
    KillTimer(nullptr, g_driverTimer);
    EXPECT_EQ(nullptr, g_driver) << "the dialog never showed";
    g_driver = nullptr;
    return result;
}

void Press(HWND dialog, int id) {
    // Sends WM_COMMAND with BN_CLICKED and the control handle, as a real click does. The handler
    // runs before Press returns, so pressing OK or Cancel can end the dialog right there.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Tick(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// A zeroed buffer makes a missing control read as an empty string.
std::string Text(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

// Top-left corner and bottom of a control in the dialog's client coordinates.
RECT ClientRect(HWND dialog, int id) {
    // GetWindowRect gives screen coordinates; mapping two points converts both corners into the
    // dialog's client area.
    RECT r = {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Where a control of the template lies in pixels: position and size are mapped each on its own.
RECT Units(HWND dialog, int left, int top, int width, int height) {
    // right and bottom hold the width and height while MapDialogRect converts them, and only
    // become edges when the mapped left and top are added back.
    RECT r = {left, top, width, height};
    MapDialogRect(dialog, &r);
    r.right += r.left;
    r.bottom += r.top;
    return r;
}

int SelectedDepth(HWND dialog, int id) {
    // Returns the selected index, or CB_ERR (-1) when nothing is selected.
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

void ChooseDepth(HWND dialog, int id, int index) {
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand to make the dialog
    // react as to a user's choice.
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::vector<std::string> g_messages;
// Replaces the dialog's message box: it keeps only the text and answers IDOK as if the user had
// dismissed it.
int RecordMessage(HWND, const char* text, const char*, UINT) {
    g_messages.push_back(text);
    return IDOK;
}

std::vector<std::string> g_helpTopics;
void RecordHelp(const char* topic) { g_helpTopics.push_back(topic); }

std::string g_pickedFolder;
// Returned as is by PickFolder; in these tests 1 means a folder was chosen and 2 means the picker
// was cancelled.
int g_pickResult = 2;
// Checks that the dialog passes an owner, special folder 0 and a buffer of at least MAX_PATH,
// which is what makes the strcpy fit. The path is written only for result 1.
int PickFolder(HWND owner, int specialFolder, char* path, size_t size) {
    EXPECT_NE(nullptr, owner);
    EXPECT_EQ(0, specialFolder);
    EXPECT_GE(size, size_t(MAX_PATH));
    if (g_pickResult == 1)
        strcpy(path, g_pickedFolder.c_str());
    return g_pickResult;
}

class SearchDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program is loaded as a data file, so the dialogs take their templates from its
        // resources without running its code.
        m_resources = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(m_resources) << ProgramPath();
        g_messages.clear();
        g_helpTopics.clear();
        CSearchDialog::s_messageBox = RecordMessage;
        // The help outlet is saved and put back in TearDown, so the default outlet is in place
        // again for the test that calls it directly.
        m_help = CSearchDialog::s_showHelp;
        CSearchDialog::s_showHelp = RecordHelp;
        CSearchImageDlg::s_browseForFolder = PickFolder;
    }
    void TearDown() override {
        CSearchDialog::s_showHelp = m_help;
        if (m_resources)
            FreeLibrary(m_resources);
    }

    HMODULE m_resources = nullptr;
    CSearchDialog::HelpFn m_help = nullptr;
};

// --- Search Image ----------------------------------------------------------------------------------------

TEST_F(SearchDialogsTest, SearchImageShowsItsChoicesAndOkTakesTheNewOnes) {
    CSearchImageDlg dialog;
    dialog.m_resources = m_resources;
    dialog.m_folder = "C:\\old";
    dialog.m_subfolders = 1;
    // Boxes 2000 to 2005 should start as 1,0,1,1,0,1.
    const std::vector<SearchExtension> table = Table({1, 0, 1, 1, 0, 1});
    dialog.SetExtensions(table.data(), 6);

    const INT_PTR result = RunDialog(dialog, [&](HWND d) {
        EXPECT_EQ("C:\\old", Text(d, IDC_SEARCH_DIRECTORY));
        EXPECT_TRUE(Ticked(d, IDC_SEARCH_RECURSIVE));
        // Two rows of three boxes inside the group, which (with the buttons below it) moved down by
        // (h + 3) x 2 + 7 pixels once.
        const RECT recursive = ClientRect(d, IDC_SEARCH_RECURSIVE);
        // The recursive check box sets the row height: each row is h + 3 and the group adds 7, so
        // with h = 13 everything below moves down (13 + 3) x 2 + 7 = 39 pixels.
        const int h = recursive.bottom - recursive.top;
        const int grow = (h + 3) * 2 + 7;
        const RECT group = ClientRect(d, IDC_SEARCH_EXTENSIONS);
        EXPECT_EQ(Units(d, 7, 42, 248, 22).bottom + grow, group.bottom);
        EXPECT_EQ(Units(d, 91, 72, 50, 14).top + grow, ClientRect(d, IDOK).top);
        EXPECT_EQ(Units(d, 205, 72, 50, 14).top + grow, ClientRect(d, IDC_SEARCH_HELP).top);
        // Three columns share the group's width minus 50. Box i sits in column i % 3 and row i /
        // 3; box 4, for example, is at left group.left + 38 + (w + 5) and top group.top + 2 x (h +
        // 3).
        const int w = (group.right - group.left - 50) / 3;
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const HWND box = GetDlgItem(d, 2000 + i);
            ASSERT_TRUE(box);
            EXPECT_EQ(kTable[i].extension, Text(d, 2000 + i));
            EXPECT_EQ(table[size_t(i)].enabled != 0, Ticked(d, 2000 + i));
            const RECT r = ClientRect(d, 2000 + i);
            EXPECT_EQ(group.left + 38 + (i % 3) * (w + 5), r.left);
            EXPECT_EQ(group.top + (i / 3 + 1) * (h + 3), r.top);
            EXPECT_EQ(w, r.right - r.left);
        }
        // Tab order: the boxes follow the group box.
        EXPECT_EQ(GetDlgItem(d, 2000), GetWindow(GetDlgItem(d, IDC_SEARCH_EXTENSIONS), GW_HWNDNEXT));

        // The picker: a cancel keeps the text, a choice replaces it.
        g_pickResult = 2;
        // A cancelled pick leaves the edit unchanged; only result 1 copies the chosen path into
        // it.
        Press(d, IDC_SEARCH_BROWSE);
        EXPECT_EQ("C:\\old", Text(d, IDC_SEARCH_DIRECTORY));
        g_pickResult = 1;
        g_pickedFolder = "D:\\picked folder";
        Press(d, IDC_SEARCH_BROWSE);
        EXPECT_EQ("D:\\picked folder", Text(d, IDC_SEARCH_DIRECTORY));

        Press(d, IDC_SEARCH_HELP);
        Tick(d, IDC_SEARCH_RECURSIVE, false);
        Tick(d, 2000, false);
        Tick(d, 2001, true);
        // Starting from 1,0,1,1,0,1, unticking 2000 and ticking 2001 gives 0,1,1,1,0,1, which the
        // settings format as "011101".
        Press(d, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(std::vector<std::string>{"SearchImage"}, g_helpTopics);
    EXPECT_EQ("D:\\picked folder", dialog.m_folder);
    EXPECT_EQ(0, dialog.m_subfolders);
    // OK copies the folder, the recursive flag and every box's tick into the dialog and into the
    // settings it builds.
    ASSERT_EQ(6, dialog.GetExtensionCount());
    const int expected[6] = {0, 1, 1, 1, 0, 1};
    const CSearchSettings settings = dialog.GetSearchSettings();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i], dialog.GetExtensions()[i].enabled) << i;
        EXPECT_EQ(expected[i], settings.GetExtensionFlag(i)) << i;
    }
    EXPECT_EQ("D:\\picked folder", settings.m_directory);
    EXPECT_EQ(0, settings.m_recursive);
    EXPECT_EQ("011101", settings.m_extensions.Format());
}

// No recursive flag is set, so the box starts unticked.
TEST_F(SearchDialogsTest, SearchImageCancelKeepsEverything) {
    CSearchImageDlg dialog;
    dialog.m_resources = m_resources;
    dialog.m_folder = "C:\\old";
    const std::vector<SearchExtension> table = Table({1, 1, 1, 1, 1, 1});
    dialog.SetExtensions(table.data(), 6);
    const INT_PTR result = RunDialog(dialog, [](HWND d) {
        EXPECT_FALSE(Ticked(d, IDC_SEARCH_RECURSIVE));
        SetDlgItemTextA(d, IDC_SEARCH_DIRECTORY, "E:\\other");
        Tick(d, 2003, false);
        Press(d, IDCANCEL);
    });
    // Cancel copies nothing back: the folder and every enabled flag stay as they were set.
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ("C:\\old", dialog.m_folder);
    EXPECT_EQ(1, dialog.GetExtensions()[3].enabled);
    EXPECT_EQ("111111", dialog.GetSearchSettings().m_extensions.Format());

    // Run again, the dialog grows for its boxes again instead of laying them over the buttons.
    RunDialog(dialog, [](HWND d) {
        // On a second run the OK button moves by one grow only, so the growth is worked out fresh
        // each run and not added to the last one.
        const RECT recursive = ClientRect(d, IDC_SEARCH_RECURSIVE);
        const int grow = (recursive.bottom - recursive.top + 3) * 2 + 7;
        EXPECT_EQ(Units(d, 91, 72, 50, 14).top + grow, ClientRect(d, IDOK).top);
        EXPECT_TRUE(GetDlgItem(d, 2005));
        Press(d, IDCANCEL);
    });

    // No entries: nothing to hand out, and the dialog keeps its size.
    CSearchImageDlg empty;
    // A dialog given no extensions hands out a null table and a count of 0.
    EXPECT_EQ(nullptr, empty.GetExtensions());
    EXPECT_EQ(0, empty.GetExtensionCount());
    empty.m_resources = m_resources;
    RunDialog(empty, [](HWND d) {
        EXPECT_EQ(nullptr, GetDlgItem(d, 2000));
        // With no boxes the OK button stays where the template puts it.
        EXPECT_EQ(Units(d, 91, 72, 50, 14).top, ClientRect(d, IDOK).top);
        Press(d, IDOK);
    });
}

TEST_F(SearchDialogsTest, SearchImageOkStoresTheChoicesForTheNextRun) {
    // The product key of this prefix is put aside while the application writes its own.
    const std::string root = CSettingsStore::GetRootPath();
    const std::string aside = "Software\\LumadrelSearchTests-Aside";
    // The aside key is cleared first so that the move has an empty target; hadKey records whether
    // there was anything to move back.
    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, aside);
    const bool hadKey = CRegistry::MoveKey(HKEY_CURRENT_USER, root, HKEY_CURRENT_USER, aside);
    {
        // The braces end the application and dialog objects before the settings key is deleted.
        CEditorApp app;
        CSearchImageDlg dialog;
        dialog.m_resources = m_resources;
        const std::vector<SearchExtension> table = Table({1, 1, 1, 1, 1, 1});
        dialog.SetExtensions(table.data(), 6);
        RunDialog(dialog, [](HWND d) {
            SetDlgItemTextA(d, IDC_SEARCH_DIRECTORY, "C:\\stored");
            Tick(d, IDC_SEARCH_RECURSIVE, true);
            Tick(d, 2004, false);
            Press(d, IDOK);
        });
        // OK hands the new criteria to the application as well as to the store.
        EXPECT_EQ("C:\\stored", app.GetSearchCriteria().m_directory);
        CSearchSettings stored;
        // The stored flag is preset to 0, so the 1 read back must come from the store.
        stored.m_recursive = 0;
        ASSERT_TRUE(CSettingsStore::LoadSearch(stored));
        EXPECT_EQ("C:\\stored", stored.m_directory);
        EXPECT_EQ(1, stored.m_recursive);
        // All six start ticked and 2004 is unticked, giving "111101".
        EXPECT_EQ("111101", stored.m_extensions.Format());
    }
    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, root);
    if (hadKey)
        CRegistry::MoveKey(HKEY_CURRENT_USER, aside, HKEY_CURRENT_USER, root);
}

// --- Filter ----------------------------------------------------------------------------------------------

CFilterSettings SomeFilterSettings() {
    // Formats are five flags in the order bmp, ico, cur, exe, dll.
    CFilterSettings s;
    s.m_showBitmaps = 1;
    s.m_showIcons = 0;
    s.m_showCursors = 1;
    s.m_minWidth = 5;
    s.m_maxWidth = 600;
    s.m_minHeight = 7;
    s.m_maxHeight = 700;
    s.m_minBitCount = 16; // not in the depth table: shown as 1
    s.m_maxBitCount = 24;
    s.m_formats.Parse("10110"); // bmp, cur, exe
    return s;
}

TEST_F(SearchDialogsTest, FilterShowsItsSettingsAndOkBuildsTheFilter) {
    CSearchFilterDlg dialog;
    dialog.m_resources = m_resources;
    // The extension boxes should start as 1,1,0,0,0,1.
    const std::vector<SearchExtension> table = Table({1, 1, 0, 0, 0, 1});
    dialog.SetExtensions(table.data(), 6);
    dialog.SetFilterSettings(SomeFilterSettings());

    const INT_PTR result = RunDialog(dialog, [](HWND d) {
        EXPECT_EQ("5", Text(d, IDC_FILTER_MIN_WIDTH));
        EXPECT_EQ("600", Text(d, IDC_FILTER_MAX_WIDTH));
        EXPECT_EQ("7", Text(d, IDC_FILTER_MIN_HEIGHT));
        EXPECT_EQ("700", Text(d, IDC_FILTER_MAX_HEIGHT));
        EXPECT_EQ(GetDlgItem(d, IDC_FILTER_MIN_WIDTH),
                  reinterpret_cast<HWND>(SendDlgItemMessageA(d, IDC_FILTER_MIN_WIDTH_SPIN, UDM_GETBUDDY, 0, 0)));
        EXPECT_EQ(GetDlgItem(d, IDC_FILTER_MAX_HEIGHT),
                  reinterpret_cast<HWND>(SendDlgItemMessageA(d, IDC_FILTER_MAX_HEIGHT_SPIN, UDM_GETBUDDY, 0, 0)));
        int low = 0, high = 0;
        SendDlgItemMessageA(d, IDC_FILTER_MAX_WIDTH_SPIN, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                            reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(1, low);
        EXPECT_EQ(10000, high);
        // Five depths, which the combo tests use as indexes 0 to 4 for 1, 4, 8, 24 and 32 bits.
        EXPECT_EQ(5, SendDlgItemMessageA(d, IDC_FILTER_MAX_DEPTH, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(0, SelectedDepth(d, IDC_FILTER_MIN_DEPTH)); // 16 became 1
        EXPECT_EQ(3, SelectedDepth(d, IDC_FILTER_MAX_DEPTH)); // 24
        const struct {
            int id;
            bool on;
        } boxes[] = {{IDC_FILTER_BMP, true},     {IDC_FILTER_ICO, false},  {IDC_FILTER_CUR, true},
                     {IDC_FILTER_EXE, true},     {IDC_FILTER_DLL, false},  {IDC_FILTER_BITMAP, true},
                     {IDC_FILTER_ICON, false},   {IDC_FILTER_CURSOR, true}, {2000, true},
                     {2001, true},               {2002, false},            {2003, false},
                     {2004, false},              {2005, true}};
        for (const auto& box : boxes)
            EXPECT_EQ(box.on, Ticked(d, box.id)) << box.id;
        // The extension group grew once for two rows, with the Bitmap box as row model.
        const RECT bitmap = ClientRect(d, IDC_FILTER_BITMAP);
        // The Bitmap box's height sets the row height for the extension group's two rows, as the
        // recursive box does in the search dialog.
        const int grow = (bitmap.bottom - bitmap.top + 3) * 2 + 7;
        EXPECT_EQ(Units(d, 7, 124, 272, 22).bottom + grow, ClientRect(d, IDC_FILTER_EXTENSIONS).bottom);
        EXPECT_EQ(Units(d, 229, 150, 50, 14).top + grow, ClientRect(d, IDC_FILTER_HELP).top);

        Press(d, IDC_FILTER_HELP);
        Tick(d, IDC_FILTER_ICO, true);
        Tick(d, IDC_FILTER_EXE, false);
        Tick(d, IDC_FILTER_BITMAP, false);
        Tick(d, IDC_FILTER_ICON, true);
        Tick(d, 2000, false);
        Tick(d, 2003, true);
        SetDlgItemTextA(d, IDC_FILTER_MIN_WIDTH, "500"); // above the maximum: the maximum becomes 10000
        SetDlgItemTextA(d, IDC_FILTER_MAX_WIDTH, "100");
        // Spaces around a number are accepted: " 16 " becomes 16.
        SetDlgItemTextA(d, IDC_FILTER_MIN_HEIGHT, " 16 ");
        SetDlgItemTextA(d, IDC_FILTER_MAX_HEIGHT, "16");
        ChooseDepth(d, IDC_FILTER_MIN_DEPTH, 2); // 8
        Press(d, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(std::vector<std::string>{"SearchImage"}, g_helpTopics);

    SearchFilter filter;
    ASSERT_TRUE(dialog.GetFilter(&filter));
    // Box ticks become words separated by spaces: 2000 off, 2001 on, 2002 off, 2003 on, 2004 off,
    // 2005 on gives "ico exe ocx".
    EXPECT_STREQ("ico exe ocx", filter.extensionWords);
    EXPECT_EQ(SEARCH_KIND_ICON | SEARCH_KIND_CURSOR, filter.kinds);
    // After the clicks the formats read bmp, ico and cur on, exe and dll off, so the settings
    // format them as "11100".
    EXPECT_EQ(SEARCH_FILE_BMP | SEARCH_FILE_ICO | SEARCH_FILE_CUR, filter.fileTypes);
    EXPECT_EQ(500, filter.minWidth);
    EXPECT_EQ(10000, filter.maxWidth);
    EXPECT_EQ(16, filter.minHeight);
    EXPECT_EQ(16, filter.maxHeight);
    EXPECT_EQ(8, filter.minBitCount);
    EXPECT_EQ(24, filter.maxBitCount);

    const CFilterSettings settings = dialog.GetFilterSettings();
    EXPECT_EQ("11100", settings.m_formats.Format());
    EXPECT_EQ("010101", settings.m_extensions.Format());
    EXPECT_EQ(0, settings.m_showBitmaps);
    EXPECT_EQ(1, settings.m_showIcons);
    EXPECT_EQ(1, settings.m_showCursors);
    EXPECT_EQ(500, settings.m_minWidth);
    EXPECT_EQ(10000, settings.m_maxWidth);
    EXPECT_EQ(16, settings.m_minHeight);
    EXPECT_EQ(16, settings.m_maxHeight);
    EXPECT_EQ(8, settings.m_minBitCount);
    EXPECT_EQ(24, settings.m_maxBitCount);
}

TEST_F(SearchDialogsTest, FilterRefusesSizesThatAreNotIntegersFrom1To10000) {
    // Text that is not a number, or that does not fit in an int, gets the integer message; a
    // number outside 1 to 10000, such as -5, gets the range message.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "Please enter an integer."},
        {"", "Please enter an integer."},
        {"12x", "Please enter an integer."},
        {"0", "Please enter an integer between 1 and 10000."},
        {"10001", "Please enter an integer between 1 and 10000."},
        {"-5", "Please enter an integer between 1 and 10000."},
        {"99999999999999", "Please enter an integer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g_messages.clear();
        CSearchFilterDlg dialog;
        dialog.m_resources = m_resources;
        // A refused OK leaves the dialog open, with the focus on the faulty edit; the second OK
        // with 10000 closes it.
        const INT_PTR result = RunDialog(dialog, [&](HWND d) {
            SetDlgItemTextA(d, IDC_FILTER_MAX_HEIGHT, c.text);
            Press(d, IDOK);
            // Still open, with the focus on the edit at fault.
            EXPECT_TRUE(IsWindow(d));
            EXPECT_EQ(GetDlgItem(d, IDC_FILTER_MAX_HEIGHT), GetFocus());
            SetDlgItemTextA(d, IDC_FILTER_MAX_HEIGHT, "10000");
            Press(d, IDOK);
        });
        EXPECT_EQ(IDOK, result);
        // Exactly one message per case: the refusal, and nothing for the accepted retry.
        EXPECT_EQ(std::vector<std::string>{c.message}, g_messages);
        SearchFilter filter;
        dialog.GetFilter(&filter);
        EXPECT_EQ(10000, filter.maxHeight);
    }
}

// The spin buttons take their room from the size fields, which still take and show the largest size.
TEST_F(SearchDialogsTest, FilterSizeFieldsTakeTheirWidestValue) {
    CSearchFilterDlg dialog;
    dialog.m_resources = m_resources;
    RunDialog(dialog, [&](HWND d) {
        // TypingFault must report nothing for typing 10000 into each of the four size fields.
        for (int id : {IDC_FILTER_MIN_WIDTH, IDC_FILTER_MAX_WIDTH, IDC_FILTER_MIN_HEIGHT, IDC_FILTER_MAX_HEIGHT})
            EXPECT_EQ("", typedfield::TypingFault(GetDlgItem(d, id), "10000", "10000")) << id;
        Press(d, IDCANCEL);
    });
}

TEST_F(SearchDialogsTest, FilterDepthCombosKeepMinimumNotAboveMaximum) {
    CSearchFilterDlg dialog;
    dialog.m_resources = m_resources;
    CFilterSettings settings;
    settings.m_minBitCount = 8;
    settings.m_maxBitCount = 8;
    dialog.SetFilterSettings(settings);
    RunDialog(dialog, [](HWND d) {
        // 8 bits is index 2 in both combos.
        EXPECT_EQ(2, SelectedDepth(d, IDC_FILTER_MIN_DEPTH));
        ChooseDepth(d, IDC_FILTER_MAX_DEPTH, 1); // 4: the minimum follows down
        EXPECT_EQ(1, SelectedDepth(d, IDC_FILTER_MIN_DEPTH));
        ChooseDepth(d, IDC_FILTER_MIN_DEPTH, 4); // 32: the maximum follows up
        EXPECT_EQ(4, SelectedDepth(d, IDC_FILTER_MAX_DEPTH));
        // Choosing the lowest maximum pulls the minimum down to it, so both end at 1 bit.
        ChooseDepth(d, IDC_FILTER_MAX_DEPTH, 0);
        EXPECT_EQ(0, SelectedDepth(d, IDC_FILTER_MIN_DEPTH));
        Press(d, IDOK);
    });
    SearchFilter filter;
    dialog.GetFilter(&filter);
    EXPECT_EQ(1, filter.minBitCount);
    EXPECT_EQ(1, filter.maxBitCount);
}

TEST_F(SearchDialogsTest, FilterWithNothingTickedAndExtensionsSetInAnyCase) {
    CSearchFilterDlg dialog;
    dialog.m_resources = m_resources;
    const std::vector<SearchExtension> table = Table({1, 1, 1, 1, 1, 1});
    dialog.SetExtensions(table.data(), 6);
    RunDialog(dialog, [&](HWND d) {
        // A filter set while the dialog shows ticks its extensions without regard to case.
        SearchFilter filter = {};
        // Words are split on spaces and tabs and matched without regard to case: "BMP" ticks box 0
        // and "OcX" ticks box 5.
        filter.extensionWords = "  BMP\tOcX ";
        filter.kinds = SEARCH_KIND_ICON;
        filter.fileTypes = SEARCH_FILE_DLL;
        filter.minWidth = filter.minHeight = 2;
        filter.maxWidth = filter.maxHeight = 3;
        filter.minBitCount = 4;
        filter.maxBitCount = 4;
        dialog.SetFilter(filter);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(i == 0 || i == 5, Ticked(d, 2000 + i)) << i;
        EXPECT_TRUE(Ticked(d, IDC_FILTER_ICON));
        EXPECT_FALSE(Ticked(d, IDC_FILTER_BITMAP));
        EXPECT_TRUE(Ticked(d, IDC_FILTER_DLL));
        EXPECT_EQ("3", Text(d, IDC_FILTER_MAX_WIDTH));
        // A maximum depth of 4 bits is index 1.
        EXPECT_EQ(1, SelectedDepth(d, IDC_FILTER_MAX_DEPTH));
        // Only one set of boxes: the old ones are gone.
        int boxes = 0;
        // Every child with an id of 2000 or more is counted; exactly six means SetFilter removed
        // the boxes it replaced.
        for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            boxes += GetDlgCtrlID(child) >= 2000 ? 1 : 0;
        EXPECT_EQ(6, boxes);

        for (int id : {IDC_FILTER_BITMAP, IDC_FILTER_ICON, IDC_FILTER_CURSOR})
            Tick(d, id, false);
        for (int i = 0; i < 6; ++i)
            Tick(d, 2000 + i, false);
        Press(d, IDOK);
    });
    SearchFilter filter;
    // With nothing ticked GetFilter still succeeds, giving no extension words and no kinds.
    ASSERT_TRUE(dialog.GetFilter(&filter));
    EXPECT_STREQ("", filter.extensionWords);
    EXPECT_EQ(0, filter.kinds);
    EXPECT_EQ("000000", dialog.GetFilterSettings().m_extensions.Format());
}

TEST_F(SearchDialogsTest, FilterOfTheDialogAppliedToAFinishedScan) {
    const std::string root = MakeTestFolder("filtered");
    WriteImageFile(root + "\\small.ico", SEARCH_KIND_ICON, {{16, 16, 4}, {48, 48, 32}});
    WriteImageFile(root + "\\wide.bmp", SEARCH_KIND_BITMAP, {{64, 16, 8}});
    WriteImageFile(root + "\\arrow.cur", SEARCH_KIND_CURSOR, {{32, 32, 1}});
    CImageSearch engine;
    engine.SetFolder(root.c_str(), false);
    engine.SetExtensions(kTable, 6);
    // The count is checked right after Start(false) returns, so the four results (two icon
    // entries, the bitmap and the cursor) are already there.
    ASSERT_TRUE(engine.Start(false));
    ASSERT_EQ(4, engine.GetResultCount());

    CSearchFilterDlg dialog;
    dialog.m_resources = m_resources;
    const std::vector<SearchExtension> table = Table({1, 1, 1, 1, 1, 1});
    dialog.SetExtensions(table.data(), 6);
    RunDialog(dialog, [](HWND d) {
        SetDlgItemTextA(d, IDC_FILTER_MIN_WIDTH, "20"); // drops the 16-pixel icon
        ChooseDepth(d, IDC_FILTER_MIN_DEPTH, 2);       // 8 bits and more: drops the cursor
        Tick(d, 2000, false);                          // not .bmp files
        Press(d, IDOK);
    });
    SearchFilter filter;
    ASSERT_TRUE(dialog.GetFilter(&filter));
    // Of the four results, only the 48x48x32 icon entry passes all three limits: the bitmap is 64
    // wide and 8 bits deep but its extension is unticked.
    engine.SetFilter(&filter);
    ASSERT_EQ(1, engine.GetResultCount());
    SearchResult r;
    ASSERT_TRUE(engine.GetResult(0, &r));
    EXPECT_STREQ("small", r.fileName);
    EXPECT_EQ(48, r.width);
}

// Takes the first visible system dialog on this thread; visibility rather than enabled is the test
// here.
BOOL CALLBACK NotePicker(HWND hwnd, LPARAM param) {
    char title[64] = {};
    GetWindowTextA(hwnd, title, sizeof(title));
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (strcmp(name, "#32770") == 0 && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND g_picker = nullptr;
std::string g_pickerText;
// Appends every child's text followed by "|", so the test can search the picker's text for its
// prompt.
BOOL CALLBACK CollectText(HWND hwnd, LPARAM) {
    char text[128] = {};
    GetWindowTextA(hwnd, text, sizeof(text));
    g_pickerText += std::string(text) + "|";
    return TRUE;
}

// The cancel is posted, so the picker handles it in its own loop after this callback returns.
void CALLBACK CancelPicker(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND picker = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), NotePicker, reinterpret_cast<LPARAM>(&picker));
    if (!picker)
        return;
    KillTimer(nullptr, timer);
    g_picker = picker;
    EnumChildWindows(picker, CollectText, 0);
    PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST(FolderPicker, CancelLeavesThePathAlone) {
    char path[MAX_PATH] = "unchanged";
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, CancelPicker);
    // Cancelling the picker returns 2 and must leave the caller's buffer as it was.
    EXPECT_EQ(2, BrowseForFolder(nullptr, CSIDL_DRIVES, path, sizeof(path)));
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_picker);
    EXPECT_NE(std::string::npos, g_pickerText.find("Choose a folder")) << g_pickerText;
    EXPECT_STREQ("unchanged", path);
}

// Without a test's outlet the Help buttons open the application's help file at the dialog's window.
TEST(SearchDialogHelp, ReachesTheHelpFile) {
    ASSERT_NE(nullptr, CSearchDialog::s_showHelp);
    std::vector<std::string> seen;
    // The hook's lambda captures nothing, so it reaches the local vector through this static
    // pointer.
    static std::vector<std::string>* s_seen = nullptr;
    s_seen = &seen;
    SetHelpDisplayHook([](const std::string& topic) { s_seen->push_back(topic); });
    CSearchDialog::s_showHelp("SearchImage");
    // The hook is removed before the checks, so a failed assertion cannot leave it in place.
    SetHelpDisplayHook(nullptr);
    // The hook receives the help file's path in the module folder followed by ">" and the topic.
    EXPECT_EQ(std::vector<std::string>{CEditorApp::GetModuleFolder() + "\\Lumadrel.chm>SearchImage"}, seen);
}

} // namespace
