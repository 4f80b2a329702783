/*
 * Translates each settings record to and from values under the per-user settings key, using three
 * kinds of value: fixed-size binary images that a record fills with Store and reads back with
 * Load, DWORDs, and strings. Every binary read goes through ReadImage, which compares the stored
 * length with the record's image size before anything is copied. A record is therefore only loaded
 * from a value of exactly the expected length. Icon and cursor settings add a second value holding
 * a list of five-byte format entries. Loading or saving the General record also reads or applies
 * the file-association flags.
 */
#include "app/SettingsStore.h"

#include "app/ProgramFolder.h"
#include "image/FileIo.h"

#include <algorithm>
#include <new>
#include <vector>

// GetRootPath joins these names into the registry path, so changing any of them moves the whole
// settings tree to another key, and values stored under the old key are no longer found.
const char kCompanyName[] = "Quillmere";
const char kProductName[] = "Lumadrel";
const char kSettingsVersion[] = "1.30";
const char kProgId[] = "LumadrelFile";

namespace {

// One format-list entry: width and height as 16-bit values at offsets 0 and 2, then the bit count
// in one byte at offset 4 (2 + 2 + 1).
const size_t kFormatEntrySize = 5;
// The 4-byte count sits right after the shared image, at offset CNewImageSettings::kStoredSize,
// where GetU32 and PutU32 address it.
const DWORD kMultiImageSize = CNewImageSettings::kStoredSize + 4; // the image and its number of formats

// Every section used here is a subkey of this key, which is rebuilt on each call from the cached
// root.
std::string SettingsKey() {
    return CSettingsStore::GetRootPath() + "\\Settings";
}

// An empty section addresses "Settings" itself: the registry class drops the trailing backslash.
std::string SectionPath(const char* section) {
    return SettingsKey() + "\\" + section;
}

// A REG_BINARY value of exactly `size` bytes, else false with the buffer untouched or not fully written.
bool ReadExact(const char* section, const std::string& name, BYTE* buffer, DWORD size) {
    // stored starts as the buffer's capacity; the comparison refuses any value whose reported
    // length differs from size, e.g. a 17-byte value for an 18-byte image.
    DWORD stored = size;
    return CRegistry::ReadBinary(HKEY_CURRENT_USER, SectionPath(section), name, buffer, stored) && stored == size;
}

// Reads into a scratch image first, so a refused value leaves nothing behind.
template <size_t N> bool ReadImage(const char* section, const std::string& name, BYTE (&image)[N]) {
    BYTE scratch[N];
    if (!ReadExact(section, name, scratch, N))
        return false;
    std::copy(scratch, scratch + N, image);
    return true;
}

// size is narrowed to DWORD; the callers here pass a fixed image size, 1 or a list built from at
// most a DWORD-sized count.
bool WriteBytes(const char* section, const std::string& name, const BYTE* data, size_t size) {
    return CRegistry::WriteBinary(HKEY_CURRENT_USER, SectionPath(section), name, data, static_cast<DWORD>(size));
}

// A one-byte image read through ReadImage, so value keeps its old content unless exactly one byte
// is stored; LoadWarningFlag relies on this to keep its preset of 1.
bool ReadByte(const char* section, const std::string& name, BYTE& value) {
    BYTE image[1];
    if (!ReadImage(section, name, image))
        return false;
    value = image[0];
    return true;
}

bool WriteByte(const char* section, const std::string& name, BYTE value) {
    return WriteBytes(section, name, &value, 1);
}

// section is passed apart from the settings key and CRegistry joins the two; LoadPrintPage and
// LoadSearch pass a field's current text here, so that text is the fallback.
std::string ReadText(const char* section, const std::string& name, const std::string& defaultText) {
    return CRegistry::GetString(HKEY_CURRENT_USER, SettingsKey(), section, name, defaultText.c_str());
}

bool WriteText(const char* section, const std::string& name, const std::string& text) {
    return CRegistry::SetString(HKEY_CURRENT_USER, SettingsKey(), section, name, text);
}

// The DWORD is converted to int and back, so a negative number such as -1 is stored as 0xFFFFFFFF
// and comes back as -1.
int ReadInt(const char* section, const std::string& name, int defaultValue) {
    return static_cast<int>(
        CRegistry::GetDword(HKEY_CURRENT_USER, SettingsKey(), section, name, static_cast<DWORD>(defaultValue)));
}

bool WriteInt(const char* section, const std::string& name, int value) {
    return CRegistry::SetDword(HKEY_CURRENT_USER, SettingsKey(), section, name, static_cast<DWORD>(value));
}

// Bitmap and new-format choices: the 18-byte image and the source file name.
bool LoadSingleImageOptions(const char* name, CNewImageSettings& settings) {
    BYTE image[CNewImageSettings::kStoredSize];
    if (!ReadImage("", name, image))
        return false;
    // Filled in a scratch record and assigned at the end, so the caller's settings change only
    // after the image has been accepted.
    CNewImageSettings scratch;
    scratch.Load(image);
    // The file name cannot fail the load: when it is absent, an empty string is used.
    scratch.m_sourceFile = ReadText("", std::string(name) + "_FromFile", std::string());
    settings = scratch;
    return true;
}

// Writes the image first, then the file name; when the image write fails, && stops before the name
// is written.
bool SaveSingleImageOptions(const char* name, const CNewImageSettings& settings) {
    BYTE image[CNewImageSettings::kStoredSize];
    settings.Store(image);
    return WriteBytes("", name, image, sizeof(image)) &&
           WriteText("", std::string(name) + "_FromFile", settings.m_sourceFile);
}

// Accepts sizes from 1 to 256 in each dimension and only the bit counts 1, 4, 8, 24 and 32; e.g.
// 48x48 at 16 bits is refused, and so is an all-zero entry.
bool IsValidFormatEntry(const ImageFormatSpec& entry) {
    const BYTE bits = entry.m_bitCount;
    return entry.m_width >= 1 && entry.m_width <= 256 && entry.m_height >= 1 && entry.m_height <= 256 &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32);
}

