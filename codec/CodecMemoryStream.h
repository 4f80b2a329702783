// Stream over a block of memory: a caller's block that it reads and never frees, or a block it allocates
// and grows while it is written.
#pragma once

#include "codec/CodecStream.h"

class CMemoryImageStream : public CImageStream {
public:
    // A null buffer gives a stream that owns whatever it allocates later (see Open).
    CMemoryImageStream(uint8_t* buffer, uint32_t size);
    ~CMemoryImageStream() override;

    // Starts an empty block of the stream's own; false when a buffer is already held.
    bool Open();
    // With detach the caller takes over the block (free it with std::free); the stream never frees it then.
    uint8_t* GetBuffer(bool detach);

    bool Close() override;
    uint32_t Read(void* buffer, uint32_t itemSize, uint32_t itemCount) override;
    uint32_t Write(const void* buffer, uint32_t itemSize, uint32_t itemCount) override;
    // The position may lie beyond the end; writing there fills the gap with zeros.
    bool Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool Eof() override;
    int32_t Error() override;
    bool PutChar(uint8_t byte) override;
    int32_t GetChar() override;

    uint32_t GetCapacity() const { return m_capacity; }

private:
    // Room for `needed` bytes, in steps of 4096; a caller's block is copied, never reallocated.
    bool Reserve(uint64_t needed);

    uint8_t* m_buffer;
    uint32_t m_size;
    bool m_freeOnClose;
    int32_t m_position;
    uint32_t m_capacity;
};

// Closes any stream through its Close.
bool CloseImageStream(CImageStream* stream);
