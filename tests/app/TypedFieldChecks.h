// Typing into a field as the keyboard does, and what of the field's text it refused or does not show.
#pragma once

#include "image/GdiHolders.h"

#include <windows.h>

#include <string>

namespace typedfield {

inline std::string FieldText(HWND edit) {
    char text[64] = {};
    GetWindowTextA(edit, text, sizeof(text));
    return text;
}

// Types the text into the field key by key, over all that the field held.
inline void TypeOver(HWND edit, const std::string& text) {
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (char c : text)
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

inline int CharLeft(HWND edit, int index) {
    return static_cast<short>(LOWORD(SendMessageA(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0)));
}

// What the field does not show of its text between the edges of its text area; empty when all shows.
inline std::string CutOff(HWND edit) {
    const std::string text = FieldText(edit);
    if (text.empty())
        return "";
    RECT area = {};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    SIZE last = {};
    {
        const WindowDc dc(edit);
        const SelectGuard font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
        GetTextExtentPoint32A(dc.get(), &text.back(), 1, &last);
    }
    const int first = CharLeft(edit, 0);
    const int end = CharLeft(edit, static_cast<int>(text.size()) - 1) + last.cx;
    if (first >= area.left && end <= area.right)
        return "";
    return "\"" + text + "\" drawn from " + std::to_string(first) + " to " + std::to_string(end) + " in " +
           std::to_string(area.left) + ".." + std::to_string(area.right);
}

// Types the widest value and tells what of it the field refused or hid; empty when it took and shows it all.
inline std::string TypingFault(HWND edit, const std::string& typed, const std::string& expected) {
    if (!edit)
        return "no field";
    TypeOver(edit, typed);
    const std::string text = FieldText(edit);
    if (text != expected)
        return "typed \"" + typed + "\", reads \"" + text + "\"";
    return CutOff(edit);
}

} // namespace typedfield
