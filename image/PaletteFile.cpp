#include "image/PaletteFile.h"

#include "image/Helpers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// RIFF palette layout: "RIFF", size, "PAL data", chunk size, version, count, entries, zero.
constexpr uint64_t kRiffCountOffset = 22;
constexpr uint64_t kRiffEntriesOffset = 24;
constexpr uint16_t kRiffPaletteVersion = 0x0300;

// Own layout: "C", 16-bit count, 47 zero bytes, colours.
constexpr uint64_t kOwnCountOffset = 1;
constexpr uint64_t kOwnColorsOffset = 50;
constexpr size_t kOwnPaddingSize = 47;

constexpr uint64_t kJascTextOffset = 4;

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { reset(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : handle_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE release()
    {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (valid())
            CloseHandle(handle_);
        handle_ = handle;
    }
    // Closing can report a late write failure, so writers ask for it.
    bool Close()
    {
        const bool closed = !valid() || CloseHandle(handle_) != FALSE;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// Deletes a temporary file unless it was moved into place.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
    ~TempFileGuard()
    {
        if (!path_.empty())
            DeleteFileA(path_.c_str());
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    void Keep() { path_.clear(); }

private:
    std::string path_;
};

enum class ReadResult { Ok, Failed, Short };

// A palette file open for reading with the size it had when opened; every read says whether the
// bytes were all there.
struct PaletteSource {
    HANDLE file;
    uint64_t size;

    ReadResult ReadAt(uint64_t offset, void* buffer, size_t length) const
    {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
            return ReadResult::Failed;
        auto* bytes = static_cast<BYTE*>(buffer);
        size_t done = 0;
        while (done < length) {
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(length - done, 0x10000000));
            DWORD got = 0;
            if (!ReadFile(file, bytes + done, chunk, &got, nullptr))
                return ReadResult::Failed;
            if (got == 0)
                return ReadResult::Short;
            done += got;
        }
        return ReadResult::Ok;
    }

    // Whether `count` entries of `entrySize` bytes from `offset` lie inside the file (no entries
    // always do).
    bool Holds(uint64_t offset, uint64_t count, uint64_t entrySize) const
    {
        return count == 0 || (offset <= size && count * entrySize <= size - offset);
    }
};

uint16_t LoadU16(const BYTE* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t LoadU32(const BYTE* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void StoreText(std::vector<BYTE>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}

void StoreU16(std::vector<BYTE>& out, uint16_t value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void StoreU32(std::vector<BYTE>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<BYTE>(value >> shift));
}

// Reads the 16-bit count at `countOffset`; a count the file cannot hold is refused before anything
// is allocated for it.
int ReadEntryBlock(const PaletteSource& source, uint64_t countOffset, uint64_t entriesOffset,
                   std::vector<BYTE>& entries, size_t& count)
{
    BYTE countBytes[2];
    switch (source.ReadAt(countOffset, countBytes, sizeof countBytes)) {
    case ReadResult::Failed:
        return PaletteReadError;
    case ReadResult::Short:
        return PaletteCorrupted;
    case ReadResult::Ok:
        break;
    }
    count = LoadU16(countBytes);
    if (!source.Holds(entriesOffset, count, 4))
        return PaletteReadError;
    entries.resize(count * 4);
    if (source.ReadAt(entriesOffset, entries.data(), entries.size()) != ReadResult::Ok)
        return PaletteReadError;
    return PaletteOk;
}

int ReadRiffPalette(const PaletteSource& source, ColorList& colors)
{
    std::vector<BYTE> entries;
    size_t count = 0;
    const int code = ReadEntryBlock(source, kRiffCountOffset, kRiffEntriesOffset, entries, count);
    if (code != PaletteOk)
        return code;
    // Entries are red, green, blue, flags; the flags byte would turn a COLORREF into a palette index.
    ColorList read(count);
    for (size_t i = 0; i < count; ++i) {
        const BYTE* entry = &entries[i * 4];
        read[i] = RGB(entry[0], entry[1], entry[2]);
    }
    colors.swap(read);
    return PaletteOk;
}

int ReadOwnPalette(const PaletteSource& source, ColorList& colors)
{
    std::vector<BYTE> entries;
    size_t count = 0;
    const int code = ReadEntryBlock(source, kOwnCountOffset, kOwnColorsOffset, entries, count);
    if (code != PaletteOk)
        return code;
    ColorList read(count);
    for (size_t i = 0; i < count; ++i)
        read[i] = LoadU32(&entries[i * 4]);
    colors.swap(read);
    return PaletteOk;
}

// Cuts JASC text into the header lines and the colour numbers, never past the bytes read.
class JascTokens {
public:
    explicit JascTokens(const std::vector<char>& text) : text_(text) {}

    bool NextLine(std::string& line)
    {
        if (pos_ >= text_.size())
            return false;
        size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n')
            ++end;
        line.assign(text_.data() + pos_, end - pos_);
        pos_ = end < text_.size() ? end + 1 : end;
        return true;
    }

    // Numbers are separated by blanks and line feeds; a carriage return or tab counts as a blank
    // so "0 \r\n" ends a line instead of yielding an extra number.
    bool NextNumber(std::string& token)
    {
        while (pos_ < text_.size() && IsSeparator(text_[pos_]))
            ++pos_;
        if (pos_ >= text_.size())
            return false;
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsSeparator(text_[pos_]))
            ++pos_;
        token.assign(text_.data() + start, pos_ - start);
        return true;
    }

private:
    static bool IsSeparator(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    const std::vector<char>& text_;
    size_t pos_ = 0;
};

int ReadJascPalette(const PaletteSource& source, ColorList& colors)
{
    const uint64_t textSize = source.size > kJascTextOffset ? source.size - kJascTextOffset : 0;
    if (textSize > std::vector<char>().max_size())
        return PaletteNoMemory;
    std::vector<char> text(static_cast<size_t>(textSize));
    switch (source.ReadAt(kJascTextOffset, text.data(), text.size())) {
    case ReadResult::Failed:
        return PaletteReadError;
    case ReadResult::Short:
        return PaletteCorrupted;
    case ReadResult::Ok:
        break;
    }

    // From here on a malformed text leaves the list empty.
    colors.clear();
    JascTokens tokens(text);
    std::string signatureRest, version, countLine;
    if (!tokens.NextLine(signatureRest) || !tokens.NextLine(version) || !tokens.NextLine(countLine))
        return PaletteCorrupted;
    const int count = StringToInt(countLine);
    if (count < 0)
        return PaletteCorrupted;

    ColorList read;
    std::string token;
    for (int i = 0; i < count; ++i) {
        int channel[3];
        for (int& value : channel) {
            if (!tokens.NextNumber(token))
                return PaletteCorrupted;
            value = StringToInt(token) & 0xFF;
        }
        read.push_back(RGB(channel[0], channel[1], channel[2]));
    }
    colors.swap(read);
    return PaletteOk;
}

// Readers chosen by the first bytes of the file.
struct PaletteReader {
    const char* signature;
    size_t length;
    int (*read)(const PaletteSource&, ColorList&);
};

const PaletteReader kPaletteReaders[] = {
    {"RIFF", 4, ReadRiffPalette},
    {"JASC", 4, ReadJascPalette},
    {"C", 1, ReadOwnPalette},
};

constexpr size_t kSignatureSize = 4;

int CheckPaletteExtension(const char* path)
{
    const std::string extension = GetFileExtension(path, true);
    if (extension.empty())
        return PaletteNoExtension;
    if (extension != "PAL")
        return PaletteWrongExtension;
    return PaletteOk;
}

bool WriteAll(HANDLE file, const std::vector<BYTE>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 0x10000000));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

int WriteNewFile(const char* path, const std::vector<BYTE>& bytes)
{
    FileHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.valid())
        return PaletteCannotOpen;
    if (!WriteAll(file.get(), bytes) || !FlushFileBuffers(file.get()) || !file.Close())
        return PaletteWriteError;
    return PaletteOk;
}

// The folder a temporary file beside `path` goes into.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos)
        return path.substr(0, slash + 1);
    // "C:name.pal" lies in the current folder of drive C.
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2) + ".";
    return ".";
}

