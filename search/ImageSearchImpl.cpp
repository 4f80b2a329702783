/*
 * Walks a folder tree, on a worker thread or the caller's, for bitmap, icon and cursor files and
 * for the image resources of modules, reading only headers to record each image's size and depth
 * as an item. Run copies the settings under m_lock. ScanFolder recurses into subfolders first,
 * then matches files per extension and hands each to a reader chosen by file type. The readers
 * append through AddItems, which also extends the unfiltered view and folds the statistics. One
 * reentrant critical section guards items, view, statistics, counters and settings, and the
 * setters refuse while the scan runs. Afterwards SetFilter and SetSort rebuild m_view as indexes
 * into m_items, and GetResult copies texts into member strings so the returned pointers outlive
 * the lock.
 */
#include "search/ImageSearchImpl.h"

#include "image/FileIo.h"
#include "image/Helpers.h"
#include "image/ModuleResources.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kFileHeaderSize = 14; // BITMAPFILEHEADER
constexpr uint32_t kInfoHeaderSize = 40; // BITMAPINFOHEADER
constexpr uint32_t kIconDirSize = 6;     // reserved, type, count
constexpr uint32_t kIconEntrySize = 16;  // the image offset is the last double word
// Byte offset of the image offset inside a 16-byte directory entry.
constexpr uint32_t kIconEntryOffset = 12;
constexpr uint32_t kGroupEntrySize = 14; // the member's id is the last word
constexpr uint32_t kGroupEntryId = 12;
constexpr uint32_t kHotSpotSize = 4;    // a cursor member starts with its hot spot x and y
constexpr int kMaxExtensionLength = 15; // what a table entry can hold

// Closes the search handle on every return from ScanFolder; FindFirstFileA signals failure with
// INVALID_HANDLE_VALUE, not null, so that is the value tested.
class CFindHandle {
  public:
    explicit CFindHandle(HANDLE find) : m_find(find) {}
    ~CFindHandle() {
        if (valid())
            FindClose(m_find);
    }
    CFindHandle(const CFindHandle&) = delete;
    CFindHandle& operator=(const CFindHandle&) = delete;

    HANDLE get() const { return m_find; }
    bool valid() const { return m_find != INVALID_HANDLE_VALUE; }

  private:
    HANDLE m_find;
};

// A module loaded as a data file, released on every path.
class CDataModule {
  public:
    // A module that cannot be loaded leaves m_module null, and ReadModuleResources then skips the
    // file.
    explicit CDataModule(const std::string& path)
        : m_module(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~CDataModule() {
        if (m_module)
            FreeLibrary(m_module);
    }
    CDataModule(const CDataModule&) = delete;
    CDataModule& operator=(const CDataModule&) = delete;

    HMODULE get() const { return m_module; }

  private:
    HMODULE m_module;
};

// The fields of a BITMAPINFOHEADER the search describes an image by.
struct InfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    int bitCount;
};

// Size is read at byte 0, width at 4, height at 8 and bit count at 14, skipping the planes word at
// 12; callers check that 40 bytes are there before parsing.
InfoHeader ParseInfoHeader(const BYTE* p) {
    return {GetU32(p), static_cast<int32_t>(GetU32(p + 4)), static_cast<int32_t>(GetU32(p + 8)), GetU16(p + 14)};
}

// Depths listed for icons and cursors; bitmaps leave out 16.
bool IsIconDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }
// Bitmaps accept 1, 4, 8, 24 and 32 bits per pixel.
bool IsBitmapDepth(int bits) { return bits != 16 && IsIconDepth(bits); }

// In 64 bits: the product of two header values overflows 32.
bool HasPixels(int32_t width, int32_t height) { return static_cast<int64_t>(width) * height >= 1; }

// Icon and cursor headers count the mask rows too.
int32_t IconHeight(int32_t storedHeight) {
    // A stored 64 gives 32, and -64 also gives 32; halving INT32_MIN first keeps its negation in
    // range.
    const int32_t half = storedHeight / 2;
    return half < 0 ? -half : half;
}

// |height| of a bitmap; 0 (no pixels) for the one value whose magnitude does not fit.
int32_t BitmapHeight(int32_t storedHeight) {
    if (storedHeight == INT32_MIN)
        return 0;
    // A top-down bitmap stores, say, -100 and is listed as 100 rows high.
    return storedHeight < 0 ? -storedHeight : storedHeight;
}

