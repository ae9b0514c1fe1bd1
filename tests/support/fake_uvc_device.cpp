#include "support/fake_uvc_device.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace lumora::testing {

namespace fs = std::filesystem;

FakeUvcTree::FakeUvcTree() {
  char tmpl[] = "/tmp/lumora-fakeuvc-XXXXXX";
  root_ = ::mkdtemp(tmpl);
  fs::create_directories(root_ + "/dev/v4l/by-id");
  fs::create_directories(root_ + "/dev/v4l/by-path");
  fs::create_directories(root_ + "/sys/class/video4linux");
}

FakeUvcTree::~FakeUvcTree() {
  for (const auto& [fd, file] : fds_) ::close(fd);
  std::error_code ec;
  fs::remove_all(root_, ec);
}

v4l2::V4l2Paths FakeUvcTree::Paths() const {
  return {root_ + "/dev", root_ + "/sys/class/video4linux"};
}

FakeNode& FakeUvcTree::AddNode(int number, const std::string& byId, const std::string& byPath) {
  const std::string name = "video" + std::to_string(number);
  std::ofstream(root_ + "/dev/" + name).put('\n');
  if (!byId.empty()) fs::create_symlink("../../" + name, root_ + "/dev/v4l/by-id/" + byId);
  if (!byPath.empty()) fs::create_symlink("../../" + name, root_ + "/dev/v4l/by-path/" + byPath);
  return nodes_[number];
}

void FakeUvcTree::Unplug(int number) {
  nodes_.at(number).present = false;
  // Like the kernel's poll after a disconnect, every open descriptor of the node wakes up.
  for (const auto& [fd, file] : fds_) {
    const uint64_t one = 1;
    if (file.node == number) (void)!::write(fd, &one, sizeof one);
  }
  const std::string name = "video" + std::to_string(number);
  fs::remove(root_ + "/dev/" + name);
  for (const char* dir : {"/dev/v4l/by-id", "/dev/v4l/by-path"}) {
    for (const auto& e : fs::directory_iterator(root_ + dir)) {
      if (e.is_symlink() && fs::read_symlink(e.path()).filename() == name) fs::remove(e.path());
    }
  }
}

void FakeUvcTree::ResetCounters() {
  ioctls = 0;
  opens = 0;
  opensByNode.clear();
  ioctlsByRequest.clear();
  writes.clear();
}

void FakeUvcTree::MakeMetadataNode(FakeNode& node) {
  node.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
  node.controls.clear();
}

FakeControl MakeControl(uint32_t id, uint32_t type, std::string name, int32_t min, int32_t max,
                        int32_t step, int32_t def) {
  FakeControl c;
  c.id = id;
  c.type = type;
  c.name = std::move(name);
  c.min = min;
  c.max = max;
  c.step = step;
  c.def = def;
  c.value = def;
  return c;
}

