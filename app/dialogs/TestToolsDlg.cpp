/*
 * A test bench dialog that builds samples of the program's custom controls at fixed places and
 * drives an embedded image editor through XEIM_ messages. Every CreateSample* helper fills a
 * description item and passes it to CreateSample, which creates a window of the matching
 * registered class. OnInitDialog calls only the slider sample. CreateSampleEditor stores m_editor,
 * which resizing and every editor command depend on; until it is set, those commands do nothing.
 */
#include "app/dialogs/TestToolsDlg.h"

#include "app/EditorApp.h"
#include "app/dialogs/DialogSupport.h"
#include "app/dialogs/NewImageDlg.h"
#include "app/dialogs/PrintDialogs.h"
#include "controls/ChildWindows.h"
#include "controls/ContainerItem.h"
#include "controls/ControlClasses.h"
#include "controls/ControlItems.h"
#include "controls/XSliderControl.h"
#include "editor/ColorPanelBuilder.h"
#include "editor/DrawToolsBuilder.h"
#include "editor/EditImageBuilder.h"
#include "editor/EditImageControl.h"
#include "editor/ImageControl.h"
#include "editor/ThumbnailsBuilder.h"
#include "framework/FileDlg.h"
#include "image/MultiImage.h"
#include "resources/ResourceIds.h"

#include <commdlg.h>

#include <cstring>
#include <string>

namespace {

// Sample files are looked up in one fixed folder. The trailing backslash lets a file name be
// appended directly.
const char kSampleFolder[] = "C:\\Temp\\__TEST_Corvelle\\";

// An image that names its file; the controls read it when they are made.
CMultiImage SampleImage(const char* file) {
    CMultiImage image;
    image.m_path = std::string(kSampleFolder) + file;
    return image;
}

} // namespace

CTestToolsDlg::CTestToolsDlg(HWND parent) : CDialog(IDD_TEST_TOOLS, parent) {}

HWND CTestToolsDlg::CreateSample(CControlItem& item, UINT id, const RECT& place, DWORD extraStyle) {
    const HINSTANCE program = GetModuleHandleA(nullptr);
    // The control classes are registered once per process, against the program's own module. If
    // registration fails, or the dialog has no window yet, no sample is created.
    static const bool registered = RegisterControlClasses(program);
    if (!registered || !m_hWnd)
        return nullptr;
    item.m_style = WS_CHILD | WS_VISIBLE | extraStyle;
    item.SetRect(&place);
    // The window class comes from the item's type code, and the item itself is the creation
    // parameter.
    return CreateWindowExA(0, GetControlClassName(item.m_typeCode), nullptr, item.m_style, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), program, &item);
}

HWND CTestToolsDlg::CreateSampleToolButtons() {
    CContainerItem item;
    const SIZE cell = {22, 22};
    BuildToolButtons(&item, &cell);
    // A 22-by-22 cell for each tool button, created under id 200.
    return CreateSample(item, 200, {10, 10, 118, 92});
}

HWND CTestToolsDlg::CreateSamplePanel() {
    CControlItem item(2);
    return CreateSample(item, 101, {120, 10, 145, 92});
}

HWND CTestToolsDlg::CreateSampleThumbnails() {
    CXThumbnailsItem item;
    const CThumbnailsLayout layout;
    BuildThumbnailsPanel(&item, &layout);
    CMultiImage image = SampleImage("lightbulb.bmp");
    item.SetImage(&image, true);
    return CreateSample(item, 102, {10, 10, 110, 500});
}

HWND CTestToolsDlg::CreateSampleCanvas() {
    CXImageItem item;
    CMultiImage image = SampleImage("TestICO.ICO");
    item.SetImage(&image, true);
    return CreateSample(item, 101, {160, 10, 255, 83});
}

HWND CTestToolsDlg::CreateSampleSwatch() {
    CXBrushItem item;
    return CreateSample(item, 101, {10, 10, 110, 500});
}

HWND CTestToolsDlg::CreateSampleEditor() {
    CXEditImageCreateParams params;
    params.name = std::string(kSampleFolder) + "TestICO.ICO";
    CXEditImageItem item;
    BuildEditImagePanel(&item, &params);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // The editor fills the client area below a 20-pixel strip; when the client is 20 pixels high
    // or less, the editor gets zero height.
    const RECT place = {0, 20, client.right, client.bottom > 20 ? client.bottom : 20};
    const HWND editor = CreateSample(item, 101, place, WS_TABSTOP);
    if (editor)
        m_editor = editor;
    return editor;
}

HWND CTestToolsDlg::CreateSampleTransparencyButtons() {
    CContainerItem item;
    const SIZE cell = {40, 27};
    BuildTransparencyButtons(&item, &cell);
    return CreateSample(item, 110, {0, 120, 100, 198});
}

HWND CTestToolsDlg::CreateSampleColorPanel() {
    CXPickBrushItem item;
    const CColorBoxParams params;
    BuildPickBrushPanel(&item, &params);
    return CreateSample(item, 110, {510, 200, 610, 300});
}

