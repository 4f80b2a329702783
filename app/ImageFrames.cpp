// Every road by which an image reaches an image frame: File > Open, the command line, the recent-file list
// and dropped files, new images with or without the dialog, captures and module resources; and the list of
// open image frames; the Search command and the list of open search frames.
#include "app/ChildFrame.h"
#include "app/EditorApp.h"
#include "app/MainFrame.h"
#include "app/SettingsRecords.h"
#include "app/SettingsStore.h"
#include "app/dialogs/DialogSupport.h"
#include "app/dialogs/NewImageDlg.h"
#include "app/dialogs/WarningDlg.h"
#include "framework/FileDlg.h"
#include "image/ClipboardReader.h"
#include "image/DcFormats.h"
#include "image/Helpers.h"
#include "image/RasterEngine.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace {

// Description and pattern alternate between bars, and a double bar ends the list. Filter index 1
// is "All Supported Files".
const char kOpenFilter[] = "All Supported Files|*.ico;*.cur;*.bmp;*.png;*.jpg;*.jpeg|Bitmap Files (*.bmp)|*.bmp|"
                           "Icon Files (*.ico)|*.ico|Cursor Files (*.cur)|*.cur|PNG Files (*.png)|*.png|"
                           "JPEG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|All Files (*.*)|*.*||";

// For example, 3 and ".ico" give "Untitled3.ico"; an empty extension gives a bare name for the
// new-image dialog.
std::string UntitledName(int number, const char* extension) {
    char text[64];
    std::snprintf(text, sizeof(text), "Untitled%d%s", number, extension);
    return text;
}

// Owns the formats made for one creation.
struct FormatRecords {
    // Owns every format pointer it holds: Clear and the destructor delete them.
    ImageFormatList list;
    FormatRecords() = default;
    FormatRecords(const FormatRecords&) = delete;
    FormatRecords& operator=(const FormatRecords&) = delete;
    ~FormatRecords() { Clear(); }
    void Clear() {
        for (CImageFormat* format : list)
            delete format;
        list.clear();
    }
    // Returns false when the allocation fails, without adding anything. The bit count is kept as a
    // WORD.
    bool Add(int width, int height, int bitCount) {
        CImageFormat* format = new (std::nothrow) CImageFormat;
        if (!format)
            return false;
        format->m_width = width;
        format->m_height = height;
        format->m_bitCount = static_cast<WORD>(bitCount);
        list.push_back(format);
        return true;
    }
};

// Maps a stored depth index to bits per pixel: index 2 gives 8, and an index of 7 gives 32.
int BitCountOfDepthIndex(int index) {
    static const int kBits[] = {1, 4, 8, 24, 32};
    // An unknown stored depth gets the richest one.
    return index >= 0 && index <= 4 ? kBits[index] : 32;
}

} // namespace

bool CEditorApp::OpenDocumentFile(const char* path) {
    if (!path)
        return true;
    // A bare or relative name (the command line) becomes the full path that titles and saves the frame.
    std::string full = path;
    char resolved[MAX_PATH] = {};
    // A result of 0 (failure) or MAX_PATH or more (buffer too small) keeps the name as given.
    const DWORD length = GetFullPathNameA(path, MAX_PATH, resolved, nullptr);
    if (length > 0 && length < MAX_PATH)
        full.assign(resolved, length);
    OpenImageFile(full, GetFileNameFromPath(full.c_str()), GetFileExtension(full.c_str(), true), -1);
    // Always done, so that recent-file entries are never dropped.
    return true;
}

// The chosen filter is restored from the settings and saved back after OK, so the next Open starts
// on it.
void CEditorApp::OnFileOpen() {
    CFileDialog dialog(true, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kOpenFilter, m_mainWindow);
    dialog.m_ofn.nFilterIndex = static_cast<DWORD>(CSettingsStore::LoadSaveFilterIndex());
    const std::string folder = GetInitDirectories().m_imageFolder;
    dialog.SetInitialDir(folder);
    if (dialog.DoModal() != IDOK)
        return;
    CSettingsStore::SaveSaveFilterIndex(static_cast<int>(dialog.m_ofn.nFilterIndex));
    SetImageFolder(dialog.GetPathName());
    OpenImageFile(dialog.GetPathName(), dialog.GetFileName(), dialog.GetFileExt(), -1);
}

