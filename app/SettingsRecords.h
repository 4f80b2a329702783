// The editor's persistent options, one small record per group. The records with a registry image write and
// read it field by field in little-endian order; a stored image is taken only at its exact size.
#pragma once

#include "controls/PaletteSettings.h"
#include "image/RecreateOptions.h"
#include "image/WinApi.h"

#include <memory>
#include <string>
#include <vector>

// Start-up image, initial zooms and the file associations.
class CGeneralSettings {
public:
    static const size_t kStoredSize = 19;

    void Store(BYTE* out) const;
    void Load(const BYTE* data); // kStoredSize bytes

    int m_startupImageType = 1; // -1 none, 0 bitmap, 1 icon, 2 cursor
    int m_bitmapZoom = 1;       // hundreds of percent, meant to lie in 1..10
    int m_iconZoom = 9;
    int m_cursorZoom = 9;
    BYTE m_associateBmp = 0; // mirror the live associations
    BYTE m_associateIco = 0;
    BYTE m_associateCur = 0;
};

// One format of a multi-format icon or cursor to create.
struct ImageFormatSpec {
    WORD m_width = 0;
    WORD m_height = 0;
    BYTE m_bitCount = 0;
};

// Owns its entries; an entry may be null.
using FormatSpecList = std::vector<std::unique_ptr<ImageFormatSpec>>;

void ClearImageFormatList(FormatSpecList& list);
// Clears the target, then appends a copy of every non-null entry of the source in order.
void CopyImageFormatList(FormatSpecList& target, const FormatSpecList& source);

// The choices of a new-image dialog (defaults per image type) or of the new-format dialog.
class CNewImageSettings {
public:
    static const size_t kStoredSize = 18; // the six leading fields

    CNewImageSettings() = default;
    CNewImageSettings(const CNewImageSettings& other);
    CNewImageSettings& operator=(const CNewImageSettings& other);
    ~CNewImageSettings() = default;

    static size_t GetBlobSize() { return kStoredSize; }
    void Store(BYTE* out) const;
    void Load(const BYTE* data); // kStoredSize bytes: the leading fields only

    int m_depthIndex = 4;    // 0 1-bit, 1 4-bit, 2 8-bit, 3 24-bit, 4 32-bit with alpha
    int m_sizeIndex = 2;     // 0 16, 1 24, 2 32, 3 48, 4 128, 5 custom
    int m_customWidth = 32;
    int m_customHeight = 32;
    BYTE m_square = 1;
    BYTE m_imageSource = 0;  // 0 new, 1 file, 2 current image, 3 clipboard, 4 capture
    FormatSpecList m_formats;
    std::string m_sourceFile;
};

// Page header, footer and margins for printing.
class CPrintPageSettings {
public:
    static const size_t kMarginsSize = 16;

    CPrintPageSettings();

    // 1 when the user's locale measures in metric units.
    static BYTE LocaleIsMetric();
    void StoreMargins(BYTE* out) const;
    static RECT LoadMargins(const BYTE* data); // kMarginsSize bytes

    std::string m_headerFormat = "&f";
    std::string m_footerFormat = "Page &p";
    BYTE m_metric;
    RECT m_margins; // hundredths of a millimetre when metric, else thousandths of an inch
};

// Flags kept as a list; a flag beyond the list reads as on, and one beyond it cannot be set.
class CFlagList {
public:
    CFlagList() = default;
    explicit CFlagList(size_t count) : m_flags(count, 1) {}

    BYTE Get(size_t index) const { return index < m_flags.size() ? m_flags[index] : 1; }
    void Set(size_t index, BYTE value) {
        if (index < m_flags.size())
            m_flags[index] = value;
    }
    size_t GetCount() const { return m_flags.size(); }

    // One character per flag: "0" off, "1" on.
    std::string Format() const;
    // One flag per character: "0" off, any other character on.
    void Parse(const std::string& text);

    std::vector<BYTE> m_flags;
};

// The choices of the image search dialog.
class CSearchSettings {
public:
    BYTE GetExtensionFlag(int index) const { return index < 0 ? 1 : m_extensions.Get(size_t(index)); }
    void SetExtensionFlag(int index, BYTE value) {
        if (index >= 0)
            m_extensions.Set(size_t(index), value);
    }
    int GetExtensionFlagCount() const { return int(m_extensions.GetCount()); }

    std::string m_directory;
    BYTE m_recursive = 1;
    CFlagList m_extensions{6}; // bmp, ico, cur, exe, dll, ocx
};

