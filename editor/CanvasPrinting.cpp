// Printing of the canvas: one page per format, header and footer lines, and the image placed by one of the
// three scaling rules. Transparent pixels of icons and cursors leave the paper untouched.
#include "editor/CanvasPrinting.h"

#include "image/DcFormats.h"
#include "image/DisplayCopy.h"
#include "image/ExactDraw.h"
#include "image/GdiHolders.h"
#include "image/Helpers.h"
#include "image/RasterEngine.h"
#include "image/WaitCursor.h"

#include <memory>
#include <utility>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// The system's document calls are held as a constant so that SetImageControlPrintCalls can put
// them back when it gets null. g_calls is what every page and document step calls through.
const CPrintCalls kSystemCalls{&StartDocA, &StartPage, &EndPage, &EndDoc, &GetDateTimeStrings};
CPrintCalls g_calls = kSystemCalls;

// Planes made for one page only; the canvas's own planes are borrowed, not held here.
struct PagePixels {
    // Planes created for this page alone. The destructor deletes them whether or not they were
    // finished.
    CDcPair ownColor;
    CDcPair ownMask;
    // What is drawn: either this page's own planes or the canvas's image and mask planes, which
    // are never deleted here.
    HDC color = nullptr;
    HDC mask = nullptr;
    PagePixels() = default;
    ~PagePixels() {
        ownColor.Delete();
        ownMask.Delete();
    }
    // Copying is deleted so that two holders can never delete the same planes.
    PagePixels(const PagePixels&) = delete;
    PagePixels& operator=(const PagePixels&) = delete;
};

bool IsIconOrCursor(const CXImageControlData* data) {
    const int kind = GetEditedImageKind(data);
    return kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR;
}

// A 32-bit format over white, and for icons and cursors its mask from alpha.
bool BuildFrom32Bit(HWND window, const CImageFormat* format, bool withMask, PagePixels* out) {
    // The window's DC serves as the reference for the colour and mask DCs created below.
    WindowDc reference(window);
    const int width = format->m_width;
    const int height = format->m_height;
    CImageFormat* composited = nullptr;
    bool ok =
        CreateTrueColorDC(&out->ownColor.dc, &out->ownColor.old, reference.get(), width, height, nullptr, false, 0, 0) &&
        UpdateAndShowDisplayCopy(out->ownColor.dc, &composited, format, RGB(255, 255, 255));
    // Only the pixels drawn into the colour DC are kept, so the format handed back is deleted at
    // once, on success or failure.
    delete composited;
    if (ok)
        out->color = out->ownColor.dc;
    // The mask is built only after the colour plane has succeeded, and only for icons and cursors.
    // It is taken from the format's alpha.
    if (ok && withMask) {
        ok = CreateMaskDC(&out->ownMask.dc, &out->ownMask.old, reference.get(), width, height, nullptr, false, 0, 0) &&
             ShowAlphaMaskInDc(out->ownMask.dc, format);
        if (ok)
            out->mask = out->ownMask.dc;
    }
    // On failure, out may still hold part of the planes. PagePixels' destructor deletes them.
    return ok;
}

// There are three cases. A format other than the canvas's is rebuilt into planes of its own. The
// canvas's 32-bit format is rebuilt over white only when needed. Any other canvas format borrows
// the canvas's image plane, and its mask plane for icons and cursors.
bool BuildPagePixels(HWND window, CXImageControlData* data, CImageFormat* format, PagePixels* out) {
    const bool withMask = IsIconOrCursor(data);
    const bool is32Bit = format->m_bitCount == 32;
    if (format != data->m_format) {
        if (is32Bit)
            return BuildFrom32Bit(window, format, withMask, out);
        // Planes of another format; the canvas keeps its own palette and planes.
        if (!LoadImageIntoDCs(window, format, nullptr, &out->ownColor, &out->ownMask, withMask, false, false, true))
            return false;
        out->color = out->ownColor.dc;
        out->mask = withMask ? out->ownMask.dc : nullptr;
        return out->color && (!withMask || out->mask);
    }
    if (is32Bit) {
        // With a white screen colour and no mask, the canvas's plane is used as it is. Otherwise
        // the page gets its own copy composited over white.
        if (GetImageControlScreenColor(data) != RGB(255, 255, 255) || withMask) {
            if (!BuildFrom32Bit(window, format, withMask, out))
                return false;
        }
        // Colour is still null here only when BuildFrom32Bit was skipped.
        if (!out->color)
            out->color = data->m_imagePlane.dc;
        return out->color != nullptr;
    }
    out->color = data->m_imagePlane.dc;
    out->mask = withMask ? data->m_maskPlane.dc : nullptr;
    return out->color && (!withMask || out->mask);
}

