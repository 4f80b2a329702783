/*
 * Runs the PaletteControl window. On creation it copies the creation record into a heap record
 * kept in GWLP_USERDATA and builds one ColorControl child per colour or brush, laid out row by
 * row. Clicks from those children mark the picked cell and are passed on to the parent. The PALM
 * messages read and replace the cells' colours, and the file commands move those colours through a
 * file dialog and the palette reader and writer. Both the dialog and the message box are called
 * through replaceable module-wide function pointers.
 */
#include "controls/PaletteControl.h"

#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"
#include "image/GdiHolders.h"
#include "image/PaletteFile.h"

#include <cstring>
#include <new>

namespace {

constexpr char kPaletteFilter[] = "Palette Files (*.pal)\0*.pal\0All Files (*.*)\0*.*\0";

// The program installs its file dialog; without one nothing is chosen.
bool NoFileDialog(bool, HWND, char*, const char*, int) { return false; }

PaletteFileDialogFn g_fileDialog = &NoFileDialog;
PaletteMessageBoxFn g_messageBox = &MessageBoxA;

CPaletteControlData* DataOf(HWND window) {
    return reinterpret_cast<CPaletteControlData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void ShowError(HWND window, const char* text) { g_messageBox(window, text, "Error", MB_OK | MB_ICONERROR); }

// The cells in creation order.
std::vector<HWND> Cells(HWND window) {
    std::vector<HWND> cells;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        cells.push_back(child);
    return cells;
}

// Copies the creation record field by field. When the record has no cell template, the cells take
// the control's own cursor, border width and border colour; when it has no second template, that
// template stays default.
void CopyParams(CPaletteControlData* data, const CPaletteControlParams* params) {
    data->cursor = params->cursor;
    data->borderWidth = params->borderWidth;
    data->borderColor = params->borderColor;
    if (params->background)
        data->background = *params->background;
    else
        data->background = LOGBRUSH{BS_SOLID, params->backgroundColor, 0};
    data->reserved1 = params->reserved1;
    data->reserved2 = params->reserved2;
    data->spacingX = params->spacingX;
    data->spacingY = params->spacingY;
    const CColorControlParams* cell = params->cellTemplate;
    data->cellTemplate = CColorControlParams{};
    data->cellTemplate.cursor = cell ? cell->cursor : params->cursor;
    data->cellTemplate.borderWidth = cell ? cell->borderWidth : params->borderWidth;
    data->cellTemplate.borderColor = cell ? cell->borderColor : params->borderColor;
    data->cellWidth = params->cellWidth;
    data->cellHeight = params->cellHeight;
    data->cellStyle = params->cellStyle;
    data->reserved3 = params->reserved3;
    data->secondTemplate = CColorControlParams{};
    if (const CColorControlParams* second = params->secondTemplate) {
        data->secondTemplate.cursor = second->cursor;
        data->secondTemplate.borderWidth = second->borderWidth;
        data->secondTemplate.borderColor = second->borderColor;
    }
    data->reserved4 = params->reserved4;
    data->reserved5 = params->reserved5;
}

void CreateCells(HWND window, const CPaletteControlData* data, const CPaletteControlParams* params) {
    // Brushes win over colours: once the record holds any brush, its colour list is ignored.
    const bool byBrush = !params->brushes.empty();
    const size_t count = byBrush ? params->brushes.size() : params->colors.size();
    if (count == 0)
        return;
    RECT client{};
    GetClientRect(window, &client);
    const int step = data->cellWidth + data->spacingX;
    // Counts the columns that fit in the client width after the left margin. Example: width 100,
    // spacingX 4 and cellWidth 12 give step 16 and (100 - 4) / 16 = 6 columns; cell 7 then sits at
    // column 1, row 1, x = 4 + 16 = 20. A step of zero or less falls back to one column.
    int columns = step > 0 ? (client.right - data->spacingX) / step : 1;
    if (columns < 1)
        columns = 1;
    for (size_t i = 0; i < count; ++i) {
        const int column = static_cast<int>(i % columns);
        const int row = static_cast<int>(i / columns);
        CColorControlParams cell = data->cellTemplate;
        if (byBrush)
            cell.brush = params->brushes[i];
        else
            cell.color = params->colors[i];
        // Each cell gets child ID i + 1, so the first is 1, and it receives its own filled-in copy
        // of the template as creation parameter.
        CreateWindowExA(0, kColorControlClass, "", data->cellStyle, data->spacingX + step * column,
                        data->spacingY + (data->cellHeight + data->spacingY) * row, data->cellWidth,
                        data->cellHeight, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 1)),
                        GetWindowInstance(window), &cell);
    }
}

