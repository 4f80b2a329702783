/*
 * Wraps the Win32 registry in static operations that each open a key, act on it and close it
 * through CKeyHolder before returning. Narrow paths pass through NormalisePath, so a key + "\" +
 * section join with an empty section names the key itself. Typed reads ask the type and size
 * first, then read into a buffer of that size, and fail when either differs. Writes open the key
 * for writing or create it with its parents. Whole values and key copies go through the wide
 * functions so that names and bytes pass no code page, and tree deletions bind the shell's
 * functions at call time.
 */
#include "app/Registry.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Owns one open key.
class CKeyHolder {
public:
    explicit CKeyHolder(HKEY key) : m_key(key) {}
    // Closes only a non-null key, so a holder may take the null result of a failed open and be
    // tested with operator bool.
    ~CKeyHolder() {
        if (m_key)
            RegCloseKey(m_key);
    }
    // Copying is deleted so that each key is closed exactly once, by the one holder that took it.
    CKeyHolder(const CKeyHolder&) = delete;
    CKeyHolder& operator=(const CKeyHolder&) = delete;

    HKEY get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }

private:
    HKEY m_key;
};

// Callers join a key and a section as key + "\" + section, so an empty section must name the key itself.
std::string NormalisePath(const std::string& path) {
    // Only one backslash is dropped: "Software\App\" becomes "Software\App".
    if (!path.empty() && path.back() == '\\')
        return path.substr(0, path.size() - 1);
    return path;
}

std::string JoinSection(const std::string& key, const std::string& section) {
    return key + "\\" + section;
}

