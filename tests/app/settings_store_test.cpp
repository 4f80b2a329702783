/*
 * Tests CSettingsStore against the live registry of the current user. It checks that each settings
 * record is stored as exact bytes and is refused at any other size or type. It also checks flag
 * and column texts, fallback defaults, and how file associations are made, checked and given back.
 * A global test environment moves the real product key aside for the whole run and records the
 * real association values, then puts both back at the end. Each test starts with the company key
 * deleted and the three extensions unassociated. Helpers read and write values as raw type and
 * bytes, so results are compared byte for byte.
 */
#include "app/ProgramFolder.h"
#include "app/SettingsStore.h"

#include "tests/app/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kCompanyKey = "Software\\Quillmere";
// The current version's root. The earlier version's key, 1.20, below the same product key is what
// migration moves into it.
const std::string kRoot = "Software\\Quillmere\\Lumadrel\\1.30";
const std::string kSettings = kRoot + "\\Settings";
// The backup of the company key for the run lies outside the company key, so deleting the company
// key in a test leaves the backup alone.
const std::string kBackup = "Software\\LumadrelTests-Backup\\Quillmere";

// These are the three extensions the editor associates. ProductKeyGuard's state array and its
// loops use the same count of 3.
const char* const kExtensions[] = {".bmp", ".ico", ".cur"};
const std::string kFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

// The program ID the editor registers. Its command key holds the command the shell runs to open a
// file.
const std::string kProgIdKey = "Software\\Classes\\LumadrelFile";
const std::string kProgIdCommand = kProgIdKey + "\\shell\\open\\command";
// The program ID's key in the user's class table and in HKEY_CLASSES_ROOT.
const struct {
    HKEY root;
    const char* path;
} kProgIdKeys[] = {{HKEY_CURRENT_USER, "Software\\Classes\\LumadrelFile"}, {HKEY_CLASSES_ROOT, "LumadrelFile"}};
// The prefix of the ProgID backups. The index of the kProgIdKeys entry is appended to it, giving
// ...ProgId0 and ...ProgId1.
const std::string kProgIdBackup = "Software\\LumadrelTests-Backup\\ProgId";

// The program's full path and the file, as the shell runs it.
std::string ProgramOpenCommand() {
    char path[MAX_PATH] = {};
    // With a null module, GetModuleFileNameA gives the path of the running test executable. Both
    // the path and %1 are quoted so that paths with spaces stay whole.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return "\"" + std::string(path) + "\" \"%1\"";
}

std::string ExplorerKey(const std::string& extension) {
    return kFileExts + "\\" + extension;
}

// Sets or (for null) deletes one value, creating the key when needed.
void SetOrDelete(HKEY root, const std::string& path, const char* name, const char* text) {
    if (text) {
        PutText(path, name, text, root);
    } else {
        // A key that is missing is left alone, so deleting a value never creates a key.
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, name);
            RegCloseKey(key);
        }
    }
}

// Puts back a value that GetRaw recorded, with its type and bytes, or deletes the value when it
// was missing.
void RestoreRaw(HKEY root, const std::string& path, const char* name, const RawValue& value) {
    if (value.missing())
        SetOrDelete(root, path, name, nullptr);
    else
        PutRaw(path, name, value.type, value.data.data(), static_cast<DWORD>(value.data.size()), root);
}

// What the prefix held for one extension before the run.
struct ExtensionState {
    // Whether the extension's key existed at all decides whether TearDown restores its default
    // value or deletes the whole key.
    bool classKeyExisted = false;
    RawValue classDefault;
    // The same choice applies to the Explorer key: either its two values are restored, or the
    // whole key is removed.
    bool explorerKeyExisted = false;
    RawValue progId;
    RawValue application;
};

// The tests use the real product key and the real associations: whatever the prefix held there is put
// aside for the run and brought back at its end.
class ProductKeyGuard : public ::testing::Environment {
public:
    void SetUp() override {
        // A backup left behind by an earlier run is cleared first, so the move below starts with
        // an empty target.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kBackup);
        // The company key is moved rather than copied, so every test starts with no settings at
        // all.
        if (RawKeyExists(kCompanyKey)) {
            ASSERT_TRUE(CRegistry::MoveKey(HKEY_CURRENT_USER, kCompanyKey, HKEY_CURRENT_USER, kBackup));
        }
        // For each extension only some values are recorded: the class default and the Explorer
        // Progid and Application. Keys that did not exist are deleted again in TearDown.
        for (int i = 0; i < 3; ++i) {
            ExtensionState& state = m_states[i];
            state.classKeyExisted = RawKeyExists(kExtensions[i], HKEY_CLASSES_ROOT);
            state.classDefault = GetRaw(kExtensions[i], "", HKEY_CLASSES_ROOT);
            state.explorerKeyExisted = RawKeyExists(ExplorerKey(kExtensions[i]));
            state.progId = GetRaw(ExplorerKey(kExtensions[i]), "Progid");
            state.application = GetRaw(ExplorerKey(kExtensions[i]), "Application");
        }
        // The ProgID keys are copied and left in place for the run. TearDown then replaces
        // whatever the live key holds with the copy.
        for (size_t i = 0; i < 2; ++i) {
            const std::string backup = kProgIdBackup + std::to_string(i);
            CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, backup);
            if (RawKeyExists(kProgIdKeys[i].path, kProgIdKeys[i].root))
                CRegistry::CopyKey(kProgIdKeys[i].root, kProgIdKeys[i].path, HKEY_CURRENT_USER, backup, true);
        }
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) {
            const ExtensionState& state = m_states[i];
            // An extension key that was absent before is removed whole, together with anything the
            // tests wrote below it.
            if (state.classKeyExisted)
                RestoreRaw(HKEY_CLASSES_ROOT, kExtensions[i], "", state.classDefault);
            else
                CRegistry::DeleteKeyTree(HKEY_CLASSES_ROOT, kExtensions[i]);
            if (state.explorerKeyExisted) {
                RestoreRaw(HKEY_CURRENT_USER, ExplorerKey(kExtensions[i]), "Progid", state.progId);
                RestoreRaw(HKEY_CURRENT_USER, ExplorerKey(kExtensions[i]), "Application", state.application);
            } else {
                CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, ExplorerKey(kExtensions[i]));
            }
        }
        for (size_t i = 0; i < 2; ++i) {
            const std::string backup = kProgIdBackup + std::to_string(i);
            // The live ProgID key is always deleted and then the backup, if one was made, is moved
            // back. This way a key that only the tests created does not remain after the run.
            CRegistry::DeleteKeyTree(kProgIdKeys[i].root, kProgIdKeys[i].path);
            if (RawKeyExists(backup))
                CRegistry::MoveKey(HKEY_CURRENT_USER, backup, kProgIdKeys[i].root, kProgIdKeys[i].path);
        }
        // The company key is handled the same way: what the tests left is deleted before the
        // original returns from kBackup.
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey);
        if (RawKeyExists(kBackup))
            CRegistry::MoveKey(HKEY_CURRENT_USER, kBackup, HKEY_CURRENT_USER, kCompanyKey);
        CRegistry::DeleteEmptyKey(HKEY_CURRENT_USER, "Software\\LumadrelTests-Backup");
    }

private:
    ExtensionState m_states[3];
};

// Registering the environment at static initialization makes googletest run its SetUp before the
// first test and its TearDown after the last test. googletest owns the environment and deletes it.
const ::testing::Environment* const g_guard = ::testing::AddGlobalTestEnvironment(new ProductKeyGuard);

// Every test starts without settings and without any association of the three extensions.
class SettingsStoreTest : public ::testing::Test {
protected:
    // All settings live below the company key, so deleting it gives each test an empty store. For
    // the class default, SetOrDelete removes only the default value and keeps the extension's key.
    void SetUp() override {
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey);
        for (const char* extension : kExtensions) {
            CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, ExplorerKey(extension));
            SetOrDelete(HKEY_CLASSES_ROOT, extension, "", nullptr);
        }
    }
    void TearDown() override { CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey); }
};

// Writes a record through its own Store into a buffer of its stored size, so two records compare
// equal exactly when their stored images do.
template <typename Record> std::vector<BYTE> Image(const Record& record) {
    std::vector<BYTE> image(Record::kStoredSize);
    record.Store(image.data());
    return image;
}

// Does the same as Image, for a bare set of recreate options.
std::vector<BYTE> OptionsImage(const CRecreateOptions& options) {
    std::vector<BYTE> image(CRecreateOptions::kStoredSize);
    options.Store(image.data());
    return image;
}

