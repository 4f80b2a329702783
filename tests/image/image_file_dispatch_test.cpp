// Image file dispatch: types by extension, loads and saves sent to the right reader or writer, PNG and JPEG
// files as one 32-bit format with the pixels an independent decoder gives, and previews of one format.
#include "image/ImageFileDispatch.h"

#include "image/BitmapFile.h"
#include "tests/TestUtil.h"
#include "tests/codec/DecodedExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Frees every format the list owns when the scope ends; the list is not cleared because it dies
// with the guard.
struct ListGuard {
    ImageFormatList list;
    ~ListGuard() {
        for (CImageFormat* f : list)
            delete f;
    }
};

// Codec fixtures and their expected.txt decodes live under codec/.
std::string CodecFixture(const std::string& name) { return TestDataPath(("codec/" + name).c_str()); }
// Icon and bitmap fixtures live under image/files/.
std::string ImageFixture(const std::string& name) { return TestDataPath(("image/files/" + name).c_str()); }

// A copy of a fixture under another name in the scratch folder.
std::string CopyAs(const std::string& source, const char* name) {
    const std::string target = TestTempPath(name);
    // FALSE lets the copy overwrite a file left by an earlier run. EXPECT is used instead of
    // ASSERT because a gtest ASSERT cannot return from a function with a value.
    EXPECT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE)) << source;
    return target;
}

// Scans the folder's expected.txt for the fixture's entry. A missing entry is reported and a
// default-constructed one is returned, so the calling test fails instead of crashing.
codec_test::ExpectedDecode Expected(const char* folder, const std::string& name) {
    for (const codec_test::ExpectedDecode& e :
         codec_test::LoadExpectedDecodes(CodecFixture(std::string(folder) + "/expected.txt"))) {
        if (e.name == name)
            return e;
    }
    ADD_FAILURE() << "no expectation for " << name;
    return {};
}

TEST(ImageFileDispatch, TypeComesFromTheUpperCasedExtension) {
    const struct {
        const char* path;
        ImageFileType type;
    } cases[] = {
        {"a.Ico", IMAGE_FILE_ICO}, {"C:\\x\\A.ICO", IMAGE_FILE_ICO}, {"b.cur", IMAGE_FILE_CUR},
        {"c.bMp", IMAGE_FILE_BMP}, {"d.png", IMAGE_FILE_PNG},        {"e.jpg", IMAGE_FILE_JPG},
        {"f.jpeg", IMAGE_FILE_JPEG}, {"g.jpe", IMAGE_FILE_UNKNOWN},  {"noextension", IMAGE_FILE_UNKNOWN},
        {"C:\\dir.png\\file", IMAGE_FILE_UNKNOWN}, {"h.png.txt", IMAGE_FILE_UNKNOWN}, {"", IMAGE_FILE_UNKNOWN},
    };
    // The type is taken only from the text after the final component's last dot, compared without
    // case. "dir.png\file" and "h.png.txt" are therefore unknown, as is ".jpe".
    for (const auto& c : cases)
        EXPECT_EQ(GetImageFileType(c.path), c.type) << c.path;
    // A null path is unknown rather than an error.
    EXPECT_EQ(GetImageFileType(nullptr), IMAGE_FILE_UNKNOWN);
}

