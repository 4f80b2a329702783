/*
 * Tests CRegistry's reading, writing, copying, moving and deleting of values and keys under
 * HKEY_CURRENT_USER, inside a subtree the fixture deletes before and after each test. Paths are
 * passed as a base key plus a section plus a value name. Values are also made and checked through
 * the test helpers PutRaw, PutStored, GetRaw and GetStored. The tests cover how sections join,
 * which types and sizes each reader accepts, how copy and move merge trees, including names
 * outside the ANSI code page, and which deletions are refused.
 */
#include "app/Registry.h"

#include "tests/app/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A key of the tests' own, emptied before and after every test.
const std::string kBase = "Software\\LumadrelTests\\Registry";

// SetUp clears the subtree so values from an earlier run cannot change results. TearDown also
// removes the shared parent key, but only when it is empty, since DeleteEmptyKey refuses a key
// with subkeys.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kBase); }
    void TearDown() override {
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kBase);
        CRegistry::DeleteEmptyKey(HKEY_CURRENT_USER, "Software\\LumadrelTests");
    }
};

// The first write names a two-level section under base\a, and the missing keys a, b and c are all
// created by it. Reads split the same path differently, as base plus a\b\c or as base\a\b plus c,
// and still reach that key.
TEST_F(RegistryTest, ValuesRoundTripAndWritesCreateEveryMissingKey) {
    const std::string deep = kBase + "\\a\\b\\c";
    ASSERT_TRUE(CRegistry::SetDword(HKEY_CURRENT_USER, kBase + "\\a", "b\\c", "Number", 0x12345678));
    EXPECT_EQ(0x12345678u, CRegistry::GetDword(HKEY_CURRENT_USER, kBase, "a\\b\\c", "Number", 7));
    const BYTE bytes[] = {1, 2, 3, 0, 255};
    ASSERT_TRUE(CRegistry::WriteBinary(HKEY_CURRENT_USER, deep, "Blob", bytes, sizeof(bytes)));
    ASSERT_TRUE(CRegistry::WriteString(HKEY_CURRENT_USER, deep, "Text", "Page &p"));
    ASSERT_TRUE(CRegistry::WriteString(HKEY_CURRENT_USER, deep, "Empty", ""));

    // GetRaw reads the type and bytes as stored, so the check sees exactly what WriteBinary and
    // WriteString wrote: five bytes for the blob, and for "Page &p" 7 characters plus the NUL.
    const RawValue blob = GetRaw(deep, "Blob");
    EXPECT_EQ(DWORD(REG_BINARY), blob.type);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 5), blob.data);
    const RawValue text = GetRaw(deep, "Text");
    EXPECT_EQ(DWORD(REG_SZ), text.type);
    EXPECT_EQ(8u, text.data.size()); // with its NUL
    // size starts at 99 to prove GetValueSize overwrote it. An empty REG_SZ is stored as one NUL
    // byte.
    DWORD size = 99;
    EXPECT_TRUE(CRegistry::GetValueSize(HKEY_CURRENT_USER, deep, "Empty", size));
    EXPECT_EQ(1u, size);
    EXPECT_EQ("Page &p", CRegistry::GetString(HKEY_CURRENT_USER, kBase + "\\a\\b", "c", "Text", "x"));

    // An empty section and one trailing backslash both name the key itself.
    EXPECT_EQ("Page &p", CRegistry::GetString(HKEY_CURRENT_USER, deep, "", "Text", "x"));
    // A trailing backslash names the key itself. DeleteValue succeeds once, then fails both on the
    // now missing value and on a missing key.
    EXPECT_TRUE(CRegistry::KeyExists(HKEY_CURRENT_USER, deep + "\\"));
    EXPECT_TRUE(CRegistry::DeleteValue(HKEY_CURRENT_USER, deep + "\\", "Text"));
    EXPECT_FALSE(CRegistry::DeleteValue(HKEY_CURRENT_USER, deep, "Text"));
    EXPECT_FALSE(CRegistry::DeleteValue(HKEY_CURRENT_USER, kBase + "\\missing", "Text"));
}