// Appends b to a copy of a. Because a is taken by value, a braced byte list can be passed as the
// first argument.
std::vector<BYTE> Cat(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The default recreate options as stored: type word, bilinear, 128, white blend, white, then the 8-, 4- and
// 1-bit options each behind a type word.
const std::vector<BYTE> kDefaultOptions = {0, 0, 0, 0, 0,    0x80, 1, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0,
                                           1, 0, 0, 0, 0, 0, 0,    1, 0,    0,    0,    0, 0, 1};

TEST_F(SettingsStoreTest, RecordImagesAreStoredByteForByte) {
    CGeneralSettings general;
    general.m_startupImageType = -1;
    general.m_bitmapZoom = 3;
    general.m_iconZoom = 10;
    general.m_cursorZoom = 7;
    // General is 19 bytes: the startup type -1 as FF FF FF FF, then the zooms 3, 10 and 7 as
    // little-endian four-byte numbers, then three bytes that are zero here.
    ASSERT_TRUE(CSettingsStore::SaveGeneral(general));
    EXPECT_EQ((std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 10, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0}),
              GetRaw(kSettings, "General").data);

    CNewImageSettings bitmap;
    bitmap.m_depthIndex = 0;
    bitmap.m_sizeIndex = 5;
    bitmap.m_customWidth = 300;
    bitmap.m_customHeight = 20;
    bitmap.m_square = 0;
    bitmap.m_imageSource = 1;
    bitmap.m_sourceFile = "C:\\a.bmp";
    // Bitmap is 18 bytes. Depth 0, size 5, width 300 (0x12C, stored as 2C 01 00 00) and height 20
    // are four-byte numbers, followed by square 0 and source 1 as single bytes. The file name goes
    // into its own text value.
    ASSERT_TRUE(CSettingsStore::SaveBitmapOptions(bitmap));
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0, 0, 5, 0, 0, 0, 0x2C, 1, 0, 0, 20, 0, 0, 0, 0, 1}),
              GetRaw(kSettings, "Bitmap").data);
    EXPECT_EQ("C:\\a.bmp", GetRaw(kSettings, "Bitmap_FromFile").text());

    CNewImageSettings icon;
    icon.m_depthIndex = 3;
    icon.m_customWidth = 48;
    icon.m_customHeight = 24;
    icon.m_formats.push_back(std::make_unique<ImageFormatSpec>(ImageFormatSpec{16, 16, 4}));
    icon.m_formats.push_back(nullptr);
    icon.m_formats.push_back(std::make_unique<ImageFormatSpec>(ImageFormatSpec{256, 256, 32}));
    // The Icon value adds a four-byte format count of 3 after the 18 bytes, because the null entry
    // is counted too. In Icon_ImgList each format takes five bytes: a two-byte width, a two-byte
    // height and a one-byte bit count. So 256 is stored as 00 01, and the null entry is five zero
    // bytes.
    ASSERT_TRUE(CSettingsStore::SaveIconOptions(icon));
    EXPECT_EQ((std::vector<BYTE>{3, 0, 0, 0, 2, 0, 0, 0, 48, 0, 0, 0, 24, 0, 0, 0, 1, 0, 3, 0, 0, 0}),
              GetRaw(kSettings, "Icon").data);
    EXPECT_EQ((std::vector<BYTE>{16, 0, 16, 0, 4, /* null entry */ 0, 0, 0, 0, 0, 0, 1, 0, 1, 32}),
              GetRaw(kSettings, "Icon_ImgList").data);

    ToolWindowStateList boxes;
    boxes.push_back(std::make_unique<CToolWindowState>());
    boxes[0]->m_name = "DrawToolsBox";
    boxes[0]->m_visible = 0;
    boxes[0]->m_floating = 1;
    boxes[0]->m_top = -5;
    boxes[0]->m_left = 300;
    boxes[0]->m_dockSide = 0x1000;
    boxes.push_back(std::make_unique<CToolWindowState>());
    boxes[1]->m_name = "ColorBox";
    // Each tool box is stored as its own 14-byte value named after the box. Visible and floating
    // are single bytes, then top -5 (FB FF FF FF), left 300 and dock side 0x1000 are four-byte
    // numbers. The second box shows the stored defaults of a fresh state.
    ASSERT_TRUE(CSettingsStore::SaveToolBars(&boxes));
    EXPECT_EQ((std::vector<BYTE>{0, 1, 0xFB, 0xFF, 0xFF, 0xFF, 0x2C, 1, 0, 0, 0, 0x10, 0, 0}),
              GetRaw(kSettings + "\\ToolBars", "DrawToolsBox").data);
    EXPECT_EQ((std::vector<BYTE>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}),
              GetRaw(kSettings + "\\ToolBars", "ColorBox").data);

    CDialogStatus status;
    status.m_remember = 1;
    status.m_second = 0;
    ASSERT_TRUE(CSettingsStore::SaveNewDlgStatus(status));
    EXPECT_EQ((std::vector<BYTE>{1, 1}), GetRaw(kSettings + "\\DlgStatus", "New").data);

    CResizeSettings resize;
    resize.m_width = 640;
    resize.m_height = 48;
    resize.m_scaleToFit = 1;
    resize.m_options.m_resampleType = 100;
    resize.m_options.m_opacityThreshold = 200;
    resize.m_options.m_blendChoice = 6;
    resize.m_options.m_customColor = RGB(1, 2, 3);
    resize.m_options.m_depth8 = CDepthOptions(0, 1);
    resize.m_options.m_depth4 = CDepthOptions(1, 0);
    resize.m_options.m_depth1 = CDepthOptions(1, 1);
    // OnResize stores width 640 (80 02) and height 48 as two-byte numbers and the fit flag as one
    // byte. Then come the 29 option bytes: the type word, resample 100, threshold 200, blend 6 and
    // color 01 02 03 00. After that each depth has a type word and its two bytes: (0,1), (1,0) and
    // (1,1), 34 bytes in all.
    ASSERT_TRUE(CSettingsStore::SaveResizeOptions(resize));
    EXPECT_EQ((std::vector<BYTE>{0x80, 2, 48, 0, 1, 0, 0, 0, 0, 100, 200, 6, 1, 2, 3, 0, 0, 0,
                                 0,    0, 0,  1, 0, 0, 0, 0, 1, 0,   0,   0, 0, 0, 1, 1}),
              GetRaw(kSettings + "\\Recreate", "OnResize").data);

    CPasteSettings paste;
    paste.m_pasteMode = 4;
    ASSERT_TRUE(CSettingsStore::SavePasteOptions(paste));
    // Paste is the four-byte paste mode followed by the 29 default option bytes, 33 bytes in all.
    EXPECT_EQ(Cat({4, 0, 0, 0}, kDefaultOptions), GetRaw(kSettings, "Paste").data);
    ASSERT_TRUE(CSettingsStore::SaveCreateOptions(CRecreateOptions()));
    EXPECT_EQ(kDefaultOptions, GetRaw(kSettings + "\\Recreate", "OnCreate").data);

    // Every record reads back as written.
    CGeneralSettings general2;
    EXPECT_TRUE(CSettingsStore::LoadGeneral(general2));
    EXPECT_EQ(Image(general), Image(general2));
    CNewImageSettings bitmap2;
    EXPECT_TRUE(CSettingsStore::LoadBitmapOptions(bitmap2));
    EXPECT_EQ(Image(bitmap), Image(bitmap2));
    EXPECT_EQ("C:\\a.bmp", bitmap2.m_sourceFile);
    CNewImageSettings icon2;
    EXPECT_TRUE(CSettingsStore::LoadIconOptions(icon2));
    EXPECT_EQ(Image(icon), Image(icon2));
    ASSERT_EQ(2u, icon2.m_formats.size()) << "the null entry's zero bytes are no format";
    EXPECT_EQ(256, icon2.m_formats[1]->m_width);
    EXPECT_EQ(32, icon2.m_formats[1]->m_bitCount);
    ToolWindowStateList boxes2;
    EXPECT_TRUE(CSettingsStore::LoadToolBars(boxes2));
    ASSERT_EQ(2u, boxes2.size());
    EXPECT_EQ("DrawToolsBox", boxes2[0]->m_name);
    EXPECT_EQ(Image(*boxes[0]), Image(*boxes2[0]));
    EXPECT_EQ("ColorBox", boxes2[1]->m_name);
    CDialogStatus status2;
    EXPECT_TRUE(CSettingsStore::LoadNewDlgStatus(status2));
    EXPECT_EQ(1, status2.m_remember);
    CResizeSettings resize2;
    EXPECT_TRUE(CSettingsStore::LoadResizeOptions(resize2));
    EXPECT_EQ(Image(resize), Image(resize2));
    CPasteSettings paste2;
    paste2.m_pasteMode = 3;
    // Starting from mode 3 shows that the 4 came from the store and not from a default.
    EXPECT_TRUE(CSettingsStore::LoadPasteOptions(paste2));
    EXPECT_EQ(4, paste2.m_pasteMode);
}