// Icon and cursor defaults: the image with the number of formats, the format list and the file name.
bool LoadMultiImageOptions(const char* name, CNewImageSettings& settings) {
    BYTE image[kMultiImageSize];
    if (!ReadImage("", name, image))
        return false;
    CNewImageSettings scratch;
    scratch.Load(image);
    // The number of format entries, stored right after the shared image.
    const DWORD count = GetU32(image + CNewImageSettings::kStoredSize);
    if (count != 0) {
        // Keeps listSize within a DWORD: for a count above MAXDWORD / 5 the product would not fit,
        // and the cast would cut it down.
        if (count > MAXDWORD / kFormatEntrySize)
            return false;
        const DWORD listSize = static_cast<DWORD>(count * kFormatEntrySize);
        const std::string listName = std::string(name) + "_ImgList";
        // The announced count is only a claim: allocate for the value actually stored.
        DWORD stored = 0;
        // Example: a count of 3 needs a list of exactly 15 bytes; a stored list of 10 or 20 bytes
        // makes the whole load fail before any allocation.
        if (!CRegistry::GetValueSize(HKEY_CURRENT_USER, SectionPath(""), listName, stored) || stored != listSize)
            return false;
        std::vector<BYTE> list;
        // A failed allocation turns into a failed load instead of an exception leaving a settings
        // read.
        try {
            list.resize(listSize);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!ReadExact("", listName, list.data(), listSize))
            return false;
        // Entries that fail IsValidFormatEntry are dropped one by one and the rest are kept, so
        // the loaded list can be shorter than count.
        for (DWORD i = 0; i < count; ++i) {
            const BYTE* entry = list.data() + i * kFormatEntrySize;
            ImageFormatSpec format;
            format.m_width = GetU16(entry);
            format.m_height = GetU16(entry + 2);
            format.m_bitCount = entry[4];
            if (IsValidFormatEntry(format))
                scratch.m_formats.push_back(std::make_unique<ImageFormatSpec>(format));
        }
    }
    scratch.m_sourceFile = ReadText("", std::string(name) + "_FromFile", std::string());
    settings = scratch;
    return true;
}

