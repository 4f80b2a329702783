// The composite editor window: creation of its children, layout, painting, the relays of its messages and
// the translation of its children's notifications.
#include "editor/EditImageControl.h"

#include "controls/ChildWindows.h"
#include "controls/ContainerLayout.h"
#include "editor/EditImageControlData.h"
#include "image/Helpers.h"

#include <algorithm>
#include <new>

namespace {

// The id of the "Invert" row in DrawToolsBuilder.cpp's tool table. A button press with this id
// makes the canvas invert.
constexpr int kInvertButtonId = 115;

LRESULT CALLBACK EditImageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A function-local static: built on the first call and destroyed at program exit.
const CWindowClassRegistrar& Registrar() {
    static const CWindowClassRegistrar registrar(kEditImageControlClass, EditImageControlProc);
    return registrar;
}

// Registered at start-up, unregistered at exit.
const CWindowClassRegistrar& g_registrar = Registrar();

// Compares the class name fetched from the window with `name`; a null window never matches any
// class.
bool IsClass(HWND window, const char* name) { return window && GetWindowClassName(window) == name; }

// Sending to a null handle is skipped and answers 0. Many handlers below rely on this to answer 0
// when the canvas, strip or a panel is missing.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return window ? SendMessageA(window, message, wParam, lParam) : 0;
}

// With an item, the record holds a typed copy of it; without one, a default item is made. If the
// record cannot be allocated the copy is deleted, so a null return leaks nothing.
CXEditImageControlData* MakeRecord(const CControlItem* item) {
    CXEditImageItem* copy = item ? MakeItemCopy<CXEditImageItem>(item) : new (std::nothrow) CXEditImageItem;
    if (!copy)
        return nullptr;
    CXEditImageControlData* data = new (std::nothrow) CXEditImageControlData(copy);
    if (!data)
        delete copy;
    return data;
}

// The window of the child entry `id` of `container`, when it is of class `name`.
HWND FindChildOfClass(HWND container, int id, const char* name) {
    // A window found by id but of another class counts as absent.
    const HWND child = FindChildWindowById(container, id);
    return IsClass(child, name) ? child : nullptr;
}

void LookUpChildren(HWND window, CXEditImageControlData* data) {
    data->m_strip = FindChildOfClass(window, EDIT_CHILD_THUMBNAILS, "XThumbnailsControl");
    data->m_container = FindChildOfClass(window, EDIT_CHILD_CONTAINER, "ContainerControl");
    // The canvas is searched inside the container, so without a container window there is no
    // canvas handle either.
    data->m_canvas = FindChildOfClass(data->m_container, EDIT_CHILD_CANVAS, kCanvasClass);
    data->m_tools = FindChildOfClass(window, EDIT_CHILD_DRAWTOOLS, "XDrawToolsControl");
    data->m_colors = FindChildOfClass(window, EDIT_CHILD_COLORS, "XPickBrushControl");
}

bool HasChildItem(const CXEditImageControlData* data, int id) {
    // Checks the description, not the windows: a child can be described yet have no window, as the
    // strip does after ShowThumbnails hides it.
    return data && data->Item() && data->Item()->FindChildById(id) != nullptr;
}

// ---- Syncs between canvas and panels

void SyncTools(CXEditImageControlData* data) {
    const HWND canvas = data->m_canvas;
    const HWND tools = data->m_tools;
    if (!canvas || !tools)
        return;
    // Each tools-panel answer is passed straight on as the canvas's new setting. Afterwards the
    // canvas matches the panel in tool, background mode, line width, the three shape styles and
    // brush shape.
    Send(canvas, XIM_SETTOOL, 0, Send(tools, XDTM_GETTOOL));
    Send(canvas, XIM_SETBKMODE, 0, Send(tools, XDTM_GETBKMODE));
    // Only the low byte of the line width is passed, the same mask OnNotify applies when it relays
    // a line-width change.
    Send(canvas, XIM_SETLINEWIDTH, 0, Send(tools, XDTM_GETLINEWIDTH) & 0xFF);
    Send(canvas, XIM_SETRECTSTYLE, 0, Send(tools, XDTM_GETRECTSTYLE));
    Send(canvas, XIM_SETROUNDRECTSTYLE, 0, Send(tools, XDTM_GETROUNDRECTSTYLE));
    Send(canvas, XIM_SETELLIPSESTYLE, 0, Send(tools, XDTM_GETELLIPSESTYLE));
    Send(canvas, XIM_SETBRUSHSHAPE, 0, Send(tools, XDTM_GETBRUSHIMAGELIST));
}

void SyncColors(CXEditImageControlData* data) {
    if (!data->m_canvas || !data->m_colors)
        return;
    Send(data->m_canvas, XIM_SETFORECOLOR, 0, Send(data->m_colors, XPBM_GETFOREBRUSH));
    Send(data->m_canvas, XIM_SETBACKCOLOR, 0, Send(data->m_colors, XPBM_GETBACKBRUSH));
}

void PaletteFromColorPanel(CXEditImageControlData* data) {
    if (!data->m_canvas || !data->m_colors)
        return;
    // The options are read first and sent as wParam together with the brush list; nothing is sent
    // when the panel returns no list.
    const LRESULT settings = Send(data->m_colors, XPBM_GETPALETTEOPTIONS);
    const LRESULT list = Send(data->m_colors, XPBM_GETPALETTEBRUSHES);
    if (list)
        Send(data->m_canvas, XIM_SETPALETTECOLORS, static_cast<WPARAM>(settings), list);
}

void PaletteToColorPanel(HWND window) {
    CXEditImageControlData* data = GetEditImageControlData(window);
    if (!data || !data->m_canvas)
        return;
    // The canvas fills this local list. Its brushes are deleted at the end whether or not the
    // panel received them.
    BrushSpecList list;
    const LRESULT filled = Send(data->m_canvas, XIM_GETPALETTECOLORS, 0, reinterpret_cast<LPARAM>(&list));
    // The record is fetched again because the send may have run code that replaced it;
    // ReplaceRecord deletes the old record, so the earlier pointer must not be used.
    data = GetEditImageControlData(window);
    if (filled && data && data->m_colors) {
        const HWND colors = data->m_colors;
        const int kind = GetEditImage(data) ? GetEditImage(data)->m_kind : IMAGE_KIND_NONE;
        // The panel gets the canvas's bit count, or 1 without a canvas. Screen colours are enabled
        // only for icons and cursors.
        Send(colors, XPBM_SETBITCOUNT, 0, data->m_canvas ? Send(data->m_canvas, XIM_GETBITCOUNT) : 1);
        Send(colors, XPBM_ENABLESCREENCOLORS, 0, kind == IMAGE_KIND_ICON || kind == IMAGE_KIND_CURSOR ? 1 : 0);
        Send(colors, XPBM_SETPALETTEBRUSHES, 0, reinterpret_cast<LPARAM>(&list));
    }
    for (CBrushSpec* brush : list)
        delete brush;
}