void FakeUvcTree::AddTypicalWebcamControls(FakeNode& n) {
  auto add = [&n](const FakeControl& c) { n.controls[c.id] = c; };
  add(MakeControl(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0));
  add(MakeControl(V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 64, 1, 32));
  add(MakeControl(V4L2_CID_SATURATION, V4L2_CTRL_TYPE_INTEGER, "Saturation", 0, 128, 1, 64));
  add(MakeControl(V4L2_CID_HUE, V4L2_CTRL_TYPE_INTEGER, "Hue", -40, 40, 1, 0));
  add(MakeControl(V4L2_CID_GAMMA, V4L2_CTRL_TYPE_INTEGER, "Gamma", 72, 500, 1, 100));
  add(MakeControl(V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "Gain", 0, 100, 1, 0));
  add(MakeControl(V4L2_CID_SHARPNESS, V4L2_CTRL_TYPE_INTEGER, "Sharpness", 0, 6, 1, 3));
  add(MakeControl(V4L2_CID_BACKLIGHT_COMPENSATION, V4L2_CTRL_TYPE_INTEGER, "Backlight Compensation",
                  0, 2, 1, 1));
  add(MakeControl(V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic",
                  0, 1, 1, 1));
  FakeControl wb = MakeControl(V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CTRL_TYPE_INTEGER,
                               "White Balance Temperature", 2800, 6500, 10, 4600);
  wb.autoId = V4L2_CID_AUTO_WHITE_BALANCE;
  wb.autoOnValues = {1};
  add(wb);
  FakeControl plf = MakeControl(V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU,
                                "Power Line Frequency", 0, 2, 1, 2);
  plf.menu = {0, 1, 2};
  add(plf);
  // uvcvideo offers manual (1) and aperture priority (3); 0 and 2 are holes.
  FakeControl ea =
      MakeControl(V4L2_CID_EXPOSURE_AUTO, V4L2_CTRL_TYPE_MENU, "Auto Exposure", 0, 3, 1, 3);
  ea.menu = {1, 3};
  add(ea);
  FakeControl ex = MakeControl(V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER,
                               "Exposure Time, Absolute", 3, 2047, 1, 156);
  ex.autoId = V4L2_CID_EXPOSURE_AUTO;
  ex.autoOnValues = {0, 3};
  add(ex);
  add(MakeControl(V4L2_CID_EXPOSURE_AUTO_PRIORITY, V4L2_CTRL_TYPE_BOOLEAN,
                  "Exposure, Dynamic Framerate", 0, 1, 1, 0));
  add(MakeControl(V4L2_CID_PAN_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Pan, Absolute", -36000, 36000,
                  3600, 0));
  add(MakeControl(V4L2_CID_TILT_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Tilt, Absolute", -36000, 36000,
                  3600, 0));
  add(MakeControl(V4L2_CID_FOCUS_AUTO, V4L2_CTRL_TYPE_BOOLEAN, "Focus, Automatic Continuous", 0, 1,
                  1, 1));
  FakeControl fo =
      MakeControl(V4L2_CID_FOCUS_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Focus, Absolute", 0, 250, 5, 0);
  fo.autoId = V4L2_CID_FOCUS_AUTO;
  fo.autoOnValues = {1};
  add(fo);
  add(MakeControl(V4L2_CID_ZOOM_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Zoom, Absolute", 100, 500, 1,
                  100));
  FakeControl ro =
      MakeControl(0x0098f90c, V4L2_CTRL_TYPE_INTEGER, "Read Only Status", 0, 255, 1, 7);
  ro.readOnly = true;
  add(ro);
}

int FakeUvcTree::Open(const std::string& path) {
  ++opens;
  const std::string base = fs::path(path).filename().string();
  if (base.rfind("video", 0) != 0) return -ENOENT;
  const int number = std::stoi(base.substr(5));
  auto it = nodes_.find(number);
  if (it == nodes_.end() || !it->second.present) return -ENOENT;
  ++opensByNode[number];
  // A real descriptor, so that a watcher can poll it.
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return -errno;
  fds_[fd].node = number;
  return fd;
}

void FakeUvcTree::Close(int fd) {
  if (fds_.erase(fd)) ::close(fd);
}

bool FakeUvcTree::Inactive(const FakeNode& node, const FakeControl& c) const {
  if (c.autoId == 0) return false;
  auto a = node.controls.find(c.autoId);
  return a != node.controls.end() && c.autoOnValues.count(a->second.value) != 0;
}

int FakeUvcTree::QueryCtrl(FakeNode& node, v4l2_queryctrl& q) {
  const bool next = (q.id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0;
  const uint32_t id = q.id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
  auto it = next ? node.controls.upper_bound(id) : node.controls.find(id);
  if (it == node.controls.end()) return -EINVAL;
  const FakeControl& c = it->second;
  q = v4l2_queryctrl{};
  q.id = c.id;
  q.type = c.type;
  std::strncpy(reinterpret_cast<char*>(q.name), c.name.c_str(), sizeof q.name - 1);
  q.minimum = c.min;
  q.maximum = c.max;
  q.step = c.type == V4L2_CTRL_TYPE_MENU ? 1 : c.step;
  q.default_value = c.def;
  if (c.readOnly) q.flags |= V4L2_CTRL_FLAG_READ_ONLY;
  if (Inactive(node, c)) q.flags |= V4L2_CTRL_FLAG_INACTIVE;
  return 0;
}

int FakeUvcTree::Ioctl(int fd, unsigned long request, void* arg) {
  ++ioctls;
  ++ioctlsByRequest[request];
  auto f = fds_.find(fd);
  if (f == fds_.end()) return -EBADF;
  FakeNode& node = nodes_.at(f->second.node);
  if (!node.present) return -ENODEV;

  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto* cap = static_cast<v4l2_capability*>(arg);
      *cap = v4l2_capability{};
      std::strncpy(reinterpret_cast<char*>(cap->driver), node.driver.c_str(),
                   sizeof cap->driver - 1);
      std::strncpy(reinterpret_cast<char*>(cap->card), node.card.c_str(), sizeof cap->card - 1);
      std::strncpy(reinterpret_cast<char*>(cap->bus_info), node.bus.c_str(),
                   sizeof cap->bus_info - 1);
      cap->device_caps = node.deviceCaps;
      cap->capabilities =
          node.deviceCaps | V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS;
      return 0;
    }
    case VIDIOC_QUERYCTRL:
      return QueryCtrl(node, *static_cast<v4l2_queryctrl*>(arg));
    case VIDIOC_QUERYMENU: {
      auto* m = static_cast<v4l2_querymenu*>(arg);
      auto it = node.controls.find(m->id);
      if (it == node.controls.end() || !it->second.menu.count(static_cast<int32_t>(m->index)))
        return -EINVAL;
      std::snprintf(reinterpret_cast<char*>(m->name), sizeof m->name, "Item %u", m->index);
      return 0;
    }
    case VIDIOC_G_CTRL: {
      auto* c = static_cast<v4l2_control*>(arg);
      auto it = node.controls.find(c->id);
      if (it == node.controls.end()) return -EINVAL;
      if (it->second.failErrno) return -it->second.failErrno;
      c->value = it->second.value;
      return 0;
    }
    case VIDIOC_G_EXT_CTRLS: {
      // Current values only; an unknown id fails the whole call before anything is read.
      if (!node.extendedControls) return -ENOTTY;
      auto* ext = static_cast<v4l2_ext_controls*>(arg);
      if (ext->which != V4L2_CTRL_WHICH_CUR_VAL) return -EINVAL;
      for (uint32_t i = 0; i < ext->count; ++i) {
        if (!node.controls.count(ext->controls[i].id)) {
          ext->error_idx = ext->count;
          return -EINVAL;
        }
      }
      for (uint32_t i = 0; i < ext->count; ++i) {
        const FakeControl& ctl = node.controls.at(ext->controls[i].id);
        if (ctl.failErrno) {
          ext->error_idx = i;
          return -ctl.failErrno;
        }
        ext->controls[i].value = ctl.value;
      }
      return 0;
    }
    case VIDIOC_S_CTRL: {
      auto* c = static_cast<v4l2_control*>(arg);
      auto it = node.controls.find(c->id);
      if (it == node.controls.end()) return -EINVAL;
      FakeControl& ctl = it->second;
      if (ctl.failErrno) return -ctl.failErrno;
      if (ctl.failSetErrno) return -ctl.failSetErrno;
      if (ctl.readOnly || Inactive(node, ctl)) return -EACCES;
      std::map<uint32_t, bool> governedBefore;
      for (const auto& [id, other] : node.controls)
        if (other.autoId == ctl.id) governedBefore[id] = Inactive(node, other);
      int32_t v = c->value;
      switch (ctl.type) {
        case V4L2_CTRL_TYPE_MENU:
          if (v < ctl.min || v > ctl.max) return -ERANGE;
          if (!ctl.menu.count(v)) return -EINVAL;
          break;
        case V4L2_CTRL_TYPE_BOOLEAN:
          v = v != 0;
          break;
        default: {
          // uvcvideo clamps to the range and rounds to the step
          const int64_t clamped = std::clamp<int64_t>(v, ctl.min, ctl.max);
          const int64_t steps = (clamped - ctl.min + ctl.step / 2) / ctl.step;
          v = static_cast<int32_t>(std::min<int64_t>(ctl.min + steps * ctl.step, ctl.max));
        }
      }
      ctl.value = v;
      c->value = v;
      writes.emplace_back(c->id, v);
      Announce(fd, node, ctl, V4L2_EVENT_CTRL_CH_VALUE);
      for (const auto& [id, wasInactive] : governedBefore) {
        const FakeControl& governed = node.controls.at(id);
        if (Inactive(node, governed) != wasInactive)
          Announce(fd, node, governed, V4L2_EVENT_CTRL_CH_FLAGS);
      }
      return 0;
    }
    case VIDIOC_SUBSCRIBE_EVENT:
    case VIDIOC_UNSUBSCRIBE_EVENT:
    case VIDIOC_DQEVENT:
      return EventIoctl(f->second, node, request, arg, fd);
    default:
      return -ENOTTY;
  }
}