// The expanded line is plain text: an "&" left by "&&" is printed, not taken as a mnemonic prefix.
UINT LineFormat(int alignment) { return static_cast<UINT>(alignment) | DT_NOPREFIX; }

// Height of the text as DrawText lays it out in the area's width.
int MeasureLine(HDC dc, const std::string& text, const RECT& area, int alignment) {
    // DT_CALCRECT makes DrawText only adjust the rectangle; nothing is drawn on the page.
    RECT measured = area;
    DrawTextA(dc, text.c_str(), -1, &measured, LineFormat(alignment) | DT_CALCRECT);
    return measured.bottom - measured.top;
}

// Header at the top of the area and footer at its bottom; the area shrinks to what is left for the image.
void DrawHeaderAndFooter(HDC dc, RECT* area, const CPrintRequest& request, const std::string& path, int page,
                         const char* date, const char* time) {
    // ExpandHeaderFooter may change the alignment. It is reset to centred before the footer, so
    // the header's choice does not carry over.
    int alignment = DT_CENTER;
    const std::string header = ExpandHeaderFooter(request.m_header.c_str(), path.c_str(), page, date, time, &alignment);
    if (!header.empty()) {
        const int height = MeasureLine(dc, header, *area, alignment);
        RECT band{area->left, area->top, area->right, area->top + height};
        DrawTextA(dc, header.c_str(), -1, &band, LineFormat(alignment));
        // The area loses the line plus half a line of gap. For example, a 20-unit header moves the
        // top down by 30.
        area->top += height + height / 2;
    }
    alignment = DT_CENTER;
    const std::string footer = ExpandHeaderFooter(request.m_footer.c_str(), path.c_str(), page, date, time, &alignment);
    if (!footer.empty()) {
        const int height = MeasureLine(dc, footer, *area, alignment);
        // The band is one and a half lines high and ends at the area's bottom. For example, with
        // height 20 and bottom 1000 the band is 970 to 1000, and the area's bottom becomes 970.
        RECT band{area->left, area->bottom - height - height / 2, area->right, area->bottom};
        DrawTextA(dc, footer.c_str(), -1, &band, LineFormat(alignment));
        area->bottom = band.top;
    }
}

void StretchFormat(HDC dc, const RECT& place, const CImageFormat* format, DWORD rop) {
    // The whole format is stretched to fill place. Each call's raster operation comes from the
    // caller.
    StretchDIBits(dc, place.left, place.top, RectWidth(&place), RectHeight(&place), 0, 0, format->m_width,
                  format->m_height, format->m_colorBits, reinterpret_cast<const BITMAPINFO*>(format->m_header),
                  DIB_RGB_COLORS, rop);
}

// Colour, and with a mask XOR colour, AND mask, XOR colour: white mask pixels keep the paper.
bool DrawPagePixels(HDC dc, const RECT& place, const PagePixels& pixels) {
    // The colour plane is read back as a 24-bit format, and StretchDIBits sends it to the printer.
    FormatPtr color(ImageFormatFromDcBits(pixels.color, 24));
    if (!color)
        return false;
    // COLORONCOLOR drops rows and columns instead of blending them. The mode is restored on every
    // exit.
    const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    if (!pixels.mask) {
        StretchFormat(dc, place, color.get(), SRCCOPY);
    } else {
        FormatPtr mask(ImageFormatFromDcBits(pixels.mask, 24));
        if (!mask) {
            SetStretchBltMode(dc, oldMode);
            return false;
        }
        const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
        const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
        // Take paper P and colour C. The first XOR gives P^C. Under a white mask the AND keeps
        // P^C, and the second XOR gives back P. Under a black mask the AND gives 0, and the XOR
        // leaves C.
        StretchFormat(dc, place, color.get(), SRCINVERT);
        StretchFormat(dc, place, mask.get(), SRCAND);
        StretchFormat(dc, place, color.get(), SRCINVERT);
        SetBkColor(dc, oldBack);
        SetTextColor(dc, oldText);
    }
    SetStretchBltMode(dc, oldMode);
    return true;
}