// The search results filter of a search frame.
class CFilterSettings {
public:
    BYTE GetFormatFlag(int index) const { return index < 0 ? 1 : m_formats.Get(size_t(index)); }
    void SetFormatFlag(int index, BYTE value) {
        if (index >= 0)
            m_formats.Set(size_t(index), value);
    }
    BYTE GetExtensionFlag(int index) const { return index < 0 ? 1 : m_extensions.Get(size_t(index)); }
    void SetExtensionFlag(int index, BYTE value) {
        if (index >= 0)
            m_extensions.Set(size_t(index), value);
    }
    int GetFormatFlagCount() const { return int(m_formats.GetCount()); }
    int GetExtensionFlagCount() const { return int(m_extensions.GetCount()); }

    BYTE m_showBitmaps = 1;
    BYTE m_showIcons = 1;
    BYTE m_showCursors = 1;
    int m_minWidth = 1;
    int m_maxWidth = 2048;
    int m_minHeight = 1;
    int m_maxHeight = 2048;
    int m_minBitCount = 1;
    int m_maxBitCount = 32;
    CFlagList m_formats{5};    // bmp, ico, cur, exe, dll (and ocx)
    CFlagList m_extensions{6}; // bmp, ico, cur, exe, dll, ocx
};

struct ColumnInfo {
    int m_index = 0;
    int m_width = 0;
};

// Order and widths of the search results list's columns; owns its entries, which may be null.
class CColumnInfoList {
public:
    CColumnInfoList() = default;
    CColumnInfoList(const CColumnInfoList& other);
    CColumnInfoList& operator=(const CColumnInfoList& other);
    ~CColumnInfoList() = default;

    void Clear() { m_columns.clear(); }
    // "0,2" and "120,80"; false at a null entry, with the texts holding what came before it.
    bool Format(std::string& indexText, std::string& widthText) const;
    // The inverse; texts with different counts of numbers give an empty list.
    void Parse(const std::string& indexText, const std::string& widthText);

    std::vector<std::unique_ptr<ColumnInfo>> m_columns;
};

class CSearchFrameSettings {
public:
    CColumnInfoList m_columns;
    int m_viewWidth = 300;
    int m_frameWidth = 600;
    int m_frameHeight = 400;
    BYTE m_grid = 1;
    int m_zoom = 1;
};

// The size last chosen for a fixed-region capture.
class CFixRegionSettings {
public:
    int m_width = 32;
    int m_height = 32;
};

// The folders of the file dialogs; each holds the full path of the file last chosen there.
class CInitDirSettings {
public:
    std::string m_imageFolder;
    std::string m_paletteFolder;
};

// Placement of one tool box of the main frame.
class CToolWindowState {
public:
    static const size_t kStoredSize = 14; // the name is not stored in the image

    void Store(BYTE* out) const;
    void Load(const BYTE* data); // kStoredSize bytes

    std::string m_name; // "DrawToolsBox" or "ColorBox"
    BYTE m_visible = 1;
    BYTE m_floating = 0;
    int m_top = 0;
    int m_left = 0;
    int m_dockSide = 0x4000; // 0x1000 docked left, 0x4000 docked right or floating
};

using ToolWindowStateList = std::vector<std::unique_ptr<CToolWindowState>>;

class CDialogStatus {
public:
    static const size_t kStoredSize = 2;

    void Store(BYTE* out) const;
    void Load(const BYTE* data); // kStoredSize bytes

    BYTE m_remember = 0;
    BYTE m_second = 1; // written as 1, never read
};

// The last choices of the "Resize Image" dialog.
class CResizeSettings {
public:
    static const size_t kStoredSize = 34;

    void Store(BYTE* out) const;
    // False, with the record unchanged, when the recreate part is not valid.
    bool Load(const BYTE* data); // kStoredSize bytes

    WORD m_width = 16;
    WORD m_height = 16;
    BYTE m_scaleToFit = 0;
    CRecreateOptions m_options;
};

// The choices of the "Paste With Options" dialog.
class CPasteSettings {
public:
    static const size_t kStoredSize = 33;

    void Store(BYTE* out) const;
    bool Load(const BYTE* data); // kStoredSize bytes

    int m_pasteMode = 1; // 1 paste 1:1, 3 scale to the current size, 4 paste 1:1 and take the clipboard's size
    CRecreateOptions m_options;
};