// Takes the extension without its dot, in any letter case. It gives 0 BMP, 1 ICO, 2 CUR, 3 PNG, 4
// JPG and 5 JPEG, and -1 for anything else.
int CEditorApp::GetTypeFromExtension(const std::string& extension) {
    std::string upper = extension;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(toupper(static_cast<unsigned char>(c))); });
    if (upper == "ICO")
        return 1;
    if (upper == "CUR")
        return 2;
    if (upper == "BMP")
        return 0;
    if (upper == "PNG")
        return 3;
    if (upper == "JPG")
        return 4;
    if (upper == "JPEG")
        return 5;
    return -1;
}

bool CEditorApp::OpenImageFile(const std::string& path, const std::string& fileName, const std::string& extension,
                               int formatNumber) {
    const int kind = GetTypeFromExtension(extension);
    if (kind < 0) {
        const std::string text = "Image files with extension \"." + extension + "\" are not supported!";
        ShowDialogMessage(m_mainWindow, text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // PNG and JPEG open as a new untitled bitmap frame, after a notice that may be turned off. A
    // format number of -1 loads format 1.
    if (kind >= 3) {
        if (ShouldShowNotice(1)) {
            CWarningDlg warning(m_mainWindow);
            warning.m_warningNumber = 1;
            warning.DoModal();
        }
        CChildFrame* frame = CreateImageFrame(UntitledName(NextUntitledNumber(), ".bmp"), 0);
        if (!frame)
            return false;
        const bool loaded = frame->LoadFile(path, formatNumber == -1 ? 1 : formatNumber);
        if (loaded)
            frame->ClearFilePath();
        else
            CloseImageFrame(frame);
        return loaded;
    }
    CChildFrame* frame = nullptr;
    // Matches an open frame by exact path string, so paths that differ only in letter case are
    // treated as different files.
    for (CChildFrame* open : m_imageFrames) {
        if (open->GetFilePath() == path) {
            frame = open;
            break;
        }
    }
    if (frame) {
        frame->MDIActivate();
        BringWindowToTop(frame->m_hWnd);
        // With -1, an open file is only brought forward and not reloaded. An explicit format
        // number reloads it in that frame.
        if (formatNumber == -1)
            return true;
    } else {
        frame = CreateImageFrame(fileName, kind);
        if (!frame)
            return false;
        if (formatNumber == -1)
            formatNumber = 1;
    }
    const bool loaded = frame->LoadFile(path, formatNumber);
    // A failed load closes the frame, whether it was just made or already open.
    if (!loaded)
        CloseImageFrame(frame);
    return loaded;
}

bool CEditorApp::OpenEmbeddedResource(const CImageSource* source, int formatNumber) {
    if (!source)
        return false;
    int kind = 0;
    const char* typeName = nullptr;
    const char* extension = nullptr;
    // Source kind 1 is an icon and 2 a cursor. Kind 3 is a bitmap, whose frame kind is 0. Any
    // other kind opens nothing.
    switch (source->m_kind) {
    case 1:
        kind = 1;
        typeName = "Icon";
        extension = ".ico";
        break;
    case 2:
        kind = 2;
        typeName = "Cursor";
        extension = ".cur";
        break;
    case 3:
        kind = 0;
        typeName = "Bitmap";
        extension = ".bmp";
        break;
    default:
        return false;
    }
    const size_t slash = source->m_modulePath.rfind('\\');
    // A module path with no backslash opens nothing.
    if (slash == std::string::npos)
        return false;
    const std::string module = source->m_modulePath.substr(slash + 1);
    std::string title;
    if (source->m_readOnly) {
        title = UntitledName(NextUntitledNumber(), extension);
    } else {
        char text[MAX_PATH * 2 + 64];
        // A nonzero id titles the frame by number, as in "Resource 5 - Icon ( embedded in "x.dll"
        // )"; an id of 0 uses the resource name instead.
        if (source->m_resourceId)
            std::snprintf(text, sizeof(text), "Resource %d - %s ( embedded in \"%s\" )", source->m_resourceId, typeName,
                          module.c_str());
        else
            std::snprintf(text, sizeof(text), "%s - %s ( embedded in \"%s\" )", source->m_resourceName.c_str(),
                          typeName, module.c_str());
        title = text;
    }
    CChildFrame* frame = nullptr;
    for (CChildFrame* open : m_imageFrames) {
        // A frame that already shows this resource is activated and loaded again with the given
        // format number.
        if (open->ShowsResource(source)) {
            frame = open;
            frame->MDIActivate();
            break;
        }
    }
    if (!frame)
        frame = CreateImageFrame(title, kind);
    return frame && frame->LoadResource(source, formatNumber);
}

void CEditorApp::NewImage(int kind, bool quick) {
    if (quick)
        NewImageQuick(kind);
    else
        NewImageWithDialog(kind);
}

// Kinds other than 1 and 2 make a bitmap: image kind 3 in a frame of kind 0, with sides up to
// 5000. Icons and cursors allow sides up to 256.
void CEditorApp::NewImageQuick(int kind) {
    const int number = NextUntitledNumber();
    const CNewImageSettings* settings = &BitmapOptions();
    const char* extension = ".bmp";
    int imageKind = 3;
    int frameKind = 0;
    int limit = 5000;
    if (kind == 1) {
        settings = &IconOptions();
        extension = ".ico";
        imageKind = frameKind = 1;
        limit = 256;
    } else if (kind == 2) {
        settings = &CursorOptions();
        extension = ".cur";
        imageKind = frameKind = 2;
        limit = 256;
    }
    const auto within = [limit](int side) { return side >= 1 && side <= limit; };
    // A stored side outside 1 to the limit becomes 16. For example, an icon width of 300 gives 16.
    const int width = within(settings->m_customWidth) ? settings->m_customWidth : 16;
    const int height = within(settings->m_customHeight) ? settings->m_customHeight : 16;
    const int bitCount = BitCountOfDepthIndex(settings->m_depthIndex);

    CChildFrame* frame = CreateImageFrame(UntitledName(number, extension), frameKind);
    if (!frame)
        return;
    FormatRecords formats;
    if (imageKind != 3) {
        // Only icons and cursors use the stored format list; null entries are skipped.
        for (const auto& entry : settings->m_formats) {
            if (!entry)
                continue;
            const bool repeated =
                std::any_of(formats.list.begin(), formats.list.end(), [&entry](const CImageFormat* f) {
                    return f->m_width == entry->m_width && f->m_height == entry->m_height &&
                           f->m_bitCount == entry->m_bitCount;
                });
            // One bad entry refuses the whole list.
            if (!within(entry->m_width) || !within(entry->m_height) || repeated ||
                !formats.Add(entry->m_width, entry->m_height, entry->m_bitCount)) {
                // An empty list falls back below to one format built from the stored size and
                // depth.
                formats.Clear();
                break;
            }
        }
    }
    bool made = false;
    if (!formats.list.empty()) {
        made = frame->CreateImageFromFormats(imageKind, &formats.list);
    } else {
        CImageFormat format;
        format.m_width = width;
        format.m_height = height;
        format.m_bitCount = static_cast<WORD>(bitCount);
        made = frame->CreateImage(imageKind, &format);
    }
    if (!made)
        CloseImageFrame(frame);
}

void CEditorApp::NewImageWithDialog(int kind) {
    CNewImageDlg dialog(m_mainWindow);
    dialog.m_imageType = kind;
    // The name has no extension; the dialog supplies the extension.
    dialog.m_name = UntitledName(NextUntitledNumber(), "");
    dialog.AddSource(kSourceNew);
    // The active frame is taken before a new frame is made. The current-image source is offered
    // only when that frame has an image, and the clipboard only when something can be pasted.
    CWnd* const active = GetActiveFrame();
    if (const CImageFormat* current = CurrentImageOf(active)) {
        dialog.AddSource(kSourceCurrent);
        dialog.m_currentFormat = current;
    }
    dialog.AddSource(kSourceFile);
    if (CanPasteImage())
        dialog.AddSource(kSourceClipboard);
    dialog.m_source = kSourceNew;
    if (dialog.DoModal() != IDOK)
        return;
    CChildFrame* frame = CreateImageFrame(dialog.m_name + dialog.m_extension, dialog.m_imageType);
    if (!frame)
        return;
    // Dialog type 1 gives image kind 1 and type 2 gives kind 2; any other type gives kind 3, while
    // the frame receives the dialog's type unchanged.
    const int imageKind = dialog.m_imageType == 1 ? 1 : dialog.m_imageType == 2 ? 2 : 3;
    FormatRecords formats;
    for (const auto& entry : dialog.m_formats) {
        if (entry)
            formats.Add(entry->m_width, entry->m_height, entry->m_bitCount);
    }
    const CRecreateOptions options(dialog.m_options);
    bool made = false;
    if (formats.list.empty()) {
        // A dialog that returns no formats makes one 32 by 32, 1-bit image, whatever source was
        // chosen.
        CImageFormat format;
        format.m_width = 32;
        format.m_height = 32;
        format.m_bitCount = 1;
        made = frame->CreateImage(imageKind, &format);
    } else if (dialog.m_source == kSourceFile) {
        made = frame->CreateImageFromFile(imageKind, &formats.list, dialog.m_fileName, &options);
    } else if (dialog.m_source == kSourceCurrent) {
        // The frame that was active when the dialog opened: the new frame is the active one now.
        const CImageFormat* current = CurrentImageOf(active);
        if (current) {
            CImageFormat copy(*current);
            // A 32-bit copy has its transparent pixel value set before it is resized into the new
            // formats. The frame's own image is not changed.
            if (copy.m_bitCount == 32)
                SetTransparentPixelValue(&copy, GetTransparentPixel(true));
            made = frame->CreateImageFromImage(imageKind, &formats.list, &copy, &options);
        } else {
            made = frame->CreateImageFromFormats(imageKind, &formats.list);
        }
    } else if (dialog.m_source == kSourceClipboard) {
        made = frame->CreateImageFromClipboard(imageKind, &formats.list, &options);
    } else {
        made = frame->CreateImageFromFormats(imageKind, &formats.list);
    }
    if (!made)
        CloseImageFrame(frame);
}

bool CEditorApp::NewImageFromBitmap(HBITMAP bitmap) {
    // With capture through the dialog on, the dialog path handles everything, including a null
    // bitmap.
    if (m_captureThroughDialog)
        return NewImageFromCapture(bitmap);
    if (!bitmap)
        return false;
    CChildFrame* frame = CreateImageFrame(UntitledName(NextUntitledNumber(), ".bmp"), 0);
    if (!frame)
        return false;
    // Returns true once the frame exists, whatever the creation's result.
    frame->CreateImageFromBitmap(bitmap);
    return true;
}

bool CEditorApp::NewImageFromCapture(HBITMAP bitmap) {
    if (!bitmap)
        return false;
    // The depth is asked before the dialog, which starts with the bitmap's size and that depth.
    const int depth = AskCaptureDepth();
    SIZE size = {};
    if (!GetBitmapSize(bitmap, &size))
        return false;
    CNewImageDlg dialog(m_mainWindow);
    dialog.m_name = UntitledName(NextUntitledNumber(), "");
    dialog.SetSize(size.cx, size.cy);
    dialog.m_depthIndex = CImageSourceDlg::DepthIndexOf(depth);
    dialog.AddSource(kSourceCapture);
    dialog.m_source = kSourceCapture;
    if (dialog.DoModal() != IDOK)
        return false;
    // The capture is converted only after OK, and it is freed when this method returns.
    std::unique_ptr<CImageFormat> captured(ImageFormatFromBitmapHandle(bitmap, depth));
    if (!captured)
        return false;
    CChildFrame* frame = CreateImageFrame(dialog.m_name + dialog.m_extension, dialog.m_imageType);
    if (!frame)
        return false;
    const int imageKind = dialog.m_imageType == 1 ? 1 : dialog.m_imageType == 2 ? 2 : 3;
    FormatRecords formats;
    for (const auto& entry : dialog.m_formats) {
        if (entry)
            formats.Add(entry->m_width, entry->m_height, entry->m_bitCount);
    }
    // With no formats chosen, the captured image is used as it is; otherwise it is resized into
    // each format with the current creation options.
    if (formats.list.empty()) {
        frame->CreateImage(imageKind, captured.get());
    } else {
        const CRecreateOptions options = GetCreateOptions();
        frame->CreateImageFromImage(imageKind, &formats.list, captured.get(), &options);
    }
    return true;
}

CChildFrame* CEditorApp::CreateImageFrame(const std::string& title, int kind) {
    CMainFrame* main = GetMainFrame();
    if (!main)
        return nullptr;
    CChildFrame* frame = new (std::nothrow) CChildFrame;
    if (!frame)
        return nullptr;
    // The image type is set before creation.
    frame->SetImageType(kind);
    if (!frame->Create(title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, main, m_imageFrameMenu)) {
        // A window that was made and then refused its creation has deleted nothing.
        delete frame;
        return nullptr;
    }
    frame->SetFrameTitle(title);
    frame->MDIActivate();
    // Registered only after it is created and activated, so the list never holds a frame whose
    // creation failed.
    RegisterImageFrame(frame);
    return frame;
}

void CEditorApp::RegisterImageFrame(CChildFrame* frame) {
    if (frame)
        m_imageFrames.push_back(frame);
}

void CEditorApp::UnregisterImageFrame(CChildFrame* frame) {
    const auto it = std::find(m_imageFrames.begin(), m_imageFrames.end(), frame);
    if (!frame || it == m_imageFrames.end())
        return;
    m_imageFrames.erase(it);
    // The main toolbar is refreshed only when the last image frame leaves; an unlisted frame
    // changes nothing.
    if (m_imageFrames.empty())
        UpdateMainToolbar();
}

CImageFormat* CEditorApp::CurrentImageOf(CWnd* frame) {
    // Only a frame that is still open: the dialog may have outlived it.
    const auto image = std::find(m_imageFrames.begin(), m_imageFrames.end(), frame);
    if (frame && image != m_imageFrames.end())
        return (*image)->GetImage();
    // For a search frame, the image comes from the search hook, and is null when no hook is set.
    const auto search = std::find(m_searchFrames.begin(), m_searchFrames.end(), frame);
    if (frame && search != m_searchFrames.end())
        return s_searchHooks.currentImage ? s_searchHooks.currentImage(*search) : nullptr;
    return nullptr;
}

// One hook set shared by the whole process. Search does nothing until a runSearch hook is
// installed.
CEditorApp::SearchHooks CEditorApp::s_searchHooks;

void CEditorApp::SetSearchHooks(const SearchHooks& hooks) { s_searchHooks = hooks; }

void CEditorApp::OnSearch() {
    if (s_searchHooks.runSearch)
        s_searchHooks.runSearch(*this);
}

void CEditorApp::RegisterSearchFrame(CMDIChildWnd* frame) {
    if (frame)
        m_searchFrames.push_back(frame);
}

void CEditorApp::UnregisterSearchFrame(CMDIChildWnd* frame) {
    const auto it = std::find(m_searchFrames.begin(), m_searchFrames.end(), frame);
    if (!frame || it == m_searchFrames.end())
        return;
    m_searchFrames.erase(it);
    // As with image frames, the toolbar is refreshed only when the last search frame leaves.
    if (m_searchFrames.empty())
        UpdateMainToolbar();
}

void CEditorApp::BroadcastNotify(NMHDR* header) {
    if (!header)
        return;
    // A copy: a frame may close while it handles the notification.
    const std::vector<CChildFrame*> frames = m_imageFrames;
    for (CChildFrame* frame : frames) {
        // Every frame gets the same header, with its idFrom as the wParam. Frames that left the
        // list during the loop, or have no window, are skipped.
        if (std::find(m_imageFrames.begin(), m_imageFrames.end(), frame) != m_imageFrames.end() && frame->m_hWnd)
            SendMessageA(frame->m_hWnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
    }
}

bool CEditorApp::CloseImageFrame(CChildFrame* frame) {
    if (!frame || std::find(m_imageFrames.begin(), m_imageFrames.end(), frame) == m_imageFrames.end())
        return false;
    // Sent synchronously. A true result means only that the frame was listed and asked to close,
    // not that it closed.
    SendMessageA(frame->m_hWnd, WM_CLOSE, 0, 0);
    return true;
}
