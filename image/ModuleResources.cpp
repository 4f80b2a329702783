/*
 * Reads and replaces icon groups, cursor groups and bitmaps held as resources of a module file.
 * LoadImageResource opens the module as data and sends the source by kind to ReadIconGroupResource
 * or ReadBitmapResource. These run their reader inside Guarded and turn the resulting code into
 * the message stored in the result record. A group resource gives a count and a list of item
 * numbers, and each RT_ICON or RT_CURSOR item is copied into a format of its own. The writers
 * first open the module as data to check that every target resource exists with exactly the new
 * size. Only then do they open a resource update, which is committed at the end and discarded on
 * any early return.
 */
#include "image/ModuleResources.h"

#include "image/DibLayout.h"
#include "image/FileIo.h"
#include "image/IconImage.h"
#include "image/RasterEngine.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kGroupHeaderSize = 6;  // reserved, type, count
constexpr uint32_t kGroupEntrySize = 14;  // the item number is the last word
// Entry i's item number lies at 6 + 14·i + 12 bytes into the group; entry 2's, for example, is at
// byte 46.
constexpr uint32_t kGroupEntryItemId = 12;
constexpr uint32_t kHotSpotSize = 4;      // a cursor item starts with its hot spot x and y

std::string ReadMessage(int code) {
    switch (code) {
    case IMAGE_IO_OK: return "The resource has been loaded successfully!";
    case IMAGE_IO_MEMORY: return "A memory error occurred when loading the resource!";
    case IMAGE_IO_UNSUPPORTED_TYPE: return "Could not load the resource! Unsupported resource type!";
    case IMAGE_IO_RESOURCE_NOT_FOUND: return "Could not find the resource!";
    // The 16-bit code has no message text of its own.
    case IMAGE_IO_16BIT: return "";
    case IMAGE_IO_COMPRESSED: return "Current version of Lumadrel does not support compressed images!";
    default: return "An error occurred when loading the resource!";
    }
}

// The icon group writer has only the first two messages of its own; the bitmap writer (and the dispatch
// by kind) names unsupported kinds and missing resources as well.
std::string WriteMessage(int code, bool bitmapWriter) {
    switch (code) {
    case IMAGE_IO_OK: return "The resource has been saved successfully!";
    case IMAGE_IO_MEMORY: return "A memory error occurred when saving the resource!";
    case IMAGE_IO_UNSUPPORTED_TYPE:
        if (bitmapWriter)
            return "Could not save the resource! Unsupported resource type!";
        break;
    case IMAGE_IO_RESOURCE_NOT_FOUND:
        if (bitmapWriter)
            return "Could not find the resource!";
        break;
    default: break;
    }
    return "An error occurred when saving the resource!";
}

