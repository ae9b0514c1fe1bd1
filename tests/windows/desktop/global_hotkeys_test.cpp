// SPDX-License-Identifier: GPL-3.0-or-later
// RegisterHotKey as the desktop tool uses it: identifiers, presses, refusals and release.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "event_wait.h"
#include "platform/qt/windows_global_hotkeys.h"

namespace lumora::platform {
namespace {

using testing::RunEventsUntil;

// Checks hotkey registration against the live Win32 hotkey table, where one combination has one
// holder at a time. Each test makes its own WindowsGlobalHotkeys and hands it combinations built
// from a key name through FindHotkeyKey. A press travels the other way: WM_HOTKEY is queued to the
// object's window, the event loop dispatches it, and the handler gets the number. OtherWindow is
// the competitor, and what RegisterHotKey grants or refuses it shows who holds a combination.
HotkeyCombination Combination(int modifiers, const char* key) {
  return {modifiers, FindHotkeyKey(key)};
}

// Another program's window, holding combinations of its own.
struct OtherWindow {
  // A message-only window is never shown, yet it can own hotkeys; STATIC is predefined, so no
  // class has to be registered first.
  HWND window =
      ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ~OtherWindow() { ::DestroyWindow(window); }
};

TEST(WindowsGlobalHotkeys, RegistersEachNumberUnderTheAtomOfHotkeyAndItsNumber) {
  auto hotkeys = WindowsGlobalHotkeys::Create();
  ASSERT_TRUE(hotkeys);
  ASSERT_TRUE(hotkeys->Register(1, Combination(kModControl | kModAlt, "F5"), "Cam A - Studio"));
  ASSERT_TRUE(hotkeys->Register(2, Combination(kModAlt, "7"), "Cam A - Night"));
  // GlobalFindAtomW looks a text up without adding it, so this line cannot itself create the atom
  // it expects.
  EXPECT_EQ(WindowsGlobalHotkeys::HotkeyId(1), ::GlobalFindAtomW(L"Hotkey1"));
  EXPECT_EQ(WindowsGlobalHotkeys::HotkeyId(2), ::GlobalFindAtomW(L"Hotkey2"));
  EXPECT_NE(WindowsGlobalHotkeys::HotkeyId(1), WindowsGlobalHotkeys::HotkeyId(2));
  // The same text gives the same identifier at the next refresh.
  EXPECT_EQ(WindowsGlobalHotkeys::HotkeyId(1), WindowsGlobalHotkeys::HotkeyId(1));
}

TEST(WindowsGlobalHotkeys, TellsThePressOfARegisteredCombinationByItsNumber) {
  auto hotkeys = WindowsGlobalHotkeys::Create();
  ASSERT_TRUE(hotkeys);
  std::vector<int> pressed;
  hotkeys->SetPressedHandler([&](int number) { pressed.push_back(number); });
  ASSERT_TRUE(hotkeys->Register(3, Combination(kModControl, "Q"), "Cam A - Studio"));
  // What Windows posts when the combination is pressed anywhere.
  ::PostMessageW(static_cast<HWND>(hotkeys->Window()), WM_HOTKEY, WindowsGlobalHotkeys::HotkeyId(3),
                 MAKELPARAM(MOD_CONTROL, 'Q'));
  // Posting only queues the message, so the handler cannot run before events are dispatched here.
  ASSERT_TRUE(RunEventsUntil([&] { return !pressed.empty(); }));
  EXPECT_EQ(pressed, std::vector<int>{3});
}

TEST(WindowsGlobalHotkeys, RefusesACombinationThatAnotherProgramHolds) {
  OtherWindow other;
  // Without this hold the refusal below would prove nothing, hence ASSERT. For letters the
  // virtual-key code is the capital's character code.
  ASSERT_TRUE(::RegisterHotKey(other.window, 0x1234, MOD_CONTROL | MOD_ALT, 'K'));
  auto hotkeys = WindowsGlobalHotkeys::Create();
  ASSERT_TRUE(hotkeys);
  EXPECT_FALSE(hotkeys->Register(1, Combination(kModControl | kModAlt, "K"), "Cam A - Studio"));
  // Another combination still works.
  EXPECT_TRUE(hotkeys->Register(2, Combination(kModControl | kModAlt, "L"), "Cam A - Night"));
  ::UnregisterHotKey(other.window, 0x1234);
}

TEST(WindowsGlobalHotkeys, GivesEveryCombinationBackWhenReleasedOrGone) {
  OtherWindow other;
  {
    auto hotkeys = WindowsGlobalHotkeys::Create();
    ASSERT_TRUE(hotkeys);
    ASSERT_TRUE(hotkeys->Register(1, Combination(kModAlt, "F9"), "Cam A - Studio"));
    ASSERT_TRUE(hotkeys->Register(2, Combination(kModAlt, "F10"), "Cam A - Night"));
    // The refusal proves that F9 is really held, so the success after UnregisterAll means
    // something.
    EXPECT_FALSE(::RegisterHotKey(other.window, 1, MOD_ALT, VK_F9));
    hotkeys->UnregisterAll();
    EXPECT_TRUE(::RegisterHotKey(other.window, 1, MOD_ALT, VK_F9));
    ::UnregisterHotKey(other.window, 1);
    // Taken again so that a combination is still held when the scope closes; otherwise only
    // UnregisterAll would be tested, not destruction.
    ASSERT_TRUE(hotkeys->Register(1, Combination(kModAlt, "F9"), "Cam A - Studio"));
  }
  // The handler is gone with the window: the combination is free.
  EXPECT_TRUE(::RegisterHotKey(other.window, 1, MOD_ALT, VK_F9));
  ::UnregisterHotKey(other.window, 1);
}

TEST(WindowsGlobalHotkeys, RefusesAKeyOutsideTheTable) {
  auto hotkeys = WindowsGlobalHotkeys::Create();
  ASSERT_TRUE(hotkeys);
  // The null key is put in directly, without FindHotkeyKey; Register has to answer false for it.
  EXPECT_FALSE(hotkeys->Register(1, HotkeyCombination{kModControl, nullptr}, "Cam A - Studio"));
}

}  // namespace
}  // namespace lumora::platform
