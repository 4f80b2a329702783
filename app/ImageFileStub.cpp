/*
 * Maps an extension to an image type code and records a path, without touching any file. Load and
 * Save report success only when a supported type was found; Save relies on the type from an
 * earlier Load.
 */
#include "app/ImageFileStub.h"

#include "app/dialogs/DialogSupport.h"

#include <windows.h>

#include <cctype>

// The extension is without its dot. Any other extension shows a warning box before returning -1.
int CImageFileStub::ImageTypeOf(const std::string& extension) {
    std::string upper = extension;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (upper == "ICO")
        return 1;
    if (upper == "CUR")
        return 2;
    if (upper == "BMP")
        return 0;
    const std::string message = "Image files with extension \"." + upper + "\" are not supported!";
    ShowDialogMessage(nullptr, message, MB_OK | MB_ICONEXCLAMATION);
    return -1;
}

bool CImageFileStub::Load(const std::string& path, const std::string& extension) {
    // The type is replaced even when it is unsupported, and the path is kept either way.
    m_imageType = ImageTypeOf(extension);
    m_path = path;
    return m_imageType >= 0;
}

bool CImageFileStub::Save(const std::string& path) {
    m_path = path;
    return m_imageType >= 0;
}