// Writes the image with its count, then the list when there are entries, then the file name,
// stopping at the first failed write. With no formats the count 0 alone tells
// LoadMultiImageOptions to skip the list.
bool SaveMultiImageOptions(const char* name, const CNewImageSettings& settings) {
    BYTE image[kMultiImageSize];
    settings.Store(image);
    // The count is the vector's size, null entries included; each null entry is written as five
    // zero bytes, which IsValidFormatEntry drops on the next load.
    PutU32(image + CNewImageSettings::kStoredSize, static_cast<uint32_t>(settings.m_formats.size()));
    if (!WriteBytes("", name, image, sizeof(image)))
        return false;
    if (!settings.m_formats.empty()) {
        std::vector<BYTE> list(settings.m_formats.size() * kFormatEntrySize, 0);
        for (size_t i = 0; i < settings.m_formats.size(); ++i) {
            const ImageFormatSpec* format = settings.m_formats[i].get();
            if (!format)
                continue; // five zero bytes
            BYTE* entry = list.data() + i * kFormatEntrySize;
            PutU16(entry, format->m_width);
            PutU16(entry + 2, format->m_height);
            entry[4] = format->m_bitCount;
        }
        if (!WriteBytes("", std::string(name) + "_ImgList", list.data(), list.size()))
            return false;
    }
    return WriteText("", std::string(name) + "_FromFile", settings.m_sourceFile);
}

// All dialog states live in the "DlgStatus" section, each under its own name.
bool LoadDialogStatus(const char* name, CDialogStatus& status) {
    BYTE image[CDialogStatus::kStoredSize];
    if (!ReadImage("DlgStatus", name, image))
        return false;
    status.Load(image);
    return true;
}

bool SaveDialogStatus(const char* name, const CDialogStatus& status) {
    BYTE image[CDialogStatus::kStoredSize];
    status.Store(image);
    return WriteBytes("DlgStatus", name, image, sizeof(image));
}

// The same strings the main frame uses to name its box states, so a save and a later load address
// the same values.
const char* const kToolBoxNames[] = {"DrawToolsBox", "ColorBox"};

// The file dialogs copy the folder (or file) they start in, with a backslash and a wildcard, into a buffer of
// MAX_PATH: a longer one is not taken (under Wine it brings the dialog down), and an empty one lets the
// dialog choose.
const size_t kDialogRoom = 2;

// The default is the program folder's own, in a form short enough for the dialogs.
std::string ReadDialogFolder(const char* name, const std::string& defaultFolder) {
    const std::string folder = ReadText("InitDirectory", name, defaultFolder);
    // With MAX_PATH at 260, a folder of 257 characters is kept (257 + 2 < 260), while one of 258
    // is replaced by an empty string.
    return folder.size() + kDialogRoom < MAX_PATH ? folder : std::string();
}

} // namespace

// Built on the first call as a function-local static and shared by every key this class uses.
const std::string& CSettingsStore::GetRootPath() {
    static const std::string root =
        std::string("Software\\") + kCompanyName + "\\" + kProductName + "\\" + kSettingsVersion;
    return root;
}

// The association flags are read even when no General image is stored; the result tells only
// whether the image was found.
bool CSettingsStore::LoadGeneral(CGeneralSettings& settings) {
    BYTE image[CGeneralSettings::kStoredSize];
    const bool taken = ReadImage("", "General", image);
    if (taken)
        settings.Load(image);
    ReadAssociationFlags(settings);
    return taken;
}

// ApplyAssociationFlags returns nothing, so the result reflects only the image write.
bool CSettingsStore::SaveGeneral(const CGeneralSettings& settings) {
    ApplyAssociationFlags(settings);
    BYTE image[CGeneralSettings::kStoredSize];
    settings.Store(image);
    return WriteBytes("", "General", image, sizeof(image));
}

bool CSettingsStore::LoadBitmapOptions(CNewImageSettings& settings) {
    return LoadSingleImageOptions("Bitmap", settings);
}

bool CSettingsStore::SaveBitmapOptions(const CNewImageSettings& settings) {
    return SaveSingleImageOptions("Bitmap", settings);
}

bool CSettingsStore::LoadIconOptions(CNewImageSettings& settings) {
    return LoadMultiImageOptions("Icon", settings);
}

bool CSettingsStore::SaveIconOptions(const CNewImageSettings& settings) {
    return SaveMultiImageOptions("Icon", settings);
}

