// What every control kind shares: making a child control, its place, its text.
#include "ui/win32/Controls.h"

#include "ui/win32/Utf.h"

namespace ui::win32 {

HWND CreateControl(HWND parent, const wchar_t* windowClass, DWORD style, DWORD exStyle,
                   const wizard::Rect& r, int id) {
  // WS_CHILD is always added, and the identifier travels in the menu-handle argument, which is how
  // a child control receives its id.
  return CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | style, r.left, r.top, r.width,
                         r.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

wizard::Rect ControlRect(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  // The two POINTs are the rectangle's corners, mapped from screen coordinates to the parent's
  // client coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
          static_cast<int>(r.bottom - r.top)};
}

void SetControlText(HWND control, const std::string& utf8) {
  SetWindowTextW(control, Widen(utf8).c_str());
}

std::string ControlText(HWND control) {
  // The extra character leaves room for the terminating null that GetWindowTextW writes. Resizing
  // to the returned count then drops it, so empty text gives an empty string.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void YieldFocus(HWND control) {
  HWND focus = GetFocus();
  // This only acts when the control, or one of its children, has the keyboard.
  if (focus == nullptr || (focus != control && !IsChild(control, focus))) return;
  HWND next = GetNextDlgTabItem(GetParent(control), control, FALSE);
  // When there is no other tab stop, the next item is the control itself or null, and the focus is
  // left where it is.
  if (next != nullptr && next != control) SetFocus(next);
}

}  // namespace ui::win32