// The file name cut before its last dot.
std::string CutAtLastDot(const char* fileName) {
    // Characters are dropped from the end until a dot is last, then the dot itself: a.b.bmp gives
    // a.b.
    std::string name = fileName;
    while (name.size() > 1 && name.back() != '.')
        name.pop_back();
    if (!name.empty())
        name.pop_back();
    return name;
}

// Data of a resource, with its size as the module states it; false when those bytes are not all mapped.
bool LockResourceData(HMODULE module, LPCSTR name, LPCSTR type, const BYTE** data, DWORD* size) {
    HRSRC found = FindResourceA(module, name, type);
    // A missing or unloadable resource gives false, and callers then skip it.
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return false;
    *data = static_cast<const BYTE*>(LockResource(loaded));
    *size = SizeofResource(module, found);
    return *data != nullptr && BytesPresent(*data, *size);
}

// Name or number of a resource, as the item records it.
void NameResource(LPCSTR name, SearchItem* item) {
    // Each branch clears the other field, so an item copied from the module template carries
    // either a name or an id, never both.
    if (IS_INTRESOURCE(name)) {
        item->resourceName.clear();
        item->resourceId = static_cast<int>(reinterpret_cast<ULONG_PTR>(name) & 0xFFFF);
    } else {
        item->resourceName = name;
        item->resourceId = 0;
    }
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Null and empty word lists count as equal; the area bounds take no part, so two filters differing
// only there compare the same.
bool SameFilter(const SearchFilter& a, const SearchFilter& b) {
    const char* wordsA = a.extensionWords ? a.extensionWords : "";
    const char* wordsB = b.extensionWords ? b.extensionWords : "";
    return std::strcmp(wordsA, wordsB) == 0 && a.kinds == b.kinds && a.fileTypes == b.fileTypes &&
           a.minWidth == b.minWidth && a.maxWidth == b.maxWidth && a.minHeight == b.minHeight &&
           a.maxHeight == b.maxHeight && a.minBitCount == b.minBitCount && a.maxBitCount == b.maxBitCount;
}

// Any other value, including SEARCH_SORT_NONE, is dropped when SetSort builds its key list.
bool IsSortKey(SearchSortKey key) { return key >= SEARCH_SORT_FOLDER && key < SEARCH_SORT_NONE; }

// Gives -1, 0 or 1 without subtraction, so large values cannot overflow: Order(3, 7) is 0 - 1 =
// -1.
template <typename T> int Order(T a, T b) { return (a > b) - (a < b); }

// Both factors are positive for every stored item, since HasPixels rejected the rest.
uint32_t Area(const SearchItem& item) { return static_cast<uint32_t>(item.width) * static_cast<uint32_t>(item.height); }

} // namespace

