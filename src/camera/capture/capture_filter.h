// A bound capture device and the control interfaces it hands out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/capture/control_events.h"
#include "camera/capture/extension_units.h"
#include "camera/capture/property_ids.h"
#include "camera/capture/result_codes.h"
#include "camera/capture/video_stream.h"

namespace lumora::capture {

// One property read in full: range and capability word, then value and flags.
struct PropertyReading {
  HRESULT Result = 0;  // the range's result when it failed, else the value's
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Step = 0;
  int32_t Default = 0;
  int32_t Caps = 0;
  int32_t Value = 0;
  int32_t Flags = 0;
};

// Get/set of value and flags and the range of one property id; the same operations serve the
// video-processing amplifier and the camera-control interface.
class ControlInterface {
 public:
  virtual ~ControlInterface() = default;
  virtual HRESULT Get(int32_t property, int32_t& value, int32_t& flags) = 0;
  virtual HRESULT Set(int32_t property, int32_t value, int32_t flags) = 0;
  virtual HRESULT GetRange(int32_t property, int32_t& min, int32_t& max, int32_t& step,
                           int32_t& defaultValue, int32_t& capsFlags) = 0;
  // Reads each of `properties` in full, one entry each in `out`; a failure of one leaves the
  // others. Backends that can read many properties in one pass do so.
  virtual void ReadProperties(const std::vector<int32_t>& properties,
                              std::vector<PropertyReading>& out) {
    out.assign(properties.size(), PropertyReading{});
    for (size_t i = 0; i < properties.size(); ++i) {
      PropertyReading& r = out[i];
      r.Result = GetRange(properties[i], r.Min, r.Max, r.Step, r.Default, r.Caps);
      if (!Failed(r.Result)) r.Result = Get(properties[i], r.Value, r.Flags);
    }
  }
};

// Driver property sets addressed by GUID and id, with a raw data buffer.
class KsPropertySet {
 public:
  virtual ~KsPropertySet() = default;
  // `returned` receives the number of bytes the driver wrote (or needs).
  virtual HRESULT Get(const Guid& set, uint32_t id, uint8_t* data, uint32_t size,
                      uint32_t& returned) = 0;
  virtual HRESULT Set(const Guid& set, uint32_t id, const uint8_t* data, uint32_t size) = 0;
};

// One control of the device as its own settings dialog shows it: every control the driver
// offers, not only the nineteen features.
struct DeviceControl {
  enum class Kind { Integer, Boolean, Menu, Button, Other };
  uint32_t Id = 0;
  std::string Name;
  Kind Type = Kind::Integer;
  int64_t Min = 0;
  int64_t Max = 0;
  int64_t Step = 1;
  int64_t Default = 0;
  int64_t Value = 0;
  bool ReadOnly = false;
  bool Inactive = false;  // governed by an automatic mode right now
  std::vector<std::pair<int64_t, std::string>> MenuItems;
  // Set on the switch of an automatic mode: the control it governs and the values that mean
  // automatic and manual (1 and 0 for a boolean; for a mode menu, its automatic and manual item).
  uint32_t Governs = 0;
  int64_t AutoOnValue = 1;
  int64_t AutoOffValue = 0;
  // Controls beyond the driver's own (vendor controls of extension units): the heading they are
  // shown under, a sentence for a tooltip, and whether Value is known at all (a control the
  // camera cannot read back shows what was written last, and nothing before that). A button's
  // MenuItems are its actions when it has more than one.
  std::string Group;
  std::string Help;
  bool ValueKnown = true;
  bool HasDefault = true;  // false: "restore defaults" leaves it alone
};

// The stand-in for the driver's property pages: the device's full control list.
class PropertyPages {
 public:
  virtual ~PropertyPages() = default;
  virtual HRESULT GetPages(std::vector<DeviceControl>& controls) = 0;
  virtual HRESULT SetControl(uint32_t id, int64_t value) = 0;
  // Shows the driver's own pages in the system's property frame, modal, captioned `caption`
  // (DirectShow). kNotImplemented where the system has no such frame: then the program's
  // presenter shows a dialog made from GetPages.
  virtual HRESULT ShowSystemFrame(const std::string& caption) {
    (void)caption;
    return hr::kNotImplemented;
  }
};

class CaptureFilter {
 public:
  virtual ~CaptureFilter() = default;
  // Null when the device lacks the interface.
  virtual std::shared_ptr<ControlInterface> QueryVideoProcAmp() = 0;
  virtual std::shared_ptr<ControlInterface> QueryCameraControl() = 0;
  // kNoInterface when the device has no property sets.
  virtual HRESULT QueryKsPropertySet(std::shared_ptr<KsPropertySet>& out) = 0;
  // kNoInterface when the device has no settings pages.
  virtual HRESULT QueryPropertyPages(std::shared_ptr<PropertyPages>& out) = 0;
  // The device's own notice of control changes; null when the backend cannot report them
  // (the caller then polls). Asking again subscribes again.
  virtual std::shared_ptr<ControlEvents> QueryControlEvents() { return nullptr; }
  // The device's picture; null when the backend has none. Each call opens a stream of its own.
  virtual std::shared_ptr<VideoStream> QueryVideoStream() { return nullptr; }
  // The device's extension units; null when the backend cannot reach them.
  virtual std::shared_ptr<ExtensionUnits> QueryExtensionUnits() { return nullptr; }
  // True once a call found the device unplugged: this binding cannot work again, and the device
  // may be back (as another node) for a new one.
  virtual bool Gone() const { return false; }
};

}  // namespace lumora::capture