// Each reader refuses a foreign type or size. Four REG_BINARY bytes and a two-byte REG_DWORD both
// fail ReadDword, so GetDword falls back to its default 9. REG_EXPAND_SZ is not read as a string,
// and a null default yields an empty string.
TEST_F(RegistryTest, ReadsTakeOnlyTheirOwnTypeAndSize) {
    const BYTE four[] = {1, 0, 0, 0};
    const WORD shortWord = 0xBEEF;
    PutRaw(kBase, "Binary4", REG_BINARY, four, 4);
    PutRaw(kBase, "ShortDword", REG_DWORD, &shortWord, 2);
    const DWORD number = 5;
    PutRaw(kBase, "Dword", REG_DWORD, &number, 4);
    PutRaw(kBase, "Expand", REG_EXPAND_SZ, "abc", 4);

    // The 0xAA fill shows whether any of the three failed reads wrote into value.
    DWORD value = 0xAAAAAAAA;
    EXPECT_FALSE(CRegistry::ReadDword(HKEY_CURRENT_USER, kBase, "Binary4", value));
    EXPECT_FALSE(CRegistry::ReadDword(HKEY_CURRENT_USER, kBase, "ShortDword", value));
    EXPECT_FALSE(CRegistry::ReadDword(HKEY_CURRENT_USER, kBase, "Missing", value));
    EXPECT_EQ(0xAAAAAAAAu, value) << "a refused value leaves the variable alone";
    EXPECT_EQ(9u, CRegistry::GetDword(HKEY_CURRENT_USER, kBase, "", "ShortDword", 9));

    BYTE buffer[8] = {};
    DWORD size = sizeof(buffer);
    // A REG_DWORD is refused as binary even though its 4 bytes would fit the 8-byte buffer.
    EXPECT_FALSE(CRegistry::ReadBinary(HKEY_CURRENT_USER, kBase, "Dword", buffer, size));

    EXPECT_EQ("dflt", CRegistry::GetString(HKEY_CURRENT_USER, kBase, "", "Binary4", "dflt"));
    EXPECT_EQ("dflt", CRegistry::GetString(HKEY_CURRENT_USER, kBase, "", "Expand", "dflt"));
    EXPECT_EQ("", CRegistry::GetString(HKEY_CURRENT_USER, kBase, "", "Missing", nullptr));
}

// The capacity is the size passed in. 40 bytes do not fit 19, so the read fails and writes
// nothing. The 10-byte value succeeds, reports 10 and leaves byte 10 at the 0x5A fill.
TEST_F(RegistryTest, BinaryReadsAreBoundedByTheCapacity) {
    std::vector<BYTE> forty(40, 0x11);
    std::vector<BYTE> ten(10, 0x22);
    PutRaw(kBase, "Forty", REG_BINARY, forty.data(), 40);
    PutRaw(kBase, "Ten", REG_BINARY, ten.data(), 10);

    BYTE buffer[19];
    std::memset(buffer, 0x5A, sizeof(buffer));
    DWORD size = sizeof(buffer);
    EXPECT_FALSE(CRegistry::ReadBinary(HKEY_CURRENT_USER, kBase, "Forty", buffer, size));
    for (BYTE b : buffer)
        ASSERT_EQ(0x5A, b) << "the buffer stays as it was";

    size = sizeof(buffer);
    EXPECT_TRUE(CRegistry::ReadBinary(HKEY_CURRENT_USER, kBase, "Ten", buffer, size));
    EXPECT_EQ(10u, size);
    EXPECT_EQ(0x22, buffer[9]);
    EXPECT_EQ(0x5A, buffer[10]);
}

// A string ends at the first NUL or at the end of the data, whichever comes first: 3 bytes with no
// terminator give abc, ab NUL cd gives ab, and 0 bytes give empty. Each result replaces "old".
TEST_F(RegistryTest, StringsEndAtTheFirstNulOrAtTheData) {
    struct Case {
        const char* name;
        const char* data;
        DWORD size;
        const char* expected;
    } cases[] = {
        {"NoTerminator", "abc", 3, "abc"},
        {"Inner", "ab\0cd", 6, "ab"},
        {"Nothing", "", 0, ""},
    };
    for (const Case& c : cases) {
        PutRaw(kBase, c.name, REG_SZ, c.data, c.size);
        std::string text = "old";
        EXPECT_TRUE(CRegistry::ReadString(HKEY_CURRENT_USER, kBase, c.name, text)) << c.name;
        EXPECT_EQ(c.expected, text) << c.name;
    }
}