// ---- Container scrolling

void UpdateCanvasPageSteps(CXEditImageControlData* data) {
    CContainerItem* c = GetContainerItem(data->m_container);
    if (!c || !data->m_canvas)
        return;
    // Only the low byte is the zoom. Zero is raised to 1 so the divisions below cannot divide by
    // zero.
    int zoom = static_cast<int>(Send(data->m_canvas, XIM_GETZOOM) & 0xFF);
    zoom = std::max(zoom, 1);
    RECT view{};
    GetContainerViewRect(data->m_container, &view, c->m_vBarShown != 0, c->m_hBarShown != 0);
    // Page steps count image pixels: a view 300 pixels high at zoom 9 gives 300 / 9 - 1 = 32. A
    // view smaller than one zoomed pixel gives -1, and 5 is used instead.
    const int vertical = RectHeight(&view) / zoom - 1;
    const int horizontal = RectWidth(&view) / zoom - 1;
    c->m_vPageStep = vertical < 0 ? 5 : vertical;
    c->m_hPageStep = horizontal < 0 ? 5 : horizontal;
}

void FitContainerToZoom(CXEditImageControlData* data) {
    CContainerItem* c = GetContainerItem(data->m_container);
    if (!c || !data->m_canvas)
        return;
    const int zoom = static_cast<int>(Send(data->m_canvas, XIM_GETZOOM) & 0xFF);
    // Both scroll units are set to the zoom, so one unit spans one zoomed image pixel. The page
    // steps and then both scroll bars are recomputed afterwards.
    c->m_vScrollUnit = zoom;
    c->m_hScrollUnit = zoom;
    UpdateCanvasPageSteps(data);
    UpdateContainerScroll(data->m_container, true, true);
}

// ---- Layout and painting

void MoveChild(HWND child, const RECT& rect) {
    // FALSE skips the repaint on move; callers invalidate the areas they need.
    MoveWindow(child, rect.left, rect.top, RectWidth(&rect), RectHeight(&rect), FALSE);
}

// Children whose description is missing are treated as absent, even if a window handle is stored
// for them.
void LayOut(HWND window) {
    CXEditImageControlData* data = GetEditImageControlData(window);
    if (!data)
        return;
    const HWND strip = HasChildItem(data, EDIT_CHILD_THUMBNAILS) ? data->m_strip : nullptr;
    const HWND container = HasChildItem(data, EDIT_CHILD_CONTAINER) ? data->m_container : nullptr;
    const HWND tools = HasChildItem(data, EDIT_CHILD_DRAWTOOLS) ? data->m_tools : nullptr;
    const HWND colors = HasChildItem(data, EDIT_CHILD_COLORS) ? data->m_colors : nullptr;
    RECT client{};
    GetClientRect(window, &client);
    RECT rect{};
    // The margin is the container's distance from the client top, or 3 with no container. With the
    // container at y = 2 from BuildEditImagePanel, every edge keeps 2 pixels.
    int margin = 3;
    if (container && GetChildRectInParent(window, container, &rect))
        margin = rect.top - client.top;
    // The strip keeps its position and width and only stretches down to the bottom margin.
    if (strip && GetChildRectInParent(window, strip, &rect)) {
        rect.bottom = client.bottom - margin;
        MoveChild(strip, rect);
    }
    RECT toolsRect{};
    // The tools panel and colour panel keep their widths and are right-aligned against the same
    // right margin. Only the colour panel is stretched to the bottom.
    if (tools && GetChildRectInParent(window, tools, &toolsRect)) {
        const int width = RectWidth(&toolsRect);
        toolsRect.right = client.right - margin;
        toolsRect.left = toolsRect.right - width;
        MoveChild(tools, toolsRect);
    }
    RECT colorsRect{};
    if (colors && GetChildRectInParent(window, colors, &colorsRect)) {
        const int width = RectWidth(&colorsRect);
        colorsRect.right = client.right - margin;
        colorsRect.left = colorsRect.right - width;
        colorsRect.bottom = client.bottom - margin;
        MoveChild(colors, colorsRect);
    }
    // The container takes the space that is left. It starts at the left margin when there is no
    // strip, otherwise where it already is. It ends one margin left of the tools panel, else of
    // the colour panel, else of the client edge.
    if (container && GetChildRectInParent(window, container, &rect)) {
        if (!strip)
            rect.left = client.left + margin;
        if (tools)
            rect.right = toolsRect.left - margin;
        else if (colors)
            rect.right = colorsRect.left - margin;
        else
            rect.right = client.right - margin;
        rect.bottom = client.bottom - margin;
        MoveChild(container, rect);
    }
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    // Each visible child's rect is cut out of the clip region, so painting the editor's own face
    // does not draw over its children. If the region cannot be made, painting goes ahead
    // unclipped.
    if (dc) {
        RECT client{};
        GetClientRect(window, &client);
        const HRGN clip = CreateRectRgnIndirect(&client);
        if (clip) {
            for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                RECT rect;
                if (!IsWindowVisible(child) || !GetChildRectInParent(window, child, &rect))
                    continue;
                if (const HRGN hole = CreateRectRgnIndirect(&rect)) {
                    CombineRgn(clip, clip, hole, RGN_DIFF);
                    DeleteObject(hole);
                }
            }
            SelectClipRgn(dc, clip);
            // SelectClipRgn copies the region into the DC, so the region can be deleted right
            // away.
            DeleteObject(clip);
        }
        PaintControlItem(window, dc);
    }
    // EndPaint runs even when BeginPaint gave no DC. The scroll-bar area is painted after the
    // paint cycle ends.
    EndPaint(window, &paint);
    PaintScrollBarArea(window);
}

// ---- Creation and destruction

