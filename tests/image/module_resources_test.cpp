/*
 * Integration tests for reading and writing icon, cursor and bitmap images stored as resources in
 * PE modules. Two kinds of module are used. The first is the platform's system modules, whose
 * decoded formats are compared token by token against a listing in the test data. The second is
 * copies of this test executable whose resources are replaced through BeginUpdateResource with
 * hand-built DIBs, group tables and deliberately broken items. Each loader call fills an
 * ImageFormatList, freed by ListGuard, and a CImageIoResult whose code and message are checked on
 * success and refusal. The writer tests load, modify and save back, and they require every refused
 * write to leave the module's bytes unchanged.
 */
#include "image/ModuleResources.h"

#include "image/IconFile.h"

#include "tests/TestUtil.h"
#include "tests/image/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using Bytes = std::vector<uint8_t>;

// The loaders append heap records to a list of raw pointers. This guard deletes them when the test
// scope ends, including after an early ASSERT return.
struct ListGuard {
    ImageFormatList list;
    ~ListGuard() {
        for (CImageFormat* f : list)
            delete f;
    }
};

// Little-endian stores into a vector already large enough. Put32 writes the low half first, then
// the high half.
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// CRC-32 (the zlib polynomial), the checksum the fixture script takes of the pixels.
uint32_t Crc32(const Bytes& data) {
    // Bitwise reflected CRC. The expression 0u - (crc & 1) is all ones when the low bit is set and
    // zero otherwise, so the polynomial is XORed in only for a set bit.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Top row first, R G B A; "rgb" takes alpha as 255; a pixel of alpha 0 counts as zeros.
std::string PixelCrc(const CImageFormat& f, const std::string& mode) {
    Bytes data;
    // In "rgb" mode alpha is forced to 255 before the zero check, so no pixel is blanked in that
    // mode. The bytes are hashed in R, G, B, A order.
    for (Rgba p : DecodeToRgba(f)) {
        if (mode == "rgb")
            p.a = 255;
        if (p.a == 0)
            p = {0, 0, 0, 0};
        data.insert(data.end(), {p.r, p.g, p.b, p.a});
    }
    // Eight hex digits plus the terminator. A 32-bit value printed with %08x always fills exactly
    // eight.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(Crc32(data)));
    return text;
}

// Builds the source for a load or save. As ReadsGroupsByNumberOrName shows, a non-empty name
// selects the resource instead of the number.
CImageSource Source(const std::string& path, int kind, int id, const char* name = "") {
    CImageSource source;
    source.m_modulePath = path;
    source.m_kind = kind;
    source.m_resourceId = id;
    source.m_resourceName = name;
    return source;
}

// --- Wine's own modules, against what wrestool and icotool extract (tests/data/image/modules) -------------

// The system folder of the Wine prefix: its modules are Wine's own PE files (the 64-bit ones of a 64-bit
// prefix hold the same resources).
std::string WineModules() {
    char folder[MAX_PATH];
    // Yields the folder with a trailing backslash. It is empty when the call fails or the path
    // would not fit in MAX_PATH.
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(folder, length) + "\\" : std::string();
}

TEST(ModuleResourcesWine, ReadsWhatIcoutilsExtracts) {
    std::ifstream expected(TestDataPath("image/modules/expected.txt"));
    ASSERT_TRUE(expected.good());
    const std::string folder = WineModules();
    ASSERT_FALSE(folder.empty());
    std::string line;
    int lines = 0;
    // Each listing line is a module, a kind, a resource name or number, and then either "code <n>"
    // for an expected refusal or one token per format.
    while (std::getline(expected, line)) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        std::string module, name, status;
        int kind = 0;
        in >> module >> kind >> name >> status;
        // A name made only of digits is passed as a number with an empty name. Any other name is
        // passed as a name, with number 0.
        const bool numbered = name.find_first_not_of("0123456789") == std::string::npos;
        const CImageSource source = Source(folder + module, kind, numbered ? std::stoi(name) : 0,
                                           numbered ? "" : name.c_str());
        ListGuard formats;
        CImageIoResult result;
        const bool ok = LoadImageResource(&source, &formats.list, &result);
        ++lines;
        // A refusal must return false, report the listed code and leave the list empty.
        if (status == "code") {
            int code = 0;
            in >> code;
            EXPECT_FALSE(ok);
            EXPECT_EQ(code, result.m_code);
            if (code == IMAGE_IO_COMPRESSED) {
                EXPECT_EQ("Current version of Lumadrel does not support compressed images!", result.m_message);
            }
            EXPECT_TRUE(formats.list.empty());
            continue;
        }
        ASSERT_TRUE(ok) << result.m_message;
        EXPECT_EQ("The resource has been loaded successfully!", result.m_message);
        // One "<width>x<height>x<bits>@<hot x>,<hot y>:<mode>:<crc>" token per format.
        std::vector<std::string> tokens;
        for (std::string token; in >> token;)
            tokens.push_back(token);
        ASSERT_EQ(tokens.size(), formats.list.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            const CImageFormat& f = *formats.list[i];
            // The mode is the text between the first and the last colon; for a token such as
            // "16x16x4@0,0:rgb:0123abcd" it is "rgb". PixelCrc uses it to decide how alpha is
            // treated.
            const std::string mode = tokens[i].substr(tokens[i].find(':') + 1, tokens[i].rfind(':') - tokens[i].find(':') - 1);
            const std::string actual = std::to_string(f.m_width) + "x" + std::to_string(f.m_height) + "x" +
                                       std::to_string(f.m_bitCount) + "@" + std::to_string(f.m_hotSpotX) + "," +
                                       std::to_string(f.m_hotSpotY) + ":" + mode + ":" + PixelCrc(f, mode);
            EXPECT_EQ(tokens[i], actual);
            // Resources carry no colour count, so every loaded format must report 0.
            EXPECT_EQ(0, f.m_colorCount);
        }
    }
    // Keeps a missing or truncated listing from passing with few or no checks.
    EXPECT_GT(lines, 40);
}

