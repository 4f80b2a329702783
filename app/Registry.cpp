#include "app/Registry.h"

#include <new>
#include <vector>

namespace {

// Owns one open key.
class CKeyHolder {
public:
    explicit CKeyHolder(HKEY key) : m_key(key) {}
    ~CKeyHolder() {
        if (m_key)
            RegCloseKey(m_key);
    }
    CKeyHolder(const CKeyHolder&) = delete;
    CKeyHolder& operator=(const CKeyHolder&) = delete;

    HKEY get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }

private:
    HKEY m_key;
};

// Callers join a key and a section as key + "\" + section, so an empty section must name the key itself.
std::string NormalisePath(const std::string& path) {
    if (!path.empty() && path.back() == '\\')
        return path.substr(0, path.size() - 1);
    return path;
}

std::string JoinSection(const std::string& key, const std::string& section) {
    return key + "\\" + section;
}

HKEY OpenOrCreateForWrite(HKEY root, const std::string& path) {
    HKEY key = CRegistry::OpenKey(root, path, KEY_WRITE);
    if (key)
        return key;
    HKEY created = nullptr;
    if (RegCreateKeyExA(root, NormalisePath(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &created,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return created;
}

bool QueryTypeAndSize(HKEY key, const std::string& name, DWORD& type, DWORD& size) {
    type = REG_NONE;
    size = 0;
    return RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

bool SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type, const BYTE* data,
              DWORD size) {
    CKeyHolder key(OpenOrCreateForWrite(root, path));
    if (!key)
        return false;
    return RegSetValueExA(key.get(), name.c_str(), 0, type, data, size) == ERROR_SUCCESS;
}

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// Reads a REG_SZ or REG_EXPAND_SZ of an open key as stored, nothing expanded, and gives its type: the data is
// bounded by its stored size, not by a terminator.
bool ReadOpenText(HKEY key, const std::string& name, DWORD storedSize, std::string& text, DWORD& type) {
    if (storedSize == MAXDWORD)
        return false; // no room for the terminator
    std::vector<char> buffer;
    try {
        buffer.resize(storedSize + 1u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD size = storedSize;
    type = REG_NONE;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS ||
        !IsTextType(type) || size > storedSize)
        return false;
    buffer[size] = '\0';
    text.assign(buffer.data());
    return true;
}

// The shell's key deletions, bound when needed so the program does not import the shell's light library.
DWORD CallShellDelete(const char* function, HKEY root, const std::string& path) {
    using DeleteFunction = DWORD(WINAPI*)(HKEY, LPCSTR);
    HMODULE library = LoadLibraryA("shlwapi.dll");
    if (!library)
        return ERROR_MOD_NOT_FOUND;
    DWORD result = ERROR_PROC_NOT_FOUND;
    const FARPROC proc = GetProcAddress(library, function);
    if (proc)
        result = reinterpret_cast<DeleteFunction>(reinterpret_cast<void (*)()>(proc))(root, path.c_str());
    FreeLibrary(library);
    return result;
}

} // namespace

HKEY CRegistry::OpenKey(HKEY root, const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, NormalisePath(path).c_str(), 0, access, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool CRegistry::KeyExists(HKEY root, const std::string& path) {
    CKeyHolder key(OpenKey(root, path, KEY_READ));
    return static_cast<bool>(key);
}

bool CRegistry::DeleteValue(HKEY root, const std::string& path, const std::string& name) {
    CKeyHolder key(OpenKey(root, path, KEY_WRITE));
    if (!key)
        return false;
    return RegDeleteValueA(key.get(), name.c_str()) == ERROR_SUCCESS;
}

bool CRegistry::DeleteKey(HKEY root, const std::string& path) {
    return RegDeleteKeyA(root, path.c_str()) == ERROR_SUCCESS;
}

bool CRegistry::GetValueSize(HKEY root, const std::string& path, const std::string& name, DWORD& size) {
    size = 0;
    CKeyHolder key(OpenKey(root, path, KEY_READ));
    DWORD type = REG_NONE;
    return key && QueryTypeAndSize(key.get(), name, type, size);
}

bool CRegistry::ReadDword(HKEY root, const std::string& path, const std::string& name, DWORD& value) {
    CKeyHolder key(OpenKey(root, path, KEY_READ));
    DWORD type = REG_NONE;
    DWORD size = 0;
    // A shorter value would fill only part of the word.
    if (!key || !QueryTypeAndSize(key.get(), name, type, size) || type != REG_DWORD || size != sizeof(DWORD))
        return false;
    DWORD data = 0;
    size = sizeof(data);
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(data))
        return false;
    value = data;
    return true;
}

bool CRegistry::ReadBinary(HKEY root, const std::string& path, const std::string& name, BYTE* buffer,
                           DWORD& size) {
    const DWORD capacity = size;
    CKeyHolder key(OpenKey(root, path, KEY_READ));
    DWORD type = REG_NONE;
    DWORD stored = 0;
    if (!key || !QueryTypeAndSize(key.get(), name, type, stored) || type != REG_BINARY)
        return false;
    size = stored;
    if (stored > capacity || (stored > 0 && !buffer))
        return false;
    DWORD read = capacity;
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, buffer, &read) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return false;
    size = read;
    return true;
}

bool CRegistry::ReadString(HKEY root, const std::string& path, const std::string& name, std::string& text) {
    DWORD type = REG_NONE;
    std::string read;
    if (!ReadTypedString(root, path, name, read, type) || type != REG_SZ)
        return false;
    text = read;
    return true;
}

bool CRegistry::ReadTypedString(HKEY root, const std::string& path, const std::string& name, std::string& text,
                                DWORD& type) {
    CKeyHolder key(OpenKey(root, path, KEY_READ));
    DWORD stored = 0;
    if (!key || !QueryTypeAndSize(key.get(), name, type, stored) || !IsTextType(type))
        return false;
    return ReadOpenText(key.get(), name, stored, text, type);
}

bool CRegistry::WriteBinary(HKEY root, const std::string& path, const std::string& name, const BYTE* data,
                            DWORD size) {
    if (!data && size > 0)
        return false;
    return SetValue(root, path, name, REG_BINARY, data, size);
}

bool CRegistry::WriteString(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
    return WriteTypedString(root, path, name, text, REG_SZ);
}

bool CRegistry::WriteTypedString(HKEY root, const std::string& path, const std::string& name, const std::string& text,
                                 DWORD type) {
    if (!IsTextType(type) || text.size() >= MAXDWORD)
        return false;
    return SetValue(root, path, name, type, reinterpret_cast<const BYTE*>(text.c_str()),
                    static_cast<DWORD>(text.size() + 1));
}

bool CRegistry::WriteDword(HKEY root, const std::string& path, const std::string& name, DWORD value) {
    return SetValue(root, path, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

DWORD CRegistry::GetDword(HKEY root, const std::string& key, const std::string& section, const std::string& name,
                          DWORD defaultValue) {
    DWORD value = 0;
    return ReadDword(root, JoinSection(key, section), name, value) ? value : defaultValue;
}

std::string CRegistry::GetString(HKEY root, const std::string& key, const std::string& section,
                                 const std::string& name, const char* defaultText) {
    std::string text;
    if (ReadString(root, JoinSection(key, section), name, text))
        return text;
    return defaultText ? std::string(defaultText) : std::string();
}

bool CRegistry::SetDword(HKEY root, const std::string& key, const std::string& section, const std::string& name,
                         DWORD value) {
    return WriteDword(root, JoinSection(key, section), name, value);
}

bool CRegistry::SetString(HKEY root, const std::string& key, const std::string& section, const std::string& name,
                          const std::string& text) {
    return WriteString(root, JoinSection(key, section), name, text);
}

bool CRegistry::CopyKey(HKEY sourceRoot, const std::string& sourcePath, HKEY targetRoot,
                        const std::string& targetPath, bool recursive) {
    CKeyHolder source(OpenKey(sourceRoot, sourcePath, KEY_READ));
    if (!source)
        return false;
    CKeyHolder target(OpenOrCreateForWrite(targetRoot, targetPath));
    if (!target)
        return false;
    DWORD longestSubkey = 0;
    DWORD longestValueName = 0;
    if (RegQueryInfoKeyA(source.get(), nullptr, nullptr, nullptr, nullptr, &longestSubkey, nullptr, nullptr,
                         &longestValueName, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;

    // Every failure fails the copy: a mover deletes the source only after a complete one.
    if (recursive) {
        std::vector<char> name(longestSubkey + 1u);
        for (DWORD index = 0;; ++index) {
            DWORD length = static_cast<DWORD>(name.size());
            const LONG rc = RegEnumKeyExA(source.get(), index, name.data(), &length, nullptr, nullptr, nullptr,
                                          nullptr);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc != ERROR_SUCCESS)
                return false;
            const std::string child(name.data(), length);
            if (!CopyKey(sourceRoot, NormalisePath(sourcePath) + "\\" + child, targetRoot,
                         NormalisePath(targetPath) + "\\" + child, true))
                return false;
        }
    }

    std::vector<char> name(longestValueName + 1u);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        DWORD type = REG_NONE;
        DWORD size = 0;
        const LONG rc = RegEnumValueA(source.get(), index, name.data(), &length, nullptr, &type, nullptr, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return false;
        const std::string valueName(name.data(), length);
        LONG written = ERROR_SUCCESS;
        if (type == REG_SZ) {
            std::string text;
            DWORD readType = REG_NONE;
            if (!ReadOpenText(source.get(), valueName, size, text, readType) || readType != REG_SZ)
                return false;
            written = RegSetValueExA(target.get(), valueName.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
        } else if (type == REG_BINARY) {
            std::vector<BYTE> data;
            try {
                data.resize(size);
            } catch (const std::bad_alloc&) {
                return false;
            }
            DWORD read = size;
            DWORD readType = REG_NONE;
            if (RegQueryValueExA(source.get(), valueName.c_str(), nullptr, &readType, data.data(), &read) !=
                    ERROR_SUCCESS ||
                readType != REG_BINARY || read > size)
                return false;
            written = RegSetValueExA(target.get(), valueName.c_str(), 0, REG_BINARY, data.data(), read);
        } else if (type == REG_DWORD && size == sizeof(DWORD)) {
            // A REG_DWORD of another size is no number: it is skipped like a value of another type.
            DWORD value = 0;
            DWORD read = sizeof(value);
            DWORD readType = REG_NONE;
            if (RegQueryValueExA(source.get(), valueName.c_str(), nullptr, &readType,
                                 reinterpret_cast<BYTE*>(&value), &read) != ERROR_SUCCESS ||
                readType != REG_DWORD || read != sizeof(value))
                return false;
            written = RegSetValueExA(target.get(), valueName.c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&value), sizeof(value));
        }
        if (written != ERROR_SUCCESS)
            return false;
    }
    return true;
}

bool CRegistry::MoveKey(HKEY sourceRoot, const std::string& sourcePath, HKEY targetRoot,
                        const std::string& targetPath) {
    const bool targetExisted = KeyExists(targetRoot, targetPath);
    if (CopyKey(sourceRoot, sourcePath, targetRoot, targetPath, true) && DeleteKeyTree(sourceRoot, sourcePath))
        return true;
    // Take back a partial copy, but never a key the user had before the move.
    if (!targetExisted)
        DeleteKeyTree(targetRoot, targetPath);
    return false;
}

bool CRegistry::DeleteKeyTree(HKEY root, const std::string& path) {
    const std::string key = NormalisePath(path);
    // An empty path would empty the whole root.
    if (key.empty())
        return false;
    return CallShellDelete("SHDeleteKeyA", root, key) == ERROR_SUCCESS;
}

bool CRegistry::DeleteEmptyKey(HKEY root, const std::string& path) {
    const std::string key = NormalisePath(path);
    if (key.empty())
        return false;
    return CallShellDelete("SHDeleteEmptyKeyA", root, key) == ERROR_SUCCESS;
}