bool CreateEditor(HWND window, const CREATESTRUCTA* create) {
    // Returns false, leaving the window without a record, when no item description was passed.
    if (!create || !create->lpCreateParams)
        return false;
    CXEditImageControlData* data = MakeRecord(static_cast<const CControlItem*>(create->lpCreateParams));
    if (!data)
        return false;
    // The record is stored before loading and child creation, so code reached from those steps can
    // find it.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    CXEditImageItem* item = data->Item();
    CMultiImage* image = GetEditImage(data);
    // An image with no formats is loaded from its path, trimmed on the right. A blank path or a
    // failed read leaves the image empty, and the read result is ignored.
    if (image && image->FormatCount() == 0) {
        const std::string path = TrimRight(image->m_path.c_str());
        CImageIoResult ignored;
        if (!path.empty())
            ReadImageFileByType(image, path, &ignored);
    }
    // The image is handed to the strip and canvas descriptions before their windows are created
    // below.
    if (image) {
        if (auto* strip = dynamic_cast<CXThumbnailsItem*>(item->FindChildById(EDIT_CHILD_THUMBNAILS)))
            strip->SetImage(image, false);
        if (CContainerItem* container = AsContainerItem(item->FindChildById(EDIT_CHILD_CONTAINER))) {
            if (auto* canvas = dynamic_cast<CXImageItem*>(container->FindChildById(EDIT_CHILD_CANVAS)))
                canvas->SetImage(image, false);
        }
    }
    CreateAllChildWindows(window, item);
    // Child creation sends messages, so the record is looked up again; if it is gone, creation
    // stops there.
    if ((data = GetEditImageControlData(window)) == nullptr)
        return false;
    LookUpChildren(window, data);
    // Order matters: handles first, then tools and colours to the canvas, then the panel's palette
    // to the canvas, and last the scroll units, which need the canvas's zoom.
    SyncTools(data);
    SyncColors(data);
    PaletteFromColorPanel(data);
    FitContainerToZoom(data);
    return true;
}

void DestroyEditor(HWND window) {
    // The children go first: they borrow the image that goes with the record.
    std::vector<HWND> children;
    // Handles are collected before any is destroyed, because a destroyed child can no longer give
    // the next link in the sibling chain.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children) {
        // A child may already be gone when its turn comes, so each handle is checked first.
        if (IsWindow(child))
            DestroyWindow(child);
    }
    CXEditImageControlData* data = GetEditImageControlData(window);
    // User data is cleared before the record is deleted, so a later message finds no record
    // instead of a freed one.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    delete data;
}

// The record is replaced by one holding a copy of `item`; the old image stays alive while the children
// that borrowed it live.
LRESULT ReplaceRecord(HWND window, const CControlItem* item) {
    if (!item)
        return 0;
    CXEditImageControlData* fresh = MakeRecord(item);
    if (!fresh)
        return 0;
    CXEditImageControlData* old = GetEditImageControlData(window);
    if (old) {
        // Images already retired by the old record move to the new one, so they stay alive as long
        // as the window has a record.
        fresh->m_retired.swap(old->m_retired);
        CImageRef* holder = old->Item()->m_image;
        // The old item's image is taken over only when the holder owns it. It goes to the retired
        // list and the holder is emptied, so deleting the old record below does not free pixels
        // the child windows still use; ~CXEditImageControlData frees it later.
        if (holder && holder->m_owns && holder->m_image) {
            fresh->m_retired.push_back(holder->m_image);
            holder->m_image = nullptr;
            holder->m_owns = 0;
        }
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fresh));
    delete old;
    if (old)
        InvalidateClient(window);
    // Answers 1 when an older record was replaced, 0 when this was the first one.
    return old ? 1 : 0;
}

// ---- Thumbnail strip on and off

LRESULT ShowThumbnails(HWND window, bool show) {
    CXEditImageControlData* data = GetEditImageControlData(window);
    // Answers 0 only when there is no record or no strip in the description. Every other path
    // answers 1, including those that stop early.
    if (!data || !HasChildItem(data, EDIT_CHILD_THUMBNAILS))
        return 0;
    CXEditImageItem* item = data->Item();
    if (show && !data->m_strip) {
        auto* stripItem = dynamic_cast<CXThumbnailsItem*>(item->FindChildById(EDIT_CHILD_THUMBNAILS));
        if (!stripItem)
            return 1;
        if (CMultiImage* image = GetEditImage(data))
            stripItem->SetImage(image, false);
        // The strip starts on the format the editor reports, asked through this same window so the
        // canvas's answer is used when there is a canvas.
        stripItem->m_formatNumber = static_cast<BYTE>(SendMessageA(window, XEIM_GETFORMATNUMBER, 0, 0));
        const int index = item->FindChildIndexById(EDIT_CHILD_THUMBNAILS);
        // Only the strip's window is created, from its index in the description.
        CreateChildWindows(window, item, index, index);
        if ((data = GetEditImageControlData(window)) == nullptr)
            return 1;
        // Showing the strip narrows the container, so a size change is raised from the canvas. The
        // record may change meanwhile and is fetched again.
        NotifyParent(data->m_canvas, XIMN_SIZECHANGED);
        if ((data = GetEditImageControlData(window)) == nullptr)
            return 1;
        data->m_strip = FindChildOfClass(window, EDIT_CHILD_THUMBNAILS, "XThumbnailsControl");
        const CControlItem* containerItem = data->Item()->FindChildById(EDIT_CHILD_CONTAINER);
        RECT stripRect, containerRect;
        if (data->m_strip && data->m_container && containerItem && containerItem->GetRect() &&
            GetChildRectInParent(window, data->m_container, &containerRect)) {
            // The container's left edge goes back to its described position right of the strip
            // before LayOut fixes the other edges. The union of both rects is then repainted.
            containerRect.left = containerItem->GetRect()->left;
            MoveChild(data->m_container, containerRect);
            LayOut(window);
            if (GetChildRectInParent(window, data->m_strip, &stripRect) &&
                GetChildRectInParent(window, data->m_container, &containerRect)) {
                RECT both;
                UnionRect(&both, &stripRect, &containerRect);
                InvalidateRect(window, &both, FALSE);
            }
        }
    } else if (!show && data->m_strip) {
        if (data->m_container) {
            // Hiding the strip widens the container, so the size change is raised first and the
            // record fetched again.
            NotifyParent(data->m_canvas, XIMN_SIZECHANGED);
            if ((data = GetEditImageControlData(window)) == nullptr)
                return 1;
            RECT stripRect, containerRect;
            if (data->m_strip && GetChildRectInParent(window, data->m_strip, &stripRect) &&
                GetChildRectInParent(window, data->m_container, &containerRect)) {
                // The container now starts where the strip started.
                containerRect.left = stripRect.left;
                MoveChild(data->m_container, containerRect);
                InvalidateRect(data->m_container, nullptr, FALSE);
            }
        }
        // The handle is cleared from the record and from the strip's child entry before the window
        // is destroyed, so nothing keeps a handle to a dead window.
        const HWND strip = data->m_strip;
        data->m_strip = nullptr;
        const int index = data->Item()->FindChildIndexById(EDIT_CHILD_THUMBNAILS);
        if (index >= 0 && data->Item()->m_children[index])
            data->Item()->m_children[index]->m_window = nullptr;
        if (IsWindow(strip))
            DestroyWindow(strip);
    }
    return 1;
}