// PNG and JPEG files (and a PNG named .jpg) become one 32-bit bottom-up format without a mask whose pixels,
// alpha included, are those of the independent decoders.
TEST(ImageFileDispatch, PngAndJpegLoadAsOne32BitFormat) {
    // really-png.jpg is a PNG under a JPEG extension, and it still loads as one format.
    const struct {
        const char* folder;
        const char* fixture;
        const char* name;
    } cases[] = {
        {"png", "basn6a08.png", "rgba.png"},
        {"png", "tbbn3p08.png", "palette-trns.png"},
        {"png", "basn6a08.png", "really-png.jpg"},
        {"jpeg", "video-001.jpeg", "photo.jpg"},
        {"jpeg", "video-005.gray.jpeg", "grey.jpeg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const codec_test::ExpectedDecode e = Expected(c.folder, c.fixture);
        const std::string path = CopyAs(CodecFixture(std::string(c.folder) + "/" + c.fixture), c.name);
        ListGuard formats;
        CImageIoResult result;
        ASSERT_TRUE(LoadImageFile(path, &formats.list, &result)) << result.m_message;
        EXPECT_EQ(result.m_code, 0);
        EXPECT_EQ(result.m_message, "The file has been loaded successfully!");
        ASSERT_EQ(formats.list.size(), 1u);
        const CImageFormat* f = formats.list[0];
        EXPECT_EQ(f->m_width, e.width);
        EXPECT_EQ(f->m_height, e.height);
        EXPECT_EQ(f->m_bitCount, 32);
        // A positive header height marks the rows as bottom-up.
        EXPECT_EQ(f->m_header->biHeight, e.height) << "bottom-up";
        EXPECT_EQ(f->m_mask, nullptr);
        // Samples and a CRC over width * height * 4 bytes together check every pixel; 32-bit rows
        // need no padding, so the rows are packed end to end.
        EXPECT_EQ(codec_test::SampleBlock(f->m_colorBits, f->m_width, e), e.samples);
        EXPECT_EQ(codec_test::Crc32(f->m_colorBits, static_cast<size_t>(e.width) * e.height * 4), e.crc);
    }
}

// The first half of a fixture under another name in the scratch folder.
std::string FirstHalfAs(const std::string& source, const char* name) {
    std::ifstream in(source, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(whole.size(), 100u) << source;
    const std::string target = TestTempPath(name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    // Keeping only the first half makes each decoder run out of data partway through.
    out << whole.substr(0, whole.size() / 2);
    return target;
}

// Missing, foreign and cut files are refused as files that cannot be opened, whichever decoder tries them.
TEST(ImageFileDispatch, PngJpegFailures) {
    const std::string missing = TestTempPath("absent.png");
    const std::string junk = TestTempPath("junk.jpg");
    {
        std::ofstream out(junk, std::ios::binary);
        out << std::string(500, 'Z');
    }
    // A missing file, 500 bytes of 'Z' and truncated PNG, baseline, progressive and grey JPEG
    // files must all give the same code 3 and open-failure message.
    const std::string refused[] = {
        missing,
        junk,
        FirstHalfAs(CodecFixture("png/basn2c08.png"), "cut.png"),
        FirstHalfAs(CodecFixture("jpeg/video-001.jpeg"), "cut-baseline.jpg"),
        FirstHalfAs(CodecFixture("jpeg/video-001.progressive.jpeg"), "cut-progressive.jpeg"),
        FirstHalfAs(CodecFixture("jpeg/video-005.gray.jpeg"), "cut-grey.jpg"),
        FirstHalfAs(CodecFixture("jpeg/video-005.gray.q50.2x2.progressive.jpeg"), "cut-grey-progressive.jpg"),
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        ListGuard formats;
        CImageIoResult result;
        EXPECT_FALSE(LoadImageFile(path, &formats.list, &result));
        EXPECT_EQ(result.m_code, 3);
        EXPECT_EQ(result.m_message, "Cannot open the file " + path + "!");
        EXPECT_TRUE(formats.list.empty());
    }

    const std::string png = CodecFixture("png/basn0g08.png");
    CImageIoResult result;
    // Called directly, a null list gives code 1 and the memory-error message naming the file.
    EXPECT_FALSE(ReadPngJpegFile(png, nullptr, &result));
    EXPECT_EQ(result.m_code, 1);
    EXPECT_EQ(result.m_message, "A memory error occurred when loading the file " + png + "!");
    ListGuard formats;
    // A null result pointer still fails and adds nothing to the list.
    EXPECT_FALSE(ReadPngJpegFile(png, &formats.list, nullptr));
    EXPECT_TRUE(formats.list.empty());
}

TEST(ImageFileDispatch, UnsupportedTypes) {
    ListGuard formats;
    CImageIoResult result;
    // A .gif path is refused with code 2 by type alone.
    EXPECT_FALSE(LoadImageFile(TestTempPath("picture.gif"), &formats.list, &result));
    EXPECT_EQ(result.m_code, 2);
    EXPECT_EQ(result.m_message, "Could not load the file! Unsupported file type!");
    // A null result is accepted here too and the load still fails.
    EXPECT_FALSE(LoadImageFile("picture.gif", &formats.list, nullptr));

    // A loaded PNG serves as the source for the refused saves below.
    ASSERT_TRUE(LoadImageFile(CodecFixture("png/basn2c08.png"), &formats.list, &result));
    for (const char* name : {"out.png", "out.jpg", "out.jpeg", "out.gif", "out"}) {
        SCOPED_TRACE(name);
        const std::string path = TestTempPath(name);
        CImageIoResult saved;
        EXPECT_FALSE(SaveImageFile(path, &formats.list, &saved));
        EXPECT_EQ(saved.m_code, 2);
        EXPECT_EQ(saved.m_message, "Could not save the file! Unsupported file type!");
        // No file appears at the path, so the refusal comes before anything is created.
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing is written";
    }
}

std::vector<BYTE> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same bytes, but for the colour of fully transparent 32-bit pixels, which files store as white.
bool SameBlock(const CImageFormat& a, const CImageFormat& b) {
    const BYTE* x = reinterpret_cast<const BYTE*>(a.m_header);
    const BYTE* y = reinterpret_cast<const BYTE*>(b.m_header);
    // Offset of the colour bits from the block start, that is, header plus palette.
    const size_t bits = static_cast<size_t>(a.m_colorBits - x);
    // The colour bits end at the mask, or at the block end when there is no mask.
    const size_t end = a.m_mask ? static_cast<size_t>(a.m_mask - x) : a.m_blockSize;
    // Header, palette, mask and any tail must match exactly.
    if (std::memcmp(x, y, bits) != 0 || std::memcmp(x + end, y + end, a.m_blockSize - end) != 0)
        return false;
    // The colour bits are walked in 4-byte steps. For 32-bit images a pixel with alpha 0 in both
    // is skipped; other depths compare raw bytes, and min shortens the last step.
    for (size_t i = bits; i < end; i += 4) {
        const bool clear = a.m_bitCount == 32 && x[i + 3] == 0 && y[i + 3] == 0;
        if (!clear && std::memcmp(x + i, y + i, std::min<size_t>(4, end - i)) != 0)
            return false;
    }
    return true;
}

// Save As under every extension: the same formats read back (blocks, sizes and hot spots), or a refusal
// that leaves the file already there as it was. A bitmap file holds no mask, an icon file needs one.
TEST(ImageFileDispatch, SaveAsGivesTheSameImageBackOrRefuses) {
    // Any prompt the bitmap writer raises is answered false, so no save waits on a question.
    SetBitmapFilePrompt([](const char*, const char*) { return false; });
    const std::string toBitmap = "An icon or cursor cannot be saved as a bitmap file!";
    const std::string toIcon = "A bitmap cannot be saved as an icon or cursor file!";
    const std::string unsupported = "Could not save the file! Unsupported file type!";
    const struct {
        const char* source;
        const char* target;
        const std::string* refusal; // null: saved and read back
    } cases[] = {
        {"icotool-depths.ico", "saved.ico", nullptr},     {"icotool-depths.ico", "saved.cur", nullptr},
        {"icotool-depths.ico", "saved.bmp", &toBitmap},   {"icotool-depths.ico", "saved.png", &unsupported},
        {"icotool-hotspot.cur", "saved.cur", nullptr},    {"icotool-hotspot.cur", "saved.ico", nullptr},
        {"icotool-hotspot.cur", "saved.bmp", &toBitmap},  {"icotool-hotspot.cur", "saved.jpg", &unsupported},
        {"imagick-v5-8bit.bmp", "saved.bmp", nullptr},    {"imagick-v5-8bit.bmp", "saved.ico", &toIcon},
        {"imagick-v5-8bit.bmp", "saved.cur", &toIcon},    {"imagick-v5-8bit.bmp", "saved.jpeg", &unsupported},
        {"pillow-32bit.bmp", "saved.bmp", nullptr},       {"pillow-32bit.bmp", "saved.ico", &toIcon},
    };
    // Each target is first filled with these three bytes, so a refusal can be shown to leave the
    // file already there untouched.
    const std::vector<BYTE> previous = {'o', 'l', 'd'};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " as " + c.target);
        ListGuard source;
        CImageIoResult result;
        ASSERT_TRUE(LoadImageFile(ImageFixture(c.source), &source.list, &result)) << result.m_message;
        const std::string path = TestTempPath(c.target);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(previous.data()), previous.size());
        }
        CImageIoResult saved;
        const bool ok = SaveImageFile(path, &source.list, &saved);
        if (c.refusal) {
            EXPECT_FALSE(ok);
            EXPECT_NE(0, saved.m_code);
            // find returning 0 means the message begins with the refusal text; more may follow it.
            EXPECT_EQ(0u, saved.m_message.find(*c.refusal)) << saved.m_message;
            EXPECT_EQ(previous, FileBytes(path)) << "the file already there is kept";
        } else {
            ASSERT_TRUE(ok) << saved.m_message;
            ListGuard loaded;
            ASSERT_TRUE(LoadImageFile(path, &loaded.list, &result)) << result.m_message;
            ASSERT_EQ(source.list.size(), loaded.list.size());
            for (size_t i = 0; i < source.list.size(); ++i) {
                const CImageFormat& a = *source.list[i];
                const CImageFormat& b = *loaded.list[i];
                // Hot spots must survive even when an icon is saved as a cursor or the other way
                // round.
                EXPECT_EQ(a.m_hotSpotX, b.m_hotSpotX) << i;
                EXPECT_EQ(a.m_hotSpotY, b.m_hotSpotY) << i;
                ASSERT_EQ(a.m_blockSize, b.m_blockSize) << i;
                // Blocks must match except for the colour under fully transparent 32-bit pixels.
                EXPECT_TRUE(SameBlock(a, b)) << i;
            }
        }
        // Deleting the target keeps one case's output out of the next case's path.
        DeleteFileA(path.c_str());
    }
}