HKEY OpenOrCreateForWrite(HKEY root, const std::string& path) {
    // An existing key is opened with KEY_WRITE alone. Only when that fails is the key created,
    // with read, create-subkey and set-value rights, which also creates any missing keys above it.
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
    // Reset first so a failed query leaves REG_NONE and 0. With a null data pointer the call
    // reports only the stored size in bytes.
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

// A name in the wide form the registry keeps it in; false when the text has no such form.
bool Widen(const std::string& text, std::wstring& wide) {
    wide.clear();
    if (text.empty())
        return true;
    // MultiByteToWideChar takes an int length, so longer text cannot be passed.
    if (text.size() > static_cast<size_t>(INT_MAX))
        return false;
    const int size = static_cast<int>(text.size());
    // The first call, with no buffer, returns the count of wide characters needed.
    // MB_ERR_INVALID_CHARS makes bytes that are invalid in the ANSI code page fail the call
    // instead of being replaced.
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    try {
        wide.assign(static_cast<size_t>(length), L'\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Any count other than the one the first call reported fails the conversion.
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], length) == length;
}

// Reads a REG_SZ of an open key: the data is bounded by its stored size, not by a terminator.
bool ReadOpenText(HKEY key, const std::string& name, DWORD storedSize, std::string& text) {
    if (storedSize == MAXDWORD)
        return false; // no room for the terminator
    std::vector<char> buffer;
    try {
        // One byte more than stored, so a text saved without a terminator still gets one at
        // buffer[size]. Example: "ab" stored as 2 bytes gives a 3-byte buffer and the text "ab".
        buffer.resize(storedSize + 1u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The query gets only the stored size, not the buffer's extra byte, so a value that grew since
    // its size was asked fails instead of filling it.
    DWORD size = storedSize;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || size > storedSize)
        return false;
    buffer[size] = '\0';
    // Assigning from the pointer stops at the first NUL, so "ab\0cd" reads as "ab".
    text.assign(buffer.data());
    return true;
}

// Sets a value to exactly the bytes given. Given a text whose last character is not NUL, the system stores
// one more character when the two bytes after the data happen to be zero; here they never are.
bool SetOpenValue(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size) {
    std::vector<BYTE> padded;
    try {
        // Two bytes of 0xFF make one wide character that is never zero after the data, so exactly
        // size bytes are stored.
        padded.assign(size + size_t(2), 0xFF);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (size > 0)
        std::memcpy(padded.data(), data, size);
    return RegSetValueExW(key, name, 0, type, padded.data(), size) == ERROR_SUCCESS;
}

// The size is asked first, so the buffer holds what is there; a value that grew meanwhile fails the read.
bool ReadOpenValue(HKEY key, const wchar_t* name, RegistryValue& value) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> data;
    try {
        data.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD read = size;
    // A zero-length value leaves the vector empty, and a null pointer is passed instead of its
    // data.
    if (RegQueryValueExW(key, name, nullptr, &type, data.empty() ? nullptr : data.data(), &read) != ERROR_SUCCESS ||
        read > size)
        return false;
    // Trimmed to the bytes actually read. The caller's value is replaced, by a swap, only on
    // success.
    data.resize(read);
    value.type = type;
    value.data.swap(data);
    return true;
}

// Copies the values, and when recursive the subkeys, of one open key into another, names and data through
// the wide functions, so that nothing passes a code page. Every failure fails the copy: a mover deletes the
// source only after a complete one.
bool CopyOpenKey(HKEY source, HKEY target, bool recursive) {
    DWORD longestSubkey = 0;
    DWORD longestValueName = 0;
    DWORD longestData = 0;
    // Gives the longest subkey name and value name in characters, without terminator, and the
    // largest data in bytes, so one pair of buffers serves every entry of this key.
    if (RegQueryInfoKeyW(source, nullptr, nullptr, nullptr, nullptr, &longestSubkey, nullptr, nullptr,
                         &longestValueName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    std::vector<wchar_t> name;
    std::vector<BYTE> data;
    try {
        // The extra character holds the terminator that the enumeration writes after each name.
        name.resize(std::max(longestSubkey, longestValueName) + 1u);
        data.resize(longestData);
    } catch (const std::bad_alloc&) {
        return false;
    }

    if (recursive) {
        for (DWORD index = 0;; ++index) {
            // Reset each round, because the call overwrites it with the name's length without
            // terminator.
            DWORD length = static_cast<DWORD>(name.size());
            const LONG rc = RegEnumKeyExW(source, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc != ERROR_SUCCESS)
                return false;
            const std::wstring child(name.data(), length);
            HKEY opened = nullptr;
            if (RegOpenKeyExW(source, child.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
                return false;
            CKeyHolder childSource(opened);
            HKEY created = nullptr;
            // RegCreateKeyExW opens a child that already exists in the target, so copying into an
            // existing tree merges with it.
            if (RegCreateKeyExW(target, child.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &created,
                                nullptr) != ERROR_SUCCESS)
                return false;
            CKeyHolder childTarget(created);
            // Subkeys are copied depth first, before this key's values, and a failure anywhere
            // below stops the whole copy.
            if (!CopyOpenKey(childSource.get(), childTarget.get(), true))
                return false;
        }
    }

    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        DWORD type = REG_NONE;
        // Both counts are reset each round, as each enumeration overwrites them with the entry's
        // name length and data size.
        DWORD size = static_cast<DWORD>(data.size());
        BYTE* const buffer = data.empty() ? nullptr : data.data();
        const LONG rc = RegEnumValueW(source, index, name.data(), &length, nullptr, &type, buffer, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS || size > data.size())
            return false;
        const std::wstring valueName(name.data(), length);
        // Each value keeps its own type and exact byte count through SetOpenValue.
        if (!SetOpenValue(target, valueName.c_str(), type, buffer, size))
            return false;
    }
    return true;
}

// The shell's key deletions, bound when needed so the program does not import the shell's light library.
DWORD CallShellDelete(const char* function, HKEY root, const std::string& path) {
    using DeleteFunction = DWORD(WINAPI*)(HKEY, LPCSTR);
    // The library is loaded and freed on every call, so nothing is bound until a deletion is asked
    // for.
    HMODULE library = LoadLibraryA("shlwapi.dll");
    if (!library)
        return ERROR_MOD_NOT_FOUND;
    // Distinct codes tell a missing library from a missing function; callers here only compare
    // with ERROR_SUCCESS.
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
    // The caller owns a returned key; every caller here hands it to a CKeyHolder.
    if (RegOpenKeyExA(root, NormalisePath(path).c_str(), 0, access, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool CRegistry::KeyExists(HKEY root, const std::string& path) {
    // Opened with KEY_READ, so a key that exists but cannot be read reports false.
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
    // The path is not normalised here, unlike in the other operations.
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
    // The read checks the type and size again, as the value may change between the two queries.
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
    // The incoming size is the buffer's capacity, saved before size is reused as the stored size.
    const DWORD capacity = size;
    CKeyHolder key(OpenKey(root, path, KEY_READ));
    DWORD type = REG_NONE;
    DWORD stored = 0;
    if (!key || !QueryTypeAndSize(key.get(), name, type, stored) || type != REG_BINARY)
        return false;
    // Set before the capacity test, so a value too large still reports its size. Example: a
    // 40-byte value with capacity 32 returns false with size 40.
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
    CKeyHolder key(OpenKey(root, path, KEY_READ));
    DWORD type = REG_NONE;
    DWORD stored = 0;
    if (!key || !QueryTypeAndSize(key.get(), name, type, stored) || type != REG_SZ)
        return false;
    // Read into a local so that the caller's text is unchanged on failure.
    std::string read;
    if (!ReadOpenText(key.get(), name, stored, read))
        return false;
    text = read;
    return true;
}

bool CRegistry::ReadValue(HKEY root, const std::string& path, const std::string& name, RegistryValue& value) {
    std::wstring wideName;
    // Widened first, so a name with no wide form fails before any key is opened.
    if (!Widen(name, wideName))
        return false;
    CKeyHolder key(OpenKey(root, path, KEY_READ));
    return key && ReadOpenValue(key.get(), wideName.c_str(), value);
}

bool CRegistry::WriteBinary(HKEY root, const std::string& path, const std::string& name, const BYTE* data,
                            DWORD size) {
    if (!data && size > 0)
        return false;
    return SetValue(root, path, name, REG_BINARY, data, size);
}

bool CRegistry::WriteString(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
    // The written size counts the terminator, so text.size() + 1 must fit in a DWORD.
    if (text.size() >= MAXDWORD)
        return false;
    return SetValue(root, path, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                    static_cast<DWORD>(text.size() + 1));
}

bool CRegistry::WriteValue(HKEY root, const std::string& path, const std::string& name, const RegistryValue& value) {
    std::wstring wideName;
    // Checked before the size is cast to DWORD below.
    if (value.data.size() > MAXDWORD || !Widen(name, wideName))
        return false;
    CKeyHolder key(OpenOrCreateForWrite(root, path));
    return key && SetOpenValue(key.get(), wideName.c_str(), value.type, value.data.data(),
                               static_cast<DWORD>(value.data.size()));
}

bool CRegistry::WriteDword(HKEY root, const std::string& path, const std::string& name, DWORD value) {
    return SetValue(root, path, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

DWORD CRegistry::GetDword(HKEY root, const std::string& key, const std::string& section, const std::string& name,
                          DWORD defaultValue) {
    DWORD value = 0;
    // Example: key "Software\App" with section "" joins to "Software\App\", which NormalisePath
    // turns back into "Software\App".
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
    // The source is opened first, so a missing source fails before any target key is created.
    CKeyHolder target(OpenOrCreateForWrite(targetRoot, targetPath));
    return target && CopyOpenKey(source.get(), target.get(), recursive);
}

bool CRegistry::MoveKey(HKEY sourceRoot, const std::string& sourcePath, HKEY targetRoot,
                        const std::string& targetPath) {
    // Taken before the copy, because the copy creates the target when it is missing.
    const bool targetExisted = KeyExists(targetRoot, targetPath);
    // The source is deleted only after a complete recursive copy. When that deletion fails, the
    // source stays and the copy is taken back below.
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
    // SHDeleteKeyA removes the key together with all its subkeys and values.
    return CallShellDelete("SHDeleteKeyA", root, key) == ERROR_SUCCESS;
}

bool CRegistry::DeleteEmptyKey(HKEY root, const std::string& path) {
    const std::string key = NormalisePath(path);
    // The same guard as in DeleteKeyTree: an empty path would address the root itself.
    if (key.empty())
        return false;
    return CallShellDelete("SHDeleteEmptyKeyA", root, key) == ERROR_SUCCESS;
}