// Only ASCII letters fold to lower case and bytes compare unsigned, so ICO equals ico; when one
// text is a prefix of the other the shorter sorts first, as bmp before BMPX.
int ExtensionLess::Compare(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// ---- Construction and settings

CImageSearchImpl::CImageSearchImpl() { Reset(); }

// A scan still running is stopped here, waiting up to 60000 ms and then by force, before the
// members it uses are destroyed.
CImageSearchImpl::~CImageSearchImpl() { CWorkerThread::Stop(60000, true); }

// The filter and the sort direction survive; only results, sort keys and statistics go.
void CImageSearchImpl::Reset() {
    CCritSectLock lock(m_lock);
    m_view.clear();
    m_items.clear();
    m_sortKeys.clear();
    ResetStatistics();
}

// Minimums start at the largest value and maximums at 0, so the first item sets both; with no
// items a summary keeps these, a minimum above its maximum. The bit count starts at 32, the
// deepest depth the readers accept.
void CImageSearchImpl::ResetStatistics() {
    m_statistics.minWidth = INT_MAX;
    m_statistics.maxWidth = 0;
    m_statistics.minHeight = INT_MAX;
    m_statistics.maxHeight = 0;
    m_statistics.minBitCount = 32;
    m_statistics.maxBitCount = 0;
    m_statistics.minArea = UINT32_MAX;
    m_statistics.maxArea = 0;
    m_statistics.kinds = 0;
    m_statistics.fileTypes = 0;
    m_statistics.extensions.clear();
}

void CImageSearchImpl::SetFolder(const char* folder, bool subfolders) {
    CCritSectLock lock(m_lock);
    if (IsRunning())
        return;
    // A null folder is stored as empty, which Run treats as no place to search.
    m_rootFolder = folder ? folder : "";
    m_subfolders = subfolders;
}

// Replaces the whole set: disabled entries are left out, a later duplicate overrides an earlier
// file type, a count of 0 or less empties the set, and a null table keeps the current set.
void CImageSearchImpl::SetExtensions(const SearchExtension* table, int count) {
    CCritSectLock lock(m_lock);
    if (IsRunning() || !table)
        return;
    m_extensions.clear();
    for (int i = 0; i < count; ++i) {
        if (!table[i].enabled)
            continue;
        // A full field has no terminator of its own.
        const char* text = table[i].extension;
        m_extensions[std::string(text, strnlen(text, sizeof table[i].extension))] = table[i].fileType;
    }
}

void CImageSearchImpl::AddExtension(const char* extension, int fileType) {
    CCritSectLock lock(m_lock);
    // A null or empty extension is ignored; an existing one just gets the new file type.
    if (IsRunning() || !extension || !*extension)
        return;
    m_extensions[extension] = fileType;
}

void CImageSearchImpl::RemoveExtension(const char* extension) {
    CCritSectLock lock(m_lock);
    if (IsRunning())
        return;
    // A null extension clears the whole set.
    if (extension)
        m_extensions.erase(extension);
    else
        m_extensions.clear();
}

int CImageSearchImpl::GetExtensionCount() {
    CCritSectLock lock(m_lock);
    return static_cast<int>(m_extensions.size());
}

namespace {

// False for text over 15 characters, leaving out untouched; the field is zeroed first so shorter
// text ends in terminators.
bool FillExtension(const std::string& text, int fileType, SearchExtension* out) {
    if (text.size() > static_cast<size_t>(kMaxExtensionLength))
        return false;
    std::memset(out->extension, 0, sizeof out->extension);
    std::memcpy(out->extension, text.data(), text.size());
    out->fileType = fileType;
    out->enabled = 1;
    return true;
}

} // namespace

bool CImageSearchImpl::GetFirstExtension(SearchExtension* extension) {
    CCritSectLock lock(m_lock);
    if (!extension || m_extensions.empty())
        return false;
    return FillExtension(m_extensions.begin()->first, m_extensions.begin()->second, extension);
}

bool CImageSearchImpl::GetNextExtension(const char* previous, SearchExtension* extension) {
    CCritSectLock lock(m_lock);
    if (!previous || !extension)
        return false;
    // upper_bound finds the first key after previous in the map's order, so the caller passes back
    // the text it was last given, and previous need not still be in the set.
    const auto next = m_extensions.upper_bound(previous);
    if (next == m_extensions.end())
        return false;
    return FillExtension(next->first, next->second, extension);
}

// ---- Worker

bool CImageSearchImpl::Start(bool async) {
    // Holding the lock while the worker starts keeps a setter on another thread, which checks
    // IsRunning under the same lock, from changing settings mid-start; the section is reentrant,
    // so Run can take it on this same thread too.
    CCritSectLock lock(m_lock);
    return CWorkerThread::Start(async);
}

bool CImageSearchImpl::Stop(DWORD milliseconds) { return CWorkerThread::Stop(milliseconds, true); }

// Returns 1 when memory runs out or the walk is broken off, 0 when it ends normally or there is no
// folder.
int CImageSearchImpl::Run() {
    std::string root;
    ExtensionMap extensions;
    bool subfolders = true;
    try {
        CCritSectLock lock(m_lock);
        // Results of an earlier scan are dropped before the walk, while the lock is held.
        Reset();
        m_filesExamined = 0;
        m_filesWithImages = 0;
        // The setters refuse while the worker runs; these copies only keep the walk off the lock.
        root = m_rootFolder;
        extensions = m_extensions;
        subfolders = m_subfolders;
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // No folder names no place: the process's current folder is not a default. Nor does a field of
    // blanks, which the system's path rules may turn into that folder.
    if (IsStopRequested() || TrimRight(root.c_str()).empty())
        return 0;
    try {
        // A return of 1 from anywhere in the recursion ends the whole walk.
        return ScanFolder(root, extensions, subfolders);
    } catch (...) {
        // Nothing may leave the thread: the walk is broken off with what was found.
        return 1;
    }
}

// Subfolders are scanned depth-first before the folder's own files, so items from the deepest
// folders come first. A separator is added once: C:\img becomes C:\img\, giving the patterns
// C:\img\*.* and C:\img\*.bmp.
int CImageSearchImpl::ScanFolder(const std::string& path, const ExtensionMap& extensions, bool subfolders) {
    if (IsStopRequested())
        return 1;
    try {
        std::string folder = path;
        if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
            folder += '\\';
        WIN32_FIND_DATAA found;
        if (subfolders) {
            // The *.* listing is used only to find subfolders; the . and .. entries are skipped so
            // the recursion cannot climb or loop.
            CFindHandle find(FindFirstFileA((folder + "*.*").c_str(), &found));
            if (find.valid()) {
                bool more = true;
                while (more) {
                    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                    if (isFolder && std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) {
                        // The subfolder path already ends with a backslash, so the recursion adds
                        // no second one.
                        if (ScanFolder(folder + found.cFileName + "\\", extensions, subfolders) == 1)
                            return 1;
                    }
                    more = FindNextFileA(find.get(), &found) != 0;
                    if (IsStopRequested())
                        return 1;
                }
            }
        }
        {
            CCritSectLock lock(m_lock);
            // The folder is published as given, before its files are read, for GetCurrentFolder to
            // show.
            m_currentFolder = path;
        }
        for (const auto& entry : extensions) {
            // Each extension gets its own listing, matching *.bmp, *.ico and so on in this folder.
            CFindHandle find(FindFirstFileA((folder + "*." + entry.first).c_str(), &found));
            if (!find.valid())
                continue;
            do {
                {
                    CCritSectLock lock(m_lock);
                    // Every match counts as examined, including a folder whose name matches the
                    // pattern.
                    ++m_filesExamined;
                }
                if (IsStopRequested())
                    return 1;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    continue;
                // The reader's false ends the walk with 1.
                if (!ReadFoundFile(folder, CutAtLastDot(found.cFileName), entry.first, entry.second))
                    return 1;
            } while (FindNextFileA(find.get(), &found));
        }
    } catch (const std::bad_alloc&) {
        // What is left of this folder yields nothing; the walk goes on.
    }
    return 0;
}

// Builds the location shared by every item of the file and picks a reader by its file type; a type
// with no reader adds nothing.
bool CImageSearchImpl::ReadFoundFile(const std::string& folder, const std::string& name, const std::string& extension,
                                     int fileType) {
    try {
        SearchItem where;
        where.folder = folder;
        where.fileName = name;
        where.extension = extension;
        where.fileType = fileType;
        const std::string path = folder + name + "." + extension;
        switch (fileType) {
        case SEARCH_FILE_BMP:
            return ReadBitmapHeader(path, where);
        case SEARCH_FILE_CUR:
        case SEARCH_FILE_ICO:
            return ReadIconHeaders(path, where);
        case SEARCH_FILE_EXE:
        case SEARCH_FILE_DLL:
            return ReadModuleResources(path, where);
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        // The file yields nothing.
    }
    return ContinueScan();
}

// Checks the bitmap file signature and the two reserved words, which must be zero, then takes only
// a 40-byte info header; a file with a larger header is skipped. The file is closed at the inner
// brace before parsing.
bool CImageSearchImpl::ReadBitmapHeader(const std::string& path, const SearchItem& where) {
    BYTE header[kFileHeaderSize + kInfoHeaderSize];
    {
        CFileHandle file;
        if (OpenFileForRead(path, &file) != 0)
            return ContinueScan();
        if (ReadExact(file, header, kFileHeaderSize) != 0 || IsStopRequested() || GetU16(header) != 0x4D42 ||
            GetU16(header + 6) != 0 || GetU16(header + 8) != 0)
            return ContinueScan();
        if (ReadExact(file, header + kFileHeaderSize, kInfoHeaderSize) != 0)
            return ContinueScan();
    }
    const InfoHeader info = ParseInfoHeader(header + kFileHeaderSize);
    // Any rejection returns the scan's own verdict, so a bad file never ends the walk by itself.
    if (IsStopRequested() || info.size != kInfoHeaderSize || !IsBitmapDepth(info.bitCount))
        return ContinueScan();
    const int32_t height = BitmapHeight(info.height);
    if (!HasPixels(info.width, height))
        return ContinueScan();
    SearchItem item = where;
    item.kind = SEARCH_KIND_BITMAP;
    item.width = info.width;
    item.height = height;
    item.bitCount = info.bitCount;
    // AddItems takes the same lock again, which the reentrant section allows, keeping the counter
    // and the item in one step.
    CCritSectLock lock(m_lock);
    ++m_filesWithImages;
    AddItems(&item, 1);
    return ContinueScan();
}

// Reads the directory (reserved word 0, type 1 for icons or 2 for cursors, member count), then
// seeks to each member and reads its info header. Items gather in a local vector and are added
// only at the end, so one bad member drops the whole file: a count of 3 reads 48 bytes of entries
// and three headers.
bool CImageSearchImpl::ReadIconHeaders(const std::string& path, const SearchItem& where) {
    std::vector<SearchItem> items;
    {
        CFileHandle file;
        if (OpenFileForRead(path, &file) != 0)
            return ContinueScan();
        BYTE dir[kIconDirSize];
        if (ReadExact(file, dir, kIconDirSize) != 0)
            return ContinueScan();
        const int type = GetU16(dir + 2);
        const uint32_t count = GetU16(dir + 4);
        if (GetU16(dir) != 0 || (type != 1 && type != 2) || IsStopRequested())
            return ContinueScan();
        // The directory is read before anything is allocated for the items: a header alone cannot ask
        // for memory its file does not back.
        std::vector<BYTE> entries(count * kIconEntrySize);
        if (count && ReadExact(file, entries.data(), count * kIconEntrySize) != 0)
            return ContinueScan();
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            BYTE header[kInfoHeaderSize];
            if (!SeekTo(file, GetU32(&entries[i * kIconEntrySize + kIconEntryOffset])) ||
                ReadExact(file, header, kInfoHeaderSize) != 0 || IsStopRequested())
                return ContinueScan();
            const InfoHeader info = ParseInfoHeader(header);
            // Member headers count the mask rows, so the stored height is halved.
            const int32_t height = IconHeight(info.height);
            if (!HasPixels(info.width, height) || !IsIconDepth(info.bitCount))
                return ContinueScan();
            SearchItem item = where;
            item.kind = type == 1 ? SEARCH_KIND_ICON : SEARCH_KIND_CURSOR;
            item.width = info.width;
            item.height = height;
            item.bitCount = info.bitCount;
            // The member's position in the directory, by which it is later found again.
            item.imageIndex = static_cast<int>(i);
            items.push_back(std::move(item));
        }
    }
    // A scan stopped mid-file adds none of that file's items.
    if (!IsStopRequested()) {
        CCritSectLock lock(m_lock);
        AddItems(items.data(), items.size());
        ++m_filesWithImages;
    }
    return ContinueScan();
}

// The system's enumeration callbacks receive only this pointer, so the kind and location of each
// item come from m_moduleTemplate, which must be set before each enumeration. Icon groups, cursor
// groups and bitmaps are read in that order, and a stop between them returns false to end the
// walk.
bool CImageSearchImpl::ReadModuleResources(const std::string& path, const SearchItem& where) {
    {
        CCritSectLock lock(m_lock);
        m_moduleTemplate = where;
        m_moduleTemplate.kind = SEARCH_KIND_ICON;
    }
    CDataModule module(path);
    if (!module.get())
        return ContinueScan();
    try {
        if (IsStopRequested())
            return false;
        // The item count before the module lets the file count as one with images only when it
        // added something.
        size_t before;
        {
            CCritSectLock lock(m_lock);
            before = m_items.size();
        }
        const LONG_PTR self = reinterpret_cast<LONG_PTR>(this);
        EnumResourceNamesA(module.get(), RT_GROUP_ICON, &CImageSearchImpl::EnumIconGroup, self);
        if (IsStopRequested())
            return false;
        {
            CCritSectLock lock(m_lock);
            m_moduleTemplate.kind = SEARCH_KIND_CURSOR;
        }
        EnumResourceNamesA(module.get(), RT_GROUP_CURSOR, &CImageSearchImpl::EnumIconGroup, self);
        if (IsStopRequested())
            return false;
        {
            CCritSectLock lock(m_lock);
            m_moduleTemplate.kind = SEARCH_KIND_BITMAP;
        }
        EnumResourceNamesA(module.get(), RT_BITMAP, &CImageSearchImpl::EnumBitmap, self);
        CCritSectLock lock(m_lock);
        if (m_items.size() > before)
            ++m_filesWithImages;
    } catch (...) {
        // A bad module never ends the scan.
    }
    return ContinueScan();
}

// No exception may leave a callback: it would unwind through the system's frames.
BOOL CALLBACK CImageSearchImpl::EnumIconGroup(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR engine) {
    // The engine pointer is the last argument of EnumResourceNamesA; returning FALSE from a
    // callback ends that enumeration.
    CImageSearchImpl* self = reinterpret_cast<CImageSearchImpl*>(engine);
    try {
        self->ReadIconGroup(module, type, name);
    } catch (...) {
        // The group yields nothing.
    }
    return self->ContinueScan();
}

BOOL CALLBACK CImageSearchImpl::EnumBitmap(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR engine) {
    CImageSearchImpl* self = reinterpret_cast<CImageSearchImpl*>(engine);
    try {
        self->ReadBitmapResource(module, type, name);
    } catch (...) {
        // The bitmap yields nothing.
    }
    return self->ContinueScan();
}

// A group resource is a 6-byte header followed by 14-byte entries whose member id sits at byte 12.
// Members are found by that id as RT_ICON or RT_CURSOR; any bad member drops the whole group.
void CImageSearchImpl::ReadIconGroup(HMODULE module, LPCSTR type, LPCSTR name) {
    SearchItem where;
    {
        CCritSectLock lock(m_lock);
        where = m_moduleTemplate;
    }
    NameResource(name, &where);
    const BYTE* group = nullptr;
    DWORD groupSize = 0;
    if (!LockResourceData(module, name, type, &group, &groupSize) || groupSize < kIconDirSize)
        return;
    const uint32_t count = GetU16(group + 4);
    // With count 4 the group must hold 6 + 4 * 14 = 62 bytes; the largest count keeps this sum
    // within 32 bits.
    if (count == 0 || kIconDirSize + count * kGroupEntrySize > groupSize)
        return;
    const bool cursor = where.kind == SEARCH_KIND_CURSOR;
    // Cursor members begin with a 4-byte hot spot, so their info header starts 4 bytes in and
    // needs 44 bytes in all.
    const uint32_t skip = cursor ? kHotSpotSize : 0;
    std::vector<SearchItem> items;
    items.reserve(count);
    for (uint32_t pos = 0; pos < count; ++pos) {
        const WORD id = GetU16(group + kIconDirSize + pos * kGroupEntrySize + kGroupEntryId);
        const BYTE* data = nullptr;
        DWORD size = 0;
        if (!LockResourceData(module, MAKEINTRESOURCEA(id), cursor ? RT_CURSOR : RT_ICON, &data, &size) ||
            IsStopRequested() || size < skip + kInfoHeaderSize)
            return;
        const InfoHeader info = ParseInfoHeader(data + skip);
        const int32_t height = IconHeight(info.height);
        if (!HasPixels(info.width, height) || !IsIconDepth(info.bitCount))
            return;
        SearchItem item = where;
        // Position within the group, not the member's resource id.
        item.imageIndex = static_cast<int>(pos);
        item.width = info.width;
        item.height = height;
        item.bitCount = info.bitCount;
        items.push_back(std::move(item));
    }
    CCritSectLock lock(m_lock);
    if (!IsStopRequested())
        AddItems(items.data(), items.size());
}

// An RT_BITMAP resource starts directly with the info header, with no file header in front.
void CImageSearchImpl::ReadBitmapResource(HMODULE module, LPCSTR type, LPCSTR name) {
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!LockResourceData(module, name, type, &data, &size) || IsStopRequested() || size < kInfoHeaderSize)
        return;
    const InfoHeader info = ParseInfoHeader(data);
    const int32_t height = BitmapHeight(info.height);
    if (!IsBitmapDepth(info.bitCount) || !HasPixels(info.width, height))
        return;
    // The template is read under the lock because the worker sets its kind between enumerations.
    CCritSectLock lock(m_lock);
    SearchItem item = m_moduleTemplate;
    NameResource(name, &item);
    item.kind = SEARCH_KIND_BITMAP;
    item.width = info.width;
    item.height = height;
    item.bitCount = info.bitCount;
    AddItems(&item, 1);
}

// Each item joins the view at once, unfiltered, as its index in m_items. Kinds and file types are
// OR-ed into masks, so an icon file and a bitmap file give SEARCH_FILE_ICO | SEARCH_FILE_BMP.
void CImageSearchImpl::AddItems(const SearchItem* items, size_t count) {
    CCritSectLock lock(m_lock);
    for (size_t i = 0; i < count; ++i) {
        const SearchItem& item = items[i];
        m_items.push_back(item);
        m_view.push_back(static_cast<int>(m_items.size() - 1));
        Statistics& s = m_statistics;
        s.minWidth = std::min(s.minWidth, item.width);
        s.maxWidth = std::max(s.maxWidth, item.width);
        s.minHeight = std::min(s.minHeight, item.height);
        s.maxHeight = std::max(s.maxHeight, item.height);
        s.minBitCount = std::min(s.minBitCount, item.bitCount);
        s.maxBitCount = std::max(s.maxBitCount, item.bitCount);
        s.minArea = std::min(s.minArea, Area(item));
        s.maxArea = std::max(s.maxArea, Area(item));
        s.kinds |= item.kind;
        s.fileTypes |= item.fileType;
        s.extensions.insert(item.extension);
    }
}

// ---- Results

int CImageSearchImpl::GetResultCount() {
    CCritSectLock lock(m_lock);
    return static_cast<int>(m_view.size());
}

// Position indexes the filtered, sorted view, while itemNumber reports the item's place in
// m_items. Texts are copied into member strings so the pointers outlive the lock, until the next
// call overwrites them.
bool CImageSearchImpl::GetResult(int position, SearchResult* result) {
    CCritSectLock lock(m_lock);
    if (!result || position < 0 || static_cast<size_t>(position) >= m_view.size())
        return false;
    const int number = m_view[position];
    if (number < 0 || static_cast<size_t>(number) >= m_items.size())
        return false;
    const SearchItem& item = m_items[number];
    m_resultFolder = item.folder;
    m_resultName = item.fileName;
    m_resultExtension = item.extension;
    m_resultResourceName = item.resourceName;
    result->folder = m_resultFolder.c_str();
    result->fileName = m_resultName.c_str();
    result->extension = m_resultExtension.c_str();
    result->resourceName = m_resultResourceName.c_str();
    result->kind = item.kind;
    result->fileType = item.fileType;
    result->width = item.width;
    result->height = item.height;
    result->bitCount = item.bitCount;
    result->imageIndex = item.imageIndex;
    result->resourceId = item.resourceId;
    result->itemNumber = number;
    return true;
}

int CImageSearchImpl::GetFilesExamined() {
    CCritSectLock lock(m_lock);
    return m_filesExamined;
}

int CImageSearchImpl::GetFilesWithImages() {
    CCritSectLock lock(m_lock);
    return m_filesWithImages;
}

const char* CImageSearchImpl::GetCurrentFolder() {
    CCritSectLock lock(m_lock);
    // The copy is made under the lock, so the worker's next folder cannot change the text already
    // handed out.
    m_currentFolderCopy = m_currentFolder;
    return m_currentFolderCopy.c_str();
}

// Refused during a scan so the figures are final. The distinct extensions are joined by single
// spaces in set order: {bmp, ico} gives bmp ico.
bool CImageSearchImpl::GetSummary(SearchFilter* summary) {
    CCritSectLock lock(m_lock);
    if (!summary || IsRunning())
        return false;
    m_summaryWords.clear();
    for (const std::string& extension : m_statistics.extensions) {
        if (!m_summaryWords.empty())
            m_summaryWords += ' ';
        m_summaryWords += extension;
    }
    summary->extensionWords = m_summaryWords.c_str();
    summary->kinds = m_statistics.kinds;
    summary->fileTypes = m_statistics.fileTypes;
    summary->minWidth = m_statistics.minWidth;
    summary->maxWidth = m_statistics.maxWidth;
    summary->minHeight = m_statistics.minHeight;
    summary->maxHeight = m_statistics.maxHeight;
    summary->minBitCount = m_statistics.minBitCount;
    summary->maxBitCount = m_statistics.maxBitCount;
    summary->minArea = static_cast<int>(m_statistics.minArea);
    summary->maxArea = static_cast<int>(m_statistics.maxArea);
    return true;
}

// ---- Filter and order of the view

bool CImageSearchImpl::PassesFilter(int itemNumber) {
    CCritSectLock lock(m_lock);
    if (itemNumber < 0 || static_cast<size_t>(itemNumber) >= m_items.size())
        return false;
    if (!m_filter)
        return true;
    const SearchItem& item = m_items[itemNumber];
    const SearchFilter& f = m_filter->filter;
    if (item.bitCount < f.minBitCount || item.bitCount > f.maxBitCount || item.width < f.minWidth ||
        item.width > f.maxWidth || item.height < f.minHeight || item.height > f.maxHeight ||
        !(item.fileType & f.fileTypes) || !(item.kind & f.kinds))
        return false;
    return m_filterWords.empty() || m_filterWords.count(item.extension) != 0;
}

void CImageSearchImpl::SetFilter(const SearchFilter* filter) {
    CCritSectLock lock(m_lock);
    if (IsRunning())
        return;
    // Removing a filter that is not there, or setting an equal one, keeps the view as it is.
    if (!m_filter && !filter)
        return;
    if (m_filter && filter && SameFilter(m_filter->filter, *filter))
        return;
    m_filter.reset();
    m_filterWords.clear();
    if (filter) {
        // The copy owns its words, so the caller's string may go away once this returns.
        std::unique_ptr<StoredFilter> copy(new StoredFilter);
        copy->filter = *filter;
        copy->words = filter->extensionWords ? filter->extensionWords : "";
        // The stored pointer points into the copy's own string; a null stays null.
        copy->filter.extensionWords = filter->extensionWords ? copy->words.c_str() : nullptr;
        const std::string& words = copy->words;
        // Words are split on white space: " bmp  ico\t" gives bmp and ico.
        for (size_t at = 0; at < words.size();) {
            while (at < words.size() && IsWhiteSpace(words[at]))
                ++at;
            const size_t begin = at;
            while (at < words.size() && !IsWhiteSpace(words[at]))
                ++at;
            if (at > begin)
                m_filterWords.insert(words.substr(begin, at - begin));
        }
        m_filter = std::move(copy);
    }
    m_view.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (PassesFilter(static_cast<int>(i)))
            m_view.push_back(static_cast<int>(i));
    }
    // With no keys and ascending order the rebuilt view is already in item order; descending with
    // no keys still sorts, reversing item order.
    if (!m_sortKeys.empty() || !m_ascending)
        SortView();
}

