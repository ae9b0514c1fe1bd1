// Global hotkeys on X11: each combination is grabbed on the root window through the connection
// Qt already has, and key presses reach us through Qt's native event filter.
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
  bool Register(int number, const HotkeyCombination& combination,
                const std::string& description) override;
  void UnregisterAll() override;

 private:
  struct Grab {
    int number;
    uint8_t keycode;
    uint16_t modifiers;  // X modifier mask without the lock keys
  };
  X11GlobalHotkeys(void* connection, uint32_t root);
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  uint8_t KeycodeOf(uint32_t keysym);
  void Ungrab(const Grab& grab);

  void* connection_;  // xcb_connection_t, owned by Qt
  uint32_t root_;
  std::vector<Grab> grabs_;
};

}  // namespace lumora::platform