// A module opened as a data file, released on every path.
class CModuleHandle {
public:
    CModuleHandle() = default;
    explicit CModuleHandle(HMODULE module) : m_module(module) {}
    ~CModuleHandle() { reset(); }
    CModuleHandle(const CModuleHandle&) = delete;
    CModuleHandle& operator=(const CModuleHandle&) = delete;
    // Moving hands over the module, so only one handle ever frees it.
    CModuleHandle(CModuleHandle&& other) noexcept : m_module(other.release()) {}
    CModuleHandle& operator=(CModuleHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    HMODULE get() const { return m_module; }
    HMODULE release() {
        HMODULE module = m_module;
        m_module = nullptr;
        return module;
    }
    // Any module already held is freed before the new one is taken.
    void reset(HMODULE module = nullptr) {
        if (m_module)
            FreeLibrary(m_module);
        m_module = module;
    }

private:
    HMODULE m_module = nullptr;
};

CModuleHandle OpenModuleAsData(const std::string& path) {
    // A module that cannot be loaded gives a handle that holds null, and each caller checks for
    // that.
    return CModuleHandle(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

// A pending resource update of a module file, discarded unless committed.
class CResourceUpdate {
public:
    // FALSE keeps every resource of the file that is not replaced.
    explicit CResourceUpdate(const std::string& path) : m_update(BeginUpdateResourceA(path.c_str(), FALSE)) {}
    ~CResourceUpdate() {
        // Ending with TRUE discards the update, so any return before Commit leaves the file
        // unchanged.
        if (m_update)
            EndUpdateResourceA(m_update, TRUE);
    }
    CResourceUpdate(const CResourceUpdate&) = delete;
    CResourceUpdate& operator=(const CResourceUpdate&) = delete;

    bool valid() const { return m_update != nullptr; }
    // Language 0, the language resource compilers give resources without a LANGUAGE statement.
    bool Replace(LPCSTR type, LPCSTR name, const void* data, DWORD size) {
        return UpdateResourceA(m_update, type, name, 0, const_cast<void*>(data), size) != FALSE;
    }
    bool Commit() {
        // The handle is cleared first so that the destructor does not end the same update a second
        // time; the update is ended whether or not the commit succeeds.
        HANDLE update = m_update;
        m_update = nullptr;
        return EndUpdateResourceA(update, FALSE) != FALSE;
    }

private:
    HANDLE m_update;
};

// The name a reader looks a resource up by: the source's name, or its number when the name is empty.
LPCSTR ReadName(const CImageSource& source) {
    if (source.m_resourceName.empty())
        return MAKEINTRESOURCEA(static_cast<WORD>(source.m_resourceId));
    return source.m_resourceName.c_str();
}

// The writers look the other way round: the number when there is one, else the name.
LPCSTR WriteName(const CImageSource& source) {
    if (source.m_resourceId != 0)
        return MAKEINTRESOURCEA(static_cast<WORD>(source.m_resourceId));
    return source.m_resourceName.c_str();
}

struct ResourceBytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// Finds, loads and locks a resource. Returns 0, 10 (not found), 1 (cannot be loaded or locked) or 8 (its
// bytes are not all in the module).
int LockResourceBytes(HMODULE module, LPCSTR name, LPCSTR type, ResourceBytes* out) {
    HRSRC found = FindResourceA(module, name, type);
    if (!found)
        return IMAGE_IO_RESOURCE_NOT_FOUND;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return IMAGE_IO_MEMORY;
    const void* data = LockResource(loaded);
    if (!data)
        return IMAGE_IO_MEMORY;
    const DWORD size = SizeofResource(module, found);
    // The size comes from the module's resource directory, so the whole range is checked before
    // any byte of it is read.
    if (!BytesPresent(data, size))
        return IMAGE_IO_CORRUPTED;
    out->data = static_cast<const BYTE*>(data);
    out->size = size;
    return IMAGE_IO_OK;
}

// Number of entries of a group resource; false when the group is shorter than its header and entries.
bool GetGroupCount(const ResourceBytes& group, uint32_t* count) {
    if (group.size < kGroupHeaderSize)
        return false;
    *count = GetU16(group.data + 4);
    return *count <= (group.size - kGroupHeaderSize) / kGroupEntrySize;
}

WORD GetGroupItemId(const ResourceBytes& group, uint32_t index) {
    return GetU16(group.data + kGroupHeaderSize + kGroupEntrySize * index + kGroupEntryItemId);
}

void DeleteFormats(ImageFormatList* formats) {
    if (!formats)
        return;
    // Every format is deleted and the list is then emptied, so the caller keeps no pointer to a
    // freed format.
    for (auto it = formats->rbegin(); it != formats->rend(); ++it)
        delete *it;
    formats->clear();
}

std::unique_ptr<CImageFormat> NewEmptyFormat() {
    std::unique_ptr<CImageFormat> format(new (std::nothrow) CImageFormat);
    // The bit count starts at 0, not Reset's 1, and the reader sets it from the header later.
    if (format)
        format->m_bitCount = 0;
    return format;
}

// Reads one RT_ICON or RT_CURSOR item into a new format.
int ReadGroupItem(HMODULE module, WORD id, bool cursor, std::unique_ptr<CImageFormat>* out) {
    ResourceBytes item;
    if (int code = LockResourceBytes(module, MAKEINTRESOURCEA(id), cursor ? RT_CURSOR : RT_ICON, &item))
        return code;
    std::unique_ptr<CImageFormat> format = NewEmptyFormat();
    if (!format)
        return IMAGE_IO_MEMORY;
    const BYTE* dib = item.data;
    uint32_t dibSize = item.size;
    if (cursor) {
        // A cursor item is a 4-byte hot spot followed by the DIB, so an item shorter than that is
        // corrupt.
        if (dibSize < kHotSpotSize)
            return IMAGE_IO_CORRUPTED;
        format->m_hotSpotX = static_cast<int16_t>(GetU16(dib));
        format->m_hotSpotY = static_cast<int16_t>(GetU16(dib + 2));
        dib += kHotSpotSize;
        dibSize -= kHotSpotSize;
    }
    // A full 40-byte header must be present before any header field is read.
    if (dibSize < sizeof(BITMAPINFOHEADER))
        return IMAGE_IO_CORRUPTED;
    if (!format->AllocateBlock(dibSize))
        return IMAGE_IO_MEMORY;
    std::memcpy(format->m_header, dib, dibSize);
    // The format is still held by the unique pointer, so any failing code frees it on return.
    if (int code = CheckIconImageBlock(format.get()))
        return code;
    const BITMAPINFOHEADER* h = format->m_header;
    format->m_width = h->biWidth;
    // An icon DIB's biHeight counts the colour rows and the mask rows together, so the image is
    // half that tall; a biHeight of 64 gives a 32-pixel-high format.
    format->m_height = h->biHeight / 2;
    format->m_bitCount = h->biBitCount;
    format->m_colorCount = 0;
    // Icon and cursor items carry an AND mask, so the mask pointer is derived as well.
    format->UpdatePointers(true);
    TakeTransparentPixels(format.get());
    *out = std::move(format);
    return IMAGE_IO_OK;
}

int ReadIconGroupImpl(HMODULE module, const CImageSource* source, ImageFormatList* formats) {
    if (!module || !source || !formats)
        return IMAGE_IO_MEMORY;
    if (source->m_kind != IMAGE_KIND_ICON && source->m_kind != IMAGE_KIND_CURSOR)
        return IMAGE_IO_UNSUPPORTED_TYPE;
    const bool cursor = source->m_kind == IMAGE_KIND_CURSOR;
    ResourceBytes group;
    if (int code = LockResourceBytes(module, ReadName(*source), cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, &group))
        return code;
    uint32_t count = 0;
    if (!GetGroupCount(group, &count))
        return IMAGE_IO_CORRUPTED;
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CImageFormat> format;
        // Items are read in group order. If a later item fails, the earlier ones are already in
        // the list, and the wrapper deletes them.
        if (int code = ReadGroupItem(module, GetGroupItemId(group, i), cursor, &format))
            return code;
        // push_back may throw bad_alloc; until it returns, the unique pointer still owns the
        // format and frees it, so ownership is released only afterwards.
        formats->push_back(format.get());
        format.release();
    }
    return IMAGE_IO_OK;
}

// A 32-bit bitmap with channel masks becomes a plain one, as the bitmap file reader makes it. The masks
// lie behind a 40-byte header or inside a larger one; a colour table between them and the pixels is not
// taken (14, as for any other compression).
int UnpackBitfields32(CImageFormat* format) {
    const BITMAPINFOHEADER* h = format->m_header;
    // With a 40-byte header the three 4-byte masks follow it, so the pixels start at 52. A larger
    // header holds the masks itself, and the pixels start at biSize. A 44-byte header gives 44,
    // which is below 52, and so yields 14.
    const uint32_t masksEnd = h->biSize == sizeof(BITMAPINFOHEADER) ? sizeof(BITMAPINFOHEADER) + 12 : h->biSize;
    if (h->biClrUsed != 0 || masksEnd < sizeof(BITMAPINFOHEADER) + 12)
        return IMAGE_IO_COMPRESSED;
    // INT32_MIN is refused because it cannot be negated when the height is taken below.
    if (h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == INT32_MIN || masksEnd > format->m_blockSize)
        return IMAGE_IO_CORRUPTED;
    format->m_width = h->biWidth;
    format->m_height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    format->m_bitCount = 32;
    format->m_colorBits = reinterpret_cast<BYTE*>(format->m_header) + masksEnd;
    // The pixels start right after the masks, and the rows are checked against the block before
    // they are reordered in place.
    if (!GetColorRows(format, 32).Valid())
        return IMAGE_IO_CORRUPTED;
    ReorderBitfields32(format);
    // After reordering, the header must say BI_RGB; any other result is reported with the memory
    // code.
    return format->m_header && format->m_header->biCompression == BI_RGB ? IMAGE_IO_OK : IMAGE_IO_MEMORY;
}

int ReadBitmapImpl(HMODULE module, const CImageSource* source, ImageFormatList* formats) {
    if (!module || !source || !formats)
        return IMAGE_IO_MEMORY;
    if (source->m_kind != IMAGE_KIND_BITMAP)
        return IMAGE_IO_UNSUPPORTED_TYPE;
    ResourceBytes bitmap;
    if (int code = LockResourceBytes(module, ReadName(*source), RT_BITMAP, &bitmap))
        return code;
    if (bitmap.size < sizeof(BITMAPINFOHEADER))
        return IMAGE_IO_CORRUPTED;
    // biBitCount lies at offset 14 and biCompression at 16 of a BITMAPINFOHEADER; both are read
    // before any copy is made.
    const uint32_t bitCount = GetU16(bitmap.data + 14);
    const uint32_t compression = GetU32(bitmap.data + 16);
    // The 16-bit test comes first, so a 16-bit bitmap with channel masks also gets the 16-bit
    // code.
    if (bitCount == 16)
        return IMAGE_IO_16BIT;
    // Channel masks of a 32-bit image are no compression: the bitmap file reader takes them too.
    const bool bitfields = compression == BI_BITFIELDS && bitCount == 32;
    // For example, an 8-bit BI_RLE8 bitmap and a 24-bit BI_BITFIELDS one both return 14.
    if (compression != BI_RGB && !bitfields)
        return IMAGE_IO_COMPRESSED;
    std::unique_ptr<CImageFormat> format = NewEmptyFormat();
    if (!format)
        return IMAGE_IO_MEMORY;
    if (!format->AllocateBlock(bitmap.size))
        return IMAGE_IO_MEMORY;
    // The whole resource, meaning header, colour table and pixels, is copied into the format's own
    // block, so nothing points into the module once it is freed.
    std::memcpy(format->m_header, bitmap.data, bitmap.size);
    if (bitfields) {
        if (int code = UnpackBitfields32(format.get()))
            return code;
    }
    const BITMAPINFOHEADER* h = format->m_header;
    // The block is checked as a packed DIB of its own size before any of its fields are taken.
    if (!CheckDibBlock(h, format->m_blockSize, false, nullptr))
        return IMAGE_IO_CORRUPTED;
    // A top-down bitmap keeps its negative biHeight; its height is the row count.
    format->m_width = h->biWidth;
    format->m_height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    format->m_bitCount = h->biBitCount;
    format->m_colorCount = 0;
    // Bitmaps have no AND mask, so only the colour-bits pointer is derived.
    format->UpdatePointers(false);
    formats->push_back(format.get());
    format.release();
    return IMAGE_IO_OK;
}

int WriteIconGroupImpl(const CImageSource* source, const ImageFormatList* formats) {
    if (!source || !formats || formats->empty())
        return IMAGE_IO_MEMORY;
    // Any kind other than cursor is written as icon items.
    const bool cursor = source->m_kind == IMAGE_KIND_CURSOR;
    const LPCSTR itemType = cursor ? RT_CURSOR : RT_ICON;
    // A cursor item holds 4 hot-spot bytes before its DIB, so its resource is 4 bytes longer than
    // the format's block.
    const uint32_t prefix = cursor ? kHotSpotSize : 0;

    // Every item must be there with exactly the size of its format before anything is written.
    std::vector<WORD> ids;
    {
        // The module is freed when this block closes, before the update opens the same file.
        CModuleHandle module = OpenModuleAsData(source->m_modulePath);
        if (!module.get())
            return IMAGE_IO_MEMORY;
        ResourceBytes group;
        if (LockResourceBytes(module.get(), WriteName(*source), cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, &group))
            return IMAGE_IO_MEMORY;
        uint32_t count = 0;
        // The list must match the group one to one: a group of 3 items with 2 formats fails.
        if (!GetGroupCount(group, &count) || count != formats->size())
            return IMAGE_IO_MEMORY;
        for (uint32_t i = 0; i < count; ++i) {
            const WORD id = GetGroupItemId(group, i);
            const CImageFormat* format = (*formats)[i];
            HRSRC item = FindResourceA(module.get(), MAKEINTRESOURCEA(id), itemType);
            // A cursor format with a 744-byte block needs a 748-byte item. The sum is taken in 64
            // bits so that it cannot wrap.
            if (!format || !format->m_header || !item ||
                SizeofResource(module.get(), item) != static_cast<uint64_t>(format->m_blockSize) + prefix)
                return IMAGE_IO_MEMORY;
            ids.push_back(id);
        }
    }

    CResourceUpdate update(source->m_modulePath);
    if (!update.valid())
        return IMAGE_IO_MEMORY;
    std::vector<BYTE> data;
    for (size_t i = 0; i < formats->size(); ++i) {
        const CImageFormat* format = (*formats)[i];
        if (!format)
            return IMAGE_IO_MEMORY;
        // One buffer is reused for every item and resized to each item's length.
        data.resize(prefix + format->m_blockSize);
        if (cursor) {
            // The hot spot is stored as unsigned words, undoing the signed cast the reader makes.
            PutU16(&data[0], static_cast<uint16_t>(format->m_hotSpotX));
            PutU16(&data[2], static_cast<uint16_t>(format->m_hotSpotY));
        }
        std::memcpy(&data[prefix], format->m_header, format->m_blockSize);
        // Each item keeps the number it had in the group, so the group resource itself is never
        // rewritten.
        if (!update.Replace(itemType, MAKEINTRESOURCEA(ids[i]), data.data(), static_cast<DWORD>(data.size())))
            return IMAGE_IO_UPDATE_FAILED;
    }
    return update.Commit() ? IMAGE_IO_OK : IMAGE_IO_UPDATE_FAILED;
}

int WriteBitmapImpl(const CImageSource* source, const ImageFormatList* formats) {
    // Only the first format of the list is written.
    if (!source || !formats || formats->empty() || !formats->front() || !formats->front()->m_header)
        return IMAGE_IO_MEMORY;
    if (source->m_kind != IMAGE_KIND_BITMAP)
        return IMAGE_IO_UNSUPPORTED_TYPE;
    const CImageFormat& format = *formats->front();
    const LPCSTR name = WriteName(*source);
    DWORD size = 0;
    {
        CModuleHandle module = OpenModuleAsData(source->m_modulePath);
        if (!module.get())
            return IMAGE_IO_MEMORY;
        HRSRC found = FindResourceA(module.get(), name, RT_BITMAP);
        if (!found)
            return IMAGE_IO_RESOURCE_NOT_FOUND;
        size = SizeofResource(module.get(), found);
    }
    // A size that differs from the existing resource gives the update-failed code, and the file is
    // not opened for update.
    if (size != format.m_blockSize)
        return IMAGE_IO_UPDATE_FAILED;
    CResourceUpdate update(source->m_modulePath);
    if (!update.valid())
        return IMAGE_IO_MEMORY;
    // The same name is used both to look the resource up and to replace it.
    if (!update.Replace(RT_BITMAP, name, format.m_header, format.m_blockSize))
        return IMAGE_IO_UPDATE_FAILED;
    return update.Commit() ? IMAGE_IO_OK : IMAGE_IO_UPDATE_FAILED;
}

// Runs a reader or writer, turning an allocation failure of the list into the memory code.
template <typename F> int Guarded(F&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return IMAGE_IO_MEMORY;
    }
}

} // namespace

