/*
 * Builds two read-only views of a multi-format image: CViewImg hosts one image control sized to
 * its client area, and CViewThumbnails stacks one CThumbnailCell per format, each with a scaled
 * image control above a size caption. Every view or cell first copies the format through
 * CopyFormat and gives the control a pointer to that copy, so the copy must outlive the control.
 * For that reason, each path that destroys a view or cell removes the window before releasing the
 * copy.
 */
#include "app/ImageViews.h"

#include "app/ViewEditImg.h"
#include "controls/ControlClasses.h"
#include "controls/ImageControl.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

constexpr UINT kImageId = 1;
constexpr UINT kCaptionId = 2;

// The control shows the format in place; the caller keeps the format alive while the window lives.
HWND CreateImageWindow(HWND parent, CImageFormat* format, BYTE fitMode, int x, int y, int cx, int cy) {
    // The static initializer registers the control classes on the first call only. A failed
    // registration is remembered, so every later call also returns null.
    static const bool registered = RegisterControlClasses(GetModuleHandleA(nullptr));
    if (!registered || !format)
        return nullptr;
    CImageControlParams params;
    params.cursor = LoadCursor(nullptr, IDC_ARROW);
    params.backgroundColor = RGB(255, 255, 255);
    // kImageZoom sets menu to 1 and any other mode sets it to 0. Kind becomes 1 only when the
    // format has a mask.
    params.menu = fitMode == kImageZoom ? 1 : 0;
    params.kind = format->m_mask ? 1 : 0;
    params.picture = format;
    params.fitMode = fitMode;
    // The child id is always kImageId, so the control has id 1 in a cell and in the view alike.
    return CreateWindowExA(0, kImageControlClass, nullptr, WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kImageId)), GetModuleHandleA(nullptr),
                           &params);
}

std::unique_ptr<CImageFormat> CopyFormat(const CImageFormat* format) {
    if (!format || !format->HasBlock())
        return nullptr;
    // Construction uses nothrow new, so a failed allocation yields null. A copy without a block is
    // dropped too, so callers get either null or a copy that has a block.
    std::unique_ptr<CImageFormat> copy(new (std::nothrow) CImageFormat(format));
    return copy && copy->HasBlock() ? std::move(copy) : nullptr;
}

} // namespace