// ---- Formats

LRESULT AddFormat(CXEditImageControlData* data, const CImageFormat* format) {
    // Answers 1 when there is no format or neither child window.
    if (!format || (!data->m_strip && !data->m_canvas))
        return 1;
    // Without a strip the canvas adds the format itself. With a strip, the strip adds it, and a 0
    // answer from the strip marks the canvas modified.
    if (!data->m_strip)
        return Send(data->m_canvas, XIM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(format));
    const HWND canvas = data->m_canvas;
    const LRESULT added = Send(data->m_strip, XTHM_ADDFORMAT, 0, reinterpret_cast<LPARAM>(format));
    if (added == 0)
        Send(canvas, XIM_SETMODIFIED, 1);
    return added;
}

// Answers 2 without an image, 3 when at most one format exists, 4 for a range out of bounds or
// covering every format, and 0 on success. Reversed bounds are swapped: with 4 formats, (3, 1)
// removes formats 1 to 3, while (0, 3) would remove all four and answers 4.
LRESULT DeleteFormats(HWND window, int first, int last) {
    CXEditImageControlData* data = GetEditImageControlData(window);
    CMultiImage* image = GetEditImage(data);
    if (!image)
        return 2;
    const int count = image->FormatCount();
    if (count <= 1)
        return 3;
    if (last < first)
        std::swap(first, last);
    if (first < 0 || last >= count || last - first + 1 == count)
        return 4;
    // The image loses the formats first; then canvas and strip get the same 0-based range. A
    // missing strip receives nothing.
    image->RemoveFormats(first, last);
    const HWND strip = data->m_strip;
    Send(data->m_canvas, XIM_DELETEFORMATS, static_cast<WPARAM>(first), last);
    Send(strip, XTHM_DELETEFORMATS, static_cast<WPARAM>(first), last);
    return 0;
}

LRESULT GetFormatNumber(const CXEditImageControlData* data) {
    // Numbers are 1-based. The canvas answers with one directly, the strip's 0-based index is
    // raised by one, and 0 means there is no child to ask.
    if (data->m_canvas)
        return Send(data->m_canvas, XIM_GETFORMATNUMBER);
    if (data->m_strip)
        return Send(data->m_strip, XTHM_GETCURRENTINDEX) + 1;
    return 0;
}

// Every choice of a format, by any gesture of the strip or by the format list, reaches the canvas here.
// Choosing the format it shows changes nothing: its undo history, modified state and pixels stay.
LRESULT ChooseFormat(const CXEditImageControlData* data, int number) {
    const CMultiImage* image = GetEditImage(data);
    const HWND canvas = data->m_canvas;
    // The early return needs both the same number and the same format object on the canvas. A
    // canvas holding a different image under that number is still told to select.
    if (image && number >= 1 && number <= image->FormatCount() && Send(canvas, XIM_GETFORMATNUMBER) == number &&
        Send(canvas, XIM_GETIMAGE) == reinterpret_cast<LRESULT>(image->GetFormat(number - 1)))
        return 1;
    return Send(canvas, XIM_SELECTFORMAT, 0, number);
}

// A "can" question of the canvas, refused while a text field of the colour panel has the focus.
LRESULT AskCanvasUnlessEditing(const CXEditImageControlData* data, UINT message) {
    // While the panel reports editing, the canvas is not asked at all and the answer is 0.
    if (data->m_colors && Send(data->m_colors, XPBM_ISEDITING))
        return 0;
    return Send(data->m_canvas, message);
}

// ---- Notifications

void RaiseFromCanvas(HWND window, HWND canvas, int code, bool toParent) {
    // The parent is told first. If that destroyed the editor, the children are not told.
    if (toParent)
        NotifyParentFor(window, canvas, code);
    if (IsWindow(window))
        NotifyChildren(window, canvas, code);
}

