// The editor's one door to the registry: static operations that open a key, do one thing and close the
// key again. Nothing is cached and nothing throws; every failure is a false result or the caller's default.
#pragma once

#include "image/WinApi.h"

#include <string>
#include <vector>

// A value as the registry holds it: its type and its bytes, untouched by any code page.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class CRegistry {
public:
    virtual ~CRegistry() = default;

    // Opens root\path (one trailing backslash dropped); null when it cannot be opened. The caller closes it.
    static HKEY OpenKey(HKEY root, const std::string& path, REGSAM access);
    static bool KeyExists(HKEY root, const std::string& path);
    static bool DeleteValue(HKEY root, const std::string& path, const std::string& name);
    // The path is passed on as it is; the key must have no subkeys.
    static bool DeleteKey(HKEY root, const std::string& path);
    static bool GetValueSize(HKEY root, const std::string& path, const std::string& name, DWORD& size);

    // True only for a REG_DWORD of exactly 4 bytes; otherwise the value is left alone.
    static bool ReadDword(HKEY root, const std::string& path, const std::string& name, DWORD& value);
    // size: in the buffer's capacity, out the stored size. False for another type or a stored value larger
    // than the capacity, and then the buffer is untouched. Callers compare the out size with the size they need.
    static bool ReadBinary(HKEY root, const std::string& path, const std::string& name, BYTE* buffer, DWORD& size);
    // A REG_SZ: the stored text up to its first NUL (a text stored without one ends with the data).
    static bool ReadString(HKEY root, const std::string& path, const std::string& name, std::string& text);
    // A value of any type, as stored. False when it is missing.
    static bool ReadValue(HKEY root, const std::string& path, const std::string& name, RegistryValue& value);

    // Writes create the key, and the keys above it, when it does not exist.
    static bool WriteBinary(HKEY root, const std::string& path, const std::string& name, const BYTE* data,
                            DWORD size);
    // REG_SZ of the text and its terminating NUL.
    static bool WriteString(HKEY root, const std::string& path, const std::string& name, const std::string& text);
    // The value's type and bytes, exactly.
    static bool WriteValue(HKEY root, const std::string& path, const std::string& name, const RegistryValue& value);
    static bool WriteDword(HKEY root, const std::string& path, const std::string& name, DWORD value);

    // The same on key + "\" + section; an empty section addresses the key itself.
    static DWORD GetDword(HKEY root, const std::string& key, const std::string& section, const std::string& name,
                         DWORD defaultValue);
    // A null default gives the empty text.
    static std::string GetString(HKEY root, const std::string& key, const std::string& section,
                                 const std::string& name, const char* defaultText);
    static bool SetDword(HKEY root, const std::string& key, const std::string& section, const std::string& name,
                         DWORD value);
    static bool SetString(HKEY root, const std::string& key, const std::string& section, const std::string& name,
                          const std::string& text);

    // Merges the values, each with its name, type and bytes, and, when recursive, the subkeys of the source
    // into the target, which is created when missing.
    static bool CopyKey(HKEY sourceRoot, const std::string& sourcePath, HKEY targetRoot,
                        const std::string& targetPath, bool recursive);
    // Recursive copy, then deletion of the source tree. On failure the target is deleted again when the move
    // created it; a target that existed before keeps its contents.
    static bool MoveKey(HKEY sourceRoot, const std::string& sourcePath, HKEY targetRoot,
                        const std::string& targetPath);

    // A key with everything below it (the shell's SHDeleteKeyA).
    static bool DeleteKeyTree(HKEY root, const std::string& path);
    // A key only when it holds no subkey and no value (the shell's SHDeleteEmptyKeyA).
    static bool DeleteEmptyKey(HKEY root, const std::string& path);
};