int FakeUvcTree::EventIoctl(OpenFile& file, const FakeNode& node, unsigned long request, void* arg,
                            int fd) {
  if (!node.controlEvents) return -ENOTTY;
  if (request == VIDIOC_SUBSCRIBE_EVENT) {
    const auto* sub = static_cast<v4l2_event_subscription*>(arg);
    if (sub->type != V4L2_EVENT_CTRL || !node.controls.count(sub->id)) return -EINVAL;
    file.subscriptions[sub->id] = sub->flags;
    return 0;
  }
  if (request == VIDIOC_UNSUBSCRIBE_EVENT) {
    const auto* sub = static_cast<v4l2_event_subscription*>(arg);
    const auto drop = [&](uint32_t id) {
      std::erase_if(file.pending, [&](const v4l2_event& e) { return id == 0 || e.id == id; });
    };
    if (sub->type == V4L2_EVENT_ALL) {
      file.subscriptions.clear();
      drop(0);
    } else if (sub->type == V4L2_EVENT_CTRL) {
      file.subscriptions.erase(sub->id);
      drop(sub->id);
    }
    return 0;
  }
  if (file.pending.empty()) return -ENOENT;
  auto* event = static_cast<v4l2_event*>(arg);
  *event = file.pending.front();
  file.pending.pop_front();
  event->pending = static_cast<uint32_t>(file.pending.size());
  if (file.pending.empty()) {
    uint64_t count = 0;
    (void)!::read(fd, &count, sizeof count);  // no longer readable
  }
  return 0;
}