bool CSettingsStore::LoadCursorOptions(CNewImageSettings& settings) {
    return LoadMultiImageOptions("Cursor", settings);
}

bool CSettingsStore::SaveCursorOptions(const CNewImageSettings& settings) {
    return SaveMultiImageOptions("Cursor", settings);
}

bool CSettingsStore::LoadNewFormat(CNewImageSettings& settings) {
    return LoadSingleImageOptions("NewFormat", settings);
}

bool CSettingsStore::SaveNewFormat(const CNewImageSettings& settings) {
    return SaveSingleImageOptions("NewFormat", settings);
}

// Once the size check passes, the record's own Load decides the result, so a value of the right
// length can still be refused.
bool CSettingsStore::LoadPasteOptions(CPasteSettings& settings) {
    BYTE image[CPasteSettings::kStoredSize];
    return ReadImage("", "Paste", image) && settings.Load(image);
}

bool CSettingsStore::SavePasteOptions(const CPasteSettings& settings) {
    BYTE image[CPasteSettings::kStoredSize];
    settings.Store(image);
    return WriteBytes("", "Paste", image, sizeof(image));
}

// 0 when no index is stored.
int CSettingsStore::LoadSaveFilterIndex() {
    return ReadInt("", "ImgFileSaveFilterIndex", 0);
}

bool CSettingsStore::SaveSaveFilterIndex(int index) {
    return WriteInt("", "ImgFileSaveFilterIndex", index);
}

bool CSettingsStore::LoadNewDlgStatus(CDialogStatus& status) {
    return LoadDialogStatus("New", status);
}

bool CSettingsStore::SaveNewDlgStatus(const CDialogStatus& status) {
    return SaveDialogStatus("New", status);
}

bool CSettingsStore::LoadNewFormatDlgStatus(CDialogStatus& status) {
    return LoadDialogStatus("NewFormat", status);
}

bool CSettingsStore::SaveNewFormatDlgStatus(const CDialogStatus& status) {
    return SaveDialogStatus("NewFormat", status);
}

// The header and footer texts are read first and are kept even when the binary values below are
// missing.
bool CSettingsStore::LoadPrintPage(CPrintPageSettings& settings) {
    settings.m_headerFormat = ReadText("PrintPage", "HeaderFormat", settings.m_headerFormat);
    settings.m_footerFormat = ReadText("PrintPage", "FooterFormat", settings.m_footerFormat);
    BYTE metric[1];
    BYTE margins[CPrintPageSettings::kMarginsSize];
    // Both Metric and Margins must be present; otherwise the result is false, with only the two
    // texts updated.
    if (!ReadImage("PrintPage", "Metric", metric) || !ReadImage("PrintPage", "Margins", margins))
        return false;
    // Margins in the other unit system would be read in the wrong unit.
    if ((metric[0] != 0) != (CPrintPageSettings::LocaleIsMetric() != 0))
        return true;
    // Reached only when the stored unit agrees with the locale. Both sides are compared as zero or
    // non-zero, so a stored Metric of 2 counts as metric.
    settings.m_metric = metric[0];
    settings.m_margins = CPrintPageSettings::LoadMargins(margins);
    return true;
}

// Writes the texts, then the margins, then the unit, stopping at the first failed write.
bool CSettingsStore::SavePrintPage(const CPrintPageSettings& settings) {
    BYTE margins[CPrintPageSettings::kMarginsSize];
    settings.StoreMargins(margins);
    return WriteText("PrintPage", "HeaderFormat", settings.m_headerFormat) &&
           WriteText("PrintPage", "FooterFormat", settings.m_footerFormat) &&
           WriteBytes("PrintPage", "Margins", margins, sizeof(margins)) &&
           WriteByte("PrintPage", "Metric", settings.m_metric);
}

// The directory is updated before Recursive is checked, so a missing Recursive byte returns false
// with the directory already changed.
bool CSettingsStore::LoadSearch(CSearchSettings& settings) {
    settings.m_directory = ReadText("Search", "Directory", settings.m_directory);
    if (!ReadByte("Search", "Recursive", settings.m_recursive))
        return false;
    // When Info is absent, the empty string is handed to Parse as it is.
    settings.m_extensions.Parse(ReadText("Search", "Info", std::string()));
    return true;
}