// Enumeration callback that collects only numeric resource ids into the vector passed as the last
// argument. Returning TRUE continues the enumeration.
BOOL CALLBACK CollectNumber(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<WORD>*>(ids)->push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

TEST(ModuleResourcesWine, IconGroupsHoldingPngAreRefused) {
    const std::string folder = WineModules();
    ASSERT_FALSE(folder.empty());
    const std::string shell32 = folder + "shell32.dll";
    // Frees the module on every exit, including an ASSERT failure that returns early.
    struct ModuleGuard {
        HMODULE module;
        ~ModuleGuard() {
            if (module)
                FreeLibrary(module);
        }
    } guard{LoadLibraryExA(shell32.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)};
    const HMODULE module = guard.module;
    ASSERT_NE(nullptr, module);
    std::vector<WORD> ids;
    // The module is loaded as a data file and its numbered icon groups are enumerated. Each one is
    // expected to be refused with the compressed code, its message and an empty list.
    EnumResourceNamesA(module, RT_GROUP_ICON, CollectNumber, reinterpret_cast<LONG_PTR>(&ids));
    ASSERT_GT(ids.size(), 10u);
    for (WORD id : ids) {
        SCOPED_TRACE(id);
        const CImageSource source = Source(shell32, IMAGE_KIND_ICON, id);
        ListGuard formats;
        CImageIoResult result;
        EXPECT_FALSE(ReadIconGroupResource(module, &source, &formats.list, &result));
        EXPECT_EQ(IMAGE_IO_COMPRESSED, result.m_code);
        EXPECT_EQ("Current version of Lumadrel does not support compressed images!", result.m_message);
        EXPECT_TRUE(formats.list.empty());
    }
}

// --- Modules made here: a copy of this program with its resources replaced -------------------------------

const LPCSTR kIcon = MAKEINTRESOURCEA(3), kCursor = MAKEINTRESOURCEA(1), kBitmap = MAKEINTRESOURCEA(2);
// These numbers are the standard Windows resource types RT_ICON, RT_CURSOR, RT_BITMAP,
// RT_GROUP_ICON and RT_GROUP_CURSOR.
const LPCSTR kIconGroup = MAKEINTRESOURCEA(14), kCursorGroup = MAKEINTRESOURCEA(12);

struct Resource {
    LPCSTR type;
    WORD id;            // used when name is null
    const char* name;
    Bytes data;
};

// A packed DIB: 40-byte header, grey colour table, colour rows of `fill` and, for icons, a clear mask.
Bytes Dib(int width, int height, int bits, bool mask, uint8_t fill = 0x5A) {
    // The colour table has 4 bytes per entry and 2^bits entries at 8 bits or less, and rows pad to
    // 4 bytes. For 4x4 at 4 bits, the table is 64 bytes, a colour row is (16+31)/32*4 = 4 and a
    // mask row is (4+31)/32*4 = 4.
    const size_t table = bits <= 8 ? 4u << bits : 0;
    const size_t row = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t maskRow = (static_cast<size_t>(width) + 31) / 32 * 4;
    Bytes b(40 + table + row * height + (mask ? maskRow * height : 0), 0);
    Put32(b, 0, 40);
    Put32(b, 4, width);
    // An icon item stores twice the height, covering both the colour rows and the mask rows.
    Put32(b, 8, static_cast<uint32_t>(mask ? 2 * height : height));
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    for (size_t i = 0; i < table / 4; ++i)
        b[40 + 4 * i] = b[41 + 4 * i] = b[42 + 4 * i] = static_cast<uint8_t>(i * 17);
    // Only the colour rows take the fill. The mask rows stay zero, which leaves every mask bit
    // clear.
    std::memset(&b[40 + table], fill, row * height);
    return b;
}

// A cursor item puts two 16-bit hot-spot words before its DIB.
Bytes WithHotSpot(int x, int y, const Bytes& dib) {
    Bytes b(4 + dib.size());
    Put16(b, 0, x);
    Put16(b, 2, y);
    std::copy(dib.begin(), dib.end(), b.begin() + 4);
    return b;
}

// Group header (reserved, type, count) and one 14-byte entry per item; only the item number is read.
Bytes Group(int type, std::initializer_list<WORD> items, int count = -1) {
    // Bytes 12-13 of each entry hold the item id, and every other entry field stays zero. A
    // non-negative count overrides the stored count so that it can disagree with the entries.
    Bytes b(6 + 14 * items.size(), 0);
    Put16(b, 2, type);
    Put16(b, 4, count < 0 ? static_cast<int>(items.size()) : count);
    size_t at = 6;
    for (WORD id : items) {
        Put16(b, at + 12, id);
        at += 14;
    }
    return b;
}

Bytes Truncated(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// The bytes are taken by value, so each variant starts from a fresh copy of a shared item.
Bytes Patched32(Bytes b, size_t at, uint32_t v) {
    Put32(b, at, v);
    return b;
}

Bytes Patched16(Bytes b, size_t at, uint32_t v) {
    Put16(b, at, v);
    return b;
}

// The first bytes of a PNG image, as a Vista icon item holds them.
Bytes PngItem() {
    const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                           0, 0, 1, 0, 0, 0, 1, 0, 8, 6, 0, 0, 0};
    Bytes b(png, png + sizeof png);
    // Padded with zeros to 64 bytes, which is longer than a 40-byte DIB header.
    b.resize(64, 0);
    return b;
}

// Copies the running test executable to path and replaces all of its resources, since TRUE deletes
// the existing ones. A failed update discards every pending change and returns false.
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

// Distinct sizes and fill bytes let the tests tell the items apart after loading. The cursors' hot
// spots, 3,5 and 1,2, are checked later.
const Bytes kIcon4 = Dib(4, 4, 4, true, 0x12);
const Bytes kIcon32 = Dib(2, 2, 32, true, 0x80);
const Bytes kCursorA = WithHotSpot(3, 5, Dib(4, 4, 1, true, 0xF0));
const Bytes kCursorB = WithHotSpot(1, 2, Dib(8, 8, 1, true, 0x0F));
const Bytes kBitmap8 = Dib(3, 2, 8, false, 0x07);

// A 2 x 2 32-bit icon item without its AND mask, the second pixel of the bottom row fully transparent.
Bytes Icon32WithoutMask() {
    // Cutting after the header and 2x2x4 colour bytes drops the mask. Offset 40+4+3 is the alpha
    // of the second pixel in the first stored row, which in a bottom-up DIB is the bottom row.
    Bytes b = Truncated(Dib(2, 2, 32, true, 0xFF), 40 + 2 * 2 * 4);
    b[40 + 4 + 3] = 0;
    return b;
}

// One 32-bit pixel stored red, green, blue and a fourth byte, with three channel masks behind a 40-byte
// header: no alpha mask, so the fourth byte is no alpha.
Bytes RgbaBitfields() {
    // Offset 16 is biCompression. The resize drops the pixel Dib added, so the three masks sit
    // right after the header, followed by one pixel. With a first mask of 0x000000FF, the pixel
    // 0x44332211 has red 0x11, green 0x22 and blue 0x33.
    Bytes b = Patched32(Dib(1, 1, 32, false), 16, BI_BITFIELDS);
    const uint8_t masksAndPixel[] = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0x11, 0x22, 0x33, 0x44};
    b.resize(40);
    b.insert(b.end(), masksAndPixel, masksAndPixel + sizeof masksAndPixel);
    return b;
}

