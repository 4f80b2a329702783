// The editor's load, save and new-image requests: the edited image is replaced or refilled, then shown by
// canvas and strip.
#include "editor/EditorRequests.h"

#include "editor/EditImageControlData.h"
#include "image/Helpers.h"
#include "image/ImageFileDispatch.h"
#include "image/ModuleResources.h"

#include <new>

namespace {

// These texts end up in the request's result. The memory texts also cover a missing record, image
// or canvas, not only a failed allocation.
const char kFileMemoryError[] = "A memory error occurred when loading the file!";
const char kFileTypeError[] = "Could not load the file! Unsupported file type!";
const char kFileLoaded[] = "The file has been loaded successfully!";
const char kFileShowError[] = "An error occurred when loading the file!";
const char kResourceMemoryError[] = "A memory error occurred when loading the resource!";
const char kResourceTypeError[] = "Could not load the resource! Unsupported resource type!";
const char kResourceLoaded[] = "The resource has been loaded successfully!";
const char kResourceShowError[] = "An error occurred when loading the resource!";
const char kSaveMemoryError[] = "A memory error occurred when saving!";

// Bundling the texts per source lets SelectShownFormat and ShowLoadedImage serve file and resource
// loads alike. The type errors are left out because the read paths set them themselves.
struct LoadTexts {
    const char* memory;
    const char* loaded;
    const char* showError;
};

const LoadTexts kFileTexts{kFileMemoryError, kFileLoaded, kFileShowError};
const LoadTexts kResourceTexts{kResourceMemoryError, kResourceLoaded, kResourceShowError};

// The holder of the edited image, when it holds one.
CImageRef* EditedHolder(const CXEditImageControlData* data) {
    // Null when any link is missing: no record, no item, no holder, or a holder without an image.
    // So after a non-null check, callers may use holder->m_image directly.
    CImageRef* holder = data && data->Item() ? data->Item()->m_image : nullptr;
    return holder && holder->m_image ? holder : nullptr;
}

// Only canvas and thumbnail items are looked at. Any other item, or a child without an item,
// counts as not borrowing the image.
bool Borrows(HWND child, const CMultiImage* image) {
    const CControlItem* item = GetControlItem(child);
    const CImageRef* holder = nullptr;
    if (const auto* canvas = dynamic_cast<const CXImageItem*>(item))
        holder = canvas->m_image;
    else if (const auto* strip = dynamic_cast<const CXThumbnailsItem*>(item))
        holder = strip->m_image;
    return holder && holder->m_image == image;
}

// The image that a load replaced: deleted once neither canvas nor strip borrows it any more.
void DropReplacedImage(HWND window, CMultiImage* old) {
    // Null means the holder did not own the replaced image, so there is nothing to free.
    if (!old)
        return;
    CXEditImageControlData* data = GetEditImageControlData(window);
    // A child still pointing at the old image keeps it alive in m_retired until the record goes,
    // so it never paints from freed memory. Without a record, the image is deleted at once.
    if (data && (Borrows(data->m_canvas, old) || Borrows(data->m_strip, old)))
        data->m_retired.push_back(old);
    else
        delete old;
}

// The format number to show: the canvas's answer to a selection of the image already shown.
LRESULT SelectShownFormat(CXEditImageControlData* data, int number, CImageIoResult* result, const LoadTexts& texts) {
    // Reached when the request names the image already shown, so nothing is read. The strip is
    // moved first, but only the canvas's answer decides the result. A missing or destroyed canvas
    // counts as 0 and reports update-failed.
    const HWND canvas = data->m_canvas;
    if (data->m_strip)
        SendMessageA(data->m_strip, XTHM_SETCURRENT, 0, number);
    const LRESULT selected = IsWindow(canvas) ? SendMessageA(canvas, XIM_SELECTFORMAT, 0, number) : 0;
    if (selected)
        result->Set(IMAGE_IO_OK, texts.loaded);
    else
        result->Set(IMAGE_IO_UPDATE_FAILED, texts.showError);
    return selected;
}

// A new empty image takes the place of the edited one; the old one is handed back, still alive, so that
// canvas and strip can go on painting it until they are given the new one. Null when no memory.
CMultiImage* NewEditedImage(CImageRef* holder, CMultiImage** old) {
    // Nothrow: on failure the holder and its image stay untouched, and the caller reports a memory
    // error.
    CMultiImage* fresh = new (std::nothrow) CMultiImage;
    if (!fresh)
        return nullptr;
    // Bitmap is only a starting kind; each read path sets the kind it found.
    fresh->m_kind = IMAGE_KIND_BITMAP;
    *old = holder->m_owns ? holder->m_image : nullptr;
    holder->m_image = fresh;
    holder->m_owns = 1;
    return fresh;
}

// After a failed read: a 1 x 1, 1-bit format without pixels, so that canvas and strip have one to show. It
// keeps no path or source: a later load of the same file must read it, and a save must not overwrite it.
void AppendPlaceholder(CMultiImage* image) {
    // The path and source are cleared first, so a later request for the same file or resource does
    // not match this empty image and reads it again.
    image->m_path.clear();
    image->SetSource(nullptr);
    image->DeleteFormats();
    // If this allocation fails, the image has no formats at all, yet the caller still shows it.
    if (CImageFormat* placeholder = new (std::nothrow) CImageFormat) {
        placeholder->m_width = 1;
        placeholder->m_height = 1;
        placeholder->m_bitCount = 1;
        image->AppendFormat(placeholder);
    }
}

// The end of every load: the read image, or the placeholder after a failed read, is shown.
LRESULT ShowLoadedImage(HWND window, CMultiImage* image, CMultiImage* old, bool read, int number,
                        CImageIoResult* result, const char* showError) {
    // The answer is 1 only when the read succeeded and both children accepted the image. After a
    // failed read the placeholder's show result is ignored, so the read's own error text stays in
    // the result and 0 is returned.
    LRESULT answer = 0;
    if (read) {
        answer = ShowEditedImage(window, number) ? 1 : 0;
        if (!answer)
            result->Set(IMAGE_IO_UPDATE_FAILED, showError);
    } else {
        AppendPlaceholder(image);
        ShowEditedImage(window, 1);
    }
    // The old image is dropped only after the children were given the new one, so Borrows can see
    // whether they have let it go.
    DropReplacedImage(window, old);
    return answer;
}

} // namespace

