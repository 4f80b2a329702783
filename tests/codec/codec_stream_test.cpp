// The file stream over a caller's buffered file, and over no file at all.
#include "codec/CodecStream.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A temporary file holding `bytes` bytes 0, 1, 2, ...; removed when the test ends.
class TempFile {
public:
    // GetTempFileNameA with a unique value of 0 creates an empty file with a fresh name in the
    // temp folder. The file is then rewritten with `bytes` bytes, each holding its offset modulo
    // 256. No step checks for failure.
    explicit TempFile(int bytes)
    {
        char folder[MAX_PATH];
        char name[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        GetTempFileNameA(folder, "lcs", 0, name);
        m_path = name;
        FILE* f = std::fopen(m_path.c_str(), "wb");
        for (int i = 0; i < bytes; ++i)
            std::fputc(i & 0xFF, f);
        std::fclose(f);
    }
    // Deletes the file when the object ends. Copying is deleted so that two objects never remove
    // the same path.
    ~TempFile() { std::remove(m_path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

TEST(CodecStreamTest, ReadCountsWholeItems)
{
    TempFile file(14);
    FILE* f = std::fopen(file.path(), "rb");
    ASSERT_NE(f, nullptr);
    {
        // The stream is scoped inside the caller's fopen/fclose pair because the FILE belongs to
        // the test.
        CFileImageStream stream(f);
        unsigned char buffer[14] = {};
        ASSERT_TRUE(stream.Seek(4, SEEK_SET));
        // From offset 4 only 10 bytes remain, so a single 14-byte item cannot be read. The
        // position is set again before the next read, so no check depends on where this read left
        // it.
        EXPECT_EQ(stream.Read(buffer, 14, 1), 0u) << "10 bytes left: no whole item of 14";
        ASSERT_TRUE(stream.Seek(4, SEEK_SET));
        // Fourteen one-byte items from offset 4 yield the 10 that exist, bytes 4 to 13. Reaching
        // the end then makes GetChar return -1 and Eof true, while Error stays 0.
        EXPECT_EQ(stream.Read(buffer, 1, 14), 10u);
        EXPECT_EQ(buffer[0], 4);
        EXPECT_EQ(buffer[9], 13);
        EXPECT_EQ(stream.GetChar(), -1);
        EXPECT_TRUE(stream.Eof());
        EXPECT_EQ(stream.Error(), 0);
    }
    std::fclose(f);
}

TEST(CodecStreamTest, SizeKeepsThePositionAndSeekOrigins)
{
    TempFile file(100);
    FILE* f = std::fopen(file.path(), "rb");
    ASSERT_NE(f, nullptr);
    {
        CFileImageStream stream(f);
        ASSERT_TRUE(stream.Seek(30, SEEK_SET));
        // Size reports 100 and Tell still reports 30 afterwards, so measuring the size does not
        // disturb the position. Then SEEK_CUR by 5 reads byte 35, and SEEK_END by -1 reads the
        // last byte, 99.
        EXPECT_EQ(stream.Size(), 100);
        EXPECT_EQ(stream.Tell(), 30);
        ASSERT_TRUE(stream.Seek(5, SEEK_CUR));
        EXPECT_EQ(stream.GetChar(), 35);
        ASSERT_TRUE(stream.Seek(-1, SEEK_END));
        EXPECT_EQ(stream.GetChar(), 99);
    }
    std::fclose(f);
}

TEST(CodecStreamTest, CallersFileStaysOpen)
{
    TempFile file(0);
    // "w+b" opens an empty file for both writing and reading back.
    FILE* f = std::fopen(file.path(), "w+b");
    ASSERT_NE(f, nullptr);
    {
        CFileImageStream stream(f);
        EXPECT_TRUE(stream.PutChar(0xAB));
        const unsigned char more[3] = {1, 2, 3};
        EXPECT_EQ(stream.Write(more, 1, 3), 3u);
        EXPECT_TRUE(stream.Flush());
        // Close succeeds, yet the FILE stays open, as the reads and the fclose returning 0 below
        // show.
        EXPECT_TRUE(stream.Close()) << "not its file to close";
    }
    // Still open after the stream is gone: the caller reads back what went through it and closes it.
    ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(f), 0xAB);
    EXPECT_EQ(std::fgetc(f), 1);
    EXPECT_EQ(std::fclose(f), 0);
}

TEST(CodecStreamTest, NullFileReportsFailure)
{
    // With no file, Size, GetChar and Error give -1 and Eof is true. Tell gives 0, and Close still
    // returns true.
    CFileImageStream stream(nullptr);
    unsigned char buffer[4];
    EXPECT_EQ(stream.Size(), -1);
    EXPECT_EQ(stream.GetChar(), -1);
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(stream.Error(), -1);
    EXPECT_FALSE(stream.Seek(0, SEEK_SET));
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.Read(buffer, 1, 4), 0u);
    EXPECT_EQ(stream.Write(buffer, 1, 4), 0u);
    EXPECT_FALSE(stream.PutChar(1));
    EXPECT_FALSE(stream.Flush());
    EXPECT_TRUE(stream.Close());
}

// The interface's own PutChar writes one byte through Write.
class WriteRecorder : public CImageStream {
public:
    bool Close() override { return true; }
    uint32_t Read(void*, uint32_t, uint32_t) override { return 0; }
    // Records the first byte and reports one item only for a single one-byte item while `accept`
    // is set. PutChar's result therefore shows how it maps Write's count.
    uint32_t Write(const void* buffer, uint32_t itemSize, uint32_t itemCount) override
    {
        last = *static_cast<const uint8_t*>(buffer);
        return accept && itemSize == 1 && itemCount == 1 ? 1 : 0;
    }
    bool Seek(int32_t, int) override { return false; }
    int32_t Tell() override { return 0; }
    int32_t Size() override { return 0; }
    bool Flush() override { return true; }
    bool Eof() override { return true; }
    int32_t Error() override { return 0; }
    int32_t GetChar() override { return -1; }

    // Set to false to make Write report 0 items.
    bool accept = true;
    uint8_t last = 0;
};

TEST(CodecStreamTest, PutCharOfTheInterfaceWritesOneByte)
{
    WriteRecorder stream;
    // PutChar is not overridden here, so these checks exercise the base version. Write reporting 1
    // item gives true, and reporting 0 gives false.
    EXPECT_TRUE(stream.PutChar(0x5A));
    EXPECT_EQ(stream.last, 0x5A);
    stream.accept = false;
    EXPECT_FALSE(stream.PutChar(1));
}

} // namespace
