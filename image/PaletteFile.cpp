#include "image/PaletteFile.h"

#include "image/FileIo.h"
#include "image/Helpers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// RIFF palette layout: "RIFF", size, "PAL data", chunk size, version, count, entries, zero.
constexpr uint32_t kRiffCountOffset = 22;
constexpr uint32_t kRiffEntriesOffset = 24;
constexpr uint16_t kRiffPaletteVersion = 0x0300;

// Own layout: "C", 16-bit count, 47 zero bytes, colours.
constexpr uint32_t kOwnCountOffset = 1;
constexpr uint32_t kOwnColorsOffset = 50;
constexpr size_t kOwnPaddingSize = 47;

constexpr uint32_t kJascTextOffset = 4;

// A palette file open for reading with the size it had when opened.
struct PaletteSource {
    const CFileHandle& file;
    uint32_t size;
    bool emptyAllowed = false; // a file of no colours gives an empty list instead of PaletteCorrupted

    // 0, PaletteReadError when the read fails, `shortCode` when fewer bytes are there.
    int ReadAt(uint32_t offset, void* buffer, uint32_t length, int shortCode) const
    {
        if (length == 0)
            return PaletteOk;
        if (!SeekTo(file, offset))
            return PaletteReadError;
        switch (ReadExact(file, buffer, length)) {
        case 0:
            return PaletteOk;
        case 8:
            return shortCode;
        default:
            return PaletteReadError;
        }
    }
};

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

// Reads the 16-bit count at `countOffset` and that many 4-byte entries from `entriesOffset`; a count
// the file cannot hold is refused before anything is allocated for it. A palette without colours is
// refused too, unless the caller takes it: a palette would be padded with black and every pixel mapped to it.
int ReadEntryBlock(const PaletteSource& source, uint32_t countOffset, uint32_t entriesOffset,
                   std::vector<BYTE>& entries, size_t& count)
{
    BYTE countBytes[2];
    if (int code = source.ReadAt(countOffset, countBytes, sizeof countBytes, PaletteCorrupted))
        return code;
    count = GetU16(countBytes);
    if (count == 0 && !source.emptyAllowed)
        return PaletteCorrupted;
    if (entriesOffset > source.size || count * 4 > source.size - entriesOffset)
        return PaletteReadError;
    entries.resize(count * 4);
    return source.ReadAt(entriesOffset, entries.data(), static_cast<uint32_t>(entries.size()), PaletteReadError);
}

int ReadRiffPalette(const PaletteSource& source, ColorList& colors)
{
    std::vector<BYTE> entries;
    size_t count = 0;
    if (int code = ReadEntryBlock(source, kRiffCountOffset, kRiffEntriesOffset, entries, count))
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
    if (int code = ReadEntryBlock(source, kOwnCountOffset, kOwnColorsOffset, entries, count))
        return code;
    ColorList read(count);
    for (size_t i = 0; i < count; ++i)
        read[i] = GetU32(&entries[i * 4]);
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
    std::vector<char> text(source.size > kJascTextOffset ? source.size - kJascTextOffset : 0);
    if (int code = source.ReadAt(kJascTextOffset, text.data(), static_cast<uint32_t>(text.size()), PaletteCorrupted))
        return code;

    JascTokens tokens(text);
    std::string signatureRest, version, countLine;
    const bool header = tokens.NextLine(signatureRest) && tokens.NextLine(version) && tokens.NextLine(countLine);
    const int count = header ? StringToInt(countLine) : -1;
    // No colours: refused as the binary formats refuse it, with the list as it was.
    if (count == 0 && !source.emptyAllowed)
        return PaletteCorrupted;
    // From here on a malformed text leaves the list empty.
    colors.clear();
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

// Writes the file beside the target and moves it over the target once complete, so that a failed save
// keeps the previous file.
int WriteWholeFile(const char* path, const std::vector<BYTE>& bytes)
{
    CSafeFileWriter writer;
    if (writer.Open(path) != 0)
        return PaletteCannotOpen;
    if (writer.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0 || writer.Commit() != 0)
        return PaletteWriteError;
    return PaletteOk;
}

// Opens an existing palette file for reading and takes its size.
int OpenForReading(const char* path, DWORD share, CFileHandle& file, uint32_t& size)
{
    file.reset(CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return PaletteCannotOpen;
    return QueryFileSize(file, &size) ? PaletteOk : PaletteSizeError;
}

void SetCount(size_t* out, size_t value)
{
    if (out)
        *out = value;
}

} // namespace

int ReadPaletteFile(const char* path, ColorList* colors, bool emptyAllowed)
{
    if (!colors)
        return PaletteNoMemory;
    try {
        const int extensionCode = CheckPaletteExtension(path);
        if (extensionCode != PaletteOk)
            return extensionCode;

        CFileHandle file;
        uint32_t size = 0;
        if (int code = OpenForReading(path, 0, file, size))
            return code;
        const PaletteSource source{file, size, emptyAllowed};

        char signature[kSignatureSize];
        if (int code = source.ReadAt(0, signature, sizeof signature, PaletteCorrupted))
            return code;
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

        const int code = WriteWholeFile(path, bytes);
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
    const int extensionCode = CheckPaletteExtension(path);
    if (extensionCode != PaletteOk)
        return extensionCode;
    const int code = WriteOwnPaletteFile(path, colors);
    if (code == PaletteOk)
        SetCount(colorsWritten, colors->size());
    return code;
}

int WriteOwnPaletteFile(const char* path, const ColorList* colors)
{
    if (!colors)
        return PaletteNoMemory;
    try {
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
        return WriteWholeFile(path, bytes);
    } catch (const std::bad_alloc&) {
        return PaletteNoMemory;
    }
}

int ReadOwnPaletteFile(const char* path, ColorList* colors)
{
    if (!colors || !path)
        return PaletteNoMemory;
    try {
        CFileHandle file;
        uint32_t size = 0;
        if (int code = OpenForReading(path, FILE_SHARE_READ, file, size))
            return code;
        const PaletteSource source{file, size};
        char first = 0;
        if (int code = source.ReadAt(0, &first, 1, PaletteCorrupted))
            return code;
        if (first != 'C')
            return PaletteUnsupported;
        return ReadOwnPalette(source, *colors);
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
