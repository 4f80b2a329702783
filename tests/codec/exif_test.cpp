/*
 * Tests CExifReader on JPEG streams and on Exif blocks built byte by byte. TiffBuilder lays out
 * TIFF directories in Intel or Motorola byte order, and MakeJpegHeader wraps sections around a
 * fixed 40 x 30 baseline frame and scan header. Tests either walk a whole stream with
 * ReadJpegSections or hand one block to ParseExifBlock through ParseBlock. Each ExifInfo is zeroed
 * before the reader fills it. The hostile cases check error texts, termination on looping
 * directory links, values that point outside the block, and balanced allocations counted by
 * alloc_hook.
 */
#include "codec/ExifReader.h"

#include "tests/codec/CodecAllocHook.h"
#include "tests/codec/CodecTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using codec_test::Bytes;
using codec_test::MemoryStream;
using codec_test::PutBe16;

namespace {

// Builds the TIFF part of an Exif block in either byte order. Directories are laid out one after
// another from offset 8, each followed by the values that do not fit into their entries.
class TiffBuilder {
public:
    // One 12-byte directory entry. Build places its value by checking linkDir, then trailerRef,
    // then rawValue in that order. Otherwise data up to 4 bytes is stored inline and longer data
    // goes after the directory.
    struct Entry {
        uint16_t tag;
        uint16_t format;
        uint32_t count;
        Bytes data;        // encoded value; empty with linkDir set
        int linkDir = -1;  // value is the offset of that directory
        bool rawValue = false; // data holds the 4 value bytes verbatim (for hostile offsets)
        int trailerRef = -1;   // value is the offset of this byte of the trailer
    };
    // `nextRaw` defaults to 0, which ends the chain. Tests set it to plant a link pointing outside
    // the block.
    struct Dir {
        std::vector<Entry> entries;
        int next = -1;          // directory index for the next link
        uint32_t nextRaw = 0;   // used when next is -1
    };

    // `motorola` true writes "MM" and big-endian numbers; false writes "II" and little-endian
    // numbers.
    explicit TiffBuilder(bool motorola) : m_mm(motorola) {}

    Dir& AddDir()
    {
        m_dirs.emplace_back();
        return m_dirs.back();
    }
    Dir& DirAt(size_t i) { return m_dirs[i]; }

    // Encodes in this builder's byte order. Entries must be built with the same builder they are
    // added to, or their numbers come out byte-swapped.
    Bytes U16(uint32_t v) const
    {
        Bytes b(2);
        Put16(b.data(), v);
        return b;
    }
    Bytes U32(uint32_t v) const
    {
        Bytes b(4);
        Put32(b.data(), v);
        return b;
    }
    Bytes Rational(int32_t num, int32_t den) const
    {
        Bytes b(8);
        Put32(b.data(), static_cast<uint32_t>(num));
        Put32(b.data() + 4, static_cast<uint32_t>(den));
        return b;
    }

    // Format codes as TIFF defines them: 3 SHORT, 4 LONG, 5 RATIONAL, 2 ASCII, 7 UNDEFINED. Ascii
    // counts its terminating zero; Undefined does not.
    static Entry Short(uint16_t tag, uint32_t v, const TiffBuilder& t) { return {tag, 3, 1, t.U16(v)}; }
    static Entry Long(uint16_t tag, uint32_t v, const TiffBuilder& t) { return {tag, 4, 1, t.U32(v)}; }
    static Entry Rat(uint16_t tag, int32_t n, int32_t d, const TiffBuilder& t)
    {
        return {tag, 5, 1, t.Rational(n, d)};
    }
    static Entry Ascii(uint16_t tag, const std::string& s)
    {
        Bytes b(s.begin(), s.end());
        b.push_back(0);
        return {tag, 2, static_cast<uint32_t>(b.size()), b};
    }
    static Entry Undefined(uint16_t tag, const std::string& s)
    {
        Bytes b(s.begin(), s.end());
        return {tag, 7, static_cast<uint32_t>(b.size()), b};
    }

