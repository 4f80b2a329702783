// Reader of the marker sections of a JPEG file up to its scan: Exif block, first comment, frame header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CImageStream;

// What the reader learnt about a JPEG file. Plain data: zero it to reset.
struct ExifInfo {
    char version[5];
    char cameraMake[32];
    char cameraModel[40];
    char dateTime[20];
    int32_t height;
    int32_t width;
    int32_t orientation;
    int32_t isColor;
    int32_t process;
    int32_t flashUsed;
    float focalLength;
    float exposureTime;
    float apertureNumber;
    float distance;
    float ccdWidth;
    float exposureBias;
    int32_t whiteBalance;
    int32_t meteringMode;
    int32_t exposureProgram;
    int32_t isoEquivalent;
    int32_t compressionLevel;
    float focalPlaneXRes;
    float focalPlaneYRes;
    float focalPlaneUnits;
    float xResolution;
    float yResolution;
    float resolutionUnit;
    float brightness;
    char comment[1000];
    // Points into the section data of the reader that filled the record; that reader clears it when it
    // goes, so a record that outlives its reader never holds a dangling pointer.
    const uint8_t* thumbnail;
    uint32_t thumbnailSize;
    bool isExif;
};

class CExifReader {
public:
    static constexpr int kMaxSections = 20;

    // With a null record the reader keeps a zeroed record of its own.
    explicit CExifReader(ExifInfo* record = nullptr);
    ~CExifReader();
    CExifReader(const CExifReader&) = delete;
    CExifReader& operator=(const CExifReader&) = delete;

    // Walks the marker sections; true when the start of the scan was reached.
    bool ReadJpegSections(CImageStream* stream);
    // `block` starts after the two length bytes of an APP1 section of `sectionLength` bytes (length bytes
    // included), so it holds sectionLength - 2 bytes. The comment tag rewrites trailing spaces in place.
    bool ParseExifBlock(uint8_t* block, uint32_t sectionLength);
    void ParseComment(const uint8_t* section, uint32_t length);
    void ParseFrameHeader(const uint8_t* section, uint32_t length, int marker);

    const ExifInfo* GetRecord() const { return m_record; }
    const char* GetLastErrorText() const { return m_lastError; }
    int GetSectionCount() const { return m_sectionCount; }

private:
    struct Section {
        std::unique_ptr<uint8_t[]> data; // includes the two length bytes
        int marker = 0;
        uint32_t size = 0;
    };

    // One Exif block being parsed: the TIFF data and the directories already visited.
    struct TiffData;

    bool ParseDirectory(TiffData& tiff, uint32_t dirOffset, int depth);
    void ApplyTag(uint32_t tag, uint32_t format, uint8_t* value, uint32_t byteCount);
    double ConvertNumber(const uint8_t* value, uint32_t byteCount, uint32_t format) const;
    uint16_t Get16u(const uint8_t* p) const;
    uint32_t Get32u(const uint8_t* p) const;
    int32_t Get32s(const uint8_t* p) const;
    void SetError(const char* text);
    void DropLastSection();

    ExifInfo* m_record = nullptr;
    char m_lastError[256] = {};
    int32_t m_largestDimension = 0;
    int m_byteOrder = 0; // 0 Intel, 1 Motorola
    Section m_sections[kMaxSections];
    int m_sectionCount = 0;
    bool m_ownsRecord = false;
};