// An unknown extension is reported with the memory status and the type text, before the image is
// touched.
bool ReadImageFileByType(CMultiImage* image, const std::string& path, CImageIoResult* result) {
    const ImageFileType type = GetImageFileType(path.c_str());
    if (type == IMAGE_FILE_UNKNOWN) {
        result->Set(IMAGE_IO_MEMORY, kFileTypeError);
        return false;
    }
    // Types from IMAGE_FILE_PNG on all give bitmap images. For earlier types, the file type's
    // value itself is used as the image kind.
    image->m_kind = type >= IMAGE_FILE_PNG ? IMAGE_KIND_BITMAP : static_cast<int>(type);
    image->DeleteFormats();
    // A missing format list after clearing is reported as a memory error, since LoadImageFile
    // needs a list to fill.
    if (!image->m_formats) {
        result->Set(IMAGE_IO_MEMORY, kFileMemoryError);
        return false;
    }
    return LoadImageFile(path, image->m_formats, result);
}

// Returns false when the editor has no image. Without a canvas, shown stays true and only the
// strip's answer counts. The strip is asked only after the canvas accepted the image. SyncFocus
// runs in every case past the first check.
bool ShowEditedImage(HWND window, int number) {
    const CXEditImageControlData* data = GetEditImageControlData(window);
    CMultiImage* image = GetEditImage(data);
    if (!image)
        return false;
    const HWND strip = data->m_strip;
    // This local reference lives only for the two sends below; the item's holder keeps the image.
    CImageRef borrowed(image, false);
    bool shown = true;
    if (data->m_canvas)
        shown = SendMessageA(data->m_canvas, XIM_SETIMAGEREF, static_cast<WPARAM>(number),
                             reinterpret_cast<LPARAM>(&borrowed)) != 0;
    if (shown && strip && IsWindow(strip))
        shown = SendMessageA(strip, XTHM_SETIMAGEREF, static_cast<WPARAM>(number),
                             reinterpret_cast<LPARAM>(&borrowed)) != 0;
    SyncFocus(window);
    return shown;
}

