// Lets a long handler run the user-interface thread's pending events, as the window's
// "process messages" does. Programs without a window use the no-op pump.
#pragma once

namespace lumora::platform {

class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void ProcessMessages() = 0;
};

class NoEventPump final : public EventPump {
 public:
  void ProcessMessages() override {}
};

}  // namespace lumora::platform
