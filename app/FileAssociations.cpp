// The file associations of the settings store, and the installer's migration and removal of the settings.
#include "app/SettingsStore.h"

#include "app/ProgramFolder.h"
#include "image/FileIo.h"

#include <cstring>
#include <vector>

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

// The longest open command the shell's start reads whole; a longer one opens nothing.
constexpr size_t kLongestOpenCommand = 255;
const char kFileArgument[] = " \"%1\"";

// The program ID's open command: the program's full path in quotes and the file, through the program
// folder's short form where the plain path would make the command too long. False when the program has no
// path that short, or a place could not be written.
bool WriteProgIdKeys() {
    const size_t around = 2 + sizeof(kFileArgument) - 1;
    const std::string program = ProgramFilePath(around + MAX_PATH - 1 - kLongestOpenCommand);
    if (program.empty())
        return false;
    const std::string command = "\"" + program + "\"" + kFileArgument;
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

// An association value as found: its type and bytes, read and written through the wide functions so that
// any text of another program survives whatever the code page. Not present when the value is missing.
struct FoundValue {
    bool present = false;
    RegistryValue value;
};

FoundValue Find(HKEY root, const std::string& path, const std::string& name) {
    FoundValue found;
    found.present = CRegistry::ReadValue(root, path, name, found.value);
    return found;
}

bool IsText(const FoundValue& found) {
    return found.present && (found.value.type == REG_SZ || found.value.type == REG_EXPAND_SZ);
}

// The text of a REG_SZ or REG_EXPAND_SZ value up to its first NUL (nothing expanded); empty for a missing
// value or one of another type, which names no program.
std::wstring TextOf(const FoundValue& found) {
    if (!IsText(found))
        return std::wstring();
    const std::vector<BYTE>& data = found.value.data;
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::memcpy(&text[0], data.data(), text.size() * sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
}

std::wstring ReadText(HKEY root, const std::string& path, const std::string& name) {
    return TextOf(Find(root, path, name));
}

// The program's own names are plain ASCII.
std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

bool IsOwn(const FoundValue& found, const char* own) { return IsText(found) && TextOf(found) == Wide(own); }

// Whether the value's bytes are exactly a text that is not empty and its terminator: such a value is saved
// as itself, as earlier versions saved every value.
bool IsPlainText(const FoundValue& found) {
    const std::vector<BYTE>& data = found.value.data;
    return IsText(found) && data.size() % sizeof(wchar_t) == 0 && data.size() >= 2 * sizeof(wchar_t) &&
           TextOf(found).size() == data.size() / sizeof(wchar_t) - 1;
}

// The saved copy of a value found when associating. A missing value is saved as the empty text, which also
// stands for "nothing saved"; a plain text as itself; any other value (another type, an empty text, odd or
// unterminated data) as a REG_BINARY of its type (4 bytes, little-endian) followed by its bytes, so that it
// comes back exactly.
RegistryValue SavedCopy(const FoundValue& found) {
    if (IsPlainText(found))
        return found.value;
    RegistryValue saved;
    saved.type = REG_SZ;
    saved.data.assign(sizeof(wchar_t), 0);
    if (!found.present)
        return saved;
    saved.type = REG_BINARY;
    saved.data.assign(4, 0);
    PutU32(saved.data.data(), found.value.type);
    saved.data.insert(saved.data.end(), found.value.data.begin(), found.value.data.end());
    return saved;
}

// The value a saved copy gives back; not present when nothing is saved. A saved text, REG_SZ or
// REG_EXPAND_SZ as earlier versions saved them too, gives back the text and its terminator.
FoundValue SavedOriginal(const FoundValue& saved) {
    FoundValue original;
    if (saved.present && saved.value.type == REG_BINARY && saved.value.data.size() >= 4) {
        original.present = true;
        original.value.type = GetU32(saved.value.data.data());
        original.value.data.assign(saved.value.data.begin() + 4, saved.value.data.end());
        return original;
    }
    const std::wstring text = TextOf(saved);
    if (text.empty())
        return original;
    original.present = true;
    original.value.type = saved.value.type;
    const BYTE* const bytes = reinterpret_cast<const BYTE*>(text.c_str());
    original.value.data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
    return original;
}

// What to save of a value found when associating: the editor's own value is no earlier state, so an
// association made twice keeps what was saved the first time.
RegistryValue StateToSave(const FoundValue& found, const char* own, const std::string& path,
                          const char* savedName) {
    if (!IsOwn(found, own))
        return SavedCopy(found);
    const FoundValue saved = Find(HKEY_CURRENT_USER, path, savedName);
    return saved.present ? saved.value : SavedCopy(FoundValue());
}

// Puts back a saved value where the editor's own value still stands, and removes the editor's value when
// nothing of another program is saved. A value another program or the user set since stays theirs.
void RestoreValue(HKEY root, const std::string& path, const std::string& name, const FoundValue& saved,
                  const char* own) {
    if (!IsOwn(Find(root, path, name), own))
        return;
    const FoundValue original = SavedOriginal(saved);
    if (!original.present || IsOwn(original, own))
        CRegistry::DeleteValue(root, path, name);
    else
        CRegistry::WriteValue(root, path, name, original.value);
}

// Whether any value the editor writes, or counts as its own, still names it for the extension. Such a
// value may stand without the extension opening with the editor: the Explorer choice can name another
// program while the class default still names the editor's program ID.
bool NamesTheEditor(const std::string& extension) {
    const std::string explorer = ExplorerPath(extension);
    return ReadText(HKEY_CURRENT_USER, explorer, "Progid") == Wide(kProgId) ||
           ReadText(HKEY_CURRENT_USER, explorer, "Application") == Wide(kProductName) ||
           ReadText(HKEY_CLASSES_ROOT, extension, "") == Wide(kProgId);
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
    const std::wstring progId = ReadText(HKEY_CURRENT_USER, explorer, "Progid");
    if (!progId.empty())
        return progId == Wide(kProgId);
    const std::wstring application = ReadText(HKEY_CURRENT_USER, explorer, "Application");
    if (!application.empty())
        return application == Wide(kProductName);
    return ReadText(HKEY_CLASSES_ROOT, extension, "") == Wide(kProgId);
}

bool CSettingsStore::SetFileAssociation(const std::string& extension, bool associate) {
    const std::string explorer = ExplorerPath(extension);
    const std::string saved = SavedStatePath(extension);
    if (associate) {
        const FoundValue progId = Find(HKEY_CURRENT_USER, explorer, "Progid");
        const FoundValue application = Find(HKEY_CURRENT_USER, explorer, "Application");
        const FoundValue classes = Find(HKEY_CLASSES_ROOT, extension, "");
        // An extension pointed at a program ID that opens nothing would open with nothing at all.
        if (!WriteProgIdKeys()) {
            DeleteProgIdKeysWhenUnnamed();
            return false;
        }
        WriteString(HKEY_CURRENT_USER, explorer, "Progid", kProgId);
        WriteString(HKEY_CLASSES_ROOT, extension, "", kProgId);
        const RegistryValue savedProgId = StateToSave(progId, kProgId, saved, "CurrentProgID");
        const RegistryValue savedApplication = StateToSave(application, kProductName, saved, "CurrentApplication");
        const RegistryValue savedClasses = StateToSave(classes, kProgId, saved, "ClassesProgID");
        WriteValue(HKEY_CURRENT_USER, saved, "CurrentProgID", savedProgId);
        WriteValue(HKEY_CURRENT_USER, saved, "CurrentApplication", savedApplication);
        WriteValue(HKEY_CURRENT_USER, saved, "ClassesProgID", savedClasses);
        return true;
    }
    RestoreValue(HKEY_CURRENT_USER, explorer, "Progid", Find(HKEY_CURRENT_USER, saved, "CurrentProgID"), kProgId);
    RestoreValue(HKEY_CURRENT_USER, explorer, "Application", Find(HKEY_CURRENT_USER, saved, "CurrentApplication"),
                 kProductName);
    RestoreValue(HKEY_CLASSES_ROOT, extension, "", Find(HKEY_CURRENT_USER, saved, "ClassesProgID"), kProgId);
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