void FakeUvcTree::Announce(int writerFd, const FakeNode& node, const FakeControl& control,
                           uint32_t changes) {
  v4l2_event event{};
  event.type = V4L2_EVENT_CTRL;
  event.id = control.id;
  event.u.ctrl.changes = changes;
  event.u.ctrl.type = control.type;
  event.u.ctrl.value = control.value;
  event.u.ctrl.flags = Inactive(node, control) ? V4L2_CTRL_FLAG_INACTIVE : 0;
  if (control.readOnly) event.u.ctrl.flags |= V4L2_CTRL_FLAG_READ_ONLY;
  event.u.ctrl.minimum = control.min;
  event.u.ctrl.maximum = control.max;
  event.u.ctrl.step = control.step;
  event.u.ctrl.default_value = control.def;
  for (auto& [fd, file] : fds_) {
    if (&nodes_.at(file.node) != &node) continue;
    auto sub = file.subscriptions.find(control.id);
    if (sub == file.subscriptions.end()) continue;
    const bool feedback = (sub->second & V4L2_EVENT_SUB_FL_ALLOW_FEEDBACK) != 0;
    if (fd == writerFd && !feedback && !(changes & V4L2_EVENT_CTRL_CH_FLAGS)) continue;
    Queue(fd, file, event);
  }
}

void FakeUvcTree::Queue(int fd, OpenFile& file, const v4l2_event& event) {
  // One pending event per control, as in the kernel: a newer one merges into it.
  for (v4l2_event& queued : file.pending) {
    if (queued.id != event.id) continue;
    const uint32_t changes = queued.u.ctrl.changes | event.u.ctrl.changes;
    queued = event;
    queued.u.ctrl.changes = changes;
    return;
  }
  v4l2_event copy = event;
  copy.sequence = file.sequence++;
  file.pending.push_back(copy);
  const uint64_t one = 1;
  (void)!::write(fd, &one, sizeof one);
}

}  // namespace lumora::testing
