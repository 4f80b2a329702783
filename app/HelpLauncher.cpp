/*
 * Finds the compiled help file next to the program and shows a topic in it through the HTML Help
 * viewer, and opens the home page through the shell. The viewer's entry point is looked up once
 * per binding: first from the library the registry names, then from the library by name. Help and
 * web requests first go to any installed hook, which replaces the system call entirely. The one
 * process-wide binding is made on the first help request that has no hook.
 */
#include "app/HelpLauncher.h"

#include "app/EditorApp.h"
#include "app/ProgramFolder.h"
#include "app/Registry.h"
#include "app/SettingsStore.h"

#include <shellapi.h>

namespace {

const char kHelpServerKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
const char kHelpLibrary[] = "hhctrl.ocx";
const char kHomePage[] = "http://www.quillmere.com/";
constexpr UINT kDisplayTopic = 0; // HH_DISPLAY_TOPIC

HelpDisplayFn g_helpHook = nullptr;
ShellOpenFn g_shellHook = nullptr;

} // namespace

CHtmlHelpBinding::CHtmlHelpBinding(HKEY root, std::string serverKey, std::string libraryName)
    : m_root(root), m_serverKey(std::move(serverKey)), m_libraryName(std::move(libraryName)) {}

CHtmlHelpBinding::CHtmlHelpBinding() : CHtmlHelpBinding(HKEY_CLASSES_ROOT, kHelpServerKey, kHelpLibrary) {}

CHtmlHelpBinding::~CHtmlHelpBinding() {
    if (m_module)
        FreeLibrary(m_module);
}

// The attempt count makes binding a one-time step: after a failure, later calls return false
// without trying again.
bool CHtmlHelpBinding::Bind() {
    if (m_attempts > 0)
        return m_function != nullptr;
    ++m_attempts;
    std::string path;
    // The empty value name reads the key's default value, which holds the library's path.
    if (CRegistry::ReadString(m_root, m_serverKey, "", path) && !path.empty())
        m_module = LoadLibraryA(path.c_str());
    if (!m_module && !m_libraryName.empty())
        m_module = LoadLibraryA(m_libraryName.c_str());
    if (!m_module)
        return false;
    m_function = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(GetProcAddress(m_module, MAKEINTRESOURCEA(14))));
    // A library without the entry point is released, so Module stays null unless the function is
    // usable.
    if (!m_function) {
        FreeLibrary(m_module);
        m_module = nullptr;
    }
    return m_function != nullptr;
}

bool CHtmlHelpBinding::DisplayTopic(const std::string& topic) {
    if (!Bind())
        return false;
    // The viewer's result is not looked at: true means only that the request was made.
    m_function(nullptr, topic.c_str(), kDisplayTopic, 0);
    return true;
}

std::string HelpFileName() { return std::string(kProductName) + ".chm"; }

// For example, "C:\Prog\help.chm" with a null window gives "C:\Prog\help.chm>Main", and with "Ref"
// gives "C:\Prog\help.chm>Ref".
std::string HelpTopicPath(const std::string& helpFile, const char* window) {
    return helpFile + ">" + (window && *window ? window : "Main");
}

std::string WebPageAddress() { return std::string(kHomePage) + "?source=" + kProductName + ".exe"; }

void SetHelpDisplayHook(HelpDisplayFn hook) { g_helpHook = hook; }

void SetShellOpenHook(ShellOpenFn hook) { g_shellHook = hook; }

void DisplayHelpTopic(const std::string& topic) {
    // A hook takes the request instead of the viewer, and the binding is then never made.
    if (g_helpHook) {
        g_helpHook(topic);
        return;
    }
    // Kept to the end of the process: the viewer's windows may outlive every caller.
    static CHtmlHelpBinding* const binding = new CHtmlHelpBinding;
    binding->DisplayTopic(topic);
}

void OpenAddress(const std::string& address) {
    if (g_shellHook) {
        g_shellHook(address);
        return;
    }
    ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, 0);
}

void CEditorApp::ShowHelpTopic(const char* window) {
    // A help file the viewer cannot reach shows nothing, rather than a "\Lumadrel.chm" at the drive's root.
    const std::string file = ProgramFolderFile(HelpFileName());
    if (!file.empty())
        DisplayHelpTopic(HelpTopicPath(file, window));
}

void CEditorApp::OpenWebPage() { OpenAddress(WebPageAddress()); }
