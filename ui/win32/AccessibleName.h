#pragma once
// The name a screen reader speaks for a control that shows no words of its own (the list, the
// progress bar, the step indicator, the pictures). Windows' own accessibility gives such a
// control the text of the label just before it in the window's order, which for the list is
// whichever text line happens to stand there, often a hidden one, and for the pictures nothing:
// the control answers the system's request for its accessible object itself (WM_GETOBJECT) with
// the standard object of its kind, named as given here. Everything else of that object is the
// system's.
#include "ui/win32/Win32.h"
// After Win32.h.
#include <string>

namespace ui::win32 {

// Gives control its name (UTF-8), or a new one: screen readers are told of the change.
void SetAccessibleName(HWND control, const std::string& name);

}  // namespace ui::win32