    // The whole APP1 payload: "Exif\0\0" then the TIFF structure, then the trailer bytes.
    Bytes Build(const Bytes& trailer = {}) const
    {
        // First pass: each directory takes a 2-byte count, 12 bytes per entry and a 4-byte next
        // link, followed by its out-of-line values. For example, one directory at 8 with a Short
        // and a Rat ends its entries at 8 + 2 + 24 + 4 = 38 and its rational at 46, where the
        // trailer begins.
        std::vector<uint32_t> offsets;
        uint32_t at = 8;
        for (const Dir& d : m_dirs) {
            offsets.push_back(at);
            at += 2 + 12 * static_cast<uint32_t>(d.entries.size()) + 4;
            for (const Entry& e : d.entries)
                if (!e.rawValue && e.linkDir < 0 && e.trailerRef < 0 && e.data.size() > 4)
                    at += static_cast<uint32_t>(e.data.size());
        }
        // Every offset written is relative to the byte-order mark at tiff[0]. The 6-byte
        // "Exif\0\0" prefix is put in front only at the end, so it never shifts them.
        const uint32_t trailerAt = at;
        Bytes tiff(at, 0);
        tiff.insert(tiff.end(), trailer.begin(), trailer.end());
        // TIFF header: the byte-order mark twice, 42, and the first directory at offset 8.
        tiff[0] = tiff[1] = m_mm ? 'M' : 'I';
        Put16(&tiff[2], 42);
        Put32(&tiff[4], 8);
        for (size_t i = 0; i < m_dirs.size(); ++i) {
            const Dir& d = m_dirs[i];
            uint8_t* p = &tiff[offsets[i]];
            Put16(p, static_cast<uint32_t>(d.entries.size()));
            uint32_t dataAt = offsets[i] + 2 + 12 * static_cast<uint32_t>(d.entries.size()) + 4;
            for (size_t k = 0; k < d.entries.size(); ++k) {
                const Entry& e = d.entries[k];
                uint8_t* q = p + 2 + 12 * k;
                Put16(q, e.tag);
                Put16(q + 2, e.format);
                Put32(q + 4, e.count);
                if (e.linkDir >= 0) {
                    Put32(q + 8, offsets[e.linkDir]);
                } else if (e.trailerRef >= 0) {
                    Put32(q + 8, trailerAt + static_cast<uint32_t>(e.trailerRef));
                } else if (e.rawValue || e.data.size() <= 4) {
                    std::memcpy(q + 8, e.data.data(), std::min<size_t>(4, e.data.size()));
                } else {
                    Put32(q + 8, dataAt);
                    std::memcpy(&tiff[dataAt], e.data.data(), e.data.size());
                    dataAt += static_cast<uint32_t>(e.data.size());
                }
            }
            // Links to the index's directory, or writes nextRaw when no index is set.
            const uint32_t next = d.next >= 0 ? offsets[d.next] : d.nextRaw;
            Put32(p + 2 + 12 * d.entries.size(), next);
        }
        Bytes out = {'E', 'x', 'i', 'f', 0, 0};
        out.insert(out.end(), tiff.begin(), tiff.end());
        return out;
    }

private:
    // Stores the low 16 bits of `v`. Put32 composes two halves in the matching order.
    void Put16(uint8_t* p, uint32_t v) const
    {
        if (m_mm) {
            p[0] = uint8_t(v >> 8);
            p[1] = uint8_t(v);
        } else {
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
        }
    }
    void Put32(uint8_t* p, uint32_t v) const
    {
        if (m_mm) {
            Put16(p, v >> 16);
            Put16(p + 2, v & 0xFFFF);
        } else {
            Put16(p, v & 0xFFFF);
            Put16(p + 2, v >> 16);
        }
    }

