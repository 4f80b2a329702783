// Maps every settings record onto values below the editor's per-user registry key and back, and keeps the
// file associations of .bmp, .ico and .cur. A value that is missing, of another type or of another size
// leaves the record as it was; a save stops at the first write that fails.
#pragma once

#include "app/Registry.h"
#include "app/SettingsRecords.h"

#include <string>

// The program's names.
extern const char kCompanyName[];     // "Quillmere"
extern const char kProductName[];     // "Lumadrel", also the "Application" value of an association
extern const char kSettingsVersion[]; // "1.30"
extern const char kProgId[];          // "LumadrelFile"

class CSettingsStore : public CRegistry {
public:
    // "Software\Quillmere\Lumadrel\1.30" under HKEY_CURRENT_USER.
    static const std::string& GetRootPath();

    static bool LoadGeneral(CGeneralSettings& settings);
    // Brings the associations in line with the record's flags first.
    static bool SaveGeneral(const CGeneralSettings& settings);
    static bool LoadBitmapOptions(CNewImageSettings& settings);
    static bool SaveBitmapOptions(const CNewImageSettings& settings);
    static bool LoadIconOptions(CNewImageSettings& settings);
    static bool SaveIconOptions(const CNewImageSettings& settings);
    static bool LoadCursorOptions(CNewImageSettings& settings);
    static bool SaveCursorOptions(const CNewImageSettings& settings);
    static bool LoadNewFormat(CNewImageSettings& settings);
    static bool SaveNewFormat(const CNewImageSettings& settings);
    static bool LoadPasteOptions(CPasteSettings& settings);
    static bool SavePasteOptions(const CPasteSettings& settings);
    static int LoadSaveFilterIndex();
    static bool SaveSaveFilterIndex(int index);
    static bool LoadNewDlgStatus(CDialogStatus& status);
    static bool SaveNewDlgStatus(const CDialogStatus& status);
    static bool LoadNewFormatDlgStatus(CDialogStatus& status);
    static bool SaveNewFormatDlgStatus(const CDialogStatus& status);
    static bool LoadPrintPage(CPrintPageSettings& settings);
    static bool SavePrintPage(const CPrintPageSettings& settings);
    static bool LoadSearch(CSearchSettings& settings);
    static bool SaveSearch(const CSearchSettings& settings);
    static bool LoadFilter(CFilterSettings& settings);
    static bool SaveFilter(const CFilterSettings& settings);
    static bool LoadSearchFrame(CSearchFrameSettings& settings);
    static bool SaveSearchFrame(const CSearchFrameSettings& settings);
    static bool LoadFixRegion(CFixRegionSettings& settings);
    static bool SaveFixRegion(const CFixRegionSettings& settings);
    static bool LoadPaletteApplyType(CPaletteSettings& settings);
    static bool SavePaletteApplyType(const CPaletteSettings& settings);
    static bool LoadInitDirectories(CInitDirSettings& settings);
    static bool SaveInitDirectories(const CInitDirSettings& settings);
    // Empties the list, then appends "DrawToolsBox" and "ColorBox" while they are stored.
    static bool LoadToolBars(ToolWindowStateList& list);
    static bool SaveToolBars(const ToolWindowStateList* list);
    static bool LoadResizeOptions(CResizeSettings& settings);
    static bool SaveResizeOptions(const CResizeSettings& settings);
    static bool LoadCreateOptions(CRecreateOptions& options);
    static bool SaveCreateOptions(const CRecreateOptions& options);
    // flag is 1 (show the notice) unless exactly one byte is stored.
    static bool LoadWarningFlag(int notice, BYTE& flag);
    static bool SaveWarningFlag(int notice, BYTE flag);

    // File associations of ".bmp", ".ico" and ".cur".
    static bool IsFileAssociated(const std::string& extension);
    // False when associating failed (the program's open command could not be written): then nothing of the
    // association changed.
    static bool SetFileAssociation(const std::string& extension, bool associate);
    static void ReadAssociationFlags(CGeneralSettings& settings);
    static void ApplyAssociationFlags(CGeneralSettings settings);

    // "/install": the settings of the earlier version move into the current key.
    static void MigrateOldSettings();
    // "/uninstall": the associations are restored and the editor's keys deleted.
    static void RemoveAllSettings();
};
