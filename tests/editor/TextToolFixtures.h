#pragma once

// The Text Tool's dialog taken from the program's resources for as long as a test holds it, and the plain
// bitmap font the text tests type in.

#include "../app/ModalDriver.h"
#include "editor/TextTool.h"

class TextToolResources {
  public:
    TextToolResources() : m_previous(SetTextToolResources(m_resources.get())) {}
    ~TextToolResources() { SetTextToolResources(m_previous); }
    TextToolResources(const TextToolResources&) = delete;
    TextToolResources& operator=(const TextToolResources&) = delete;
    bool Loaded() const { return m_resources.get() != nullptr; }

  private:
    ProgramResources m_resources; // before m_previous: it is loaded first
    HINSTANCE m_previous;
};

// Tahoma at 11 pixels without smoothing, so that every glyph pixel has the text colour.
inline LOGFONTA PlainTextFont() {
    LOGFONTA font{};
    font.lfHeight = -11;
    font.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpyA(font.lfFaceName, "Tahoma");
    return font;
}
