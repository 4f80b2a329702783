// The image search as its callers see it: owns one engine and forwards every operation to it.
#pragma once

#include "image/MultiImage.h"
#include "search/SearchResult.h"

#include <cstdint>

class CImageSearchImpl;

class CImageSearch {
  public:
    CImageSearch();
    // Stops a running scan first (up to 60000 ms, then by force).
    ~CImageSearch();
    CImageSearch(const CImageSearch&) = delete;
    CImageSearch& operator=(const CImageSearch&) = delete;

    // Ignored while the scan runs.
    void SetFolder(const char* folder, bool subfolders);
    void SetExtensions(const SearchExtension* table, int count);
    void AddExtension(const char* extension, int fileType);
    void RemoveExtension(const char* extension);

    bool Start(bool async);
    bool IsRunning() const;
    bool Stop(uint32_t milliseconds);

    int GetResultCount();
    // The texts of the result stay valid until the next GetResult.
    bool GetResult(int position, SearchResult* result);
    int GetFilesExamined();
    int GetFilesWithImages();
    // Valid until the next call.
    const char* GetCurrentFolder();

    // Ignored while the scan runs.
    void SetFilter(const SearchFilter* filter);
    void SetSort(const SearchSortKey* keys, int count, bool ascending);
    void ToggleSortDirection();
    void ClearSort();

    int GetExtensionCount();
    bool GetFirstExtension(SearchExtension* extension);
    bool GetNextExtension(const char* previous, SearchExtension* extension);
    // A filter that every item passes; its text is valid until the next call. False while the scan runs.
    bool GetSummary(SearchFilter* summary);

  private:
    CImageSearchImpl* m_impl;
};

// The place of a module result for the editor: module path = folder + name + "." + extension, the
// resource's name and id, the image kind of the search kind, read-only. A null result or one of another
// kind gives the empty source.
CImageSource ImageSourceOfResult(const SearchResult* result);
// The result's file: folder, name, "." and extension.
std::string ResultPath(const SearchResult& result);
