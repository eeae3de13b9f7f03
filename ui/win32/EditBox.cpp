/*
 * A read-only, single-line text field made from a layout component: the constructor creates the
 * EDIT control and sets its font, and the setters pass text and accessible name to shared helpers.
 */
#include "ui/win32/AccessibleName.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Fonts.h"

namespace ui::win32 {

// Sunken like an entry field, read-only, and left out of the Tab order.
Win32EditBox::Win32EditBox(HWND parent, const wizard::layout::Component& c, int id)
    : hwnd_(CreateControl(parent, L"EDIT", WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL | ES_LEFT,
                          WS_EX_CLIENTEDGE, c.rect, id)) {
  // The component's bold flag picks the Bold style, else Plain; FALSE asks for no immediate redraw
  // of the new control.
  SendMessageW(hwnd_, WM_SETFONT,
               reinterpret_cast<WPARAM>(WizardFont(
                   c.fontPixels, c.bold ? wizard::FontStyle::Bold : wizard::FontStyle::Plain)),
               FALSE);
}

void Win32EditBox::SetText(const std::string& text) {
  SetControlText(hwnd_, text);
}

void Win32EditBox::SetAccessibleName(const std::string& name) {
  ui::win32::SetAccessibleName(hwnd_, name);
}

}  // namespace ui::win32
