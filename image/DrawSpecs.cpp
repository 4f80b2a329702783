/*
 * Builds, copies and compares pen, brush and border-pen descriptions, makes heap LOGPEN, LOGBRUSH
 * and LOGFONTA records, and loads pattern brushes from packed DIB resources once the DIB is
 * checked to fit the resource's recorded size. CPenSpec holds either a LOGPEN (kind 0) or a
 * LOGBRUSH32 record (kind 1), freeing the other when one is set, and its getters answer only for
 * the current kind. CBrushSpec holds an owned LOGBRUSH or a borrowed shared brush or bitmap. A
 * resource pattern is copied into a shared byte vector that the LOGBRUSH points into, and
 * SetLogBrush keeps that vector only while the hatch still points inside it. CBorderPens holds a
 * light and a dark CPenSpec and copies them side by side. Most allocations use nothrow new, so a
 * record or pen can be null after a failure.
 */
#include "image/DrawSpecs.h"

#include "image/AppServices.h"
#include "image/DibLayout.h"

#include <cstring>
#include <new>

static_assert(sizeof(LOGPEN) == 16, "a pen record is four 32-bit words");
// LOGBRUSH32 keeps a 32-bit hatch, so its size does not change with pointer width as LOGBRUSH's
// does.
static_assert(sizeof(LOGBRUSH32) == 12, "the other pen record is three 32-bit words");

namespace {

// Cached once at start-up, like every drawing source of the editor: the presets keep these colours
// even when the user changes the scheme later.
const COLORREF g_buttonFace = GetSysColor(COLOR_BTNFACE);
const COLORREF g_buttonHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
const COLORREF g_buttonShadow = GetSysColor(COLOR_BTNSHADOW);

template <typename T>
std::unique_ptr<T> NewZeroed() {
    // Value-initialises the record, so every field starts at zero; the result is null, not an
    // exception, when allocation fails.
    return std::unique_ptr<T>(new (std::nothrow) T{});
}

// Only lopnWidth.x is set; GDI reads just x for a LOGPEN, so y stays zero.
LOGPEN MakeLogPen(COLORREF color, BYTE width, int style) {
    LOGPEN pen{};
    pen.lopnStyle = static_cast<UINT>(style);
    pen.lopnWidth.x = width;
    pen.lopnColor = color;
    return pen;
}

// The bytes of a resource, bounded by the size the module records for it.
bool FindResourceBytes(LPCSTR name, LPCSTR type, const BYTE** data, DWORD* size) {
    // Each step can fail on its own: a missing resource, or one that cannot be loaded or locked.
    // SizeofResource then bounds what the later checks may read.
    const HMODULE module = GetResourceModule();
    const HRSRC info = FindResourceA(module, name, type);
    if (!info)
        return false;
    const HGLOBAL loaded = LoadResource(module, info);
    if (!loaded)
        return false;
    const void* locked = LockResource(loaded);
    if (!locked)
        return false;
    *data = static_cast<const BYTE*>(locked);
    *size = SizeofResource(module, info);
    return true;
}

// True when the packed DIB's header, colour masks, colour table and bits all lie within `size` bytes,
// so GDI reads nothing past the resource.
bool IsPackedDibWithin(const BYTE* data, DWORD size) {
    if (size < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof(header)); // resource data need not be aligned
    DibBlockLayout layout;
    if (!CheckDibBlock(&header, size, false, &layout))
        return false;
    // Masks are added only when they sit after a plain 40-byte header. For example, a total of
    // 1064 becomes 1076, and a 1070-byte resource is then refused.
    uint64_t needed = layout.totalSize;
    // Only 32-bit BI_BITFIELDS and BI_RGB pass; any other compression is refused.
    if (header.biCompression == BI_BITFIELDS && header.biBitCount == 32) {
        if (header.biSize == sizeof(BITMAPINFOHEADER))
            needed += 3 * sizeof(DWORD); // the masks follow a plain header
    } else if (header.biCompression != BI_RGB) {
        return false;
    }
    return needed <= size;
}

// Finds a packed DIB resource and checks it; false when it is missing or malformed.
bool FindPackedDib(LPCSTR name, LPCSTR type, const BYTE** data, DWORD* size) {
    // The bytes are checked only when found; when the check fails, *data and *size are already
    // set.
    return FindResourceBytes(name, type, data, size) && IsPackedDibWithin(*data, *size);
}

} // namespace

