/*
 * Holds where a set of images comes from, a set of formats of one image, and a handle on such a
 * set. CImageSource is a plain value: a module path, a resource name or number, a kind and a
 * read-only flag. CMultiImage owns a heap list of heap formats and an optional copy of its source.
 * Lists and formats are made with nothrow new, so a failed allocation leaves a null list or a
 * shorter one rather than throwing, and each method checks for a null list. CImageRef points at a
 * CMultiImage that it either owns and frees, or borrows and leaves alone.
 */
#include "image/MultiImage.h"

#include <algorithm>
#include <new>

// ---- CImageSource

CImageSource::CImageSource(const CImageSource* other) {
    // Reset runs first, so a null source gives the defaults, including read-only 1.
    Reset();
    if (other)
        *this = *other;
}

CImageSource& CImageSource::operator=(const CImageSource& other) {
    if (this != &other) {
        m_modulePath = other.m_modulePath;
        m_resourceName = other.m_resourceName;
        m_resourceId = other.m_resourceId;
        m_kind = other.m_kind;
        m_readOnly = other.m_readOnly;
    }
    return *this;
}

bool CImageSource::operator==(const CImageSource& other) const {
    return m_modulePath == other.m_modulePath && m_resourceName == other.m_resourceName &&
           m_resourceId == other.m_resourceId && m_kind == other.m_kind && m_readOnly == other.m_readOnly;
}

void CImageSource::Reset() {
    m_modulePath.clear();
    m_resourceName.clear();
    m_resourceId = 0;
    m_kind = IMAGE_KIND_NONE;
    // A reset source is read-only by default.
    m_readOnly = 1;
}

// ---- CMultiImage

CMultiImage::CMultiImage()
    : m_formats(new (std::nothrow) ImageFormatList), m_kind(IMAGE_KIND_BITMAP), m_source(nullptr) {}

// The list starts null so that the Clear inside CopyFrom deletes nothing.
CMultiImage::CMultiImage(const CMultiImage& other) : m_formats(nullptr), m_kind(IMAGE_KIND_BITMAP), m_source(nullptr) {
    CopyFrom(&other);
}

CMultiImage::CMultiImage(const CMultiImage* other) : m_formats(nullptr), m_kind(IMAGE_KIND_BITMAP), m_source(nullptr) {
    if (other)
        CopyFrom(other);
    else
        m_formats = new (std::nothrow) ImageFormatList;
}

CMultiImage::~CMultiImage() { Clear(); }

CMultiImage& CMultiImage::operator=(const CMultiImage& other) {
    if (this != &other) {
        Clear();
        CopyFrom(&other);
    }
    return *this;
}

void CMultiImage::Clear() {
    DeleteFormats();
    // After Clear there is no list at all, so AddFormat returns 2 until CopyFrom makes a new one.
    delete m_formats;
    m_formats = nullptr;
    delete m_source;
    m_source = nullptr;
}

void CMultiImage::DeleteFormats() {
    if (!m_formats)
        return;
    for (CImageFormat* f : *m_formats)
        delete f;
    m_formats->clear();
}

void CMultiImage::RemoveFormats(int i, int j) {
    if (!m_formats || m_formats->empty())
        return;
    const int count = static_cast<int>(m_formats->size());
    // Both ends must lie inside the list, or nothing is removed.
    if (i < 0 || j < 0 || i >= count || j >= count)
        return;
    // The range is inclusive and may be given in either order: (3, 1) removes formats 1 to 3.
    if (i > j)
        std::swap(i, j);
    for (int k = i; k <= j; ++k)
        delete (*m_formats)[k];
    m_formats->erase(m_formats->begin() + i, m_formats->begin() + j + 1);
}

// Formats match on width, height and bit count alone; the first match's position is returned.
int CMultiImage::FindFormat(const CImageFormat* format) const {
    if (!format || !m_formats)
        return -1;
    for (size_t k = 0; k < m_formats->size(); ++k) {
        const CImageFormat* f = (*m_formats)[k];
        if (f && f->m_width == format->m_width && f->m_height == format->m_height &&
            f->m_bitCount == format->m_bitCount)
            return static_cast<int>(k);
    }
    return -1;
}

// Returns 2 for a null format or list, and 100 for a duplicate, with the existing position stored
// in index. It returns 1000 when allocation fails, with index left at −1, and 0 on success, with
// the new position stored. The list stores a copy, and the caller keeps its own format.
int CMultiImage::AddFormat(const CImageFormat* format, int* index) {
    if (!format || !m_formats)
        return 2;
    const int found = FindFormat(format);
    if (index)
        *index = found;
    if (found != -1)
        return 100;
    auto* copy = new (std::nothrow) CImageFormat(format);
    if (!copy)
        return 1000;
    try {
        m_formats->push_back(copy);
    } catch (const std::bad_alloc&) {
        delete copy;
        return 1000;
    }
    if (index)
        *index = static_cast<int>(m_formats->size()) - 1;
    return 0;
}

