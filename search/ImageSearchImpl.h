// The search engine: walks a folder tree on its worker thread, reading only the headers of .bmp, .ico and
// .cur files and the resource headers of modules, and keeps one item per image found; a filtered and
// sorted view of the items is what callers read.
#pragma once

#include "search/CritSect.h"
#include "search/SearchResult.h"
#include "search/WorkerThread.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Orders texts without regard to case (A to Z read as a to z), byte by byte as unsigned values; a prefix
// comes first.
struct ExtensionLess {
    bool operator()(const std::string& a, const std::string& b) const { return Compare(a, b) < 0; }
    static int Compare(const std::string& a, const std::string& b);
};

class CImageSearchImpl : public CWorkerThread {
  public:
    CImageSearchImpl();
    // Stops a running scan: waits up to 60000 ms, then ends the worker by force.
    ~CImageSearchImpl() override;

    // The setters and the view operations do nothing while the worker runs.
    void SetFolder(const char* folder, bool subfolders);
    void SetExtensions(const SearchExtension* table, int count);
    void AddExtension(const char* extension, int fileType);
    void RemoveExtension(const char* extension); // null empties the map

    bool Start(bool async);
    // Asks the scan to stop and waits, ending the worker by force after the time-out. It waits without
    // holding the engine's lock, which the scan needs to reach its next stop check.
    bool Stop(DWORD milliseconds);

    int GetResultCount();
    bool GetResult(int position, SearchResult* result);
    int GetFilesExamined();
    int GetFilesWithImages();
    const char* GetCurrentFolder();

    void SetFilter(const SearchFilter* filter);
    void SetSort(const SearchSortKey* keys, int count, bool ascending);
    void ToggleSortDirection();
    void ClearSort();
    bool PassesFilter(int itemNumber);

    int GetExtensionCount();
    bool GetFirstExtension(SearchExtension* extension);
    bool GetNextExtension(const char* previous, SearchExtension* extension);
    bool GetSummary(SearchFilter* summary);

  protected:
    int Run() override;
    // Appends items, lists them in the view and folds them into the statistics.
    void AddItems(const SearchItem* items, size_t count);
    void Reset();

  private:
    using ExtensionMap = std::map<std::string, int, ExtensionLess>;
    using ExtensionSet = std::set<std::string, ExtensionLess>;

    struct Statistics {
        int minWidth, maxWidth, minHeight, maxHeight, minBitCount, maxBitCount;
        uint32_t minArea, maxArea;
        int kinds, fileTypes;
        ExtensionSet extensions;
    };

    // The filter as set, holding its own copy of the extension words.
    struct StoredFilter {
        SearchFilter filter;
        std::string words;
    };

    int ScanFolder(const std::string& path, const ExtensionMap& extensions, bool subfolders);
    // Each returns false when the scan is to stop; a file that yields nothing still returns true.
    bool ReadFoundFile(const std::string& folder, const std::string& name, const std::string& extension, int fileType);
    bool ReadBitmapHeader(const std::string& path, const SearchItem& where);
    bool ReadIconHeaders(const std::string& path, const SearchItem& where);
    bool ReadModuleResources(const std::string& path, const SearchItem& where);
    static BOOL CALLBACK EnumIconGroup(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR engine);
    static BOOL CALLBACK EnumBitmap(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR engine);
    void ReadIconGroup(HMODULE module, LPCSTR type, LPCSTR name);
    void ReadBitmapResource(HMODULE module, LPCSTR type, LPCSTR name);
    bool ContinueScan() const { return !IsStopRequested(); }

    bool SearchItemLess(int a, int b) const;
    void SortView();
    void ResetStatistics();

    CCritSect m_lock; // first, so it outlives every member it guards
    std::unique_ptr<StoredFilter> m_filter;
    std::vector<int> m_view;
    std::vector<SearchItem> m_items;
    ExtensionMap m_extensions;
    std::vector<SearchSortKey> m_sortKeys;
    bool m_ascending = true;
    ExtensionSet m_filterWords;
    std::string m_rootFolder;
    bool m_subfolders = true;
    std::string m_currentFolder;
    int m_filesExamined = 0;
    int m_filesWithImages = 0;
    Statistics m_statistics;
    SearchItem m_moduleTemplate; // the module being enumerated, read by the resource callbacks
    std::string m_resultFolder, m_resultName, m_resultExtension, m_resultResourceName;
    std::string m_currentFolderCopy;
    std::string m_summaryWords;
};
