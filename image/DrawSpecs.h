// Pen, brush and border descriptions: small copyable records from which controls, tools and the raster
// engine make their GDI pens and brushes when they draw. A description owns no GDI object; whoever creates
// a pen or brush from it deletes that object. Also the heap record makers and the loaders of the
// application's shared pattern brushes and bitmaps.
#pragma once

#include "image/WinApi.h"

#include <memory>
#include <vector>

// Heap records for callers that keep or pass them on; null when the allocation fails.
std::unique_ptr<LOGPEN> NewLogPen(COLORREF color, BYTE width, int style);
std::unique_ptr<LOGBRUSH> NewLogBrush(COLORREF color, int style, int hatch);
// The face name is cut to 31 characters; a null face leaves it empty.
std::unique_ptr<LOGFONTA> NewLogFont(const char* face, int height, int weight, BYTE italic);

// A pattern brush from the packed DIB of the RT_BITMAP resource `id` of the program's resource module
// (GetResourceModule). Null when the resource is missing, cannot be loaded or is not a well-formed DIB.
// The caller owns the brush.
HBRUSH CreateBrushFromDibResource(int id);
// LoadBitmapA of the numeric id; the caller owns the bitmap.
HBITMAP LoadBitmapResource(HINSTANCE module, int id);

// One pen: kind 0 holds a LOGPEN, kind 1 a 12-byte record in the layout of a LOGBRUSH (nothing in the
// editor makes one, but copies carry it). The record is null only after a failed allocation.
// Widths set from values are stored modulo 256.
class CPenSpec {
public:
    CPenSpec(); // solid, width 1, black
    CPenSpec(const CPenSpec& other);
    explicit CPenSpec(const CPenSpec* other);
    CPenSpec(COLORREF color, int width, int style);
    explicit CPenSpec(const LOGPEN* logPen);
    explicit CPenSpec(const LOGBRUSH32* record);
    ~CPenSpec();

    CPenSpec& operator=(const CPenSpec& other);

    void Free();
    // False, with nothing changed, for a null argument; false after a failed allocation.
    bool SetLogPen(const LOGPEN* logPen);
    bool SetRecord(const LOGBRUSH32* record);
    bool SetFromValues(COLORREF color, int width, int style);

    // Values of a kind 0 pen; a pen without a LOGPEN answers 0, 255, -1 and null.
    COLORREF GetColor() const;
    BYTE GetWidth() const;
    int GetStyle() const;
    // Mutable: the control core writes its border width into the pen before creating it.
    LOGPEN* GetLogPen();
    const LOGPEN* GetLogPen() const;
    // The record of a kind 1 pen, else null.
    const LOGBRUSH32* GetRecord() const;

private:
    int m_kind;
    std::unique_ptr<LOGPEN> m_logPen;     // kind 0
    std::unique_ptr<LOGBRUSH32> m_record; // kind 1
};

// One brush, or a picture, with a kind and an opacity. At most one of the owned LOGBRUSH, the shared
// brush and the shared bitmap is set; the shared handles are borrowed from the application's cache and
// never deleted here.
class CBrushSpec {
public:
    CBrushSpec(); // solid black
    CBrushSpec(const CBrushSpec& other);
    explicit CBrushSpec(const CBrushSpec* other);
    CBrushSpec(COLORREF color, int style, int hatch);
    explicit CBrushSpec(const LOGBRUSH* logBrush);
    explicit CBrushSpec(HBRUSH sharedBrush);
    // A pattern brush from the program's RT_BITMAP resource `id`, or from resource `name` of `type`.
    explicit CBrushSpec(int id);
    CBrushSpec(LPCSTR name, LPCSTR type);
    ~CBrushSpec();

    CBrushSpec& operator=(const CBrushSpec& other);
    // Descriptions that borrow a shared brush or bitmap never compare equal.
    bool operator==(const CBrushSpec& other) const;
    bool operator!=(const CBrushSpec& other) const { return !(*this == other); }

    // Drops the LOGBRUSH and both shared handles; kind, opacity and fallback colour stay.
    void Free();

    // The LOGBRUSH is copied as given: a BS_DIBPATTERNPT pointer in it must outlive the description
    // unless it points into this description's own pattern.
    bool SetLogBrush(COLORREF color, int style, int hatch);
    bool SetLogBrush(const LOGBRUSH* logBrush);
    // Takes the brush's LOGBRUSH; for a pattern brush that refers to data of the brush, which the
    // caller keeps alive as long as the description is used.
    bool SetFromBrushHandle(HBRUSH brush);
    // A pattern from a packed DIB resource of the program's resource module. The description keeps its
    // own copy of the DIB (shared by its copies), so it stays valid after the module is gone.
    bool SetPatternFromResource(int id);
    bool SetPatternFromResource(LPCSTR name, LPCSTR type);
    bool SetSharedBrush(HBRUSH brush);
    bool SetSharedBitmap(HBITMAP bitmap);

    const LOGBRUSH* GetLogBrush() const { return m_logBrush.get(); }
    COLORREF GetColor() const;
    int GetStyle() const;
    int GetHatch() const;
    HBRUSH GetSharedBrush() const { return m_sharedBrush; }
    HBITMAP GetSharedBitmap() const { return m_sharedBitmap; }

    int m_kind;               // 0 normal colour, 1 screen colour, 2 inverse colour
    BYTE m_opacity;           // 255 opaque
    COLORREF m_fallbackColor; // painted when nothing else is set

private:
    void Reset();
    void SetSolidBlack();

    std::unique_ptr<LOGBRUSH> m_logBrush;
    HBRUSH m_sharedBrush;
    HBITMAP m_sharedBitmap;
    // The packed DIB a BS_DIBPATTERNPT LOGBRUSH points into; immutable, so copies share it.
    std::shared_ptr<const std::vector<BYTE>> m_pattern;
};

// The light pen draws the whole outline, the dark pen then the bottom and right edges.
class CBorderPens {
public:
    CBorderPens(); // two default pens
    CBorderPens(const CBorderPens& other);
    explicit CBorderPens(const CBorderPens* other);
    // Both must be present, else two default pens.
    CBorderPens(const CPenSpec* light, const CPenSpec* dark);
    // Solid width-1 pens. Pass colours as COLORREF (RGB()): a plain int picks the preset constructor.
    CBorderPens(COLORREF light, COLORREF dark);
    explicit CBorderPens(COLORREF color);
    // 0 flat, 1 raised, 2 sunken, 3 grey; any other value black.
    explicit CBorderPens(int preset);
    ~CBorderPens();

    CBorderPens& operator=(const CBorderPens& other);

    void CopyFrom(const CBorderPens& other);
    // Nothing unless both are present.
    void CopyPair(const CPenSpec* light, const CPenSpec* dark);

    CPenSpec* GetLightPen() { return m_light.get(); }
    const CPenSpec* GetLightPen() const { return m_light.get(); }
    CPenSpec* GetDarkPen() { return m_dark.get(); }
    const CPenSpec* GetDarkPen() const { return m_dark.get(); }

private:
    void SetDefaultPens();
    void SetColors(COLORREF light, COLORREF dark);

    std::unique_ptr<CPenSpec> m_light;
    std::unique_ptr<CPenSpec> m_dark;
};