// Writes the bytes to a temporary file beside `path` and moves it over the target only once it is
// complete, so a failed save keeps the previous file. Where no file can be made beside it (a folder
// that grants rights on the file alone) the target is written in place.
int WriteReplacing(const char* path, const std::vector<BYTE>& bytes)
{
    const std::string folder = FolderOf(path);
    char tempPath[MAX_PATH];
    if (!GetTempFileNameA(folder.c_str(), "pal", 0, tempPath))
        return WriteNewFile(path, bytes);
    TempFileGuard guard(tempPath);
    const int code = WriteNewFile(tempPath, bytes);
    if (code != PaletteOk)
        return code;
    if (!MoveFileExA(tempPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return PaletteCannotOpen;
    guard.Keep();
    return PaletteOk;
}

void SetCount(size_t* out, size_t value)
{
    if (out)
        *out = value;
}

} // namespace

int ReadPaletteFile(const char* path, ColorList* colors)
{
    if (!colors)
        return PaletteNoMemory;
    try {
        const int extensionCode = CheckPaletteExtension(path);
        if (extensionCode != PaletteOk)
            return extensionCode;

        FileHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (!file.valid())
            return PaletteCannotOpen;
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0)
            return PaletteSizeError;
        const PaletteSource source{file.get(), static_cast<uint64_t>(size.QuadPart)};

        char signature[kSignatureSize];
        switch (source.ReadAt(0, signature, sizeof signature)) {
        case ReadResult::Failed:
            return PaletteReadError;
        case ReadResult::Short:
            return PaletteCorrupted;
        case ReadResult::Ok:
            break;
        }
        for (const PaletteReader& reader : kPaletteReaders) {
            if (std::memcmp(signature, reader.signature, reader.length) == 0)
                return reader.read(source, *colors);
        }
        return PaletteUnsupported;
    } catch (const std::bad_alloc&) {
        return PaletteNoMemory;
    }
}

