// What the image layer, and every layer built on it, borrows from the program that runs it: the module
// that holds the resources and the window that owns message boxes. The application installs its own at
// start-up and tests install theirs; with none installed, the program file's module and no owner serve.
#pragma once

#include "image/WinApi.h"

class CAppServices {
  public:
    virtual ~CAppServices() = default;
    // Null means the program file's module.
    virtual HINSTANCE GetResourceModule() const { return nullptr; }
    virtual HWND GetMainWindow() const { return nullptr; }
};

// Installs the services (null: the defaults) and gives back the previous ones; the caller keeps ownership
// and installs the previous ones again before its object goes.
CAppServices* SetAppServices(CAppServices* services);

// The installed resource module, else the program file's module.
HINSTANCE GetResourceModule();
// The installed main window, or null.
HWND GetMainWindow();