// One stored record image: where it lives and a load that starts from a fixed record and shows the result.
struct ImageValue {
    const char* section;
    const char* name;
    // This is the only byte count the store accepts for this value.
    DWORD size;
    // Loads into a fresh record whose starting values differ from what an all-zero image gives,
    // and returns the result as bytes. This makes it visible whether the stored value was taken.
    std::function<std::vector<BYTE>()> load;
};

// Starts at 0x77, so any value the load writes, zero included, differs from the starting byte.
std::vector<BYTE> LoadedByte(std::function<bool(BYTE&)> load) {
    BYTE value = 0x77;
    load(value);
    return {value};
}

TEST_F(SettingsStoreTest, RecordImagesAreTakenOnlyAtTheirExactSize) {
    const ImageValue values[] = {
        {"", "General", 19,
         [] {
             CGeneralSettings s;
             // Startup type 2 keeps an all-zero image, once taken, from matching the record that
             // was left untouched.
             s.m_startupImageType = 2;
             CSettingsStore::LoadGeneral(s);
             return Image(s);
         }},
        {"", "Bitmap", 18,
         [] {
             CNewImageSettings s;
             CSettingsStore::LoadBitmapOptions(s);
             return Image(s);
         }},
        {"", "NewFormat", 18,
         [] {
             CNewImageSettings s;
             CSettingsStore::LoadNewFormat(s);
             return Image(s);
         }},
        {"", "Icon", 22,
         [] {
             CNewImageSettings s;
             CSettingsStore::LoadIconOptions(s);
             return Image(s);
         }},
        {"", "Cursor", 22,
         [] {
             CNewImageSettings s;
             CSettingsStore::LoadCursorOptions(s);
             return Image(s);
         }},
        {"", "Paste", 33,
         [] {
             CPasteSettings s;
             CSettingsStore::LoadPasteOptions(s);
             return Image(s);
         }},
        {"DlgStatus", "New", 2,
         [] {
             CDialogStatus s;
             // Remember starts at 1 for the same reason: a taken zero then shows.
             s.m_remember = 1;
             CSettingsStore::LoadNewDlgStatus(s);
             return Image(s);
         }},
        {"DlgStatus", "NewFormat", 2,
         [] {
             CDialogStatus s;
             s.m_remember = 1;
             CSettingsStore::LoadNewFormatDlgStatus(s);
             return Image(s);
         }},
        {"Recreate", "OnResize", 34,
         [] {
             CResizeSettings s;
             CSettingsStore::LoadResizeOptions(s);
             return Image(s);
         }},
        {"Recreate", "OnCreate", 29,
         [] {
             CRecreateOptions s;
             CSettingsStore::LoadCreateOptions(s);
             return OptionsImage(s);
         }},
        {"Search", "Recursive", 1,
         [] {
             CSearchSettings s;
             CSettingsStore::LoadSearch(s);
             return std::vector<BYTE>{s.m_recursive};
         }},
        {"Filter", "ITbmp", 1,
         [] {
             CFilterSettings s;
             CSettingsStore::LoadFilter(s);
             return std::vector<BYTE>{s.m_showBitmaps};
         }},
        {"SearchFrame", "Grid", 1,
         [] {
             CSearchFrameSettings s;
             CSettingsStore::LoadSearchFrame(s);
             return std::vector<BYTE>{s.m_grid};
         }},
        {"WarnDlg", "2", 1, [] { return LoadedByte([](BYTE& b) { return CSettingsStore::LoadWarningFlag(2, b); }); }},
        {"ToolBars", "DrawToolsBox", 14,
         [] {
             ToolWindowStateList list;
             CSettingsStore::LoadToolBars(list);
             std::vector<BYTE> all;
             for (const auto& state : list)
                 all = Cat(all, Image(*state));
             return all;
         }},
    };
    // ColorBox is stored in advance, so an accepted DrawToolsBox gives a list of two boxes, which
    // differs from the empty list a refused value gives.
    PutBytes(kSettings + "\\ToolBars", "ColorBox", std::vector<BYTE>(14, 1));
    for (const ImageValue& v : values) {
        // An empty section names the Settings key itself.
        const std::string path = kSettings + (*v.section ? std::string("\\") + v.section : std::string());
        // With the value deleted, the load shows what a record keeps when nothing is taken. Every
        // refused image below must give that same result.
        RegDeleteKeyValueA(HKEY_CURRENT_USER, path.c_str(), v.name);
        const std::vector<BYTE> unchanged = v.load();
        // One byte short and one byte long are both refused. For the one-byte values, the short
        // case is an empty value.
        for (DWORD size : {v.size - 1, v.size + 1}) {
            PutBytes(path, v.name, std::vector<BYTE>(size, 0));
            EXPECT_EQ(unchanged, v.load()) << v.name << " stored with " << size << " bytes";
        }
        // The type is checked as well as the size, so four zero bytes of REG_DWORD are refused.
        PutRaw(path, v.name, REG_DWORD, "\0\0\0\0", 4);
        EXPECT_EQ(unchanged, v.load()) << v.name << " stored as REG_DWORD";
        // Zeros of the exact size must be taken, and the starting values chosen above make that
        // visible.
        PutBytes(path, v.name, std::vector<BYTE>(v.size, 0));
        EXPECT_NE(unchanged, v.load()) << v.name << " stored with its exact size";
    }
}

TEST_F(SettingsStoreTest, RecreateImagesMustBeValid) {
    // Resample type 5, and blend choice 7, are refused; type 100 with choice 6 is taken.
    std::vector<BYTE> bad = Cat({3, 0, 0, 0}, kDefaultOptions);
    // Byte 8 is the resample type: the four-byte paste mode and the options' four-byte type word
    // come before it.
    bad[4 + 4] = 5;
    PutBytes(kSettings, "Paste", bad);
    CPasteSettings paste;
    EXPECT_FALSE(CSettingsStore::LoadPasteOptions(paste));
    // A refused image is not taken in part: the mode keeps its starting 1 instead of the stored 3.
    EXPECT_EQ(1, paste.m_pasteMode);

    std::vector<BYTE> create = kDefaultOptions;
    // Byte 6 of the options is the blend choice, and byte 4, set below, is the resample type.
    create[6] = 7;
    PutBytes(kSettings + "\\Recreate", "OnCreate", create);
    CRecreateOptions options;
    options.m_opacityThreshold = 9;
    EXPECT_FALSE(CSettingsStore::LoadCreateOptions(options));
    EXPECT_EQ(9, options.m_opacityThreshold);
    create[4] = 100;
    create[6] = 6;
    PutBytes(kSettings + "\\Recreate", "OnCreate", create);
    EXPECT_TRUE(CSettingsStore::LoadCreateOptions(options));
    EXPECT_EQ(100, options.m_resampleType);
    EXPECT_EQ(6, options.m_blendChoice);
}

// Builds an Icon image with depth 1, size 5, 64x64, square 0 and source 2, followed by count as a
// little-endian four-byte number.
std::vector<BYTE> IconImage(DWORD count) {
    std::vector<BYTE> image = {1, 0, 0, 0, 5, 0, 0, 0, 64, 0, 0, 0, 64, 0, 0, 0, 0, 2};
    for (int i = 0; i < 4; ++i)
        image.push_back(BYTE(count >> (8 * i)));
    return image;
}

TEST_F(SettingsStoreTest, IconFormatListsAreCheckedAgainstTheirCount) {
    CNewImageSettings icon;
    icon.m_sourceFile = "kept";
    PutBytes(kSettings, "Icon", IconImage(3));
    // Three formats need 15 bytes, so a 10-byte list is refused and the whole record with it. The
    // depth keeps its starting 4 instead of taking the stored 1.
    PutBytes(kSettings, "Icon_ImgList", std::vector<BYTE>(10, 1));
    EXPECT_FALSE(CSettingsStore::LoadIconOptions(icon));
    EXPECT_EQ(4, icon.m_depthIndex) << "a list of the wrong size leaves the whole record";

    // 32x32x32, then 300x32x8 (too wide) and 16x16x2 (no such depth).
    PutBytes(kSettings, "Icon_ImgList", {32, 0, 32, 0, 32, 0x2C, 1, 32, 0, 8, 16, 0, 16, 0, 2});
    PutText(kSettings, "Icon_FromFile", "C:\\x.ico");
    // The 15 bytes pass the count check, and each entry is then checked on its own. Only the
    // 32x32x32 entry remains, while the depth, the size and the file name are taken.
    EXPECT_TRUE(CSettingsStore::LoadIconOptions(icon));
    EXPECT_EQ(1, icon.m_depthIndex);
    EXPECT_EQ(5, icon.m_sizeIndex);
    ASSERT_EQ(1u, icon.m_formats.size());
    EXPECT_EQ(32, icon.m_formats[0]->m_width);
    EXPECT_EQ("C:\\x.ico", icon.m_sourceFile);

    // No formats: the list value is not read, the file name is.
    PutBytes(kSettings, "Icon", IconImage(0));
    EXPECT_TRUE(CSettingsStore::LoadIconOptions(icon));
    EXPECT_TRUE(icon.m_formats.empty());
    EXPECT_EQ("C:\\x.ico", icon.m_sourceFile);

    // Counts whose list cannot exist, or would overflow, are refused without reading anything.
    for (DWORD count : {0x10000000u, 0x40000000u, 0xFFFFFFFFu}) {
        // At five bytes per entry, a count of 0x10000000 needs 0x50000000 bytes. 0x40000000 x 5 =
        // 0x140000000 does not fit in 32 bits, and neither does 0xFFFFFFFF x 5. Each of these is
        // refused with the depth left at 2.
        PutBytes(kSettings, "Icon", IconImage(count));
        icon.m_depthIndex = 2;
        EXPECT_FALSE(CSettingsStore::LoadIconOptions(icon)) << count;
        EXPECT_EQ(2, icon.m_depthIndex);
    }
}