LRESULT OnNotify(HWND window, const NMHDR* header) {
    CXEditImageControlData* data = GetEditImageControlData(window);
    if (!header || !header->hwndFrom || !data)
        return 0;
    const HWND sender = header->hwndFrom;
    const int code = static_cast<int>(header->code);
    // Canvas changes are relayed only when they come from this editor's own canvas.
    const bool fromCanvas = sender == data->m_canvas;
    const HWND canvas = data->m_canvas;
    const HWND tools = data->m_tools;
    const HWND colors = data->m_colors;
    switch (code) {
    case XIMN_CANVASRESIZED:
        if (fromCanvas)
            RaiseFromCanvas(window, canvas, XEIMN_CANVASRESIZED, true);
        break;
    case XIMN_SIZECHANGED:
        if (fromCanvas)
            RaiseFromCanvas(window, canvas, XEIMN_SIZECHANGED, true);
        break;
    case XIMN_PIXELSCHANGED:
        if (fromCanvas)
            RaiseFromCanvas(window, canvas, XEIMN_PIXELSCHANGED, true);
        break;
    case XIMN_UNDOSTEP:
        if (fromCanvas)
            RaiseFromCanvas(window, canvas, XEIMN_UNDOSTEP, false);
        break;
    case XIMN_FOREPICKED:
    case XIMN_BACKPICKED:
        // For colour picks, the sender only has to be a canvas-class window. The panel takes the
        // brush, and a panel change notification is raised only when it accepts it.
        if (IsClass(sender, kCanvasClass)) {
            const bool fore = code == XIMN_FOREPICKED;
            const LRESULT brush = Send(sender, fore ? XIM_GETFORECOLOR : XIM_GETBACKCOLOR);
            if (Send(colors, fore ? XPBM_SETFOREBRUSH : XPBM_SETBACKBRUSH, 0, brush))
                NotifyParent(colors, fore ? XPBN_FORECHANGED : XPBN_BACKCHANGED);
        }
        break;
    case XIMN_TOOLSYNC:
        // The canvas's current tool is copied into the tools panel; a change notification follows
        // only when the panel accepts it.
        if (IsClass(sender, kCanvasClass) && Send(tools, XDTM_SETTOOL, 0, Send(canvas, XIM_GETTOOL)))
            NotifyParent(tools, XDTN_TOOLCHANGED);
        break;
    case XIMN_ZOOMCHANGED:
    case XIMN_HOTSPOTCHANGED:
    case XIMN_CURSORPIXEL:
    case XIMN_SELECTION:
    case XIMN_ROTATEREFUSED:
        if (fromCanvas)
            NotifyParentFor(window, sender, code);
        break;
    case XIMN_TOOLCHANGED:
        if (fromCanvas && IsClass(sender, kCanvasClass))
            NotifyParentFor(window, sender, code);
        break;
    case XIMN_PALETTECHANGED:
        if (fromCanvas)
            PaletteToColorPanel(window);
        break;
    // The canvas's ask codes are translated into the editor's own codes from EditImageCodes.h
    // before going to the parent.
    case XIMN_PASTEASK1:
    case XIMN_PASTEASK2:
    case XIMN_ASK2:
        if (fromCanvas) {
            NotifyParent(window, code == XIMN_PASTEASK1   ? XEIMN_PASTEASK1
                                 : code == XIMN_PASTEASK2 ? XEIMN_PASTEASK2
                                                          : XEIMN_ASK2);
        }
        break;
    // A container resize changes how many image pixels fit in view, so the page steps are
    // recomputed.
    case CCN_SIZECHANGED:
        if (sender == data->m_container)
            UpdateCanvasPageSteps(data);
        break;
    // Colour changes from any colour-panel window are applied to this editor's canvas.
    case XPBN_FORECHANGED:
    case XPBN_BACKCHANGED:
        if (IsClass(sender, "XPickBrushControl")) {
            const bool fore = code == XPBN_FORECHANGED;
            const LRESULT brush = Send(sender, fore ? XPBM_GETFOREBRUSH : XPBM_GETBACKBRUSH);
            Send(canvas, fore ? XIM_SETFORECOLOR : XIM_SETBACKCOLOR, 0, brush);
        }
        break;
    case XPBN_SCREENCOLORCHANGED:
    case XPBN_INVERSECOLORCHANGED:
        if (IsClass(sender, "XPickBrushControl"))
            SyncScreenColor(window);
        break;
    case XPBN_PALETTECHANGED:
        if (IsClass(sender, "XPickBrushControl"))
            PaletteFromColorPanel(data);
        break;
    case XTHN_CURRENTCHANGED:
        if (IsClass(sender, "XThumbnailsControl"))
            ChooseFormat(data, static_cast<int>(Send(sender, XTHM_GETCURRENTINDEX)) + 1);
        break;
    case XTHN_CONTEXTMENU:
        if (IsClass(sender, "XThumbnailsControl")) {
            POINT point;
            // The popup point is copied from the strip to the editor before the parent is asked,
            // so the parent can read it from the editor.
            if (GetControlPopupPoint(sender, &point)) {
                SetControlPopupPoint(window, &point);
                NotifyParent(window, XEIMN_THUMBPOINT);
            }
        }
        break;
    case XDTN_TOOLCHANGED:
    case XDTN_BRUSHSHAPECHANGED:
    case XDTN_BKMODECHANGED:
    case XDTN_LINEWIDTHCHANGED:
    case XDTN_RECTSTYLECHANGED:
    case XDTN_ROUNDRECTSTYLECHANGED:
    case XDTN_ELLIPSESTYLECHANGED: {
        if (!IsClass(sender, "XDrawToolsControl"))
            break;
        // Each entry pairs a tools-panel notification with the query that reads the new value and
        // the canvas message that applies it; only the entry matching `code` is used.
        struct Relay {
            int code;
            UINT get;
            UINT set;
        };
        static const Relay kRelays[] = {
            {XDTN_TOOLCHANGED, XDTM_GETTOOL, XIM_SETTOOL},
            {XDTN_BRUSHSHAPECHANGED, XDTM_GETBRUSHIMAGELIST, XIM_SETBRUSHSHAPE},
            {XDTN_BKMODECHANGED, XDTM_GETBKMODE, XIM_SETBKMODE},
            {XDTN_LINEWIDTHCHANGED, XDTM_GETLINEWIDTH, XIM_SETLINEWIDTH},
            {XDTN_RECTSTYLECHANGED, XDTM_GETRECTSTYLE, XIM_SETRECTSTYLE},
            {XDTN_ROUNDRECTSTYLECHANGED, XDTM_GETROUNDRECTSTYLE, XIM_SETROUNDRECTSTYLE},
            {XDTN_ELLIPSESTYLECHANGED, XDTM_GETELLIPSESTYLE, XIM_SETELLIPSESTYLE},
        };
        for (const Relay& relay : kRelays) {
            if (relay.code != code)
                continue;
            LRESULT value = Send(sender, relay.get);
            // Line width keeps only its low byte, as in SyncTools.
            if (code == XDTN_LINEWIDTHCHANGED)
                value &= 0xFF;
            Send(canvas, relay.set, 0, value);
        }
        break;
    }
    case XCN_LBUTTONDOWN:
        // Button presses are told apart only by id; 115 is the invert tool button.
        if (static_cast<int>(header->idFrom) == kInvertButtonId)
            Send(canvas, XIM_INVERT);
        break;
    default:
        // Two ranges of colour-panel codes are passed up unchanged, and only when they come from a
        // colour panel.
        if ((code >= XPBN_MODIFYCOLOR && code <= XPBN_NEWSWATCH) ||
            (code >= XPBN_RESTOREPALETTE && code <= XPBN_LOADPALETTE)) {
            if (IsClass(sender, "XPickBrushControl"))
                NotifyParentFor(window, sender, code);
        }
        break;
    }
    // Every notification answers 1, whether handled or not.
    return 1;
}

// ---- Private messages

