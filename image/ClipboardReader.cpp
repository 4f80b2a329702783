#include "image/ClipboardReader.h"

#include "image/DcFormats.h"
#include "image/DibLayout.h"
#include "image/GdiHolders.h"
#include "image/MultiImage.h"
#include "image/RasterEngine.h"
#include "image/WaitCursor.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using FormatPtr = std::unique_ptr<CImageFormat>;

// Registered on first use; the id serves for the life of the process.
UINT MaskClipboardFormat() {
    static UINT id = 0;
    if (!id)
        id = RegisterClipboardFormatA(kMaskClipboardFormatName);
    return id;
}

// A lock on a global block the clipboard owns; only the lock is ours to undo.
class GlobalLockHolder {
public:
    explicit GlobalLockHolder(HGLOBAL block)
        : m_block(block), m_data(block ? static_cast<const BYTE*>(GlobalLock(block)) : nullptr),
          m_size(m_data ? GlobalSize(block) : 0) {}
    ~GlobalLockHolder() {
        if (m_data)
            GlobalUnlock(m_block);
    }
    GlobalLockHolder(const GlobalLockHolder&) = delete;
    GlobalLockHolder& operator=(const GlobalLockHolder&) = delete;

    const BYTE* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    HGLOBAL m_block;
    const BYTE* m_data;
    size_t m_size;
};

enum class Step { Built, Skipped, Failed };

// A 32-bit uncompressed CF_DIB; other depths and compressions are skipped for CF_BITMAP.
Step ReadDib(FormatPtr* image, bool maskOnClipboard) {
    if (!IsClipboardFormatAvailable(CF_DIB))
        return Step::Skipped;
    const GlobalLockHolder lock(GetClipboardData(CF_DIB));
    if (!lock.data())
        return Step::Failed;
    BITMAPINFOHEADER header;
    if (lock.size() < sizeof(header))
        return Step::Failed;
    std::memcpy(&header, lock.data(), sizeof(header));
    if (header.biSize < sizeof(header) || header.biSize > lock.size())
        return Step::Failed;
    if (header.biBitCount != 32 || header.biCompression != BI_RGB)
        return Step::Skipped;
    DibBlockLayout layout;
    if (!CheckDibBlock(&header, lock.size(), false, &layout))
        return Step::Failed;

    const BYTE* bits = lock.data() + layout.headerSize + layout.colorTableSize;
    bool hasAlpha = false;
    for (uint32_t i = 3; i < layout.colorBitsSize && !hasAlpha; i += 4)
        hasAlpha = bits[i] != 0;
    if (hasAlpha || maskOnClipboard) {
        image->reset(ImageFormatFromPackedDib32(lock.data(), layout.totalSize));
    } else {
        // Other programs put XRGB images with alpha 0 throughout: those are opaque, not invisible. Beside
        // the mask format it is the editor's own copy of a wholly transparent area.
        std::vector<BYTE> opaque(lock.data(), lock.data() + layout.totalSize);
        for (uint32_t i = layout.headerSize + layout.colorTableSize + 3; i < layout.totalSize; i += 4)
            opaque[i] = 0xFF;
        image->reset(ImageFormatFromPackedDib32(opaque.data(), opaque.size()));
    }
    if (!*image)
        return Step::Skipped;
    FillTransparentPixels(image->get(), BgraToColorref(GetTransparentPixel(true)));
    return Step::Built;
}

Step ReadBitmap(FormatPtr* image) {
    if (!IsClipboardFormatAvailable(CF_BITMAP))
        return Step::Skipped;
    const auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP info;
    if (!bitmap || GetObjectA(bitmap, sizeof(info), &info) == 0)
        return Step::Failed;
    const MemoryDc dc(nullptr);
    const SelectGuard select(dc.get(), bitmap);
    if (!select.ok())
        return Step::Failed;
    image->reset(ImageFormatFromDcBits(dc.get(), 32));
    return *image ? Step::Built : Step::Skipped;
}

// Combines the image with the mask format's block; false leaves the image as it was.
bool ApplyClipboardMask(FormatPtr* image) {
    const UINT maskFormat = MaskClipboardFormat();
    if (!maskFormat || !IsClipboardFormatAvailable(maskFormat))
        return false;
    const GlobalLockHolder lock(GetClipboardData(maskFormat));
    const int width = (*image)->m_width;
    const int height = (*image)->m_height;
    // CreateBitmap reads rows padded to 16 bits behind the 4-byte colour.
    const uint64_t need = 4 + static_cast<uint64_t>((width + 15) / 16) * 2 * static_cast<uint64_t>(height);
    if (!lock.data() || width <= 0 || height <= 0 || lock.size() < need)
        return false;
    const BYTE* p = lock.data();
    const COLORREF screenColor = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);

    const GdiObject<HBITMAP> maskBitmap(CreateBitmap(width, height, 1, 1, p + 4));
    const MemoryDc dc(nullptr);
    const SelectGuard select(dc.get(), maskBitmap.get());
    if (!maskBitmap || !select.ok())
        return false;
    const FormatPtr mask(MaskFromDc(dc.get()));
    if (!mask)
        return false;
    FormatPtr combined(CombineImageAndMask(mask.get(), image->get(), screenColor));
    if (!combined)
        return false;
    *image = std::move(combined);
    return true;
}

// Hands the built image's block to the target; no allocation, so the paste cannot fail half-way here.
void MoveFormat(CImageFormat* target, CImageFormat* source) {
    target->Free();
    target->m_width = source->m_width;
    target->m_height = source->m_height;
    target->m_colorCount = source->m_colorCount;
    target->m_bitCount = source->m_bitCount;
    target->m_hotSpotX = source->m_hotSpotX;
    target->m_hotSpotY = source->m_hotSpotY;
    target->m_blockSize = source->m_blockSize;
    target->m_block = source->m_block;
    target->m_header = source->m_header;
    target->m_colorBits = source->m_colorBits;
    target->m_mask = source->m_mask;
    source->Reset();
}

} // namespace

bool PasteImageFromClipboard(CImageFormat* target, CImageIoResult* result) {
    if (!target || !result)
        return false;
    const WaitCursor wait;
    const UINT maskFormat = MaskClipboardFormat();

    FormatPtr image;
    int code = CLIPBOARD_SOURCE_DIB;
    {
        const ClipboardSession clipboard;
        if (!clipboard.IsOpen())
            return false;
        Step step = ReadDib(&image, maskFormat && IsClipboardFormatAvailable(maskFormat));
        if (step == Step::Skipped) {
            step = ReadBitmap(&image);
            code = CLIPBOARD_SOURCE_BITMAP;
        }
        if (step != Step::Built)
            return false;
        if (code == CLIPBOARD_SOURCE_BITMAP) {
            if (ApplyClipboardMask(&image))
                code = CLIPBOARD_SOURCE_BITMAP_MASK;
            else
                SetAlphaAll(image.get(), 255); // without a usable mask the bitmap is opaque
        }
    }
    if (!image || !image->HasBlock())
        return false;
    MoveFormat(target, image.get());
    result->m_code = code;
    return true;
}

bool CanPasteImage() { return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP); }