CThumbnailCell::~CThumbnailCell() {
    // The picture control draws from the copy, so the window goes first.
    if (m_hWnd && IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

bool CThumbnailCell::CreateCell(HWND parent, UINT id, int x, int y, const CImageFormat* format) {
    // Copying comes first: with no format, or one without a block, the cell window is never
    // created and false is returned.
    m_format = CopyFormat(format);
    if (!m_format)
        return false;
    const char* cls =
        RegisterClassOnce("LumadrelThumbnailCell", 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    if (!cls || !Create(0, cls, nullptr, WS_CHILD | WS_VISIBLE, x, y, kWidth, kHeight, parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return false;
    // Larger formats shrink to the box keeping their proportions.
    const int width = std::max(1, m_format->m_width);
    const int height = std::max(1, m_format->m_height);
    int cx = width;
    int cy = height;
    // Only formats larger than kPictureMax on a side shrink: the longer side becomes 48 and the
    // other is scaled with MulDiv, to at least 1. For example, 96 x 64 gives 48 x 32, while 16 x
    // 16 stays 16 x 16.
    if (width > kPictureMax || height > kPictureMax) {
        if (width >= height) {
            cx = kPictureMax;
            cy = std::max(1, MulDiv(height, kPictureMax, width));
        } else {
            cy = kPictureMax;
            cx = std::max(1, MulDiv(width, kPictureMax, height));
        }
    }
    const int pictureArea = kHeight - kCaptionHeight;
    // The picture is centred in the 52-pixel area above the caption: 48 x 32 lands at (21, 10) and
    // 16 x 16 at (37, 18), and the control is created at exactly that size.
    m_image = CreateImageWindow(m_hWnd, m_format.get(), kImageStretch, (kWidth - cx) / 2, (pictureArea - cy) / 2,
                                cx, cy);
    char text[32] = {};
    // The caption shows the format's own size, such as "96x64", not the shrunk one.
    std::snprintf(text, sizeof(text), "%dx%d", static_cast<int>(m_format->m_width),
                  static_cast<int>(m_format->m_height));
    m_caption = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_CENTER, 0, pictureArea, kWidth,
                                kCaptionHeight, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kCaptionId)),
                                GetModuleHandleA(nullptr), nullptr);
    if (m_caption)
        SendMessageA(m_caption, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    // Returns true only when both children exist. On false the cell window itself stays created,
    // and the destructor removes it.
    return m_image && m_caption;
}

CViewImg::CViewImg() : m_background(CreateSolidBrush(RGB(255, 255, 255))) {}

CViewImg::~CViewImg() {
    if (m_hWnd && IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    // The brush is deleted only after the window is gone, so the window never erases with a
    // deleted brush.
    if (m_background)
        DeleteObject(m_background);
}

bool CViewImg::CreateView(HWND parent, UINT id, const RECT& rect) {
    return CreateImageViewWindow(this, "LumadrelImageView", parent, id, rect);
}

void CViewImg::DropImage() {
    // The control is destroyed before the copy it draws from is reset.
    if (m_image)
        ::DestroyWindow(m_image);
    m_image = nullptr;
    m_format.reset();
}

bool CViewImg::ShowFormat(const CMultiImage* image, int index) {
    // Dropping first means a call that fails still leaves the view empty rather than showing the
    // previous format.
    DropImage();
    if (!m_hWnd || !image)
        return false;
    // A missing format at the index gives a null copy, CreateImageWindow then returns null, and
    // the call reports false.
    m_format = CopyFormat(image->GetFormat(index));
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    m_image = CreateImageWindow(m_hWnd, m_format.get(), kImageZoom, 0, 0, client.right, client.bottom);
    if (!m_image)
        m_format.reset();
    return m_image != nullptr;
}

LRESULT CViewImg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        if (EraseViewBackground(m_hWnd, reinterpret_cast<HDC>(wParam), m_background))
            return 1;
        break;
    case WM_SIZE:
        // Keeps the control filling the client area; lParam carries the new client width and
        // height.
        if (m_image)
            SetWindowPos(m_image, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case WM_DESTROY:
        // The control is a child and is destroyed along with this window, so its handle is cleared
        // and a later DropImage does not destroy it a second time.
        m_image = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}

CViewThumbnails::CViewThumbnails() : m_background(CreateSolidBrush(RGB(192, 192, 192))) {}

CViewThumbnails::~CViewThumbnails() {
    if (m_hWnd && IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    // The cell windows are children of this view and were destroyed with it, so each cell
    // destructor finds no window left.
    m_cells.clear();
    if (m_background)
        DeleteObject(m_background);
}

bool CViewThumbnails::CreateView(HWND parent, UINT id, const RECT& rect) {
    return CreateImageViewWindow(this, "LumadrelThumbnailsView", parent, id, rect);
}

bool CViewThumbnails::ShowImage(const CMultiImage* image) {
    // Old cells go first. If a later cell fails, false is returned and the cells made before it
    // stay shown.
    m_cells.clear();
    if (!m_hWnd || !image)
        return false;
    for (int i = 0; i < image->FormatCount(); ++i) {
        std::unique_ptr<CThumbnailCell> cell(new (std::nothrow) CThumbnailCell);
        // Cells get ids 1, 2, and so on, and stack at x 5 with y = 5 + i * 75, so the third cell
        // (i = 2) starts at y 155.
        if (!cell || !cell->CreateCell(m_hWnd, static_cast<UINT>(i + 1), kMargin,
                                       kMargin + i * (CThumbnailCell::kHeight + kMargin), image->GetFormat(i)))
            return false;
        m_cells.push_back(std::move(cell));
    }
    return true;
}

LRESULT CViewThumbnails::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND && EraseViewBackground(m_hWnd, reinterpret_cast<HDC>(wParam), m_background))
        return 1;
    return DefWindowProc(message, wParam, lParam);
}