// ---- Record makers and loaders

std::unique_ptr<LOGPEN> NewLogPen(COLORREF color, BYTE width, int style) {
    // The record is built on the stack and copied into the nothrow allocation.
    std::unique_ptr<LOGPEN> pen(new (std::nothrow) LOGPEN(MakeLogPen(color, width, style)));
    return pen;
}

std::unique_ptr<LOGBRUSH> NewLogBrush(COLORREF color, int style, int hatch) {
    std::unique_ptr<LOGBRUSH> brush = NewZeroed<LOGBRUSH>();
    if (brush) {
        brush->lbStyle = static_cast<UINT>(style);
        brush->lbColor = color;
        brush->lbHatch = static_cast<ULONG_PTR>(hatch);
    }
    return brush;
}

std::unique_ptr<LOGFONTA> NewLogFont(const char* face, int height, int weight, BYTE italic) {
    std::unique_ptr<LOGFONTA> font = NewZeroed<LOGFONTA>();
    if (font) {
        font->lfHeight = height;
        font->lfWeight = weight;
        font->lfItalic = italic;
        if (face) {
            // At most 31 characters are copied, so the 32-character field keeps a terminating zero
            // even for a longer face.
            const size_t length = strnlen(face, LF_FACESIZE - 1);
            std::memcpy(font->lfFaceName, face, length); // the rest stays zero
        }
    }
    return font;
}

HBRUSH CreateBrushFromDibResource(int id) {
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!FindPackedDib(MAKEINTRESOURCEA(id), RT_BITMAP, &data, &size))
        return nullptr;
    // GDI copies the DIB, so the brush does not depend on the resource staying mapped.
    return CreateDIBPatternBrushPt(data, DIB_RGB_COLORS);
}

HBITMAP LoadBitmapResource(HINSTANCE module, int id) {
    return LoadBitmapA(module, MAKEINTRESOURCEA(id));
}

// ---- CPenSpec

CPenSpec::CPenSpec() : m_kind(0) {
    // If the allocation in SetFromValues fails, the pen is kind 0 with no LOGPEN, and the getters
    // answer 0, 255 and -1.
    SetFromValues(RGB(0, 0, 0), 1, PS_SOLID);
}

// Starts as an empty kind 0 pen without allocating, and lets operator= allocate the record of the
// source's kind.
CPenSpec::CPenSpec(const CPenSpec& other) : m_kind(0) {
    *this = other;
}

// Delegating first means a null other leaves a solid black width-1 pen.
CPenSpec::CPenSpec(const CPenSpec* other) : CPenSpec() {
    if (other)
        *this = *other;
}

CPenSpec::CPenSpec(COLORREF color, int width, int style) : m_kind(0) {
    SetFromValues(color, width, style);
}

// A null logPen leaves the default black pen, since SetLogPen changes nothing for null.
CPenSpec::CPenSpec(const LOGPEN* logPen) : CPenSpec() {
    SetLogPen(logPen);
}

// A null record keeps the default kind 0 pen; a non-null one replaces it with kind 1.
CPenSpec::CPenSpec(const LOGBRUSH32* record) : CPenSpec() {
    SetRecord(record);
}

CPenSpec::~CPenSpec() {
    Free();
}

CPenSpec& CPenSpec::operator=(const CPenSpec& other) {
    if (this == &other)
        return *this;
    // Keeps only the record of the source's kind and reuses an existing allocation. When the
    // source's record is null, the target keeps its previous or zeroed record.
    if (other.m_kind == 1) {
        m_logPen.reset();
        if (!m_record)
            m_record = NewZeroed<LOGBRUSH32>();
        if (m_record && other.m_record)
            *m_record = *other.m_record;
    } else {
        m_record.reset();
        if (!m_logPen)
            m_logPen = NewZeroed<LOGPEN>();
        if (m_logPen && other.m_logPen)
            *m_logPen = *other.m_logPen;
    }
    // The kind is copied even when the allocation above failed, so the getters then answer as for
    // a missing record.
    m_kind = other.m_kind;
    return *this;
}

void CPenSpec::Free() {
    m_logPen.reset();
    m_record.reset();
}

