#include "app/Registry.h"

#include "tests/app/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A key of the tests' own, emptied before and after every test.
const std::string kBase = "Software\\LumadrelTests\\Registry";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kBase); }
    void TearDown() override {
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kBase);
        CRegistry::DeleteEmptyKey(HKEY_CURRENT_USER, "Software\\LumadrelTests");
    }
};

TEST_F(RegistryTest, ValuesRoundTripAndWritesCreateEveryMissingKey) {
    const std::string deep = kBase + "\\a\\b\\c";
    ASSERT_TRUE(CRegistry::SetDword(HKEY_CURRENT_USER, kBase + "\\a", "b\\c", "Number", 0x12345678));
    EXPECT_EQ(0x12345678u, CRegistry::GetDword(HKEY_CURRENT_USER, kBase, "a\\b\\c", "Number", 7));
    const BYTE bytes[] = {1, 2, 3, 0, 255};
    ASSERT_TRUE(CRegistry::WriteBinary(HKEY_CURRENT_USER, deep, "Blob", bytes, sizeof(bytes)));
    ASSERT_TRUE(CRegistry::WriteString(HKEY_CURRENT_USER, deep, "Text", "Page &p"));
    ASSERT_TRUE(CRegistry::WriteString(HKEY_CURRENT_USER, deep, "Empty", ""));

    const RawValue blob = GetRaw(deep, "Blob");
    EXPECT_EQ(DWORD(REG_BINARY), blob.type);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 5), blob.data);
    const RawValue text = GetRaw(deep, "Text");
    EXPECT_EQ(DWORD(REG_SZ), text.type);
    EXPECT_EQ(8u, text.data.size()); // with its NUL
    DWORD size = 99;
    EXPECT_TRUE(CRegistry::GetValueSize(HKEY_CURRENT_USER, deep, "Empty", size));
    EXPECT_EQ(1u, size);
    EXPECT_EQ("Page &p", CRegistry::GetString(HKEY_CURRENT_USER, kBase + "\\a\\b", "c", "Text", "x"));

    // An empty section and one trailing backslash both name the key itself.
    EXPECT_EQ("Page &p", CRegistry::GetString(HKEY_CURRENT_USER, deep, "", "Text", "x"));
    EXPECT_TRUE(CRegistry::KeyExists(HKEY_CURRENT_USER, deep + "\\"));
    EXPECT_TRUE(CRegistry::DeleteValue(HKEY_CURRENT_USER, deep + "\\", "Text"));
    EXPECT_FALSE(CRegistry::DeleteValue(HKEY_CURRENT_USER, deep, "Text"));
    EXPECT_FALSE(CRegistry::DeleteValue(HKEY_CURRENT_USER, kBase + "\\missing", "Text"));
}

TEST_F(RegistryTest, ReadsTakeOnlyTheirOwnTypeAndSize) {
    const BYTE four[] = {1, 0, 0, 0};
    const WORD shortWord = 0xBEEF;
    PutRaw(kBase, "Binary4", REG_BINARY, four, 4);
    PutRaw(kBase, "ShortDword", REG_DWORD, &shortWord, 2);
    const DWORD number = 5;
    PutRaw(kBase, "Dword", REG_DWORD, &number, 4);
    PutRaw(kBase, "Expand", REG_EXPAND_SZ, "abc", 4);

    DWORD value = 0xAAAAAAAA;
    EXPECT_FALSE(CRegistry::ReadDword(HKEY_CURRENT_USER, kBase, "Binary4", value));
    EXPECT_FALSE(CRegistry::ReadDword(HKEY_CURRENT_USER, kBase, "ShortDword", value));
    EXPECT_FALSE(CRegistry::ReadDword(HKEY_CURRENT_USER, kBase, "Missing", value));
    EXPECT_EQ(0xAAAAAAAAu, value) << "a refused value leaves the variable alone";
    EXPECT_EQ(9u, CRegistry::GetDword(HKEY_CURRENT_USER, kBase, "", "ShortDword", 9));

    BYTE buffer[8] = {};
    DWORD size = sizeof(buffer);
    EXPECT_FALSE(CRegistry::ReadBinary(HKEY_CURRENT_USER, kBase, "Dword", buffer, size));

    EXPECT_EQ("dflt", CRegistry::GetString(HKEY_CURRENT_USER, kBase, "", "Binary4", "dflt"));
    EXPECT_EQ("dflt", CRegistry::GetString(HKEY_CURRENT_USER, kBase, "", "Expand", "dflt"));
    EXPECT_EQ("", CRegistry::GetString(HKEY_CURRENT_USER, kBase, "", "Missing", nullptr));
}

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

// Source tree: values of every kind at the top, two levels of subkeys below.
void MakeSourceTree(const std::string& source) {
    const DWORD number = 42;
    const WORD shortWord = 7;
    const BYTE blob[] = {9, 8, 7};
    PutRaw(source, "Text", REG_SZ, "new", 4);
    PutRaw(source, "Number", REG_DWORD, &number, 4);
    PutRaw(source, "Blob", REG_BINARY, blob, 3);
    PutRaw(source, "Expand", REG_EXPAND_SZ, "%PATH%", 7);
    PutRaw(source, "Multi", REG_MULTI_SZ, "a\0b\0", 5);
    PutRaw(source, "ShortDword", REG_DWORD, &shortWord, 2);
    PutRaw(source, "", REG_SZ, "default", 8);
    PutRaw(source + "\\Sub", "Inner", REG_SZ, "in", 3);
    PutRaw(source + "\\Sub\\Deeper", "Deep", REG_DWORD, &number, 4);
}

