// A fake V4L2 device tree behind the V4l2Io seam that answers like the kernel's uvcvideo
// driver: ranges and steps (values clamped and rounded), menus with holes, EINVAL for unknown
// ids, EACCES for read-only controls and for manual controls while their auto control is on,
// ENODEV once unplugged, and control events: a write through one descriptor is announced to
// the others that subscribed to the control, and a switch of an automatic mode to every
// subscriber of the control it governs (writer included, as uvcvideo does). Each open is an
// eventfd that turns readable while events are pending. Device nodes and udev links are real
// files in a temporary folder. The picture: formats with frame sizes and intervals, the current
// format and frame time, and mmap streaming with memfd-backed buffers; as with videobuf2, the
// descriptor that claimed buffers owns the stream and every other one gets EBUSY. Extension
// units: a USB camera's sysfs entry (ids and a descriptor set declaring its units) and
// UVCIOC_CTRL_QUERY answered as uvcvideo does (ENOENT for an unknown unit or selector, EBADRQC
// for a request the control's GET_INFO does not allow, ENOBUFS for a size that is not the
// control's, EPIPE when the camera stalls).
#pragma once

#include <linux/videodev2.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "camera/v4l2/v4l2_io.h"

namespace lumora::testing {

struct FakeControl {
  uint32_t id = 0;
  uint32_t type = V4L2_CTRL_TYPE_INTEGER;
  std::string name;
  int32_t min = 0, max = 0, step = 1, def = 0, value = 0;
  bool readOnly = false;
  std::set<int32_t> menu;                    // valid menu indexes (menus may have holes)
  std::map<int32_t, std::string> menuNames;  // entries' names; "Item N" where none is given
  // The manual control is inactive while this auto control holds one of `autoOnValues`.
  uint32_t autoId = 0;
  std::set<int32_t> autoOnValues;
  int failErrno = 0;     // non-zero: every get and set fails with it (a stalled camera)
  int failSetErrno = 0;  // non-zero: every set fails with it
};

// A control at its default value.
FakeControl MakeControl(uint32_t id, uint32_t type, std::string name, int32_t min, int32_t max,
                        int32_t step, int32_t def);

// One control of an extension unit: its payloads as the camera answers GET_CUR, GET_MIN,
// GET_MAX, GET_RES and GET_DEF (all of the control's length; empty ones are zeros).
struct FakeXuControl {
  uint8_t selector = 0;
  uint16_t length = 1;
  uint8_t info = 0x03;  // GET_INFO: 1 get, 2 set
  std::vector<uint8_t> cur, min, max, res, def;
  int failErrno = 0;  // non-zero: every request fails with it
  int stallSets = 0;  // non-zero: SET_CUR fails with it (EPIPE: the camera stalled)
  // The camera stalls SET_CUR unless control `requiresSelector` of the same unit holds
  // `requiresValue` in its first byte (a mode that must be off first).
  uint8_t requiresSelector = 0;
  uint8_t requiresValue = 0;
};

struct FakeExtensionUnit {
  uint8_t id = 0;
  std::string guid;  // "49e40215-f434-47fe-b158-0e885023e51b"
  std::vector<FakeXuControl> controls;
  FakeXuControl* Control(uint8_t selector);
};

// A SET_CUR the fake took: unit, selector, payload.
struct FakeXuWrite {
  uint8_t unit = 0;
  uint8_t selector = 0;
  std::vector<uint8_t> payload;
};

struct FakeFrameSize {
  uint32_t width = 0, height = 0;
  std::vector<v4l2_fract> intervals;  // {numerator, denominator}: 1/30 is {1, 30}
};

struct FakeFormat {
  uint32_t pixelFormat = 0;
  bool compressed = false;
  std::vector<FakeFrameSize> sizes;
  int enumErrno = 0;  // non-zero: VIDIOC_ENUM_FMT of this index fails with it (a hole)
};

struct FakeNode {
  std::string card = "Fake UVC Camera";
  std::string driver = "uvcvideo";
  std::string bus = "usb-0000:00:14.0-1";
  uint32_t deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  std::map<uint32_t, FakeControl> controls;
  bool present = true;
  bool extendedControls = true;  // false: VIDIOC_G_EXT_CTRLS is unknown (ENOTTY), as on old drivers
  bool controlEvents = true;     // false: the event ioctls are unknown (ENOTTY)

  // The USB camera behind the node, as sysfs shows it (PublishUsbDescriptors); 0: none.
  uint16_t usbVendor = 0, usbProduct = 0;
  // The device's strings (sysfs "product", "manufacturer", the interface's "interface"); empty:
  // the device has none.
  std::string usbProductName, usbManufacturerName, usbInterfaceName;
  uint8_t videoControlInterface = 0;
  std::vector<FakeExtensionUnit> units;

