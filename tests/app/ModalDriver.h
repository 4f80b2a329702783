// Drives the modal dialogs and message boxes of the calling thread, so that no test waits for a user: each
// step runs from a thread timer inside the modal loop, on the thread's newest enabled dialog window. A
// dialog still open after the steps are done is cancelled, and the driver notes it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ModalDriver {
  public:
    using Step = std::function<void(HWND)>;

    explicit ModalDriver(std::vector<Step> steps) : m_steps(std::move(steps)) {
        m_outer = Current();
        Current() = this;
        m_timer = SetTimer(nullptr, 0, 20, Tick);
    }
    ~ModalDriver() {
        if (m_timer)
            KillTimer(nullptr, m_timer);
        Current() = m_outer;
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    size_t StepsRun() const { return m_next; }
    // A dialog was left open by the steps and had to be closed.
    bool ClosedLeftover() const { return m_closedLeftover; }

    // The newest enabled top-level dialog window of this thread (a dialog, a message box, a file dialog).
    static HWND ActiveDialog() {
        HWND found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }

  private:
    static ModalDriver*& Current() {
        static thread_local ModalDriver* current = nullptr;
        return current;
    }

    static BOOL CALLBACK FindDialog(HWND hwnd, LPARAM param) {
        char name[16] = {};
        GetClassNameA(hwnd, name, sizeof(name));
        if (lstrcmpA(name, "#32770") == 0 && IsWindowEnabled(hwnd) && IsWindowVisible(hwnd)) {
            // The enumeration goes from the top of the order: the first one is the newest.
            *reinterpret_cast<HWND*>(param) = hwnd;
            return FALSE;
        }
        return TRUE;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ModalDriver* driver = Current();
        if (!driver)
            return;
        const HWND dialog = ActiveDialog();
        if (!dialog)
            return;
        if (driver->m_next < driver->m_steps.size()) {
            // Counted first: a step may open another modal loop, whose ticks run the following steps.
            Step& step = driver->m_steps[driver->m_next++];
            step(dialog);
            return;
        }
        if (++driver->m_idleTicks > 100) {
            driver->m_closedLeftover = true;
            driver->m_idleTicks = 0;
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_idleTicks = 0;
    bool m_closedLeftover = false;
    UINT_PTR m_timer = 0;
    ModalDriver* m_outer = nullptr;
};

// Sets a check box or radio button and tells its dialog, as a click would.
inline void SetCheckAndNotify(HWND dialog, int id, bool checked) {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Chooses a combo box entry and tells its dialog, as the end of a selection would.
inline void SelectAndNotify(HWND dialog, int id, int index) {
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

inline void Press(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

inline std::string TextOf(HWND window) {
    char text[2048] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// The window's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Runs the action while the message boxes it raises are answered with the buttons in turn: their texts,
// followed by "(left open)" when a box was left over and had to be closed.
inline std::vector<std::string> AnswerMessageBoxes(const std::vector<int>& buttons, const std::function<void()>& action) {
    std::vector<std::string> texts;
    std::vector<ModalDriver::Step> steps;
    for (int button : buttons) {
        steps.push_back([&texts, button](HWND box) {
            texts.push_back(TextOf(GetDlgItem(box, 0xFFFF)));
            Press(box, button);
        });
    }
    ModalDriver driver(steps);
    action();
    if (driver.ClosedLeftover())
        texts.push_back("(left open)");
    return texts;
}

// The program file beside the tests' folder, opened for its resources (dialogs, strings, bitmaps).
class ProgramResources {
  public:
    ProgramResources() {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder(path);
        folder = folder.substr(0, folder.rfind('\\'));
        folder = folder.substr(0, folder.rfind('\\'));
        m_module = LoadLibraryExA((folder + "\\Lumadrel.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~ProgramResources() {
        if (m_module)
            FreeLibrary(m_module);
    }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;
    HMODULE get() const { return m_module; }

  private:
    HMODULE m_module = nullptr;
};
