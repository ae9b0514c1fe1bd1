#include "support/fake_uvc_device.h"

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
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
  std::lock_guard lock(mutex_);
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
  xuWrites.clear();
  xuQueries = 0;
}

FakeXuControl* FakeExtensionUnit::Control(uint8_t selector) {
  for (FakeXuControl& c : controls)
    if (c.selector == selector) return &c;
  return nullptr;
}

namespace {

int Hex(char c) {
  return c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The GUID's 16 bytes as a descriptor holds them: the first three fields little-endian.
std::vector<uint8_t> GuidDescriptorBytes(const std::string& text) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == '-') {
      ++i;
      continue;
    }
    b.push_back(static_cast<uint8_t>(Hex(text[i]) * 16 + Hex(text[i + 1])));
    i += 2;
  }
  std::reverse(b.begin(), b.begin() + 4);
  std::reverse(b.begin() + 4, b.begin() + 6);
  std::reverse(b.begin() + 6, b.begin() + 8);
  return b;
}

void Append(std::vector<uint8_t>& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
}

}  // namespace

std::vector<uint8_t> FakeUvcTree::UsbDescriptors(const FakeNode& node) {
  std::vector<uint8_t> d;
  const uint8_t vc = node.videoControlInterface;
  // Device descriptor: USB 2.0, a composite device with interface associations.
  Append(d, {18, 0x01, 0x00, 0x02, 0xEF, 0x02, 0x01, 64, node.usbVendor & 0xFF, node.usbVendor >> 8,
             node.usbProduct & 0xFF, node.usbProduct >> 8, 0x00, 0x01, 1, 2, 3, 1});
  const size_t config = d.size();
  Append(d, {9, 0x02, 0, 0, 2, 1, 0, 0x80, 250});       // total length filled in below
  Append(d, {8, 0x0B, vc, 2, 0x0E, 0x03, 0x00, 0});     // interface association
  Append(d, {9, 0x04, vc, 0, 1, 0x0E, 0x01, 0x00, 0});  // VideoControl
  Append(d, {13, 0x24, 0x01, 0x00, 0x01, 0, 0, 0x80, 0x8D, 0x5B, 0x00, 1, vc + 1});  // header
  Append(d, {18, 0x24, 0x02, 1, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0x0A, 0x0A, 0x00});
  for (const FakeExtensionUnit& unit : node.units) {
    // bLength, CS_INTERFACE, EXTENSION_UNIT, bUnitID, GUID, bNumControls, one input pin, its
    // source, two bytes of control bits, iExtension.
    Append(d, {27, 0x24, 0x06, unit.id});
    const std::vector<uint8_t> guid = GuidDescriptorBytes(unit.guid);
    d.insert(d.end(), guid.begin(), guid.end());
    Append(d, {static_cast<int>(unit.controls.size()), 1, 1, 2, 0xFF, 0xFF, 0});
  }
  Append(d, {7, 0x05, 0x83, 0x03, 16, 0, 8});               // status interrupt endpoint
  Append(d, {9, 0x04, vc + 1, 0, 0, 0x0E, 0x02, 0x00, 0});  // VideoStreaming
  // An MJPEG format descriptor (subtype 6 in a streaming interface) long enough to be taken for
  // an extension unit, holding a known GUID, with 9 where a unit id would be.
  if (!node.units.empty()) {
    Append(d, {27, 0x24, 0x06, 9});
    const std::vector<uint8_t> guid = GuidDescriptorBytes(node.units.front().guid);
    d.insert(d.end(), guid.begin(), guid.end());
    Append(d, {0, 0, 0, 0, 0, 0, 0});
  }
  const size_t total = d.size() - config;
  d[config + 2] = static_cast<uint8_t>(total & 0xFF);
  d[config + 3] = static_cast<uint8_t>(total >> 8);
  return d;
}

