// V4L2 control events of a bound device: the kernel tells the descriptor's owner when another
// program or the camera itself changes one of the controls behind the nineteen features.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "camera/capture/control_events.h"
#include "camera/v4l2/v4l2_io.h"

namespace lumora::v4l2 {

class V4l2Device;

// The control events of one binding, subscribed on the device's own descriptor for every control
// the features map to (values and their automatic modes), without our own writes echoed back.
// Reads take the pending events first: uvcvideo announces a value the camera changed by itself
// but keeps answering reads from its old copy, so what it announced corrects what it reads until
// the driver reads otherwise.
class ControlEventQueue {
 public:
  // `governed`: controls with an automatic mode, whose flag notices are the mode switch's echo.
  ControlEventQueue(V4l2Io& io, int fd, const std::set<uint32_t>& controls,
                    std::set<uint32_t> governed);
  ~ControlEventQueue();
  ControlEventQueue(const ControlEventQueue&) = delete;
  ControlEventQueue& operator=(const ControlEventQueue&) = delete;

  // False when the driver has no control events (ENOTTY), refuses every control (EINVAL) or is
  // gone.
  bool Subscribed() const { return subscribed_; }
  // Takes the pending events, when the descriptor has any: 0, or -errno (ENODEV once unplugged).
  int Drain();
  // `read`, what the driver just gave for `cid`, or the value it announced since.
  int32_t Corrected(uint32_t cid, int32_t read);
  // Our own write of `cid` went through: the driver's copy holds it.
  void Written(uint32_t cid) { announced_.erase(cid); }

  // For a watcher: a descriptor that turns readable while a change of another program or the
  // camera is waiting (also one a read took from the driver's queue first), and the change.
  int WatchDescriptor() const { return watchFd_; }
  bool TakeChanged();

 private:
  struct Announced {
    int32_t value = 0;
    std::optional<int32_t> staleRead;  // what the driver read after the announcement
  };

  V4l2Io& io_;
  int fd_;
  std::set<uint32_t> governed_;
  bool subscribed_ = false;
  std::map<uint32_t, Announced> announced_;
  bool changed_ = false;
  int wakeFd_ = -1;   // signalled when a read took a change from the driver's queue
  int watchFd_ = -1;  // epoll over the device's descriptor and wakeFd_
};

// The watcher's view of `device`'s events. Null when the driver has no control events or the
// device is gone. The events keep `device` (and its descriptor) open. TakeChanges raises
// EOleSysError when the device is gone.
std::shared_ptr<capture::ControlEvents> SubscribeControlEvents(std::shared_ptr<V4l2Device> device);

}  // namespace lumora::v4l2