// Values of every type, with texts outside any code page and data of odd and empty sizes.
struct StoredCase {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
};
// The data has odd byte counts, text without a final NUL, empty text and binary, a two-byte DWORD
// and an eight-byte QWORD. Whatever CRegistry writes or reads must keep every one of them byte for
// byte.
const StoredCase kStoredCases[] = {
    {"Wide", REG_SZ, WideBytes(L"\x418\x43A\x43E\x43D\x43A\x430.\x424\x430\x439\x43B")},
    {"Expand", REG_EXPAND_SZ, WideBytes(L"%\x3A9%\\\x56FE\x6807.exe")},
    {"OddText", REG_SZ, {'a', 0, 'b'}},
    {"UnendedText", REG_SZ, {'O', 0, 'x', 0}},
    {"UnendedExpand", REG_EXPAND_SZ, {'%', 0, 'A', 0, '%', 0}},
    {"EmptyText", REG_SZ, {}},
    {"Multi", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
    {"Blob", REG_BINARY, {1, 2, 3, 0, 255}},
    {"EmptyBlob", REG_BINARY, {}},
    {"ShortDword", REG_DWORD, {0xEF, 0xBE}},
    {"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
};

// Each case goes both ways. It is written with WriteValue and checked by GetStored under its wide
// name, then stored with PutStored and read back by ReadValue. Type and bytes must match exactly.
// A missing value and a missing key both make ReadValue fail.
TEST_F(RegistryTest, ValuesOfAnyTypeAreReadAndWrittenAsStored) {
    for (const StoredCase& c : kStoredCases) {
        SCOPED_TRACE(c.name);
        RegistryValue value;
        value.type = c.type;
        value.data = c.data;
        ASSERT_TRUE(CRegistry::WriteValue(HKEY_CURRENT_USER, kBase + "\\Written", c.name, value));
        EXPECT_EQ((RawValue{c.type, c.data}), GetStored(kBase + "\\Written", WideText(c.name)));

        PutStored(kBase, WideText(c.name), c.type, c.data);
        RegistryValue read;
        ASSERT_TRUE(CRegistry::ReadValue(HKEY_CURRENT_USER, kBase, c.name, read));
        EXPECT_EQ(c.type, read.type);
        EXPECT_EQ(c.data, read.data);
    }
    RegistryValue missing;
    EXPECT_FALSE(CRegistry::ReadValue(HKEY_CURRENT_USER, kBase, "Missing", missing));
    EXPECT_FALSE(CRegistry::ReadValue(HKEY_CURRENT_USER, kBase + "\\Missing", "Wide", missing));
}

// Names the code page cannot spell: a value and a subkey.
const wchar_t kForeignValue[] = L"Breite \x4E2D";
// Both names mix Latin letters with a character outside the ANSI code page. They are therefore
// made and opened only through the W registry functions.
const wchar_t kForeignKey[] = L"Unter \x4E2D";

// Source tree: values of every kind at the top, two levels of subkeys below, and names outside the code page.
void MakeSourceTree(const std::string& source) {
    const DWORD number = 42;
    PutRaw(source, "Text", REG_SZ, "new", 4);
    PutRaw(source, "Number", REG_DWORD, &number, 4);
    for (const StoredCase& c : kStoredCases)
        PutStored(source, WideText(c.name), c.type, c.data);
    // An empty value name addresses the key's default value, written here as 8 bytes: the text
    // plus its NUL.
    PutRaw(source, "", REG_SZ, "default", 8);
    PutRaw(source + "\\Sub", "Inner", REG_SZ, "in", 3);
    PutRaw(source + "\\Sub\\Deeper", "Deep", REG_DWORD, &number, 4);
    PutStored(source, kForeignValue, REG_DWORD, {5, 0, 0, 0});
    HKEY key = nullptr;
    // The foreign subkey is created through RegCreateKeyExW under a handle opened only for
    // KEY_CREATE_SUB_KEY. An ASSERT failing in this void helper returns from the helper, not from
    // the calling test.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, source.c_str(), 0, KEY_CREATE_SUB_KEY, &key));
    HKEY sub = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(key, kForeignKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &sub, nullptr));
    // These two bytes are what ForeignSubkeyValue must find in any copy of the tree.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(sub, kForeignValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>("\1\2"), 2));
    RegCloseKey(sub);
    RegCloseKey(key);
}

// The value in the subkey named outside the code page; missing when there is no such subkey.
RawValue ForeignSubkeyValue(const std::string& parent) {
    // A default RawValue is returned when the parent or the subkey cannot be opened. A failed
    // query sets REG_NONE instead. Either way the copy tests read the subkey as missing.
    RawValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, parent.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    HKEY sub = nullptr;
    const LONG opened = RegOpenKeyExW(key, kForeignKey, 0, KEY_READ, &sub);
    // The parent is closed as soon as the subkey is opened or refused, so neither return path
    // leaves it open.
    RegCloseKey(key);
    if (opened != ERROR_SUCCESS)
        return value;
    // 16 bytes hold the 2-byte value. A larger value makes RegQueryValueExW fail with
    // ERROR_MORE_DATA, which yields REG_NONE here.
    BYTE data[16] = {};
    DWORD size = sizeof(data);
    if (RegQueryValueExW(sub, kForeignValue, nullptr, &value.type, data, &size) == ERROR_SUCCESS)
        value.data.assign(data, data + size);
    else
        value.type = REG_NONE;
    RegCloseKey(sub);
    return value;
}

// Every value of the source tree, each with its name, type and bytes.
void ExpectTreeCopied(const std::string& target) {
    // Checks every value MakeSourceTree wrote: at the top, in Sub, in Sub\Deeper and in the
    // foreign subkey. A copy that drops a level, a type or a wide name fails here.
    EXPECT_EQ("new", CRegistry::GetString(HKEY_CURRENT_USER, target, "", "Text", nullptr));
    EXPECT_EQ("default", CRegistry::GetString(HKEY_CURRENT_USER, target, "", "", nullptr));
    EXPECT_EQ(42u, CRegistry::GetDword(HKEY_CURRENT_USER, target, "", "Number", 0));
    for (const StoredCase& c : kStoredCases)
        EXPECT_EQ((RawValue{c.type, c.data}), GetStored(target, WideText(c.name))) << c.name;
    EXPECT_EQ((RawValue{REG_DWORD, {5, 0, 0, 0}}), GetStored(target, kForeignValue));
    EXPECT_EQ("in", CRegistry::GetString(HKEY_CURRENT_USER, target, "Sub", "Inner", nullptr));
    EXPECT_EQ(42u, CRegistry::GetDword(HKEY_CURRENT_USER, target, "Sub\\Deeper", "Deep", 0));
    EXPECT_EQ((RawValue{REG_BINARY, {1, 2}}), ForeignSubkeyValue(target));
}

// A copy with subkeys merges the trees. Source values replace the target's Text, while the
// target-only value Kept and key Other stay, and the source remains. With false, only top-level
// values are copied, so neither Sub nor the foreign subkey appears. A missing source fails.
TEST_F(RegistryTest, CopyMergesTheTreeWithEveryValueAsStored) {
    const std::string source = kBase + "\\Source";
    const std::string target = kBase + "\\Target";
    MakeSourceTree(source);
    PutRaw(target, "Text", REG_SZ, "old", 4);
    PutRaw(target, "Kept", REG_SZ, "mine", 5);
    PutRaw(target + "\\Other", "Kept", REG_SZ, "mine", 5);

    ASSERT_TRUE(CRegistry::CopyKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, target, true));
    ExpectTreeCopied(target);
    EXPECT_EQ("mine", CRegistry::GetString(HKEY_CURRENT_USER, target, "", "Kept", nullptr));
    EXPECT_EQ("mine", CRegistry::GetString(HKEY_CURRENT_USER, target, "Other", "Kept", nullptr));
    EXPECT_TRUE(CRegistry::KeyExists(HKEY_CURRENT_USER, source)) << "a copy keeps its source";

    const std::string flat = kBase + "\\Flat";
    ASSERT_TRUE(CRegistry::CopyKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, flat, false));
    EXPECT_EQ("new", CRegistry::GetString(HKEY_CURRENT_USER, flat, "", "Text", nullptr));
    EXPECT_EQ((RawValue{REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}}), GetStored(flat, L"Multi"));
    EXPECT_FALSE(CRegistry::KeyExists(HKEY_CURRENT_USER, flat + "\\Sub"));
    EXPECT_TRUE(ForeignSubkeyValue(flat).missing());

    EXPECT_FALSE(CRegistry::CopyKey(HKEY_CURRENT_USER, kBase + "\\Missing", HKEY_CURRENT_USER, flat, true));
}