  // The picture. Empty formats: a node without one.
  std::vector<FakeFormat> formats;
  uint32_t pixelFormat = 0, width = 0, height = 0;  // the current format
  v4l2_fract interval{1, 30};                       // the current frame time
  std::vector<uint8_t> frameBytes;  // each frame's contents; empty: 0x80 bytes of the format's size
  size_t shortBy = 0;               // frames arrive this many bytes short of their size
  int framePeriodMs = 2;            // a frame is ready this long after the previous one
  bool busyElsewhere = false;       // another program streams from the device
  // Streaming state.
  int ownerFd = -1;
  bool streaming = false;
  struct Buffer {
    int memfd = -1;
    uint8_t* mapping = nullptr;
    size_t length = 0;
  };
  std::vector<Buffer> buffers;
  std::deque<uint32_t> queued;
  std::chrono::steady_clock::time_point nextFrame;
  uint32_t sequence = 0;
  long framesDelivered = 0;
};

class FakeUvcTree : public v4l2::V4l2Io {
 public:
  FakeUvcTree();
  ~FakeUvcTree() override;

  // Adds /dev/videoN with an optional by-id link name ("" = none) and an optional by-path link.
  FakeNode& AddNode(int number, const std::string& byId, const std::string& byPath = "");
  FakeNode& Node(int number) { return nodes_.at(number); }
  void Unplug(int number);
  // The camera changed control `cid` of node `number` by itself and said so on its status
  // endpoint: every subscriber gets the event with `value`, and reads keep giving the driver's
  // old copy, as uvcvideo does.
  void CameraAnnounces(int number, uint32_t cid, int32_t value);

  v4l2::V4l2Paths Paths() const;

  // A webcam as uvcvideo presents a typical one: image controls, auto white balance,
  // exposure with the aperture-priority menu, focus, pan/tilt/zoom and power-line frequency.
  static void AddTypicalWebcamControls(FakeNode& node);
  // A metadata node (uvcvideo creates one beside each capture node).
  static void MakeMetadataNode(FakeNode& node);
  // A webcam's picture: YUYV at 640x480 (30 and 15 fps) and 1280x720 (10 fps), MJPG at 640x480
  // and 1280x720 (30 fps); YUYV 640x480 at 30 fps is current.
  static void AddTypicalWebcamFormats(FakeNode& node);
  // Writes node `number`'s sysfs entry from its usbVendor, usbProduct and units: the USB device
  // folder with idVendor, idProduct and a descriptor set (device, configuration, the
  // VideoControl interface with one extension unit descriptor per unit, and a VideoStreaming
  // interface whose format descriptor shares the extension units' subtype, as a real one does),
  // the interface folder and the node's "device" link to it.
  void PublishUsbDescriptors(int number);
  // The descriptor set PublishUsbDescriptors writes.
  static std::vector<uint8_t> UsbDescriptors(const FakeNode& node);

  int Open(const std::string& path) override;
  int Ioctl(int fd, unsigned long request, void* arg) override;
  void Close(int fd) override;
  void* Mmap(int fd, size_t length, off_t offset) override;
  void Munmap(void* address, size_t length) override;
  int Poll(pollfd* fds, nfds_t count, int timeoutMs) override;
  // Pending events make the descriptor readable (an eventfd), not priority-ready.
  capture::ControlEvents::Readiness EventReadiness() const override {
    return capture::ControlEvents::Readiness::Readable;
  }

  // Device calls made since the last reset (opens and ioctls), and the open descriptors.
  long ioctls = 0;
  long opens = 0;
  std::map<int, long> opensByNode;  // node number -> opens
  std::map<unsigned long, long> ioctlsByRequest;
  std::vector<std::pair<uint32_t, int32_t>> writes;  // every successful S_CTRL, in order
  std::vector<FakeXuWrite> xuWrites;                 // every SET_CUR taken, in order
  long xuQueries = 0;                                // UVCIOC_CTRL_QUERY calls
  int OpenDescriptors() const { return static_cast<int>(fds_.size()); }
  void ResetCounters();

 private:
  struct OpenFile {
    int node = 0;
    std::map<uint32_t, uint32_t> subscriptions;  // control id -> subscription flags
    std::deque<v4l2_event> pending;
    uint32_t sequence = 0;
  };

  int QueryCtrl(FakeNode& node, v4l2_queryctrl& q);
  int XuQuery(FakeNode& node, void* arg);
  int PictureIoctl(FakeNode& node, int fd, unsigned long request, void* arg);
  void FillFormat(const FakeNode& node, v4l2_pix_format& pix) const;
  void FreeBuffers(FakeNode& node);
  bool FrameReady(const FakeNode& node) const;
  bool Inactive(const FakeNode& node, const FakeControl& c) const;
  int EventIoctl(OpenFile& file, const FakeNode& node, unsigned long request, void* arg, int fd);
  // Announces a change of `control` to the subscribers of node `node` that should hear of it.
  void Announce(int writerFd, const FakeNode& node, const FakeControl& control, uint32_t changes);
  void Queue(int fd, OpenFile& file, const v4l2_event& event);

  std::string root_;
  std::map<int, FakeNode> nodes_;
  std::map<int, OpenFile> fds_;  // eventfd -> what was opened through it
  // A capture thread calls in while the test's thread does.
  mutable std::recursive_mutex mutex_;
};

}  // namespace lumora::testing