TEST_F(RegistryTest, CopyMergesTheTreeAndSkipsOtherTypes) {
    const std::string source = kBase + "\\Source";
    const std::string target = kBase + "\\Target";
    MakeSourceTree(source);
    PutRaw(target, "Text", REG_SZ, "old", 4);
    PutRaw(target, "Kept", REG_SZ, "mine", 5);
    PutRaw(target + "\\Other", "Kept", REG_SZ, "mine", 5);

    ASSERT_TRUE(CRegistry::CopyKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, target, true));
    EXPECT_EQ("new", CRegistry::GetString(HKEY_CURRENT_USER, target, "", "Text", nullptr));
    EXPECT_EQ("mine", CRegistry::GetString(HKEY_CURRENT_USER, target, "", "Kept", nullptr));
    EXPECT_EQ("mine", CRegistry::GetString(HKEY_CURRENT_USER, target, "Other", "Kept", nullptr));
    EXPECT_EQ("default", CRegistry::GetString(HKEY_CURRENT_USER, target, "", "", nullptr));
    EXPECT_EQ(42u, CRegistry::GetDword(HKEY_CURRENT_USER, target, "", "Number", 0));
    EXPECT_EQ((std::vector<BYTE>{9, 8, 7}), GetRaw(target, "Blob").data);
    EXPECT_EQ(DWORD(REG_NONE), GetRaw(target, "Expand").type);
    EXPECT_EQ(DWORD(REG_NONE), GetRaw(target, "Multi").type);
    EXPECT_EQ(DWORD(REG_NONE), GetRaw(target, "ShortDword").type) << "a 2-byte REG_DWORD is no number to copy";
    EXPECT_EQ("in", CRegistry::GetString(HKEY_CURRENT_USER, target, "Sub", "Inner", nullptr));
    EXPECT_EQ(42u, CRegistry::GetDword(HKEY_CURRENT_USER, target, "Sub\\Deeper", "Deep", 0));
    EXPECT_TRUE(CRegistry::KeyExists(HKEY_CURRENT_USER, source)) << "a copy keeps its source";

    const std::string flat = kBase + "\\Flat";
    ASSERT_TRUE(CRegistry::CopyKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, flat, false));
    EXPECT_EQ("new", CRegistry::GetString(HKEY_CURRENT_USER, flat, "", "Text", nullptr));
    EXPECT_FALSE(CRegistry::KeyExists(HKEY_CURRENT_USER, flat + "\\Sub"));

    EXPECT_FALSE(CRegistry::CopyKey(HKEY_CURRENT_USER, kBase + "\\Missing", HKEY_CURRENT_USER, flat, true));
}

TEST_F(RegistryTest, MoveMergesIntoTheTargetAndRemovesTheSource) {
    const std::string source = kBase + "\\Old";
    const std::string target = kBase + "\\New";
    MakeSourceTree(source);
    PutRaw(target, "Text", REG_SZ, "old", 4);
    PutRaw(target + "\\Mine", "Kept", REG_SZ, "mine", 5);

    ASSERT_TRUE(CRegistry::MoveKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, target));
    EXPECT_FALSE(CRegistry::KeyExists(HKEY_CURRENT_USER, source));
    EXPECT_EQ("new", CRegistry::GetString(HKEY_CURRENT_USER, target, "", "Text", nullptr));
    EXPECT_EQ("mine", CRegistry::GetString(HKEY_CURRENT_USER, target, "Mine", "Kept", nullptr));
    EXPECT_EQ(42u, CRegistry::GetDword(HKEY_CURRENT_USER, target, "Sub\\Deeper", "Deep", 0));
}

// A volatile target refuses the non-volatile subkeys of a copy, which makes the move fail half-way.
void MakeVolatileKey(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
}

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

// A value whose name the ANSI functions cannot spell back cannot be copied: the copy fails and a move
// keeps its source whole, whatever the value's type.
TEST_F(RegistryTest, AValueThatCannotBeCopiedFailsTheCopyAndKeepsTheMovesSource) {
    const wchar_t kName[] = L"Breite \x4E2D";
    const DWORD number = 5;
    const struct {
        DWORD type;
        const void* data;
        DWORD size;
    } values[] = {{REG_SZ, L"text", sizeof(L"text")}, {REG_BINARY, "\1\2", 2}, {REG_DWORD, &number, sizeof(number)}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.type);
        const std::string source = kBase + "\\Old";
        MakeSourceTree(source);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, source.c_str(), 0, KEY_SET_VALUE, &key));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, kName, 0, v.type, static_cast<const BYTE*>(v.data), v.size));
        RegCloseKey(key);

        EXPECT_FALSE(CRegistry::CopyKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, kBase + "\\Copy", true));
        EXPECT_FALSE(CRegistry::MoveKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, kBase + "\\New"));
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, source.c_str(), 0, KEY_QUERY_VALUE, &key));
        DWORD type = REG_NONE;
        EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, kName, nullptr, &type, nullptr, nullptr));
        RegCloseKey(key);
        EXPECT_EQ(v.type, type);
        EXPECT_EQ(42u, CRegistry::GetDword(HKEY_CURRENT_USER, source, "Sub\\Deeper", "Deep", 0));
        EXPECT_FALSE(CRegistry::KeyExists(HKEY_CURRENT_USER, kBase + "\\New"));
        CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, kBase);
    }
}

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