LRESULT OnLoadFileRequest(HWND window, CImageLoadRequest* request) {
    if (!request)
        return 0;
    CXEditImageControlData* data = GetEditImageControlData(window);
    CImageRef* holder = EditedHolder(data);
    // The path is trimmed on the right before use, so the same-path test and the image's stored
    // path ignore trailing characters that TrimRight removes.
    const std::string path = TrimRight(request->m_path.c_str());
    if (!holder || !data->m_canvas) {
        request->m_result.Set(IMAGE_IO_MEMORY, kFileMemoryError);
        return 0;
    }
    // SyncScreenColor can run other editor code, so the record and the holder are looked up again
    // before use.
    SyncScreenColor(window);
    if ((data = GetEditImageControlData(window)) == nullptr || (holder = EditedHolder(data)) == nullptr) {
        request->m_result.Set(IMAGE_IO_MEMORY, kFileMemoryError);
        return 0;
    }
    // An empty path never matches, so it always goes through a full load, which then fails in
    // ReadImageFileByType.
    if (!path.empty() && path == holder->m_image->m_path)
        return SelectShownFormat(data, request->m_formatNumber, &request->m_result, kFileTexts);
    CMultiImage* old = nullptr;
    CMultiImage* image = NewEditedImage(holder, &old);
    if (!image) {
        request->m_result.Set(IMAGE_IO_MEMORY, kFileMemoryError);
        return 0;
    }
    // The path is stored before the read so a successful load is recognised next time. A failed
    // read clears it again in AppendPlaceholder.
    image->m_path = path;
    const bool read = ReadImageFileByType(image, path, &request->m_result);
    return ShowLoadedImage(window, image, old, read, request->m_formatNumber, &request->m_result, kFileShowError);
}

LRESULT OnLoadResourceRequest(HWND window, CResourceLoadRequest* request) {
    if (!request)
        return 0;
    CXEditImageControlData* data = GetEditImageControlData(window);
    CImageRef* holder = EditedHolder(data);
    if (!holder || !data->m_canvas) {
        request->m_result.Set(IMAGE_IO_MEMORY, kResourceMemoryError);
        return 0;
    }
    SyncScreenColor(window);
    if ((data = GetEditImageControlData(window)) == nullptr || (holder = EditedHolder(data)) == nullptr) {
        request->m_result.Set(IMAGE_IO_MEMORY, kResourceMemoryError);
        return 0;
    }
    const CImageSource* shown = holder->m_image->m_source;
    // A resource already shown is compared by source value. A matching one only changes the
    // selected format.
    if (shown && *shown == request->m_source)
        return SelectShownFormat(data, request->m_formatNumber, &request->m_result, kResourceTexts);
    CMultiImage* old = nullptr;
    CMultiImage* image = NewEditedImage(holder, &old);
    if (!image) {
        request->m_result.Set(IMAGE_IO_MEMORY, kResourceMemoryError);
        return 0;
    }
    bool read = false;
    // Each failing branch leaves read false, so ShowLoadedImage shows the placeholder, which also
    // clears the source set here.
    const int kind = GetImageSourceKind(&request->m_source);
    if (!image->SetSource(&request->m_source) || !image->m_formats) {
        request->m_result.Set(IMAGE_IO_MEMORY, kResourceMemoryError);
    } else if (kind == IMAGE_KIND_NONE) {
        request->m_result.Set(IMAGE_IO_MEMORY, kResourceTypeError);
    } else {
        image->m_kind = kind;
        image->DeleteFormats();
        read = LoadImageResource(&request->m_source, image->m_formats, &request->m_result);
    }
    return ShowLoadedImage(window, image, old, read, request->m_formatNumber, &request->m_result,
                           kResourceShowError);
}