void FakeUvcTree::PublishUsbDescriptors(int number) {
  const FakeNode& node = nodes_.at(number);
  const std::string usb = root_ + "/sys/devices/usb1/1-" + std::to_string(number + 1);
  char interfaceName[32];
  std::snprintf(interfaceName, sizeof interfaceName, "1-%d:1.%d", number + 1,
                node.videoControlInterface);
  fs::create_directories(usb + "/" + interfaceName);
  char id[8];
  std::snprintf(id, sizeof id, "%04x", node.usbVendor);
  std::ofstream(usb + "/idVendor") << id << "\n";
  std::snprintf(id, sizeof id, "%04x", node.usbProduct);
  std::ofstream(usb + "/idProduct") << id << "\n";
  std::snprintf(id, sizeof id, "%02x", node.videoControlInterface);
  std::ofstream(usb + "/" + interfaceName + "/bInterfaceNumber") << id << "\n";
  const std::pair<std::string, const std::string*> strings[] = {
      {usb + "/product", &node.usbProductName},
      {usb + "/manufacturer", &node.usbManufacturerName},
      {usb + "/" + interfaceName + "/interface", &node.usbInterfaceName}};
  for (const auto& [file, text] : strings) {
    std::error_code gone;
    fs::remove(file, gone);
    if (!text->empty()) std::ofstream(file) << *text << "\n";
  }
  const std::vector<uint8_t> d = UsbDescriptors(node);
  std::ofstream(usb + "/descriptors", std::ios::binary)
      .write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
  const std::string entry = root_ + "/sys/class/video4linux/video" + std::to_string(number);
  fs::create_directories(entry);
  std::error_code ec;
  fs::remove(entry + "/device", ec);
  fs::create_symlink(usb + "/" + interfaceName, entry + "/device");
}

int FakeUvcTree::XuQuery(FakeNode& node, void* arg) {
  ++xuQueries;
  auto* q = static_cast<uvc_xu_control_query*>(arg);
  FakeExtensionUnit* unit = nullptr;
  for (FakeExtensionUnit& u : node.units)
    if (u.id == q->unit) unit = &u;
  FakeXuControl* c = unit ? unit->Control(q->selector) : nullptr;
  if (!c) return -ENOENT;
  if (c->failErrno) return -c->failErrno;
  const auto fill = [&](const std::vector<uint8_t>& from) {
    if (q->size != c->length) return -ENOBUFS;
    if (!(c->info & 0x01)) return -EBADRQC;
    for (uint16_t i = 0; i < q->size; ++i) q->data[i] = i < from.size() ? from[i] : 0;
    return 0;
  };
  switch (q->query) {
    case UVC_GET_LEN:
      if (q->size != 2) return -ENOBUFS;
      q->data[0] = static_cast<uint8_t>(c->length & 0xFF);
      q->data[1] = static_cast<uint8_t>(c->length >> 8);
      return 0;
    case UVC_GET_INFO:
      if (q->size != 1) return -ENOBUFS;
      q->data[0] = c->info;
      return 0;
    case UVC_GET_CUR:
      return fill(c->cur);
    case UVC_GET_MIN:
      return fill(c->min);
    case UVC_GET_MAX:
      return fill(c->max);
    case UVC_GET_RES:
      return fill(c->res);
    case UVC_GET_DEF:
      return fill(c->def);
    case UVC_SET_CUR: {
      if (q->size != c->length) return -ENOBUFS;
      if (!(c->info & 0x02)) return -EBADRQC;
      if (c->stallSets) return -c->stallSets;
      if (c->requiresSelector) {
        const FakeXuControl* other = unit->Control(c->requiresSelector);
        if (other && (other->cur.empty() ? 0 : other->cur[0]) != c->requiresValue) return -EPIPE;
      }
      c->cur.assign(q->data, q->data + q->size);
      xuWrites.push_back({q->unit, q->selector, c->cur});
      return 0;
    }
    default:
      return -EINVAL;
  }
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
  std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
  auto f = fds_.find(fd);
  if (f == fds_.end()) return;
  FakeNode& node = nodes_.at(f->second.node);
  if (node.ownerFd == fd) FreeBuffers(node);  // closing gives the stream back
  fds_.erase(f);
  ::close(fd);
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
  std::lock_guard lock(mutex_);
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
      const auto named = it->second.menuNames.find(static_cast<int32_t>(m->index));
      if (named != it->second.menuNames.end())
        std::strncpy(reinterpret_cast<char*>(m->name), named->second.c_str(), sizeof m->name - 1);
      else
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
    case UVCIOC_CTRL_QUERY:
      return XuQuery(node, arg);
    default:
      return PictureIoctl(node, fd, request, arg);
  }
}