// Recolours the cells from the front of the list; cells left without a colour are destroyed.
LRESULT SetColors(HWND window, CPaletteControlData* data, ColorList* colors) {
    if (!colors)
        return 0;
    size_t used = 0;
    // Example: with five cells and three colours, cells 0 to 2 are recoloured and cells 3 and 4
    // destroyed. With three cells and five colours, the list keeps its last two entries after the
    // erase.
    for (HWND cell : Cells(window)) {
        if (used < colors->size()) {
            SendMessageA(cell, CLRM_SETCOLOR, 1, static_cast<LPARAM>((*colors)[used++]));
        } else {
            // The picked pointer is cleared first, so later picked-cell queries do not address the
            // destroyed cell.
            if (data->picked == cell)
                data->picked = nullptr;
            DestroyWindow(cell);
        }
    }
    colors->erase(colors->begin(), colors->begin() + static_cast<std::ptrdiff_t>(used));
    return 1;
}

LRESULT GetColors(HWND window, ColorList* colors) {
    if (!colors)
        return 0;
    // Appends to whatever the list already holds. If allocation fails midway, the list keeps the
    // colours read so far and 0 is returned.
    try {
        for (HWND cell : Cells(window))
            colors->push_back(static_cast<COLORREF>(SendMessageA(cell, CLRM_GETCOLOR, 0, 0)));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

LRESULT SaveFile(HWND window) {
    char path[MAX_PATH] = {};
    // A cancelled dialog is not an error and answers 1.
    if (!g_fileDialog(false, window, path, kPaletteFilter, 0))
        return 1;
    ColorList colors;
    if (!GetColors(window, &colors)) {
        ShowError(window, "An error occurred while saving the file!");
        return 0;
    }
    // Any name: with "All Files" chosen the user may give the file another extension.
    switch (WriteOwnPaletteFile(path, &colors)) {
    case PaletteOk: return 1;
    case PaletteCannotOpen: ShowError(window, "Could not open the file!"); return 0;
    default: ShowError(window, "An error occurred while saving the file!"); return 0;
    }
}

LRESULT LoadFile(HWND window, CPaletteControlData* data) {
    char path[MAX_PATH] = {};
    if (!g_fileDialog(true, window, path, kPaletteFilter, 0))
        return 1;
    // Only the editor's own format is taken, under any name; another program may be reading the file.
    ColorList colors;
    // Only a file that cannot be opened answers 0; other read errors are shown but answer 1. In
    // both cases the cells are left unchanged.
    switch (ReadOwnPaletteFile(path, &colors)) {
    case PaletteOk: break;
    case PaletteCannotOpen: ShowError(window, "Could not open the file!"); return 0;
    default: ShowError(window, "An error occurred while reading the file!"); return 1;
    }
    // Goes through the same path as PALM_SETCOLORS, so surplus cells are destroyed and extra
    // colours ignored.
    SetColors(window, data, &colors);
    return 1;
}

LRESULT OwnMessage(HWND window, CPaletteControlData* data, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every PALM message answers 0 once the record is gone, as after WM_DESTROY.
    if (!data)
        return 0;
    switch (message) {
    case PALM_SETCURSOR: data->cursor = reinterpret_cast<HCURSOR>(lParam); return 1;
    case PALM_GETCURSOR: return reinterpret_cast<LRESULT>(data->cursor);
    // Both the template and every existing cell take the new cursor.
    case PALM_SETCELLCURSOR:
        data->cellTemplate.cursor = reinterpret_cast<HCURSOR>(lParam);
        for (HWND cell : Cells(window))
            SendMessageA(cell, CLRM_SETCURSOR, 0, lParam);
        return 1;
    case PALM_GETCELLCURSOR: return reinterpret_cast<LRESULT>(data->cellTemplate.cursor);
    case PALM_SETBKBRUSH: {
        const auto* brush = reinterpret_cast<const LOGBRUSH*>(lParam);
        if (!brush)
            return 0;
        // A brush is copied only when it differs in style, colour or hatch, and only then does a
        // non-zero wParam repaint.
        if (brush->lbStyle != data->background.lbStyle || brush->lbColor != data->background.lbColor ||
            brush->lbHatch != data->background.lbHatch) {
            data->background = *brush;
            if (wParam)
                InvalidateClient(window);
        }
        return 1;
    }
    // Answers a pointer into the record, which stays valid only until the window is destroyed.
    case PALM_GETBKBRUSH: return reinterpret_cast<LRESULT>(&data->background);
    case PALM_SETCOLORS: return SetColors(window, data, reinterpret_cast<ColorList*>(lParam));
    case PALM_GETCOLORS: return GetColors(window, reinterpret_cast<ColorList*>(lParam));
    // Without a picked cell both queries answer 0, which for the colour query is also black.
    case PALM_GETPICKEDCOLOR: return data->picked ? SendMessageA(data->picked, CLRM_GETCOLOR, 0, 0) : 0;
    case PALM_GETPICKEDBRUSH: return data->picked ? SendMessageA(data->picked, CLRM_GETLOGBRUSH, 0, 0) : 0;
    case PALM_GETPICKEDCELL: return reinterpret_cast<LRESULT>(data->picked);
    case PALM_SAVEFILE: return SaveFile(window);
    case PALM_LOADFILE: return LoadFile(window, data);
    default: return 0;
    }
}

LRESULT OnNotify(HWND window, CPaletteControlData* data, const NMHDR* header) {
    // Only notifications from the control's own cells count. The picked cell is set before the
    // parent hears of the click, so the parent's handler can already query PALM_GETPICKEDCOLOR.
    if (!data || !header || GetParent(header->hwndFrom) != window)
        return 0;
    const int code = static_cast<int>(header->code);
    if (code != CLRN_LCLICK && code != CLRN_RCLICK)
        return 0;
    data->picked = header->hwndFrom;
    NotifyParent(window, code == CLRN_LCLICK ? PALN_LCLICK : PALN_RCLICK);
    return 0;
}

LRESULT CALLBACK PaletteControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CPaletteControlData* data = DataOf(window);
    switch (message) {
    case WM_CREATE: {
        // Returning -1 makes window creation fail when the record cannot be allocated. Without a
        // creation parameter, the record keeps its defaults and no cells are made.
        data = new (std::nothrow) CPaletteControlData;
        if (!data)
            return -1;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (const auto* params = static_cast<const CPaletteControlParams*>(create->lpCreateParams)) {
            CopyParams(data, params);
            CreateCells(window, data, params);
        }
        return 0;
    }
    case WM_DESTROY:
        // USERDATA is cleared before the delete, so messages arriving later find no record instead
        // of freed memory.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete data;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        if (dc && data) {
            RECT client;
            GetClientRect(window, &client);
            // The background brush is rebuilt from the LOGBRUSH on each paint, so PALM_SETBKBRUSH
            // keeps no brush handle of its own.
            GdiObject<HBRUSH> brush(CreateBrushIndirect(&data->background));
            if (brush)
                FillRect(dc, &client, brush.get());
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        if (data && data->cursor)
            SetCursor(data->cursor);
        return 0;
    case WM_NOTIFY: return OnNotify(window, data, reinterpret_cast<const NMHDR*>(lParam));
    default:
        // The range check relies on PALM_SETCURSOR through PALM_LOADFILE being consecutive, which
        // their WM_USER offsets 0 to 12 give.
        if (message >= PALM_SETCURSOR && message <= PALM_LOADFILE)
            return OwnMessage(window, data, message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

// Defaults are the arrow cursor, the system window-frame border colour and a solid window-colour
// background; the cell template starts with the same cursor and border colour.
CPaletteControlData::CPaletteControlData()
    : cursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))), borderWidth(0),
      borderColor(GetSysColor(COLOR_WINDOWFRAME)), background{BS_SOLID, GetSysColor(COLOR_WINDOW), 0} {
    cellTemplate.cursor = cursor;
    cellTemplate.borderColor = borderColor;
}

PaletteFileDialogFn SetPaletteFileDialog(PaletteFileDialogFn dialog) {
    const PaletteFileDialogFn previous = g_fileDialog;
    g_fileDialog = dialog ? dialog : &NoFileDialog;
    return previous;
}

PaletteMessageBoxFn SetPaletteMessageBox(PaletteMessageBoxFn box) {
    const PaletteMessageBoxFn previous = g_messageBox;
    g_messageBox = box ? box : &MessageBoxA;
    return previous;
}

bool RegisterPaletteControlClass(HINSTANCE instance) {
    // The class brush is stock light grey, though WM_PAINT fills the whole client area with the
    // record's background.
    return RegisterControlWindowClass(instance, kPaletteControlClass, PaletteControlProc,
                                      static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

void UnregisterPaletteControlClass(HINSTANCE instance) { UnregisterClassA(kPaletteControlClass, instance); }
