// Raw registry access for the tests, bypassing the classes under test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// The bytes followed by two that are not zero: given a text whose last character is not NUL, the system
// stores one more character when the bytes after the data happen to be zero.
inline std::vector<BYTE> Padded(const void* data, DWORD size) {
    std::vector<BYTE> padded(size + size_t(2), 0xFF);
    if (size > 0)
        std::memcpy(padded.data(), data, size);
    return padded;
}

// Writes a value of any type and size below HKEY_CURRENT_USER (or another root), creating the key.
inline void PutRaw(const std::string& path, const char* name, DWORD type, const void* data, DWORD size,
                   HKEY root = HKEY_CURRENT_USER) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
        << path;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, Padded(data, size).data(), size)) << name;
    RegCloseKey(key);
}

inline void PutText(const std::string& path, const char* name, const std::string& text,
                    HKEY root = HKEY_CURRENT_USER) {
    PutRaw(path, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1), root);
}

inline void PutBytes(const std::string& path, const char* name, const std::vector<BYTE>& bytes) {
    PutRaw(path, name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Type and bytes of a stored value; type REG_NONE when it is missing.
struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool missing() const { return type == REG_NONE; }
    bool operator==(const RawValue& other) const { return type == other.type && data == other.data; }
    std::string text() const {
        std::string s(data.begin(), data.end());
        return s.substr(0, s.find('\0'));
    }
};

inline void PrintTo(const RawValue& value, std::ostream* out) {
    *out << "type " << value.type << " bytes";
    for (BYTE b : value.data)
        *out << ' ' << std::hex << int(b) << std::dec;
}

inline RawValue GetRaw(const std::string& path, const char* name, HKEY root = HKEY_CURRENT_USER) {
    RawValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.data.resize(size);
        RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size);
    } else {
        value.type = REG_NONE;
    }
    RegCloseKey(key);
    return value;
}

inline bool RawKeyExists(const std::string& path, HKEY root = HKEY_CURRENT_USER) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The same through the wide functions: the bytes as the registry holds them, texts in UTF-16, whatever the
// code page.
inline void PutStored(const std::string& path, const std::wstring& name, DWORD type, const std::vector<BYTE>& data,
                      HKEY root = HKEY_CURRENT_USER) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
        << path;
    const DWORD size = static_cast<DWORD>(data.size());
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name.c_str(), 0, type, Padded(data.data(), size).data(), size))
        << path;
    RegCloseKey(key);
}

inline RawValue GetStored(const std::string& path, const std::wstring& name, HKEY root = HKEY_CURRENT_USER) {
    RawValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.data.resize(size);
        RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
    } else {
        value.type = REG_NONE;
    }
    RegCloseKey(key);
    return value;
}

// A plain ASCII name or text in its wide form.
inline std::wstring WideText(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The bytes of a wide text, with its terminator.
inline std::vector<BYTE> WideBytes(const std::wstring& text) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

// A volatile key refuses non-volatile subkeys, which makes a copy into it fail half-way.
inline void MakeVolatileKey(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr))
        << path;
    RegCloseKey(key);
}
