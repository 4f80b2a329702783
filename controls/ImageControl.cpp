/*
 * Implements a window class that shows a device-independent picture held in memory DCs and lets
 * the user edit it with pencil, brush, fill, line and figure tools. WM_CREATE copies
 * CImageControlParams into a heap CImageControlData kept in GWLP_USERDATA and loads the picture
 * into a colour plane and, for kinds 1 and 2, a monochrome mask plane. Painting stretches or zooms
 * the colour plane through an off-screen bitmap; mouse messages feed Press, Move and Release,
 * which share one file-wide drag state. IMCM_GETDIB reads the planes back into a new global block
 * handed to the picture; the menu tracker and message box can be swapped through setters.
 */
#include "controls/ImageControl.h"

#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"
#include "image/DibLayout.h"
#include "image/GdiHolders.h"
#include "image/WaitCursor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr DWORD kAndPatternXorDest = 0x006A01E9; // (P & S) ^ D
constexpr DWORD kDestAndNotSource = 0x00220326;  // D & ~S
constexpr DWORD kSourceAndPatternOrDest = 0x00EA02E9; // (S & P) | D

// Default tracker: shows the popup at screen coordinates; without TPM_RETURNCMD the chosen command
// reaches the owner as WM_COMMAND.
BOOL SystemMenuTracker(HMENU menu, UINT flags, int x, int y, HWND owner) {
    return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

// Replaceable hooks; the setters below fall back to these system functions when given null.
ImageMenuTrackerFn g_menuTracker = &SystemMenuTracker;
ImageMessageBoxFn g_messageBox = &MessageBoxA;

// One drag at a time for all windows of the class.
struct DragState {
    // start is the snapped press point, previous the last point drawn to, current the newest
    // snapped point, all client pixels at cell corners.
    POINT start{};
    POINT previous{};
    POINT current{};
    POINT lastCell{-1, -1};
    bool drawing = false; // pencil or brush
    // rubberDc is a window DC held from press to release; only EndRubber releases it, using
    // rubberWindow to name its owner.
    HWND rubberWindow = nullptr;
    HDC rubberDc = nullptr;
};
DragState g_drag;

// Null before WM_CREATE stores the data, after WM_DESTROY clears it, or when creation had no
// params; every handler checks.
CImageControlData* DataOf(HWND window) {
    return reinterpret_cast<CImageControlData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// A zoom of 0 would divide by zero.
int ZoomOf(const CImageControlData* data) { return data->zoom ? data->zoom : 1; }

// Only kinds 1 and 2 get a mask plane; every other kind is colour only.
bool HasMaskPlane(const CImageControlData* data) { return data->kind == 1 || data->kind == 2; }

// The transparent pixels (mask 1) show the screen brush: colour = (brush AND mask) XOR colour. Applying it
// twice gives the colour bits back.
void Compose(CImageControlData* data) {
    // Without a mask or a screen brush the colour plane stays as loaded.
    if (!HasMaskPlane(data) || !data->mask.dc || !data->screenBrush)
        return;
    const HDC dc = data->color.dc;
    SelectGuard brush(dc, data->screenBrush);
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    // The mono mask maps 1 to the white background and 0 to the black text colour, so pattern AND
    // source is the brush where the mask is 1 and zero elsewhere; XOR then leaves mask-0 pixels
    // unchanged.
    BitBlt(dc, 0, 0, data->width, data->height, data->mask.dc, 0, 0, kAndPatternXorDest);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
}

// Header and colour table of `bitCount` bits, the table taken from `source` where it has entries.
std::vector<BYTE> MakeInfo(int width, int height, int bitCount, const BITMAPINFOHEADER* source) {
    // Only depths of 8 bits or less get a table: bitCount 4 gives 16 entries, 40 + 64 = 104 bytes
    // before the bits.
    const int entries = bitCount <= 8 ? (1 << bitCount) : 0;
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD), 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    *header = PlainDibHeader(width, height, bitCount);
    header->biSizeImage = static_cast<DWORD>(GetRowsSize(bitCount, width, height));
    if (source && entries) {
        // No more entries are copied than GetDibPaletteColors reports, so a short table leaves the
        // rest zeroed, which is black.
        const int available = std::min(entries, GetDibPaletteColors(source));
        std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), reinterpret_cast<const BYTE*>(source) + source->biSize,
                    static_cast<size_t>(available) * sizeof(RGBQUAD));
    }
    return info;
}

// Index 0 black, index 1 white, used both when the mask is loaded and when it is read back.
void SetMonoTable(std::vector<BYTE>& info) {
    auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
}

