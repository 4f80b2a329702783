// The file associations of the settings store, and the installer's migration and removal of the settings.
#include "app/SettingsStore.h"

#include "app/ProgramFolder.h"

namespace {

const char kExplorerFileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const char* const kExtensions[] = {".bmp", ".ico", ".cur"};
// Earlier settings versions that "/install" takes over, oldest first.
const char* const kOldVersions[] = {"1.20"};

// Where the program ID names the command that opens a file: the user's own class table, which the shell
// merges into HKEY_CLASSES_ROOT where it can, and HKEY_CLASSES_ROOT itself, where the extension's mapping is
// written and where a shell without that merge looks the program ID up.
struct ProgIdPlace {
    HKEY root;
    const char* prefix;
};
const ProgIdPlace kProgIdPlaces[] = {{HKEY_CURRENT_USER, "Software\\Classes\\"}, {HKEY_CLASSES_ROOT, ""}};

std::string ProgIdPath(const ProgIdPlace& place) { return std::string(place.prefix) + kProgId; }

// The program ID's open command: the program's full path and the file. False when the path is unknown or
// longer than the shell starts a program from, or a place could not be written.
bool WriteProgIdKeys() {
    const std::string program = ProgramFilePath();
    if (program.empty() || program.size() >= MAX_PATH)
        return false;
    const std::string command = "\"" + program + "\" \"%1\"";
    bool written = true;
    for (const ProgIdPlace& place : kProgIdPlaces) {
        if (!CRegistry::WriteString(place.root, ProgIdPath(place) + "\\shell\\open\\command", "", command))
            written = false;
    }
    return written;
}

void DeleteProgIdKeys() {
    for (const ProgIdPlace& place : kProgIdPlaces)
        CRegistry::DeleteKeyTree(place.root, ProgIdPath(place));
}

std::string ExplorerPath(const std::string& extension) {
    return std::string(kExplorerFileExts) + "\\" + extension;
}

std::string SavedStatePath(const std::string& extension) {
    return CSettingsStore::GetRootPath() + "\\FileAssociations\\" + extension;
}

// An association value as found or saved: its text and its type. Other programs store REG_SZ or
// REG_EXPAND_SZ values, and each comes back as it was; a missing value, or one of another type, is the empty
// REG_SZ text.
struct AssociationValue {
    std::string text;
    DWORD type = REG_SZ;
};

AssociationValue ReadValue(HKEY root, const std::string& path, const std::string& name) {
    AssociationValue value;
    if (!CRegistry::ReadTypedString(root, path, name, value.text, value.type))
        value = AssociationValue();
    return value;
}

std::string ReadOrEmpty(HKEY root, const std::string& path, const std::string& name) {
    return ReadValue(root, path, name).text;
}

void WriteValue(HKEY root, const std::string& path, const std::string& name, const AssociationValue& value) {
    CRegistry::WriteTypedString(root, path, name, value.text, value.type);
}

// What to save of a value found when associating: the editor's own value is no earlier state, so an
// association made twice keeps what was saved the first time.
AssociationValue StateToSave(const AssociationValue& found, const char* own, const std::string& path,
                             const char* savedName) {
    return found.text == own ? ReadValue(HKEY_CURRENT_USER, path, savedName) : found;
}

// Puts back a saved value where the editor's own value still stands, and removes the editor's value when
// nothing of another program is saved. A value another program or the user set since stays theirs.
void RestoreValue(HKEY root, const std::string& path, const std::string& name, const AssociationValue& saved,
                  const char* own) {
    if (ReadOrEmpty(root, path, name) != own)
        return;
    if (saved.text.empty() || saved.text == own)
        CRegistry::DeleteValue(root, path, name);
    else
        WriteValue(root, path, name, saved);
}

// Whether any value the editor writes, or counts as its own, still names it for the extension. Such a
// value may stand without the extension opening with the editor: the Explorer choice can name another
// program while the class default still names the editor's program ID.
bool NamesTheEditor(const std::string& extension) {
    const std::string explorer = ExplorerPath(extension);
    return ReadOrEmpty(HKEY_CURRENT_USER, explorer, "Progid") == kProgId ||
           ReadOrEmpty(HKEY_CURRENT_USER, explorer, "Application") == kProductName ||
           ReadOrEmpty(HKEY_CLASSES_ROOT, extension, "") == kProgId;
}

// The program ID's keys go once no extension names the editor any more.
void DeleteProgIdKeysWhenUnnamed() {
    for (const char* extension : kExtensions) {
        if (NamesTheEditor(extension))
            return;
    }
    DeleteProgIdKeys();
}

} // namespace

bool CSettingsStore::IsFileAssociated(const std::string& extension) {
    const std::string explorer = ExplorerPath(extension);
    const std::string progId = ReadOrEmpty(HKEY_CURRENT_USER, explorer, "Progid");
    if (!progId.empty())
        return progId == kProgId;
    const std::string application = ReadOrEmpty(HKEY_CURRENT_USER, explorer, "Application");
    if (!application.empty())
        return application == kProductName;
    return ReadOrEmpty(HKEY_CLASSES_ROOT, extension, "") == kProgId;
}