void FakeUvcTree::AddTypicalWebcamFormats(FakeNode& node) {
  const v4l2_fract fps30{1, 30}, fps15{1, 15}, fps10{1, 10};
  node.formats = {
      {V4L2_PIX_FMT_YUYV, false, {{640, 480, {fps30, fps15}}, {1280, 720, {fps10}}}, 0},
      {V4L2_PIX_FMT_MJPEG, true, {{640, 480, {fps30}}, {1280, 720, {fps30}}}, 0},
  };
  node.pixelFormat = V4L2_PIX_FMT_YUYV;
  node.width = 640;
  node.height = 480;
  node.interval = fps30;
}

void FakeUvcTree::FillFormat(const FakeNode& node, v4l2_pix_format& pix) const {
  pix = v4l2_pix_format{};
  pix.pixelformat = node.pixelFormat;
  pix.width = node.width;
  pix.height = node.height;
  pix.field = V4L2_FIELD_NONE;
  const bool yuyv = node.pixelFormat == V4L2_PIX_FMT_YUYV;
  pix.bytesperline = yuyv ? node.width * 2 : 0;
  pix.sizeimage = yuyv ? node.width * node.height * 2
                       : std::max<uint32_t>(node.width * node.height * 2,
                                            static_cast<uint32_t>(node.frameBytes.size()));
}

void FakeUvcTree::FreeBuffers(FakeNode& node) {
  for (FakeNode::Buffer& b : node.buffers) {
    if (b.mapping) ::munmap(b.mapping, b.length);
    if (b.memfd >= 0) ::close(b.memfd);
  }
  node.buffers.clear();
  node.queued.clear();
  node.streaming = false;
  node.ownerFd = -1;
}

bool FakeUvcTree::FrameReady(const FakeNode& node) const {
  return node.streaming && !node.queued.empty() &&
         std::chrono::steady_clock::now() >= node.nextFrame;
}

