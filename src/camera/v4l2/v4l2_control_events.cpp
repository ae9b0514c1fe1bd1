#include "camera/v4l2/v4l2_control_events.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <set>

#include "camera/camera_errors.h"
#include "camera/v4l2/v4l2_control_map.h"
#include "camera/v4l2/v4l2_errors.h"

namespace lumora::v4l2 {
namespace {

// Far more than a device has controls; a driver that never runs dry cannot hold the caller.
constexpr int kMaxEventsPerTake = 1024;

class V4l2ControlEvents final : public capture::ControlEvents {
 public:
  V4l2ControlEvents(std::shared_ptr<V4l2Device> device, std::set<uint32_t> governed)
      : device_(std::move(device)), governed_(std::move(governed)) {}

  ~V4l2ControlEvents() override {
    v4l2_event_subscription all{};
    all.type = V4L2_EVENT_ALL;
    device_->Ioctl(VIDIOC_UNSUBSCRIBE_EVENT, &all);
  }

  int Descriptor() const override { return device_->Descriptor(); }
  Readiness Wake() const override { return device_->Io().EventReadiness(); }

  bool TakeChanges() override {
    bool changed = false;
    for (int taken = 0; taken < kMaxEventsPerTake; ++taken) {
      v4l2_event event{};
      const int r = device_->Ioctl(VIDIOC_DQEVENT, &event);
      if (r == -ENOENT) break;  // nothing pending
      if (r != 0) {
        const capture::HRESULT code = ResultFromErrno(r);
        const std::string text = capture::CaptureErrorText(code);
        throw camera::EOleSysError(text.empty() ? capture::SystemErrorMessage(code) : text, code);
      }
      if (event.type == V4L2_EVENT_CTRL && Counts(event)) changed = true;
      if (event.pending == 0) break;
    }
    return changed;
  }

 private:
  bool Counts(const v4l2_event& event) const {
    const uint32_t changes = event.u.ctrl.changes;
    // Drivers tell even the writer when a switch of an automatic mode changes the control it
    // governs (its flags, and on vivid the value it starts from in manual mode); another
    // program's switch arrives as the mode's own value event.
    if ((changes & V4L2_EVENT_CTRL_CH_FLAGS) && governed_.count(event.id)) return false;
    return (changes & (V4L2_EVENT_CTRL_CH_VALUE | V4L2_EVENT_CTRL_CH_FLAGS)) != 0;
  }

  std::shared_ptr<V4l2Device> device_;
  std::set<uint32_t> governed_;  // controls with an automatic mode
};

}  // namespace

std::shared_ptr<capture::ControlEvents> SubscribeControlEvents(std::shared_ptr<V4l2Device> device) {
  std::set<uint32_t> controls;
  std::set<uint32_t> governed;
  for (const capture::ControlFamily family :
       {capture::ControlFamily::VideoProcAmp, capture::ControlFamily::CameraControl}) {
    for (int32_t property = 0; property < 32; ++property) {
      const ControlMapping m = MappingFor(family, property);
      if (m.Cid == 0 || !device->HasControl(m.Cid)) continue;
      controls.insert(m.Cid);
      if (m.AutoCid != 0 && device->HasControl(m.AutoCid)) {
        controls.insert(m.AutoCid);
        governed.insert(m.Cid);
      }
    }
  }
  V4l2Io& io = device->Io();
  bool any = false;
  for (const uint32_t cid : controls) {
    v4l2_event_subscription sub{};
    sub.type = V4L2_EVENT_CTRL;
    sub.id = cid;
    // Without V4L2_EVENT_SUB_FL_ALLOW_FEEDBACK: our own writes are not echoed back.
    const int r = io.Ioctl(device->Descriptor(), VIDIOC_SUBSCRIBE_EVENT, &sub);
    if (r == 0) {
      any = true;
    } else if (r != -EINVAL) {
      // No events on this driver, or no device: the caller polls instead.
      v4l2_event_subscription all{};
      all.type = V4L2_EVENT_ALL;
      if (any) io.Ioctl(device->Descriptor(), VIDIOC_UNSUBSCRIBE_EVENT, &all);
      return nullptr;
    }
  }
  if (!any) return nullptr;
  return std::make_shared<V4l2ControlEvents>(std::move(device), std::move(governed));
}

}  // namespace lumora::v4l2
