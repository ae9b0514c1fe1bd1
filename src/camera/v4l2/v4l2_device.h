// One open V4L2 capture node and the capture properties emulated on its controls.
#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/capture/capture_filter.h"
#include "camera/v4l2/v4l2_control_map.h"
#include "camera/v4l2/v4l2_io.h"

namespace lumora::v4l2 {

class ControlEventQueue;

class V4l2Device {
 public:
  // Takes ownership of `fd`.
  V4l2Device(V4l2Io& io, int fd);
  ~V4l2Device();
  V4l2Device(const V4l2Device&) = delete;
  V4l2Device& operator=(const V4l2Device&) = delete;

  // The capture-interface operations, in platform units and result codes.
  capture::HRESULT Get(capture::ControlFamily family, int32_t property, int32_t& value,
                       int32_t& flags);
  capture::HRESULT Set(capture::ControlFamily family, int32_t property, int32_t value,
                       int32_t flags);
  capture::HRESULT GetRange(capture::ControlFamily family, int32_t property, int32_t& min,
                            int32_t& max, int32_t& step, int32_t& def, int32_t& caps);

  // Image stabilisation as the 8-byte stabilisation record (mode, capabilities).
  capture::HRESULT GetStabilization(uint32_t& mode, uint32_t& caps);
  capture::HRESULT SetStabilization(uint32_t mode);

  // Every control the driver offers, for the settings dialog.
  capture::HRESULT ListControls(std::vector<capture::DeviceControl>& out);
  capture::HRESULT SetControl(uint32_t cid, int64_t value);

  // True when any control of the two interfaces exists.
  bool HasAny(capture::ControlFamily family);
  // True when the driver has control `cid` (enabled).
  bool HasControl(uint32_t cid) { return Query(cid) != nullptr; }

  V4l2Io& Io() { return io_; }
  int Descriptor() const { return fd_; }
  // An ioctl on the node: 0 or -errno. ENODEV marks the device as gone.
  int Ioctl(unsigned long request, void* arg);
  // True once a call found the device unplugged.
  bool Gone() const { return gone_; }
  // The binding's control events, subscribed at the first use; null when the driver has none.
  ControlEventQueue* Events();
  // Takes the pending control events: 0 or -errno.
  int DrainEvents();

 private:
  // The driver's description of a control, asked once per binding. Returns 0 with `out` null
  // when the driver does not have the control (or has it disabled), -errno when the driver
  // could not answer (not remembered, so a stalled camera is asked again).
  int Find(uint32_t cid, const v4l2_queryctrl*& out);
  const v4l2_queryctrl* Query(uint32_t cid) {
    const v4l2_queryctrl* q = nullptr;
    Find(cid, q);
    return q;
  }
  bool MenuHas(uint32_t cid, int32_t index);
  int GetCtrl(uint32_t cid, int32_t& value);
  // Reads two controls, in one VIDIOC_G_EXT_CTRLS where the driver has it.
  int GetCtrlPair(uint32_t first, uint32_t second, int32_t& firstValue, int32_t& secondValue);
  int SetCtrl(uint32_t cid, int32_t value);
  // A value the driver read, or the newer one it announced (ControlEventQueue::Corrected).
  int32_t Corrected(uint32_t cid, int32_t read);
  // Whether the control offers `value` (user units): within its range, on its step, a menu
  // entry it has.
  bool Offers(const v4l2_queryctrl& q, Unit units, int32_t value);
  // An offered value in device units, on the device's step.
  static int32_t ToOfferedDeviceValue(const v4l2_queryctrl& q, Unit units, int32_t value);
  // The value that puts an automatic control on or off.
  std::optional<int32_t> AutoValue(const ControlMapping& m, bool on);
  // Tells each automatic-mode switch in `controls` which control it governs.
  void MarkAutoSwitches(std::vector<capture::DeviceControl>& controls);

  // A property as the latest Get read it, so that the Set which follows a Get of the same
  // property (every setter reads first) writes only what changes.
  struct Reading {
    uint32_t cid = 0;
    int32_t raw = 0;
    std::optional<int32_t> autoRaw;  // the automatic-mode control, when it was read with it
  };

  V4l2Io& io_;
  int fd_;
  std::optional<Reading> lastRead_;
  std::map<uint32_t, std::optional<v4l2_queryctrl>> queries_;
  std::map<std::pair<uint32_t, int32_t>, bool> menus_;  // menu items, like the ranges, per binding
  bool extendedReads_ = true;  // until the driver refuses VIDIOC_G_EXT_CTRLS
  bool gone_ = false;
  std::unique_ptr<ControlEventQueue> events_;
  bool eventsAsked_ = false;
};

// Wraps a device as the capture layer's bound filter. With the node's name ("video0") and the
// folder of its sysfs entry, the filter also reaches the camera's extension units.
std::shared_ptr<capture::CaptureFilter> MakeV4l2Filter(std::shared_ptr<V4l2Device> device,
                                                       std::string sysClassDir = {},
                                                       std::string nodeName = {});

}  // namespace lumora::v4l2