TEST_F(SettingsStoreTest, FlagListsAreStoredAsDigits) {
    CSearchSettings search;
    search.m_directory = "C:\\icons";
    search.SetExtensionFlag(1, 0);
    search.SetExtensionFlag(4, 12); // any other value is on, and stays one character
    ASSERT_TRUE(CSettingsStore::SaveSearch(search));
    // The six extension flags become six digits: flag 1, turned off, gives the 0, and the flag set
    // to 12 gives a 1. The text is stored as REG_SZ.
    EXPECT_EQ("101111", GetRaw(kSettings + "\\Search", "Info").text());
    EXPECT_EQ(DWORD(REG_SZ), GetRaw(kSettings + "\\Search", "Info").type);

    // Without "Recursive" the flags stay as they were.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, (kSettings + "\\Search").c_str(), "Recursive");
    PutText(kSettings + "\\Search", "Info", "10");
    CSearchSettings loaded;
    loaded.SetExtensionFlag(5, 0);
    // The directory is taken even though the load reports false, while the flags are not: flag 5
    // stays off.
    EXPECT_FALSE(CSettingsStore::LoadSearch(loaded));
    EXPECT_EQ("C:\\icons", loaded.m_directory);
    EXPECT_EQ(0, loaded.GetExtensionFlag(5));

    PutBytes(kSettings + "\\Search", "Recursive", {0});
    EXPECT_TRUE(CSettingsStore::LoadSearch(loaded));
    EXPECT_EQ(0, loaded.m_recursive);
    // Info "10" now gives a list of two flags. Flags 2 to 5 lie past its end and read as on.
    EXPECT_EQ(2, loaded.GetExtensionFlagCount());
    EXPECT_EQ(1, loaded.GetExtensionFlag(0));
    EXPECT_EQ(0, loaded.GetExtensionFlag(1));
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(1, loaded.GetExtensionFlag(i)) << "beyond the stored list: on";
}

TEST_F(SettingsStoreTest, FilterLimitsFallBackToFixedDefaults) {
    CFilterSettings filter;
    filter.m_showIcons = 0;
    filter.m_minWidth = 16;
    filter.m_maxBitCount = 8;
    filter.SetFormatFlag(2, 0);
    ASSERT_TRUE(CSettingsStore::SaveFilter(filter));
    // Format flag 2 off gives 11011 for the five format flags, and all six extension flags are on.
    EXPECT_EQ("11011", GetRaw(kSettings + "\\Filter", "FrmtInfo").text());
    EXPECT_EQ("111111", GetRaw(kSettings + "\\Filter", "ExtInfo").text());

    RegDeleteKeyValueA(HKEY_CURRENT_USER, (kSettings + "\\Filter").c_str(), "MinWidth");
    CFilterSettings loaded;
    loaded.m_minWidth = 99;
    EXPECT_TRUE(CSettingsStore::LoadFilter(loaded));
    EXPECT_EQ(0, loaded.m_showIcons);
    EXPECT_EQ(1, loaded.m_minWidth) << "a missing limit takes its fixed default";
    EXPECT_EQ(8, loaded.m_maxBitCount);
    EXPECT_EQ(0, loaded.GetFormatFlag(2));

    // The first missing show flag ends the load.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, (kSettings + "\\Filter").c_str(), "ITico");
    CFilterSettings partial;
    partial.m_showBitmaps = 0;
    partial.m_showCursors = 0;
    partial.m_maxBitCount = 24;
    EXPECT_FALSE(CSettingsStore::LoadFilter(partial));
    // ITbmp is read before ITico and is taken. The cursor flag and the bit-count limit come later
    // and keep their starting values.
    EXPECT_EQ(1, partial.m_showBitmaps);
    EXPECT_EQ(0, partial.m_showCursors);
    EXPECT_EQ(24, partial.m_maxBitCount);
}

TEST_F(SettingsStoreTest, PrintPageMarginsFollowTheLocaleTheyWereStoredUnder) {
    CPrintPageSettings page;
    page.m_headerFormat = "&l&f";
    page.m_footerFormat = "";
    SetRect(&page.m_margins, 1, 2, 3, 4);
    ASSERT_TRUE(CSettingsStore::SavePrintPage(page));
    const std::string path = kSettings + "\\PrintPage";
    // Margins is four little-endian four-byte numbers in the order left, top, right, bottom.
    // Metric is one byte holding the locale's measurement system at save time.
    EXPECT_EQ((std::vector<BYTE>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}), GetRaw(path, "Margins").data);
    EXPECT_EQ(std::vector<BYTE>{page.m_metric}, GetRaw(path, "Metric").data);

    CPrintPageSettings loaded;
    EXPECT_TRUE(CSettingsStore::LoadPrintPage(loaded));
    EXPECT_EQ("&l&f", loaded.m_headerFormat);
    EXPECT_EQ("", loaded.m_footerFormat);
    EXPECT_TRUE(EqualRect(&page.m_margins, &loaded.m_margins));

    // Margins stored under the other measurement system are not taken.
    PutBytes(path, "Metric", {BYTE(page.m_metric ? 0 : 1)});
    CPrintPageSettings other;
    const RECT defaults = other.m_margins;
    EXPECT_TRUE(CSettingsStore::LoadPrintPage(other));
    EXPECT_TRUE(EqualRect(&defaults, &other.m_margins));
    // The stored Metric is not taken either, so the locale's own system stays.
    EXPECT_EQ(page.m_metric, other.m_metric);

    // A two-byte Metric value is refused, and so is a 15-byte Margins value. In both cases the
    // load reports false and the margins keep their defaults.
    PutBytes(path, "Metric", {page.m_metric, 0});
    EXPECT_FALSE(CSettingsStore::LoadPrintPage(other));
    PutBytes(path, "Metric", {page.m_metric});
    PutBytes(path, "Margins", std::vector<BYTE>(15, 1));
    EXPECT_FALSE(CSettingsStore::LoadPrintPage(other));
    EXPECT_TRUE(EqualRect(&defaults, &other.m_margins));
}

