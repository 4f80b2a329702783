// The one way into the compiled help file, and the maker's web page. The HTML Help viewer is bound at run
// time, once: when that fails, help requests do nothing for the rest of the run.
#pragma once

#include "framework/Wnd.h"

#include <string>

// Binds HtmlHelpA from the library that the registry names (else the library by name), by ordinal 14.
class CHtmlHelpBinding {
  public:
    using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

    // Where the viewer's library is looked up; the defaults are the system's.
    CHtmlHelpBinding(HKEY root, std::string serverKey, std::string libraryName);
    CHtmlHelpBinding();
    ~CHtmlHelpBinding();
    CHtmlHelpBinding(const CHtmlHelpBinding&) = delete;
    CHtmlHelpBinding& operator=(const CHtmlHelpBinding&) = delete;

    // Binds on the first call only; true while the function is available.
    bool Bind();
    // The viewer's display-topic request without owner window; false when the viewer is not available.
    bool DisplayTopic(const std::string& topic);

    int BindAttempts() const { return m_attempts; }
    HMODULE Module() const { return m_module; }

  private:
    HKEY m_root;
    std::string m_serverKey;
    std::string m_libraryName;
    int m_attempts = 0;
    HMODULE m_module = nullptr;
    HtmlHelpFn m_function = nullptr;
};

// "Lumadrel.chm", the help file's name in the program folder.
std::string HelpFileName();
// "<help file>>" + window (a null or empty window is "Main").
std::string HelpTopicPath(const std::string& helpFile, const char* window);
// The maker's home page with the program's file name as the source.
std::string WebPageAddress();

// Replaceable outlets, so that help and web requests can be watched; null puts the system's back.
using HelpDisplayFn = void (*)(const std::string& topic);
using ShellOpenFn = void (*)(const std::string& address);
void SetHelpDisplayHook(HelpDisplayFn hook);
void SetShellOpenHook(ShellOpenFn hook);

// Shows the help topic through the process's one binding (or the hook).
void DisplayHelpTopic(const std::string& topic);
// Opens the address with the shell's "open" verb (or the hook); failures are ignored.
void OpenAddress(const std::string& address);
