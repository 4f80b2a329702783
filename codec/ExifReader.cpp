/*
 * Walks the marker sections of a JPEG stream up to the start of its scan, keeping the bytes of
 * each section it does not drop in a fixed table and filling an ExifInfo record from the first
 * comment, the frame headers and any APP1 Exif block. ReadJpegSections reads each section and
 * hands comments to ParseComment, frame markers to ParseFrameHeader and Exif blocks to
 * ParseExifBlock. ParseExifBlock walks the TIFF directories through ParseDirectory, and ApplyTag
 * turns each entry into record fields. The byte order is set per Exif block in m_byteOrder and
 * read by Get16u and Get32u, so the header must be parsed before any directory. The thumbnail
 * pointer aims into the kept section data, which is why the destructor clears it on a record the
 * reader does not own.
 */
#include "codec/ExifReader.h"

#include "codec/CodecStream.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>

namespace {

// Bytes per component of the TIFF formats 1 to 12.
const uint32_t kFormatBytes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// Directories nest through subdirectory and next links; deeper chains than this are not followed,
// which keeps a hostile block from exhausting the stack.
const int kMaxDirectoryDepth = 32;

// Caps the bytes of a comment section that ParseComment reads, length bytes included, so at most
// 998 characters reach the 1000-byte comment field.
const uint32_t kMaxComment = 1000;
// Caps the characters copied from the Exif comment tag; with its terminator, CopyText writes at
// most 200 bytes of the comment field.
const uint32_t kMaxExifComment = 199;

// Casting a double outside the int range is undefined, so hostile values are clamped first.
int32_t ToInt(double value)
{
    // NaN compares false with both bounds below, so it is caught first and mapped to 0.
    if (std::isnan(value))
        return 0;
    // A value of 3e9 becomes INT32_MAX instead of an undefined conversion; in-range fractions are
    // truncated toward zero, so -2.7 gives -2.
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Narrows to float, sending values beyond the float range to signed infinity so the conversion
// stays defined; NaN compares false with both bounds and reaches the cast unchanged.
float ToFloat(double value)
{
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(value);
}

// Copies at most maxChars characters, stopping at a zero byte and at the end of the value.
void CopyText(char* dest, uint32_t maxChars, const uint8_t* value, uint32_t byteCount)
{
    // dest must hold maxChars + 1 bytes because the terminator lands at dest[n], with n up to
    // maxChars; for example cameraMake is given 31 and has 32.
    uint32_t n = 0;
    while (n < maxChars && n < byteCount && value[n] != 0) {
        dest[n] = static_cast<char>(value[n]);
        ++n;
    }
    dest[n] = 0;
}

// Maps a TIFF resolution unit code onto inches per unit; other codes leave the value alone.
void SetUnits(float* units, int32_t code)
{
    // Code 3 stores 0.3937 inches per unit, so a resolution of 118 per unit divided by it gives
    // about 300 per inch; codes 1 and 2 both store 1.
    switch (code) {
    case 1:
    case 2: *units = 1.0f; break;
    case 3: *units = 0.3937007874f; break;
    case 4: *units = 0.03937007874f; break;
    case 5: *units = 0.00003937007874f; break;
    default: break;
    }
}

// True for the frame markers whose sections ParseFrameHeader reads; 0xC4, 0xC8 and 0xCC are left
// out of the set, so their sections are kept but not parsed.
bool IsFrameMarker(int marker)
{
    switch (marker) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3:
    case 0xC5: case 0xC6: case 0xC7:
    case 0xC9: case 0xCA: case 0xCB:
    case 0xCD: case 0xCE: case 0xCF:
        return true;
    default:
        return false;
    }
}

} // namespace

// Holds the state shared by the recursive ParseDirectory calls of one Exif block: start and length
// bound every offset, and visited stops a directory that is linked twice from being parsed again.
struct CExifReader::TiffData {
    uint8_t* start = nullptr;
    uint32_t length = 0;
    uint32_t lastReferenced = 0; // end of the furthest value met, as an offset from start
    std::set<uint32_t> visited;
};