LRESULT OnNewFromFormats(HWND window, int kind, const ImageFormatList* formats) {
    // Returns 0 without changes for a null or empty list, a missing image or format list, or any
    // failed copy.
    if (!formats || formats->empty())
        return 0;
    CXEditImageControlData* data = GetEditImageControlData(window);
    CImageRef* holder = EditedHolder(data);
    if (!holder || !holder->m_image->m_formats)
        return 0;
    // Copies first: the list may hold the image's own formats, and a null entry leaves everything as it was.
    std::vector<CImageFormat*> copies;
    bool complete = true;
    for (const CImageFormat* format : *formats) {
        CImageFormat* copy = format ? new (std::nothrow) CImageFormat(*format) : nullptr;
        if (!copy) {
            complete = false;
            break;
        }
        copies.push_back(copy);
    }
    if (!complete) {
        for (CImageFormat* copy : copies)
            delete copy;
        return 0;
    }
    // The record is looked up again after SyncScreenColor. If the image went away, the copies are
    // freed here because nothing took them.
    SyncScreenColor(window);
    data = GetEditImageControlData(window);
    holder = EditedHolder(data);
    if (!holder || !holder->m_image->m_formats) {
        for (CImageFormat* copy : copies)
            delete copy;
        return 0;
    }
    CMultiImage* image = holder->m_image;
    // Only an owned image gets the new kind and loses its formats. A borrowed image keeps its kind
    // and formats, and the copies are appended after them.
    if (holder->m_owns) {
        image->m_kind = kind;
        image->DeleteFormats();
    }
    for (CImageFormat* copy : copies)
        image->AppendFormat(copy);
    // Format 1 is shown; for an owned image that is the first copy.
    return ShowEditedImage(window, 1) ? 1 : 0;
}

LRESULT OnNewFromBitmap(HWND window, HBITMAP bitmap) {
    const CXEditImageControlData* data = GetEditImageControlData(window);
    if (!bitmap || !data || !data->m_canvas)
        return 0;
    // A 1 x 1, 24-bit start format lives on the stack. Only copies of it enter the image, so it
    // may end with this call. The canvas then takes its pixels from the bitmap.
    CImageFormat start;
    start.m_width = 1;
    start.m_height = 1;
    start.m_bitCount = 24;
    ImageFormatList one{&start};
    if (!OnNewFromFormats(window, IMAGE_KIND_BITMAP, &one))
        return 0;
    // OnNewFromFormats ran editor code, so the record is looked up again before the bitmap is
    // sent.
    data = GetEditImageControlData(window);
    if (!data || !data->m_canvas)
        return 0;
    return SendMessageA(data->m_canvas, XIM_SETBITMAP, 0, reinterpret_cast<LPARAM>(bitmap));
}

// The canvas does the saving. Save-as passes the path, a plain save passes none, and the canvas's
// answer is returned as it is.
LRESULT OnSaveRequest(HWND window, CImageIoResult* result, const char* path, bool saveAs) {
    if (!result)
        return 0;
    const CXEditImageControlData* data = GetEditImageControlData(window);
    if (!data || !data->m_canvas) {
        result->Set(IMAGE_IO_MEMORY, kSaveMemoryError);
        return 0;
    }
    if (saveAs)
        return SendMessageA(data->m_canvas, XIM_SAVEAS, reinterpret_cast<WPARAM>(result),
                            reinterpret_cast<LPARAM>(path));
    return SendMessageA(data->m_canvas, XIM_SAVE, reinterpret_cast<WPARAM>(result), 0);
}
