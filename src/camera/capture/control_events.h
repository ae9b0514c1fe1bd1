// Changes that other programs make to a bound device's controls.
#pragma once

namespace lumora::capture {

// Changes that other programs make to a bound device's controls; the program's own writes
// through the same binding are not reported.
class ControlEvents {
 public:
  enum class Readiness { Readable, Priority };  // poll for POLLIN, or for POLLPRI (V4L2 events)
  virtual ~ControlEvents() = default;
  // A descriptor that becomes ready as Wake() says while changes are pending.
  virtual int Descriptor() const = 0;
  virtual Readiness Wake() const = 0;
  // Takes every pending change; true when at least one control changed value or flags.
  virtual bool TakeChanges() = 0;
};

}  // namespace lumora::capture