bool BytesPresent(const void* data, DWORD size) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    // Zero bytes count as present whatever the pointer is.
    if (size == 0)
        return true;
    // A range that would run past the top of the address space is refused before any query is
    // made.
    if (start + size < start)
        return false;
    const uintptr_t end = start + size;
    const void* allocation = nullptr;
    uintptr_t at = start;
    // Walks the range region by region with VirtualQuery, moving from each region's end to the
    // next, until the whole range is covered.
    while (at < end) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info)
            return false;
        // Each region must be committed, must be neither no-access nor a guard page, and must
        // carry at least one readable protection.
        if (info.State != MEM_COMMIT || (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0 ||
            (info.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                             PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) == 0)
            return false;
        // All regions must belong to the first region's allocation, so a range that spills into a
        // neighbouring mapping fails.
        if (!allocation)
            allocation = info.AllocationBase;
        else if (info.AllocationBase != allocation)
            return false;
        const uintptr_t next = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        // A region that does not move the position forward ends the walk with false instead of
        // looping.
        if (next <= at)
            return false;
        at = next;
    }
    return true;
}

int GetImageSourceKind(const CImageSource* source) {
    if (!source)
        return IMAGE_KIND_NONE;
    switch (source->m_kind) {
    case IMAGE_KIND_ICON:
    case IMAGE_KIND_CURSOR:
    case IMAGE_KIND_BITMAP: return source->m_kind;
    default: return IMAGE_KIND_NONE;
    }
}

