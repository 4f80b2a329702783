// Byte streams the decoders read through, so one decoder serves files, memory blocks and resources.
#pragma once

#include <cstdint>
#include <cstdio>

// Abstract byte stream with the operations of a buffered file.
class CImageStream {
public:
    CImageStream() = default;
    virtual ~CImageStream() = default;
    CImageStream(const CImageStream&) = delete;
    CImageStream& operator=(const CImageStream&) = delete;

    // Releases the underlying object when the stream owns it.
    virtual bool Close() = 0;
    // Reads up to itemSize * itemCount bytes; returns the number of whole items read.
    virtual uint32_t Read(void* buffer, uint32_t itemSize, uint32_t itemCount) = 0;
    // Returns the number of whole items written.
    virtual uint32_t Write(const void* buffer, uint32_t itemSize, uint32_t itemCount) = 0;
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual bool Seek(int32_t offset, int origin) = 0;
    virtual int32_t Tell() = 0;
    // Total length in bytes, -1 when unknown.
    virtual int32_t Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    // 0 when no error occurred.
    virtual int32_t Error() = 0;
    virtual bool PutChar(uint8_t byte);
    // Next byte as 0 to 255, or -1 at the end or on failure.
    virtual int32_t GetChar() = 0;
};

// Stream over a buffered file. A stream built on a caller's handle never closes it; the caller opens and
// closes the file. Built on a null handle, every operation reports failure.
class CFileImageStream : public CImageStream {
public:
    explicit CFileImageStream(FILE* file);
    ~CFileImageStream() override;

    bool Close() override;
    uint32_t Read(void* buffer, uint32_t itemSize, uint32_t itemCount) override;
    uint32_t Write(const void* buffer, uint32_t itemSize, uint32_t itemCount) override;
    bool Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool Eof() override;
    int32_t Error() override;
    bool PutChar(uint8_t byte) override;
    int32_t GetChar() override;

private:
    FILE* m_file;
    bool m_closeOnDestroy;
};