HWND CTestToolsDlg::CreateSampleButton() {
    CXButtonItem item(2);
    item.m_caption = "test button";
    LOGFONTA font = {};
    // The font is copied only when the item has font storage and the stock GUI font can be read in
    // full.
    if (item.m_font && GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font) == sizeof(font))
        *item.m_font = font;
    return CreateSample(item, 103, {10, 102, 118, 126});
}

HWND CTestToolsDlg::CreateSampleColorSliders() {
    CPickClrSliderItem item;
    const CColorSlidersLayout layout;
    BuildColorSlidersPanel(&item, &layout);
    return CreateSample(item, 300, {0, 40, 104, 167});
}

bool CTestToolsDlg::OnInitDialog() {
    CContainerItem item;
    const CSliderLayout layout;
    BuildSliderItem(&item, &layout);
    item.m_childId = IDC_TOOLS_SLIDER;
    CreateSample(item, IDC_TOOLS_SLIDER, {0, 40, 120, 100}); // the window copies its description
    return true;
}

INT_PTR CTestToolsDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    // Keeps the editor under the 20-pixel strip; for example, a 400-by-300 client puts it at 0,20
    // with size 400 by 280.
    if (message == WM_SIZE && m_editor) {
        RECT client;
        GetClientRect(m_hWnd, &client);
        MoveWindow(m_editor, 0, 20, client.right, client.bottom > 20 ? client.bottom - 20 : 0, TRUE);
        InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return CDialog::OnMessage(message, wParam, lParam, handled);
}

bool CTestToolsDlg::OnCommand(UINT id, UINT code, HWND control) {
    const auto send = [this](UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(m_editor, message, wParam, lParam);
    };
    if (id == IDC_TOOLS_TEST) {
        ShowDialogMessage(m_hWnd, "test1", MB_OK);
        return true;
    }
    // Id 100 is handled only when it comes from a control, so a menu or accelerator command with
    // that id goes to the base class.
    if (id == 100 && control) {
        ShowDialogMessage(m_hWnd, "test", MB_OK);
        return true;
    }
    // The editor commands are the ids from IDC_TOOLS_GRID to IDC_TOOLS_AND_MASK; any id outside
    // that range goes to the base class.
    if (id < IDC_TOOLS_GRID || id > IDC_TOOLS_AND_MASK)
        return CDialog::OnCommand(id, code, control);
    if (!m_editor)
        return true;
    switch (id) {
    // The editor takes the grid, the zoom and the strip's state in lParam.
    case IDC_TOOLS_GRID:
        // Toggles the grid: the current state is queried and its opposite is sent.
        send(XEIM_SHOWGRID, 0, send(XEIM_ISGRIDSHOWN) ? 0 : 1);
        break;
    case IDC_TOOLS_ZOOM_OUT:
    case IDC_TOOLS_ZOOM_IN: {
        const int step = id == IDC_TOOLS_ZOOM_IN ? 1 : -1;
        // Steps the zoom by one and masks it to 0..255; zooming out from 0 gives -1 & 0xFF = 255.
        send(XEIM_SETZOOM, 0, static_cast<LPARAM>((static_cast<int>(send(XEIM_GETZOOM)) + step) & 0xFF));
        break;
    }
    case IDC_TOOLS_UNDO:
        send(XEIM_UNDO, 1, 0);
        break;
    case IDC_TOOLS_REDO:
        send(XEIM_REDO, 1, 0);
        break;
    case IDC_TOOLS_COPY:
        send(XEIM_COPY);
        break;
    case IDC_TOOLS_CUT:
        send(XEIM_CUT);
        break;
    case IDC_TOOLS_PASTE:
        send(XEIM_PASTE);
        break;
    case IDC_TOOLS_OPEN:
        OnOpen();
        break;
    case IDC_TOOLS_SAVE: {
        CImageIoResult result;
        // The save result is not examined.
        send(XEIM_SAVE, reinterpret_cast<WPARAM>(&result));
        break;
    }
    case IDC_TOOLS_SAVE_AS:
        OnSaveAs();
        break;
    case IDC_TOOLS_DELETE:
        send(XEIM_DELETECURRENTFORMAT);
        break;
    case IDC_TOOLS_SHOW_THUMBS:
        send(XEIM_SHOWTHUMBNAILS, 0, send(XEIM_ARETHUMBNAILSSHOWN) ? 0 : 1);
        break;
    case IDC_TOOLS_AND_MASK:
        send(XEIM_NOP);
        break;
    case IDC_TOOLS_NEW:
        OnNew();
        break;
    case IDC_TOOLS_PRINT:
        OnPrint();
        break;
    default: // Open Pal, Save Pal
        break;
    }
    return true;
}

