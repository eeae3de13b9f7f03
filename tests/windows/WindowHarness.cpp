/*
 * Backs the shared test helpers for the Windows front end with plain Win32 calls. The serial-port
 * map is rewritten as a volatile registry key. PumpUntil hands queued messages to the wizard's
 * dispatcher and counts each WM_QUIT instead of stopping. DialogScript puts a scripted handler in
 * place of the dialog handler and puts the previous one back when destroyed. WhenWindowAppears
 * keeps its one pending watch in g_watch and polls it from a thread timer, so the callback runs
 * inside whatever loop is pumping then, modal ones included.
 */
#include "WindowHarness.h"

#include <memory>

#include "ui/win32/WizardWindow.h"

namespace wintest {

namespace {

constexpr const wchar_t* kPortsKey = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
// Never reset, so QuitsSeen counts every quit across all tests in the process.
int g_quits = 0;

}  // namespace

void RemoveSerialPorts() {
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPortsKey);
}

void RestoreSerialPorts() {
  WriteSerialPorts({{"\\Device\\Serial0", "COM1"}});
}

void WriteSerialPorts(const std::vector<std::pair<std::string, std::string>>& values) {
  // Removing first makes the key hold exactly the given values; if the create below fails, the map
  // stays removed.
  RemoveSerialPorts();
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPortsKey, 0, nullptr, REG_OPTION_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  for (const auto& [name, data] : values)
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
}

bool PumpUntil(HWND wizard, const std::function<bool()>& done, int limitMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limitMs);
  for (;;) {
    // Checked before any dispatch, so a condition already true returns with the queue untouched.
    if (done && done()) return true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ++g_quits;
        // The quit is dropped and pumping goes on, so one test's quit does not end the loop of the
        // next.
        continue;
      }
      ui::win32::DispatchWizardMessage(wizard, msg);
      if (done && done()) return true;
    }
    // At the deadline the result is done's last value; PumpFor, with no condition, always gets
    // false.
    if (GetTickCount64() >= end) return done && done();
    // Sleeps up to 10 ms or until input arrives, rather than spinning.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void PumpFor(HWND wizard, int ms) {
  PumpUntil(wizard, nullptr, ms);
}

int QuitsSeen() {
  return g_quits;
}

DialogScript::DialogScript()
    : previous_(ui::win32::SetDialogHandler([this](const wizard::DialogRequest& request) {
        shown_.push_back(request);
        if (answers_.empty()) return wizard::DialogAnswer::Yes;
        const wizard::DialogAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
      })) {}

DialogScript::~DialogScript() {
  ui::win32::SetDialogHandler(previous_);
}

namespace {

struct Finder {
  const wchar_t* windowClass;
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK Match(HWND window, LPARAM context) {
  auto* f = reinterpret_cast<Finder*>(context);
  // Returning TRUE goes on to the next window; FALSE stops at the first match.
  if (!IsWindowVisible(window)) return TRUE;
  if (f->windowClass != nullptr) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (lstrcmpW(name, f->windowClass) != 0) return TRUE;
  }
  if (!f->title.empty() && TextOf(window) != f->title) return TRUE;
  f->found = window;
  return FALSE;
}

struct Watch {
  std::function<HWND()> find;
  std::function<void(HWND)> look;
  ULONGLONG end = 0;
  bool appeared = false;
};
Watch g_watch;

void CALLBACK Poll(HWND, UINT, UINT_PTR id, DWORD) {
  HWND window = g_watch.find ? g_watch.find() : nullptr;
  // Keeps polling until the window exists or the deadline passes.
  if (window == nullptr && GetTickCount64() < g_watch.end) return;
  KillTimer(nullptr, id);
  // The watch is cleared before look runs, so look may start the next watch itself.
  auto look = std::move(g_watch.look);
  g_watch = Watch{};
  g_watch.appeared = window != nullptr;
  if (window != nullptr && look) look(window);
}

}  // namespace

HWND FindThreadWindow(const wchar_t* windowClass, const std::wstring& title) {
  Finder f{windowClass, title};
  EnumThreadWindows(GetCurrentThreadId(), Match, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

void WhenWindowAppears(std::function<HWND()> find, std::function<void(HWND)> look, int limitMs) {
  g_watch.find = std::move(find);
  g_watch.look = std::move(look);
  g_watch.end = GetTickCount64() + static_cast<ULONGLONG>(limitMs);
  g_watch.appeared = false;
  SetTimer(nullptr, 0, 20, Poll);
}

bool WindowAppeared() {
  return g_watch.appeared;
}

std::wstring TextOf(HWND window) {
  // One extra character for the terminator; the resize keeps only what GetWindowTextW copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void PostKey(HWND focus, WPARAM key) {
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  // Repeat count 1 in the low word, scan code from bit 16; the key-up also sets bits 30 and 31.
  PostMessageW(focus, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
  PostMessageW(focus, WM_KEYUP, key, 1 | (static_cast<LPARAM>(scan) << 16) | (3LL << 30));
}

void PostAltKey(HWND focus, wchar_t letter) {
  const WPARAM key = static_cast<WPARAM>(towupper(letter));
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  const LPARAM context = 1 | (static_cast<LPARAM>(scan) << 16) | (1LL << 29);  // Alt held
  PostMessageW(focus, WM_SYSKEYDOWN, key, context);  // the loop's TranslateMessage adds WM_SYSCHAR
  PostMessageW(focus, WM_SYSKEYUP, key, context | (3LL << 30));
}

void PostClick(HWND control, int x, int y, WPARAM keys) {
  const LPARAM at = MAKELPARAM(x, y);
  // The button flag goes with the press only; the release carries just the extra keys.
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
  PostMessageW(control, WM_LBUTTONUP, keys, at);
}

}  // namespace wintest