// Makes the planes from the picture; false, with no planes, on any failure.
bool LoadPicture(HWND window, CImageControlData* data) {
    // Old planes go first, so any failure below leaves width and height at 0 and no planes.
    data->DeletePlanes();
    CImageFormat* picture = data->picture;
    if (!picture || !picture->m_header || !picture->m_block)
        return false;
    const bool hasMask = HasMaskPlane(data);
    DibBlockLayout layout;
    // The picture's block is checked before its bits are read.
    if (!CheckDibBlock(picture->m_header, picture->m_blockSize, hasMask, &layout))
        return false;
    const BITMAPINFOHEADER* source = picture->m_header;
    const int width = source->biWidth;
    // The height comes from the layout's colour rows, not biHeight, which WriteBack sets to twice
    // the rows for a masked picture.
    const int height = static_cast<int>(layout.colorRows);
    if (width <= 0 || height <= 0)
        return false;
    // Colour bits follow header and table; the mask rows follow the colour rows.
    const BYTE* colorBits = reinterpret_cast<const BYTE*>(source) + layout.headerSize + layout.colorTableSize;
    const BYTE* maskBits = colorBits + layout.colorBitsSize;

    WaitCursor wait;
    ScreenDcHolder screen;
    const HDC windowDc = GetDC(window);
    // The plane's DC takes over the new bitmap and deletes it if the DC cannot be made; a null
    // bitmap also fails.
    bool ok = data->color.Create(windowDc, CreateCompatibleBitmap(screen.get(), width, height));
    if (ok && hasMask)
        ok = data->mask.Create(windowDc, CreateBitmap(width, height, 1, 1, nullptr));
    if (windowDc)
        ReleaseDC(window, windowDc);
    if (!ok) {
        data->DeletePlanes();
        return false;
    }
    data->width = width;
    data->height = height;
    data->colorCount = picture->m_colorCount;
    // White colour and black mask give defined pixels before the bits are set.
    PatBlt(data->color.dc, 0, 0, width, height, WHITENESS);
    if (data->mask.dc)
        PatBlt(data->mask.dc, 0, 0, width, height, BLACKNESS);

    try {
        std::vector<BYTE> info = MakeInfo(width, height, source->biBitCount, source);
        // Keeps the source's row order so top-down bits are read in the order they are stored.
        if (source->biHeight < 0) // rows top-down
            reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biHeight = -height;
        // SetDIBitsToDevice returns the scan lines set; anything short of all rows counts as
        // failure.
        ok = SetDIBitsToDevice(data->color.dc, 0, 0, width, height, 0, 0, 0, height, colorBits,
                               reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS) == height;
        if (ok && hasMask) {
            std::vector<BYTE> maskInfo = MakeInfo(width, height, 1, nullptr);
            SetMonoTable(maskInfo);
            ok = SetDIBitsToDevice(data->mask.dc, 0, 0, width, height, 0, 0, 0, height, maskBits,
                                   reinterpret_cast<const BITMAPINFO*>(maskInfo.data()), DIB_RGB_COLORS) == height;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        data->DeletePlanes();
        return false;
    }
    // The shown colour plane stays composed with the screen brush; WriteBack removes it before
    // reading.
    Compose(data);
    return true;
}

// ---- painting

void DrawGrid(HDC dc, const CImageControlData* data, int cw, int ch, int ox, int oy) {
    // Lines sit on the last pixel column and row of each zoomed cell and stop at the picture's
    // edge; zoom 8 with ox 10 gives vertical lines at x = 17, 25, 33 and so on.
    const int zoom = ZoomOf(data);
    GdiObject<HBRUSH> made(CreateBrushIndirect(&data->grid));
    // Falls back to the stock black brush when the LOGBRUSH cannot be made; stock objects need no
    // delete.
    const HBRUSH brush = made ? made.get() : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const int pictureWidth = zoom * data->width;
    const int pictureHeight = zoom * data->height;
    for (int x = ox + zoom - 1; x < cw - ox && x < ox + pictureWidth; x += zoom) {
        const RECT line{x, oy, x + 1, oy + pictureHeight};
        FillRect(dc, &line, brush);
    }
    for (int y = oy + zoom - 1; y < ch - oy && y < oy + pictureHeight; y += zoom) {
        const RECT line{ox, y, ox + pictureWidth, y + 1};
        FillRect(dc, &line, brush);
    }
}

void Paint(HWND window, HDC dc, CImageControlData* data) {
    RECT client;
    GetClientRect(window, &client);
    const int cw = client.right;
    const int ch = client.bottom;
    const int w = data->width;
    const int h = data->height;
    const int zoom = ZoomOf(data);
    SetStretchBltMode(dc, COLORONCOLOR);
    // Stretch fills the whole client area and ignores the picture's aspect.
    if (data->fitMode == kImageStretch) {
        StretchBlt(dc, 0, 0, cw, ch, data->color.dc, 0, 0, w, h, SRCCOPY);
        return;
    }
    int x = 0, y = 0, dw = w, dh = h;
    switch (data->fitMode) {
    // Fit to sides uses the full client width at the picture's own height, centred vertically; fit
    // to height mirrors it.
    case kImageFitSides:
        dw = cw;
        y = std::max(0, (ch - h) / 2);
        break;
    case kImageFitHeight:
        dh = ch;
        x = std::max(0, (cw - w) / 2);
        break;
    // Zoom makes each picture pixel zoom × zoom screen pixels, centred: a 32 × 32 picture at zoom
    // 4 in a 200 × 150 client is drawn 128 × 128 at (36, 11).
    default:
        dw = zoom * w;
        dh = zoom * h;
        x = std::max(0, (cw - dw) / 2);
        y = std::max(0, (ch - dh) / 2);
        break;
    }
    const bool zoomed = data->fitMode != kImageFitSides && data->fitMode != kImageFitHeight;
    // The grid is drawn only at zoom 4 or more.
    const bool grid = zoomed && data->showGrid && zoom >= 4;
    // A 1:1 picture covering the whole client leaves no background to show, so a direct copy is
    // enough.
    if (zoomed && zoom == 1 && dw >= cw && dh >= ch && !grid) {
        BitBlt(dc, 0, 0, cw, ch, data->color.dc, 0, 0, SRCCOPY);
        return;
    }
    // Off the screen first: background, picture and grid appear at once.
    MemoryDc memory(dc);
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, cw, ch));
    // If the memory DC or bitmap cannot be made, nothing is drawn this time.
    if (!memory || !bitmap)
        return;
    SelectGuard select(memory.get(), bitmap.get());
    {
        GdiObject<HBRUSH> background(CreateBrushIndirect(&data->background));
        FillRect(memory.get(), &client,
                 background ? background.get() : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    SetStretchBltMode(memory.get(), COLORONCOLOR);
    StretchBlt(memory.get(), x, y, dw, dh, data->color.dc, 0, 0, w, h, SRCCOPY);
    if (grid)
        DrawGrid(memory.get(), data, cw, ch, x, y);
    BitBlt(dc, 0, 0, cw, ch, memory.get(), 0, 0, SRCCOPY);
}

// ---- tools

POINT Snap(const CImageControlData* data, int x, int y) {
    // Turns client coordinates into the top-left corner of the picture pixel under them, clamped
    // to the picture: zoom 4 and x 22 give pixel 5 and x 20. An empty picture clamps to 0.
    const int zoom = ZoomOf(data);
    const int px = std::clamp(x / zoom, 0, std::max(0, data->width - 1));
    const int py = std::clamp(y / zoom, 0, std::max(0, data->height - 1));
    return POINT{px * zoom, py * zoom};
}

// Tells Dot to leave each cell's last column and row unpainted so grid lines stay visible.
bool GridShown(const CImageControlData* data) { return data->showGrid && ZoomOf(data) > 1; }

// A square dot of `size` picture pixels at a snapped point, on the screen and in the colour plane.
void Dot(HWND window, CImageControlData* data, POINT at, int size) {
    const int zoom = ZoomOf(data);
    GdiObject<HBRUSH> brush(CreateSolidBrush(data->drawColor));
    if (!brush)
        return;
    const int cell = GridShown(data) ? zoom - 1 : zoom;
    // The square is centred on the cell: size 3 starts one cell up and left, while an even size
    // reaches one cell further up and left than down and right.
    const int left = at.x - at.x % zoom - (size / 2) * zoom;
    const int top = at.y - at.y % zoom - (size / 2) * zoom;
    // The screen gets the dot at once, without waiting for WM_PAINT; the colour plane then gets
    // the same square in picture pixels.
    if (const HDC dc = GetDC(window)) {
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                const RECT r{left + column * zoom, top + row * zoom, left + column * zoom + cell,
                             top + row * zoom + cell};
                FillRect(dc, &r, brush.get());
            }
        }
        ReleaseDC(window, dc);
    }
    const int px = at.x / zoom;
    const int py = at.y / zoom;
    // Only the centre pixel is checked against the picture; FillRect clips the rest of the square
    // to the bitmap.
    if (px >= 0 && py >= 0 && px < data->width && py < data->height) {
        const RECT r{px - size / 2, py - size / 2, px - size / 2 + size, py - size / 2 + size};
        FillRect(data->color.dc, &r, brush.get());
    }
}