LRESULT SetCanvasBrush(CXEditImageControlData* data, const LOGBRUSH* logBrush) {
    if (!logBrush)
        return 0;
    CXEditImageItem* item = data->Item();
    // The new copy is made before the old brush is deleted, so a failed allocation leaves the
    // item's brush as it was and answers 0.
    CBrushSpec* copy = new (std::nothrow) CBrushSpec(logBrush);
    if (!copy)
        return 0;
    delete item->m_firstBrush;
    item->m_firstBrush = copy;
    if (data->m_canvas) {
        // The canvas gets a one-brush list built here. List and brush are freed after the send
        // returns, so the canvas must not keep them. The answer is 1 even if this second copy
        // failed, since the item is already updated.
        BrushSpecList list{new (std::nothrow) CBrushSpec(logBrush)};
        if (list[0])
            Send(data->m_canvas, XIM_SETBRUSHLIST, 0, reinterpret_cast<LPARAM>(&list));
        delete list[0];
    }
    return 1;
}

// Only the item is updated; no window is told of the new brush.
LRESULT SetBackBrush(CXEditImageControlData* data, const LOGBRUSH* logBrush) {
    if (!logBrush)
        return 0;
    CBrushSpec* copy = new (std::nothrow) CBrushSpec(logBrush);
    if (!copy)
        return 0;
    delete data->Item()->m_secondBrush;
    data->Item()->m_secondBrush = copy;
    return 1;
}

// Answers the spec's LOGBRUSH pointer, or 0 for no brush.
LRESULT BrushOf(const CBrushSpec* brush) { return brush ? reinterpret_cast<LRESULT>(brush->GetLogBrush()) : 0; }

// The answer of a message without a record.
LRESULT DefaultAnswer(UINT message) {
    // These values match what the handlers give without a canvas, panel or image. That is 1 for
    // zoom, print, palette load and save, and add format; and 2, as DeleteFormats answers with no
    // image.
    switch (message) {
    case XEIM_GETZOOM:
    case XEIM_PRINT:
    case XEIM_LOADPALETTE:
    case XEIM_SAVEPALETTE:
    case XEIM_ADDFORMAT: return 1;
    case XEIM_DELETEFORMATS:
    case XEIM_DELETECURRENTFORMAT: return 2;
    default: return 0;
    }
}