void CTestToolsDlg::AskToSave() {
    // Only a modified image prompts. Yes runs Save As; No, or cancelling Save As, goes on without
    // saving.
    if (SendMessageA(m_editor, XEIM_ISMODIFIED, 0, 0) &&
        ShowDialogMessage(m_hWnd, "The image has been modified. Do you want to save the changes?",
                          MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnSaveAs();
}

void CTestToolsDlg::OnNew() {
    AskToSave();
    // Shared by every bench of the run, as the program's own "Untitled" numbers are.
    static int s_nextNumber = 1;
    CNewImageDlg dialog(m_hWnd);
    // The number advances even when the dialog is cancelled, so untitled numbers can skip.
    dialog.m_name = "Untitled" + std::to_string(s_nextNumber++);
    if (dialog.DoModal() != IDOK)
        return;
    CImageFormat format;
    // The first chosen format takes precedence; without one, the dialog's own width, height and
    // depth index are used.
    if (!dialog.m_formats.empty() && dialog.m_formats.front()) {
        format.m_width = dialog.m_formats.front()->m_width;
        format.m_height = dialog.m_formats.front()->m_height;
        format.m_bitCount = static_cast<WORD>(dialog.m_formats.front()->m_bitCount);
    } else {
        format.m_width = dialog.m_width;
        format.m_height = dialog.m_height;
        format.m_bitCount = static_cast<WORD>(CImageSourceDlg::BitCountOf(dialog.m_depthIndex));
    }
    // Image type 1 maps to 1 and 2 to 2, and every other value maps to 3; these are the ico, cur
    // and bmp codes OnSaveAs uses.
    const int kind = dialog.m_imageType == 1 ? 1 : dialog.m_imageType == 2 ? 2 : 3;
    SendMessageA(m_editor, XEIM_NEWFROMFORMAT, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(&format));
}

void CTestToolsDlg::OnPrint() {
    // As the image's own Print: the system's dialog is not reliable about a missing printer.
    if (!IsPrinterInstalled()) {
        ShowDialogMessage(m_hWnd, kNoPrinterMessage, MB_OK | MB_ICONINFORMATION);
        return;
    }
    PRINTDLGA record = {};
    record.lStructSize = sizeof(record);
    record.hwndOwner = m_hWnd;
    record.Flags = PD_RETURNDC | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS | PD_NOSELECTION;
    if (const CEditorApp* app = GetEditorApp())
        app->CopyPrinter(record.hDevNames, record.hDevMode);
    const BOOL chosen = RunPrintDialog(&record);
    for (HGLOBAL block : {record.hDevNames, record.hDevMode}) {
        if (block)
            GlobalFree(block);
    }
    // Printing needs both a confirmed dialog and a device context.
    if (!chosen || !record.hDC)
        return;
    CPrintRequest request;
    // A nonzero reply means the print failed. The device context is deleted in either case.
    if (SendMessageA(m_editor, XEIM_PRINT, reinterpret_cast<WPARAM>(record.hDC), reinterpret_cast<LPARAM>(&request)) != 0)
        ShowDialogMessage(m_hWnd, "An error occurred while printing the image!", MB_OK | MB_ICONERROR);
    DeleteDC(record.hDC);
}

void CTestToolsDlg::OnOpen() {
    AskToSave();
    char path[MAX_PATH] = {};
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFilter = kImageFileFilter;
    dialog.lpstrFile = path;
    // For the ANSI structure nMaxFile counts characters, and with char that equals sizeof.
    dialog.nMaxFile = sizeof(path);
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!RunFileDialog(true, &dialog))
        return;
    CImageLoadRequest request;
    request.m_path = path;
    request.m_formatNumber = 1;
    SendMessageA(m_editor, XEIM_LOADFILE, reinterpret_cast<WPARAM>(&request), 0);
}

void CTestToolsDlg::OnSaveAs() {
    static const struct {
        int type;
        // Each literal's implicit terminator supplies the second null after the last pattern.
        const char* filter; // double-null form
        const char* extension;
    } kTypes[] = {{1, "Icon Files (*.ico)\0*.ico\0", "ico"},
                  {2, "Cursor Files (*.cur)\0*.cur\0", "cur"},
                  {3, "Bitmap Files (*.bmp)\0*.bmp\0", "bmp"}};
    // A type missing from the table matches no entry, and nothing happens.
    const int type = static_cast<int>(SendMessageA(m_editor, XEIM_GETIMAGETYPE, 0, 0));
    for (const auto& entry : kTypes) {
        if (entry.type != type)
            continue;
        char path[MAX_PATH] = {};
        OPENFILENAMEA dialog = {};
        dialog.lStructSize = sizeof(dialog);
        dialog.hwndOwner = m_hWnd;
        dialog.lpstrFilter = entry.filter;
        dialog.lpstrFile = path;
        dialog.nMaxFile = sizeof(path);
        dialog.lpstrDefExt = entry.extension;
        // Asks before overwriting an existing file, and adds the type's extension when none is
        // typed.
        dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        if (!RunFileDialog(false, &dialog))
            return;
        CImageIoResult result;
        // The result record goes in wParam and the path in lParam; the result is not examined.
        SendMessageA(m_editor, XEIM_SAVEAS, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(path));
        return;
    }
}
