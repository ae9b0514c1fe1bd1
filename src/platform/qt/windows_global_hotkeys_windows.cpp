// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <mutex>
#include <string>

#include "platform/qt/windows_global_hotkeys.h"

namespace lumora::platform {
namespace {

// Receives global hotkeys through a message-only window for each object. Create registers the
// window class when needed, makes the window and stores the object's address in it; Register ties
// a combination to an atom and notes it in registered_; Run looks up the atom of an arriving
// WM_HOTKEY there and calls Pressed with the hotkey's number. Register has to run on the thread
// that made the window, because RegisterHotKey refuses a window of another thread.
constexpr wchar_t kWindowClass[] = L"FMXWinGlobalHotkey_ThreadAllocateHWnd";

// Class registration and window creation may come from any thread.
std::mutex windowLock;

}  // namespace

struct HotkeyWindowProcedure {
  static LRESULT CALLBACK Run(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null while the window is being created and again once the destructor has cleared it; such
    // messages get the default handling.
    auto* self = reinterpret_cast<WindowsGlobalHotkeys*>(::GetWindowLongPtrW(window, 0));
    if (self && message == WM_HOTKEY) {
      const auto found = self->registered_.find(static_cast<uint16_t>(wParam));
      if (found != self->registered_.end()) self->Pressed(found->second);
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
};

std::unique_ptr<WindowsGlobalHotkeys> WindowsGlobalHotkeys::Create() {
  HWND window = nullptr;
  {
    const std::lock_guard<std::mutex> lock(windowLock);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HotkeyWindowProcedure::Run;
    windowClass.cbWndExtra = 2 * sizeof(LONG_PTR);
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    WNDCLASSEXW known{};
    // Nothing here unregisters the class, so a second Create finds it and skips a registration
    // that would fail as a duplicate.
    if (!::GetClassInfoExW(windowClass.hInstance, kWindowClass, &known) &&
        !::RegisterClassExW(&windowClass))
      return nullptr;
    window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
  }
  if (!window) return nullptr;
  std::unique_ptr<WindowsGlobalHotkeys> hotkeys(new WindowsGlobalHotkeys(window));
  ::SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(hotkeys.get()));
  return hotkeys;
}

WindowsGlobalHotkeys::~WindowsGlobalHotkeys() {
  UnregisterAll();
  HWND window = static_cast<HWND>(window_);
  ::SetWindowLongPtrW(window, 0, 0);
  // Destroying the window would release its hotkeys too.
  ::DestroyWindow(window);
}

uint16_t WindowsGlobalHotkeys::HotkeyId(int number) {
  // Adding the same text again gives the same atom, so a number keeps its identifier.
  const std::wstring name = L"Hotkey" + std::to_wstring(number);
  // Zero when no atom could be added, which Register treats as a refusal.
  return ::GlobalAddAtomW(name.c_str());
}

bool WindowsGlobalHotkeys::Register(int number, const HotkeyCombination& combination,
                                    const std::string& /*description*/) {
  if (!combination.key || combination.key->code == 0) return false;
  const uint16_t id = HotkeyId(number);
  if (id == 0) return false;
  UINT modifiers = MOD_NOREPEAT;  // a held combination applies its profile once
  if (combination.modifiers & kModControl) modifiers |= MOD_CONTROL;
  if (combination.modifiers & kModAlt) modifiers |= MOD_ALT;
  HWND window = static_cast<HWND>(window_);
  // Windows keeps an earlier combination beside a new one under the same identifier, so without
  // this step both would trigger the number.
  if (registered_.count(id)) ::UnregisterHotKey(window, id);
  if (!::RegisterHotKey(window, id, modifiers, static_cast<UINT>(combination.key->code))) {
    // The earlier combination is already released, so after a refusal the number has no hotkey at
    // all and its entry must go.
    registered_.erase(id);
    return false;
  }
  registered_[id] = number;
  return true;
}

// Leaves the window in place, so Register can be called again afterwards.
void WindowsGlobalHotkeys::UnregisterAll() {
  HWND window = static_cast<HWND>(window_);
  for (const auto& [id, number] : registered_) ::UnregisterHotKey(window, id);
  registered_.clear();
}

}  // namespace lumora::platform