// Dots along the picture pixels between two snapped points.
void DotLine(HWND window, CImageControlData* data, POINT from, POINT to, int size) {
    // Bresenham's line over picture pixels with one error term; each step moves x, y or both, so
    // dots touch. From (0,0) to (3,1): dx 3, dy -1, error 2, dots at (0,0), (1,0), (2,1), (3,1).
    const int zoom = ZoomOf(data);
    int x0 = from.x / zoom, y0 = from.y / zoom;
    const int x1 = to.x / zoom, y1 = to.y / zoom;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Dot(window, data, POINT{x0 * zoom, y0 * zoom}, size);
        if (x0 == x1 && y0 == y1)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

bool IsRubberTool(BYTE tool) {
    // Line and the tools from rectangle through filled ellipse use a rubber band, relying on those
    // tool values being consecutive.
    return tool == kImageToolLine || (tool >= kImageToolRectangle && tool <= kImageToolFilledEllipse);
}

// The rubber band between the start and `to`, inverted on the window; drawing it twice removes it.
void DrawRubber(const CImageControlData* data, POINT to) {
    const HDC dc = g_drag.rubberDc;
    if (!dc)
        return;
    const int zoom = ZoomOf(data);
    // XOR with a white pen inverts pixels, so drawing the same band twice restores them.
    const int oldRop = SetROP2(dc, R2_XORPEN);
    SelectGuard pen(dc, GetStockObject(WHITE_PEN));
    SelectGuard brush(dc, GetStockObject(NULL_BRUSH));
    const POINT from = g_drag.start;
    if (data->tool == kImageToolLine) {
        // The line runs near the cell's centre: zoom 8 gives an offset of 3, zoom 1 gives 0.
        const int centre = zoom / 2 - (zoom > 1 ? 1 : 0);
        MoveToEx(dc, from.x + centre, from.y + centre, nullptr);
        LineTo(dc, to.x + centre, to.y + centre);
    } else {
        // Adding zoom to the far corner makes the band cover the end cell as well.
        const int left = std::min(from.x, to.x), right = std::max(from.x, to.x) + zoom;
        const int top = std::min(from.y, to.y), bottom = std::max(from.y, to.y) + zoom;
        if (data->tool == kImageToolRectangle || data->tool == kImageToolFilledRectangle)
            Rectangle(dc, left, top, right, bottom);
        else
            Ellipse(dc, left, top, right, bottom);
    }
    SetROP2(dc, oldRop);
}

void EndRubber() {
    if (g_drag.rubberDc)
        ReleaseDC(g_drag.rubberWindow, g_drag.rubberDc);
    g_drag.rubberDc = nullptr;
    g_drag.rubberWindow = nullptr;
}

void CommitFigure(HWND window, CImageControlData* data) {
    // The band is released without being erased; the repaint at the end draws the plane over it.
    EndRubber();
    const int zoom = ZoomOf(data);
    const HDC dc = data->color.dc;
    // Snapped client points become picture pixels, since the figure goes into the colour plane.
    const POINT a{g_drag.start.x / zoom, g_drag.start.y / zoom};
    const POINT b{g_drag.current.x / zoom, g_drag.current.y / zoom};
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const BYTE tool = data->tool;
    if (tool == kImageToolLine || tool == kImageToolRectangle || tool == kImageToolEllipse) {
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, data->drawColor));
        SelectGuard selectPen(dc, pen.get());
        SelectGuard selectBrush(dc, GetStockObject(NULL_BRUSH));
        if (tool == kImageToolLine) {
            MoveToEx(dc, a.x, a.y, nullptr);
            LineTo(dc, b.x, b.y);
        } else if (tool == kImageToolRectangle) {
            // GDI leaves out the right and bottom edges, so +1 includes the far pixel.
            Rectangle(dc, left, top, right + 1, bottom + 1);
        } else {
            Ellipse(dc, left, top, right + 1, bottom + 1);
        }
    } else {
        // Filled figures cover the corner cells exactly: how far a figure without a pen reaches on the
        // right and bottom differs between platforms, so the outline is drawn in the same colour.
        GdiObject<HBRUSH> brush(CreateSolidBrush(data->drawColor));
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, data->drawColor));
        SelectGuard selectBrush(dc, brush.get());
        SelectGuard selectPen(dc, pen.get());
        if (tool == kImageToolFilledRectangle)
            Rectangle(dc, left, top, right + 1, bottom + 1);
        else
            Ellipse(dc, left, top, right + 1, bottom + 1);
    }
    // The line's last pixel.
    if (tool == kImageToolLine)
        Dot(window, data, g_drag.current, 1);
    // Repainting from the plane also clears what is left of the rubber band.
    InvalidateRect(window, nullptr, FALSE);
}