    bool m_mm;
    std::vector<Dir> m_dirs;
};

// The big-endian length covers its own 2 bytes plus the payload, as JPEG markers require.
void AddSection(Bytes& jpeg, uint8_t marker, const Bytes& payload)
{
    jpeg.push_back(0xFF);
    jpeg.push_back(marker);
    PutBe16(jpeg, static_cast<unsigned>(payload.size() + 2));
    jpeg.insert(jpeg.end(), payload.begin(), payload.end());
}

// SOI, the given sections, a baseline frame header of 40 x 30 with 3 components, and a scan header.
Bytes MakeJpegHeader(const std::vector<std::pair<uint8_t, Bytes>>& sections)
{
    Bytes jpeg = {0xFF, 0xD8};
    for (const auto& s : sections)
        AddSection(jpeg, s.first, s.second);
    // SOF0 baseline frame: precision 8, height 30, width 40, and three components, each with
    // sampling 0x11 and a quantisation table.
    AddSection(jpeg, 0xC0, {8, 0, 30, 0, 40, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    // Scan header for the three components over spectral range 0 to 63. After this header the
    // reader stops walking sections.
    AddSection(jpeg, 0xDA, {3, 1, 0, 2, 0x11, 3, 0x11, 0, 63, 0});
    jpeg.insert(jpeg.end(), {0x12, 0x34, 0xFF, 0xD9}); // scan bytes the reader never looks at
    return jpeg;
}

// A block that touches most tags: camera texts, resolution, orientation, exposure, comment, thumbnail.
const uint8_t kThumbnail[6] = {0xFF, 0xD8, 0xAB, 0xCD, 0xFF, 0xD9};

// Directory 0 holds the camera texts, orientation and resolution. It links to directory 1 through
// tag 34665 and to directory 2 through its next link. Directory 2's thumbnail offset (513) points
// at trailer byte 0, where kThumbnail is placed, and its length (514) is the thumbnail's 6 bytes.
Bytes MakeCameraBlock(bool motorola)
{
    TiffBuilder t(motorola);
    t.AddDir();
    t.AddDir();
    t.AddDir();
    t.DirAt(0).entries = {
        TiffBuilder::Ascii(271, "Quillcam"),
        TiffBuilder::Ascii(272, "Model Seven With A Long Name Of Forty-Plus Characters"),
        TiffBuilder::Short(274, 6, t),
        TiffBuilder::Rat(282, 300, 1, t),
        TiffBuilder::Rat(283, 150, 2, t),
        TiffBuilder::Short(296, 2, t),
        {34665, 4, 1, {}, 1},
    };
    t.DirAt(0).next = 2;
    t.DirAt(1).entries = {
        TiffBuilder::Rat(33434, 1, 250, t),
        TiffBuilder::Rat(33437, 28, 10, t),
        TiffBuilder::Short(34855, 40, t), // below 50: scaled by 200
        TiffBuilder::Undefined(36864, "0230"),
        TiffBuilder::Ascii(36867, "2024:05:06 07:08:09"),
        TiffBuilder::Short(37385, 0x19, t),
        TiffBuilder::Rat(37386, 55, 10, t),
        TiffBuilder::Undefined(37510, std::string("ASCII\0\0\0hello   ", 16)),
        TiffBuilder::Long(40962, 4000, t),
        TiffBuilder::Long(40963, 3000, t),
        TiffBuilder::Rat(41486, 2000, 1, t),
        TiffBuilder::Short(41488, 2, t),
    };
    TiffBuilder::Entry thumbOffset{513, 4, 1, {}};
    thumbOffset.trailerRef = 0;
    t.DirAt(2).entries = {thumbOffset, TiffBuilder::Long(514, sizeof kThumbnail, t)};
    return t.Build(Bytes(kThumbnail, kThumbnail + sizeof kThumbnail));
}

// `error` copies the reader's text so it outlives the reader.
struct ParseOutcome {
    bool ok;
    std::string error;
    ExifInfo info;
};

// Two zero bytes stand where the section's length field would be. The reader gets a pointer past
// them but the whole section's size, as ReadJpegSections would pass it. The thumbnail pointer is
// cleared because it would point into `section`, which is destroyed on return.
ParseOutcome ParseBlock(Bytes block)
{
    ParseOutcome out{};
    std::memset(&out.info, 0, sizeof out.info);
    // The section holds two length bytes before the block.
    Bytes section = {0, 0};
    section.insert(section.end(), block.begin(), block.end());
    CExifReader reader(&out.info);
    out.ok = reader.ParseExifBlock(section.data() + 2, static_cast<uint32_t>(section.size()));
    out.error = reader.GetLastErrorText();
    out.info.thumbnail = nullptr; // points into `section`, which dies here
    return out;
}

TEST(ExifReader, CameraBlockFillsRecordInBothByteOrders)
{
    for (bool motorola : {false, true}) {
        SCOPED_TRACE(motorola ? "MM" : "II");
        ExifInfo info;
        std::memset(&info, 0, sizeof info);
        MemoryStream stream(MakeJpegHeader({{0xE1, MakeCameraBlock(motorola)}}));
        CExifReader reader(&info);
        ASSERT_TRUE(reader.ReadJpegSections(&stream)) << reader.GetLastErrorText();

        EXPECT_TRUE(info.isExif);
        EXPECT_STREQ("Quillcam", info.cameraMake);
        EXPECT_STREQ("Model Seven With A Long Name Of Forty-P", info.cameraModel); // 39 characters
        EXPECT_EQ(6, info.orientation);
        EXPECT_FLOAT_EQ(300.0f, info.xResolution);
        // 150 / 2 gives 75.
        EXPECT_FLOAT_EQ(75.0f, info.yResolution);
        EXPECT_FLOAT_EQ(1.0f, info.resolutionUnit);
        // 1 / 250 gives 0.004, and 28 / 10 gives the aperture 2.8.
        EXPECT_FLOAT_EQ(0.004f, info.exposureTime);
        EXPECT_FLOAT_EQ(2.8f, info.apertureNumber);
        EXPECT_EQ(8000, info.isoEquivalent);
        EXPECT_STREQ("0230", info.version);
        EXPECT_STREQ("2024:05:06 07:08:09", info.dateTime);
        // The flash value 0x19 yields flashUsed 1.
        EXPECT_EQ(1, info.flashUsed);
        EXPECT_FLOAT_EQ(5.5f, info.focalLength);
        // The user comment's 8-byte "ASCII\0\0\0" prefix is skipped and the trailing spaces are
        // dropped.
        EXPECT_STREQ("hello", info.comment);
        EXPECT_FLOAT_EQ(2.0f, info.ccdWidth); // 4000 * 1.0 / 2000
        // Frame header: 40 x 30, three components, baseline.
        EXPECT_EQ(40, info.width);
        EXPECT_EQ(30, info.height);
        EXPECT_EQ(1, info.isColor);
        EXPECT_EQ(0xC0, info.process);
        ASSERT_NE(nullptr, info.thumbnail);
        ASSERT_EQ(6u, info.thumbnailSize);
        EXPECT_EQ(0, std::memcmp(kThumbnail, info.thumbnail, 6));
    }
}

TEST(ExifReader, ThumbnailPointerDoesNotOutliveReader)
{
    ExifInfo info;
    std::memset(&info, 0, sizeof info);
    {
        MemoryStream stream(MakeJpegHeader({{0xE1, MakeCameraBlock(false)}}));
        CExifReader reader(&info);
        ASSERT_TRUE(reader.ReadJpegSections(&stream));
        ASSERT_NE(nullptr, info.thumbnail);
    }
    // Once the reader is gone, the thumbnail pointer and size are reset, because the pointer
    // referred to the reader's section data. The other fields stay.
    EXPECT_EQ(nullptr, info.thumbnail);
    EXPECT_EQ(0u, info.thumbnailSize);
    EXPECT_TRUE(info.isExif); // the rest of the record stays
    EXPECT_STREQ("Quillcam", info.cameraMake);
}

TEST(ExifReader, SectionsWithoutExifLeaveFlagFalse)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, Bytes>> sections;
        // The frame and scan headers always count, so two is the least.
        int keptSections; // sections the reader keeps, frame and scan included
    };
    const Case cases[] = {
        {"no APP1", {{0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}}}, 2},
        {"APP1 not Exif", {{0xE1, {'h', 't', 't', 'p', ':', '/', '/'}}}, 2},
        {"APP1 shorter than its tag", {{0xE1, {'E', 'x'}}}, 2},
        {"other APPn kept", {{0xE2, {1, 2, 3}}, {0xED, {4}}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifInfo info;
        std::memset(&info, 0, sizeof info);
        MemoryStream stream(MakeJpegHeader(c.sections));
        CExifReader reader(&info);
        EXPECT_TRUE(reader.ReadJpegSections(&stream));
        EXPECT_FALSE(info.isExif);
        EXPECT_EQ(c.keptSections, reader.GetSectionCount());
        EXPECT_EQ(40, info.width);
    }
}

TEST(ExifReader, CommentSectionKeepsPrintableText)
{
    ExifInfo info;
    std::memset(&info, 0, sizeof info);
    MemoryStream stream(MakeJpegHeader({{0xFE, {'a', '\r', '\n', 'b', 0x01}}, {0xFE, {'x'}}}));
    CExifReader reader(&info);
    ASSERT_TRUE(reader.ReadJpegSections(&stream));
    // The carriage return is dropped, the newline kept, and the unprintable 0x01 becomes '?'.
    EXPECT_STREQ("a\nb?", info.comment);
    // The first comment, the frame header and the scan header are kept; the second comment is dropped.
    EXPECT_EQ(3, reader.GetSectionCount());
}

TEST(ExifReader, LongCommentIsCapped)
{
    ExifInfo info;
    std::memset(&info, 0, sizeof info);
    MemoryStream stream(MakeJpegHeader({{0xFE, Bytes(5000, 'z')}}));
    CExifReader reader(&info);
    ASSERT_TRUE(reader.ReadJpegSections(&stream));
    EXPECT_EQ(998u, std::strlen(info.comment)); // bytes 2 to 999 of the section
}

TEST(ExifReader, ResolutionUnitsMapToInches)
{
    const struct {
        uint32_t code;
        float units;
    } cases[] = {{1, 1.0f}, {2, 1.0f}, {3, 0.3937007874f}, {4, 0.03937007874f}, {5, 0.00003937007874f},
                 {7, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TiffBuilder t(false);
        t.AddDir().entries = {TiffBuilder::Short(296, c.code, t), TiffBuilder::Rat(282, 118, 1, t)};
        ParseOutcome r = ParseBlock(t.Build());
        ASSERT_TRUE(r.ok);
        EXPECT_FLOAT_EQ(c.units, r.info.resolutionUnit);
        EXPECT_FLOAT_EQ(118.0f, r.info.xResolution);
    }
}

TEST(ExifReader, UndefinedRotationIsClearedAndParsingGoesOn)
{
    TiffBuilder t(false);
    t.AddDir().entries = {TiffBuilder::Short(274, 9, t), TiffBuilder::Ascii(271, "Make")};
    // Orientation 9 is cleared to 0 and sets the error text, yet the parse succeeds and still
    // reads the Make entry after it.
    ParseOutcome r = ParseBlock(t.Build());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(0, r.info.orientation);
    EXPECT_EQ("Undefined rotation value", r.error);
    EXPECT_STREQ("Make", r.info.cameraMake);
}

// Hostile blocks: each must fail with its message, reading nothing outside the section.
TEST(ExifReader, MalformedBlocksFailWithMessage)
{
    struct Case {
        const char* name;
        Bytes block;
        const char* error;
    };
    std::vector<Case> cases;

    // The sixth byte after "Exif" must be 0.
    cases.push_back({"bad header", {'E', 'x', 'i', 'f', 0, 1, 'I', 'I', 42, 0, 8, 0, 0, 0}, "Incorrect Exif header"});
    cases.push_back({"header cut", {'E', 'x', 'i'}, "Incorrect Exif header"});
    // "IM" mixes the two byte-order marks.
    cases.push_back({"bad alignment", {'E', 'x', 'i', 'f', 0, 0, 'I', 'M', 42, 0, 8, 0, 0, 0},
                     "Invalid Exif alignment marker."});
    cases.push_back({"not 42", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 43, 0, 8, 0, 0, 0}, "Invalid Exif start (1)"});
    // The block ends before the first directory offset.
    cases.push_back({"no first offset", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0}, "Invalid Exif start (1)"});
    // The first directory offset, 8, is the end of the block, leaving no room for the entry count.
    cases.push_back({"no directory", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0},
                     "Illegally sized directory"});
    {
        // Count of 0x7FFF entries in a block that holds one.
        TiffBuilder t(false);
        t.AddDir().entries = {TiffBuilder::Short(274, 1, t)};
        Bytes b = t.Build();
        // Offsets 14 and 15 are TIFF offset 8, the directory's entry count. They become 0x7FFF in
        // little-endian order.
        b[6 + 8] = 0xFF;
        b[6 + 9] = 0x7F;
        cases.push_back({"count past end", b, "Illegally sized directory"});
    }
    for (uint16_t format : {uint16_t(0), uint16_t(13)}) {
        TiffBuilder t(false);
        // TIFF defines format codes 1 to 12; 0 and 13 lie outside.
        t.AddDir().entries = {{274, format, 1, t.U32(1)}};
        cases.push_back({format ? "format 13" : "format 0", t.Build(), "Illegal format code in EXIF dir"});
    }
    {
        // Offset + size wraps 32 bits.
        TiffBuilder t(false);
        // 0x20 ASCII bytes at 0xFFFFFFF0 end at 0x100000010, which wraps to 0x10.
        TiffBuilder::Entry e{271, 2, 0x20, t.U32(0xFFFFFFF0u)};
        e.rawValue = true;
        t.AddDir().entries = {e};
        cases.push_back({"offset wraps", t.Build(), "Illegal pointer offset value in EXIF."});
    }
    {
        // Component count whose byte count overflows 32 bits (0x20000001 * 8).
        TiffBuilder t(false);
        // 0x20000001 rationals of 8 bytes each come to 0x100000008 bytes, which wraps to 8.
        TiffBuilder::Entry e{282, 5, 0x20000001u, t.U32(8)};
        e.rawValue = true;
        t.AddDir().entries = {e};
        cases.push_back({"count overflows", t.Build(), "Illegal pointer offset value in EXIF."});
    }
    {
        // Value one byte longer than the data.
        TiffBuilder t(false);
        TiffBuilder::Entry e{271, 2, 0, t.U32(8)};
        e.rawValue = true;
        t.AddDir().entries = {e};
        Bytes b = t.Build();
        const uint32_t tiffLength = static_cast<uint32_t>(b.size() - 6);
        // The entry starts at TIFF offset 10, so its count's low byte is at 6 + 8 + 2 + 4. For
        // example, the 26-byte TIFF part gives a count of 19 ASCII bytes from offset 8, ending at
        // 27.
        b[6 + 8 + 2 + 4] = static_cast<uint8_t>(tiffLength - 8 + 1); // components: runs one past the end
        cases.push_back({"value past end", b, "Illegal pointer offset value in EXIF."});
    }
    {
        TiffBuilder t(false);
        // A sub-directory link far beyond the block's end.
        TiffBuilder::Entry e{34665, 4, 1, t.U32(0x7FFFFFF0u)};
        e.rawValue = true;
        t.AddDir().entries = {e};
        cases.push_back({"sub-IFD outside", t.Build(), "Illegal subdirectory link"});
    }
    {
        TiffBuilder t(false);
        t.AddDir().nextRaw = 0xFFFFFFFFu;
        cases.push_back({"next link outside", t.Build(), "Illegal subdirectory link"});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParseOutcome r = ParseBlock(c.block);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(c.error, r.error);
    }
}

