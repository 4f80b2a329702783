// Helpers shared by the codec tests: a stream over bytes in memory, fixture loading, heap accounting.
#pragma once

#include "codec/CodecStream.h"

#include "tests/codec/MallocCount.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace codec_test {

using Bytes = std::vector<uint8_t>;

// Read-only stream over a byte vector; counts the bytes handed out so tests can see reads stay bounded.
class MemoryStream : public CImageStream {
public:
    explicit MemoryStream(Bytes data) : m_data(std::move(data)) {}

    bool Close() override { return true; }
    uint32_t Read(void* buffer, uint32_t itemSize, uint32_t itemCount) override
    {
        if (itemSize == 0 || itemCount == 0)
            return 0;
        const size_t left = m_data.size() - m_pos;
        const uint64_t want = uint64_t(itemSize) * itemCount;
        const size_t items = static_cast<size_t>(std::min<uint64_t>(want, left) / itemSize);
        const size_t bytes = items * itemSize;
        if (bytes)
            std::memcpy(buffer, m_data.data() + m_pos, bytes);
        m_pos += bytes;
        if (items < itemCount)
            m_eof = true;
        return static_cast<uint32_t>(items);
    }
    uint32_t Write(const void*, uint32_t, uint32_t) override { return 0; }
    bool Seek(int32_t offset, int origin) override
    {
        int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(m_pos) : int64_t(m_data.size());
        const int64_t target = base + offset;
        if (target < 0 || target > int64_t(m_data.size()))
            return false;
        m_pos = static_cast<size_t>(target);
        m_eof = false;
        return true;
    }
    int32_t Tell() override { return static_cast<int32_t>(m_pos); }
    int32_t Size() override { return static_cast<int32_t>(m_data.size()); }
    bool Flush() override { return true; }
    bool Eof() override { return m_eof; }
    int32_t Error() override { return 0; }
    int32_t GetChar() override
    {
        if (m_pos >= m_data.size()) {
            m_eof = true;
            return -1;
        }
        return m_data[m_pos++];
    }

private:
    Bytes m_data;
    size_t m_pos = 0;
    bool m_eof = false;
};

inline std::string DataPath(const std::string& relative)
{
    return std::string(LUM_TEST_DATA) + "/" + relative;
}

inline Bytes ReadFileBytes(const std::string& path)
{
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Runs work twice and tells whether the second run freed every C runtime block it allocated (the first run
// lets the runtime and the libraries make their one-time blocks). libpng, libjpeg and zlib allocate there.
template <class Work>
bool HeapBalanced(Work work)
{
    work();
    malloc_count::Arm();
    work();
    malloc_count::Disarm();
    return malloc_count::Live() == 0 && !malloc_count::Overflowed();
}

inline void PutBe16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

} // namespace codec_test