bool CSettingsStore::SetFileAssociation(const std::string& extension, bool associate) {
    const std::string explorer = ExplorerPath(extension);
    const std::string saved = SavedStatePath(extension);
    if (associate) {
        const AssociationValue progId = ReadValue(HKEY_CURRENT_USER, explorer, "Progid");
        const AssociationValue application = ReadValue(HKEY_CURRENT_USER, explorer, "Application");
        const AssociationValue classes = ReadValue(HKEY_CLASSES_ROOT, extension, "");
        // An extension pointed at a program ID that opens nothing would open with nothing at all.
        if (!WriteProgIdKeys()) {
            DeleteProgIdKeysWhenUnnamed();
            return false;
        }
        WriteString(HKEY_CURRENT_USER, explorer, "Progid", kProgId);
        WriteString(HKEY_CLASSES_ROOT, extension, "", kProgId);
        const AssociationValue savedProgId = StateToSave(progId, kProgId, saved, "CurrentProgID");
        const AssociationValue savedApplication = StateToSave(application, kProductName, saved, "CurrentApplication");
        const AssociationValue savedClasses = StateToSave(classes, kProgId, saved, "ClassesProgID");
        // Each saved with the type it had, so that restoring gives it back as it was.
        WriteValue(HKEY_CURRENT_USER, saved, "CurrentProgID", savedProgId);
        WriteValue(HKEY_CURRENT_USER, saved, "CurrentApplication", savedApplication);
        WriteValue(HKEY_CURRENT_USER, saved, "ClassesProgID", savedClasses);
        return true;
    }
    RestoreValue(HKEY_CURRENT_USER, explorer, "Progid", ReadValue(HKEY_CURRENT_USER, saved, "CurrentProgID"), kProgId);
    RestoreValue(HKEY_CURRENT_USER, explorer, "Application", ReadValue(HKEY_CURRENT_USER, saved, "CurrentApplication"),
                 kProductName);
    RestoreValue(HKEY_CLASSES_ROOT, extension, "", ReadValue(HKEY_CURRENT_USER, saved, "ClassesProgID"), kProgId);
    WriteString(HKEY_CURRENT_USER, saved, "CurrentProgID", "");
    WriteString(HKEY_CURRENT_USER, saved, "CurrentApplication", "");
    WriteString(HKEY_CURRENT_USER, saved, "ClassesProgID", "");
    DeleteProgIdKeysWhenUnnamed();
    return true;
}

void CSettingsStore::ReadAssociationFlags(CGeneralSettings& settings) {
    settings.m_associateBmp = IsFileAssociated(".bmp") ? 1 : 0;
    settings.m_associateIco = IsFileAssociated(".ico") ? 1 : 0;
    settings.m_associateCur = IsFileAssociated(".cur") ? 1 : 0;
}

void CSettingsStore::ApplyAssociationFlags(CGeneralSettings settings) {
    const BYTE flags[] = {settings.m_associateBmp, settings.m_associateIco, settings.m_associateCur};
    for (int i = 0; i < 3; ++i) {
        const bool wanted = flags[i] != 0;
        if (wanted != IsFileAssociated(kExtensions[i]))
            SetFileAssociation(kExtensions[i], wanted);
    }
}

void CSettingsStore::MigrateOldSettings() {
    const std::string& root = GetRootPath();
    const size_t slash = root.rfind('\\');
    if (slash == std::string::npos)
        return;
    bool moved = false;
    for (size_t i = sizeof(kOldVersions) / sizeof(kOldVersions[0]); i-- > 0;) {
        const std::string old = root.substr(0, slash + 1) + kOldVersions[i];
        if (!KeyExists(HKEY_CURRENT_USER, old))
            continue;
        // Only the newest earlier version is taken over; older ones are dropped. A move that fails keeps
        // the old settings where they are.
        if (!moved) {
            moved = true;
            MoveKey(HKEY_CURRENT_USER, old, HKEY_CURRENT_USER, root);
            continue;
        }
        DeleteKeyTree(HKEY_CURRENT_USER, old);
    }
}

void CSettingsStore::RemoveAllSettings() {
    // Also where the extension no longer opens with the editor: a class default left naming the program ID
    // deleted below would open the extension with nothing.
    for (const char* extension : kExtensions) {
        if (NamesTheEditor(extension))
            SetFileAssociation(extension, false);
    }
    DeleteProgIdKeys();
    if (!DeleteKeyTree(HKEY_CURRENT_USER, GetRootPath()))
        return;
    const std::string company = std::string("Software\\") + kCompanyName;
    if (DeleteEmptyKey(HKEY_CURRENT_USER, company + "\\" + kProductName))
        DeleteEmptyKey(HKEY_CURRENT_USER, company);
}