bool ReadIconGroupResource(HMODULE module, const CImageSource* source, ImageFormatList* formats,
                           CImageIoResult* result) {
    if (!result)
        return false;
    // The code is reset first, so no earlier code in the record survives a run.
    result->m_code = IMAGE_IO_OK;
    const int code = Guarded([&] { return ReadIconGroupImpl(module, source, formats); });
    // On failure the whole list is deleted, including any formats the caller had put in it before
    // the call.
    if (code)
        DeleteFormats(formats);
    result->Set(code, ReadMessage(code));
    return code == IMAGE_IO_OK;
}

bool ReadBitmapResource(HMODULE module, const CImageSource* source, ImageFormatList* formats,
                        CImageIoResult* result) {
    if (!result)
        return false;
    result->m_code = IMAGE_IO_OK;
    const int code = Guarded([&] { return ReadBitmapImpl(module, source, formats); });
    // This reader appends only on success, so a failure leaves the list exactly as it was.
    result->Set(code, ReadMessage(code));
    return code == IMAGE_IO_OK;
}

bool LoadImageResource(const CImageSource* source, ImageFormatList* formats, CImageIoResult* result) {
    if (!result)
        return false;
    if (!source) {
        result->Set(IMAGE_IO_MEMORY, ReadMessage(IMAGE_IO_MEMORY));
        return false;
    }
    // A module that cannot be opened leaves a null handle, which the readers refuse as a memory error.
    CModuleHandle module = OpenModuleAsData(source->m_modulePath);
    switch (source->m_kind) {
    case IMAGE_KIND_ICON:
    case IMAGE_KIND_CURSOR: return ReadIconGroupResource(module.get(), source, formats, result);
    case IMAGE_KIND_BITMAP: return ReadBitmapResource(module.get(), source, formats, result);
    default:
        result->Set(IMAGE_IO_UNSUPPORTED_TYPE, ReadMessage(IMAGE_IO_UNSUPPORTED_TYPE));
        return false;
    }
}

