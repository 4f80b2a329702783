/*
 * Wraps Win32 file calls for reading a file and for writing one through a temporary file. The
 * reading helpers open, size, read exactly and seek, returning 0 or true on success and an integer
 * code or false otherwise. CSafeFileWriter is used as Open, then any number of Write calls, then
 * Commit. Open checks the target and creates a uniquely named temporary beside it, Write appends
 * to that temporary, and Commit flushes it, moves it over the target and restores the old file's
 * attributes. Discard, also run by the destructor, closes and deletes the temporary, so an
 * uncommitted writer leaves the target as it was.
 */
#include "image/FileIo.h"

int OpenFileForRead(const std::string& path, CFileHandle* file) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION ? 15 : 3;
    file->reset(h);
    return 0;
}

bool QueryFileSize(const CFileHandle& file, uint32_t* size) {
    LARGE_INTEGER li;
    // Negative sizes and sizes above 2^31 - 1 bytes are rejected, so the value fits the uint32_t
    // used by the read and seek calls.
    if (!GetFileSizeEx(file.get(), &li) || li.QuadPart < 0 || li.QuadPart > 0x7FFFFFFF)
        return false;
    *size = static_cast<uint32_t>(li.QuadPart);
    return true;
}

int ReadExact(const CFileHandle& file, void* buffer, uint32_t size) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, size, &got, nullptr))
        return 4;
    // 4 when ReadFile fails, and 8 when it succeeds with fewer bytes, as at end of file.
    return got == size ? 0 : 8;
}

bool SeekTo(const CFileHandle& file, uint32_t offset) {
    LARGE_INTEGER li;
    li.QuadPart = offset;
    return SetFilePointerEx(file.get(), li, nullptr, FILE_BEGIN) != 0;
}

CSafeFileWriter::~CSafeFileWriter() { Discard(); }

int CSafeFileWriter::Open(const std::string& path) {
    Discard();
    // Refuse at once when the target cannot be written or somebody holding it open forbids that; the target
    // itself stays untouched. Readers that share write and delete access do not stand in the way.
    m_attributes = INVALID_FILE_ATTRIBUTES;
    HANDLE probe = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        // Stored attributes mark the target as existing; INVALID_FILE_ATTRIBUTES makes Commit move
        // the temporary instead of replacing.
        m_attributes = GetFileAttributesA(path.c_str());
    } else {
        const DWORD err = GetLastError();
        if (err == ERROR_SHARING_VIOLATION)
            return 15;
        // A missing target is accepted; any other error refuses with 3.
        if (err != ERROR_FILE_NOT_FOUND)
            return 3;
    }
    m_path = path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is path + ".~" + process id + "_" + attempt. CREATE_NEW with no sharing fails
        // on a taken name, and only that failure moves on to the next number, up to 100.
        m_tempPath = path + ".~" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(attempt);
        HANDLE h = CreateFileA(m_tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_file.reset(h);
            return 0;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    m_tempPath.clear();
    return 3;
}

int CSafeFileWriter::Write(const void* data, uint32_t size) {
    if (!m_file.valid())
        return 5;
    DWORD written = 0;
    // Zero bytes succeed without a call; a failed or short write gives 5.
    if (size == 0)
        return 0;
    if (!WriteFile(m_file.get(), data, size, &written, nullptr) || written != size)
        return 5;
    return 0;
}

int CSafeFileWriter::Commit() {
    if (!m_file.valid())
        return 5;
    // The handle is closed whether or not the flush worked; a failed flush deletes the temporary
    // and leaves the target untouched.
    const bool flushed = FlushFileBuffers(m_file.get()) != 0;
    m_file.reset();
    if (!flushed) {
        Discard();
        return 5;
    }
    if (m_attributes == INVALID_FILE_ATTRIBUTES) {
        // Without a replace flag the move fails if a file appeared at the path since Open; the
        // temporary is then deleted.
        if (!MoveFileExA(m_tempPath.c_str(), m_path.c_str(), 0)) {
            Discard();
            return 5;
        }
        m_tempPath.clear();
        return 0;
    }
    // The old file goes to a backup name first, so that no failure can leave the user without it.
    const std::string backup = m_tempPath + "b";
    if (!ReplaceFileA(m_path.c_str(), m_tempPath.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            MoveFileExA(backup.c_str(), m_path.c_str(), 0); // the old file back under its name
        Discard();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                       error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_USER_MAPPED_FILE
                   ? 15
                   : 5;
    }
    // The name is cleared so that Discard will not delete what is now the target; the backup is
    // then removed.
    m_tempPath.clear();
    DeleteFileA(backup.c_str());
    // Not every system carries the attributes over; the old file's own are the user's choice.
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD now = GetFileAttributesA(m_path.c_str());
    // Only the five kept bits are compared and copied from the old file; the new file's other bits
    // stay.
    if (now != INVALID_FILE_ATTRIBUTES && (now & kept) != (m_attributes & kept))
        SetFileAttributesA(m_path.c_str(), (now & ~kept) | (m_attributes & kept));
    return 0;
}

void CSafeFileWriter::Discard() {
    m_file.reset();
    if (!m_tempPath.empty()) {
        DeleteFileA(m_tempPath.c_str());
        m_tempPath.clear();
    }
}
