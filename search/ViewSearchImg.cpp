/*
 * Keeps one system image handle for the current search result and paints it. LoadFoundImage frees
 * the previous handle and copies the result's texts and numbers. It then loads a bitmap, cursor or
 * icon, either from the file itself or from the module mapped as a data file, and repaints at
 * once. FreeImage picks its destroy call from m_kind, so m_kind must describe m_handle until the
 * handle is freed.
 */
#include "search/ViewSearchImg.h"

namespace {

const char kViewClass[] = "LumadrelSearchPreview";

} // namespace

CViewSearchImg::~CViewSearchImg() { FreeImage(); }

bool CViewSearchImg::CreateView(HWND parent, UINT id) {
    const char* cls = RegisterClassOnce(kViewClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                        reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
    return Create(WS_EX_CLIENTEDGE, cls, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CViewSearchImg::FreeImage() {
    if (!m_handle)
        return;
    switch (m_kind) {
    case SEARCH_KIND_BITMAP:
        DeleteObject(m_handle);
        break;
    case SEARCH_KIND_CURSOR:
        DestroyCursor(static_cast<HCURSOR>(m_handle));
        break;
    // Any kind other than bitmap or cursor is destroyed as an icon.
    default:
        DestroyIcon(static_cast<HICON>(m_handle));
        break;
    }
    m_handle = nullptr;
}

void CViewSearchImg::LoadFoundImage(const SearchResult* result) {
    FreeImage();
    if (!result) {
        // A null result keeps the old texts and kind but zeroes the size, so OnPaint draws
        // nothing.
        m_width = m_height = 0;
    } else {
        const auto text = [](const char* s) { return std::string(s ? s : ""); };
        m_width = result->width;
        m_height = result->height;
        m_folder = text(result->folder);
        m_fileName = text(result->fileName);
        m_extension = text(result->extension);
        m_resourceName = text(result->resourceName);
        m_kind = result->kind;
        m_fileType = result->fileType;
        m_bitCount = result->bitCount;
        m_resourceId = result->resourceId;
        // A kind that is neither cursor nor icon is requested as a bitmap.
        const UINT type = m_kind == SEARCH_KIND_CURSOR ? IMAGE_CURSOR
                          : m_kind == SEARCH_KIND_ICON ? IMAGE_ICON
                                                       : IMAGE_BITMAP;
        // The folder ends in a separator, so the path is folder, name, a dot and the extension.
        const std::string path = m_folder + m_fileName + "." + m_extension;
        if (m_fileType == SEARCH_FILE_BMP || m_fileType == SEARCH_FILE_CUR || m_fileType == SEARCH_FILE_ICO) {
            // The image is requested at the result's own width and height.
            m_handle = LoadImageA(nullptr, path.c_str(), type, m_width, m_height, LR_LOADFROMFILE);
        } else if (m_fileType == SEARCH_FILE_EXE || m_fileType == SEARCH_FILE_DLL) {
            if (const HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
                // A non-empty resource name is used as the name; otherwise the integer id is
                // passed through MAKEINTRESOURCEA.
                const char* name = m_resourceName.empty() ? MAKEINTRESOURCEA(m_resourceId) : m_resourceName.c_str();
                m_handle = LoadImageA(module, name, type, m_width, m_height, 0);
                // The module is released straight after the load, and only the loaded handle is
                // kept.
                FreeLibrary(module);
            }
        }
    }
    if (m_hWnd) {
        InvalidateRect(m_hWnd, nullptr, TRUE);
        UpdateWindow(m_hWnd);
    }
}

void CViewSearchImg::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    if (!dc)
        return;
    // Everything is drawn at the top-left corner at the stored size. A bitmap is copied through a
    // memory DC, and anything else is drawn as an icon.
    if (m_handle && m_kind == SEARCH_KIND_BITMAP) {
        if (const HDC memory = CreateCompatibleDC(dc)) {
            const HGDIOBJ old = SelectObject(memory, m_handle);
            BitBlt(dc, 0, 0, m_width, m_height, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
    } else if (m_handle) {
        DrawIconEx(dc, 0, 0, static_cast<HICON>(m_handle), m_width, m_height, 0, nullptr, DI_NORMAL);
    } else if (m_width > 0 && m_height > 0) {
        RECT rect = {0, 0, m_width, m_height};
        FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(m_hWnd, &paint);
}

LRESULT CViewSearchImg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        OnPaint();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