TEST_F(SettingsStoreTest, NumbersAndTextsWithDefaults) {
    CSearchFrameSettings frame;
    frame.m_columns.Parse("0,2", "120,80");
    frame.m_viewWidth = 250;
    frame.m_frameHeight = 500;
    frame.m_zoom = 4;
    ASSERT_TRUE(CSettingsStore::SaveSearchFrame(frame));
    EXPECT_EQ("0,2", GetRaw(kSettings + "\\SearchFrame", "LCIndexInfo").text());
    // With FrameWidth deleted, its fixed default 600 replaces the starting 1, while the values
    // still stored read back as saved.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, (kSettings + "\\SearchFrame").c_str(), "FrameWidth");
    CSearchFrameSettings loaded;
    loaded.m_frameWidth = 1;
    EXPECT_TRUE(CSettingsStore::LoadSearchFrame(loaded));
    EXPECT_EQ(2u, loaded.m_columns.m_columns.size());
    EXPECT_EQ(80, loaded.m_columns.m_columns[1]->m_width);
    EXPECT_EQ(250, loaded.m_viewWidth);
    EXPECT_EQ(600, loaded.m_frameWidth);
    EXPECT_EQ(500, loaded.m_frameHeight);
    EXPECT_EQ(4, loaded.m_zoom);

    // A null column makes the save report false and leaves the stored index text as it was.
    frame.m_columns.m_columns.push_back(nullptr);
    frame.m_zoom = 2;
    EXPECT_FALSE(CSettingsStore::SaveSearchFrame(frame));
    EXPECT_EQ("0,2", GetRaw(kSettings + "\\SearchFrame", "LCIndexInfo").text()) << "nothing is written";

    // Apply types 1 and 2 are taken; anything else is 0.
    const struct {
        bool stored;
        DWORD value;
        int expected;
    } applyTypes[] = {{true, 1, 1}, {true, 2, 2}, {true, 3, 0}, {true, DWORD(-1), 0}, {false, 0, 0}};
    // Each palette record starts at 2, so a refused or missing type shows up as 0 and not as the
    // starting value.
    for (const auto& c : applyTypes) {
        RegDeleteKeyValueA(HKEY_CURRENT_USER, (kSettings + "\\Palette").c_str(), "Apply Type");
        if (c.stored)
            PutRaw(kSettings + "\\Palette", "Apply Type", REG_DWORD, &c.value, 4);
        CPaletteSettings palette;
        palette.m_applyType = 2;
        CSettingsStore::LoadPaletteApplyType(palette);
        EXPECT_EQ(c.expected, palette.m_applyType) << c.value;
    }

    CFixRegionSettings region;
    region.m_width = 100;
    ASSERT_TRUE(CSettingsStore::SaveFixRegion(region));
    // A missing Height falls back to 32, while Width is still stored and reads 100.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, (kSettings + "\\FixRegion").c_str(), "Height");
    CFixRegionSettings region2;
    region2.m_height = 5;
    CSettingsStore::LoadFixRegion(region2);
    EXPECT_EQ(100, region2.m_width);
    EXPECT_EQ(32, region2.m_height);

    // With nothing stored, the filter index reads 0.
    EXPECT_EQ(0, CSettingsStore::LoadSaveFilterIndex());
    ASSERT_TRUE(CSettingsStore::SaveSaveFilterIndex(3));
    EXPECT_EQ(3, CSettingsStore::LoadSaveFilterIndex());

    // ProgramFolder's result, which has no trailing backslash, is the default image folder, and
    // PALETTES below it is the default palette folder.
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE('\\', folder.back());
    CInitDirSettings dirs;
    CSettingsStore::LoadInitDirectories(dirs);
    EXPECT_EQ(folder, dirs.m_imageFolder);
    EXPECT_EQ(folder + "\\PALETTES", dirs.m_paletteFolder);
    // Any text is taken back as the image folder, even one that names a file.
    dirs.m_imageFolder = "C:\\img\\a.ico";
    ASSERT_TRUE(CSettingsStore::SaveInitDirectories(dirs));
    CInitDirSettings dirs2;
    CSettingsStore::LoadInitDirectories(dirs2);
    EXPECT_EQ("C:\\img\\a.ico", dirs2.m_imageFolder);

    // The file dialogs add a backslash and a wildcard to their folder in a buffer of MAX_PATH: a stored folder
    // that leaves no room for them is not taken.
    for (const size_t length : {size_t(MAX_PATH - 3), size_t(MAX_PATH - 2), size_t(400)}) {
        // A 257-character folder plus the backslash, the wildcard and the terminator fills
        // MAX_PATH (260) exactly, so it is taken. Folders of 258 or 400 characters would overflow,
        // and the palette folder is then left empty.
        const std::string stored = "C:\\" + std::string(length - 3, 'f');
        PutText(kSettings + "\\InitDirectory", "PalFiles", stored);
        CSettingsStore::LoadInitDirectories(dirs2);
        EXPECT_EQ(length < MAX_PATH - 2 ? stored : "", dirs2.m_paletteFolder) << length;
    }
}

TEST_F(SettingsStoreTest, ToolBoxListsAndNotices) {
    // "DrawToolsBox" missing: the list is empty even with "ColorBox" stored.
    PutBytes(kSettings + "\\ToolBars", "ColorBox", std::vector<BYTE>(14, 0));
    ToolWindowStateList list;
    list.push_back(std::make_unique<CToolWindowState>());
    EXPECT_FALSE(CSettingsStore::LoadToolBars(list));
    // The refused load also clears the entry the list held before it.
    EXPECT_TRUE(list.empty());

    EXPECT_FALSE(CSettingsStore::SaveToolBars(nullptr));
    list.push_back(std::make_unique<CToolWindowState>());
    list[0]->m_name = "DrawToolsBox";
    list.push_back(std::make_unique<CToolWindowState>()); // no name
    // The unnamed second box makes the save report false, but the first box was written by then:
    // DrawToolsBox holds its 14 bytes.
    EXPECT_FALSE(CSettingsStore::SaveToolBars(&list));
    EXPECT_EQ(14u, GetRaw(kSettings + "\\ToolBars", "DrawToolsBox").data.size());

    BYTE flag = 0;
    // A missing warning flag loads as 1 and reports false.
    EXPECT_FALSE(CSettingsStore::LoadWarningFlag(1, flag));
    EXPECT_EQ(1, flag);
    ASSERT_TRUE(CSettingsStore::SaveWarningFlag(17, 0));
    EXPECT_EQ(std::vector<BYTE>{0}, GetRaw(kSettings + "\\WarnDlg", "17").data);
    EXPECT_TRUE(CSettingsStore::LoadWarningFlag(17, flag));
    EXPECT_EQ(0, flag);
    // An empty value is refused the same way and also gives 1.
    PutBytes(kSettings + "\\WarnDlg", "3", {});
    EXPECT_FALSE(CSettingsStore::LoadWarningFlag(3, flag));
    EXPECT_EQ(1, flag);
}

// Explorer "Progid" and "Application" and the class default of one extension; null deletes the value.
void SetAssociation(const char* extension, const char* progId, const char* application, const char* classes) {
    SetOrDelete(HKEY_CURRENT_USER, ExplorerKey(extension), "Progid", progId);
    SetOrDelete(HKEY_CURRENT_USER, ExplorerKey(extension), "Application", application);
    SetOrDelete(HKEY_CLASSES_ROOT, extension, "", classes);
}

// Reads what SetFileAssociation saved for the extension under the current version's
// FileAssociations key.
RawValue SavedState(const char* extension, const char* name) {
    return GetRaw(kRoot + "\\FileAssociations\\" + extension, name);
}

TEST_F(SettingsStoreTest, AssociationIsDecidedByTheFirstValuePresent) {
    const struct {
        const char* extension;
        const char* progId;
        const char* application;
        const char* classes;
        bool associated;
    } cases[] = {
        {".ico", "Other.Ico", nullptr, "LumadrelFile", false},
        {".cur", nullptr, "Lumadrel", nullptr, true},
        {".bmp", nullptr, "mspaint.exe", "LumadrelFile", false},
        {".bmp", nullptr, nullptr, "LumadrelFile", true},
        {".bmp", "LumadrelFile", "mspaint.exe", "Paint.Picture", true},
        {".bmp", "lumadrelfile", nullptr, nullptr, false},
        {".bmp", nullptr, nullptr, nullptr, false},
    };
    // Only the first value present decides. Another program's Progid wins over the editor's class
    // default, and an Application of Lumadrel counts on its own. The Progid match is
    // case-sensitive, so lumadrelfile is not the editor's.
    for (const auto& c : cases) {
        SetAssociation(c.extension, c.progId, c.application, c.classes);
        EXPECT_EQ(c.associated, CSettingsStore::IsFileAssociated(c.extension))
            << c.extension << " " << (c.progId ? c.progId : "-") << " " << (c.application ? c.application : "-");
    }

    // A refused "General" value keeps the defaults, but the flags still show the live state.
    SetAssociation(".cur", nullptr, "Lumadrel", nullptr);
    // Twenty bytes are not General's 19, so the value is refused and the defaults 1 and 9 stay.
    // The association flags still come from the live values: .cur was set just above, .ico still
    // has Other.Ico as its Progid from the cases, and .bmp has nothing.
    PutBytes(kSettings, "General", std::vector<BYTE>(20, 5));
    CGeneralSettings general;
    EXPECT_FALSE(CSettingsStore::LoadGeneral(general));
    EXPECT_EQ(1, general.m_startupImageType);
    EXPECT_EQ(9, general.m_iconZoom);
    EXPECT_EQ(0, general.m_associateBmp);
    EXPECT_EQ(0, general.m_associateIco);
    EXPECT_EQ(1, general.m_associateCur);
}