int WriteRiffPaletteFile(const char* path, const ColorList* colors, size_t* colorsWritten)
{
    SetCount(colorsWritten, 0);
    if (!colors)
        return PaletteNoMemory;
    try {
        const int extensionCode = CheckPaletteExtension(path);
        if (extensionCode != PaletteOk)
            return extensionCode;

        const size_t count = std::min(colors->size(), kMaxRiffPaletteColors);
        const uint32_t entriesSize = static_cast<uint32_t>(count * 4);
        std::vector<BYTE> bytes;
        bytes.reserve(kRiffEntriesOffset + entriesSize + 4);
        StoreText(bytes, "RIFF");
        StoreU32(bytes, entriesSize + 20);
        StoreText(bytes, "PAL data");
        StoreU32(bytes, entriesSize + 8);
        StoreU16(bytes, kRiffPaletteVersion);
        StoreU16(bytes, static_cast<uint16_t>(count));
        for (size_t i = 0; i < count; ++i)
            StoreU32(bytes, (*colors)[i]);
        StoreU32(bytes, 0);

        const int code = WriteReplacing(path, bytes);
        if (code == PaletteOk)
            SetCount(colorsWritten, count);
        return code;
    } catch (const std::bad_alloc&) {
        return PaletteNoMemory;
    }
}

int WriteBinaryPaletteFile(const char* path, const ColorList* colors, size_t* colorsWritten)
{
    SetCount(colorsWritten, 0);
    if (!colors)
        return PaletteNoMemory;
    try {
        const int extensionCode = CheckPaletteExtension(path);
        if (extensionCode != PaletteOk)
            return extensionCode;
        // The 16-bit count cannot name a longer list; writing part of it would lose colours silently.
        if (colors->size() > kMaxOwnPaletteColors)
            return PaletteUnsupported;

        std::vector<BYTE> bytes;
        bytes.reserve(kOwnColorsOffset + colors->size() * 4);
        StoreText(bytes, "C");
        StoreU16(bytes, static_cast<uint16_t>(colors->size()));
        bytes.insert(bytes.end(), kOwnPaddingSize, 0);
        for (COLORREF color : *colors)
            StoreU32(bytes, color);

        const int code = WriteReplacing(path, bytes);
        if (code == PaletteOk)
            SetCount(colorsWritten, colors->size());
        return code;
    } catch (const std::bad_alloc&) {
        return PaletteNoMemory;
    }
}

int WritePaletteFile(const char* path, const ColorList* colors, int fileType, size_t* colorsWritten)
{
    struct PaletteWriter {
        int fileType;
        int (*write)(const char*, const ColorList*, size_t*);
    };
    static const PaletteWriter kWriters[] = {
        {PaletteFileRiff, WriteRiffPaletteFile},
        {PaletteFileJasc, nullptr},
        {PaletteFileOwn, WriteBinaryPaletteFile},
    };

    SetCount(colorsWritten, 0);
    for (const PaletteWriter& writer : kWriters) {
        if (writer.fileType == fileType && writer.write)
            return writer.write(path, colors, colorsWritten);
    }
    return PaletteUnsupported;
}
