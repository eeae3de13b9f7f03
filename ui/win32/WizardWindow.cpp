#include "ui/win32/WizardWindow.h"

#include <commctrl.h>

#include "ui/win32/AboutDialog.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/MessageDialog.h"
#include "ui/win32/Pictures.h"
#include "ui/win32/Utf.h"
#include "wizard/Layout.h"
#include "wizard/ProgramError.h"

namespace ui::win32 {

namespace {

namespace layout = wizard::layout;

constexpr wchar_t kWindowClass[] = L"Orb42Wizard";
constexpr char kApplicationTitle[] = "orb42-update";

// A title bar without a system menu, so without close, minimise and maximise boxes (the
// minimise box is declared, as it always was; the system draws it only with a system menu), and
// a single border that the user cannot drag. The window is left through Quit, or through an
// outcome dialog.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = 0;

// Control identifiers: 100 + the component's place in the layout table. None is IDOK or
// IDCANCEL, which the keyboard interface sends for Return and Escape.
int IdOf(const layout::Component& c) {
  for (std::size_t i = 0; i < layout::kComponents.size(); ++i)
    if (layout::kComponents[i] == &c) return 100 + static_cast<int>(i);
  return 99;
}

void RegisterWindowClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window at WM_NCCREATE
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    wc.hIconSm = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc);
  }();
  (void)atom;
}

}  // namespace

WizardWindow::WizardWindow() {
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterWindowClass();
  RECT frame{0, 0, layout::kClientWidth, layout::kClientHeight};
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
  hwnd_ = CreateWindowExW(kWindowExStyle, kWindowClass, L"", kWindowStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd_ == nullptr) throw ProgramError("Cannot create the window");
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WndProc));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(WizardFont()), FALSE);
  // The wizard makes its controls through the Make* below, in declaration order, which is also
  // the order of the Z axis and of the Tab key.
  form_ = std::make_unique<TFormMj>(*this);
  // The connection picture lies under the text lines and the list, below the controls made
  // after it.
  if (underAll_ != nullptr)
    SetWindowPos(underAll_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

WizardWindow::~WizardWindow() {
  // The logic goes first: its link releases the loader and closes the port while the controls
  // it drives still exist.
  form_.reset();
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    // Not a closing by the user: the loop, if any, is not told to end (an error box shown after
    // a failed start-up would otherwise meet the loop's end message and vanish at once).
    ownClose_ = true;
    quitOnDestroy_ = false;
    DestroyWindow(hwnd_);
  }
}

Win32Control* WizardWindow::ControlOf(HWND handle) const {
  const auto found = controls_.find(handle);
  return found != controls_.end() ? found->second : nullptr;
}

template <typename Control>
Control& WizardWindow::Keep(std::vector<std::unique_ptr<Control>>& kind,
                            std::unique_ptr<Control> control, const layout::Component& c) {
  handles_[&c] = control->handle();
  controls_[control->handle()] = control.get();
  kind.push_back(std::move(control));
  return *kind.back();
}

wizard::Label& WizardWindow::MakeLabel(const layout::Component& c) {
  return Keep(labels_, std::make_unique<Win32Label>(hwnd_, c, IdOf(c)), c);
}

wizard::Button& WizardWindow::MakeButton(const layout::Component& c) {
  Win32Button& button = Keep(buttons_, std::make_unique<Win32Button>(hwnd_, c, IdOf(c)), c);
  if (c.tooltip != nullptr) AddTooltip(button.handle(), c.tooltip);
  return button;
}

wizard::EditBox& WizardWindow::MakeEditBox(const layout::Component& c) {
  return Keep(edits_, std::make_unique<Win32EditBox>(hwnd_, c, IdOf(c)), c);
}

wizard::ListBox& WizardWindow::MakeListBox(const layout::Component& c) {
  list_ = &Keep(lists_, std::make_unique<Win32ListBox>(hwnd_, c, IdOf(c)), c);
  return *list_;
}

wizard::ProgressBar& WizardWindow::MakeProgressBar(const layout::Component& c) {
  return Keep(bars_, std::make_unique<Win32ProgressBar>(hwnd_, c, IdOf(c)), c);
}

// The connection picture takes no mouse input (disabled; it draws itself, so it is not greyed);
// the banner is centred at its own size.
wizard::Picture& WizardWindow::MakePicture(const layout::Component& c) {
  const bool connection = c.art == layout::Art::Connection;
  Win32Picture& picture =
      Keep(pictures_,
           std::make_unique<Win32Picture>(
               hwnd_, c.rect, connection ? ConnectionBitmap() : BannerBitmap(),
               connection ? PicturePlacement::TopLeft : PicturePlacement::Centre,
               connection ? WS_DISABLED : 0),
           c);
  if (connection) underAll_ = picture.handle();
  return picture;
}

wizard::TimerDriver& WizardWindow::MakeTimer() {
  timer_ = std::make_unique<Win32TimerDriver>(hwnd_, kTimerId);
  return *timer_;
}

