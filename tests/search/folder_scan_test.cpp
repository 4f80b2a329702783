/*
 * Checks CImageSearch's folder scan: which files it reads, what it reports from their headers, the
 * order of results, its counters, and how a running scan behaves. Files come either from the
 * editor's own writers through WriteImages, or from header bytes built here by BmpHeader and
 * IconFile for shapes the writers never make. A scan is SetExtensions, SetFolder, then Start.
 * Start(true) runs in the background and WaitForScan polls IsRunning; Start(false) returns once
 * the scan is over. Results fetches every result and turns it into a Token string, so result lists
 * compare and print as text.
 */
#include "search/ImageSearch.h"

#include "image/BitmapFile.h"
#include "image/FileIo.h"
#include "image/IconFile.h"
#include "image/RasterEngine.h"
#include "tests/TestUtil.h"
#include "tests/image/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Bytes = std::vector<uint8_t>;

// Six entries, all enabled; ocx shares the DLL file type.
const SearchExtension kEditorTable[] = {
    {"bmp", SEARCH_FILE_BMP, 1}, {"ico", SEARCH_FILE_ICO, 1}, {"cur", SEARCH_FILE_CUR, 1},
    {"exe", SEARCH_FILE_EXE, 1}, {"dll", SEARCH_FILE_DLL, 1}, {"ocx", SEARCH_FILE_DLL, 1},
};