// A 2 x 2 32-bit icon item with its mask, the first pixel white and fully transparent, as writers store it.
Bytes Icon32WithClearPixel() {
    Bytes b = Dib(2, 2, 32, true, 0xFF);
    // Only the alpha of the first stored pixel becomes 0; its colour stays white.
    b[40 + 3] = 0;
    return b;
}

std::vector<Resource> CraftedResources() {
    // The group tables tie groups to items by number. Groups 107-119 and 200-202 and bitmaps
    // 300-309 are read by these ids in the tests.
    return {
        {kIcon, 1, nullptr, kIcon4},
        {kIcon, 2, nullptr, kIcon32},
        {kIcon, 3, nullptr, Truncated(kIcon4, 20)},                // shorter than a header
        {kIcon, 4, nullptr, Truncated(kIcon4, kIcon4.size() - 1)}, // mask cut short
        {kIcon, 5, nullptr, Patched16(kIcon32, 14, 16)},           // 16 bits
        {kIcon, 6, nullptr, Patched32(kIcon4, 16, BI_RLE4)},       // compressed
        {kIcon, 7, nullptr, PngItem()},
        {kIcon, 8, nullptr, Patched32(kIcon4, 0, 1000)},       // header larger than the item
        {kIcon, 9, nullptr, Patched32(kIcon4, 8, 0x40000000)}, // rows far beyond the item
        {kIcon, 10, nullptr, Icon32WithoutMask()},
        {kIcon, 11, nullptr, Icon32WithClearPixel()},
        {kIconGroup, 107, nullptr, Group(1, {1, 2})},
        {kIconGroup, 0, "ABC", Group(1, {2})},
        {kIconGroup, 108, nullptr, Group(1, {1}, 2)},  // count runs past the entries
        {kIconGroup, 109, nullptr, Bytes(4, 0)},       // shorter than its header
        {kIconGroup, 110, nullptr, Group(1, {1, 99})}, // item 99 is missing
        {kIconGroup, 111, nullptr, Group(1, {3})},
        {kIconGroup, 112, nullptr, Group(1, {1, 4})},
        {kIconGroup, 113, nullptr, Group(1, {5})},
        {kIconGroup, 114, nullptr, Group(1, {6})},
        {kIconGroup, 115, nullptr, Group(1, {1, 7})},
        {kIconGroup, 116, nullptr, Group(1, {8})},
        {kIconGroup, 117, nullptr, Group(1, {9})},
        {kIconGroup, 118, nullptr, Group(1, {10})},
        {kIconGroup, 119, nullptr, Group(1, {11})},
        {kCursor, 1, nullptr, kCursorA},
        {kCursor, 2, nullptr, kCursorB},
        {kCursor, 3, nullptr, Bytes(3, 0)}, // not even a hot spot
        {kCursor, 4, nullptr, WithHotSpot(0, 0, Truncated(kIcon4, 39))},
        {kCursorGroup, 200, nullptr, Group(2, {1, 2})},
        {kCursorGroup, 201, nullptr, Group(2, {3})},
        {kCursorGroup, 202, nullptr, Group(2, {4})},
        {kBitmap, 300, nullptr, kBitmap8},
        {kBitmap, 301, nullptr, Patched32(Dib(3, 2, 24, false), 8, static_cast<uint32_t>(-2))}, // top-down
        {kBitmap, 302, nullptr, Truncated(kBitmap8, 39)},
        {kBitmap, 303, nullptr, Truncated(kBitmap8, kBitmap8.size() - 1)},
        {kBitmap, 304, nullptr, Patched16(kBitmap8, 14, 16)},
        {kBitmap, 305, nullptr, Patched32(kBitmap8, 16, BI_RLE8)},
        {kBitmap, 306, nullptr, Patched32(kBitmap8, 32, 0x10000000)}, // colour table beyond the item
        {kBitmap, 307, nullptr, Patched32(kBitmap8, 0, 1000)},        // header larger than the item
        {kBitmap, 308, nullptr, RgbaBitfields()},
        {kBitmap, 309, nullptr, Truncated(RgbaBitfields(), 48)}, // channel masks cut short
    };
}