CImageFormat* CMultiImage::GetFormat(int index) const {
    if (!m_formats || index < 0 || index >= static_cast<int>(m_formats->size()))
        return nullptr;
    return (*m_formats)[index];
}

// The list takes ownership of the format, which is freed on every failure, so the caller must not
// use it after a false result.
bool CMultiImage::AppendFormat(CImageFormat* format) {
    if (!format)
        return false;
    if (!m_formats) {
        delete format;
        return false;
    }
    try {
        m_formats->push_back(format);
    } catch (const std::bad_alloc&) {
        delete format;
        return false;
    }
    return true;
}

void CMultiImage::CopyFrom(const CMultiImage* other) {
    if (!other || other == this)
        return;
    Clear();
    // A new list is made even when the source has none. If this allocation fails, or the source
    // has no list, the path, kind and source are not copied.
    m_formats = new (std::nothrow) ImageFormatList;
    if (!m_formats || !other->m_formats)
        return;
    for (const CImageFormat* f : *other->m_formats) {
        if (!f)
            continue;
        auto* copy = new (std::nothrow) CImageFormat(f);
        // A format whose copy cannot be made is skipped, so the copy may hold fewer formats than
        // the original.
        if (copy)
            AppendFormat(copy);
    }
    m_path = other->m_path;
    m_kind = other->m_kind;
    if (other->m_source)
        m_source = new (std::nothrow) CImageSource(*other->m_source);
}

// The old source is deleted first, so a null argument clears it and returns false.
bool CMultiImage::SetSource(const CImageSource* source) {
    delete m_source;
    m_source = nullptr;
    if (!source)
        return false;
    m_source = new (std::nothrow) CImageSource(*source);
    return m_source != nullptr;
}

// ---- CImageRef

CImageRef::CImageRef() : m_image(new (std::nothrow) CMultiImage), m_owns(1) {}

// The image pointer and the ownership flag start cleared so that Release inside Hold frees
// nothing.
CImageRef::CImageRef(const CImageRef& other) : m_image(nullptr), m_owns(0) { CopyFrom(&other); }

CImageRef::CImageRef(const CImageRef* other) : m_image(nullptr), m_owns(0) {
    if (other)
        CopyFrom(other);
    else {
        m_image = new (std::nothrow) CMultiImage;
        m_owns = 1;
    }
}

// With copy set, the reference holds its own copy of the image; otherwise it borrows the caller's
// image and never frees it.
CImageRef::CImageRef(CMultiImage* image, bool copy) : m_image(nullptr), m_owns(0) {
    if (image)
        SetImage(image, copy);
    else {
        m_image = new (std::nothrow) CMultiImage;
        m_owns = 1;
    }
}

CImageRef::~CImageRef() { Release(); }

CImageRef& CImageRef::operator=(const CImageRef& other) {
    if (this != &other)
        CopyFrom(&other);
    return *this;
}

void CImageRef::Release() {
    // Only an owned image is deleted; a borrowed one is left to whoever owns it.
    if (m_owns)
        delete m_image;
    m_image = nullptr;
    m_owns = 0;
}

bool CImageRef::Hold(CMultiImage* image, bool copy) {
    // Already held: an owned image stays owned (a copy of it would be the same image, and borrowing it
    // would leave nobody to free it); a borrowed one stays borrowed unless a copy is asked for.
    if (image && image == m_image && (m_owns || !copy))
        return true;
    // The copy is made before the old image goes: the source may be that very image.
    CMultiImage* next = copy ? new (std::nothrow) CMultiImage(image) : image;
    // If the copy cannot be made, the old image is kept and false is returned.
    if (!next)
        return false;
    Release();
    m_image = next;
    m_owns = copy ? 1 : 0;
    return true;
}

bool CImageRef::SetImage(CMultiImage* image, bool copy) {
    if (!image)
        return false;
    return Hold(image, copy);
}

void CImageRef::CopyFrom(const CImageRef* other) {
    if (!other || other == this)
        return;
    // A borrowed image is borrowed again, so both references point at one image that neither
    // frees. An owned image is deep-copied, so each reference frees its own.
    if (other->m_image && !other->m_owns)
        Hold(other->m_image, false);
    else
        Hold(other->m_image, true); // a null image copies as a new empty one
}
