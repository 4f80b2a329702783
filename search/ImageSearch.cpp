/*
 * Forwards each public search call to one engine made in the constructor, and turns results into
 * editor sources and file paths. When the engine cannot be allocated, every call still works and
 * answers as an empty search would: false, 0 or an empty text.
 */
#include "search/ImageSearch.h"

#include "search/ImageSearchImpl.h"

#include <new>

// The nothrow form leaves m_impl null instead of throwing when memory runs out, and each forwarder
// below tests it before use.
CImageSearch::CImageSearch() : m_impl(new (std::nothrow) CImageSearchImpl) {}

// Deleting a null m_impl does nothing; the engine's destructor stops a running scan before the
// engine's members are destroyed.
CImageSearch::~CImageSearch() { delete m_impl; }

void CImageSearch::SetFolder(const char* folder, bool subfolders) {
    if (m_impl)
        m_impl->SetFolder(folder, subfolders);
}

void CImageSearch::SetExtensions(const SearchExtension* table, int count) {
    if (m_impl)
        m_impl->SetExtensions(table, count);
}

void CImageSearch::AddExtension(const char* extension, int fileType) {
    if (m_impl)
        m_impl->AddExtension(extension, fileType);
}

void CImageSearch::RemoveExtension(const char* extension) {
    if (m_impl)
        m_impl->RemoveExtension(extension);
}

bool CImageSearch::Start(bool async) { return m_impl && m_impl->Start(async); }

bool CImageSearch::IsRunning() const { return m_impl && m_impl->IsRunning(); }

bool CImageSearch::Stop(uint32_t milliseconds) { return m_impl && m_impl->Stop(milliseconds); }

int CImageSearch::GetResultCount() { return m_impl ? m_impl->GetResultCount() : 0; }

bool CImageSearch::GetResult(int position, SearchResult* result) {
    return m_impl && m_impl->GetResult(position, result);
}

int CImageSearch::GetFilesExamined() { return m_impl ? m_impl->GetFilesExamined() : 0; }

int CImageSearch::GetFilesWithImages() { return m_impl ? m_impl->GetFilesWithImages() : 0; }

// The literal lives for the whole program, so this fallback keeps the same lifetime promise as the
// engine's own text.
const char* CImageSearch::GetCurrentFolder() { return m_impl ? m_impl->GetCurrentFolder() : ""; }

void CImageSearch::SetFilter(const SearchFilter* filter) {
    if (m_impl)
        m_impl->SetFilter(filter);
}

void CImageSearch::SetSort(const SearchSortKey* keys, int count, bool ascending) {
    if (m_impl)
        m_impl->SetSort(keys, count, ascending);
}

void CImageSearch::ToggleSortDirection() {
    if (m_impl)
        m_impl->ToggleSortDirection();
}

void CImageSearch::ClearSort() {
    if (m_impl)
        m_impl->ClearSort();
}

int CImageSearch::GetExtensionCount() { return m_impl ? m_impl->GetExtensionCount() : 0; }

bool CImageSearch::GetFirstExtension(SearchExtension* extension) {
    return m_impl && m_impl->GetFirstExtension(extension);
}

bool CImageSearch::GetNextExtension(const char* previous, SearchExtension* extension) {
    return m_impl && m_impl->GetNextExtension(previous, extension);
}

bool CImageSearch::GetSummary(SearchFilter* summary) { return m_impl && m_impl->GetSummary(summary); }

CImageSource ImageSourceOfResult(const SearchResult* result) {
    CImageSource source;
    if (!result)
        return source;
    // Only the three image kinds map to an editor kind; the other fields are set after the switch,
    // so a result of any other kind returns with none of them filled.
    switch (result->kind) {
    case SEARCH_KIND_BITMAP: source.m_kind = IMAGE_KIND_BITMAP; break;
    case SEARCH_KIND_CURSOR: source.m_kind = IMAGE_KIND_CURSOR; break;
    case SEARCH_KIND_ICON: source.m_kind = IMAGE_KIND_ICON; break;
    default: return source; // any other kind leaves the source empty
    }
    // A scanned folder already ends with a separator: folder C:\img\, name logo and extension bmp
    // give C:\img\logo.bmp.
    source.m_modulePath = ResultPath(*result);
    source.m_resourceName = result->resourceName ? result->resourceName : "";
    source.m_resourceId = result->resourceId;
    return source;
}

std::string ResultPath(const SearchResult& result) {
    // A null text counts as empty, so a result with missing parts still yields a string.
    const auto text = [](const char* s) { return std::string(s ? s : ""); };
    return text(result.folder) + text(result.fileName) + "." + text(result.extension);
}