void WizardWindow::AddTooltip(HWND control, const char* text) {
  if (tooltip_ == nullptr)
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  if (tooltip_ == nullptr) return;
  std::wstring tip = Widen(text);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = tip.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

HWND WizardWindow::Handle(const layout::Component& c) const {
  const auto found = handles_.find(&c);
  return found != handles_.end() ? found->second : nullptr;
}

HFONT WizardWindow::LabelFont(HWND label) const {
  for (const auto& l : labels_)
    if (l->handle() == label) return l->Font();
  return nullptr;
}

void WizardWindow::Show() {
  RECT frame{};
  GetWindowRect(hwnd_, &frame);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  if (GetFocus() == nullptr || !IsChild(hwnd_, GetFocus())) FocusFirstControl();
}

void WizardWindow::FocusFirstControl() {
  HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  SetFocus(first != nullptr ? first : hwnd_);
}

void WizardWindow::SetTitle(const std::string& title) {
  SetWindowTextW(hwnd_, Widen(title).c_str());
}

void WizardWindow::PostMessage(int message, std::intptr_t wParam) {
  PostMessageW(hwnd_, Carrier(message), static_cast<WPARAM>(wParam), 0);
}

void WizardWindow::Close() {
  ownClose_ = true;
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

wizard::DialogAnswer WizardWindow::ShowMessageDialog(const wizard::DialogRequest& request) {
  return ui::win32::ShowMessageDialog(hwnd_, request);
}

void WizardWindow::ShowAboutDialog(LanguageIndex language) {
  if (aboutDialog_ == nullptr) return;
  aboutDialog_->SetLanguage(language);
  aboutDialog_->ShowModal();
}

LRESULT CALLBACK WizardWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<WizardWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // An error escaping a handler is shown in the error box, and the wizard goes on.
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    ShowErrorBox(ErrorBoxText(std::current_exception()));
    return 0;
  }
}

// What a control sends its parent goes to that control; Return with no default button (IDOK
// from no control) to the control that has the keyboard.
bool WizardWindow::ToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lParam);
      const bool returnKey = from == nullptr && LOWORD(wParam) == IDOK;
      Win32Control* control = ControlOf(returnKey ? GetFocus() : from);
      if (control != nullptr) returnKey ? control->Return() : control->Command(HIWORD(wParam));
      *result = 0;
      return true;
    }
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      Win32Control* control = ControlOf(header.hwndFrom);
      return control != nullptr && control->Notify(header, result);
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      Win32Control* control = ControlOf(item.hwndItem);
      *result = TRUE;
      return control != nullptr && control->DrawItem(item);
    }
    default:
      return false;
  }
}

// The keyboard goes back to the control that had it, as in a dialog; a control disabled or
// hidden meanwhile hands it on as Tab would from it.
void WizardWindow::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(hwnd_, focus)) focus_ = focus;
    return;
  }
  if (HIWORD(wParam) != 0) return;  // minimised
  HWND back = focus_ != nullptr && IsWindow(focus_) && IsChild(hwnd_, focus_) ? focus_ : nullptr;
  if (back != nullptr && !(IsWindowVisible(back) && IsWindowEnabled(back)))
    back = GetNextDlgTabItem(hwnd_, back, FALSE);
  if (back != nullptr && IsWindowVisible(back) && IsWindowEnabled(back))
    SetFocus(back);
  else
    FocusFirstControl();
}

LRESULT WizardWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (timer_ == nullptr || wParam != timer_->id()) break;
      timer_->Ticked();
      return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM: {
      LRESULT result = 0;
      if (ToControl(message, wParam, lParam, &result)) return result;
      break;
    }
    case WM_CTLCOLORSTATIC: {
      // The labels and the read-only step indicator, on the button face.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case WM_CLOSE:
      // The window's own closings (Quit, an outcome answered No) always close. The system's
      // (Alt+F4, the taskbar's Close) is Quit while Quit is enabled, and is refused while the
      // device is checked or programmed.
      if (ownClose_ || !form_) {
        DestroyWindow(hwnd_);
      } else if (form_->MayClose()) {
        form_->ButtonQuitterClick();
      }
      return 0;
    case WM_DESTROY:
      if (quitOnDestroy_) PostQuitMessage(0);  // the wizard window is the program's main window
      return 0;
    default: {
      // Only the window's own posts, in the WM_APP range: a message of WM_USER's range (the
      // dialog manager's DM_SETDEFID among them) gets the default handling.
      const int wizardMessage = static_cast<int>(message) - WM_APP + WM_USER;
      if (message >= WM_APP && IsWizardMessage(wizardMessage) && form_) {
        form_->HandleMessage(wizardMessage, static_cast<std::intptr_t>(wParam));
        return 0;
      }
      break;
    }
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void ShowErrorBox(const std::string& text) {
  ShowMessageDialog(
      nullptr, {kApplicationTitle, text, wizard::DialogKind::Error, wizard::DialogButtons::Ok});
}

void DispatchWizardMessage(HWND wizard, MSG& msg) {
  if (wizard != nullptr && IsWindow(wizard) && IsDialogMessageW(wizard, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace ui::win32