// Creates the folder under the test temp area and returns its path whether or not it already
// existed.
std::string Folder(const std::string& rel) {
    const std::string path = TestTempPath(rel.c_str());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// --- Files made by the editor's own writers --------------------------------------------------------------

struct FormatShape {
    int width, height, bits;
};

// Builds blank formats of the given shapes and writes them with the matching writer; each format
// is deleted after writing, and a failure prints the writer's message.
void WriteImages(const std::string& path, int kind, std::initializer_list<FormatShape> shapes) {
    ImageFormatList list;
    for (const FormatShape& s : shapes) {
        CImageFormat* f = CreateImageFormat(s.width, s.height, s.bits, kind != SEARCH_KIND_BITMAP);
        ASSERT_NE(nullptr, f);
        // Cursor formats get the hot spot (1, 2) before writing.
        if (kind == SEARCH_KIND_CURSOR) {
            f->m_hotSpotX = 1;
            f->m_hotSpotY = 2;
        }
        list.push_back(f);
    }
    CImageIoResult result;
    const bool ok = kind == SEARCH_KIND_BITMAP ? WriteBitmapFile(path, &list, &result)
                                               : WriteIconFile(path, kind == SEARCH_KIND_ICON, &list, &result);
    for (CImageFormat* f : list)
        delete f;
    ASSERT_TRUE(ok) << result.m_message;
}

// --- Header bytes written here, for what the writers never make -------------------------------------------

void Put16(Bytes& b, size_t at, uint32_t v) { PutU16(&b[at], v); }
void Put32(Bytes& b, size_t at, uint32_t v) { PutU32(&b[at], v); }

// A 40-byte info header with size, width, height, one plane and bit count set, the rest zero; size
// can claim a different header kind, e.g. 108.
Bytes InfoHeader(int32_t width, int32_t height, int bits, uint32_t size = 40) {
    Bytes b(40, 0);
    Put32(b, 0, size);
    Put32(b, 4, static_cast<uint32_t>(width));
    Put32(b, 8, static_cast<uint32_t>(height));
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    return b;
}

// BITMAPFILEHEADER and the info header only: the search reads no further.
Bytes BmpHeader(int32_t width, int32_t height, int bits, uint32_t size = 40) {
    // 'B', 'M', with the pixel data offset 54 = 14 + 40; the file-size and reserved fields stay
    // zero.
    Bytes b(14, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, 54);
    const Bytes info = InfoHeader(width, height, bits, size);
    b.insert(b.end(), info.begin(), info.end());
    return b;
}

// ICONDIR, one entry per header and the headers after them; heights are stored as the files hold them
// (colour and mask rows).
Bytes IconFile(int type, const std::vector<Bytes>& headers, int reserved = 0) {
    // A 6-byte directory of reserved, type and count, then 16-byte entries holding only each
    // header's byte count and offset; width, height and colour fields stay zero.
    Bytes b(6 + 16 * headers.size(), 0);
    Put16(b, 0, reserved);
    Put16(b, 2, type);
    Put16(b, 4, static_cast<uint32_t>(headers.size()));
    for (size_t i = 0; i < headers.size(); ++i) {
        Put32(b, 6 + 16 * i + 8, static_cast<uint32_t>(headers[i].size()));
        // The offset is the length so far, so one header starts at 6 + 16 = 22, and with two
        // headers they start at 38 and 78.
        Put32(b, 6 + 16 * i + 12, static_cast<uint32_t>(b.size()));
        b.insert(b.end(), headers[i].begin(), headers[i].end());
    }
    return b;
}

// Truncates to size bytes, for files cut short inside a header or directory.
Bytes Cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// --- Running a scan --------------------------------------------------------------------------------------

// "folder|name|ext kind type WxHxB #index name/id", one per result in view order.
std::string Token(const SearchResult& r) {
    std::ostringstream out;
    out << r.folder << "|" << r.fileName << "|" << r.extension << " " << r.kind << " " << r.fileType << " " << r.width
        << "x" << r.height << "x" << r.bitCount << " #" << r.imageIndex << " " << r.resourceName << "/" << r.resourceId;
    return out.str();
}

// Reads the results in view order, failing an expectation for any index GetResult refuses.
std::vector<std::string> Results(CImageSearch& search) {
    std::vector<std::string> tokens;
    SearchResult r;
    for (int i = 0; i < search.GetResultCount(); ++i) {
        EXPECT_TRUE(search.GetResult(i, &r));
        tokens.push_back(Token(r));
    }
    return tokens;
}

// Waits at most 6000 x 10 ms = 60 s before failing on a scan that is still running.
void WaitForScan(CImageSearch& search) {
    for (int i = 0; i < 6000 && search.IsRunning(); ++i)
        Sleep(10);
    ASSERT_FALSE(search.IsRunning());
}

// Subfolders are searched by default.
std::vector<std::string> Scan(CImageSearch& search, const std::string& root, bool subfolders = true) {
    search.SetFolder(root.c_str(), subfolders);
    search.Start(true);
    WaitForScan(search);
    return Results(search);
}

// Sorting makes comparisons independent of scan order.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A missing token fails an expectation and returns v.size().
size_t IndexOf(const std::vector<std::string>& v, const std::string& token) {
    const auto at = std::find(v.begin(), v.end(), token);
    EXPECT_NE(at, v.end()) << token;
    return static_cast<size_t>(at - v.begin());
}

// A small tree of the editor's own files; returns its root (no trailing separator).
std::string MakeTree() {
    // The tree is built once and shared by every test in the process.
    static std::string root;
    if (!root.empty())
        return root;
    root = Folder("tree");
    Folder("tree\\sub");
    Folder("tree\\sub\\deeper");
    Folder("tree\\other");
    // The y.dll folder matches an extension but is a folder, not a file.
    Folder("tree\\y.dll"); // a folder that matches a module pattern
    WriteImages(root + "\\a.bmp", SEARCH_KIND_BITMAP, {{5, 3, 24}});
    WriteImages(root + "\\c.cur", SEARCH_KIND_CURSOR, {{32, 32, 1}});
    WriteImages(root + "\\b.ico", SEARCH_KIND_ICON, {{16, 16, 4}, {32, 32, 32}});
    WriteImages(root + "\\sub\\e.bmp", SEARCH_KIND_BITMAP, {{7, 9, 8}});
    WriteImages(root + "\\sub\\deeper\\f.ico", SEARCH_KIND_ICON, {{48, 48, 8}});
    // d.b.ico reports its file name as "d.b": only the last dot starts the extension.
    WriteImages(root + "\\other\\d.b.ico", SEARCH_KIND_ICON, {{8, 8, 1}});
    WriteImages(root + "\\other\\G.ICO", SEARCH_KIND_ICON, {{24, 24, 24}});
    return root;
}

TEST(FolderScan, WalksSubfoldersFirstAndFilesByExtension) {
    const std::string root = MakeTree();
    CImageSearch search;
    search.SetExtensions(kEditorTable, 6);
    const std::vector<std::string> found = Scan(search, root);
    const std::string r = root + "\\";
    // Each image in an icon file is a result of its own, numbered by imageIndex.
    const std::vector<std::string> expected = {
        r + "|a|bmp 1 1 5x3x24 #0 /0",          r + "|c|cur 2 2 32x32x1 #0 /0",
        r + "|b|ico 4 8 16x16x4 #0 /0",         r + "|b|ico 4 8 32x32x32 #1 /0",
        r + "sub\\|e|bmp 1 1 7x9x8 #0 /0",      r + "sub\\deeper\\|f|ico 4 8 48x48x8 #0 /0",
        r + "other\\|d.b|ico 4 8 8x8x1 #0 /0",
        r + "other\\|G|ico 4 8 24x24x24 #0 /0", // the table's spelling of the extension
    };
    EXPECT_EQ(Sorted(expected), Sorted(found));
    // A subfolder's results come before its parent's own; a folder's files go bmp, cur, ico.
    EXPECT_LT(IndexOf(found, expected[5]), IndexOf(found, expected[4]));
    EXPECT_LT(IndexOf(found, expected[4]), IndexOf(found, expected[0]));
    EXPECT_LT(IndexOf(found, expected[6]), IndexOf(found, expected[0]));
    EXPECT_LT(IndexOf(found, expected[0]), IndexOf(found, expected[1]));
    EXPECT_LT(IndexOf(found, expected[1]), IndexOf(found, expected[2]));
    EXPECT_EQ(IndexOf(found, expected[2]) + 1, IndexOf(found, expected[3]));

    EXPECT_EQ(8, search.GetFilesExamined()) << "the folder y.dll counts, unread";
    EXPECT_EQ(7, search.GetFilesWithImages());
    EXPECT_STREQ(root.c_str(), search.GetCurrentFolder()) << "the root is done last";

    SearchResult result;
    // Indices outside 0 to 7 are refused.
    EXPECT_FALSE(search.GetResult(-1, &result));
    EXPECT_FALSE(search.GetResult(8, &result));
    ASSERT_TRUE(search.GetResult(3, &result));
    // While unsorted, a result's itemNumber equals its position.
    EXPECT_EQ(3, result.itemNumber);

    // Only the root's own files.
    CImageSearch flat;
    flat.SetExtensions(kEditorTable, 6);
    // Without subfolders, a.bmp, c.cur, b.ico and the y.dll folder are examined; three of them
    // hold images.
    EXPECT_EQ(Sorted({expected[0], expected[1], expected[2], expected[3]}), Sorted(Scan(flat, root, false)));
    EXPECT_EQ(4, flat.GetFilesExamined());
    EXPECT_EQ(3, flat.GetFilesWithImages());
}

TEST(FolderScan, RootWithTrailingSeparatorScansTheSameFiles) {
    const std::string root = MakeTree();
    std::vector<std::string> plain, withSeparator[2];
    {
        CImageSearch search;
        search.SetExtensions(kEditorTable, 6);
        plain = Sorted(Scan(search, root));
    }
    const char* separators[] = {"\\", "/"};
    for (int i = 0; i < 2; ++i) {
        CImageSearch search;
        search.SetExtensions(kEditorTable, 6);
        // The root is given with a trailing "\" and then with a trailing "/".
        withSeparator[i] = Sorted(Scan(search, root + separators[i]));
    }
    EXPECT_EQ(plain, withSeparator[0]);
    // Given with "/", the root's own files keep it; everything below uses "\".
    ASSERT_EQ(plain.size(), withSeparator[1].size());
    for (size_t i = 0; i < plain.size(); ++i) {
        // Every token must start with the root and "/"; putting "\" back at that spot must give
        // the plain scan's token.
        std::string token = withSeparator[1][i];
        const size_t at = token.find(root + "/");
        ASSERT_EQ(0u, at) << token;
        token[root.size()] = '\\';
        EXPECT_EQ(plain[i], token);
    }
}

// An empty folder field, or one of blanks only, names no folder: nothing is scanned, not even the
// process's current folder.
TEST(FolderScan, EmptyOrBlankRootFindsNothing) {
    const std::string root = MakeTree();
    char previous[MAX_PATH];
    ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, previous));
    // The current folder is set to the tree, so a fallback to the current folder would find its
    // files.
    ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
    for (const char* field : {"", " ", "   "}) {
        CImageSearch search;
        search.SetExtensions(kEditorTable, 6);
        EXPECT_EQ(std::vector<std::string>(), Scan(search, field)) << "\"" << field << "\"";
        EXPECT_EQ(0, search.GetFilesExamined()) << "\"" << field << "\"";
        EXPECT_STREQ("", search.GetCurrentFolder()) << "no folder was scanned for \"" << field << "\"";
    }
    // The previous current folder is restored for the tests that follow.
    SetCurrentDirectoryA(previous);
}