bool CSettingsStore::SaveSearch(const CSearchSettings& settings) {
    return WriteText("Search", "Directory", settings.m_directory) &&
           WriteByte("Search", "Recursive", settings.m_recursive) &&
           WriteText("Search", "Info", settings.m_extensions.Format());
}

// The three flags gate the rest: if any of them is missing, no size, bit-count or list value is
// read, while the flags found before it are already stored in settings.
bool CSettingsStore::LoadFilter(CFilterSettings& settings) {
    if (!ReadByte("Filter", "ITbmp", settings.m_showBitmaps) || !ReadByte("Filter", "ITico", settings.m_showIcons) ||
        !ReadByte("Filter", "ITcur", settings.m_showCursors))
        return false;
    // Defaults when nothing is stored: sizes from 1 to 2048 and bit counts from 1 to 32.
    settings.m_minWidth = ReadInt("Filter", "MinWidth", 1);
    settings.m_minHeight = ReadInt("Filter", "MinHeight", 1);
    settings.m_maxWidth = ReadInt("Filter", "MaxWidth", 2048);
    settings.m_maxHeight = ReadInt("Filter", "MaxHeight", 2048);
    settings.m_minBitCount = ReadInt("Filter", "MinBPP", 1);
    settings.m_maxBitCount = ReadInt("Filter", "MaxBPP", 32);
    settings.m_formats.Parse(ReadText("Filter", "FrmtInfo", std::string()));
    settings.m_extensions.Parse(ReadText("Filter", "ExtInfo", std::string()));
    return true;
}

bool CSettingsStore::SaveFilter(const CFilterSettings& settings) {
    return WriteByte("Filter", "ITbmp", settings.m_showBitmaps) &&
           WriteByte("Filter", "ITico", settings.m_showIcons) &&
           WriteByte("Filter", "ITcur", settings.m_showCursors) &&
           WriteInt("Filter", "MinWidth", settings.m_minWidth) &&
           WriteInt("Filter", "MinHeight", settings.m_minHeight) &&
           WriteInt("Filter", "MaxWidth", settings.m_maxWidth) &&
           WriteInt("Filter", "MaxHeight", settings.m_maxHeight) &&
           WriteInt("Filter", "MinBPP", settings.m_minBitCount) &&
           WriteInt("Filter", "MaxBPP", settings.m_maxBitCount) &&
           WriteText("Filter", "FrmtInfo", settings.m_formats.Format()) &&
           WriteText("Filter", "ExtInfo", settings.m_extensions.Format());
}

// The index and width strings are parsed together. The result depends only on the Grid byte, since
// the integers fall back to 300, 600x400 and zoom 1.
bool CSettingsStore::LoadSearchFrame(CSearchFrameSettings& settings) {
    settings.m_columns.Parse(ReadText("SearchFrame", "LCIndexInfo", std::string()),
                             ReadText("SearchFrame", "LCWidthInfo", std::string()));
    settings.m_viewWidth = ReadInt("SearchFrame", "ViewWidth", 300);
    settings.m_frameWidth = ReadInt("SearchFrame", "FrameWidth", 600);
    settings.m_frameHeight = ReadInt("SearchFrame", "FrameHeight", 400);
    settings.m_zoom = ReadInt("SearchFrame", "Zoom", 1);
    return ReadByte("SearchFrame", "Grid", settings.m_grid);
}

// When the columns cannot be formatted, nothing is written at all.
bool CSettingsStore::SaveSearchFrame(const CSearchFrameSettings& settings) {
    std::string indexes;
    std::string widths;
    if (!settings.m_columns.Format(indexes, widths))
        return false;
    return WriteText("SearchFrame", "LCIndexInfo", indexes) && WriteText("SearchFrame", "LCWidthInfo", widths) &&
           WriteInt("SearchFrame", "ViewWidth", settings.m_viewWidth) &&
           WriteInt("SearchFrame", "FrameWidth", settings.m_frameWidth) &&
           WriteInt("SearchFrame", "FrameHeight", settings.m_frameHeight) &&
           WriteInt("SearchFrame", "Zoom", settings.m_zoom) && WriteByte("SearchFrame", "Grid", settings.m_grid);
}