CExifReader::CExifReader(ExifInfo* record)
{
    if (record) {
        m_record = record;
    } else {
        m_record = new ExifInfo;
        m_ownsRecord = true;
    }
    // A caller's record is used as given, without zeroing; only a record that the reader allocates
    // is cleared.
    if (m_ownsRecord)
        std::memset(m_record, 0, sizeof(ExifInfo));
}

CExifReader::~CExifReader()
{
    if (m_ownsRecord) {
        delete m_record;
        return;
    }
    // The caller's record survives us; our sections do not.
    const uint8_t* thumb = m_record->thumbnail;
    // Only a thumbnail pointer that lies inside one of this reader's section buffers is cleared; a
    // pointer the caller set elsewhere is left alone.
    if (!thumb)
        return;
    for (int i = 0; i < m_sectionCount; ++i) {
        const uint8_t* begin = m_sections[i].data.get();
        if (begin && thumb >= begin && thumb < begin + m_sections[i].size) {
            m_record->thumbnail = nullptr;
            m_record->thumbnailSize = 0;
            break;
        }
    }
}

void CExifReader::SetError(const char* text)
{
    // strncpy does not terminate a text that fills the buffer, so the last byte is forced to zero;
    // longer texts are cut to 255 characters.
    std::strncpy(m_lastError, text, sizeof(m_lastError) - 1);
    m_lastError[sizeof(m_lastError) - 1] = 0;
}

// Used right after a section is added in order to discard it: the count goes back, and assigning
// an empty Section frees the buffer through its unique_ptr, so the next marker reuses the slot.
void CExifReader::DropLastSection()
{
    --m_sectionCount;
    m_sections[m_sectionCount] = Section();
}

bool CExifReader::ReadJpegSections(CImageStream* stream)
{
    if (!stream)
        return false;
    // Input that does not begin with the bytes 0xFF 0xD8 is refused without setting an error text.
    if (stream->GetChar() != 0xFF || stream->GetChar() != 0xD8)
        return false;

    bool haveComment = false;
    for (;;) {
        // Checked before each section so that the table of kMaxSections entries is never indexed
        // past its end; a dropped section gives its slot back.
        if (m_sectionCount >= kMaxSections) {
            SetError("Too many sections in jpg file");
            return false;
        }

        int marker = 0;
        int padding = 0;
        // Reads past 0xFF bytes, the marker's own prefix included, and takes the first other byte
        // as the marker; if seven reads in a row all give 0xFF, the file is refused.
        for (; padding < 7; ++padding) {
            marker = stream->GetChar();
            if (marker != 0xFF)
                break;
        }
        if (padding == 7) {
            std::fputs("too many padding bytes\n", stdout);
            return false;
        }

        // At the end of the stream both bytes are -1, which lands below 2.
        const int high = stream->GetChar();
        const int low = stream->GetChar();
        // The bytes 0x00 0x10 give 16: the two length bytes plus 14 bytes of payload, which are
        // read below.
        const int length = high * 256 + low;
        if (length < 2) {
            SetError("invalid marker");
            return false;
        }

        // nothrow new returns null instead of throwing, so a failed allocation ends the read with
        // an error text.
        uint8_t* data = new (std::nothrow) uint8_t[length];
        if (!data) {
            SetError("Could not allocate memory");
            return false;
        }
        // The slot is taken before the payload is read, so after a short read the section is still
        // counted and its buffer is still owned by the table.
        Section& section = m_sections[m_sectionCount++];
        section.data.reset(data);
        section.marker = marker;
        section.size = static_cast<uint32_t>(length);
        data[0] = static_cast<uint8_t>(high);
        data[1] = static_cast<uint8_t>(low);
        // want is 0 for a bare length of 2, and then nothing is read.
        const unsigned want = static_cast<unsigned>(length - 2);
        if (want > 0 && stream->Read(data + 2, 1, want) != want) {
            SetError("Premature end of file?");
            return false;
        }

        // The scan marker ends the walk with success and leaves the stream just after that
        // section's header; an end-of-image marker before any scan is a failure.
        switch (marker) {
        case 0xDA:
            return true;
        case 0xD9:
            std::fputs("No image in jpeg!\n", stdout);
            return false;
        // Only the first comment section is kept and parsed; later ones are dropped, so they
        // neither fill the table nor overwrite the comment.
        case 0xFE:
            if (haveComment) {
                DropLastSection();
            } else {
                haveComment = true;
                ParseComment(data, section.size);
            }
            break;
        case 0xE0:
            // These sections are dropped at once, so their slots are reused by the next marker.
            DropLastSection();
            break;
        case 0xE1:
            // The block passed on starts at the Exif tag after the two length bytes, while
            // section.size still counts them, which is the layout ParseExifBlock expects; APP1
            // sections without the tag are dropped.
            if (length >= 6 && std::memcmp(data + 2, "Exif", 4) == 0)
                m_record->isExif = ParseExifBlock(data + 2, section.size);
            else
                DropLastSection();
            break;
        default:
            // Frame sections stay in the table after their header is read, as do all other markers
            // not listed here.
            if (IsFrameMarker(marker))
                ParseFrameHeader(data, section.size, marker);
            break;
        }
    }
}

