/*
 * Lists the video-capture nodes under the device directory as monikers and binds a chosen one to a
 * capture filter. Listing opens each node, asks its capabilities, and gathers names and a stable
 * path into a NodeInfo, which then travels with the still open descriptor into a moniker. Binding
 * hands that descriptor on to a V4l2Device, or opens the node again when the kept one is spent or
 * dead. At any moment one owner holds the descriptor: the listing, then the moniker, then the
 * device, and whoever holds it last closes it. The V4l2Io reference is shared by all of them and
 * is not owned.
 */
#include "camera/v4l2/v4l2_capture_system.h"

#include <dirent.h>
#include <limits.h>
#include <linux/videodev2.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "camera/v4l2/driver_text.h"
#include "camera/v4l2/uvc_descriptors.h"
#include "camera/v4l2/v4l2_device.h"
#include "camera/v4l2/v4l2_errors.h"

namespace lumora::v4l2 {
namespace {

using capture::HRESULT;
namespace hr = capture::hr;

// Sorted, because readdir gives no fixed order and LinkTo takes the first match: the same links
// must yield the same device path each time. A directory that cannot be opened gives an empty
// list, just like an empty one.
std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// "video12" -> 12; -1 for anything else.
int NodeNumber(const std::string& name) {
  if (name.rfind("video", 0) != 0 || name.size() == 5) return -1;
  int n = 0;
  for (size_t i = 5; i < name.size(); ++i) {
    // The bound is tested before the next digit is added, so n never exceeds 1000009 and the int
    // cannot overflow.
    if (name[i] < '0' || name[i] > '9' || n > 100000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::string Basename(const std::string& p) {
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The first udev link in `dir` that points at the node `nodeName`.
std::string LinkTo(const std::string& dir, const std::string& nodeName) {
  for (const std::string& link : ListDir(dir)) {
    char target[PATH_MAX];
    // readlink does not terminate what it writes, so one byte of the buffer is held back for the
    // zero added below.
    const ssize_t n = ::readlink((dir + "/" + link).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (Basename(target) == nodeName) return dir + "/" + link;
  }
  return {};
}

// Empty when the path does not resolve, which leaves the device path unset.
std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  return ::realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

struct NodeInfo {
  std::string node;  // path passed to open
  std::string name;  // "video0"
  std::string sysClassDir;
  std::string friendlyName;
  std::string driverName;  // the driver's name where friendlyName is the device's whole one
  std::string description;
  std::string devicePath;
};

class V4l2Bag final : public capture::PropertyBag {
 public:
  explicit V4l2Bag(const NodeInfo& info) : info_(info) {}
  // A field that is empty is reported like an unknown name, so a caller never receives an empty
  // string as a success. That is how a missing driverName says that friendlyName is already the
  // driver's own.
  HRESULT Read(const std::string& name, std::string& value) override {
    const std::string* field = name == capture::kFriendlyName  ? &info_.friendlyName
                               : name == capture::kDescription ? &info_.description
                               : name == capture::kDevicePath  ? &info_.devicePath
                               : name == capture::kDriverName  ? &info_.driverName
                                                               : nullptr;
    if (!field || field->empty()) return hr::kPropIdUnsupported;
    value = *field;
    return hr::kOk;
  }

 private:
  NodeInfo info_;
};

// Keeps the descriptor that enumeration opened, so that binding right after the listing opens
// the node only once; the descriptor is closed with the moniker when no bind takes it.
class V4l2Moniker final : public capture::Moniker {
 public:
  // Takes ownership of `openFd`.
  V4l2Moniker(V4l2Io& io, NodeInfo info, int openFd)
      : io_(io), info_(std::move(info)), keptFd_(openFd) {}
  ~V4l2Moniker() override {
    if (keptFd_ >= 0) io_.Close(keptFd_);
  }
  V4l2Moniker(const V4l2Moniker&) = delete;
  V4l2Moniker& operator=(const V4l2Moniker&) = delete;

  HRESULT BindToStorage(std::shared_ptr<capture::PropertyBag>& bag) override {
    bag = std::make_shared<V4l2Bag>(info_);
    return hr::kOk;
  }
  HRESULT BindToObject(std::shared_ptr<capture::CaptureFilter>& filter) override {
    // The descriptor is given up before anything else happens, so neither the destructor nor a
    // second bind can use it again. A second bind opens the node afresh and gets a device of its
    // own.
    int fd = std::exchange(keptFd_, -1);
    if (fd >= 0 && !StillThere(fd)) {
      io_.Close(fd);  // unplugged since the listing: the node may hold another device now
      fd = -1;
    }
    if (fd < 0) fd = io_.Open(info_.node);
    if (fd < 0) return ResultFromErrno(fd);
    // From here the V4l2Device owns fd and closes it.
    filter = MakeV4l2Filter(std::make_shared<V4l2Device>(io_, fd), info_.sysClassDir, info_.name);
    return hr::kOk;
  }

 private:
  // Any failure of this query counts as gone; the cost is just a fresh open.
  bool StillThere(int fd) {
    v4l2_capability cap{};
    return io_.Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
  }

  V4l2Io& io_;
  NodeInfo info_;
  int keptFd_;
};

class V4l2CaptureSystem final : public capture::CaptureSystem {
 public:
  V4l2CaptureSystem(V4l2Io& io, V4l2Paths paths) : io_(io), paths_(std::move(paths)) {}

  HRESULT CreateClassEnumerator(std::vector<std::shared_ptr<capture::Moniker>>& out) override {
    out.clear();
    std::vector<std::pair<int, std::string>> nodes;
    for (const std::string& name : ListDir(paths_.DevDir)) {
      const int n = NodeNumber(name);
      if (n >= 0) nodes.emplace_back(n, name);
    }
    // ListDir sorts as text, which puts video10 before video2; ordering by number puts video2
    // first.
    std::sort(nodes.begin(), nodes.end());
    for (const auto& [number, name] : nodes) {
      NodeInfo info;
      const int fd = Describe(name, info);
      if (fd >= 0) out.push_back(std::make_shared<V4l2Moniker>(io_, std::move(info), fd));
    }
    // An empty list is kFalse rather than an error.
    return out.empty() ? hr::kFalse : hr::kOk;
  }

  HRESULT CreateEnumeratorFor(const std::string& devicePath,
                              std::vector<std::shared_ptr<capture::Moniker>>& out) override {
    out.clear();
    // A by-id or by-path link leads straight to its node; anything else (a sysfs path, a link
    // that is gone or leads elsewhere now) takes the whole list.
    if (devicePath.rfind(paths_.DevDir + "/v4l/", 0) == 0) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(devicePath.c_str(), target, sizeof target - 1);
      if (n > 0) {
        target[n] = '\0';
        const std::string name = Basename(target);
        NodeInfo info;
        const int fd = NodeNumber(name) >= 0 ? Describe(name, info) : -1;
        // The node must still be listed under the very path that was asked for; otherwise its
        // descriptor is closed below and the whole list is built instead.
        if (fd >= 0 && info.devicePath == devicePath) {
          out.push_back(std::make_shared<V4l2Moniker>(io_, std::move(info), fd));
          return hr::kOk;
        }
        if (fd >= 0) io_.Close(fd);
      }
    }
    return CreateClassEnumerator(out);
  }

  std::string BackendName() const override { return "v4l2"; }

 private:
  // Fills the identity of a video-capture node and returns its open descriptor; -1 for other
  // nodes (metadata, output, radio) and for nodes that cannot be opened.
  int Describe(const std::string& name, NodeInfo& info) {
    info.node = paths_.DevDir + "/" + name;
    info.name = name;
    info.sysClassDir = paths_.SysClassDir;
    const int fd = io_.Open(info.node);
    if (fd < 0) return -1;
    v4l2_capability cap{};
    const int r = io_.Ioctl(fd, VIDIOC_QUERYCAP, &cap);
    // `capabilities` covers the whole physical device, `device_caps` just this node. A UVC
    // camera's metadata node reports video capture in the first but not in the second, so testing
    // the first alone would list it as a camera.
    const uint32_t caps =
        (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (r != 0 || !(caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))) {
      io_.Close(fd);
      return -1;
    }
    info.friendlyName = FieldText(cap.card);
    // The comparison gets the raw bytes of the card name, while the name shown is the text form
    // made above.
    const std::string whole =
        WholeUsbName(ReadUsbStrings(paths_.SysClassDir, name), FieldBytes(cap.card));
    // The whole name becomes the friendly one and the driver's shorter name moves to driverName in
    // the same step. When there is no longer name, driverName stays empty.
    if (!whole.empty() && whole != info.friendlyName)
      info.driverName = std::exchange(info.friendlyName, whole);
    info.description = FieldText(cap.driver) + " " + FieldText(cap.bus_info);
    // Tried from the most lasting to the least: a by-id link follows the device, a by-path link
    // follows the port, and the resolved sysfs path serves where udev made no link.
    info.devicePath = LinkTo(paths_.DevDir + "/v4l/by-id", name);
    if (info.devicePath.empty()) info.devicePath = LinkTo(paths_.DevDir + "/v4l/by-path", name);
    if (info.devicePath.empty())
      info.devicePath = RealPath(paths_.SysClassDir + "/" + name + "/device");
    return fd;
  }

  V4l2Io& io_;
  V4l2Paths paths_;
};

}  // namespace

// Nothing is opened or scanned here; that happens on each enumeration.
std::shared_ptr<capture::CaptureSystem> OpenV4l2CaptureSystem(V4l2Io& io, V4l2Paths paths) {
  return std::make_shared<V4l2CaptureSystem>(io, std::move(paths));
}

}  // namespace lumora::v4l2