TEST(FolderScan, ExtensionTableChoosesTheFilesRead) {
    const std::string root = MakeTree();
    CImageSearch search;
    SearchExtension table[6];
    std::copy(std::begin(kEditorTable), std::end(kEditorTable), table);
    for (SearchExtension& e : table)
        e.enabled = std::string(e.extension) == "cur" || std::string(e.extension) == "dll";
    search.SetExtensions(table, 6);
    EXPECT_EQ(2, search.GetExtensionCount());
    search.SetExtensions(nullptr, 6); // changes nothing
    EXPECT_EQ(2, search.GetExtensionCount());
    // Only c.cur is found; the y.dll folder is examined but yields nothing.
    EXPECT_EQ(std::vector<std::string>{root + "\\|c|cur 2 2 32x32x1 #0 /0"}, Scan(search, root));
    EXPECT_EQ(2, search.GetFilesExamined());

    // Entered in any case, walked in case-blind order; the latest file type of an extension wins.
    search.RemoveExtension(nullptr);
    search.AddExtension("ICO", SEARCH_FILE_ICO);
    // "bmp" and then "Bmp" are one extension compared case-blind; it keeps the first spelling and
    // takes the BMP type given last.
    search.AddExtension("bmp", SEARCH_FILE_CUR);
    search.AddExtension("Bmp", SEARCH_FILE_BMP);
    // Empty and null names are not added; the over-long one is counted, making three.
    search.AddExtension("", SEARCH_FILE_BMP);
    search.AddExtension(nullptr, SEARCH_FILE_BMP);
    search.AddExtension("a-very-long-extension", SEARCH_FILE_BMP);
    EXPECT_EQ(3, search.GetExtensionCount());
    SearchExtension e;
    EXPECT_FALSE(search.GetFirstExtension(&e)) << "too long for a table entry";
    // Removal matches case-blind, so the upper-case spelling removes the long entry.
    search.RemoveExtension("A-VERY-LONG-EXTENSION");
    ASSERT_TRUE(search.GetFirstExtension(&e));
    EXPECT_STREQ("bmp", e.extension);
    EXPECT_EQ(SEARCH_FILE_BMP, e.fileType);
    EXPECT_EQ(1, e.enabled);
    // The walk goes in case-blind order: "bmp" before "ICO".
    ASSERT_TRUE(search.GetNextExtension(e.extension, &e));
    EXPECT_STREQ("ICO", e.extension);
    EXPECT_FALSE(search.GetNextExtension(e.extension, &e));

    // b.ico reports the extension as entered, "ICO".
    const std::vector<std::string> found = Scan(search, root, false);
    EXPECT_EQ(Sorted({root + "\\|a|bmp 1 1 5x3x24 #0 /0", root + "\\|b|ICO 4 8 16x16x4 #0 /0",
                      root + "\\|b|ICO 4 8 32x32x32 #1 /0"}),
              Sorted(found));

    // With no extensions nothing is examined at all.
    search.RemoveExtension(nullptr);
    EXPECT_TRUE(Scan(search, root).empty());
    EXPECT_EQ(0, search.GetFilesExamined());
}