uint16_t CExifReader::Get16u(const uint8_t* p) const
{
    // With m_byteOrder at 1 the value is read big-endian, so the bytes 0x12 0x34 give 0x1234; the
    // Intel order gives 0x3412.
    if (m_byteOrder == 1)
        return static_cast<uint16_t>((p[0] << 8) | p[1]);
    return static_cast<uint16_t>((p[1] << 8) | p[0]);
}

uint32_t CExifReader::Get32u(const uint8_t* p) const
{
    if (m_byteOrder == 1)
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

int32_t CExifReader::Get32s(const uint8_t* p) const
{
    // Reinterprets the 32 bits as two's complement, so 0xFFFFFFFF reads as -1.
    return static_cast<int32_t>(Get32u(p));
}

double CExifReader::ConvertNumber(const uint8_t* value, uint32_t byteCount, uint32_t format) const
{
    // byteCount must cover one component, so a short value yields 0 instead of being read past its
    // end; only the first component is converted, and formats 2 and 7 reach the default and give
    // 0.
    if (format < 1 || format > 12 || byteCount < kFormatBytes[format])
        return 0;
    switch (format) {
    case 1: return value[0];
    case 3: return Get16u(value);
    case 4: return Get32u(value);
    case 5:
    case 10: {
        const int32_t num = Get32s(value);
        const int32_t den = Get32s(value + 4);
        // The rational is numerator over denominator, so 1 and 100 give 0.01; a zero denominator
        // gives 0 instead of infinity.
        return den == 0 ? 0.0 : double(num) / double(den);
    }
    case 6: return static_cast<int8_t>(value[0]);
    case 8: return static_cast<int16_t>(Get16u(value));
    case 9: return Get32s(value);
    case 11: {
        float f;
        // memcpy reads the bytes without an unaligned, type-punned access.
        std::memcpy(&f, value, sizeof f);
        return f;
    }
    case 12: {
        double d;
        std::memcpy(&d, value, sizeof d);
        return d;
    }
    default: return 0;
    }
}

bool CExifReader::ParseExifBlock(uint8_t* block, uint32_t sectionLength)
{
    // These fields are reset before every block, whatever the block turns out to hold.
    m_record->flashUsed = 0;
    m_record->comment[0] = 0;
    m_largestDimension = 0;

    // available counts the bytes of block itself; a sectionLength under 2 leaves none, which fails
    // the header check below.
    const uint32_t available = sectionLength >= 2 ? sectionLength - 2 : 0;
    // The 6-byte compare includes the two zero bytes after the tag, so a block that has the tag
    // followed by other bytes is refused.
    if (!block || available < 6 || std::memcmp(block, "Exif\0\0", 6) != 0) {
        SetError("Incorrect Exif header");
        return false;
    }
    if (available >= 8 && block[6] == 'I' && block[7] == 'I') {
        m_byteOrder = 0;
    } else if (available >= 8 && block[6] == 'M' && block[7] == 'M') {
        m_byteOrder = 1;
    } else {
        SetError("Invalid Exif alignment marker.");
        return false;
    }
    // The TIFF header needs 8 bytes after the 6-byte Exif tag; 42 is read in the byte order just
    // chosen, so a mismatched order marker fails here.
    if (available < 14 || Get16u(block + 8) != 42) {
        SetError("Invalid Exif start (1)");
        return false;
    }

    TiffData tiff;
    // Offsets in the directories count from the byte-order marker, so tiff.start is set there and
    // tiff.length covers the rest of the block.
    tiff.start = block + 6;
    tiff.length = available - 6;
    const uint32_t firstOffset = Get32u(block + 10);

    // The directory at offset 8 is parsed first; the header's own first offset is then followed
    // only when it lies past 8 and was not already reached from that first directory.
    if (!ParseDirectory(tiff, 8, 0))
        return false;
    if (firstOffset > 8 && tiff.visited.count(firstOffset) == 0) {
        if (!ParseDirectory(tiff, firstOffset, 0))
            return false;
    }

    // A largest dimension of 3000, units of 1 and a resolution of 2000 give a ccdWidth of 1.5;
    // with no focal-plane resolution, ccdWidth is left as it was.
    if (m_record->focalPlaneXRes != 0) {
        m_record->ccdWidth = ToFloat(double(m_largestDimension) * m_record->focalPlaneUnits /
                                     m_record->focalPlaneXRes);
    }
    return true;
}

bool CExifReader::ParseDirectory(TiffData& tiff, uint32_t dirOffset, int depth)
{
    // Written as a subtraction so that a dirOffset near 2^32 cannot overflow; the entry count
    // alone needs 2 bytes.
    if (dirOffset > tiff.length || tiff.length - dirOffset < 2) {
        SetError("Illegally sized directory");
        return false;
    }
    uint8_t* dir = tiff.start + dirOffset;
    const uint32_t entryCount = Get16u(dir);
    // Each entry takes 12 bytes and the size is computed in 64 bits: 65535 entries need 786422
    // bytes, which are checked against the data before any entry is read.
    const uint64_t dirBytes = 2 + 12ull * entryCount;
    if (dirBytes > tiff.length - dirOffset) {
        SetError("Illegally sized directory");
        return false;
    }
    // Marked before the entries are read, so a link back to this directory from inside it is not
    // followed.
    tiff.visited.insert(dirOffset);

    bool haveThumbOffset = false, haveThumbLength = false;
    uint32_t thumbOffset = 0, thumbLength = 0;

    for (uint32_t i = 0; i < entryCount; ++i) {
        uint8_t* entry = dir + 2 + 12 * i;
        const uint32_t tag = Get16u(entry);
        const uint32_t format = Get16u(entry + 2);
        const uint32_t components = Get32u(entry + 4);
        if (format < 1 || format > 12) {
            SetError("Illegal format code in EXIF dir");
            return false;
        }
        // The product is 64-bit so that a huge component count cannot wrap: 0x40000000 rationals
        // come to 8 GiB and are refused by the offset check below.
        const uint64_t byteCount = uint64_t(components) * kFormatBytes[format];
        uint8_t* value = entry + 8;
        // Values of 4 bytes or fewer sit in the entry itself; valueEnd records where the value
        // ends in either case.
        uint32_t valueEnd = static_cast<uint32_t>(value - tiff.start) + 4;
        if (byteCount > 4) {
            const uint32_t offset = Get32u(entry + 8);
            // A larger value lives at an offset from tiff.start, and the whole value must fit
            // inside the data.
            if (uint64_t(offset) + byteCount > tiff.length) {
                SetError("Illegal pointer offset value in EXIF.");
                return false;
            }
            value = tiff.start + offset;
            valueEnd = offset + static_cast<uint32_t>(byteCount);
        }
        if (valueEnd > tiff.lastReferenced)
            tiff.lastReferenced = valueEnd;

        // byteCount fits 32 bits here: it is at most 4 or within the data.
        const uint32_t bytes = static_cast<uint32_t>(byteCount);
        // The thumbnail offset and length are held until all entries are read, because either may
        // come first.
        if (tag == 513) {
            thumbOffset = static_cast<uint32_t>(ToInt(ConvertNumber(value, bytes, format)));
            haveThumbOffset = true;
        } else if (tag == 514) {
            thumbLength = static_cast<uint32_t>(ToInt(ConvertNumber(value, bytes, format)));
            haveThumbLength = true;
        } else {
            ApplyTag(tag, format, value, bytes);
        }

        // These tags link to nested directories, and the link is read as a 32-bit offset whatever
        // the entry's format. A directory already visited or beyond the depth limit is skipped
        // silently, and a failure inside the nested directory does not fail this one.
        if (tag == 34665 || tag == 40965) {
            const uint32_t subOffset = Get32u(entry + 8);
            if (subOffset >= tiff.length) {
                SetError("Illegal subdirectory link");
                return false;
            }
            if (tiff.visited.count(subOffset) == 0 && depth < kMaxDirectoryDepth)
                ParseDirectory(tiff, subOffset, depth + 1);
        }
    }

    // The link after the entries is optional when the data end there.
    const uint32_t linkAt = dirOffset + static_cast<uint32_t>(dirBytes);
    // linkAt lies within the data because dirBytes was checked, so the subtraction cannot wrap;
    // with fewer than 4 bytes left, there is no link.
    if (tiff.length - linkAt >= 4) {
        const uint32_t link = Get32u(tiff.start + linkAt);
        // A zero link ends the chain of directories.
        if (link != 0) {
            if (link >= tiff.length) {
                SetError("Illegal subdirectory link");
                return false;
            }
            if (tiff.visited.count(link) == 0 && depth < kMaxDirectoryDepth)
                ParseDirectory(tiff, link, depth + 1);
        }
    }

    // Set only when both tags were in this same directory and the span fits the data; the pointer
    // aims into the section buffer rather than at a copy.
    if (haveThumbOffset && haveThumbLength && uint64_t(thumbOffset) + thumbLength <= tiff.length) {
        m_record->thumbnail = tiff.start + thumbOffset;
        m_record->thumbnailSize = thumbLength;
    }
    return true;
}

void CExifReader::ApplyTag(uint32_t tag, uint32_t format, uint8_t* value, uint32_t byteCount)
{
    // Text tags are handled first and return; every other tag is converted to a number once and
    // dispatched below, and tags not listed are ignored.
    ExifInfo& r = *m_record;
    switch (tag) {
    case 271: CopyText(r.cameraMake, 31, value, byteCount); return;
    case 272: CopyText(r.cameraModel, 39, value, byteCount); return;
    case 36864: CopyText(r.version, 4, value, byteCount); return;
    case 36867: CopyText(r.dateTime, 19, value, byteCount); return;
    case 37510: {
        // Trailing spaces are overwritten with zeros in the caller's buffer, which is why value is
        // not const.
        for (uint32_t i = byteCount; i > 0 && value[i - 1] == ' '; --i)
            value[i - 1] = 0;
        // For a value marked ASCII, the text is looked for in bytes 5 to 9: the first byte there
        // that is neither zero nor space begins the copy, and if there is none the comment stays
        // as it was.
        if (byteCount >= 5 && std::memcmp(value, "ASCII", 5) == 0) {
            for (uint32_t a = 5; a <= 9 && a < byteCount; ++a) {
                if (value[a] != 0 && value[a] != ' ') {
                    CopyText(r.comment, kMaxExifComment, value + a, byteCount - a);
                    break;
                }
            }
        } else {
            CopyText(r.comment, kMaxExifComment, value, byteCount);
        }
        return;
    }
    default: break;
    }

    const double v = ConvertNumber(value, byteCount, format);
    switch (tag) {
    case 33437: r.apertureNumber = ToFloat(v); break;
    case 37378:
    case 37381:
        // Used only when no direct aperture value came first; v of 4 gives 2 to the power 2, so an
        // f-number of 4, and a direct aperture tag read later overwrites it.
        if (r.apertureNumber == 0)
            r.apertureNumber = ToFloat(std::exp(v * std::log(2.0) * 0.5));
        break;
    case 37379: r.brightness = ToFloat(v); break;
    case 37386: r.focalLength = ToFloat(v); break;
    case 37382: r.distance = ToFloat(v); break;
    case 33434: r.exposureTime = ToFloat(v); break;
    case 37377:
        // A fallback like the aperture: v of 7 gives 1/2^7, about 0.0078 seconds, and a direct
        // exposure time read later overwrites it.
        if (r.exposureTime == 0)
            r.exposureTime = ToFloat(1.0 / std::exp(v * std::log(2.0)));
        break;
    // Only the low three bits decide, so 0x10 stores 0 and 0x01 stores 1.
    case 37385: r.flashUsed = (ToInt(v) & 7) != 0 ? 1 : 0; break;
    case 274: {
        const int32_t o = ToInt(v);
        // Values outside 1 to 8 store 0 and set an error text, but the parse goes on.
        if (o < 1 || o > 8) {
            r.orientation = 0;
            SetError("Undefined rotation value");
        } else {
            r.orientation = o;
        }
        break;
    }
    case 40962:
    case 40963: {
        // Both dimension tags feed a single maximum, which is used for ccdWidth after all
        // directories are read.
        const int32_t d = ToInt(v);
        if (d > m_largestDimension)
            m_largestDimension = d;
        break;
    }
    case 41486: r.focalPlaneXRes = ToFloat(v); break;
    case 41487: r.focalPlaneYRes = ToFloat(v); break;
    case 41488: SetUnits(&r.focalPlaneUnits, ToInt(v)); break;
    case 296: SetUnits(&r.resolutionUnit, ToInt(v)); break;
    case 37380: r.exposureBias = ToFloat(v); break;
    case 37384: r.whiteBalance = ToInt(v); break;
    case 37383: r.meteringMode = ToInt(v); break;
    case 34850: r.exposureProgram = ToInt(v); break;
    case 34855: {
        int32_t iso = ToInt(v);
        // Values under 50 are multiplied by 200, so 2 becomes 400; ToInt keeps a very negative
        // value from overflowing.
        if (iso < 50)
            iso = ToInt(double(iso) * 200);
        r.isoEquivalent = iso;
        break;
    }
    case 37122: r.compressionLevel = ToInt(v); break;
    case 282: r.xResolution = ToFloat(v); break;
    case 283: r.yResolution = ToFloat(v); break;
    default: break;
    }
}

void CExifReader::ParseComment(const uint8_t* section, uint32_t length)
{
    // length counts the section from its two length bytes, which the loop skips by starting at 2.
    if (!section)
        return;
    if (length > kMaxComment)
        length = kMaxComment;
    uint32_t n = 0;
    for (uint32_t i = 2; i < length; ++i) {
        const uint8_t c = section[i];
        // A CR that is followed by an LF is dropped, leaving only the LF; other bytes that are not
        // printable become '?'.
        if (c == '\r' && i + 1 < length && section[i + 1] == '\n')
            continue;
        if ((c >= 0x20 && c <= 0x7E) || c == '\n' || c == '\t')
            m_record->comment[n++] = static_cast<char>(c);
        else
            m_record->comment[n++] = '?';
    }
    m_record->comment[n] = 0;
}

void CExifReader::ParseFrameHeader(const uint8_t* section, uint32_t length, int marker)
{
    // Needs the bytes up to the component count at offset 7; after the two length bytes and one
    // more byte, the height and width are big-endian 16-bit values whatever the Exif byte order.
    if (!section || length < 8)
        return;
    m_record->height = (section[3] << 8) | section[4];
    m_record->width = (section[5] << 8) | section[6];
    // Three components count as colour; any other count, such as 1 or 4, stores 0.
    m_record->isColor = section[7] == 3 ? 1 : 0;
    m_record->process = marker;
}