// New keys come first and the previous keys follow as tie-breakers, with invalid keys and repeats
// dropped: previous WIDTH, NAME plus a call with NAME gives NAME, WIDTH. A null list or a count of
// 0 or less gives no keys.
void CImageSearchImpl::SetSort(const SearchSortKey* keys, int count, bool ascending) {
    CCritSectLock lock(m_lock);
    if (IsRunning())
        return;
    std::vector<SearchSortKey> candidate;
    if (keys && count > 0) {
        std::vector<SearchSortKey> all(keys, keys + count);
        all.insert(all.end(), m_sortKeys.begin(), m_sortKeys.end());
        for (SearchSortKey key : all) {
            if (IsSortKey(key) && std::find(candidate.begin(), candidate.end(), key) == candidate.end())
                candidate.push_back(key);
        }
    }
    if (candidate == m_sortKeys && m_ascending == ascending)
        return;
    m_ascending = ascending;
    if (candidate == m_sortKeys) {
        // The order is total, so the other direction is the exact reverse.
        std::reverse(m_view.begin(), m_view.end());
        return;
    }
    m_sortKeys = std::move(candidate);
    SortView();
}

void CImageSearchImpl::ToggleSortDirection() {
    CCritSectLock lock(m_lock);
    if (IsRunning())
        return;
    // SetSort reassigns m_sortKeys, so a copy keeps its input apart; the same keys make SetSort
    // only reverse the view.
    const std::vector<SearchSortKey> keys = m_sortKeys;
    SetSort(keys.data(), static_cast<int>(keys.size()), !m_ascending);
}

