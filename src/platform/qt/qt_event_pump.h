// Processes the Qt event loop's pending events from inside a long handler.
#pragma once

#include "platform/event_pump.h"

namespace lumora::platform {

class QtEventPump final : public EventPump {
 public:
  void ProcessMessages() override;
};

}  // namespace lumora::platform