// This is ceiling division for positive values: CeilDiv(250, 100) is 3.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Larger over smaller: the factor is never below 1.
int ScaleByRatio(int length, int a, int b) {
    if (a <= 0 || b <= 0)
        return length;
    // The product is taken in 64 bits so that length times the larger dpi cannot overflow. With
    // dpi 96 and 600, a length of 100 becomes 100*600/96 = 625.
    const long long larger = a > b ? a : b;
    const long long smaller = a > b ? b : a;
    return static_cast<int>(length * larger / smaller);
}

} // namespace

RECT PlacePrintedImage(const RECT& area, int width, int height, int mode, bool fit, SIZE screenDpi, SIZE printerDpi) {
    RECT place{0, 0, 0, 0};
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    // An empty image or an area with no room gives the empty rectangle, and nothing is drawn.
    if (areaWidth <= 0 || areaHeight <= 0 || width <= 0 || height <= 0)
        return place;
    int w = width;
    int h = height;
    // Mode 0 ignores fit and scales each axis by its own dpi ratio.
    if (mode == 0) {
        w = ScaleByRatio(width, screenDpi.cx, printerDpi.cx);
        h = ScaleByRatio(height, screenDpi.cy, printerDpi.cy);
    } else if (!fit) {
        return area;
    } else if (width < areaWidth && height < areaHeight) {
        const int byWidth = areaWidth / width;
        const int byHeight = areaHeight / height;
        const int factor = byWidth >= byHeight ? byHeight : byWidth;
        w = factor * width;
        h = factor * height;
    } else if (width > areaWidth || height > areaHeight) {
        const int byWidth = width > areaWidth ? CeilDiv(width, areaWidth) : 1;
        const int byHeight = height > areaHeight ? CeilDiv(height, areaHeight) : 1;
        const int divisor = byWidth > byHeight ? byWidth : byHeight;
        w = width / divisor;
        h = height / divisor;
    }
    // A size within the area is centred. A larger one, possible in mode 0, starts at the area's
    // edge and runs past it.
    const int left = w <= areaWidth ? (areaWidth - w) / 2 : 0;
    const int top = h <= areaHeight ? (areaHeight - h) / 2 : 0;
    SetRect(&place, area.left + left, area.top + top, area.left + left + w, area.top + top + h);
    return place;
}

int PrintImageControlPage(HWND window, HDC printer, CImageFormat* format, int page, CPrintRequest* request,
                          const char* date, const char* time) {
    CXImageControlData* data = GetImageControlData(window);
    if (!data || !printer || !format)
        return PRINT_MISSING;
    if (format->m_width == 0 || format->m_height == 0)
        return PRINT_EMPTY_FORMAT;
    // The page starts before the pixels are built. From here on, every return goes through
    // endPage, and an EndPage failure replaces the result.
    if (g_calls.startPage(printer) <= 0)
        return PRINT_STARTPAGE_FAILED;
    const auto endPage = [printer](int result) {
        return g_calls.endPage(printer) <= 0 ? PRINT_ENDPAGE_FAILED : result;
    };
    PagePixels pixels;
    if (!BuildPagePixels(window, data, format, &pixels))
        return endPage(PRINT_MISSING);
    // The record is fetched again after the pixels are built. If it is gone, the page ends with
    // PRINT_MISSING.
    if ((data = GetImageControlData(window)) == nullptr)
        return endPage(PRINT_MISSING);

    RECT area;
    int mode = 0;
    bool fit = false;
    if (request) {
        // The request's area is normalised so that reversed corners work. The header and footer
        // then shrink it.
        area = request->m_area;
        NormalizeRect(&area);
        const CMultiImage* image = GetEditedImage(data);
        DrawHeaderAndFooter(printer, &area, *request, image ? image->m_path : std::string(), page, date, time);
        if (request->m_options) {
            mode = request->m_options->m_first;
            // Only the low byte of m_second decides fit.
            fit = (request->m_options->m_second & 0xFF) != 0;
        }
    } else {
        // Without a request, the area starts at 0,0 and is the physical page less twice its
        // printable offsets.
        SetRect(&area, 0, 0, GetDeviceCaps(printer, PHYSICALWIDTH) - 2 * GetDeviceCaps(printer, PHYSICALOFFSETX),
                GetDeviceCaps(printer, PHYSICALHEIGHT) - 2 * GetDeviceCaps(printer, PHYSICALOFFSETY));
    }
    WindowDc screen(window);
    const SIZE screenDpi{GetDeviceCaps(screen.get(), LOGPIXELSX), GetDeviceCaps(screen.get(), LOGPIXELSY)};
    const SIZE printerDpi{GetDeviceCaps(printer, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSY)};
    const RECT place = PlacePrintedImage(area, format->m_width, format->m_height, mode, fit, screenDpi, printerDpi);
    // An empty place still ends the page, blank, with PRINT_DONE.
    if (!IsRectEmpty(&place) && !DrawPagePixels(printer, place, pixels))
        return endPage(PRINT_MISSING);
    return endPage(PRINT_DONE);
}

