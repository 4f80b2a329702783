// File access shared by the image readers and writers: an owned handle, exact reads, and a writer that
// replaces the target only once the new file is complete.
#pragma once

#include "image/WinApi.h"

#include <string>

class CFileHandle {
public:
    CFileHandle() = default;
    explicit CFileHandle(HANDLE h) : m_handle(h) {}
    ~CFileHandle() { reset(); }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    CFileHandle(CFileHandle&& other) noexcept : m_handle(other.release()) {}
    CFileHandle& operator=(CFileHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE h = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return h;
    }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = h;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Opens an existing file for reading, sharing read access. Returns 0, 15 (sharing violation) or 3.
int OpenFileForRead(const std::string& path, CFileHandle* file);

// Size of an open file; false when it cannot be read or exceeds 2 GiB (no image file is that large).
bool QueryFileSize(const CFileHandle& file, uint32_t* size);

// Reads exactly `size` bytes. Returns 0, 4 when the read fails, 8 when fewer bytes came.
int ReadExact(const CFileHandle& file, void* buffer, uint32_t size);

bool SeekTo(const CFileHandle& file, uint32_t offset);

// Writes a new file beside the target and replaces the target with it on Commit, keeping the target's
// attributes, so that a failed save never leaves the user without the file they had. Codes: 0, 3 cannot
// open, 5 write error, 15 sharing.
class CSafeFileWriter {
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // What the writer appends to the target's path for the names of its new file and of the old file's
    // backup: ".~", the process id, "_", a try number below 100 and "b". A caller whose path must leave room
    // for them leaves this much.
    static constexpr size_t kTempNameRoom = 2 + 10 + 1 + 2 + 1;

    int Open(const std::string& path);
    // Returns 0 or 5.
    int Write(const void* data, uint32_t size);
    // Closes and replaces the target. Returns 0 or 5.
    int Commit();

private:
    void Discard();

    std::string m_path;
    std::string m_tempPath;
    DWORD m_attributes = INVALID_FILE_ATTRIBUTES; // of the target, when there is one
    CFileHandle m_file;
};

// Little-endian field writers for on-disk records.
inline void PutU16(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
inline void PutU32(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}
inline uint16_t GetU16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