TEST_F(SettingsStoreTest, AssociatingSavesWhatWasThereAndRestoringBringsItBack) {
    SetAssociation(".bmp", "Other.Bmp", nullptr, "Paint.Picture");
    // Associating writes the editor's ProgID into both the Explorer choice and the class default,
    // and deletes Application. It saves the three values it replaced, with a missing Application
    // saved as the empty text.
    CSettingsStore::SetFileAssociation(".bmp", true);
    EXPECT_TRUE(CSettingsStore::IsFileAssociated(".bmp"));
    EXPECT_EQ("LumadrelFile", GetRaw(ExplorerKey(".bmp"), "Progid").text());
    EXPECT_EQ("LumadrelFile", GetRaw(".bmp", "", HKEY_CLASSES_ROOT).text());
    EXPECT_TRUE(GetRaw(ExplorerKey(".bmp"), "Application").missing());
    EXPECT_EQ("Other.Bmp", SavedState(".bmp", "CurrentProgID").text());
    EXPECT_EQ("", SavedState(".bmp", "CurrentApplication").text());
    EXPECT_EQ("Paint.Picture", SavedState(".bmp", "ClassesProgID").text());
    EXPECT_EQ(ProgramOpenCommand(), GetRaw(kProgIdCommand, "").text()) << "the ProgID opens with the editor";

    // Associating again must not save the editor's own values over the earlier ones.
    CSettingsStore::SetFileAssociation(".bmp", true);
    EXPECT_EQ("Other.Bmp", SavedState(".bmp", "CurrentProgID").text());
    EXPECT_EQ("Paint.Picture", SavedState(".bmp", "ClassesProgID").text());

    // Unassociating writes the saved texts back and leaves the saved values in place as empty
    // REG_SZ texts.
    CSettingsStore::SetFileAssociation(".bmp", false);
    EXPECT_FALSE(CSettingsStore::IsFileAssociated(".bmp"));
    EXPECT_EQ("Other.Bmp", GetRaw(ExplorerKey(".bmp"), "Progid").text());
    EXPECT_EQ("Paint.Picture", GetRaw(".bmp", "", HKEY_CLASSES_ROOT).text());
    EXPECT_TRUE(GetRaw(ExplorerKey(".bmp"), "Application").missing());
    for (const char* name : {"CurrentProgID", "CurrentApplication", "ClassesProgID"}) {
        EXPECT_EQ(DWORD(REG_SZ), SavedState(".bmp", name).type) << name;
        EXPECT_EQ("", SavedState(".bmp", name).text()) << name;
    }

    // Values that did not exist before are deleted again.
    SetAssociation(".cur", nullptr, "Lumadrel", nullptr);
    CSettingsStore::SetFileAssociation(".cur", true);
    // Progid and the class default were missing, and Application held the editor's own name, so
    // all three end up deleted.
    CSettingsStore::SetFileAssociation(".cur", false);
    EXPECT_TRUE(GetRaw(ExplorerKey(".cur"), "Progid").missing());
    EXPECT_TRUE(GetRaw(ExplorerKey(".cur"), "Application").missing());
    EXPECT_TRUE(GetRaw(".cur", "", HKEY_CLASSES_ROOT).missing());
}

TEST_F(SettingsStoreTest, TheProgramIdLastsWhileAnExtensionOpensWithIt) {
    CSettingsStore::SetFileAssociation(".bmp", true);
    CSettingsStore::SetFileAssociation(".ico", true);
    EXPECT_EQ(ProgramOpenCommand(), GetRaw(kProgIdCommand, "").text());
    // The ProgID's keys stay while .ico still uses them. They go with the last extension, in both
    // places that kProgIdKeys names.
    CSettingsStore::SetFileAssociation(".bmp", false);
    EXPECT_EQ(ProgramOpenCommand(), GetRaw(kProgIdCommand, "").text());
    CSettingsStore::SetFileAssociation(".ico", false);
    for (const auto& key : kProgIdKeys)
        EXPECT_FALSE(RawKeyExists(key.path, key.root)) << key.path;

    CSettingsStore::SetFileAssociation(".cur", true);
    // Uninstalling removes the ProgID's keys even while .cur is still associated.
    CSettingsStore::RemoveAllSettings();
    for (const auto& key : kProgIdKeys)
        EXPECT_FALSE(RawKeyExists(key.path, key.root)) << key.path;
}

// The command with which the shell opens a file of the extension, found the shell's own way; empty when the
// shell finds none.
std::string ShellOpenCommand(const char* extension) {
    using QueryFunction = HRESULT(WINAPI*)(DWORD, DWORD, LPCSTR, LPCSTR, LPSTR, DWORD*);
    // shlwapi is loaded, and AssocQueryStringA found by name, at run time. Without the DLL the
    // result is a text that no expected command equals. Without the function the query counts as
    // failed and gives the empty text.
    const HMODULE shell = LoadLibraryA("shlwapi.dll");
    if (!shell)
        return "(no shell)";
    const auto query =
        reinterpret_cast<QueryFunction>(reinterpret_cast<void (*)()>(GetProcAddress(shell, "AssocQueryStringA")));
    char command[2 * MAX_PATH] = {};
    DWORD size = sizeof(command);
    // Flags 0 and the open verb ask for the command the shell would run. On entry, size is the
    // buffer's byte count.
    const HRESULT result = query ? query(0, 1 /* ASSOCSTR_COMMAND */, extension, "open", command, &size) : E_FAIL;
    FreeLibrary(shell);
    return SUCCEEDED(result) ? command : "";
}

TEST_F(SettingsStoreTest, TheShellOpensAnAssociatedFileWithTheEditorUntilRestored) {
    // Another program's file type, which .ico opened with before.
    const std::string otherCommand = "\"C:\\Other\\other.exe\" \"%1\"";
    // A file type with its own open command is made for .ico, so the command that comes back after
    // restoring can be told apart from the editor's.
    PutText("LumadrelTests.OtherIcon\\shell\\open\\command", "", otherCommand, HKEY_CLASSES_ROOT);
    SetAssociation(".ico", nullptr, nullptr, "LumadrelTests.OtherIcon");
    ASSERT_EQ(otherCommand, ShellOpenCommand(".ico"));

    // The commands in use before associating are recorded for each extension, whatever the machine
    // had, and they must come back exactly.
    std::string before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = ShellOpenCommand(kExtensions[i]);
    for (int i = 0; i < 3; ++i) {
        CSettingsStore::SetFileAssociation(kExtensions[i], true);
        EXPECT_EQ(ProgramOpenCommand(), ShellOpenCommand(kExtensions[i])) << kExtensions[i];
    }
    CSettingsStore::SetFileAssociation(".bmp", false);
    EXPECT_EQ(before[0], ShellOpenCommand(".bmp"));
    EXPECT_EQ(ProgramOpenCommand(), ShellOpenCommand(".cur")) << "the others still open with the editor";
    CSettingsStore::RemoveAllSettings();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(before[i], ShellOpenCommand(kExtensions[i])) << kExtensions[i];
    CRegistry::DeleteKeyTree(HKEY_CLASSES_ROOT, "LumadrelTests.OtherIcon");
}

TEST_F(SettingsStoreTest, RestoringWithoutSavedStateLeavesOtherProgramsAlone) {
    SetAssociation(".ico", "Other.Ico", nullptr, "Other.Ico");
    // No saved state exists, so unassociating leaves another program's values as they are.
    CSettingsStore::SetFileAssociation(".ico", false);
    EXPECT_EQ("Other.Ico", GetRaw(ExplorerKey(".ico"), "Progid").text());
    EXPECT_EQ("Other.Ico", GetRaw(".ico", "", HKEY_CLASSES_ROOT).text());

    // The editor's own values go even so.
    SetAssociation(".ico", "LumadrelFile", "Lumadrel", "LumadrelFile");
    CSettingsStore::SetFileAssociation(".ico", false);
    EXPECT_TRUE(GetRaw(ExplorerKey(".ico"), "Progid").missing());
    EXPECT_TRUE(GetRaw(ExplorerKey(".ico"), "Application").missing());
    EXPECT_TRUE(GetRaw(".ico", "", HKEY_CLASSES_ROOT).missing());
}

// Every place the editor writes that still names its program: the Explorer values and the class defaults of
// the extension (with their lists of programs to open with), and the program ID's own keys.
std::vector<std::string> PlacesNamingTheEditor(const char* extension) {
    std::vector<std::string> places;
    const struct {
        HKEY root;
        std::string path;
        const char* name;
        const char* own;
    } values[] = {
        {HKEY_CURRENT_USER, ExplorerKey(extension), "Progid", "LumadrelFile"},
        {HKEY_CURRENT_USER, ExplorerKey(extension), "Application", "Lumadrel"},
        {HKEY_CLASSES_ROOT, extension, "", "LumadrelFile"},
        {HKEY_CURRENT_USER, std::string("Software\\Classes\\") + extension, "", "LumadrelFile"},
        {HKEY_CURRENT_USER, ExplorerKey(extension) + "\\OpenWithProgids", "LumadrelFile", nullptr},
        {HKEY_CLASSES_ROOT, std::string(extension) + "\\OpenWithProgids", "LumadrelFile", nullptr},
    };
    // A value counts when it is present and, where an own text is given, equal to that text. The
    // OpenWithProgids entries count by their name alone.
    for (const auto& v : values) {
        const RawValue value = GetRaw(v.path, v.name, v.root);
        if (!value.missing() && (!v.own || value.text() == v.own))
            places.push_back(v.path + " " + v.name);
    }
    for (const auto& key : kProgIdKeys) {
        if (RawKeyExists(key.path, key.root))
            places.push_back(key.path);
    }
    return places;
}