bool WriteIconGroupResource(const CImageSource* source, const ImageFormatList* formats, CImageIoResult* result) {
    if (!result)
        return false;
    result->m_code = IMAGE_IO_OK;
    const int code = Guarded([&] { return WriteIconGroupImpl(source, formats); });
    // false chooses the icon writer's messages, in which unsupported kinds and missing resources
    // get the general saving text.
    result->Set(code, WriteMessage(code, false));
    return code == IMAGE_IO_OK;
}

bool WriteBitmapResource(const CImageSource* source, const ImageFormatList* formats, CImageIoResult* result) {
    if (!result)
        return false;
    result->m_code = IMAGE_IO_OK;
    const int code = Guarded([&] { return WriteBitmapImpl(source, formats); });
    result->Set(code, WriteMessage(code, true));
    return code == IMAGE_IO_OK;
}

bool SaveImageResource(const CImageSource* source, const ImageFormatList* formats, CImageIoResult* result) {
    if (!result)
        return false;
    if (!source) {
        result->Set(IMAGE_IO_MEMORY, WriteMessage(IMAGE_IO_MEMORY, false));
        return false;
    }
    switch (source->m_kind) {
    case IMAGE_KIND_ICON:
    case IMAGE_KIND_CURSOR: return WriteIconGroupResource(source, formats, result);
    case IMAGE_KIND_BITMAP: return WriteBitmapResource(source, formats, result);
    default:
        // true is passed so that this case gets the text for an unsupported type.
        result->Set(IMAGE_IO_UNSUPPORTED_TYPE, WriteMessage(IMAGE_IO_UNSUPPORTED_TYPE, true));
        return false;
    }
}