int FakeUvcTree::PictureIoctl(FakeNode& node, int fd, unsigned long request, void* arg) {
  const bool owner = node.ownerFd == fd;
  switch (request) {
    case VIDIOC_ENUM_FMT: {
      auto* d = static_cast<v4l2_fmtdesc*>(arg);
      if (d->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || d->index >= node.formats.size()) return -EINVAL;
      const FakeFormat& f = node.formats[d->index];
      if (f.enumErrno) return -f.enumErrno;
      const uint32_t index = d->index;
      *d = v4l2_fmtdesc{};
      d->index = index;
      d->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      d->pixelformat = f.pixelFormat;
      d->flags = f.compressed ? V4L2_FMT_FLAG_COMPRESSED : 0;
      return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
      auto* fs = static_cast<v4l2_frmsizeenum*>(arg);
      for (const FakeFormat& f : node.formats) {
        if (f.pixelFormat != fs->pixel_format) continue;
        if (fs->index >= f.sizes.size()) return -EINVAL;
        fs->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        fs->discrete.width = f.sizes[fs->index].width;
        fs->discrete.height = f.sizes[fs->index].height;
        return 0;
      }
      return -EINVAL;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
      auto* fi = static_cast<v4l2_frmivalenum*>(arg);
      for (const FakeFormat& f : node.formats) {
        if (f.pixelFormat != fi->pixel_format) continue;
        for (const FakeFrameSize& size : f.sizes) {
          if (size.width != fi->width || size.height != fi->height) continue;
          if (fi->index >= size.intervals.size()) return -EINVAL;
          fi->type = V4L2_FRMIVAL_TYPE_DISCRETE;
          fi->discrete = size.intervals[fi->index];
          return 0;
        }
      }
      return -EINVAL;
    }
    case VIDIOC_G_FMT: {
      auto* fmt = static_cast<v4l2_format*>(arg);
      if (fmt->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || node.formats.empty()) return -EINVAL;
      FillFormat(node, fmt->fmt.pix);
      return 0;
    }
    case VIDIOC_S_FMT: {
      auto* fmt = static_cast<v4l2_format*>(arg);
      if (fmt->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || node.formats.empty()) return -EINVAL;
      if (node.busyElsewhere || node.ownerFd >= 0) return -EBUSY;
      // Like a driver: an unknown format becomes the first one, an unknown size its first size.
      const FakeFormat* chosen = &node.formats.front();
      for (const FakeFormat& f : node.formats)
        if (f.pixelFormat == fmt->fmt.pix.pixelformat) chosen = &f;
      node.pixelFormat = chosen->pixelFormat;
      if (!chosen->sizes.empty()) {
        const FakeFrameSize* size = &chosen->sizes.front();
        for (const FakeFrameSize& s : chosen->sizes)
          if (s.width == fmt->fmt.pix.width && s.height == fmt->fmt.pix.height) size = &s;
        node.width = size->width;
        node.height = size->height;
      }
      FillFormat(node, fmt->fmt.pix);
      return 0;
    }
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
      auto* parm = static_cast<v4l2_streamparm*>(arg);
      if (parm->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || node.formats.empty()) return -EINVAL;
      if (request == VIDIOC_S_PARM) {
        if (node.busyElsewhere || (node.ownerFd >= 0 && node.streaming)) return -EBUSY;
        node.interval = parm->parm.capture.timeperframe;
      }
      parm->parm.capture = v4l2_captureparm{};
      parm->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
      parm->parm.capture.timeperframe = node.interval;
      return 0;
    }
    case VIDIOC_REQBUFS: {
      auto* req = static_cast<v4l2_requestbuffers*>(arg);
      if (req->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || req->memory != V4L2_MEMORY_MMAP ||
          node.formats.empty())
        return -EINVAL;
      if (node.busyElsewhere || (node.ownerFd >= 0 && !owner)) return -EBUSY;
      if (node.streaming) return -EBUSY;
      FreeBuffers(node);
      if (req->count == 0) return 0;
      v4l2_pix_format pix;
      FillFormat(node, pix);
      req->count = std::min<uint32_t>(req->count, 8);
      for (uint32_t i = 0; i < req->count; ++i) {
        FakeNode::Buffer b;
        b.length = pix.sizeimage;
        b.memfd = ::memfd_create("fake-uvc-buffer", MFD_CLOEXEC);
        if (b.memfd < 0 || ::ftruncate(b.memfd, static_cast<off_t>(b.length)) != 0) return -ENOMEM;
        void* map = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, b.memfd, 0);
        if (map == MAP_FAILED) return -ENOMEM;
        b.mapping = static_cast<uint8_t*>(map);
        node.buffers.push_back(b);
      }
      node.ownerFd = fd;
      return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF: {
      auto* buf = static_cast<v4l2_buffer*>(arg);
      if (!owner) return node.ownerFd >= 0 ? -EBUSY : -EINVAL;
      if (buf->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buf->memory != V4L2_MEMORY_MMAP)
        return -EINVAL;
      if (request == VIDIOC_DQBUF) {
        if (!FrameReady(node)) return node.streaming ? -EAGAIN : -EINVAL;
        const uint32_t index = node.queued.front();
        node.queued.pop_front();
        FakeNode::Buffer& b = node.buffers[index];
        size_t size = b.length;
        if (!node.frameBytes.empty()) {
          size = std::min(b.length, node.frameBytes.size());
          std::memcpy(b.mapping, node.frameBytes.data(), size);
        } else {
          std::memset(b.mapping, 0x80, b.length);
        }
        size -= std::min(size, node.shortBy);
        *buf = v4l2_buffer{};
        buf->index = index;
        buf->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf->memory = V4L2_MEMORY_MMAP;
        buf->bytesused = static_cast<uint32_t>(size);
        buf->length = static_cast<uint32_t>(b.length);
        buf->m.offset = index << 16;
        buf->sequence = node.sequence++;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        buf->timestamp.tv_sec = us / 1000000;
        buf->timestamp.tv_usec = us % 1000000;
        node.nextFrame =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(node.framePeriodMs);
        ++node.framesDelivered;
        return 0;
      }
      if (buf->index >= node.buffers.size()) return -EINVAL;
      if (request == VIDIOC_QUERYBUF) {
        buf->length = static_cast<uint32_t>(node.buffers[buf->index].length);
        buf->m.offset = buf->index << 16;
        return 0;
      }
      if (std::find(node.queued.begin(), node.queued.end(), buf->index) != node.queued.end())
        return -EINVAL;  // already queued
      node.queued.push_back(buf->index);
      return 0;
    }
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF: {
      if (*static_cast<int*>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE) return -EINVAL;
      if (!owner) return node.ownerFd >= 0 || node.busyElsewhere ? -EBUSY : -EINVAL;
      if (request == VIDIOC_STREAMON) {
        node.streaming = true;
        node.nextFrame = std::chrono::steady_clock::now();
      } else {
        node.streaming = false;
        node.queued.clear();
      }
      return 0;
    }
    default:
      return -ENOTTY;
  }
}

