// Global hotkeys on X11: each combination is grabbed on the root window through the connection
// Qt already has, and key presses reach us through Qt's native event filter. A list is grabbed
// in one go: every grab is sent first and the server's answers are read together at Commit, so
// a list costs one round trip to the X server, not several per hotkey.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/events/global_hotkeys.h"

namespace lumora::platform {

class X11GlobalHotkeys final : public GlobalHotkeys, private QAbstractNativeEventFilter {
 public:
  // Null when the application does not run on X11.
  static std::unique_ptr<X11GlobalHotkeys> Create();
  ~X11GlobalHotkeys() override;

  std::string Unavailable() const override { return {}; }
  // False only for a key this keyboard does not have; a combination another program holds is
  // told through the refused handler at Commit.
  bool Register(int number, const HotkeyCombination& combination,
                const std::string& description) override;
  void UnregisterAll() override;
  // Reads the answers to the grabs sent since the last Commit.
  void Commit() override;

  // Each combination is grabbed with and without CapsLock and NumLock.
  static constexpr size_t kLockStates = 4;

 private:
  struct Grab {
    int number;
    uint8_t keycode;
    uint16_t modifiers;  // X modifier mask without the lock keys
  };
  struct PendingGrab {
    Grab grab;
    unsigned int requests[kLockStates];  // xcb_void_cookie_t sequence numbers
  };
  X11GlobalHotkeys(void* connection, uint32_t root);
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  uint8_t KeycodeOf(uint32_t keysym);
  void Ungrab(const Grab& grab);
  // Reads the answers to the grabs sent, keeps those that took and releases the others; returns
  // the numbers of those another client holds.
  std::vector<int> Settle();

  void* connection_;  // xcb_connection_t, owned by Qt
  uint32_t root_;
  std::vector<Grab> grabs_;
  std::vector<PendingGrab> pending_;
  // The keyboard's keysyms, fetched once for a batch of grabs.
  std::vector<uint32_t> keysyms_;
  int keysymsPerCode_ = 0;
};

}  // namespace lumora::platform