// Inside a whole file, a bad Exif block does not fail the section walk. isExif stays false and the
// block's error text remains.
TEST(ExifReader, MalformedBlockInFileLeavesExifFlagFalse)
{
    TiffBuilder t(false);
    t.AddDir().entries = {{274, 13, 1, t.U32(1)}};
    ExifInfo info;
    std::memset(&info, 0, sizeof info);
    MemoryStream stream(MakeJpegHeader({{0xE1, t.Build()}}));
    CExifReader reader(&info);
    EXPECT_TRUE(reader.ReadJpegSections(&stream));
    EXPECT_FALSE(info.isExif);
    EXPECT_STREQ("Illegal format code in EXIF dir", reader.GetLastErrorText());
}

// Links that loop or nest without end must terminate; every directory is parsed once.
TEST(ExifReader, DirectoryLoopsTerminate)
{
    {
        SCOPED_TRACE("next link to itself");
        TiffBuilder t(false);
        TiffBuilder::Dir& d = t.AddDir();
        d.entries = {TiffBuilder::Short(274, 3, t)};
        // The directory's next link points to itself, yet the parse must end, with orientation 3
        // read.
        d.next = 0;
        ParseOutcome r = ParseBlock(t.Build());
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(3, r.info.orientation);
    }
    {
        SCOPED_TRACE("sub-IFD back to IFD0 and to itself");
        TiffBuilder t(false);
        t.AddDir();
        t.AddDir();
        t.DirAt(0).entries = {{34665, 4, 1, {}, 1}};
        // Directory 1 links back to directory 0 through tag 40965, to itself through 34665, and to
        // directory 0 again through its next link. None of these may send the walk round again.
        t.DirAt(1).entries = {{40965, 4, 1, {}, 0}, {34665, 4, 1, {}, 1}, TiffBuilder::Short(34855, 100, t)};
        t.DirAt(1).next = 0;
        ParseOutcome r = ParseBlock(t.Build());
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(100, r.info.isoEquivalent);
    }
    {
        SCOPED_TRACE("long chain of distinct directories");
        TiffBuilder t(false);
        // Each empty directory takes 6 bytes, so the block comes to 6 + 8 + 3000 * 6 = 18014
        // bytes.
        const int count = 3000;
        for (int i = 0; i < count; ++i)
            t.AddDir().next = i + 1 < count ? i + 1 : -1;
        t.DirAt(count - 1).entries = {TiffBuilder::Short(274, 5, t)};
        Bytes b = t.Build();
        ASSERT_LT(b.size(), 65533u); // still fits one section
        ParseOutcome r = ParseBlock(b);
        EXPECT_TRUE(r.ok);
    }
}