// Always true; a missing size falls back to 32x32.
bool CSettingsStore::LoadFixRegion(CFixRegionSettings& settings) {
    settings.m_width = ReadInt("FixRegion", "Width", 32);
    settings.m_height = ReadInt("FixRegion", "Height", 32);
    return true;
}

bool CSettingsStore::SaveFixRegion(const CFixRegionSettings& settings) {
    return WriteInt("FixRegion", "Width", settings.m_width) && WriteInt("FixRegion", "Height", settings.m_height);
}

bool CSettingsStore::LoadPaletteApplyType(CPaletteSettings& settings) {
    const int type = ReadInt("Palette", "Apply Type", 0);
    // Only 1 and 2 are kept; any other stored number, e.g. 5 or -1, becomes 0.
    settings.m_applyType = (type == 1 || type == 2) ? type : 0;
    return true;
}

bool CSettingsStore::SavePaletteApplyType(const CPaletteSettings& settings) {
    return WriteInt("Palette", "Apply Type", settings.m_applyType);
}

// Always true, even when ReadDialogFolder blanks a folder that is too long and so leaves the
// choice to the dialog.
bool CSettingsStore::LoadInitDirectories(CInitDirSettings& settings) {
    settings.m_imageFolder = ReadDialogFolder("ImgFiles", ProgramFolderFile("", kDialogRoom));
    settings.m_paletteFolder = ReadDialogFolder("PalFiles", ProgramFolderFile("PALETTES", kDialogRoom));
    return true;
}

bool CSettingsStore::SaveInitDirectories(const CInitDirSettings& settings) {
    return WriteText("InitDirectory", "ImgFiles", settings.m_imageFolder) &&
           WriteText("InitDirectory", "PalFiles", settings.m_paletteFolder);
}

bool CSettingsStore::LoadToolBars(ToolWindowStateList& list) {
    list.clear();
    for (const char* name : kToolBoxNames) {
        BYTE image[CToolWindowState::kStoredSize];
        if (!ReadImage("ToolBars", name, image))
            return false;
        // Each state is named from the table before Load, so FindState can look it up later. A
        // missing value stops the loop and returns false, with the boxes read before it left in
        // the list.
        auto state = std::make_unique<CToolWindowState>();
        state->m_name = name;
        state->Load(image);
        list.push_back(std::move(state));
    }
    return true;
}

// Each state is written under its own name. A null list, a null state or an empty name returns
// false, and the states before it have already been written.
bool CSettingsStore::SaveToolBars(const ToolWindowStateList* list) {
    if (!list)
        return false;
    for (const auto& state : *list) {
        if (!state || state->m_name.empty())
            return false;
        BYTE image[CToolWindowState::kStoredSize];
        state->Store(image);
        if (!WriteBytes("ToolBars", state->m_name, image, sizeof(image)))
            return false;
    }
    return true;
}

bool CSettingsStore::LoadResizeOptions(CResizeSettings& settings) {
    BYTE image[CResizeSettings::kStoredSize];
    return ReadImage("Recreate", "OnResize", image) && settings.Load(image);
}

bool CSettingsStore::SaveResizeOptions(const CResizeSettings& settings) {
    BYTE image[CResizeSettings::kStoredSize];
    settings.Store(image);
    return WriteBytes("Recreate", "OnResize", image, sizeof(image));
}

bool CSettingsStore::LoadCreateOptions(CRecreateOptions& options) {
    BYTE image[CRecreateOptions::kStoredSize];
    // This record's Load also receives the image size.
    return ReadImage("Recreate", "OnCreate", image) && options.Load(image, sizeof(image));
}

bool CSettingsStore::SaveCreateOptions(const CRecreateOptions& options) {
    BYTE image[CRecreateOptions::kStoredSize];
    options.Store(image);
    return WriteBytes("Recreate", "OnCreate", image, sizeof(image));
}

bool CSettingsStore::LoadWarningFlag(int notice, BYTE& flag) {
    flag = 1;
    // The notice number becomes the value name, e.g. notice 7 is stored as the value "7".
    return ReadByte("WarnDlg", std::to_string(notice), flag);
}

bool CSettingsStore::SaveWarningFlag(int notice, BYTE flag) {
    return WriteByte("WarnDlg", std::to_string(notice), flag);
}
