// The door to image files: a path's type by its extension, and loads and saves sent to the reader or
// writer of that type. PNG and JPEG files are read through the codec library as one 32-bit format.
#pragma once

#include "image/MultiImage.h"

#include <string>

enum ImageFileType {
    IMAGE_FILE_UNKNOWN = 0,
    IMAGE_FILE_ICO = 1,
    IMAGE_FILE_CUR = 2,
    IMAGE_FILE_BMP = 3,
    IMAGE_FILE_PNG = 4,
    IMAGE_FILE_JPG = 5,
    IMAGE_FILE_JPEG = 6,
};

// By the upper-cased extension; no extension or any other gives IMAGE_FILE_UNKNOWN.
ImageFileType GetImageFileType(const char* path);

// Each fills the result (when given) and returns true exactly when its code is 0. The readers append to
// the list; on failure the icon and cursor reader empties it and the others append nothing.
bool LoadImageFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result);
bool SaveImageFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result);
bool ReadPngJpegFile(const std::string& path, ImageFormatList* formats, CImageIoResult* result);

// One format of a file for a preview, owned by the caller, or null. PNG and JPEG files give their one
// 32-bit format and touch neither index nor result. Icon, cursor and bitmap files are loaded whole into
// the result; an index outside the file's formats (a negative one too) becomes 0 and is written back.
CImageFormat* LoadImageFormatForPreview(const std::string& path, int* index, CImageIoResult* result);