// A different key list is re-sorted by item number alone, back to the order of discovery.
void CImageSearchImpl::ClearSort() { SetSort(nullptr, 0, true); }

// Keys apply in priority order and texts compare without regard to ASCII case. The item number
// breaks every remaining tie, so no two items compare equal and the result of std::sort does not
// depend on the view's prior order.
bool CImageSearchImpl::SearchItemLess(int a, int b) const {
    const SearchItem& x = m_items[a];
    const SearchItem& y = m_items[b];
    for (SearchSortKey key : m_sortKeys) {
        int order = 0;
        switch (key) {
        case SEARCH_SORT_FOLDER:
            order = ExtensionLess::Compare(x.folder, y.folder);
            break;
        case SEARCH_SORT_NAME:
            order = ExtensionLess::Compare(x.fileName, y.fileName);
            break;
        case SEARCH_SORT_EXTENSION:
            order = ExtensionLess::Compare(x.extension, y.extension);
            break;
        case SEARCH_SORT_KIND:
            order = Order(x.kind, y.kind);
            break;
        case SEARCH_SORT_FILE_TYPE:
            order = Order(x.fileType, y.fileType);
            break;
        case SEARCH_SORT_WIDTH:
            order = Order(x.width, y.width);
            break;
        case SEARCH_SORT_HEIGHT:
            order = Order(x.height, y.height);
            break;
        case SEARCH_SORT_BIT_COUNT:
            order = Order(x.bitCount, y.bitCount);
            break;
        case SEARCH_SORT_AREA:
            order = Order(Area(x), Area(y));
            break;
        default:
            break;
        }
        if (order != 0)
            return order < 0;
    }
    return a < b;
}

// Descending order swaps the arguments instead of reversing afterwards, giving the exact mirror of
// ascending. Callers hold m_lock.
void CImageSearchImpl::SortView() {
    if (m_ascending)
        std::sort(m_view.begin(), m_view.end(), [this](int a, int b) { return SearchItemLess(a, b); });
    else
        std::sort(m_view.begin(), m_view.end(), [this](int a, int b) { return SearchItemLess(b, a); });
}