// Move merges like the recursive copy and then deletes the source. The target's own subkey Mine
// keeps its value.
TEST_F(RegistryTest, MoveMergesIntoTheTargetAndRemovesTheSource) {
    const std::string source = kBase + "\\Old";
    const std::string target = kBase + "\\New";
    MakeSourceTree(source);
    PutRaw(target, "Text", REG_SZ, "old", 4);
    PutRaw(target + "\\Mine", "Kept", REG_SZ, "mine", 5);

    ASSERT_TRUE(CRegistry::MoveKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, target));
    EXPECT_FALSE(CRegistry::KeyExists(HKEY_CURRENT_USER, source));
    ExpectTreeCopied(target);
    EXPECT_EQ("mine", CRegistry::GetString(HKEY_CURRENT_USER, target, "Mine", "Kept", nullptr));
}

// Under keys made by MakeVolatileKey the move fails. A target key the move created is removed
// again, while a target that existed before keeps its values. In both cases the source stays.
TEST_F(RegistryTest, FailedMoveRemovesOnlyWhatItCreated) {
    const std::string source = kBase + "\\Old";
    MakeSourceTree(source);

    // A target the move made is taken back.
    const std::string parent = kBase + "\\Volatile";
    MakeVolatileKey(parent);
    EXPECT_FALSE(CRegistry::MoveKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, parent + "\\Made"));
    EXPECT_FALSE(CRegistry::KeyExists(HKEY_CURRENT_USER, parent + "\\Made"));
    EXPECT_TRUE(CRegistry::KeyExists(HKEY_CURRENT_USER, source));

    // A target the user had keeps its values.
    const std::string existing = kBase + "\\Existing";
    MakeVolatileKey(existing);
    PutRaw(existing, "Kept", REG_SZ, "mine", 5);
    EXPECT_FALSE(CRegistry::MoveKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, existing));
    EXPECT_EQ("mine", CRegistry::GetString(HKEY_CURRENT_USER, existing, "", "Kept", nullptr));
    EXPECT_TRUE(CRegistry::KeyExists(HKEY_CURRENT_USER, source));
}

