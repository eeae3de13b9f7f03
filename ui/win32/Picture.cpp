/*
 * A private window class that paints one bitmap in placement_ mode: TopLeft at its own size,
 * Centre at its own size, or Fit scaled down to fit and centred. The constructor registers the
 * class once and passes this object in the creation parameters. WndProc stores that pointer in
 * GWLP_USERDATA at WM_NCCREATE and sends painting to Paint. The bitmap is only selected for
 * drawing and is never deleted here.
 */
#include <algorithm>

#include "ui/win32/AccessibleName.h"
#include "ui/win32/Controls.h"

namespace ui::win32 {

namespace {

constexpr wchar_t kPictureClass[] = L"Orb42Picture";

// A null or unreadable bitmap reports 0 by 0, so Paint fills the background only.
SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

}  // namespace

Win32Picture::Win32Picture(HWND parent, const wizard::Rect& rect, HBITMAP bitmap,
                           PicturePlacement placement, DWORD extraStyle)
    : hwnd_(nullptr), bitmap_(bitmap), placement_(placement) {
  // A function-local static is initialised once, so the class is registered only on the first
  // construction.
  static const ATOM registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPictureClass;
    return RegisterClassExW(&wc);
  }();
  (void)registered;
  // `this` travels as lpCreateParams and is read back in WndProc at WM_NCCREATE.
  hwnd_ = CreateWindowExW(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE | extraStyle, rect.left,
                          rect.top, rect.width, rect.height, parent, nullptr,
                          GetModuleHandleW(nullptr), this);
}

void Win32Picture::SetVisible(bool visible) {
  ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

int Win32Picture::Width() const {
  return ControlRect(hwnd_).width;
}

// Only the width changes; SWP_NOMOVE keeps the position and the current height is passed back
// unchanged.
void Win32Picture::SetWidth(int width) {
  const wizard::Rect r = ControlRect(hwnd_);
  SetWindowPos(hwnd_, nullptr, 0, 0, width, r.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Picture::SetAccessibleName(const std::string& name) {
  ui::win32::SetAccessibleName(hwnd_, name);
}

LRESULT CALLBACK Win32Picture::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no pointer yet, so each paint path checks self
  // for null.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  const auto* self = reinterpret_cast<const Win32Picture*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (self != nullptr) self->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // WM_PRINTCLIENT paints into the DC passed in wParam instead of one from BeginPaint.
    case WM_PRINTCLIENT:
      if (self != nullptr) self->Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SIZE:
      // Centring and scaling depend on the client size, so the whole client area is repainted
      // after a resize.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// The button face everywhere the picture does not cover, then the picture at its own size (or
// scaled down to fit), clipped by the control.
void Win32Picture::Paint(HDC dc) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  const SIZE size = BitmapSize(bitmap_);
  if (size.cx <= 0 || size.cy <= 0) return;
  int width = size.cx, height = size.cy;
  // Example: a 200x100 bitmap in a 100x100 client gives a scale of min(0.5, 1.0) = 0.5, so it is
  // drawn at 100x50, at left 0 and top 25.
  if (placement_ == PicturePlacement::Fit && (width > client.right || height > client.bottom)) {
    const double scale = std::min(static_cast<double>(client.right) / width,
                                  static_cast<double>(client.bottom) / height);
    // The +0.5 rounds to nearest, and the floor of 1 keeps a very thin bitmap at least one pixel
    // wide or high.
    width = std::max(1, static_cast<int>(width * scale + 0.5));
    height = std::max(1, static_cast<int>(height * scale + 0.5));
  }
  int left = 0, top = 0;
  if (placement_ != PicturePlacement::TopLeft) {
    // In Centre mode a bitmap larger than the client gives negative offsets, so it is clipped
    // equally on both sides.
    left = (static_cast<int>(client.right) - width) / 2;
    top = (static_cast<int>(client.bottom) - height) / 2;
  }
  HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(source, bitmap_);
  if (width == size.cx && height == size.cy) {
    BitBlt(dc, left, top, width, height, source, 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(dc, HALFTONE);
    // HALFTONE stretching needs the brush origin set again after the mode is chosen.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, left, top, width, height, source, 0, 0, size.cx, size.cy, SRCCOPY);
  }
  // The old bitmap is selected back before DeleteDC, so bitmap_ is not left selected in a deleted
  // DC.
  SelectObject(source, old);
  DeleteDC(source);
}

}  // namespace ui::win32