int PrintImageControl(HWND window, HDC printer, CPrintRequest* request) {
    CXImageControlData* data = GetImageControlData(window);
    const CMultiImage* image = GetEditedImage(data);
    // Every check here comes before the document starts, so these failures start no print job.
    if (!data || !printer || !image || !image->m_formats)
        return PRINT_MISSING;
    const int count = image->FormatCount();
    if (count == 0)
        return PRINT_NO_FORMAT;
    DOCINFOA document{};
    document.cbSize = sizeof(document);
    document.lpszDocName = "Image Printing";
    // The window is enabled again on this early exit as well as at the end.
    if (g_calls.startDoc(printer, &document) <= 0) {
        EnableWindow(window, TRUE);
        return PRINT_STARTDOC_FAILED;
    }
    int result = PRINT_DONE;
    if (request) {
        int first = request->m_firstFormat;
        int last = request->m_lastFormat;
        if (last < first)
            std::swap(first, last);
        // A range of 0 to 0 means the format the canvas currently shows. Otherwise out-of-range
        // ends are clamped. With 5 formats, 0 to 9 becomes 1 to 5. The range actually printed is
        // written back to the request.
        if (first == 0 && last == 0) {
            first = last = data->Item()->m_formatNumber;
        } else {
            if (first < 1 || first > count)
                first = 1;
            if (last < 1 || last > count)
                last = count;
        }
        request->m_firstFormat = first;
        request->m_lastFormat = last;
        std::string date;
        std::string time;
        // Date and time are read once, so every page of the document shows the same ones.
        g_calls.dateTime(date, time);
        WaitCursor wait;
        // Collated, each copy prints the whole range in turn; else each page is printed as many times at once.
        const int copies = request->m_copies > 1 ? request->m_copies : 1;
        const int pages = last - first + 1;
        // The count is held in 64 bits so that copies times pages cannot overflow int.
        const int64_t sheets = int64_t{copies} * pages;
        for (int64_t sheet = 0; sheet < sheets && result == PRINT_DONE; ++sheet) {
            // With 3 pages and 2 copies, collated sheets print range positions 1,2,3,1,2,3, and
            // uncollated ones 1,1,2,2,3,3.
            const int number = first + static_cast<int>(request->m_collate ? sheet % pages : sheet / copies);
            // The record and image are fetched again for each sheet. A missing one stops the loop,
            // while a missing format just skips its sheet with no page.
            data = GetImageControlData(window);
            image = GetEditedImage(data);
            CImageFormat* format = image ? image->GetFormat(number - 1) : nullptr;
            if (!data || !image)
                result = PRINT_MISSING;
            else if (format)
                result = PrintImageControlPage(window, printer, format, number - first + 1, request, date.c_str(),
                                               time.c_str());
        }
    } else {
        result = PrintImageControlPage(window, printer, data->m_format, 1, nullptr, "", "");
    }
    // EndDoc runs even after a failed page, and its own failure replaces the result.
    if (g_calls.endDoc(printer) <= 0)
        result = PRINT_ENDDOC_FAILED;
    EnableWindow(window, TRUE);
    return result;
}

// The calls are copied, so the caller's struct need not outlive this call.
void SetImageControlPrintCalls(const CPrintCalls* calls) { g_calls = calls ? *calls : kSystemCalls; }