// Fills the area of the pressed pixel's colour connected to it with the drawing colour.
void FloodFillAt(HWND window, CImageControlData* data, POINT at) {
    WaitCursor wait;
    const int zoom = ZoomOf(data);
    const int px = at.x / zoom;
    const int py = at.y / zoom;
    const HDC color = data->color.dc;
    // The pressed pixel's colour is the one to replace.
    const COLORREF target = GetPixel(color, px, py);
    MemoryDc mono(color);
    GdiObject<HBITMAP> bitmap(CreateBitmap(data->width, data->height, 1, 1, nullptr));
    GdiObject<HBRUSH> brush(CreateSolidBrush(data->drawColor));
    if (!mono || !bitmap || !brush)
        return;
    SelectGuard selectBitmap(mono.get(), bitmap.get());
    // Colour to mono: the pixels of the source's background colour become 1.
    const COLORREF oldBack = SetBkColor(color, target);
    BitBlt(mono.get(), 0, 0, data->width, data->height, color, 0, 0, SRCCOPY);
    {
        SelectGuard black(mono.get(), GetStockObject(BLACK_BRUSH));
        // Fills black from the pressed pixel, stopping at 0 pixels, so the connected run of
        // target-coloured 1 pixels turns 0.
        ExtFloodFill(mono.get(), px, py, RGB(0, 0, 0), FLOODFILLBORDER);
    }
    // A second colour-to-mono copy XORed in: filled pixels become 1, target pixels outside the
    // region and all other pixels become 0, so the mask is 1 exactly on the region.
    BitBlt(mono.get(), 0, 0, data->width, data->height, color, 0, 0, SRCINVERT);
    // Mono to colour: 1 becomes the background colour (white), 0 the text colour (black).
    SetBkColor(color, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(color, RGB(0, 0, 0));
    // D AND NOT S clears the region to black and leaves every other pixel as it was.
    BitBlt(color, 0, 0, data->width, data->height, mono.get(), 0, 0, kDestAndNotSource);
    {
        SelectGuard selectBrush(color, brush.get());
        // With the region white in the source, source AND pattern gives the fill colour there and
        // zero elsewhere; OR puts it into the cleared region.
        BitBlt(color, 0, 0, data->width, data->height, mono.get(), 0, 0, kSourceAndPatternOrDest);
    }
    SetBkColor(color, oldBack);
    SetTextColor(color, oldText);
    InvalidateRect(window, nullptr, FALSE);
}

void Press(HWND window, CImageControlData* data, int x, int y) {
    // Without a colour plane no tool acts.
    if (!data->color.dc)
        return;
    const POINT at = Snap(data, x, y);
    const int zoom = ZoomOf(data);
    // All three points start at the press so the first move draws from here.
    g_drag.start = g_drag.previous = g_drag.current = at;
    // lastCell lets Move ignore motion inside the same picture pixel.
    g_drag.lastCell = POINT{at.x / zoom, at.y / zoom};
    switch (data->tool) {
    case kImageToolFill: FloodFillAt(window, data, at); break;
    case kImageToolPencil:
    case kImageToolBrush:
        g_drag.drawing = true;
        Dot(window, data, at, data->tool == kImageToolPencil ? 1 : data->dotSize);
        break;
    default:
        if (IsRubberTool(data->tool)) {
            // A band left by a window that never saw its release is dropped.
            EndRubber();
            g_drag.rubberDc = GetDC(window);
            g_drag.rubberWindow = g_drag.rubberDc ? window : nullptr;
            DrawRubber(data, at);
        }
        break;
    }
}

void Move(HWND window, CImageControlData* data, int x, int y) {
    if (!data->color.dc)
        return;
    // The band counts only in the window that took it, because the drag state is shared by all
    // windows.
    const bool rubber = IsRubberTool(data->tool) && g_drag.rubberWindow == window;
    if (!g_drag.drawing && !rubber)
        return;
    const POINT at = Snap(data, x, y);
    const int zoom = ZoomOf(data);
    const POINT cell{at.x / zoom, at.y / zoom};
    // Motion inside one cell is ignored, so dots and the band change once per cell.
    if (cell.x == g_drag.lastCell.x && cell.y == g_drag.lastCell.y)
        return;
    g_drag.lastCell = cell;
    g_drag.current = at;
    if (g_drag.drawing) {
        DotLine(window, data, g_drag.previous, at, data->tool == kImageToolPencil ? 1 : data->dotSize);
    } else {
        // Drawing the band again at the previous end erases it before the new one is drawn.
        DrawRubber(data, g_drag.previous);
        DrawRubber(data, at);
    }
    g_drag.previous = g_drag.current;
}

void Release(HWND window, CImageControlData* data) {
    // Pencil and brush have already written every dot, so release only ends the stroke.
    if (g_drag.drawing) {
        g_drag.drawing = false;
        return;
    }
    // A figure is committed only by the window holding the band.
    if (IsRubberTool(data->tool) && g_drag.rubberWindow == window && data->color.dc)
        CommitFigure(window, data);
}

// Builds a fresh popup each time, checking the current mode; with the default tracker the choice
// returns as WM_COMMAND.
void ShowMenu(HWND window, const CImageControlData* data, int x, int y) {
    const HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    const struct {
        UINT command;
        const char* text;
        bool checked;
    } entries[] = {
        {kImageMenuStretch, "&Stretch to Fit", data->fitMode == kImageStretch},
        {kImageMenuFitSides, "&Fit to Sides", data->fitMode == kImageFitSides},
        {kImageMenuFitHeight, "&Fit to Height", data->fitMode == kImageFitHeight},
        {kImageMenuActualSize, "&100%", data->fitMode == kImageZoom && data->zoom == 1},
    };
    for (const auto& entry : entries)
        AppendMenuA(menu, MF_STRING | (entry.checked ? MF_CHECKED : MF_UNCHECKED), entry.command, entry.text);
    POINT at{x, y};
    ClientToScreen(window, &at);
    g_menuTracker(menu, TPM_LEFTBUTTON, at.x, at.y, window);
    DestroyMenu(menu);
}

LRESULT SetFitMode(HWND window, CImageControlData* data, BYTE mode, BYTE zoom) {
    // Repaints only on a real change and always returns 1; stretch and fit modes keep the current
    // zoom.
    if (data->fitMode != mode || data->zoom != zoom) {
        data->fitMode = mode;
        data->zoom = zoom;
        InvalidateClient(window);
    }
    return 1;
}

// ---- write-back

void ShowInfo(const char* text) { g_messageBox(nullptr, text, "Info", MB_OK | MB_ICONINFORMATION); }

bool ReadPlane(CImagePlane& plane, int height, BYTE* bits, BITMAPINFO* info) {
    // The bitmap is read while no context holds it.
    SelectObject(plane.dc, plane.old);
    ScreenDcHolder screen;
    // GetDIBits fills bits in the row layout described by info and returns the lines copied; a
    // short read fails.
    const int read = GetDIBits(screen.get(), plane.bitmap, 0, static_cast<UINT>(height), bits, info, DIB_RGB_COLORS);
    SelectObject(plane.dc, plane.bitmap);
    return read == height;
}

LRESULT WriteBack(CImageControlData* data) {
    CImageFormat* picture = data->picture;
    if (!picture || !data->color.dc)
        return 0;
    int bitCount = 0;
    // Counts other than 2, 16 and 256 give 0 bits unless the picture's header says 24.
    switch (data->colorCount) {
    case 2: bitCount = 1; break;
    case 16: bitCount = 4; break;
    case 256: bitCount = 8; break;
    default:
        // The 16-bit colour count cannot name the deeper formats; the picture's own header can.
        if (picture->m_header && picture->m_header->biBitCount == 24)
            bitCount = 24;
        break;
    }
    if (!bitCount) {
        ShowInfo("Bitmaps with a number of bits per pixel greater than 24 are not supported!");
        return 0;
    }
    WaitCursor wait;
    const bool hasMask = HasMaskPlane(data) && data->mask.dc;
    const int w = data->width;
    const int h = data->height;
    // The block is a 40-byte header, then a table of 4 bytes per entry (64 for 4 bits), then
    // colour rows, then mask rows.
    const DWORD tableSize = bitCount <= 8 ? (1u << bitCount) * 4 : 0;
    const DWORD colorSize = static_cast<DWORD>(GetRowsSize(bitCount, w, h));
    const DWORD maskSize = hasMask ? static_cast<DWORD>(GetRowsSize(1, w, h)) : 0;
    const DWORD size = sizeof(BITMAPINFOHEADER) + tableSize + colorSize + maskSize;
    // Moveable, zeroed memory, locked while filled and unlocked before it is handed on.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    BYTE* bytes = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    bool ok = true;
    Compose(data); // undone: the colour bits as they are
    if (hasMask) {
        try {
            std::vector<BYTE> maskInfo = MakeInfo(w, h, 1, nullptr);
            SetMonoTable(maskInfo);
            // The mask is read into the space after the colour rows.
            ok = ReadPlane(data->mask, h, bytes + sizeof(BITMAPINFOHEADER) + tableSize + colorSize,
                           reinterpret_cast<BITMAPINFO*>(maskInfo.data()));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    *header = PlainDibHeader(w, h, bitCount);
    header->biSizeImage = colorSize;
    // The block's own header serves as the BITMAPINFO, so GetDIBits writes the colour table
    // straight into the block.
    if (ok)
        ok = ReadPlane(data->color, h, bytes + sizeof(BITMAPINFOHEADER) + tableSize,
                       reinterpret_cast<BITMAPINFO*>(header));
    // GetDIBits may rewrite the header's counts.
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biClrUsed = 0;
    header->biClrImportant = 0;
    header->biXPelsPerMeter = header->biYPelsPerMeter = 0;
    header->biSizeImage = colorSize + maskSize;
    // With a mask, biHeight counts the rows of both planes.
    if (hasMask)
        header->biHeight = 2 * h;
    // Composes again for display whether or not the reads worked.
    Compose(data);
    GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return 0;
    }
    if (!picture->AttachBlock(block, size, hasMask))
        return 0;
    return 1;
}

// ---- window procedure

LRESULT OwnMessage(HWND window, CImageControlData* data, UINT message, LPARAM lParam) {
    // Setters return 1 and getters the value; IMCM_GETDIB returns 1 only when the picture took the
    // new block.
    switch (message) {
    case IMCM_SETCURSOR: data->cursor = reinterpret_cast<HCURSOR>(lParam); return 1;
    case IMCM_GETCURSOR: return reinterpret_cast<LRESULT>(data->cursor);
    case IMCM_ACTUALSIZE: return SetFitMode(window, data, kImageZoom, 1);
    case IMCM_STRETCH: return SetFitMode(window, data, kImageStretch, data->zoom);
    case IMCM_FITSIDES: return SetFitMode(window, data, kImageFitSides, data->zoom);
    case IMCM_FITHEIGHT: return SetFitMode(window, data, kImageFitHeight, data->zoom);
    case IMCM_GETWIDTH: return data->width;
    case IMCM_GETHEIGHT: return data->height;
    case IMCM_GETDIB: return WriteBack(data);
    // Tool, colours and brush size are stored as given, with no range check; tool and size are cut
    // to a byte.
    case IMCM_SETTOOL: data->tool = static_cast<BYTE>(lParam); return 1;
    case IMCM_GETTOOL: return data->tool;
    case IMCM_SETCOLOR: data->color1 = static_cast<COLORREF>(lParam); return 1;
    case IMCM_GETCOLOR: return static_cast<LRESULT>(data->color1);
    case IMCM_SETCOLOR2: data->color2 = static_cast<COLORREF>(lParam); return 1;
    case IMCM_GETCOLOR2: return static_cast<LRESULT>(data->color2);
    case IMCM_SETBRUSHSIZE: data->dotSize = static_cast<BYTE>(lParam); return 1;
    case IMCM_GETBRUSHSIZE: return data->dotSize;
    default: return 0;
    }
}

bool IsOwnMessage(UINT message) {
    // Messages between IMCM_FITHEIGHT and IMCM_GETWIDTH fall outside both ranges and go to
    // DefWindowProc.
    return (message >= IMCM_SETCURSOR && message <= IMCM_FITHEIGHT) ||
           (message >= IMCM_GETWIDTH && message <= IMCM_GETBRUSHSIZE);
}

void Create(HWND window, const CREATESTRUCTA* create) {
    const auto* params = static_cast<const CImageControlParams*>(create->lpCreateParams);
    // Without params the window gets no data, and every handler then does nothing.
    if (!params)
        return;
    auto* data = new (std::nothrow) CImageControlData;
    if (!data) {
        // The screen brush was handed over.
        if (params->screenBrush)
            DeleteObject(params->screenBrush);
        return;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    data->cursor = params->cursor;
    data->flag = params->flag;
    data->frameColor = params->frameColor;
    // A brush background is copied only when one is given; otherwise only the colour changes and
    // the default solid style stays.
    if (params->backgroundIsBrush && params->backgroundBrush)
        data->background = *params->backgroundBrush;
    else if (!params->backgroundIsBrush)
        data->background.lbColor = params->backgroundColor;
    if (params->gridIsBrush && params->gridBrush)
        data->grid = *params->gridBrush;
    else if (!params->gridIsBrush)
        data->grid.lbColor = params->gridColor;
    data->menu = params->menu;
    data->kind = params->kind;
    data->picture = params->picture;
    data->screenBrush = params->screenBrush;
    data->fitMode = params->fitMode;
    data->zoom = params->zoom;
    data->showGrid = params->grid;
    data->tool = params->tool;
    data->color1 = params->color1;
    data->color2 = params->color2;
    // A failed load leaves a window without planes that paints nothing and ignores drawing.
    LoadPicture(window, data);
    // Auto size fits the window to the zoomed picture: 16 × 16 at zoom 8 gives 128 × 128.
    if (data->fitMode == kImageZoom && params->autoSize && data->color.dc) {
        const int zoom = ZoomOf(data);
        SetWindowPos(window, nullptr, 0, 0, zoom * data->width, zoom * data->height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CALLBACK ImageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CImageControlData* data = DataOf(window);
    // Coordinates are signed 16-bit, so points left of or above the client come out negative.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
    case WM_CREATE: Create(window, reinterpret_cast<const CREATESTRUCTA*>(lParam)); return 0;
    case WM_DESTROY:
        // A band held by this window is released before its data goes.
        if (g_drag.rubberWindow == window)
            EndRubber();
        // The pointer is cleared before delete so later messages find no data.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete data;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        if (dc && data && data->color.dc)
            Paint(window, dc, data);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        if (data && data->cursor)
            SetCursor(data->cursor);
        return 0;
    // Answers 1 for any non-null notification header without reading it.
    case WM_NOTIFY: return lParam ? 1 : 0;
    case WM_COMMAND:
        if (data) {
            switch (LOWORD(wParam)) {
            case kImageMenuStretch: return OwnMessage(window, data, IMCM_STRETCH, 0);
            case kImageMenuFitSides: return OwnMessage(window, data, IMCM_FITSIDES, 0);
            case kImageMenuFitHeight: return OwnMessage(window, data, IMCM_FITHEIGHT, 0);
            case kImageMenuActualSize: return OwnMessage(window, data, IMCM_ACTUALSIZE, 0);
            default: break;
            }
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        if (data) {
            // The left button draws in color1.
            data->drawColor = data->color1;
            Press(window, data, x, y);
        }
        return 0;
    case WM_RBUTTONDOWN:
        if (data) {
            // With a menu the right button only opens it; without one it draws in color2.
            if (data->menu) {
                ShowMenu(window, data, x, y);
            } else {
                data->drawColor = data->color2;
                Press(window, data, x, y);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (data)
            Release(window, data);
        return 0;
    case WM_RBUTTONUP:
        // Right release is ignored when the right button opened the menu, matching the press.
        if (data && !data->menu)
            Release(window, data);
        return 0;
    case WM_MOUSEMOVE:
        // Moves draw only while a button is held.
        if (data && (wParam & (MK_LBUTTON | MK_RBUTTON)))
            Move(window, data, x, y);
        return 0;
    default:
        if (IsOwnMessage(message))
            return data ? OwnMessage(window, data, message, lParam) : 0;
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

bool CImagePlane::Create(HDC like, HBITMAP made) {
    // Takes ownership of `made` even on failure: Delete frees it if the DC cannot be made.
    Delete();
    dc = CreateCompatibleDC(like);
    bitmap = made;
    if (!dc || !bitmap) {
        Delete();
        return false;
    }
    // old keeps the DC's first bitmap so Delete can select it back before deleting the DC.
    old = SelectObject(dc, bitmap);
    return true;
}

void CImagePlane::Delete() {
    if (dc) {
        if (old)
            SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (bitmap)
        DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
    old = nullptr;
}

// Defaults: arrow cursor and system colours for frame, background and grid.
CImageControlData::CImageControlData()
    : cursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))), frameColor(GetSysColor(COLOR_WINDOWFRAME)),
      background{BS_SOLID, GetSysColor(COLOR_WINDOW), 0}, grid{BS_SOLID, GetSysColor(COLOR_WINDOWTEXT), 0} {}

// The data owns the screen brush handed over in the params.
CImageControlData::~CImageControlData() {
    DeletePlanes();
    if (screenBrush)
        DeleteObject(screenBrush);
}

void CImageControlData::DeletePlanes() {
    color.Delete();
    mask.Delete();
    // Width and height return to 0 with the planes, so size queries report an empty picture.
    width = height = 0;
}

// Null restores the system tracker; the previous one is returned so a caller can put it back.
ImageMenuTrackerFn SetImageControlMenuTracker(ImageMenuTrackerFn tracker) {
    const ImageMenuTrackerFn previous = g_menuTracker;
    g_menuTracker = tracker ? tracker : &SystemMenuTracker;
    return previous;
}

// Null restores MessageBoxA; the previous box is returned for restoring.
ImageMessageBoxFn SetImageControlMessageBox(ImageMessageBoxFn box) {
    const ImageMessageBoxFn previous = g_messageBox;
    g_messageBox = box ? box : &MessageBoxA;
    return previous;
}

bool RegisterImageControlClass(HINSTANCE instance) {
    return RegisterControlWindowClass(instance, kImageControlClass, ImageControlProc, nullptr);
}

void UnregisterImageControlClass(HINSTANCE instance) { UnregisterClassA(kImageControlClass, instance); }
