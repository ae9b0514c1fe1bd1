// System-wide key combinations: registered under a number, reported by that number when pressed
// anywhere on the desktop, also while the window is hidden.
#pragma once

#include <functional>
#include <string>

#include "platform/events/hotkey_keys.h"

namespace lumora::platform {

class GlobalHotkeys {
 public:
  virtual ~GlobalHotkeys() = default;

  // Empty when this desktop lets the program register combinations; else why not, in words
  // for the status line.
  virtual std::string Unavailable() const = 0;

  // Registers `combination` as hotkey `number` (1-based). False when the desktop refuses it:
  // another program holds it, the keyboard has no such key, or there is no way to register.
  // `description` names what the hotkey does, for desktops that show it.
  virtual bool Register(int number, const HotkeyCombination& combination,
                        const std::string& description) = 0;
  // Releases every registered combination.
  virtual void UnregisterAll() = 0;
  // Called once after a batch of Register calls (desktops that bind a whole list at once).
  virtual void Commit() {}

  // Receives the number of each registered hotkey that is pressed.
  void SetPressedHandler(std::function<void(int number)> handler) { pressed_ = std::move(handler); }
  // Answers that come after Register and Commit, from desktops that bind a whole list and may
  // ask the user first: a combination the desktop did not bind, and a change of availability
  // (the reason, as Unavailable gives it; empty when the hotkeys work again).
  void SetRefusedHandler(std::function<void(int number)> handler) { refused_ = std::move(handler); }
  void SetAvailabilityHandler(std::function<void(const std::string& unavailable)> handler) {
    availability_ = std::move(handler);
  }

 protected:
  void Pressed(int number) const {
    if (pressed_) pressed_(number);
  }
  void Refused(int number) const {
    if (refused_) refused_(number);
  }
  void AvailabilityChanged(const std::string& unavailable) const {
    if (availability_) availability_(unavailable);
  }

 private:
  std::function<void(int)> pressed_;
  std::function<void(int)> refused_;
  std::function<void(const std::string&)> availability_;
};

// Hotkeys that cannot be registered, with the reason given.
class NoGlobalHotkeys final : public GlobalHotkeys {
 public:
  explicit NoGlobalHotkeys(std::string reason) : reason_(std::move(reason)) {}
  std::string Unavailable() const override { return reason_; }
  bool Register(int, const HotkeyCombination&, const std::string&) override { return false; }
  void UnregisterAll() override {}

 private:
  std::string reason_;
};

}  // namespace lumora::platform