class ModuleResourcesCrafted : public ::testing::Test {
protected:
    // One module serves the whole suite. SetUp fails each test when building it failed, rather
    // than asserting once in SetUpTestSuite.
    static void SetUpTestSuite() {
        path_ = TestTempPath("crafted.dll");
        made_ = MakeModule(path_, CraftedResources());
    }
    void SetUp() override { ASSERT_TRUE(made_) << "cannot update the resources of " << path_; }

    static std::string path_;
    static bool made_;
};

std::string ModuleResourcesCrafted::path_;
bool ModuleResourcesCrafted::made_ = false;

TEST_F(ModuleResourcesCrafted, RefusesWhatTheModuleDoesNotHold) {
    struct Case {
        int kind;
        int id;
        const char* name;
        int code;
        const char* message;
    };
    const char* const kCorrupt = "An error occurred when loading the resource!";
    // Groups 112 and 115 pair a good item with item 4, whose mask is cut short, or with the PNG
    // item. One bad item refuses the whole group. 16-bit items give an empty message. Cursor 107
    // is not found because 107 is an icon group. Kinds 0 and 4 are not loadable types.
    const Case cases[] = {
        {IMAGE_KIND_ICON, 108, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_ICON, 109, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_ICON, 110, "", IMAGE_IO_RESOURCE_NOT_FOUND, "Could not find the resource!"},
        {IMAGE_KIND_ICON, 111, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_ICON, 112, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_ICON, 113, "", IMAGE_IO_16BIT, ""},
        {IMAGE_KIND_ICON, 114, "", IMAGE_IO_COMPRESSED,
         "Current version of Lumadrel does not support compressed images!"},
        {IMAGE_KIND_ICON, 115, "", IMAGE_IO_COMPRESSED,
         "Current version of Lumadrel does not support compressed images!"},
        {IMAGE_KIND_ICON, 116, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_ICON, 117, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_ICON, 999, "", IMAGE_IO_RESOURCE_NOT_FOUND, "Could not find the resource!"},
        {IMAGE_KIND_CURSOR, 107, "", IMAGE_IO_RESOURCE_NOT_FOUND, "Could not find the resource!"},
        {IMAGE_KIND_CURSOR, 201, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_CURSOR, 202, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_BITMAP, 302, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_BITMAP, 303, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_BITMAP, 304, "", IMAGE_IO_16BIT, ""},
        {IMAGE_KIND_BITMAP, 305, "", IMAGE_IO_COMPRESSED,
         "Current version of Lumadrel does not support compressed images!"},
        {IMAGE_KIND_BITMAP, 306, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_BITMAP, 307, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_BITMAP, 309, "", IMAGE_IO_CORRUPTED, kCorrupt},
        {IMAGE_KIND_BITMAP, 399, "", IMAGE_IO_RESOURCE_NOT_FOUND, "Could not find the resource!"},
        {0, 107, "", IMAGE_IO_UNSUPPORTED_TYPE, "Could not load the resource! Unsupported resource type!"},
        {4, 107, "", IMAGE_IO_UNSUPPORTED_TYPE, "Could not load the resource! Unsupported resource type!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.id));
        const CImageSource source = Source(path_, c.kind, c.id, c.name);
        ListGuard formats;
        CImageIoResult result;
        EXPECT_FALSE(LoadImageResource(&source, &formats.list, &result));
        EXPECT_EQ(c.code, result.m_code);
        EXPECT_EQ(c.message, result.m_message);
        // However far a load got, a refusal must leave no formats behind.
        EXPECT_TRUE(formats.list.empty());
    }
}

TEST_F(ModuleResourcesCrafted, ReadsGroupsByNumberOrName) {
    ListGuard byNumber;
    CImageIoResult result;
    const CImageSource numbered = Source(path_, IMAGE_KIND_ICON, 107);
    // Group 107 lists items 1 and 2, and they load in that order.
    ASSERT_TRUE(LoadImageResource(&numbered, &byNumber.list, &result)) << result.m_message;
    ASSERT_EQ(2u, byNumber.list.size());
    const CImageFormat& first = *byNumber.list[0];
    EXPECT_EQ(4, first.m_width);
    EXPECT_EQ(4, first.m_height);
    EXPECT_EQ(4, first.m_bitCount);
    // Unlike an icon file, a resource gives no colour count and no hot spot.
    EXPECT_EQ(0, first.m_colorCount);
    EXPECT_EQ(0, first.m_hotSpotX);
    EXPECT_EQ(0, first.m_hotSpotY);
    // The block is the item's bytes unchanged. The colour bits follow the 40-byte header and the
    // 64-byte table, and the mask follows the four 4-byte colour rows.
    ASSERT_EQ(kIcon4.size(), first.m_blockSize);
    EXPECT_EQ(0, std::memcmp(first.m_header, kIcon4.data(), kIcon4.size()));
    EXPECT_EQ(reinterpret_cast<BYTE*>(first.m_header) + 40 + 64, first.m_colorBits);
    EXPECT_EQ(first.m_colorBits + 4 * 4, first.m_mask);
    EXPECT_EQ(32, byNumber.list[1]->m_bitCount);

    // A name wins over the number.
    ListGuard byName;
    // With both a name and a number set, the name ABC selects its one-item group, which holds the
    // 2x2 item.
    const CImageSource named = Source(path_, IMAGE_KIND_ICON, 107, "ABC");
    ASSERT_TRUE(LoadImageResource(&named, &byName.list, &result)) << result.m_message;
    ASSERT_EQ(1u, byName.list.size());
    EXPECT_EQ(2, byName.list[0]->m_width);
}

// A 32-bit item that leaves its AND mask out gets one from its alpha instead of a mask read beyond the item.
TEST_F(ModuleResourcesCrafted, MaskOfA32BitItemWithoutOneComesFromAlpha) {
    ListGuard formats;
    CImageIoResult result;
    const CImageSource source = Source(path_, IMAGE_KIND_ICON, 118);
    ASSERT_TRUE(LoadImageResource(&source, &formats.list, &result)) << result.m_message;
    ASSERT_EQ(1u, formats.list.size());
    const CImageFormat& f = *formats.list[0];
    EXPECT_EQ(2, f.m_width);
    EXPECT_EQ(2, f.m_height);
    // Item 10 has 16 colour bytes and no mask. The loader adds two 4-byte mask rows, giving
    // 40+16+8 bytes.
    ASSERT_EQ(40u + 2 * 2 * 4 + 2 * 4, f.m_blockSize);
    ASSERT_NE(nullptr, f.m_mask);
    // Mask bits run from the most significant bit, so 0x40 in the first byte marks the second
    // pixel of the first stored row, the one with alpha 0.
    EXPECT_EQ(0x40, f.m_mask[0]); // bottom row: the transparent second pixel
    EXPECT_EQ(0x00, f.m_mask[4]);
}

// A module's 32-bit icon image is the one the same bytes give in an .ico file: its fully transparent pixels
// lose their colour, which would otherwise turn into inverse pixels at 1, 4 or 8 bits.
TEST_F(ModuleResourcesCrafted, TransparentPixelsOf32BitItemsAreThoseOfIconFiles) {
    const Bytes item = Icon32WithClearPixel();
    // A one-image .ico: a 6-byte header with type 1 and count 1, then a 16-byte entry. The entry
    // has width and height 2, the item size at entry offset 8 and the data offset 22 at offset 12.
    // The item follows.
    Bytes file(6 + 16, 0);
    Put16(file, 2, 1);
    Put16(file, 4, 1);
    file[6] = file[7] = 2;
    Put32(file, 6 + 8, static_cast<uint32_t>(item.size()));
    Put32(file, 6 + 12, 6 + 16);
    file.insert(file.end(), item.begin(), item.end());
    const std::string path = TestTempPath("clear-pixel.ico");
    WriteBytes(path, file);

    ListGuard fromFile, fromModule;
    CImageIoResult result;
    ASSERT_TRUE(ReadIconFile(path, true, &fromFile.list, &result)) << result.m_message;
    const CImageSource source = Source(path_, IMAGE_KIND_ICON, 119);
    ASSERT_TRUE(LoadImageResource(&source, &fromModule.list, &result)) << result.m_message;
    ASSERT_EQ(1u, fromModule.list.size());
    const CImageFormat& f = *fromModule.list[0];
    ASSERT_EQ(item.size(), f.m_blockSize);
    const BYTE clear[4] = {0, 0, 0, 0}, opaque[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The transparent white pixel comes back as all zeros, while the opaque one keeps its bytes.
    // The whole block must match what the file reader produced.
    EXPECT_EQ(0, std::memcmp(f.m_colorBits, clear, 4));
    EXPECT_EQ(0, std::memcmp(f.m_colorBits + 4, opaque, 4));
    ASSERT_EQ(f.m_blockSize, fromFile.list[0]->m_blockSize);
    EXPECT_EQ(0, std::memcmp(f.m_header, fromFile.list[0]->m_header, f.m_blockSize));
    DeleteFileA(path.c_str());
}

TEST_F(ModuleResourcesCrafted, CursorItemsGiveHotSpotsAndTheDibBehindThem) {
    ListGuard formats;
    CImageIoResult result;
    const CImageSource source = Source(path_, IMAGE_KIND_CURSOR, 200);
    ASSERT_TRUE(LoadImageResource(&source, &formats.list, &result)) << result.m_message;
    ASSERT_EQ(2u, formats.list.size());
    const Bytes* items[] = {&kCursorA, &kCursorB};
    const int hot[][2] = {{3, 5}, {1, 2}};
    for (size_t i = 0; i < 2; ++i) {
        const CImageFormat& f = *formats.list[i];
        EXPECT_EQ(hot[i][0], f.m_hotSpotX);
        EXPECT_EQ(hot[i][1], f.m_hotSpotY);
        // Each block is the cursor item without its 4 leading hot-spot bytes, and that DIB's
        // doubled height gives it a mask.
        ASSERT_EQ(items[i]->size() - 4, f.m_blockSize);
        EXPECT_EQ(0, std::memcmp(f.m_header, items[i]->data() + 4, f.m_blockSize));
        EXPECT_NE(nullptr, f.m_mask);
    }
}

TEST_F(ModuleResourcesCrafted, BitmapsKeepTheirRowOrder) {
    CImageIoResult result;
    ListGuard plain;
    const CImageSource bottomUp = Source(path_, IMAGE_KIND_BITMAP, 300);
    // Bitmap 300 loads byte for byte with no mask and no colour count.
    ASSERT_TRUE(LoadImageResource(&bottomUp, &plain.list, &result)) << result.m_message;
    ASSERT_EQ(1u, plain.list.size());
    EXPECT_EQ(3, plain.list[0]->m_width);
    EXPECT_EQ(2, plain.list[0]->m_height);
    EXPECT_EQ(0, plain.list[0]->m_colorCount);
    EXPECT_EQ(nullptr, plain.list[0]->m_mask);
    ASSERT_EQ(kBitmap8.size(), plain.list[0]->m_blockSize);
    EXPECT_EQ(0, std::memcmp(plain.list[0]->m_header, kBitmap8.data(), kBitmap8.size()));

    ListGuard topDown;
    const CImageSource negative = Source(path_, IMAGE_KIND_BITMAP, 301);
    ASSERT_TRUE(LoadImageResource(&negative, &topDown.list, &result)) << result.m_message;
    ASSERT_EQ(1u, topDown.list.size());
    EXPECT_EQ(2, topDown.list[0]->m_height);
    // The height is reported as 2, but the header keeps its negative biHeight, so the rows are not
    // reordered.
    EXPECT_EQ(-2, topDown.list[0]->m_header->biHeight);
}

// Channel masks are read as the bitmap file reader reads them: blue, green, red, and opaque without an alpha
// mask.
TEST_F(ModuleResourcesCrafted, BitmapWithChannelMasksBecomesPlain) {
    ListGuard formats;
    CImageIoResult result;
    const CImageSource source = Source(path_, IMAGE_KIND_BITMAP, 308);
    ASSERT_TRUE(LoadImageResource(&source, &formats.list, &result)) << result.m_message;
    ASSERT_EQ(1u, formats.list.size());
    const CImageFormat& f = *formats.list[0];
    EXPECT_EQ(1, f.m_width);
    EXPECT_EQ(1, f.m_height);
    EXPECT_EQ(32, f.m_bitCount);
    // The loaded block is converted to plain RGB: the pixel is stored blue, green, red, and its
    // fourth byte becomes 255 because there is no alpha mask.
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), f.m_header->biCompression);
    const uint8_t bgra[] = {0x33, 0x22, 0x11, 0xFF};
    EXPECT_EQ(0, std::memcmp(f.m_colorBits, bgra, 4));
}