// Child handles are read once on entry. Cases that send a message and then need the record fetch
// it anew.
LRESULT OnPrivateMessage(HWND window, CXEditImageControlData* data, UINT message, WPARAM wParam, LPARAM lParam) {
    CXEditImageItem* item = data->Item();
    const HWND canvas = data->m_canvas;
    const HWND strip = data->m_strip;
    const HWND tools = data->m_tools;
    const HWND colors = data->m_colors;
    switch (message) {
    case XEIM_GETITEM: return reinterpret_cast<LRESULT>(item);
    case XEIM_SETCANVASBRUSH: return SetCanvasBrush(data, reinterpret_cast<const LOGBRUSH*>(lParam));
    case XEIM_GETCANVASBRUSH: return BrushOf(item->m_firstBrush);
    case XEIM_SETBACKBRUSH: return SetBackBrush(data, reinterpret_cast<const LOGBRUSH*>(lParam));
    case XEIM_GETBACKBRUSH: return BrushOf(item->m_secondBrush);
    // Without a canvas the zoom is 1.
    case XEIM_GETZOOM: return canvas ? Send(canvas, XIM_GETZOOM) & 0xFF : 1;
    case XEIM_SETZOOM: {
        // Only the low byte is sent. On success the container's scroll units follow, using a
        // freshly fetched record.
        const LRESULT set = Send(canvas, XIM_SETZOOM, 0, lParam & 0xFF);
        if (set && (data = GetEditImageControlData(window)) != nullptr)
            FitContainerToZoom(data);
        return set;
    }
    case XEIM_ISGRIDSHOWN: return Send(canvas, XIM_ISGRIDSHOWN);
    case XEIM_SHOWGRID: return Send(canvas, XIM_SHOWGRID, 0, lParam);
    case XEIM_CANUNDO: return Send(canvas, XIM_CANUNDO);
    case XEIM_CANREDO: return Send(canvas, XIM_CANREDO);
    case XEIM_UNDO: return Send(canvas, XIM_UNDO, wParam, lParam);
    case XEIM_REDO: return Send(canvas, XIM_REDO, wParam, lParam);
    case XEIM_COPY: return Send(canvas, XIM_COPY);
    case XEIM_CANCOPY: return AskCanvasUnlessEditing(data, XIM_CANCOPY);
    case XEIM_CUT: return Send(canvas, XIM_CUT);
    case XEIM_CANCUT: return AskCanvasUnlessEditing(data, XIM_CANCUT);
    case XEIM_PASTE: return Send(canvas, XIM_PASTE);
    case XEIM_CANPASTE: return AskCanvasUnlessEditing(data, XIM_CANPASTE);
    case XEIM_NEWFROMFORMAT: {
        const auto* format = reinterpret_cast<const CImageFormat*>(lParam);
        if (!format)
            return 0;
        // A single format is wrapped in a one-element list and goes the same way as
        // XEIM_NEWFROMFORMATS.
        ImageFormatList one{const_cast<CImageFormat*>(format)};
        return OnNewFromFormats(window, static_cast<int>(wParam), &one);
    }
    case XEIM_LOADFILE: return OnLoadFileRequest(window, reinterpret_cast<CImageLoadRequest*>(wParam));
    case XEIM_SAVE: return OnSaveRequest(window, reinterpret_cast<CImageIoResult*>(wParam), nullptr, false);
    case XEIM_SAVEAS:
        return OnSaveRequest(window, reinterpret_cast<CImageIoResult*>(wParam), reinterpret_cast<const char*>(lParam),
                             true);
    case XEIM_CANSAVE: return Send(canvas, XIM_CANSAVE);
    case XEIM_HASIMAGE: return Send(canvas, XIM_HASIMAGE);
    case XEIM_CANADDFORMAT: return Send(canvas, XIM_CANADDFORMAT);
    case XEIM_ADDFORMAT: return AddFormat(data, reinterpret_cast<const CImageFormat*>(lParam));
    // Deleting needs at least two formats, matching DeleteFormats' answer 3.
    case XEIM_CANDELETEFORMAT: return GetEditImage(data) && GetEditImage(data)->FormatCount() > 1 ? 1 : 0;
    case XEIM_DELETEFORMATS:
        return DeleteFormats(window, static_cast<int>(wParam), static_cast<int>(lParam));
    case XEIM_DELETECURRENTFORMAT: {
        const int current = static_cast<int>(GetFormatNumber(data)) - 1;
        // With no current format (number 0) the answer is 2, as with no image.
        return current < 0 ? 2 : DeleteFormats(window, current, current);
    }
    case XEIM_PRINT: return canvas ? Send(canvas, XIM_PRINT, wParam, lParam) : 1;
    case XEIM_HASCANVAS:
    case XEIM_HASCANVAS2: return canvas ? 1 : 0;
    case XEIM_GETFORMATNUMBER: return GetFormatNumber(data);
    case XEIM_GETIMAGETYPE: return Send(canvas, XIM_GETIMAGETYPE);
    case XEIM_ISMODIFIED: return Send(canvas, XIM_ISMODIFIED);
    case XEIM_SETMODIFIED: return Send(canvas, XIM_SETMODIFIED, static_cast<WPARAM>(lParam));
    // Select all always answers 0.
    case XEIM_SELECTALL: Send(canvas, XIM_SELECTALL); return 0;
    case XEIM_CANSELECTALL: return AskCanvasUnlessEditing(data, XIM_CANSELECTALL);
    case XEIM_ERASESELECTION: return Send(canvas, XIM_ERASESELECTION);
    case XEIM_CANERASESELECTION: return AskCanvasUnlessEditing(data, XIM_CANERASESELECTION);
    case XEIM_SHOWTHUMBNAILS: return ShowThumbnails(window, lParam != 0);
    case XEIM_CANSHOWTHUMBNAILS: return HasChildItem(data, EDIT_CHILD_THUMBNAILS) ? 1 : 0;
    // Counts as shown only when the strip is described and has a window.
    case XEIM_ARETHUMBNAILSSHOWN: return HasChildItem(data, EDIT_CHILD_THUMBNAILS) && strip ? 1 : 0;
    case XEIM_ADDSWATCH: return Send(colors, XPBM_ADDSWATCH, 0, lParam);
    case XEIM_CANADDSWATCH:
    case XEIM_CANDELETESWATCH:
    case XEIM_CANLOADPALETTE:
    case XEIM_CANSAVEPALETTE: return colors ? 1 : 0;
    case XEIM_DELETESWATCH: return Send(colors, XPBM_DELETESWATCH);
    case XEIM_LOADPALETTE: return colors ? Send(colors, XPBM_LOADPALETTE, 0, lParam) : 1;
    case XEIM_SAVEPALETTE: return colors ? Send(colors, XPBM_SAVEPALETTE, 0, lParam) : 1;
    case XEIM_RESTOREPALETTE: return Send(colors, XPBM_RESTOREPALETTE);
    case XEIM_CANRESTOREPALETTE: return Send(colors, XPBM_CANRESTOREPALETTE);
    case XEIM_ATTACHCOLORPANEL: {
        const HWND panelWindow = reinterpret_cast<HWND>(lParam);
        // A panel is attached only when none is known yet; the canvas then gets its colours.
        if (!panelWindow || colors)
            return 0;
        data->m_colors = panelWindow;
        SyncColors(data);
        return 1;
    }
    case XEIM_ATTACHDRAWTOOLS: {
        const HWND panelWindow = reinterpret_cast<HWND>(lParam);
        // The tools window's description must be a container. The record is fetched again and must
        // still lack a tools panel.
        if (!panelWindow || tools || !AsContainerItem(GetControlItem(panelWindow)))
            return 0;
        if ((data = GetEditImageControlData(window)) == nullptr || data->m_tools)
            return 0;
        data->m_tools = panelWindow;
        SyncTools(data);
        return 1;
    }
    case XEIM_GETIMAGE: return Send(canvas, XIM_GETIMAGE, wParam);
    case XEIM_SETFORMATIMAGE: return lParam ? Send(canvas, XIM_SETFORMATIMAGE, 0, lParam) : 0;
    case XEIM_GETFORMATLIST:
        return GetEditImage(data) ? reinterpret_cast<LRESULT>(GetEditImage(data)->m_formats) : 0;
    case XEIM_GETFORMATCOUNT: return Send(canvas, XIM_GETFORMATCOUNT);
    case XEIM_SELECTFORMAT: {
        // The strip moves first, answering 1 when there is no strip. If a record and canvas
        // remain, the canvas is then given the format. ChooseFormat skips this step when the
        // strip's move already brought the canvas there.
        const LRESULT stripAnswer = strip ? Send(strip, XTHM_SETCURRENT, 0, lParam) : 1;
        if ((data = GetEditImageControlData(window)) == nullptr || !data->m_canvas)
            return stripAnswer;
        return ChooseFormat(data, static_cast<int>(lParam));
    }
    case XEIM_SETTOOL:
        if (!canvas)
            return 0;
        // The tool goes to both canvas and tools panel so they agree. Without a canvas nothing
        // changes and the answer is 0.
        Send(canvas, XIM_SETTOOL, 0, lParam);
        Send(tools, XDTM_SETTOOL, 0, lParam);
        return 1;
    // Read from the canvas, or from the tools panel when there is no canvas.
    case XEIM_GETTOOL: return canvas ? Send(canvas, XIM_GETTOOL) : Send(tools, XDTM_GETTOOL);
    case XEIM_RESIZE: return wParam ? Send(canvas, XIM_RESIZE, wParam, lParam) : 0;
    case XEIM_INVERT: Send(canvas, XIM_INVERT); return 0;
    case XEIM_CANMOVEFORMAT: return Send(strip, XTHM_CANMOVECURRENT, wParam);
    case XEIM_MOVEFORMAT:
        // The move happens only when the strip allows it; the canvas is then marked modified. The
        // answer is always 0.
        if (strip && Send(strip, XTHM_CANMOVECURRENT, wParam)) {
            Send(strip, XTHM_MOVECURRENT, wParam);
            Send(canvas, XIM_SETMODIFIED, 1);
        }
        return 0;
    case XEIM_PASTEREPLY: Send(canvas, XIM_PASTEREPLY, wParam); return 0;
    case XEIM_NEWFROMBITMAP: return OnNewFromBitmap(window, reinterpret_cast<HBITMAP>(lParam));
    case XEIM_LOADRESOURCE: return OnLoadResourceRequest(window, reinterpret_cast<CResourceLoadRequest*>(wParam));
    case XEIM_SETFONT: return lParam ? Send(canvas, XIM_SETFONT, wParam, lParam) : 0;
    case XEIM_GETFONT: return Send(canvas, XIM_GETFONT);
    case XEIM_SETIMAGEDATA: return wParam && lParam ? Send(canvas, XIM_SETIMAGEDATA, wParam, lParam) : 0;
    case XEIM_NEWFROMFORMATS:
        return OnNewFromFormats(window, static_cast<int>(wParam), reinterpret_cast<const ImageFormatList*>(lParam));
    case XEIM_GETIMAGECOPY32: return Send(canvas, XIM_GETIMAGECOPY32);
    case XEIM_GETSCREENCOLOR: return Send(canvas, XIM_GETSCREENCOLOR);
    case XEIM_SETREPLY2: Send(canvas, XIM_SETREPLY2, wParam); return 0;
    case XEIM_SETRECREATEOPTIONS: return lParam ? Send(canvas, XIM_SETRECREATEOPTIONS, 0, lParam) : 0;
    case XEIM_GETFLOATINGLAYER: return Send(canvas, XIM_GETFLOATINGLAYER);
    case XEIM_CLEARFILEPATH: Send(canvas, XIM_CLEARFILEPATH); return 0;
    case XEIM_APPLYEFFECT: return wParam ? Send(canvas, XIM_APPLYEFFECT, wParam) : 0;
    case XEIM_CANAPPLYEFFECT: return Send(canvas, XIM_CANAPPLYEFFECT, wParam);
    default: return 0; // XEIM_NOP
    }
}