// Files that claim an extension they do not honour, and headers at the edges of what is listed.
TEST(FolderScan, HostileAndBorderlineFilesNeverEndTheScan) {
    const std::string dir = Folder("hostile");
    // A 16-wide icon header of 4 bits whose stored height of 32 counts colour and mask rows.
    const Bytes ico16 = InfoHeader(16, 32, 4);
    struct Case {
        const char* file;
        Bytes bytes;
        std::vector<std::string> expected; // "ext kind type WxHxB #index" of its results
        // counts says whether the scan counts the file as holding images, even when it yields no
        // result.
        bool counts;                       // as a file with images
    } cases[] = {
        {"empty.bmp", {}, {}, false},
        {"short.bmp", Cut(BmpHeader(4, 4, 8), 30), {}, false},
        {"garbage.bmp", Bytes(200, 0xA5), {}, false},
        {"reserved.bmp",
         [] {
             Bytes b = BmpHeader(4, 4, 8);
             b[6] = 1;
             return b;
         }(),
         {},
         false},
        {"v4.bmp", BmpHeader(4, 4, 8, 108), {}, false},
        {"deep16.bmp", BmpHeader(4, 4, 16), {}, false},
        {"depth7.bmp", BmpHeader(4, 4, 7), {}, false},
        {"negwidth.bmp", BmpHeader(-4, 4, 8), {}, false},
        {"zero.bmp", BmpHeader(4, 0, 8), {}, false},
        {"minheight.bmp", BmpHeader(4, INT32_MIN, 8), {}, false},
        {"topdown.bmp", BmpHeader(6, -5, 24), {"bmp 1 1 6x5x24 #0"}, true},
        // 50000 x 50000 does not fit a signed 32-bit product.
        {"huge.bmp", BmpHeader(50000, 50000, 32), {"bmp 1 1 50000x50000x32 #0"}, true},
        {"empty.ico", {}, {}, false},
        {"none.ico", IconFile(1, {}), {}, true},
        {"reserved.ico", IconFile(1, {ico16}, 1), {}, false},
        {"type3.ico", IconFile(3, {ico16}), {}, false},
        {"secondzero.ico", IconFile(1, {ico16, InfoHeader(0, 32, 4)}), {}, false},
        {"depth3.ico", IconFile(1, {ico16, InfoHeader(16, 32, 3)}), {}, false},
        {"deep16.ico", IconFile(1, {ico16, InfoHeader(8, 16, 16)}), {"ico 4 8 16x16x4 #0", "ico 4 8 8x8x16 #1"}, true},
        {"oddheight.ico", IconFile(1, {InfoHeader(3, -7, 1)}), {"ico 4 8 3x3x1 #0"}, true},
        {"cutheader.ico", Cut(IconFile(1, {ico16}), 6 + 16 + 39), {}, false},
        {"cutdir.ico", Cut(IconFile(1, {ico16, ico16}), 6 + 16 + 15), {}, false},
        {"farentry.ico",
         [&] {
             Bytes b = IconFile(1, {ico16});
             Put32(b, 6 + 12, 0xFFFFFFF0u);
             return b;
         }(),
         {},
         false},
        {"manyentries.ico",
         [] {
             Bytes b(6, 0);
             Put16(b, 2, 1);
             Put16(b, 4, 0xFFFF);
             return b;
         }(),
         {},
         false},
        {"saysicon.cur", IconFile(1, {InfoHeader(32, 64, 1)}), {"cur 4 2 32x32x1 #0"}, true},
        {"sayscursor.ico", IconFile(2, {InfoHeader(32, 64, 1)}), {"ico 2 8 32x32x1 #0"}, true},
        {"garbage.dll", Bytes(4096, 0x4D), {}, false},
        {"mz.exe",
         [] {
             Bytes b(512, 0);
             b[0] = 'M';
             b[1] = 'Z';
             Put32(b, 60, 0x40000000);
             return b;
         }(),
         {},
         false},
    };
    // Each case is written to the folder, and the number of files that should count is summed.
    int counted = 0;
    for (const Case& c : cases) {
        WriteBytes(dir + "\\" + c.file, c.bytes);
        counted += c.counts;
    }
    CImageSearch search;
    search.SetExtensions(kEditorTable, 6);
    std::map<std::string, std::vector<std::string>> byFile;
    SearchResult r;
    search.SetFolder(dir.c_str(), false);
    // Start(false) runs the whole scan before returning.
    ASSERT_TRUE(search.Start(false)) << "the scan completes";
    // Results are read until GetResult refuses an index and are grouped by file name plus
    // extension.
    for (int i = 0; search.GetResult(i, &r); ++i) {
        std::ostringstream token;
        token << r.extension << " " << r.kind << " " << r.fileType << " " << r.width << "x" << r.height << "x"
              << r.bitCount << " #" << r.imageIndex;
        byFile[std::string(r.fileName) + "." + r.extension].push_back(token.str());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Files with no results look up an empty list, which is what their cases expect.
        EXPECT_EQ(c.expected, byFile[c.file]);
    }
    // Every file is examined, including each one refused.
    EXPECT_EQ(static_cast<int>(std::size(cases)), search.GetFilesExamined());
    EXPECT_EQ(counted, search.GetFilesWithImages());
}