bool CPenSpec::SetLogPen(const LOGPEN* logPen) {
    if (!logPen)
        return false;
    // Taken by value first, so an argument pointing at this pen's own record is read before
    // anything changes.
    const LOGPEN values = *logPen;
    m_record.reset();
    // The kind changes before the allocation. If the allocation fails, the pen is kind 0 with no
    // LOGPEN and the old record is gone.
    m_kind = 0;
    if (!m_logPen)
        m_logPen = NewZeroed<LOGPEN>();
    if (!m_logPen)
        return false;
    *m_logPen = values;
    return true;
}

bool CPenSpec::SetRecord(const LOGBRUSH32* record) {
    if (!record)
        return false;
    const LOGBRUSH32 values = *record;
    m_logPen.reset();
    m_kind = 1;
    if (!m_record)
        m_record = NewZeroed<LOGBRUSH32>();
    if (!m_record)
        return false;
    *m_record = values;
    return true;
}

bool CPenSpec::SetFromValues(COLORREF color, int width, int style) {
    // A width of 300 is stored as 44 (300 & 0xFF).
    const LOGPEN pen = MakeLogPen(color, static_cast<BYTE>(width & 0xFF), style);
    return SetLogPen(&pen);
}

COLORREF CPenSpec::GetColor() const {
    const LOGPEN* pen = GetLogPen();
    return pen ? pen->lopnColor : 0;
}

BYTE CPenSpec::GetWidth() const {
    const LOGPEN* pen = GetLogPen();
    // Only the low byte of x is returned, matching what SetFromValues stores; 255 stands for no
    // LOGPEN.
    return pen ? static_cast<BYTE>(pen->lopnWidth.x & 0xFF) : 255;
}

int CPenSpec::GetStyle() const {
    const LOGPEN* pen = GetLogPen();
    return pen ? static_cast<int>(pen->lopnStyle) : -1;
}

LOGPEN* CPenSpec::GetLogPen() {
    return m_kind == 0 ? m_logPen.get() : nullptr;
}

const LOGPEN* CPenSpec::GetLogPen() const {
    return m_kind == 0 ? m_logPen.get() : nullptr;
}

const LOGBRUSH32* CPenSpec::GetRecord() const {
    return m_kind == 1 ? m_record.get() : nullptr;
}

// ---- CBrushSpec

CBrushSpec::CBrushSpec() {
    // The constructors have no initialisers for the plain fields, so Reset sets them and clears
    // the handles before any setter runs.
    Reset();
    SetSolidBlack();
}

CBrushSpec::CBrushSpec(const CBrushSpec& other) {
    // Reset first, so operator= overwrites initialised fields.
    Reset();
    *this = other;
}

CBrushSpec::CBrushSpec(const CBrushSpec* other) {
    Reset();
    if (other)
        *this = *other;
    else
        SetSolidBlack();
}

CBrushSpec::CBrushSpec(COLORREF color, int style, int hatch) {
    Reset();
    if (!SetLogBrush(color, style, hatch))
        SetSolidBlack();
}

CBrushSpec::CBrushSpec(const LOGBRUSH* logBrush) {
    Reset();
    if (!SetLogBrush(logBrush))
        SetSolidBlack();
}

CBrushSpec::CBrushSpec(HBRUSH sharedBrush) {
    Reset();
    if (sharedBrush)
        SetSharedBrush(sharedBrush);
    else
        SetSolidBlack();
}

CBrushSpec::CBrushSpec(int id) {
    Reset();
    if (!SetPatternFromResource(id))
        SetSolidBlack();
}

CBrushSpec::CBrushSpec(LPCSTR name, LPCSTR type) {
    Reset();
    if (!SetPatternFromResource(name, type))
        SetSolidBlack();
}

CBrushSpec::~CBrushSpec() = default;

CBrushSpec& CBrushSpec::operator=(const CBrushSpec& other) {
    if (this == &other)
        return *this;
    // Free also drops the pattern; it is taken back only together with the LOGBRUSH copy that may
    // point into it.
    Free();
    if (other.m_logBrush) {
        m_logBrush.reset(new (std::nothrow) LOGBRUSH(*other.m_logBrush));
        if (m_logBrush)
            m_pattern = other.m_pattern; // the copied pointer stays valid while the DIB is shared
    }
    // The handles are borrowed, so the copy shares the cached objects rather than duplicating
    // them.
    m_sharedBrush = other.m_sharedBrush;
    m_sharedBitmap = other.m_sharedBitmap;
    m_kind = other.m_kind;
    m_opacity = other.m_opacity;
    m_fallbackColor = other.m_fallbackColor;
    return *this;
}