// A module file cut short inside its last resource: the directory still names every byte of the bitmap, but
// most of them are not in the file. Either the module does not open (1) or the bitmap is refused (8).
TEST(ModuleResources, ModuleCutShortInsideAResource) {
    const std::string path = TestTempPath("cut.dll");
    // A 256x256x24 bitmap is 40 + 768*256 = 196648 bytes. Cutting half of that from the end of the
    // module leaves the resource entry reaching past the end of the file.
    const Bytes big = Dib(256, 256, 24, false);
    ASSERT_TRUE(MakeModule(path, {{kBitmap, 300, nullptr, big}}));
    Bytes file = ReadBytes(path);
    ASSERT_GT(file.size(), big.size());
    file.resize(file.size() - big.size() / 2);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        ASSERT_TRUE(out.good());
    }
    ListGuard formats;
    CImageIoResult result;
    const CImageSource source = Source(path, IMAGE_KIND_BITMAP, 300);
    EXPECT_FALSE(LoadImageResource(&source, &formats.list, &result));
    EXPECT_TRUE(result.m_code == IMAGE_IO_MEMORY || result.m_code == IMAGE_IO_CORRUPTED) << result.m_code;
    EXPECT_TRUE(formats.list.empty());
}

TEST(ModuleResources, ArgumentsAndMissingModules) {
    ImageFormatList formats;
    CImageIoResult result;
    // A module that does not exist gets the memory code, the same code that null arguments get.
    const CImageSource missing = Source(TestTempPath("no such module.dll"), IMAGE_KIND_ICON, 1);
    EXPECT_FALSE(LoadImageResource(&missing, &formats, &result));
    EXPECT_EQ(IMAGE_IO_MEMORY, result.m_code);
    EXPECT_EQ("A memory error occurred when loading the resource!", result.m_message);

    result = CImageIoResult();
    EXPECT_FALSE(LoadImageResource(nullptr, &formats, &result));
    EXPECT_EQ(IMAGE_IO_MEMORY, result.m_code);
    // Without a result object, the call still returns false.
    EXPECT_FALSE(LoadImageResource(&missing, &formats, nullptr));
    EXPECT_FALSE(ReadBitmapResource(nullptr, &missing, &formats, &result));
    EXPECT_EQ(IMAGE_IO_MEMORY, result.m_code);
    EXPECT_TRUE(formats.empty());

    // GetImageSourceKind returns the kind only for the three loadable kinds, and 0 for any other
    // kind or for a null source.
    for (int kind : {IMAGE_KIND_ICON, IMAGE_KIND_CURSOR, IMAGE_KIND_BITMAP}) {
        const CImageSource source = Source("", kind, 1);
        EXPECT_EQ(kind, GetImageSourceKind(&source));
    }
    const CImageSource other = Source("", 7, 1);
    EXPECT_EQ(0, GetImageSourceKind(&other));
    EXPECT_EQ(0, GetImageSourceKind(nullptr));
}

