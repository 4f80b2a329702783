/*
 * Tests for the palette file readers and writers. Each test builds the bytes of a RIFF, own-format
 * or JASC text palette, writes them into a fresh temporary folder and checks the code and colour
 * list that ReadPaletteFile returns. The writer tests compare whole files byte for byte, read
 * written files back, and use Files() to check that a refused or failed save leaves the previous
 * file and no extra file behind. The fixture makes its own folder in SetUp and empties and removes
 * it in TearDown, so tests never see each other's files.
 */
#include "image/PaletteFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The string's bytes without a terminator; a literal with embedded zero bytes must be passed as
// std::string(pointer, length), as the own count 0 case does.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Joins the parts in the order given, so headers and entries can be written in file order.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Little-endian, low byte first: U16(0x0300) gives {0x00, 0x03}, the version bytes the RIFF writer
// test expects.
Bytes U16(uint16_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// Little-endian: U32(28) gives {28, 0, 0, 0}.
Bytes U32(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// A RIFF palette header with the given count field; entries follow.
Bytes RiffHeader(uint16_t count)
{
    // 24 bytes. The RIFF size counts everything after it: form type 4 + chunk id 4 + chunk size 4
    // + version 2 + count 2 + trailing dword 4 = 20, plus 4 per entry. The chunk size drops the 12
    // bytes of form type, id and size field, giving 8 + 4n. For count 2 that is 28 and 16; for 256
    // it is 1044 and 1032.
    return Cat({Text("RIFF"), U32(4u * count + 20), Text("PAL data"), U32(4u * count + 8), U16(0x0300),
                U16(count)});
}

// An own-format header with the given count field and junk where the zero bytes go, so a reader that
// takes the colours from anywhere but offset 50 shows it.
Bytes OwnHeader(uint16_t count)
{
    // 1 + 2 + 47 bytes, so the colours start at offset 50.
    return Cat({Text("C"), U16(count), Bytes(47, 0xEE)});
}

// Spreads the index over 24 bits and keeps the top byte zero. For example, i = 1 gives 0x3779B1.
// Because the top byte is zero, a RIFF write, which stores no fourth colour byte, still reads back
// equal.
ColorList Sequence(size_t count)
{
    ColorList colors(count);
    for (size_t i = 0; i < count; ++i)
        colors[i] = static_cast<COLORREF>((i * 2654435761u) & 0x00FFFFFF);
    return colors;
}

// Sentinel list that refused reads must leave as it is.
const ColorList kUntouched = {RGB(1, 2, 3), RGB(4, 5, 6)};

class PaletteFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts the tests in this process; together with the process id it gives each test its
        // own folder name.
        static int serial = 0;
        char temp[MAX_PATH];
        ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
        dir_ = std::string(temp) + "lumpal_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++serial) + "\\";
        // A folder already there, such as one left by an earlier process with the same id, is
        // reused.
        ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }

    void TearDown() override
    {
        // RemoveDirectoryA only removes an empty folder, so the files go first.
        for (const std::string& name : Files())
            DeleteFileA((dir_ + name).c_str());
        RemoveDirectoryA(dir_.c_str());
    }

    std::string Path(const std::string& name) const { return dir_ + name; }

    void Put(const std::string& name, const Bytes& bytes) const
    {
        // trunc makes a reused name such as case.pal hold only the new bytes.
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A fatal assertion in a void helper only returns from the helper; the test goes on after
        // a failed Put.
        ASSERT_TRUE(out.good());
    }

    Bytes Get(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        // A missing file gives an empty byte list.
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Every file in the folder: writers must leave no temporary behind.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        // The pattern also matches the folder's "." and ".." entries; the directory test below
        // drops them.
        HANDLE find = FindFirstFileA((dir_ + "*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        // Sorted, so snapshots compare equal whatever order the listing returns.
        std::sort(names.begin(), names.end());
        return names;
    }

    int Read(const std::string& name, ColorList& colors) const
    {
        // Two-argument form: the reader's default, which the tests show refuses palettes of no
        // colours.
        return ReadPaletteFile(Path(name).c_str(), &colors);
    }

    std::string dir_;
};

// --- Reading ------------------------------------------------------------------------------------

TEST_F(PaletteFileTest, ReadsOwnFormatColoursFromOffset50)
{
    // Three colours follow the 50-byte header of 0xEE junk.
    Put("colours.pal", Cat({OwnHeader(3), U32(0x00123456), U32(0x00FFFFFF), U32(0x00000000)}));
    ColorList colors = kUntouched;
    EXPECT_EQ(PaletteOk, Read("colours.pal", colors));
    // Own-format colours come back as the stored dwords, unchanged.
    EXPECT_EQ((ColorList{0x00123456, 0x00FFFFFF, 0x00000000}), colors);
}

TEST_F(PaletteFileTest, RiffEntriesLoseTheirFlagsByte)
{
    // Entries are red, green, blue, flags; PC_RESERVED (1) and PC_NOCOLLAPSE (4) set in the file.
    Put("flags.pal", Cat({RiffHeader(3), Bytes{0x10, 0x20, 0x30, 0x01}, Bytes{0xFF, 0x00, 0x80, 0x04},
                          Bytes{0x01, 0x02, 0x03, 0x00}, U32(0)}));
    ColorList colors;
    // Each 4-byte entry is red, green, blue, flags; RGB puts red in the low byte, and the flags
    // byte is dropped.
    ASSERT_EQ(PaletteOk, Read("flags.pal", colors));
    EXPECT_EQ((ColorList{RGB(0x10, 0x20, 0x30), RGB(0xFF, 0x00, 0x80), RGB(1, 2, 3)}), colors);
}

// A failed read before the colours are taken leaves the caller's list alone; a count the file
// cannot hold is refused before anything is allocated for it.
TEST_F(PaletteFileTest, ReadDispatchesBySignatureAndRefusesBadFiles)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
        ColorList expected;
    };
    // A header cut short gives PaletteCorrupted, while a count with too few entries behind it
    // gives PaletteReadError. For example, "riff cut before its count" is 21 bytes, and the count
    // field sits at offsets 22 and 23.
    const Case cases[] = {
        {"empty file", {}, PaletteCorrupted, kUntouched},
        {"shorter than a signature", Text("C\x01"), PaletteCorrupted, kUntouched},
        {"unknown signature", Text("BM\x10\x20 and more"), PaletteUnsupported, kUntouched},
        {"lower-case riff", Cat({Text("riff"), Bytes(40, 0)}), PaletteUnsupported, kUntouched},
        {"riff cut before its count", Cat({Text("RIFF"), Bytes(17, 0)}), PaletteCorrupted, kUntouched},
        {"riff count 3, two entries", Cat({RiffHeader(3), U32(1), U32(2)}), PaletteReadError, kUntouched},
        {"riff count 65535, no entries", RiffHeader(0xFFFF), PaletteReadError, kUntouched},
        {"own count 65535, no colours", OwnHeader(0xFFFF), PaletteReadError, kUntouched},
        {"own count 1, half a colour", Cat({OwnHeader(1), U16(7)}), PaletteReadError, kUntouched},
        {"own header cut before colours", Cat({Text("C"), U16(2), Bytes(10, 0)}), PaletteReadError,
         kUntouched},
    };
    // SCOPED_TRACE labels any failure with the case it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("case.pal", c.bytes);
        ColorList colors = kUntouched;
        EXPECT_EQ(c.code, Read("case.pal", colors));
        EXPECT_EQ(c.expected, colors);
    }
}