TEST(ExifReader, ValuesWithoutComponentsReadNothing)
{
    // Zero components: the value is empty, so numbers convert to 0 and texts are empty.
    TiffBuilder t(false);
    // Each value field holds bytes that would read as data if the zero count were ignored. Format
    // 12 is DOUBLE.
    t.AddDir().entries = {{282, 5, 0, t.U32(0x41414141)}, {271, 2, 0, t.U32(0x41414141)},
                          {37510, 7, 0, t.U32(0x20202020)}, {33437, 12, 0, t.U32(0)}};
    ParseOutcome r = ParseBlock(t.Build());
    EXPECT_TRUE(r.ok);
    EXPECT_FLOAT_EQ(0.0f, r.info.xResolution);
    EXPECT_STREQ("", r.info.cameraMake);
    EXPECT_STREQ("", r.info.comment);
}

TEST(ExifReader, ThumbnailOutsideDataIsIgnored)
{
    TiffBuilder t(false);
    // A thumbnail at offset 8 with length 0xFFFFFFF8 ends at 0x100000000, which wraps to 0. The
    // parse still succeeds but sets no thumbnail.
    t.AddDir().entries = {TiffBuilder::Long(513, 8, t), TiffBuilder::Long(514, 0xFFFFFFF8u, t)};
    ExifInfo info;
    std::memset(&info, 0, sizeof info);
    Bytes section = {0, 0};
    Bytes block = t.Build();
    section.insert(section.end(), block.begin(), block.end());
    CExifReader reader(&info);
    EXPECT_TRUE(reader.ParseExifBlock(section.data() + 2, static_cast<uint32_t>(section.size())));
    EXPECT_EQ(nullptr, info.thumbnail);
    EXPECT_EQ(0u, info.thumbnailSize);
}