TEST_F(SettingsStoreTest, RestoringGivesBackOnlyWhatStillNamesTheEditor) {
    // Program A's file type, which .bmp opened with before the editor took it.
    const std::string commandA = "\"C:\\A\\a.exe\" \"%1\"";
    PutText("LumadrelTests.A\\shell\\open\\command", "", commandA, HKEY_CLASSES_ROOT);
    const struct {
        const char* what;
        const char* progIdLater; // what another program or the user set afterwards; null: the editor's stays
        const char* classesLater;
        const char* progIdAfter; // what restoring leaves
        const char* classesAfter;
    } cases[] = {
        {"B takes both", "LumadrelTests.B", "LumadrelTests.B", "LumadrelTests.B", "LumadrelTests.B"},
        {"B takes the Explorer choice", "LumadrelTests.B", nullptr, "LumadrelTests.B", "LumadrelTests.A"},
        {"B takes the class default", nullptr, "LumadrelTests.B", "LumadrelTests.A", "LumadrelTests.B"},
        {"the user points the choice back to A", "LumadrelTests.A", nullptr, "LumadrelTests.A", "LumadrelTests.A"},
        {"nobody else", nullptr, nullptr, "LumadrelTests.A", "LumadrelTests.A"},
    };
    for (const bool uninstall : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (uninstall ? ", uninstall" : ", unassociate"));
            // SetUp is called by hand, so every case starts from a cleared store and cleared
            // associations.
            SetUp();
            SetAssociation(".bmp", "LumadrelTests.A", nullptr, "LumadrelTests.A");
            CSettingsStore::SetFileAssociation(".bmp", true);
            // Another program, or the user, changes the Explorer choice or the class default after
            // the editor has taken them.
            if (c.progIdLater)
                PutText(ExplorerKey(".bmp"), "Progid", c.progIdLater);
            if (c.classesLater)
                PutText(".bmp", "", c.classesLater, HKEY_CLASSES_ROOT);

            if (uninstall)
                CSettingsStore::RemoveAllSettings();
            else
                CSettingsStore::SetFileAssociation(".bmp", false);
            // Restoring gives back A only where the value still names the editor. A value someone
            // else set is left as it is, and nothing that names the editor may remain.
            EXPECT_EQ(c.progIdAfter, GetRaw(ExplorerKey(".bmp"), "Progid").text());
            EXPECT_EQ(c.classesAfter, GetRaw(".bmp", "", HKEY_CLASSES_ROOT).text());
            EXPECT_TRUE(GetRaw(ExplorerKey(".bmp"), "Application").missing());
            EXPECT_EQ(std::vector<std::string>{}, PlacesNamingTheEditor(".bmp"));
            if (std::string(c.classesAfter) == "LumadrelTests.A") {
                EXPECT_EQ(commandA, ShellOpenCommand(".bmp")) << "the file opens with A again";
            }
        }
    }
    CRegistry::DeleteKeyTree(HKEY_CLASSES_ROOT, "LumadrelTests.A");
}

// Writes narrow text, with its terminator, under the given type, so REG_EXPAND_SZ can be written
// from a plain string.
void PutTyped(const std::string& path, const char* name, DWORD type, const std::string& text,
              HKEY root = HKEY_CURRENT_USER) {
    PutRaw(path, name, type, text.c_str(), static_cast<DWORD>(text.size() + 1), root);
}