// A palette of no colours would reach an image as 256 black entries: every format refuses it and leaves
// the caller's list as it was, also when this program wrote it.
TEST_F(PaletteFileTest, PaletteWithoutColoursIsRefused)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each case reads as PaletteCorrupted even when colours follow the zero count; a JASC count
    // line with no number counts as zero.
    const Case cases[] = {
        {"riff count 0", Cat({RiffHeader(0), U32(0)})},
        {"riff count 0, entries after it", Cat({RiffHeader(0), U32(0x00FF0000), U32(0)})},
        {"own count 0", Cat({OwnHeader(0)})},
        {"own count 0 without padding", Text(std::string("C\0\0\0", 4))},
        {"own count 0, colours after it", Cat({OwnHeader(0), U32(0x00123456)})},
        {"jasc count 0", Text("JASC-PAL\r\n0100\r\n0\r\n")},
        {"jasc count 0, colours after it", Text("JASC-PAL\r\n0100\r\n0\r\n1 2 3\r\n")},
        {"jasc count line without a number", Text("JASC-PAL\r\n0100\r\n\r\n1 2 3\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("none.pal", c.bytes);
        ColorList colors = kUntouched;
        EXPECT_EQ(PaletteCorrupted, Read("none.pal", colors));
        EXPECT_EQ(kUntouched, colors);
    }

    // The writers accept an empty list, so the reader is the one that refuses it.
    const ColorList none;
    // Cast to int so both enumerators fit one initializer list.
    for (int type : {int(PaletteFileRiff), int(PaletteFileOwn)}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(PaletteOk, WritePaletteFile(Path("written.pal").c_str(), &none, type));
        ColorList colors = kUntouched;
        EXPECT_EQ(PaletteCorrupted, Read("written.pal", colors));
        EXPECT_EQ(kUntouched, colors);
        // The swatch list a user emptied is read back as it was written.
        EXPECT_EQ(PaletteOk, ReadPaletteFile(Path("written.pal").c_str(), &colors, true));
        EXPECT_TRUE(colors.empty());
    }
    // The palette control's own reader takes the own format under any name, and no empty one either.
    Put("none.colours", OwnHeader(0));
    ColorList colors = kUntouched;
    EXPECT_EQ(PaletteCorrupted, ReadOwnPaletteFile(Path("none.colours").c_str(), &colors));
    EXPECT_EQ(kUntouched, colors);
}

TEST_F(PaletteFileTest, ReadsJascText)
{
    struct Case {
        const char* what;
        std::string text;
        ColorList expected;
    };
    // Numbers may be split over lines and blanks. In the low-8-bits case, 256 becomes 0, 257
    // becomes 1 and -1 becomes 255.
    const Case cases[] = {
        {"CRLF", "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 128 255\r\n7 8 9\r\n",
         {RGB(255, 0, 0), RGB(0, 128, 255), RGB(7, 8, 9)}},
        {"LF, no final line feed", "JASC-PAL\n0100\n2\n1 2 3\n4 5 6", {RGB(1, 2, 3), RGB(4, 5, 6)}},
        {"numbers spread over lines, extra blanks and tabs, blank before CR",
         "JASC-PAL\r\n0100\r\n2\r\n  1\t2 3 \r\n\r\n4\r\n5\r\n6 \r\n", {RGB(1, 2, 3), RGB(4, 5, 6)}},
        {"low 8 bits of each number", "JASC-PAL\r\n0100\r\n1\r\n256 257 -1\r\n", {RGB(0, 1, 255)}},
        {"colours beyond the count are ignored", "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n4 5 6\r\n",
         {RGB(1, 2, 3)}},
        {"bare signature line", "JASC\n0100\n1\n9 8 7\n", {RGB(9, 8, 7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("jasc.pal", Text(c.text));
        ColorList colors = kUntouched;
        EXPECT_EQ(PaletteOk, Read("jasc.pal", colors));
        EXPECT_EQ(c.expected, colors);
    }
}

TEST_F(PaletteFileTest, MalformedJascTextGivesCorruptedAndAnEmptyList)
{
    // Unlike the binary failures, these leave the list empty rather than untouched.
    const char* const texts[] = {
        "JASC",                                            // nothing after the signature
        "JASC-PAL\r\n0100",                                // ends before the count line
        "JASC-PAL\r\n0100\r\n",                            // ends before the count line
        "JASC-PAL\r\n0100\r\n4\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n", // count 4, three colours
        "JASC-PAL\r\n0100\r\n1\r\n1 2\r\n",                // a colour cut short
        "JASC-PAL\r\n0100\r\n2000000000\r\n1 2 3\r\n",     // a count the text cannot hold
        "JASC-PAL\r\n0100\r\n-3\r\n1 2 3\r\n",             // a negative count
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Put("bad.pal", Text(text));
        ColorList colors = kUntouched;
        EXPECT_EQ(PaletteCorrupted, Read("bad.pal", colors));
        EXPECT_TRUE(colors.empty());
    }
}

TEST_F(PaletteFileTest, ReadingAMissingOrLockedFileCannotOpen)
{
    ColorList colors = kUntouched;
    EXPECT_EQ(PaletteCannotOpen, Read("missing.pal", colors));

    Put("locked.pal", Cat({RiffHeader(0), U32(0)}));
    // A share mode of 0 denies every other open while this handle lives.
    HANDLE lock = CreateFileA(Path("locked.pal").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    EXPECT_EQ(PaletteCannotOpen, Read("locked.pal", colors));
    CloseHandle(lock);
    // colors was not reset between the two reads, so neither failed read changed it.
    EXPECT_EQ(kUntouched, colors);
}

// --- Extension and argument checks -------------------------------------------------------------

TEST_F(PaletteFileTest, ExtensionIsCheckedBeforeAnyFileIsTouched)
{
    struct Case {
        const char* name;
        int code;
    };
    // The extension is taken after the last dot: "colours." has an empty one, and
    // "colours.pal.bak" has BAK.
    const Case cases[] = {
        {"colours.txt", PaletteWrongExtension},
        {"colours", PaletteNoExtension},
        {"colours.", PaletteNoExtension},
        {"colours.pal.bak", PaletteWrongExtension},
    };
    const Bytes valid = Cat({OwnHeader(1), U32(0x00ABCDEF)});
    const ColorList one = {0x00ABCDEF};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.name, valid);
        // Snapshot taken after Put; writing to the new_ names must add no file.
        const std::vector<std::string> before = Files();
        ColorList colors = kUntouched;
        EXPECT_EQ(c.code, Read(c.name, colors));
        EXPECT_EQ(kUntouched, colors);

        const std::string target = Path(std::string("new_") + c.name);
        EXPECT_EQ(c.code, WriteRiffPaletteFile(target.c_str(), &one));
        EXPECT_EQ(c.code, WriteBinaryPaletteFile(target.c_str(), &one));
        EXPECT_EQ(before, Files());
        // Removes the case's file before the next case takes its snapshot.
        DeleteFileA(Path(c.name).c_str());
    }

    // The extension is compared upper-cased.
    Put("Mixed.PaL", valid);
    ColorList colors;
    // Mixed-case extensions are accepted.
    EXPECT_EQ(PaletteOk, Read("Mixed.PaL", colors));
    EXPECT_EQ(one, colors);
}

TEST(PaletteFileArguments, NullListAndNullPath)
{
    const ColorList colors = {RGB(1, 2, 3)};
    // Preset to 99, so the test sees that the writer sets the count to 0 on failure.
    size_t written = 99;
    // A null list gives PaletteNoMemory before the path is used.
    EXPECT_EQ(PaletteNoMemory, ReadPaletteFile("a.pal", nullptr));
    EXPECT_EQ(PaletteNoMemory, WriteRiffPaletteFile("a.pal", nullptr, &written));
    EXPECT_EQ(0u, written);
    EXPECT_EQ(PaletteNoMemory, WriteBinaryPaletteFile("a.pal", nullptr));
    EXPECT_EQ(PaletteNoMemory, WritePaletteFile("a.pal", nullptr, PaletteFileOwn));

    ColorList list;
    // A null path is reported as PaletteNoExtension.
    EXPECT_EQ(PaletteNoExtension, ReadPaletteFile(nullptr, &list));
    EXPECT_EQ(PaletteNoExtension, WriteRiffPaletteFile(nullptr, &colors));
    EXPECT_EQ(PaletteNoExtension, WriteBinaryPaletteFile(nullptr, &colors));
}

// --- Writing ------------------------------------------------------------------------------------

TEST_F(PaletteFileTest, WritesRiffByteForByte)
{
    const ColorList colors = {RGB(0xFF, 0x80, 0x40), RGB(0x01, 0x02, 0x03)};
    size_t written = 0;
    ASSERT_EQ(PaletteOk, WriteRiffPaletteFile(Path("out.pal").c_str(), &colors, &written));
    EXPECT_EQ(2u, written);
    // Expected bytes for two colours: a 24-byte header, two 4-byte entries and a trailing zero
    // dword.
    const Bytes expected = {
        'R', 'I', 'F', 'F',                             // RIFF
        28, 0, 0, 0,                                    // 4 * 2 + 20
        'P', 'A', 'L', ' ', 'd', 'a', 't', 'a',         // form type and data chunk
        16, 0, 0, 0,                                    // 4 * 2 + 8
        0x00, 0x03,                                     // version 0x0300
        2, 0,                                           // entry count
        0xFF, 0x80, 0x40, 0x00,                         // red, green, blue, flags
        0x01, 0x02, 0x03, 0x00,
        0, 0, 0, 0,                                     // trailing zero
    };
    EXPECT_EQ(expected, Get("out.pal"));
}

TEST_F(PaletteFileTest, RiffWriterCutsLongListsTo256AndSaysSo)
{
    const ColorList colors = Sequence(300);
    size_t written = 0;
    ASSERT_EQ(PaletteOk, WriteRiffPaletteFile(Path("long.pal").c_str(), &colors, &written));
    EXPECT_EQ(256u, written);

    const Bytes file = Get("long.pal");
    // A 24-byte header, then 256 entries of 4 bytes, then the trailing dword: 1052 bytes.
    ASSERT_EQ(24u + 256 * 4 + 4, file.size());
    // 4 × 256 + 20.
    EXPECT_EQ(U32(1044), Bytes(file.begin() + 4, file.begin() + 8));
    // 4 × 256 + 8.
    EXPECT_EQ(U32(1032), Bytes(file.begin() + 16, file.begin() + 20));
    // The count field at offsets 22 and 23 says 256, not 300.
    EXPECT_EQ(U16(256), Bytes(file.begin() + 22, file.begin() + 24));
    EXPECT_EQ(U32(0), Bytes(file.end() - 4, file.end()));

    ColorList back;
    ASSERT_EQ(PaletteOk, Read("long.pal", back));
    // Only the first 256 colours survive, in order.
    EXPECT_EQ(ColorList(colors.begin(), colors.begin() + 256), back);
}

TEST_F(PaletteFileTest, WritesOwnFormatByteForByte)
{
    const ColorList colors = {0x00112233, 0x00FFFFFF};
    size_t written = 0;
    ASSERT_EQ(PaletteOk, WriteBinaryPaletteFile(Path("own.pal").c_str(), &colors, &written));
    EXPECT_EQ(2u, written);
    // The writer fills the 47 header bytes with zeros, unlike the junk OwnHeader uses for reading.
    const Bytes expected = Cat({Text("C"), U16(2), Bytes(47, 0), U32(0x00112233), U32(0x00FFFFFF)});
    EXPECT_EQ(expected, Get("own.pal"));
}

TEST_F(PaletteFileTest, WrittenPalettesReadBack)
{
    // 65535 is the most the 16-bit count field holds.
    for (size_t count : {size_t(1), size_t(3), size_t(256), size_t(65535)}) {
        SCOPED_TRACE(count);
        const ColorList colors = Sequence(count);
        ColorList back = kUntouched;
        ASSERT_EQ(PaletteOk, WriteBinaryPaletteFile(Path("own.pal").c_str(), &colors));
        ASSERT_EQ(PaletteOk, Read("own.pal", back));
        EXPECT_EQ(colors, back);
        // RIFF is only checked up to 256, because longer lists are cut.
        if (count <= 256) {
            back = kUntouched;
            ASSERT_EQ(PaletteOk, WriteRiffPaletteFile(Path("riff.pal").c_str(), &colors));
            ASSERT_EQ(PaletteOk, Read("riff.pal", back));
            EXPECT_EQ(colors, back);
        }
    }
}

TEST_F(PaletteFileTest, OwnWriterRefusesListsItsCountCannotHold)
{
    const Bytes previous = Cat({OwnHeader(1), U32(0x00ABCDEF)});
    Put("swatch.pal", previous);
    // One more than the 16-bit count can hold, so the save is refused: no count is written, the
    // old file stays and no temporary appears.
    const ColorList colors = Sequence(65536);
    size_t written = 99;
    EXPECT_EQ(PaletteUnsupported, WriteBinaryPaletteFile(Path("swatch.pal").c_str(), &colors, &written));
    EXPECT_EQ(0u, written);
    EXPECT_EQ(previous, Get("swatch.pal"));
    EXPECT_EQ(std::vector<std::string>{"swatch.pal"}, Files());
}

TEST_F(PaletteFileTest, WritePaletteFileDispatchesByType)
{
    const ColorList colors = {RGB(9, 8, 7)};
    ASSERT_EQ(PaletteOk, WritePaletteFile(Path("riff.pal").c_str(), &colors, PaletteFileRiff));
    EXPECT_EQ(Cat({RiffHeader(1), Bytes{9, 8, 7, 0}, U32(0)}), Get("riff.pal"));
    ASSERT_EQ(PaletteOk, WritePaletteFile(Path("own.pal").c_str(), &colors, PaletteFileOwn));
    EXPECT_EQ(Cat({Text("C"), U16(1), Bytes(47, 0), U32(RGB(9, 8, 7))}), Get("own.pal"));

    // JASC is readable but not writable; 0, 4 and -1 are no file type. Each is refused with
    // written set to 0.
    for (int type : {int(PaletteFileJasc), 0, 4, -1}) {
        SCOPED_TRACE(type);
        size_t written = 99;
        EXPECT_EQ(PaletteUnsupported, WritePaletteFile(Path("none.pal").c_str(), &colors, type, &written));
        EXPECT_EQ(0u, written);
    }
    // The refused type writes did not create none.pal.
    EXPECT_EQ((std::vector<std::string>{"own.pal", "riff.pal"}), Files());
}

TEST_F(PaletteFileTest, SavingReplacesTheWholePreviousFile)
{
    // 5000 bytes of 0x5A are replaced by a 54-byte file; none of the old tail remains.
    Put("old.pal", Bytes(5000, 0x5A));
    const ColorList colors = {RGB(1, 2, 3)};
    ASSERT_EQ(PaletteOk, WriteBinaryPaletteFile(Path("old.pal").c_str(), &colors));
    EXPECT_EQ(Cat({Text("C"), U16(1), Bytes(47, 0), U32(RGB(1, 2, 3))}), Get("old.pal"));
    EXPECT_EQ(std::vector<std::string>{"old.pal"}, Files());
}

TEST_F(PaletteFileTest, FailedSaveKeepsThePreviousFileAndLeavesNoTemporary)
{
    const Bytes previous = Cat({RiffHeader(1), U32(0x00445566), U32(0)});
    Put("busy.pal", previous);
    // With the file held open without sharing, both writers fail to open it, keep the old bytes
    // and leave no other file.
    HANDLE lock = CreateFileA(Path("busy.pal").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    const ColorList colors = Sequence(10);
    size_t written = 99;
    EXPECT_EQ(PaletteCannotOpen, WriteRiffPaletteFile(Path("busy.pal").c_str(), &colors, &written));
    EXPECT_EQ(PaletteCannotOpen, WriteBinaryPaletteFile(Path("busy.pal").c_str(), &colors));
    CloseHandle(lock);
    EXPECT_EQ(0u, written);
    EXPECT_EQ(previous, Get("busy.pal"));
    EXPECT_EQ(std::vector<std::string>{"busy.pal"}, Files());

    // A folder that does not exist cannot take the file either.
    EXPECT_EQ(PaletteCannotOpen, WriteRiffPaletteFile(Path("no such folder\\x.pal").c_str(), &colors));
}

} // namespace
