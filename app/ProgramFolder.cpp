#include "app/ProgramFolder.h"

#include "image/WinApi.h"

#include <new>

namespace {

// A path of the system's longest form (32767 characters) fits in this many.
constexpr DWORD kLongestPath = 32768;

// The system cuts a path that does not fit its buffer, so the buffer grows until the whole path fits.
std::wstring WideProgramPath() {
    try {
        for (DWORD size = MAX_PATH;; size *= 2) {
            std::wstring path(size, L'\0');
            const DWORD length = GetModuleFileNameW(nullptr, &path[0], size);
            if (length == 0)
                return std::wstring();
            if (length < size)
                return path.substr(0, length);
            if (size >= kLongestPath)
                return std::wstring();
        }
    } catch (const std::bad_alloc&) {
        return std::wstring();
    }
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The text in the program's code page; empty when a character has no place there (a '?' in its stead would
// name another file).
std::string ToAnsi(const std::wstring& text) {
    if (text.empty() || text.size() >= kLongestPath)
        return std::string();
    const int wideLength = static_cast<int>(text.size());
    BOOL lossy = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wideLength, nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy)
        return std::string();
    try {
        std::string ansi(static_cast<size_t>(length), '\0');
        if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wideLength, &ansi[0], length, nullptr,
                                &lossy) != length ||
            lossy)
            return std::string();
        return ansi;
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

// The folder with each long name by its short alias; empty when the system has none. Only the "\\?\" form
// of a path passes MAX_PATH characters, so the folder is asked for in that form and given back without it.
std::wstring ShortFolder(const std::wstring& folder) {
    std::wstring asked = folder;
    std::wstring added;
    std::wstring given;
    if (folder.compare(0, 4, L"\\\\?\\") != 0) {
        const bool unc = folder.compare(0, 2, L"\\\\") == 0;
        added = unc ? L"\\\\?\\UNC\\" : L"\\\\?\\";
        given = unc ? L"\\\\" : L"";
        asked = added + folder.substr(unc ? 2 : 0);
    }
    try {
        const DWORD needed = GetShortPathNameW(asked.c_str(), nullptr, 0);
        if (needed == 0 || needed > kLongestPath)
            return std::wstring();
        std::wstring shortened(needed, L'\0');
        const DWORD length = GetShortPathNameW(asked.c_str(), &shortened[0], needed);
        if (length == 0 || length >= needed)
            return std::wstring();
        shortened.resize(length);
        if (!added.empty() && shortened.compare(0, added.size(), added) == 0)
            shortened = given + shortened.substr(added.size());
        return shortened;
    } catch (const std::bad_alloc&) {
        return std::wstring();
    }
}

} // namespace

std::string ProgramFilePath(size_t room) {
    const std::wstring path = WideProgramPath();
    const size_t slash = path.rfind(L'\\');
    const std::string name = slash == std::wstring::npos ? std::string() : ToAnsi(path.substr(slash + 1));
    // Without a name the folder itself would stand for the program.
    return name.empty() ? std::string() : ProgramFolderFile(name, room);
}

std::string ProgramFolder() { return ToAnsi(FolderOf(WideProgramPath())); }

std::string ProgramFolderFile(const std::string& name, size_t room) {
    const std::wstring folder = FolderOf(WideProgramPath());
    if (folder.empty())
        return std::string();
    const std::string tail = name.empty() ? std::string() : "\\" + name;
    if (room >= MAX_PATH || tail.size() >= MAX_PATH - room)
        return std::string();
    const size_t longest = MAX_PATH - 1 - tail.size() - room;
    const std::string plain = ToAnsi(folder);
    if (!plain.empty() && plain.size() <= longest)
        return plain + tail;
    const std::string shortened = ToAnsi(ShortFolder(folder));
    if (!shortened.empty() && shortened.size() <= longest)
        return shortened + tail;
    return std::string();
}
