#include "search/ImageSearch.h"

#include "image/FileIo.h"
#include "tests/TestUtil.h"
#include "tests/image/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using Bytes = std::vector<uint8_t>;

std::string Folder(const std::string& rel) {
    const std::string path = TestTempPath(rel.c_str());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// "file kind type name/id #index WxHxB" for every result, sorted: the order of resources within a module
// is the module's.
std::vector<std::string> ScanModules(const std::string& folder, CImageSearch& search) {
    const SearchExtension table[] = {
        {"exe", SEARCH_FILE_EXE, 1}, {"dll", SEARCH_FILE_DLL, 1}, {"ocx", SEARCH_FILE_DLL, 1}};
    search.SetExtensions(table, 3);
    search.SetFolder(folder.c_str(), false);
    EXPECT_TRUE(search.Start(false));
    std::vector<std::string> tokens;
    SearchResult r;
    for (int i = 0; search.GetResult(i, &r); ++i) {
        EXPECT_EQ(folder + "\\", r.folder);
        std::ostringstream token;
        token << r.fileName << "." << r.extension << " " << r.kind << " " << r.fileType << " " << r.resourceName << "/"
              << r.resourceId << " #" << r.imageIndex << " " << r.width << "x" << r.height << "x" << r.bitCount;
        tokens.push_back(token.str());
    }
    std::sort(tokens.begin(), tokens.end());
    return tokens;
}

// --- Wine's own modules, against what icoutils saw in them (tests/data/image/modules/expected.txt) -------

std::string WineModules() {
    for (const char* folder : {"Z:\\usr\\lib\\i386-linux-gnu\\wine\\i386-windows\\",
                               "Z:\\usr\\lib\\x86_64-linux-gnu\\wine\\x86_64-windows\\"}) {
        if (GetFileAttributesA((std::string(folder) + "user32.dll").c_str()) != INVALID_FILE_ATTRIBUTES)
            return folder;
    }
    return "";
}

TEST(ModuleScan, ListsWhatIcoutilsFindsInWinesModules) {
    const std::string wine = WineModules();
    if (wine.empty())
        GTEST_SKIP() << "Wine's own modules are not installed";
    const std::string dir = Folder("wine");
    // Under other names, so that no module already loaded in the process is found instead.
    const struct {
        const char* module;
        const char* copy;
        int kind;
        int imageKind; // as expected.txt numbers it
        int fileType;
    } copies[] = {{"user32.dll", "cursors.exe", SEARCH_KIND_CURSOR, 2, SEARCH_FILE_EXE},
                  {"comdlg32.dll", "icons.dll", SEARCH_KIND_ICON, 1, SEARCH_FILE_DLL},
                  {"comctl32.dll", "bitmaps.ocx", SEARCH_KIND_BITMAP, 3, SEARCH_FILE_DLL}};
    for (const auto& c : copies)
        ASSERT_TRUE(CopyFileA((wine + c.module).c_str(), (dir + "\\" + c.copy).c_str(), FALSE));

    CImageSearch search;
    const std::vector<std::string> found = ScanModules(dir, search);
    EXPECT_EQ(3, search.GetFilesExamined());
    EXPECT_EQ(3, search.GetFilesWithImages());

    // Every readable resource of the kind icoutils was asked for is listed with each of its images; the
    // icon groups holding PNG images list nothing; a compressed bitmap is listed (only headers are read).
    std::ifstream expected(TestDataPath("image/modules/expected.txt"));
    ASSERT_TRUE(expected.good());
    int checked = 0;
    for (std::string line; std::getline(expected, line);) {
        std::istringstream in(line);
        std::string module, name, status;
        int imageKind = 0;
        in >> module >> imageKind >> name >> status;
        const auto copy = std::find_if(std::begin(copies), std::end(copies),
                                       [&](const auto& c) { return module == c.module && imageKind == c.imageKind; });
        ASSERT_NE(copy, std::end(copies)) << line;
        const bool numbered = name.find_first_not_of("0123456789") == std::string::npos;
        const std::string prefix = std::string(copy->copy) + " " + std::to_string(copy->kind) + " " +
                                   std::to_string(copy->fileType) + " " + (numbered ? "/" + name : name + "/0") + " #";
        const auto listed = std::count_if(
            found.begin(), found.end(), [&](const std::string& t) { return t.compare(0, prefix.size(), prefix) == 0; });
        SCOPED_TRACE(line);
        if (status == "code") {
            EXPECT_EQ(copy->kind == SEARCH_KIND_BITMAP ? 1 : 0, listed);
            continue;
        }
        int index = 0;
        for (std::string token; in >> token; ++index) {
            const std::string size = token.substr(0, token.find('@'));
            EXPECT_NE(found.end(), std::find(found.begin(), found.end(), prefix + std::to_string(index) + " " + size));
        }
        EXPECT_EQ(index, listed);
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

// --- A module made here: a copy of this program with its resources replaced --------------------------------

void Put16(Bytes& b, size_t at, uint32_t v) { PutU16(&b[at], v); }
void Put32(Bytes& b, size_t at, uint32_t v) { PutU32(&b[at], v); }

// A header with `height` stored as given, and a few bytes after it; nothing beyond the header is read.
Bytes Dib(int32_t width, int32_t height, int bits) {
    Bytes b(48, 0);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<uint32_t>(width));
    Put32(b, 8, static_cast<uint32_t>(height));
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    return b;
}

Bytes WithHotSpot(const Bytes& dib) {
    Bytes b(4 + dib.size(), 0);
    for (size_t i = 0; i < dib.size(); ++i)
        b[4 + i] = dib[i];
    return b;
}

Bytes Cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// Group header (reserved, type, count) and one 14-byte entry per member; only the member id is read.
Bytes Group(int type, std::initializer_list<WORD> members, int count = -1) {
    Bytes b(6 + 14 * members.size(), 0);
    Put16(b, 2, type);
    Put16(b, 4, count < 0 ? static_cast<int>(members.size()) : count);
    size_t at = 6;
    for (WORD id : members) {
        Put16(b, at + 12, id);
        at += 14;
    }
    return b;
}

struct Resource {
    LPCSTR type;
    WORD id; // when there is no name
    const char* name;
    Bytes data;
};

bool MakeModule(const std::string& path, const std::vector<Resource>& resources) {
    char self[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH) || !CopyFileA(self, path.c_str(), FALSE))
        return false;
    HANDLE update = BeginUpdateResourceA(path.c_str(), TRUE);
    if (!update)
        return false;
    for (const Resource& r : resources) {
        if (!UpdateResourceA(update, r.type, r.name ? r.name : MAKEINTRESOURCEA(r.id), 0,
                             const_cast<uint8_t*>(r.data.data()), static_cast<DWORD>(r.data.size()))) {
            EndUpdateResourceA(update, TRUE);
            return false;
        }
    }
    return EndUpdateResourceA(update, FALSE) != FALSE;
}

TEST(ModuleScan, MalformedResourcesSpoilOnlyTheirOwnGroup) {
    const std::string dir = Folder("crafted");
    const std::vector<Resource> resources = {
        {RT_ICON, 1, nullptr, Dib(4, 8, 4)},
        {RT_ICON, 2, nullptr, Dib(2, 4, 32)},
        {RT_ICON, 3, nullptr, Cut(Dib(4, 8, 4), 39)}, // shorter than its header
        {RT_ICON, 4, nullptr, Dib(8, 16, 16)},
        {RT_ICON, 5, nullptr, Dib(8, 16, 3)}, // no such depth
        {RT_ICON, 6, nullptr, Dib(0, 16, 8)}, // no pixels
        {RT_GROUP_ICON, 107, nullptr, Group(1, {1, 2})},
        {RT_GROUP_ICON, 0, "NAMED", Group(1, {2})},
        {RT_GROUP_ICON, 108, nullptr, Group(1, {1}, 2)},  // count runs past the entries
        {RT_GROUP_ICON, 109, nullptr, Bytes(4, 0)},       // shorter than its header
        {RT_GROUP_ICON, 110, nullptr, Group(1, {1, 99})}, // member 99 is missing
        {RT_GROUP_ICON, 111, nullptr, Group(1, {1, 3})},
        {RT_GROUP_ICON, 112, nullptr, Group(1, {4})},
        {RT_GROUP_ICON, 113, nullptr, Group(1, {1, 5})},
        {RT_GROUP_ICON, 114, nullptr, Group(1, {6})},
        {RT_GROUP_ICON, 115, nullptr, Group(1, {})},
        {RT_CURSOR, 1, nullptr, WithHotSpot(Dib(4, 8, 1))},
        {RT_CURSOR, 2, nullptr, Bytes(3, 0)}, // not even a hot spot
        {RT_CURSOR, 3, nullptr, WithHotSpot(Cut(Dib(4, 8, 1), 39))},
        {RT_GROUP_CURSOR, 200, nullptr, Group(2, {1})},
        {RT_GROUP_CURSOR, 201, nullptr, Group(2, {2})},
        {RT_GROUP_CURSOR, 202, nullptr, Group(2, {1, 3})},
        {RT_BITMAP, 300, nullptr, Dib(3, 2, 8)},
        {RT_BITMAP, 301, nullptr, Dib(3, -2, 24)}, // top-down
        {RT_BITMAP, 302, nullptr, Cut(Dib(3, 2, 8), 39)},
        {RT_BITMAP, 303, nullptr, Dib(3, 2, 16)},
        {RT_BITMAP, 0, "LOGO", Dib(5, 6, 1)},
    };
    const std::string path = dir + "\\crafted.exe";
    ASSERT_TRUE(MakeModule(path, resources));
    WriteBytes(dir + "\\empty.dll", {});
    // Copies cut short, some inside the resource section: whatever they list, the scan goes on.
    const Bytes whole = ReadBytes(path);
    const size_t cuts[] = {whole.size() / 2, whole.size() - 4096, whole.size() - 1024, whole.size() - 700};
    for (size_t i = 0; i < std::size(cuts); ++i)
        WriteBytes(dir + "\\cut" + std::to_string(i) + ".dll", Bytes(whole.begin(), whole.begin() + cuts[i]));

    CImageSearch search;
    const std::vector<std::string> expected = {
        "crafted.exe 1 4 /300 #0 3x2x8",  "crafted.exe 1 4 /301 #0 3x2x24",    "crafted.exe 1 4 LOGO/0 #0 5x6x1",
        "crafted.exe 2 4 /200 #0 4x4x1",  "crafted.exe 4 4 /107 #0 4x4x4",     "crafted.exe 4 4 /107 #1 2x2x32",
        "crafted.exe 4 4 /112 #0 8x8x16", "crafted.exe 4 4 NAMED/0 #0 2x2x32",
    };
    std::vector<std::string> found = ScanModules(dir, search);
    const auto cutCopies = std::stable_partition(
        found.begin(), found.end(), [](const std::string& token) { return token.compare(0, 12, "crafted.exe ") == 0; });
    found.erase(cutCopies, found.end());
    EXPECT_EQ(expected, found);
    EXPECT_EQ(6, search.GetFilesExamined());
    EXPECT_GE(search.GetFilesWithImages(), 1);
}

// A module cut short inside a bitmap's data: the header is there, the rest the module claims is not, so the
// bitmap is not listed (the editor could not open it either).
TEST(ModuleScan, ResourceRunningPastTheModulesEndIsNotListed) {
    const std::string dir = Folder("cut-resource");
    Bytes big = Dib(256, 256, 24);
    big.resize(40 + 256 * 256 * 3, 0x33);
    const std::string path = dir + "\\whole.dll";
    ASSERT_TRUE(MakeModule(path, {{RT_BITMAP, 300, nullptr, big}}));
    Bytes file = ReadBytes(path);
    ASSERT_GT(file.size(), big.size());
    file.resize(file.size() - big.size() / 2);
    WriteBytes(dir + "\\cut.dll", file);

    CImageSearch search;
    const std::vector<std::string> found = ScanModules(dir, search);
    EXPECT_EQ(std::vector<std::string>({"whole.dll 1 16 /300 #0 256x256x24"}), found);
}

TEST(ModuleScan, ResultKindsBecomeImageKindsOfTheSource) {
    const struct {
        int searchKind;
        int kind;
    } cases[] = {{SEARCH_KIND_ICON, IMAGE_KIND_ICON}, {SEARCH_KIND_CURSOR, IMAGE_KIND_CURSOR},
                 {SEARCH_KIND_BITMAP, IMAGE_KIND_BITMAP}, {3, IMAGE_KIND_NONE}, {0, IMAGE_KIND_NONE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.searchKind);
        SearchResult result;
        result.folder = "C:\\Windows\\";
        result.fileName = "shell32";
        result.extension = "dll";
        result.resourceName = "ICON1";
        result.resourceId = 12;
        result.kind = c.searchKind;
        const CImageSource source = ImageSourceOfResult(&result);
        EXPECT_EQ(c.kind, source.m_kind);
        EXPECT_EQ(1, source.m_readOnly);
        if (c.kind == IMAGE_KIND_NONE) {
            EXPECT_TRUE(source == CImageSource()) << "an unknown kind leaves the source reset";
        } else {
            EXPECT_EQ("C:\\Windows\\shell32.dll", source.m_modulePath);
            EXPECT_EQ("ICON1", source.m_resourceName);
            EXPECT_EQ(12, source.m_resourceId);
        }
    }
    EXPECT_TRUE(ImageSourceOfResult(nullptr) == CImageSource());
}

} // namespace