void* FakeUvcTree::Mmap(int fd, size_t length, off_t offset) {
  std::lock_guard lock(mutex_);
  auto f = fds_.find(fd);
  if (f == fds_.end()) return nullptr;
  FakeNode& node = nodes_.at(f->second.node);
  const size_t index = static_cast<size_t>(offset) >> 16;
  if (node.ownerFd != fd || index >= node.buffers.size() || length > node.buffers[index].length)
    return nullptr;
  void* p =
      ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, node.buffers[index].memfd, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void FakeUvcTree::Munmap(void* address, size_t length) {
  ::munmap(address, length);
}

int FakeUvcTree::Poll(pollfd* fds, nfds_t count, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<pollfd> real;
  for (;;) {
    int ready = 0;
    real.clear();
    {
      std::lock_guard lock(mutex_);
      for (nfds_t i = 0; i < count; ++i) {
        fds[i].revents = 0;
        auto f = fds_.find(fds[i].fd);
        if (f == fds_.end()) {
          real.push_back(fds[i]);
          continue;
        }
        const FakeNode& node = nodes_.at(f->second.node);
        if (!node.present)
          fds[i].revents = POLLERR | POLLHUP;
        else if ((fds[i].events & POLLIN) && FrameReady(node))
          fds[i].revents = POLLIN;
        if (fds[i].revents) ++ready;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    // Ordinary descriptors (a wake-up) are waited on for a slice; fake ones are looked at again.
    const int slice =
        ready > 0 || now >= deadline
            ? 0
            : static_cast<int>(std::min<long long>(
                  1,
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()));
    if (!real.empty()) {
      const int r = ::poll(real.data(), real.size(), slice);
      if (r > 0) {
        size_t next = 0;
        for (nfds_t i = 0; i < count && next < real.size(); ++i) {
          if (real[next].fd != fds[i].fd) continue;
          fds[i].revents = real[next++].revents;
          if (fds[i].revents) ++ready;
        }
      }
    } else if (slice > 0) {
      ::usleep(static_cast<useconds_t>(slice) * 1000);
    }
    if (ready > 0 || std::chrono::steady_clock::now() >= deadline) return ready;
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

void FakeUvcTree::CameraAnnounces(int number, uint32_t cid, int32_t value) {
  std::lock_guard lock(mutex_);
  const FakeNode& node = nodes_.at(number);
  FakeControl announced = node.controls.at(cid);
  announced.value = value;  // in the event only: reads keep the driver's old copy
  Announce(-1, node, announced, V4L2_EVENT_CTRL_CH_VALUE);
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