// 24 folders of 25 header-only bitmaps: a scan that lasts long enough to be watched and stopped.
constexpr int kBigTreeFiles = 24 * 25;

// Built once; each bitmap's size, (i + 1) x (f + 1), differs from its folder's other bitmaps.
std::string MakeBigTree() {
    static std::string root;
    if (!root.empty())
        return root;
    root = Folder("big");
    for (int f = 0; f < 24; ++f) {
        const std::string folder = Folder("big\\f" + std::to_string(f));
        for (int i = 0; i < 25; ++i)
            WriteBytes(folder + "\\i" + std::to_string(i) + ".bmp", BmpHeader(i + 1, f + 1, 8));
    }
    return root;
}

TEST(FolderScan, ResultsGrowWhileTheScanRunsAndSettersWait) {
    const std::string root = MakeBigTree();
    CImageSearch search;
    search.SetExtensions(kEditorTable, 6);
    search.SetFolder(root.c_str(), true);
    const DWORD started = GetTickCount();
    ASSERT_TRUE(search.Start(true));
    // Refused while the worker runs.
    search.SetFolder("nowhere", false);
    search.RemoveExtension(nullptr);
    SearchFilter none;
    search.SetFilter(&none);
    const SearchSortKey byWidth = SEARCH_SORT_WIDTH;
    search.SetSort(&byWidth, 1, false);
    ASSERT_TRUE(search.IsRunning()) << "the scan ended before the setters were tried";

    int count = 0, examined = 0, polls = 0;
    SearchResult r;
    // Counters and result counts never fall while the scan runs, and the newest result sits at its
    // own index.
    while (search.IsRunning()) {
        const int nowExamined = search.GetFilesExamined();
        const int nowCount = search.GetResultCount();
        EXPECT_GE(nowExamined, examined);
        EXPECT_GE(nowCount, count);
        if (nowCount > 0 && search.GetResult(nowCount - 1, &r)) {
            EXPECT_EQ(nowCount - 1, r.itemNumber) << "unsorted while the scan runs";
            EXPECT_EQ(0u, std::string(r.folder).find(root + "\\f"));
            EXPECT_EQ(0u, std::string(search.GetCurrentFolder()).find(root));
        }
        examined = nowExamined;
        count = nowCount;
        ++polls;
        Sleep(1);
    }
    // More than one poll shows that results were read while the scan was still running.
    EXPECT_GT(polls, 1);
    EXPECT_EQ(kBigTreeFiles, search.GetResultCount());
    EXPECT_EQ(kBigTreeFiles, search.GetFilesExamined());
    EXPECT_EQ(kBigTreeFiles, search.GetFilesWithImages());
    EXPECT_EQ(6, search.GetExtensionCount());
    // The sort asked for during the run was never applied.
    for (int i = 0; i < kBigTreeFiles; ++i) {
        ASSERT_TRUE(search.GetResult(i, &r));
        ASSERT_EQ(i, r.itemNumber);
    }
    // Reading headers only: a generous bound that whole-file reads of large files would not change, but
    // a scan stuck on its lock would.
    EXPECT_LT(GetTickCount() - started, 30000u);
}

