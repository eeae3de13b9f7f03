/*
 * Wraps a native push button for the wizard. The constructor makes the button from a layout
 * component, in that component's font and weight. Hiding or disabling the button first moves the
 * keyboard on, and both a click (BN_CLICKED, passed on by the window) and Return run the stored
 * handler through Command.
 */
#include "ui/win32/Controls.h"
#include "ui/win32/Fonts.h"

namespace ui::win32 {

Win32Button::Win32Button(HWND parent, const wizard::layout::Component& c, int id)
    : hwnd_(CreateControl(parent, L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, c.rect,
                          id)) {
  SendMessageW(hwnd_, WM_SETFONT,
               reinterpret_cast<WPARAM>(WizardFont(
                   c.fontPixels, c.bold ? wizard::FontStyle::Bold : wizard::FontStyle::Plain)),
               FALSE);
}

void Win32Button::SetText(const std::string& caption) {
  SetControlText(hwnd_, caption);
}

void Win32Button::SetVisible(bool visible) {
  if (!visible) YieldFocus(hwnd_);
  ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32Button::SetEnabled(bool enabled) {
  if (!enabled) YieldFocus(hwnd_);
  EnableWindow(hwnd_, enabled);
}

bool Win32Button::IsEnabled() const {
  return IsWindowEnabled(hwnd_);
}

bool Win32Button::Command(int code) {
  if (code != BN_CLICKED) return false;
  if (onClick_) onClick_();
  return true;
}

bool Win32Button::Return() {
  // A hidden or disabled button leaves Return to the window's default handling.
  if (!IsWindowEnabled(hwnd_) || !IsWindowVisible(hwnd_)) return false;
  return Command(BN_CLICKED);
}

}  // namespace ui::win32
