// Printing the canvas's formats, one per page, with a header and a footer line, on a printer DC that the
// caller has obtained.
#pragma once

#include "editor/ImageControlData.h"
#include "image/PrintRequest.h"

#include <string>

enum PrintResult {
    PRINT_DONE = 0,
    PRINT_MISSING = 1, // no window, DC, record, image or format, or the page's pixels could not be built
    PRINT_NO_FORMAT = 4,
    PRINT_EMPTY_FORMAT = 5, // width or height 0
    PRINT_STARTDOC_FAILED = 100,
    PRINT_STARTPAGE_FAILED = 101,
    PRINT_ENDPAGE_FAILED = 102,
    PRINT_ENDDOC_FAILED = 103,
};

// The formats the request names (the current one without a request), one document, one page each.
int PrintImageControl(HWND window, HDC printer, CPrintRequest* request);
// One page: the format with the request's header, footer and scaling (none without a request).
int PrintImageControlPage(HWND window, HDC printer, CImageFormat* format, int page, CPrintRequest* request,
                          const char* date, const char* time);

// Where a format of width x height is printed in the area. Mode 0 scales by the ratio of the screen's and
// the printer's pixels per inch (never below 1); other modes fit by whole factors or stretch to the area.
// Empty when the area has no room.
RECT PlacePrintedImage(const RECT& area, int width, int height, int mode, bool fit, SIZE screenDpi, SIZE printerDpi);

// The document calls and the clock of the header and footer; tests replace them. Null puts the system's back.
struct CPrintCalls {
    int(WINAPI* startDoc)(HDC, const DOCINFOA*);
    int(WINAPI* startPage)(HDC);
    int(WINAPI* endPage)(HDC);
    int(WINAPI* endDoc)(HDC);
    void (*dateTime)(std::string& date, std::string& time);
};
void SetImageControlPrintCalls(const CPrintCalls* calls);