// Another program's values, each of any type and text, are saved when associating and given back with
// their type and bytes, every text whatever the code page and nothing expanded.
TEST_F(SettingsStoreTest, ValuesOfAnotherProgramComeBackAsTheyWere) {
    const RawValue missing;
    const struct {
        const char* what;
        RawValue progId;
        RawValue application;
        RawValue classes;
    } kinds[] = {
        {"texts outside the code page", {REG_EXPAND_SZ, WideBytes(L"%\x3A9%\\\x56FE\x6807.exe")},
         {REG_SZ, WideBytes(L"\x56FE\x6807.exe")},
         {REG_SZ, WideBytes(L"\x418\x43A\x43E\x43D\x43A\x430.\x424\x430\x439\x43B")}},
        {"expandable texts", {REG_EXPAND_SZ, WideBytes(L"LumadrelTests.%Kind%")},
         {REG_EXPAND_SZ, WideBytes(L"%ProgramFiles%\\Other\\other.exe")},
         {REG_EXPAND_SZ, WideBytes(L"LumadrelTests.%Kind%File")}},
        {"plain and expandable", {REG_SZ, WideBytes(L"LumadrelTests.Kind")}, missing,
         {REG_EXPAND_SZ, WideBytes(L"LumadrelTests.%Kind%File")}},
        {"other types", {REG_BINARY, {1, 2, 3}}, {REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
         {REG_DWORD, {7, 0, 0, 0}}},
        {"odd and empty data", {REG_SZ, {'O', 0, 'x'}}, {REG_SZ, {}}, {REG_BINARY, {}}},
        {"texts without their terminator", {REG_SZ, {'O', 0, 'x', 0}}, {REG_EXPAND_SZ, {'%', 0, 'A', 0, '%', 0}},
         {REG_SZ, {'O', 0, 't', 0, 'h', 0, 'e', 0, 'r', 0}}},
        {"empty texts", {REG_SZ, WideBytes(L"")}, missing, {REG_EXPAND_SZ, WideBytes(L"")}},
    };
    for (const char* extension : kExtensions) {
        for (const auto& kind : kinds) {
            for (const bool uninstall : {false, true}) {
                SCOPED_TRACE(std::string(extension) + ", " + kind.what + (uninstall ? ", uninstall" : ", unassociate"));
                SetUp();
                const std::string explorer = ExplorerKey(extension);
                const struct {
                    HKEY root;
                    std::string path;
                    const char* name;
                    const RawValue& before;
                } values[] = {
                    {HKEY_CURRENT_USER, explorer, "Progid", kind.progId},
                    {HKEY_CURRENT_USER, explorer, "Application", kind.application},
                    {HKEY_CLASSES_ROOT, extension, "", kind.classes},
                };
                // Each value the kind holds is written with its type and raw bytes under a wide
                // name. The missing ones stay absent.
                for (const auto& v : values) {
                    if (!v.before.missing())
                        PutStored(v.path, WideText(v.name), v.before.type, v.before.data, v.root);
                }

                // Twice: the second time finds the editor's own values and keeps what the first saved.
                for (int i = 0; i < 2; ++i)
                    ASSERT_TRUE(CSettingsStore::SetFileAssociation(extension, true));
                EXPECT_TRUE(CSettingsStore::IsFileAssociated(extension));

                if (uninstall)
                    CSettingsStore::RemoveAllSettings();
                else
                    CSettingsStore::SetFileAssociation(extension, false);
                // Each value must return with the same type and bytes, and a missing one must
                // still be missing, whether it was restored by unassociating or by uninstalling.
                for (const auto& v : values)
                    EXPECT_EQ(v.before, GetStored(v.path, WideText(v.name), v.root)) << v.path << " " << v.name;
                EXPECT_FALSE(CSettingsStore::IsFileAssociated(extension));
                EXPECT_EQ(std::vector<std::string>{}, PlacesNamingTheEditor(extension));
            }
        }
    }
}

// What earlier versions saved, each value as its text (REG_SZ, or REG_EXPAND_SZ with its type) and the empty
// text for a value that was missing, restores as they restored it.
TEST_F(SettingsStoreTest, StateSavedByAnEarlierVersionRestoresAsBefore) {
    for (const char* extension : kExtensions) {
        SCOPED_TRACE(extension);
        SetUp();
        SetAssociation(extension, "LumadrelFile", "Lumadrel", "LumadrelFile");
        const std::string saved = kRoot + "\\FileAssociations\\" + extension;
        // The saved state is stored as texts: an empty CurrentApplication for a value that was
        // missing, and ClassesProgID as REG_EXPAND_SZ.
        PutText(saved, "CurrentProgID", "Other.Ico");
        PutText(saved, "CurrentApplication", "");
        PutTyped(saved, "ClassesProgID", REG_EXPAND_SZ, "%Kind%.Ico");

        CSettingsStore::SetFileAssociation(extension, false);
        // Progid comes back as REG_SZ and Application stays missing. The class default keeps
        // REG_EXPAND_SZ with %Kind% not expanded, and the saved values are left as empty REG_SZ.
        EXPECT_EQ((RawValue{REG_SZ, WideBytes(L"Other.Ico")}), GetStored(ExplorerKey(extension), L"Progid"));
        EXPECT_TRUE(GetRaw(ExplorerKey(extension), "Application").missing());
        EXPECT_EQ((RawValue{REG_EXPAND_SZ, WideBytes(L"%Kind%.Ico")}), GetStored(extension, L"", HKEY_CLASSES_ROOT));
        for (const char* name : {"CurrentProgID", "CurrentApplication", "ClassesProgID"})
            EXPECT_EQ((RawValue{REG_SZ, WideBytes(L"")}), GetStored(saved, WideText(name)))
                << name;
    }
}

// The Explorer choice decides whichever of the two text types it has.
TEST_F(SettingsStoreTest, AnExpandableExplorerChoiceOfAnotherProgramDecidesTheAssociation) {
    for (const char* extension : kExtensions) {
        SetAssociation(extension, nullptr, nullptr, "LumadrelFile");
        EXPECT_TRUE(CSettingsStore::IsFileAssociated(extension)) << extension;
        // An expandable Progid that names another program now comes first and decides against the
        // editor, even though the editor's class default is still there.
        PutTyped(ExplorerKey(extension), "Progid", REG_EXPAND_SZ, "LumadrelTests.Other");
        EXPECT_FALSE(CSettingsStore::IsFileAssociated(extension)) << extension;
    }
}

TEST_F(SettingsStoreTest, SavingGeneralSettingsChangesOnlyDifferingAssociations) {
    SetAssociation(".bmp", "Other.Bmp", nullptr, nullptr);
    CGeneralSettings general;
    // Default settings leave every association off, which matches the live state. So nothing is
    // touched, no saved state is made, and .bmp keeps Other.Bmp.
    ASSERT_TRUE(CSettingsStore::SaveGeneral(general));
    EXPECT_FALSE(RawKeyExists(kRoot + "\\FileAssociations")) << "no association was touched";
    EXPECT_EQ("Other.Bmp", GetRaw(ExplorerKey(".bmp"), "Progid").text());

    general.m_associateIco = 1;
    // Only .ico differs from the live state, so only .ico gets saved state, and .bmp and .cur get
    // none.
    ASSERT_TRUE(CSettingsStore::SaveGeneral(general));
    EXPECT_TRUE(CSettingsStore::IsFileAssociated(".ico"));
    EXPECT_FALSE(RawKeyExists(kRoot + "\\FileAssociations\\.bmp"));
    EXPECT_FALSE(RawKeyExists(kRoot + "\\FileAssociations\\.cur"));
    CGeneralSettings loaded;
    EXPECT_TRUE(CSettingsStore::LoadGeneral(loaded));
    EXPECT_EQ(1, loaded.m_associateIco);

    general.m_associateIco = 0;
    ASSERT_TRUE(CSettingsStore::SaveGeneral(general));
    EXPECT_FALSE(CSettingsStore::IsFileAssociated(".ico"));
}

TEST_F(SettingsStoreTest, InstallMovesTheEarlierVersionIntoTheCurrentKey) {
    const std::string old = "Software\\Quillmere\\Lumadrel\\1.20";
    // Without the earlier version's key, migrating creates nothing.
    CSettingsStore::MigrateOldSettings();
    EXPECT_FALSE(RawKeyExists(kRoot)) << "nothing to move, nothing made";

    PutText(old + "\\Settings\\Search", "Directory", "C:\\old");
    // The earlier version's settings meet a current key that already holds Directory and Info.
    PutBytes(old + "\\Settings", "General", {2, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0});
    PutText(kSettings + "\\Search", "Directory", "C:\\new");
    PutText(kSettings + "\\Search", "Info", "010101");
    // Values of every type, each to arrive with its type and bytes.
    const struct {
        std::string path;
        const wchar_t* name;
        RawValue value;
    } values[] = {
        {"\\Settings\\InitDirectory", L"ImgFiles", {REG_SZ, WideBytes(L"C:\\\x56FE\x6807\\a.ico")}},
        {"\\Settings", L"Bitmap_FromFile", {REG_EXPAND_SZ, WideBytes(L"%USERPROFILE%\\a.bmp")}},
        {"\\Settings", L"Other", {REG_MULTI_SZ, {'a', 0, 0, 0, 0, 0}}},
        {"\\Settings", L"Odd", {REG_BINARY, {1, 2, 3}}},
        {"\\Settings", L"Zahl \x4E2D", {REG_DWORD, {3, 0, 0, 0}}},
        {"\\Settings", L"Unended", {REG_SZ, {'O', 0, 'x', 0}}},
        {"\\Settings", L"UnendedExpand", {REG_EXPAND_SZ, {'%', 0, 'A', 0, '%', 0}}},
        {"\\FileAssociations\\.ico", L"CurrentProgID", {REG_EXPAND_SZ, WideBytes(L"%Kind%.Ico")}},
    };
    for (const auto& v : values)
        PutStored(old + v.path, v.name, v.value.type, v.value.data);
    // Migrating merges the old key into the current one and removes the old key. Where both hold a
    // value the old one is taken, values that only the current key has stay, and every moved value
    // keeps its type and bytes.
    CSettingsStore::MigrateOldSettings();
    EXPECT_FALSE(RawKeyExists(old));
    EXPECT_EQ("C:\\old", GetRaw(kSettings + "\\Search", "Directory").text()) << "the old version's value wins";
    EXPECT_EQ("010101", GetRaw(kSettings + "\\Search", "Info").text());
    CGeneralSettings general;
    EXPECT_TRUE(CSettingsStore::LoadGeneral(general));
    EXPECT_EQ(2, general.m_startupImageType);
    for (const auto& v : values)
        EXPECT_EQ(v.value, GetStored(kRoot + v.path, v.name)) << v.path;

    // The association the earlier version made is given back from the state it saved.
    SetAssociation(".ico", "LumadrelFile", nullptr, nullptr);
    // The saved CurrentProgID moved with the rest and is restored with its REG_EXPAND_SZ type.
    CSettingsStore::SetFileAssociation(".ico", false);
    EXPECT_EQ((RawValue{REG_EXPAND_SZ, WideBytes(L"%Kind%.Ico")}), GetStored(ExplorerKey(".ico"), L"Progid"));
}

TEST_F(SettingsStoreTest, InstallKeepsTheEarlierVersionWhenItCannotBeMoved) {
    // Below a volatile product key the current key, which is not volatile, cannot be made.
    const std::string old = "Software\\Quillmere\\Lumadrel\\1.20";
    // Each key from the company key down to the old Search key is made volatile.
    for (const std::string& key : {kCompanyKey, kCompanyKey + "\\Lumadrel", old, old + "\\Settings", old + "\\Settings\\Search"})
        MakeVolatileKey(key);
    PutText(old + "\\Settings\\Search", "Directory", "C:\\old");
    CSettingsStore::MigrateOldSettings();
    // The move fails, so the old value stays in place and no current key is created.
    EXPECT_EQ("C:\\old", GetRaw(old + "\\Settings\\Search", "Directory").text());
    EXPECT_FALSE(RawKeyExists(kRoot));
    // The test deletes the old key itself, and the fixture's TearDown removes the rest.
    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, old);
}

TEST_F(SettingsStoreTest, UninstallRestoresAssociationsAndDeletesTheKeys) {
    SetAssociation(".ico", "Other.Ico", nullptr, "Other.Ico");
    CSettingsStore::SetFileAssociation(".ico", true);
    CSettingsStore::SaveSaveFilterIndex(2);
    PutText(kRoot + "\\Recent File List", "File1", "C:\\a.ico");
    PutText(kCompanyKey + "\\Other", "Kept", "yes");

    // Uninstalling first restores .ico from its saved state and then deletes the product key. The
    // company key stays because Other is still below it.
    CSettingsStore::RemoveAllSettings();
    EXPECT_EQ("Other.Ico", GetRaw(ExplorerKey(".ico"), "Progid").text());
    EXPECT_EQ("Other.Ico", GetRaw(".ico", "", HKEY_CLASSES_ROOT).text());
    EXPECT_FALSE(RawKeyExists(kCompanyKey + "\\Lumadrel"));
    EXPECT_TRUE(RawKeyExists(kCompanyKey)) << "another product of the company keeps its key";

    // A version the editor does not know keeps the product key; without it everything goes.
    PutText(kCompanyKey + "\\Lumadrel\\1.10", "v", "x");
    CSettingsStore::SaveSaveFilterIndex(2);
    // The 1.10 key keeps the product key in place, and only the current version's root is removed.
    CSettingsStore::RemoveAllSettings();
    EXPECT_FALSE(RawKeyExists(kRoot));
    EXPECT_TRUE(RawKeyExists(kCompanyKey + "\\Lumadrel\\1.10"));

    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey + "\\Lumadrel\\1.10");
    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kCompanyKey + "\\Other");
    // With 1.10 and Other gone, nothing else lies below the company key, so the company key is
    // removed too.
    CSettingsStore::SaveSaveFilterIndex(2);
    CSettingsStore::RemoveAllSettings();
    EXPECT_FALSE(RawKeyExists(kCompanyKey));
}

} // namespace