// --- Writers, which replace resources of the same size in place --------------------------------------------

class ModuleResourceWriters : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a freshly built module, because the writers change the file in place.
        path_ = TestTempPath("writable.dll");
        ASSERT_TRUE(MakeModule(path_, {{kCursor, 1, nullptr, kCursorA},
                                       {kCursor, 2, nullptr, kCursorB},
                                       {kCursorGroup, 200, nullptr, Group(2, {1, 2})},
                                       {kIcon, 1, nullptr, kIcon4},
                                       {kIconGroup, 0, "ABC", Group(1, {1})},
                                       {kBitmap, 300, nullptr, kBitmap8}}));
    }

    void Load(const CImageSource& source, ListGuard* formats) {
        CImageIoResult result;
        // In a void helper, ASSERT_TRUE returns from the helper only. The calling test keeps
        // running with whatever the list holds.
        ASSERT_TRUE(LoadImageResource(&source, &formats->list, &result)) << result.m_message;
    }

    std::string path_;
};

TEST_F(ModuleResourceWriters, WrittenImagesReadBack) {
    const CImageSource cursors = Source(path_, IMAGE_KIND_CURSOR, 200);
    const CImageSource icon = Source(path_, IMAGE_KIND_ICON, 0, "ABC");
    const CImageSource bitmap = Source(path_, IMAGE_KIND_BITMAP, 300);
    ListGuard c, i, b;
    Load(cursors, &c);
    Load(icon, &i);
    Load(bitmap, &b);
    // Every change keeps each item's size, which in-place replacement requires: a hot spot and
    // single colour bytes.
    c.list[1]->m_hotSpotX = 6;
    c.list[1]->m_colorBits[0] = 0xAB;
    i.list[0]->m_colorBits[1] = 0xCD;
    b.list[0]->m_colorBits[2] = 0xEF;

    CImageIoResult result;
    ASSERT_TRUE(SaveImageResource(&cursors, &c.list, &result)) << result.m_message;
    EXPECT_EQ("The resource has been saved successfully!", result.m_message);
    ASSERT_TRUE(SaveImageResource(&icon, &i.list, &result)) << result.m_message;
    ASSERT_TRUE(SaveImageResource(&bitmap, &b.list, &result)) << result.m_message;

    ListGuard c2, i2, b2;
    Load(cursors, &c2);
    Load(icon, &i2);
    Load(bitmap, &b2);
    ASSERT_EQ(2u, c2.list.size());
    EXPECT_EQ(6, c2.list[1]->m_hotSpotX);
    // The hot spot y of 2 was not changed and must survive the round trip.
    EXPECT_EQ(2, c2.list[1]->m_hotSpotY);
    EXPECT_EQ(0xAB, c2.list[1]->m_colorBits[0]);
    EXPECT_EQ(0xCD, i2.list[0]->m_colorBits[1]);
    EXPECT_EQ(0xEF, b2.list[0]->m_colorBits[2]);
}

