/*
 * Implements an in-memory CImageStream, plus the CCodecImage entry points that decode from a
 * memory block or a module resource. The stream keeps a data length, a capacity and a signed
 * read/write position. Write grows the block through Reserve and never shrinks it, while Read,
 * GetChar and Eof stop at the data length. Whether Close frees the block depends on m_freeOnClose:
 * it becomes true once the stream allocates a block of its own, and false when GetBuffer detaches
 * the block. DecodeMemory wraps the bytes in a stream on the stack and hands it to DecodeStream,
 * so that stream lives only for the call; LoadFromResource goes through DecodeMemory.
 */
#include "codec/CodecMemoryStream.h"

#include "codec/CodecImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr uint64_t kGrowStep = 4096;
// Positions are signed 32-bit, so no block grows past their range.
constexpr uint64_t kLargestBlock = std::numeric_limits<int32_t>::max();

} // namespace

// A caller's block starts with its size as both data length and capacity. Reads therefore see all
// of it. Writes that stay within that size overwrite the caller's bytes in place, and the first
// write past it makes Reserve copy the data into a block the stream owns.
CMemoryImageStream::CMemoryImageStream(uint8_t* buffer, uint32_t size)
    : m_buffer(buffer), m_size(size), m_freeOnClose(buffer == nullptr), m_position(0), m_capacity(size)
{
}

CMemoryImageStream::~CMemoryImageStream()
{
    // Frees only a block the stream owns; a caller's block or a detached one is left alone.
    Close();
}

bool CMemoryImageStream::Close()
{
    if (m_buffer && m_freeOnClose) {
        std::free(m_buffer);
        m_buffer = nullptr;
        m_size = 0;
        m_capacity = 0;
    }
    return true;
}

bool CMemoryImageStream::Open()
{
    if (m_buffer)
        return false;
    m_position = 0;
    m_size = 0;
    m_capacity = 0;
    // One byte so that the allocation gives a pointer; the capacity stays 0.
    m_buffer = static_cast<uint8_t*>(std::malloc(1));
    m_freeOnClose = true;
    return m_buffer != nullptr;
}

uint8_t* CMemoryImageStream::GetBuffer(bool detach)
{
    // Giving a caller's block back to the stream would make the stream free memory that is not its own.
    m_freeOnClose = m_freeOnClose && !detach;
    return m_buffer;
}

bool CMemoryImageStream::Reserve(uint64_t needed)
{
    if (needed <= m_capacity)
        return true;
    if (needed > kLargestBlock)
        return false;
    // Rounds up to the next multiple of kGrowStep: needed 5000 gives (5000 + 4095) / 4096 * 4096 =
    // 8192. The min keeps the rounded value within kLargestBlock when needed lies just below it.
    const uint64_t capacity = std::min(kLargestBlock, (needed + kGrowStep - 1) / kGrowStep * kGrowStep);
    uint8_t* grown;
    // An owned block is resized with realloc, which leaves the old block in place on failure, so
    // the early return below keeps the stream usable with its old data.
    if (m_freeOnClose) {
        grown = static_cast<uint8_t*>(std::realloc(m_buffer, static_cast<size_t>(capacity)));
    } else {
        grown = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
        // Only the m_size bytes of data are carried over. The caller's block itself is untouched,
        // and from here on the stream owns and frees the copy.
        if (grown && m_buffer)
            std::memcpy(grown, m_buffer, m_size);
    }
    if (!grown)
        return false;
    m_buffer = grown;
    m_capacity = static_cast<uint32_t>(capacity);
    m_freeOnClose = true;
    return true;
}

uint32_t CMemoryImageStream::Read(void* buffer, uint32_t itemSize, uint32_t itemCount)
{
    // A position past the data, which Seek allows, reads nothing.
    if (!m_buffer || !buffer || m_position < 0 || static_cast<uint32_t>(m_position) > m_size)
        return 0;
    const uint64_t wanted = uint64_t{itemSize} * itemCount;
    if (wanted == 0)
        return 0;
    // Copies bytes even when they end partway through an item. Example: position 10, size 20,
    // itemSize 4, itemCount 3 asks for 12 bytes, copies 10, moves to 20 and returns 2, so the
    // bytes of the partial item are consumed.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(wanted, m_size - static_cast<uint32_t>(m_position)));
    std::memcpy(buffer, m_buffer + m_position, n);
    m_position += static_cast<int32_t>(n);
    return n / itemSize;
}