TEST(ImageFileDispatch, PreviewOfOneFormat) {
    ListGuard all;
    CImageIoResult result;
    ASSERT_TRUE(LoadImageFile(ImageFixture("icotool-depths.ico"), &all.list, &result));
    const struct {
        int index;
        int chosen;
    } cases[] = {{3, 3}, {0, 0}, {5, 0}, {99, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        int index = c.index;
        CImageIoResult previewResult;
        std::unique_ptr<CImageFormat> preview(
            LoadImageFormatForPreview(ImageFixture("icotool-depths.ico"), &index, &previewResult));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(index, c.chosen) << "an index outside the formats is written back as 0";
        EXPECT_EQ(previewResult.m_code, 0);
        const CImageFormat* expected = all.list[static_cast<size_t>(c.chosen)];
        EXPECT_EQ(preview->m_bitCount, expected->m_bitCount);
        ASSERT_EQ(preview->m_blockSize, expected->m_blockSize);
        // The preview's whole block is byte-identical to the same image from a full load.
        EXPECT_EQ(std::memcmp(preview->m_header, expected->m_header, expected->m_blockSize), 0);
    }

    // PNG and JPEG previews touch neither the index nor the result.
    int index = 7;
    CImageIoResult untouched;
    // A marked result shows whether the PNG preview writes into it at all.
    untouched.Set(42, "before");
    std::unique_ptr<CImageFormat> png(
        LoadImageFormatForPreview(CodecFixture("png/basn6a08.png"), &index, &untouched));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->m_bitCount, 32);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(untouched.m_code, 42);
    EXPECT_EQ(untouched.m_message, "before");

    // A missing JPEG and an unsupported GIF both give null.
    EXPECT_EQ(LoadImageFormatForPreview(TestTempPath("absent.jpg"), &index, &untouched), nullptr);
    EXPECT_EQ(LoadImageFormatForPreview(ImageFixture("icotool-depths.gif"), &index, &untouched), nullptr);
    CImageIoResult failed;
    // A missing icon gives null with code 3 in the result, and the index stays 7.
    EXPECT_EQ(LoadImageFormatForPreview(TestTempPath("absent.ico"), &index, &failed), nullptr);
    EXPECT_EQ(failed.m_code, 3);
    EXPECT_EQ(index, 7);
}

} // namespace