TEST_F(ModuleResourceWriters, RefuseImagesThatDoNotMatchTheModule) {
    const Bytes before = ReadBytes(path_);
    const CImageSource cursors = Source(path_, IMAGE_KIND_CURSOR, 200);
    const CImageSource bitmap = Source(path_, IMAGE_KIND_BITMAP, 300);
    ListGuard c, b;
    Load(cursors, &c);
    Load(bitmap, &b);

    CImageIoResult result;
    ImageFormatList one = {c.list[0]};
    // The group writer uses the memory code to refuse a list whose count differs from the group,
    // items whose sizes do not match position by position, and a group that does not exist.
    EXPECT_FALSE(WriteIconGroupResource(&cursors, &one, &result)); // the group holds two
    EXPECT_EQ(IMAGE_IO_MEMORY, result.m_code);
    EXPECT_EQ("A memory error occurred when saving the resource!", result.m_message);
    ImageFormatList swapped = {c.list[1], c.list[0]}; // sizes differ item by item
    EXPECT_FALSE(WriteIconGroupResource(&cursors, &swapped, &result));
    EXPECT_EQ(IMAGE_IO_MEMORY, result.m_code);
    const CImageSource missingGroup = Source(path_, IMAGE_KIND_ICON, 5);
    EXPECT_FALSE(WriteIconGroupResource(&missingGroup, &c.list, &result));
    EXPECT_EQ(IMAGE_IO_MEMORY, result.m_code);

    ImageFormatList wrongSize = {c.list[0]};
    // The bitmap writer refuses a cursor item whose size differs from bitmap 300, bitmap 301
    // because it does not exist, and a cursor source as an unsupported type.
    EXPECT_FALSE(WriteBitmapResource(&bitmap, &wrongSize, &result));
    EXPECT_EQ(IMAGE_IO_UPDATE_FAILED, result.m_code);
    EXPECT_EQ("An error occurred when saving the resource!", result.m_message);
    const CImageSource missingBitmap = Source(path_, IMAGE_KIND_BITMAP, 301);
    EXPECT_FALSE(WriteBitmapResource(&missingBitmap, &b.list, &result));
    EXPECT_EQ(IMAGE_IO_RESOURCE_NOT_FOUND, result.m_code);
    EXPECT_EQ("Could not find the resource!", result.m_message);
    EXPECT_FALSE(WriteBitmapResource(&cursors, &b.list, &result));
    EXPECT_EQ(IMAGE_IO_UNSUPPORTED_TYPE, result.m_code);
    const CImageSource otherKind = Source(path_, 5, 300);
    // Kind 5 is unsupported for saving. A null source and an empty list both give the memory code.
    EXPECT_FALSE(SaveImageResource(&otherKind, &b.list, &result));
    EXPECT_EQ(IMAGE_IO_UNSUPPORTED_TYPE, result.m_code);
    EXPECT_EQ("Could not save the resource! Unsupported resource type!", result.m_message);
    EXPECT_FALSE(SaveImageResource(nullptr, &b.list, &result));
    EXPECT_EQ(IMAGE_IO_MEMORY, result.m_code);
    ImageFormatList empty;
    EXPECT_FALSE(SaveImageResource(&bitmap, &empty, &result));
    EXPECT_EQ(IMAGE_IO_MEMORY, result.m_code);

    // None of the refused writes above may change a single byte of the module.
    EXPECT_EQ(before, ReadBytes(path_));
}

} // namespace