bool CBrushSpec::operator==(const CBrushSpec& other) const {
    if (this == &other)
        return true;
    if (m_sharedBrush || m_sharedBitmap || other.m_sharedBrush || other.m_sharedBitmap)
        return false;
    // The whole hatch word: for a pattern it is a pointer, which an int would cut on 64-bit builds.
    const auto hatch = [](const CBrushSpec& brush) {
        return brush.m_logBrush ? brush.m_logBrush->lbHatch : ~static_cast<ULONG_PTR>(0);
    };
    // Two descriptions loaded separately from the same pattern resource differ, since each holds
    // its own copy and so a different hatch pointer.
    return m_kind == other.m_kind && m_opacity == other.m_opacity && m_fallbackColor == other.m_fallbackColor &&
           GetColor() == other.GetColor() && GetStyle() == other.GetStyle() && hatch(*this) == hatch(other);
}

void CBrushSpec::Free() {
    m_logBrush.reset();
    m_pattern.reset();
    m_sharedBrush = nullptr;
    m_sharedBitmap = nullptr;
}

void CBrushSpec::Reset() {
    m_kind = 0;
    m_opacity = 255;
    m_fallbackColor = 0;
    m_sharedBrush = nullptr;
    m_sharedBitmap = nullptr;
}

void CBrushSpec::SetSolidBlack() {
    SetLogBrush(RGB(0, 0, 0), BS_SOLID, 0);
}

bool CBrushSpec::SetLogBrush(COLORREF color, int style, int hatch) {
    LOGBRUSH values{};
    values.lbStyle = static_cast<UINT>(style);
    values.lbColor = color;
    values.lbHatch = static_cast<ULONG_PTR>(hatch);
    return SetLogBrush(&values);
}

bool CBrushSpec::SetLogBrush(const LOGBRUSH* logBrush) {
    if (!logBrush)
        return false;
    const LOGBRUSH values = *logBrush; // the argument may be our own record
    if (!m_logBrush)
        m_logBrush = NewZeroed<LOGBRUSH>();
    if (!m_logBrush)
        return false;
    *m_logBrush = values;
    bool keepPattern = false;
    // Keeps the owned DIB only while the new hatch points inside it. Setting the same pattern
    // record again keeps it; a solid colour or a pointer elsewhere drops it.
    if (m_pattern && values.lbStyle == BS_DIBPATTERNPT) {
        const ULONG_PTR begin = reinterpret_cast<ULONG_PTR>(m_pattern->data());
        keepPattern = values.lbHatch >= begin && values.lbHatch < begin + m_pattern->size();
    }
    if (!keepPattern)
        m_pattern.reset();
    // The LOGBRUSH and the shared handles exclude each other, so setting one clears the others.
    m_sharedBrush = nullptr;
    m_sharedBitmap = nullptr;
    return true;
}

bool CBrushSpec::SetFromBrushHandle(HBRUSH brush) {
    if (!brush)
        return false;
    LOGBRUSH values{};
    // GetObjectA must fill the whole LOGBRUSH; any other count, including 0 on failure, is
    // refused.
    if (GetObjectA(brush, sizeof(values), &values) != static_cast<int>(sizeof(values)))
        return false;
    return SetLogBrush(&values);
}

bool CBrushSpec::SetPatternFromResource(int id) {
    return SetPatternFromResource(MAKEINTRESOURCEA(id), RT_BITMAP);
}