TEST(ExifReader, SectionWalkFailures)
{
    struct Case {
        const char* name;
        Bytes data;
        const char* error; // "" when the failure sets no text
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, ""});
    cases.push_back({"not a JPEG", {0x89, 'P', 'N', 'G'}, ""});
    // The stream ends right after SOI.
    cases.push_back({"SOI only", {0xFF, 0xD8}, "invalid marker"});
    // A length of 1 cannot even cover the length field itself.
    cases.push_back({"length below 2", {0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x01}, "invalid marker"});
    // The length says 256 bytes, but only 3 follow.
    cases.push_back({"section cut", {0xFF, 0xD8, 0xFF, 0xE2, 0x01, 0x00, 1, 2, 3}, "Premature end of file?"});
    // Seven 0xFF bytes come before the marker. SixPaddingBytesAreAccepted shows that six still
    // pass.
    cases.push_back({"too much padding", {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE2, 0, 2}, ""});
    cases.push_back({"end of image", {0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x02}, ""});
    {
        // 25 APP2 sections are more than the reader will keep.
        Bytes many = {0xFF, 0xD8};
        for (int i = 0; i < 25; ++i)
            AddSection(many, 0xE2, {uint8_t(i)});
        cases.push_back({"too many sections", many, "Too many sections in jpg file"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifInfo info;
        std::memset(&info, 0, sizeof info);
        MemoryStream stream(c.data);
        CExifReader reader(&info);
        EXPECT_FALSE(reader.ReadJpegSections(&stream));
        EXPECT_STREQ(c.error, reader.GetLastErrorText());
        EXPECT_FALSE(info.isExif);
    }
}

TEST(ExifReader, SixPaddingBytesAreAccepted)
{
    // Six 0xFF bytes precede the comment marker 0xFE, whose 3-byte length holds "k". The frame and
    // scan headers follow, taken from MakeJpegHeader without its SOI.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0, 3, 'k'};
    Bytes rest = MakeJpegHeader({});
    jpeg.insert(jpeg.end(), rest.begin() + 2, rest.end());
    ExifInfo info;
    std::memset(&info, 0, sizeof info);
    MemoryStream stream(jpeg);
    CExifReader reader(&info);
    EXPECT_TRUE(reader.ReadJpegSections(&stream));
    EXPECT_STREQ("k", info.comment);
}

TEST(ExifReader, ReaderWithoutRecordOwnsOne)
{
    MemoryStream stream(MakeJpegHeader({{0xE1, MakeCameraBlock(true)}}));
    // With a null record the reader fills one of its own, reachable through GetRecord.
    CExifReader reader(nullptr);
    ASSERT_TRUE(reader.ReadJpegSections(&stream));
    ASSERT_NE(nullptr, reader.GetRecord());
    EXPECT_TRUE(reader.GetRecord()->isExif);
    EXPECT_STREQ("Quillcam", reader.GetRecord()->cameraMake);
}

// Every cut of a file and every byte of its Exif block set to 0xFF or 0x00: the walk ends, writes only inside
// its blocks and frees them all.
TEST(ExifReader, DamagedFilesEndWithinTheirBlocks)
{
    const Bytes whole = MakeJpegHeader({{0xE1, MakeCameraBlock(false)}, {0xFE, {'h', 'i'}}});
    std::vector<Bytes> damaged;
    // Every prefix of the file, from empty to one byte short of whole.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    // The Exif block starts at byte 6, after SOI and the APP1 marker and length. Each of its bytes
    // is set to 0xFF and to 0x00 in turn, giving two damaged files per byte.
    for (size_t at = 6; at < 6 + MakeCameraBlock(false).size(); ++at) {
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x00)}) {
            damaged.push_back(whole);
            damaged.back()[at] = value;
        }
    }
    { SCOPED_TRACE("warm-up"); }
    // The live count is taken after all damaged copies exist, so only the reader's allocations are
    // measured. After every walk the count must return to it, with no corruption counted by
    // alloc_hook.
    const long live = alloc_hook::GetState().live;
    for (const Bytes& bytes : damaged) {
        ExifInfo info;
        std::memset(&info, 0, sizeof info);
        MemoryStream stream(bytes);
        CExifReader reader(&info);
        reader.ReadJpegSections(&stream);
    }
    EXPECT_EQ(alloc_hook::GetState().live, live);
    EXPECT_EQ(alloc_hook::GetState().corruptions, 0);
}

} // namespace
