#pragma once
// Whether Wine can show windows here (the test run's X server); tests that need one skip
// without it. Wine's console is a window too.

#include <windows.h>

namespace wintest {

inline bool HaveDisplay() {
  static const bool have = [] {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (probe != nullptr) DestroyWindow(probe);
    return probe != nullptr;
  }();
  return have;
}

}  // namespace wintest