bool CBrushSpec::SetPatternFromResource(LPCSTR name, LPCSTR type) {
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!FindPackedDib(name, type, &data, &size))
        return false;
    // The description keeps its own copy of the DIB: a LOGBRUSH taken from a pattern brush would point
    // into memory that goes away with the brush or the module.
    std::shared_ptr<std::vector<BYTE>> pattern;
    try {
        // Unlike the nothrow allocations elsewhere, make_shared throws, so the failure is caught
        // and turned into false.
        pattern = std::make_shared<std::vector<BYTE>>(data, data + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A throwaway brush checks that GDI accepts the copied DIB before the description points at
    // it.
    const HBRUSH probe = CreateDIBPatternBrushPt(pattern->data(), DIB_RGB_COLORS);
    if (!probe)
        return false;
    DeleteObject(probe);

    LOGBRUSH values{};
    values.lbStyle = BS_DIBPATTERNPT;
    // For BS_DIBPATTERNPT, lbColor carries the colour-table usage rather than a colour.
    values.lbColor = DIB_RGB_COLORS;
    values.lbHatch = reinterpret_cast<ULONG_PTR>(pattern->data());
    if (!SetLogBrush(&values))
        return false;
    // Assigned after SetLogBrush, which dropped any old pattern because it does not contain the
    // new pointer.
    m_pattern = std::move(pattern);
    return true;
}

bool CBrushSpec::SetSharedBrush(HBRUSH brush) {
    // Kind, opacity and fallback colour stay; only the drawing source changes.
    m_logBrush.reset();
    m_pattern.reset();
    m_sharedBrush = brush;
    m_sharedBitmap = nullptr;
    return true;
}

bool CBrushSpec::SetSharedBitmap(HBITMAP bitmap) {
    m_logBrush.reset();
    m_pattern.reset();
    m_sharedBrush = nullptr;
    m_sharedBitmap = bitmap;
    return true;
}

COLORREF CBrushSpec::GetColor() const {
    return m_logBrush ? m_logBrush->lbColor : 0;
}

int CBrushSpec::GetStyle() const {
    return m_logBrush ? static_cast<int>(m_logBrush->lbStyle) : -1;
}

int CBrushSpec::GetHatch() const {
    return m_logBrush ? static_cast<int>(m_logBrush->lbHatch) : -1;
}

// ---- CBorderPens

CBorderPens::CBorderPens() {
    SetDefaultPens();
}

CBorderPens::CBorderPens(const CBorderPens& other) {
    CopyFrom(other);
}

CBorderPens::CBorderPens(const CBorderPens* other) {
    if (other)
        CopyFrom(*other);
    else
        SetDefaultPens();
}

CBorderPens::CBorderPens(const CPenSpec* light, const CPenSpec* dark) {
    if (light && dark)
        CopyPair(light, dark);
    else
        SetDefaultPens();
}

CBorderPens::CBorderPens(COLORREF light, COLORREF dark) {
    SetColors(light, dark);
}

CBorderPens::CBorderPens(COLORREF color) {
    SetColors(color, color);
}

CBorderPens::CBorderPens(int preset) {
    switch (preset) {
    // The light pen draws the whole outline and the dark pen the bottom and right edges. Flat uses
    // the face colour for both, raised puts the highlight on the outline, and sunken does the
    // reverse.
    case 0: SetColors(g_buttonFace, g_buttonFace); break;
    case 1: SetColors(g_buttonHighlight, g_buttonShadow); break;
    case 2: SetColors(g_buttonShadow, g_buttonHighlight); break;
    case 3: SetColors(RGB(128, 128, 128), RGB(128, 128, 128)); break;
    default: SetColors(RGB(0, 0, 0), RGB(0, 0, 0)); break;
    }
}

CBorderPens::~CBorderPens() = default;

CBorderPens& CBorderPens::operator=(const CBorderPens& other) {
    CopyFrom(other);
    return *this;
}

void CBorderPens::SetDefaultPens() {
    // Either pen is null when its allocation fails.
    m_light.reset(new (std::nothrow) CPenSpec());
    m_dark.reset(new (std::nothrow) CPenSpec());
}

void CBorderPens::SetColors(COLORREF light, COLORREF dark) {
    m_light.reset(new (std::nothrow) CPenSpec(light, 1, PS_SOLID));
    m_dark.reset(new (std::nothrow) CPenSpec(dark, 1, PS_SOLID));
}

namespace {

// One side of a copy: a missing pen becomes a copy of the source's (a default pen without one), an
// existing pen takes the source's values when there are any.
void CopyPen(std::unique_ptr<CPenSpec>& own, const CPenSpec* source) {
    if (!own)
        own.reset(source ? new (std::nothrow) CPenSpec(*source) : new (std::nothrow) CPenSpec());
    else if (source)
        *own = *source;
}

} // namespace

void CBorderPens::CopyFrom(const CBorderPens& other) {
    if (this == &other)
        return;
    // Each side is copied on its own into the existing CPenSpec objects, so pointers from
    // GetLightPen and GetDarkPen stay valid across a copy.
    CopyPen(m_light, other.m_light.get());
    CopyPen(m_dark, other.m_dark.get());
}

void CBorderPens::CopyPair(const CPenSpec* light, const CPenSpec* dark) {
    if (!light || !dark)
        return;
    CopyPen(m_light, light);
    CopyPen(m_dark, dark);
}