uint32_t CMemoryImageStream::Write(const void* buffer, uint32_t itemSize, uint32_t itemCount)
{
    if (!m_buffer || !buffer)
        return 0;
    const uint64_t n = uint64_t{itemSize} * itemCount;
    if (n == 0)
        return 0;
    // end is computed in 64 bits so that position plus length cannot wrap; Reserve rejects
    // anything above kLargestBlock.
    const uint64_t end = static_cast<uint64_t>(m_position) + n;
    if (!Reserve(end))
        return 0;
    // Bytes between the end of the data and a position sought beyond it.
    if (static_cast<uint32_t>(m_position) > m_size)
        std::memset(m_buffer + m_size, 0, static_cast<uint32_t>(m_position) - m_size);
    std::memcpy(m_buffer + m_position, buffer, static_cast<size_t>(n));
    m_position = static_cast<int32_t>(end);
    m_size = std::max(m_size, static_cast<uint32_t>(end));
    // Reports every item as written, because Reserve guaranteed room for all n bytes.
    return itemCount;
}

bool CMemoryImageStream::Seek(int32_t offset, int origin)
{
    if (!m_buffer)
        return false;
    int64_t base;
    if (origin == SEEK_SET)
        base = 0;
    else if (origin == SEEK_CUR)
        base = m_position;
    else if (origin == SEEK_END)
        base = m_size;
    else
        return false;
    // The offset is added in 64 bits. For example, SEEK_END with offset -4 on 100 bytes gives 96.
    // Positions past the data are accepted; only negative values and values outside the int32
    // range fail.
    const int64_t target = base + offset;
    if (target < 0 || target > std::numeric_limits<int32_t>::max())
        return false;
    m_position = static_cast<int32_t>(target);
    return true;
}

int32_t CMemoryImageStream::Tell()
{
    return m_buffer ? m_position : -1;
}

int32_t CMemoryImageStream::Size()
{
    return m_buffer ? static_cast<int32_t>(std::min<uint32_t>(m_size, std::numeric_limits<int32_t>::max())) : -1;
}

bool CMemoryImageStream::Flush()
{
    return m_buffer != nullptr;
}

bool CMemoryImageStream::Eof()
{
    // Positions left past the data by Seek also count as the end.
    return !m_buffer || static_cast<uint32_t>(m_position) >= m_size;
}

int32_t CMemoryImageStream::Error()
{
    if (!m_buffer)
        return -1;
    // A position beyond the data reports 1 until a write there fills the gap.
    return static_cast<uint32_t>(m_position) > m_size ? 1 : 0;
}

bool CMemoryImageStream::PutChar(uint8_t byte)
{
    return Write(&byte, 1, 1) == 1;
}

int32_t CMemoryImageStream::GetChar()
{
    if (Eof())
        return -1;
    // Eof has ensured that the position is below m_size, so the index lies inside the data.
    return m_buffer[m_position++];
}

bool CloseImageStream(CImageStream* stream)
{
    return stream ? stream->Close() : false;
}

CCodecImage::CCodecImage(const BYTE* bytes, uint32_t size, uint32_t formatId)
{
    InitMembers(formatId);
    DecodeMemory(bytes, size, formatId);
}

bool CCodecImage::DecodeMemory(const BYTE* bytes, uint32_t size, uint32_t formatId)
{
    // The stream only reads the caller's block.
    CMemoryImageStream stream(const_cast<BYTE*>(bytes), size);
    return DecodeStream(&stream, formatId);
}

bool CCodecImage::LoadFromResource(HRSRC resource, uint32_t formatId, HMODULE module)
{
    // The size is taken before loading; both calls fail cleanly when resource is null, which
    // reaches the error branch below.
    const DWORD size = resource ? SizeofResource(module, resource) : 0;
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    if (!loaded) {
        SetLastErrorText("Unable to load resource!");
        return false;
    }
    // The stream that DecodeMemory builds on these locked bytes only reads them.
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(loaded));
    if (!bytes)
        return false;
    return DecodeMemory(bytes, size, formatId);
}