bool IsPrivateMessage(UINT message) {
    // The private messages are one contiguous range plus three codes outside it.
    return (message >= XEIM_SETITEM && message <= XEIM_CLEARFILEPATH) || message == XEIM_APPLYEFFECT ||
           message == XEIM_CANAPPLYEFFECT || message == XEIM_NOP;
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: CreateEditor(window, reinterpret_cast<const CREATESTRUCTA*>(lParam)); return 0;
    case WM_DESTROY: DestroyEditor(window); return 0;
    case WM_SIZE: LayOut(window); return 0;
    case WM_SETFOCUS: SyncFocus(window); return 0;
    case WM_PAINT: Paint(window); return 0;
    case WM_SETCURSOR:
        if (const HCURSOR cursor = GetControlCursor(window))
            SetCursor(cursor);
        return 0;
    case WM_NOTIFY: return OnNotify(window, reinterpret_cast<const NMHDR*>(lParam));
    case WM_QUERYNEWPALETTE: return 0;
    // Passed to the canvas's print with the same flags; answers 1 when there is no canvas.
    case WM_PRINT: {
        CXEditImageControlData* data = GetEditImageControlData(window);
        if (!data || !data->m_canvas)
            return 1;
        return SendMessageA(data->m_canvas, XIM_PRINT, wParam, 0);
    }
    default: break;
    }
    // Anything that is not a private message goes to the default window procedure.
    if (!IsPrivateMessage(message))
        return DefWindowProcA(window, message, wParam, lParam);
    // Served before the record check, since this is how a window without a record gets one.
    if (message == XEIM_SETITEM)
        return ReplaceRecord(window, reinterpret_cast<const CControlItem*>(lParam));
    CXEditImageControlData* data = GetEditImageControlData(window);
    // Without a record or item, file requests still reach their handlers, and save-as is served as
    // a plain save with no new path. Other messages get DefaultAnswer.
    if (!data || !data->Item()) {
        // The requests fill their result records themselves.
        switch (message) {
        case XEIM_LOADFILE: return OnLoadFileRequest(window, reinterpret_cast<CImageLoadRequest*>(wParam));
        case XEIM_LOADRESOURCE:
            return OnLoadResourceRequest(window, reinterpret_cast<CResourceLoadRequest*>(wParam));
        case XEIM_SAVE:
        case XEIM_SAVEAS:
            return OnSaveRequest(window, reinterpret_cast<CImageIoResult*>(wParam), nullptr, false);
        default: return DefaultAnswer(message);
        }
    }
    return OnPrivateMessage(window, data, message, wParam, lParam);
}

LRESULT CALLBACK EditImageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window answers 0 without any handling.
    if (!window)
        return 0;
    try {
        return HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        // No exception may unwind through the system's frames.
        return 0;
    }
}

} // namespace

// Reports the state of the registrar made when g_registrar was initialised.
bool IsEditImageControlClassRegistered() { return g_registrar.IsRegistered(); }

// A record frees only its retired images; the image still held by its item is not freed here.
CXEditImageControlData::~CXEditImageControlData() {
    for (CMultiImage* image : m_retired)
        delete image;
}

CXEditImageControlData* GetEditImageControlData(HWND window) {
    // Windows of other classes give null before any cast, and a record of another type also gives
    // null.
    if (!IsClass(window, kEditImageControlClass))
        return nullptr;
    return dynamic_cast<CXEditImageControlData*>(GetControlRecord(window));
}

CMultiImage* GetEditImage(const CXEditImageControlData* data) {
    const CXEditImageItem* item = data ? data->Item() : nullptr;
    // Null for a null record, a record without an item, or an item without an image holder.
    return item && item->m_image ? item->m_image->m_image : nullptr;
}

void SyncScreenColor(HWND window) {
    const CXEditImageControlData* data = GetEditImageControlData(window);
    if (!data || !data->m_canvas || !data->m_colors)
        return;
    const HWND canvas = data->m_canvas;
    // The panel answers with a brush-spec pointer; only its colour reaches the canvas, as the
    // LPARAM.
    const auto* brush = reinterpret_cast<const CBrushSpec*>(Send(data->m_colors, XPBM_GETSCREENBRUSH));
    if (brush)
        Send(canvas, XIM_SETSCREENCOLOR, 0, static_cast<LPARAM>(brush->GetColor()));
}

void SyncFocus(HWND window) {
    CXEditImageControlData* data = GetEditImageControlData(window);
    if (!data)
        return;
    // Focus goes to the strip when it has a window, else to the canvas, and nowhere when neither
    // exists.
    if (const HWND target = data->m_strip ? data->m_strip : data->m_canvas)
        SetFocus(target);
    // The panel's palette is refreshed from the canvas; that sends messages, so the record is
    // fetched again afterwards.
    PaletteToColorPanel(window);
    data = GetEditImageControlData(window);
    // Last, the tools panel takes the canvas's background mode.
    if (data && data->m_tools && data->m_canvas)
        Send(data->m_tools, XDTM_SETBKMODE, 0, Send(data->m_canvas, XIM_GETBKMODE));
}
