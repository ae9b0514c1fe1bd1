#include "camera/v4l2/v4l2_control_events.h"

#include <linux/videodev2.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "camera/camera_errors.h"
#include "camera/v4l2/v4l2_device.h"
#include "camera/v4l2/v4l2_errors.h"

namespace lumora::v4l2 {
namespace {

// Far more than a device has controls; a driver that never runs dry cannot hold the caller.
constexpr int kMaxEventsPerTake = 1024;

uint32_t ReadinessBits(capture::ControlEvents::Readiness r) {
  return r == capture::ControlEvents::Readiness::Priority ? POLLPRI : POLLIN;
}

class V4l2ControlEvents final : public capture::ControlEvents {
 public:
  explicit V4l2ControlEvents(std::shared_ptr<V4l2Device> device) : device_(std::move(device)) {}

  int Descriptor() const override { return device_->Events()->WatchDescriptor(); }
  Readiness Wake() const override { return Readiness::Readable; }

  bool TakeChanges() override {
    ControlEventQueue& queue = *device_->Events();
    if (const int r = device_->DrainEvents(); r != 0) {
      const capture::HRESULT code = ResultFromErrno(r);
      const std::string text = capture::CaptureErrorText(code);
      throw camera::EOleSysError(text.empty() ? capture::SystemErrorMessage(code) : text, code);
    }
    return queue.TakeChanged();
  }

 private:
  std::shared_ptr<V4l2Device> device_;
};

}  // namespace

ControlEventQueue::ControlEventQueue(V4l2Io& io, int fd, const std::set<uint32_t>& controls,
                                     std::set<uint32_t> governed)
    : io_(io), fd_(fd), governed_(std::move(governed)) {
  bool any = false;
  for (const uint32_t cid : controls) {
    v4l2_event_subscription sub{};
    sub.type = V4L2_EVENT_CTRL;
    sub.id = cid;
    // Without V4L2_EVENT_SUB_FL_ALLOW_FEEDBACK: our own writes are not echoed back.
    const int r = io_.Ioctl(fd_, VIDIOC_SUBSCRIBE_EVENT, &sub);
    if (r == 0) {
      any = true;
    } else if (r != -EINVAL) {
      // No events on this driver, or no device: the caller polls instead.
      v4l2_event_subscription all{};
      all.type = V4L2_EVENT_ALL;
      if (any) io_.Ioctl(fd_, VIDIOC_UNSUBSCRIBE_EVENT, &all);
      return;
    }
  }
  if (!any) return;
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  watchFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event device{};
  device.events = ReadinessBits(io_.EventReadiness());
  epoll_event wake{};
  wake.events = EPOLLIN;
  if (wakeFd_ < 0 || watchFd_ < 0 || ::epoll_ctl(watchFd_, EPOLL_CTL_ADD, fd_, &device) != 0 ||
      ::epoll_ctl(watchFd_, EPOLL_CTL_ADD, wakeFd_, &wake) != 0) {
    v4l2_event_subscription all{};
    all.type = V4L2_EVENT_ALL;
    io_.Ioctl(fd_, VIDIOC_UNSUBSCRIBE_EVENT, &all);
    return;
  }
  subscribed_ = true;
}

ControlEventQueue::~ControlEventQueue() {
  if (subscribed_) {
    v4l2_event_subscription all{};
    all.type = V4L2_EVENT_ALL;
    io_.Ioctl(fd_, VIDIOC_UNSUBSCRIBE_EVENT, &all);
  }
  if (watchFd_ >= 0) ::close(watchFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

int ControlEventQueue::Drain() {
  if (!subscribed_) return 0;
  // Most reads find nothing waiting: a look at the descriptor costs no request to the driver.
  pollfd p{fd_, static_cast<short>(ReadinessBits(io_.EventReadiness())), 0};
  if (::poll(&p, 1, 0) != 1) return 0;
  bool counted = false;
  for (int taken = 0; taken < kMaxEventsPerTake; ++taken) {
    v4l2_event event{};
    const int r = io_.Ioctl(fd_, VIDIOC_DQEVENT, &event);
    if (r == -ENOENT) break;  // nothing pending (or the wake-up of an unplug: reads tell)
    if (r != 0) return r;
    if (event.type == V4L2_EVENT_CTRL) {
      const uint32_t changes = event.u.ctrl.changes;
      if (changes & V4L2_EVENT_CTRL_CH_VALUE) announced_[event.id] = {event.u.ctrl.value, {}};
      // Drivers tell even the writer when a switch of an automatic mode changes the control it
      // governs (its flags, and on vivid the value it starts from in manual mode); another
      // program's switch arrives as the mode's own value event.
      const bool echo = (changes & V4L2_EVENT_CTRL_CH_FLAGS) && governed_.count(event.id);
      if (!echo && (changes & (V4L2_EVENT_CTRL_CH_VALUE | V4L2_EVENT_CTRL_CH_FLAGS)))
        counted = true;
    }
    if (event.pending == 0) break;
  }
  if (counted) {
    changed_ = true;
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
  }
  return 0;
}

int32_t ControlEventQueue::Corrected(uint32_t cid, int32_t read) {
  auto it = announced_.find(cid);
  if (it == announced_.end()) return read;
  Announced& a = it->second;
  if (!a.staleRead) {
    if (read == a.value) {
      announced_.erase(it);  // the driver knows it
      return read;
    }
    a.staleRead = read;
    return a.value;
  }
  if (read == *a.staleRead) return a.value;
  announced_.erase(it);  // the driver read something new since
  return read;
}

bool ControlEventQueue::TakeChanged() {
  uint64_t count = 0;
  (void)!::read(wakeFd_, &count, sizeof count);
  return std::exchange(changed_, false);
}

std::shared_ptr<capture::ControlEvents> SubscribeControlEvents(std::shared_ptr<V4l2Device> device) {
  ControlEventQueue* queue = device->Events();
  if (!queue || !queue->Subscribed()) return nullptr;
  return std::make_shared<V4l2ControlEvents>(std::move(device));
}

}  // namespace lumora::v4l2
