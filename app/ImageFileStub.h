// A small image-file object: path, image type and formats, with load and save steps that read and write
// nothing. No code makes one.
#pragma once

#include "image/ImageFormat.h"

#include <memory>
#include <string>
#include <vector>

class CImageFileStub {
  public:
    CImageFileStub() = default;
    CImageFileStub(const CImageFileStub&) = delete;
    CImageFileStub& operator=(const CImageFileStub&) = delete;

    // "ICO" 1, "CUR" 2, "BMP" 0 (any letter case); any other extension warns and gives -1.
    static int ImageTypeOf(const std::string& extension);
    static bool IsSupported(const std::string& extension) { return ImageTypeOf(extension) >= 0; }
    // Note the type and path; true for the three types.
    bool Load(const std::string& path, const std::string& extension);
    bool Save(const std::string& path);

    std::string m_path;
    int m_imageType = -1;
    std::vector<std::unique_ptr<CImageFormat>> m_formats;
};