TEST(FolderScan, StopAndDestructionEndARunningScanEarly) {
    const std::string root = MakeBigTree();
    {
        CImageSearch search;
        search.SetExtensions(kEditorTable, 6);
        search.SetFolder(root.c_str(), true);
        ASSERT_TRUE(search.Start(true));
        const DWORD before = GetTickCount();
        // Stop must return true well within its 30 s limit.
        EXPECT_TRUE(search.Stop(30000));
        // The scan needs the lock to reach its next stop check: the wait must not hold it.
        EXPECT_LT(GetTickCount() - before, 10000u);
        EXPECT_FALSE(search.IsRunning());
        // The scan was broken off before every file was examined, and it never holds more results
        // than files examined.
        EXPECT_LT(search.GetFilesExamined(), kBigTreeFiles) << "broken off";
        EXPECT_LE(search.GetResultCount(), search.GetFilesExamined());
    }
    CImageSearch* search = new CImageSearch;
    search->SetExtensions(kEditorTable, 6);
    search->SetFolder(root.c_str(), true);
    ASSERT_TRUE(search->Start(true));
    const DWORD before = GetTickCount();
    // Deleting the search must end its running scan within 10 s.
    delete search;
    EXPECT_LT(GetTickCount() - before, 10000u);
}

} // namespace