// DeleteKey and DeleteEmptyKey refuse a key that has subkeys, while DeleteKeyTree removes it
// whole, even with a trailing backslash. An empty path or a lone backslash fails, so the root is
// never cleared. Once Leaf is gone, DeleteEmptyKey removes Empty.
TEST_F(RegistryTest, KeyDeletion) {
    PutRaw(kBase + "\\Tree\\Sub", "v", REG_SZ, "x", 2);
    EXPECT_FALSE(CRegistry::DeleteKey(HKEY_CURRENT_USER, kBase + "\\Tree")) << "a key with subkeys stays";
    EXPECT_FALSE(CRegistry::DeleteEmptyKey(HKEY_CURRENT_USER, kBase + "\\Tree"));
    EXPECT_TRUE(CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kBase + "\\Tree\\"));
    EXPECT_FALSE(CRegistry::KeyExists(HKEY_CURRENT_USER, kBase + "\\Tree"));
    EXPECT_FALSE(CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, "")) << "never the whole root";
    EXPECT_FALSE(CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, "\\"));

    PutRaw(kBase + "\\Empty\\Leaf", "v", REG_SZ, "x", 2);
    EXPECT_TRUE(CRegistry::DeleteValue(HKEY_CURRENT_USER, kBase + "\\Empty\\Leaf", "v"));
    EXPECT_TRUE(CRegistry::DeleteKey(HKEY_CURRENT_USER, kBase + "\\Empty\\Leaf"));
    EXPECT_TRUE(CRegistry::DeleteEmptyKey(HKEY_CURRENT_USER, kBase + "\\Empty"));
    EXPECT_FALSE(CRegistry::KeyExists(HKEY_CURRENT_USER, kBase + "\\Empty"));
}

} // namespace
