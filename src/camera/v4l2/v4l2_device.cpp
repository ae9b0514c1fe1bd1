/*
 * Turns property reads and writes in user units into V4L2 control requests on one open descriptor,
 * and wraps them in the capture interfaces a filter hands out. A request goes through MappingFor
 * to a control id, through Find for the driver's description of that control, and then to a plain
 * or paired read or a write. Pending control events are drained before each value read, so that an
 * announced value can correct a stale one. Get remembers its result in lastRead_ for the next Set,
 * which uses it to skip needless transfers; the other public operations on controls clear it. The
 * filter and its interfaces share the device, and the descriptor closes with the last of them.
 */
#include "camera/v4l2/v4l2_device.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <utility>

#include "camera/v4l2/driver_text.h"
#include "camera/v4l2/v4l2_control_events.h"
#include "camera/v4l2/v4l2_errors.h"
#include "camera/v4l2/v4l2_extension_units.h"
#include "camera/v4l2/v4l2_stream.h"

namespace lumora::v4l2 {

using capture::HRESULT;
namespace hr = capture::hr;

// Takes ownership of `fd`.
V4l2Device::V4l2Device(V4l2Io& io, int fd) : io_(io), fd_(fd) {}

V4l2Device::~V4l2Device() {
  events_.reset();  // unsubscribes on the descriptor, which must still be ours
  if (fd_ >= 0) io_.Close(fd_);
}

// Once set, gone_ stays set: an unplugged device does not come back on this descriptor.
int V4l2Device::Ioctl(unsigned long request, void* arg) {
  const int r = io_.Ioctl(fd_, request, arg);
  if (r == -ENODEV) gone_ = true;
  return r;
}

// Returns 0 with `out` null when the control does not exist or is disabled, and -errno when the
// driver could not answer. Both found and absent controls are remembered, so each id costs one
// successful query per binding; a failure such as -ENODEV or -EIO is not remembered and the next
// call asks again. The remembered flags are those of the first query.
int V4l2Device::Find(uint32_t cid, const v4l2_queryctrl*& out) {
  auto it = queries_.find(cid);
  if (it == queries_.end()) {
    v4l2_queryctrl q{};
    q.id = cid;
    const int r = Ioctl(VIDIOC_QUERYCTRL, &q);
    if (r != 0 && r != -EINVAL) {
      out = nullptr;
      return r;
    }
    std::optional<v4l2_queryctrl> known;
    if (r == 0 && q.id == cid && !(q.flags & V4L2_CTRL_FLAG_DISABLED)) known = q;
    it = queries_.emplace(cid, known).first;
  }
  out = it->second ? &*it->second : nullptr;
  return 0;
}

// Menus may have holes, so an index inside minimum..maximum still has to be asked for. Yes and no
// answers are both kept, since each question is a driver request.
bool V4l2Device::MenuHas(uint32_t cid, int32_t index) {
  const auto key = std::make_pair(cid, index);
  if (auto it = menus_.find(key); it != menus_.end()) return it->second;
  const v4l2_queryctrl* q = Query(cid);
  if (!q || index < q->minimum || index > q->maximum) return false;
  v4l2_querymenu m{};
  m.id = cid;
  m.index = static_cast<uint32_t>(index);
  const int r = Ioctl(VIDIOC_QUERYMENU, &m);
  if (r != 0 && r != -EINVAL) return false;  // no answer now: ask again next time
  return menus_[key] = (r == 0);
}

// Subscribes on first use and tries just once, so a driver without events is not asked before
// every read. The queue object stays in events_ even when the subscription failed; callers get
// null then.
ControlEventQueue* V4l2Device::Events() {
  if (!eventsAsked_) {
    eventsAsked_ = true;
    std::set<uint32_t> controls, governed;
    for (const capture::ControlFamily family :
         {capture::ControlFamily::VideoProcAmp, capture::ControlFamily::CameraControl}) {
      // Walks the property numbers 0 to 31 of each family; numbers without a counterpart map to
      // control id 0 and are passed over.
      for (int32_t property = 0; property < 32; ++property) {
        const ControlMapping m = MappingFor(family, property);
        if (m.Cid == 0 || !HasControl(m.Cid)) continue;
        controls.insert(m.Cid);
        if (m.AutoCid != 0 && HasControl(m.AutoCid)) {
          controls.insert(m.AutoCid);
          // The value control is the governed one, not its switch: the queue disregards flag
          // changes on it, which merely echo the switch of the mode.
          governed.insert(m.Cid);
        }
      }
    }
    events_ = std::make_unique<ControlEventQueue>(io_, fd_, controls, std::move(governed));
  }
  return events_->Subscribed() ? events_.get() : nullptr;
}

int V4l2Device::DrainEvents() {
  ControlEventQueue* queue = Events();
  const int r = queue ? queue->Drain() : 0;
  // The queue talks to V4l2Io directly and not through Ioctl, so an unplug it meets has to be
  // recorded here.
  if (r == -ENODEV) gone_ = true;
  return r;
}

int V4l2Device::GetCtrl(uint32_t cid, int32_t& value) {
  // Draining comes first so that an announcement already waiting can correct this very read. Its
  // result is not needed, as the read that follows reports its own error.
  DrainEvents();
  v4l2_control c{};
  c.id = cid;
  const int r = Ioctl(VIDIOC_G_CTRL, &c);
  if (r == 0) value = Corrected(cid, c.value);
  return r;
}

// `read` is what the driver just answered for `cid`; the result is that value or the one the
// driver announced since.
int32_t V4l2Device::Corrected(uint32_t cid, int32_t read) {
  if (!events_) return read;
  // A volatile control is read from the camera itself each time: the read is the news.
  const v4l2_queryctrl* q = Query(cid);
  if (q && (q->flags & V4L2_CTRL_FLAG_VOLATILE)) return read;
  return events_->Corrected(cid, read);
}

int V4l2Device::GetCtrlPair(uint32_t first, uint32_t second, int32_t& firstValue,
                            int32_t& secondValue) {
  // One transfer for a control and its automatic mode; drivers without extended controls get
  // two plain reads.
  if (extendedReads_) {
    v4l2_ext_control c[2]{};
    c[0].id = first;
    c[1].id = second;
    v4l2_ext_controls ext{};
    ext.which = V4L2_CTRL_WHICH_CUR_VAL;
    ext.count = 2;
    ext.controls = c;
    DrainEvents();
    // Both values come from one request, so value and mode belong to the same moment.
    const int r = Ioctl(VIDIOC_G_EXT_CTRLS, &ext);
    if (r == 0) {
      firstValue = Corrected(first, c[0].value);
      secondValue = Corrected(second, c[1].value);
      return 0;
    }
    // Just these two errors mean that the paired request is not accepted. Others, such as -ENODEV,
    // are returned at once, since a fallback would hide them and cost two more requests.
    if (r != -ENOTTY && r != -EINVAL) return r;
    // Holds for the rest of the binding and for all pairs, not just this one.
    extendedReads_ = false;
  }
  if (int r = GetCtrl(first, firstValue); r != 0) return r;
  return GetCtrl(second, secondValue);
}

int V4l2Device::SetCtrl(uint32_t cid, int32_t value) {
  v4l2_control c{};
  c.id = cid;
  c.value = value;
  const int r = Ioctl(VIDIOC_S_CTRL, &c);
  // After a successful write the driver's copy is current. An older announcement left in place
  // would override the value just written on the next read.
  if (r == 0 && events_) events_->Written(cid);
  return r;
}

// The value to write to the automatic control to turn it on or off; empty when there is no such
// control or its menu lacks a fitting entry. For exposure, on is 3 (aperture priority) where
// offered, otherwise 0 (auto), and off is 1 (manual).
std::optional<int32_t> V4l2Device::AutoValue(const ControlMapping& m, bool on) {
  if (m.Auto == AutoKind::None || !Query(m.AutoCid)) return std::nullopt;
  if (m.Auto == AutoKind::Boolean) return on ? 1 : 0;
  // Exposure: cameras offer aperture priority (most UVC cameras) or full auto.
  if (!on)
    return MenuHas(m.AutoCid, V4L2_EXPOSURE_MANUAL) ? std::optional<int32_t>(V4L2_EXPOSURE_MANUAL)
                                                    : std::nullopt;
  if (MenuHas(m.AutoCid, V4L2_EXPOSURE_APERTURE_PRIORITY)) return V4L2_EXPOSURE_APERTURE_PRIORITY;
  if (MenuHas(m.AutoCid, V4L2_EXPOSURE_AUTO)) return V4L2_EXPOSURE_AUTO;
  return std::nullopt;
}

HRESULT V4l2Device::Get(capture::ControlFamily family, int32_t property, int32_t& value,
                        int32_t& flags) {
  // Cleared before anything can fail, so a failed read never leaves an older reading for Set to
  // rely on.
  lastRead_.reset();
  const ControlMapping m = MappingFor(family, property);
  if (m.Cid == 0) return hr::kPropIdUnsupported;
  const v4l2_queryctrl* q = nullptr;
  if (int r = Find(m.Cid, q); r != 0) return ResultFromErrno(r);
  if (!q) return hr::kPropIdUnsupported;
  int32_t raw = 0;
  std::optional<int32_t> autoRaw;
  flags = capture::kFlagsManual;
  // Being able to turn automatic on is enough to read the mode; whether it can also be turned off
  // matters just for the caps in GetRange and for Set.
  if (!AutoValue(m, true)) {
    if (int r = GetCtrl(m.Cid, raw); r != 0) return ResultFromErrno(r);
  } else {
    int32_t autoState = 0;
    if (int r = GetCtrlPair(m.Cid, m.AutoCid, raw, autoState); r != 0) return ResultFromErrno(r);
    autoRaw = autoState;
    // Shutter priority (2) counts as manual, because there the exposure time is set by hand and
    // the aperture is automatic.
    const bool on = m.Auto == AutoKind::Boolean ? autoState != 0
                                                : autoState == V4L2_EXPOSURE_AUTO ||
                                                      autoState == V4L2_EXPOSURE_APERTURE_PRIORITY;
    flags = on ? capture::kFlagsAuto : capture::kFlagsManual;
  }
  value = ToUserUnits(m.Units, raw);
  // The raw device value is kept, not the converted one, so Set can tell which control and mode
  // values the camera really holds.
  lastRead_ = Reading{m.Cid, raw, autoRaw};
  return hr::kOk;
}

HRESULT V4l2Device::GetRange(capture::ControlFamily family, int32_t property, int32_t& min,
                             int32_t& max, int32_t& step, int32_t& def, int32_t& caps) {
  lastRead_.reset();
  const ControlMapping m = MappingFor(family, property);
  if (m.Cid == 0) return hr::kPropIdUnsupported;
  const v4l2_queryctrl* q = nullptr;
  if (int r = Find(m.Cid, q); r != 0) return ResultFromErrno(r);
  if (!q) return hr::kPropIdUnsupported;
  min = ToUserUnits(m.Units, q->minimum);
  max = ToUserUnits(m.Units, q->maximum);
  step = StepToUserUnits(m.Units, q->step);
  def = ToUserUnits(m.Units, q->default_value);
  caps = capture::kFlagsManual;
  // Automatic is advertised just when it can be switched both on and off, the same condition under
  // which Set accepts it.
  if (AutoValue(m, true) && AutoValue(m, false)) caps |= capture::kFlagsAuto;
  return hr::kOk;
}

HRESULT V4l2Device::Set(capture::ControlFamily family, int32_t property, int32_t value,
                        int32_t flags) {
  const ControlMapping m = MappingFor(family, property);
  // A reading serves one write at most. It is taken out here, so it is spent even if this call
  // fails, and a later Set will send its value in full.
  const std::optional<Reading> seen = std::exchange(lastRead_, std::nullopt);
  if (m.Cid == 0) return hr::kPropIdUnsupported;
  const v4l2_queryctrl* q = nullptr;
  if (int r = Find(m.Cid, q); r != 0) return ResultFromErrno(r);
  if (!q) return hr::kPropIdUnsupported;
  // Each write is a USB transfer on a real camera, so what was just read is not written back.
  const bool justRead = seen && seen->cid == m.Cid;
  const bool automatic = flags == capture::kFlagsAuto;
  // Compared in user units, so a finer device value survives being written back. An exposure of
  // 150 steps (15 ms) reads as -6; setting -6 again leaves the 150 alone instead of moving it to
  // 156.
  const bool unchanged = justRead && ToUserUnits(m.Units, seen->raw) == value;
  // The driver would clamp and round what it does not offer (uvcvideo does); DirectShow refuses
  // such a value, and so does this backend, so one profile ends the same on every system. A
  // refused write changes nothing, the automatic mode included.
  if (!automatic && !unchanged && !Offers(*q, m.Units, value)) return hr::kInvalidArg;
  const std::optional<int32_t> autoOn = AutoValue(m, true);
  const std::optional<int32_t> autoOff = AutoValue(m, false);
  if (autoOn && autoOff) {
    // The mode goes first: while automatic is on, the driver refuses the manual value.
    const int32_t mode = automatic ? *autoOn : *autoOff;
    // An equal mode is not sent again. The raw menu values are compared: a camera in full auto (0)
    // that also offers aperture priority (3) is still moved to 3 when automatic is asked for.
    if (!(justRead && seen->autoRaw == mode)) {
      if (int r = SetCtrl(m.AutoCid, mode); r != 0) return ResultFromErrno(r);
    }
    if (automatic) return hr::kOk;  // the value is the camera's affair now
  } else if (automatic) {
    return hr::kInvalidArg;  // this control has no automatic mode
  }
  if (unchanged) return hr::kOk;
  return ResultFromErrno(SetCtrl(m.Cid, ToOfferedDeviceValue(*q, m.Units, value)));
}

// Tells whether a user value is within the control's range and on its step, without changing the
// device. A raw control from 0 to 255 with step 5 accepts 10 and refuses 12, as 12 % 5 leaves 2.
bool V4l2Device::Offers(const v4l2_queryctrl& q, Unit units, int32_t value) {
  if (value < ToUserUnits(units, q.minimum) || value > ToUserUnits(units, q.maximum)) return false;
  if (q.type == V4L2_CTRL_TYPE_MENU || q.type == V4L2_CTRL_TYPE_INTEGER_MENU)
    return MenuHas(q.id, value);
  // A step in user units: every converted value lies on one, so the device's step is met below.
  const int64_t step = units == Unit::Raw ? q.step : StepToUserUnits(units, q.step);
  // Whole log2 exponents do not line up with a linear device step, so for exposure the range check
  // suffices and ToOfferedDeviceValue finds the nearest step.
  if (step <= 1 || units == Unit::Log2Seconds) return true;
  const int64_t from = units == Unit::Raw ? q.minimum : ToUserUnits(units, q.minimum);
  // Steps count from the minimum and not from zero; 64 bits keep the subtraction from overflowing
  // for wide ranges.
  return (int64_t{value} - from) % step == 0;
}

// Expects a value that Offers accepted or that was otherwise checked: raw values pass through
// unchanged.
int32_t V4l2Device::ToOfferedDeviceValue(const v4l2_queryctrl& q, Unit units, int32_t value) {
  if (units == Unit::Raw) return value;
  // A converted value is rounded: keep it inside the range and on the device's own step.
  int64_t device = std::clamp<int64_t>(ToDeviceUnits(units, value), q.minimum, q.maximum);
  if (q.step > 1) {
    // Adding half a step rounds to the nearest one. With minimum 3 and step 10, exposure -6
    // becomes 156, then (156 - 3 + 5) / 10 = 15 steps, which gives 153.
    const int64_t steps = (device - q.minimum + q.step / 2) / q.step;
    device = q.minimum + steps * q.step;
    // Rounding up can pass a maximum that is not on a step: with range 0 to 2047 and step 10, 2047
    // becomes 2050 and is brought back to 2040.
    if (device > q.maximum) device -= q.step;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(device, INT32_MIN, INT32_MAX));
}

HRESULT V4l2Device::GetStabilization(uint32_t& mode, uint32_t& caps) {
  lastRead_.reset();
  if (!Query(V4L2_CID_IMAGE_STABILIZATION)) return hr::kPropSetUnsupported;
  int32_t v = 0;
  if (int r = GetCtrl(V4L2_CID_IMAGE_STABILIZATION, v); r != 0) return ResultFromErrno(r);
  mode = v ? 1u : 0u;  // on reads as "high", the only strength V4L2 knows
  caps = capture::kFlagsManual;
  return hr::kOk;
}

// Any nonzero mode switches stabilization on, so different strengths end up the same and read back
// as 1.
HRESULT V4l2Device::SetStabilization(uint32_t mode) {
  lastRead_.reset();
  if (!Query(V4L2_CID_IMAGE_STABILIZATION)) return hr::kPropSetUnsupported;
  return ResultFromErrno(SetCtrl(V4L2_CID_IMAGE_STABILIZATION, mode != 0 ? 1 : 0));
}

// Decides whether the filter offers an interface for the family at all; one existing control is
// enough.
bool V4l2Device::HasAny(capture::ControlFamily family) {
  for (int32_t p = 0; p < 32; ++p) {
    const ControlMapping m = MappingFor(family, p);
    if (m.Cid != 0 && Query(m.Cid)) return true;
  }
  return false;
}

// Lists all the controls the driver enumerates, including those no capture property maps to, in
// raw device units. Each is queried afresh instead of through Find, so flags such as inactive are
// current.
HRESULT V4l2Device::ListControls(std::vector<capture::DeviceControl>& out) {
  lastRead_.reset();
  out.clear();
  v4l2_queryctrl q{};
  // With this flag the driver answers with the first control whose id is above the given one and
  // writes that id into q.
  q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
  for (;;) {
    const int r = Ioctl(VIDIOC_QUERYCTRL, &q);
    if (r == -EINVAL) break;  // past the last control
    if (r != 0) return ResultFromErrno(r);
    // Saved because q is cleared before the next round, which has to continue from this id even
    // when the control is skipped.
    const uint32_t id = q.id;
    // Class entries are just headings between groups of controls and have no value.
    if (!(q.flags & V4L2_CTRL_FLAG_DISABLED) && q.type != V4L2_CTRL_TYPE_CTRL_CLASS) {
      capture::DeviceControl d;
      d.Id = id;
      d.Name = FieldText(q.name);
      d.Min = q.minimum;
      d.Max = q.maximum;
      d.Step = q.step;
      d.Default = q.default_value;
      d.ReadOnly = (q.flags & V4L2_CTRL_FLAG_READ_ONLY) != 0;
      d.Inactive = (q.flags & V4L2_CTRL_FLAG_INACTIVE) != 0;
      switch (q.type) {
        case V4L2_CTRL_TYPE_INTEGER:
          d.Type = capture::DeviceControl::Kind::Integer;
          break;
        case V4L2_CTRL_TYPE_BOOLEAN:
          d.Type = capture::DeviceControl::Kind::Boolean;
          break;
        case V4L2_CTRL_TYPE_MENU:
        case V4L2_CTRL_TYPE_INTEGER_MENU:
          d.Type = capture::DeviceControl::Kind::Menu;
          break;
        case V4L2_CTRL_TYPE_BUTTON:
          d.Type = capture::DeviceControl::Kind::Button;
          break;
        default:
          d.Type = capture::DeviceControl::Kind::Other;
          break;
      }
      if (d.Type == capture::DeviceControl::Kind::Menu) {
        // A 64-bit counter, so the loop also ends when the maximum is the largest 32-bit value.
        for (int64_t i = q.minimum; i <= q.maximum; ++i) {
          v4l2_querymenu m{};
          m.id = id;
          m.index = static_cast<uint32_t>(i);
          if (Ioctl(VIDIOC_QUERYMENU, &m) != 0) continue;  // holes are allowed
          // Items keep their menu index, which is what a write expects, so holes do not shift the
          // later ones. An integer menu has no names; its number serves as the label.
          d.MenuItems.emplace_back(
              i, q.type == V4L2_CTRL_TYPE_MENU ? FieldText(m.name) : std::to_string(m.value));
        }
      }
      const bool readable = d.Type != capture::DeviceControl::Kind::Button &&
                            d.Type != capture::DeviceControl::Kind::Other &&
                            !(q.flags & V4L2_CTRL_FLAG_WRITE_ONLY);
      int32_t value = 0;
      if (readable) {
        const int g = GetCtrl(id, value);
        // Only an unplug ends the listing. After any other read error the control stays in the
        // list without a value.
        if (g == -ENODEV) return ResultFromErrno(g);
        if (g == 0) d.Value = value;
      }
      out.push_back(std::move(d));
    }
    q = v4l2_queryctrl{};
    q.id = id | V4L2_CTRL_FLAG_NEXT_CTRL;
  }
  MarkAutoSwitches(out);
  return hr::kOk;
}

// Links each automatic switch in the list to the control it governs and notes the values that turn
// it on and off. A switch that cannot do both is left unmarked.
void V4l2Device::MarkAutoSwitches(std::vector<capture::DeviceControl>& controls) {
  for (const capture::ControlFamily family :
       {capture::ControlFamily::VideoProcAmp, capture::ControlFamily::CameraControl}) {
    for (int32_t property = 0; property < 32; ++property) {
      const ControlMapping m = MappingFor(family, property);
      if (m.AutoCid == 0) continue;
      const std::optional<int32_t> on = AutoValue(m, true);
      const std::optional<int32_t> off = AutoValue(m, false);
      if (!on || !off) continue;
      for (capture::DeviceControl& c : controls) {
        if (c.Id != m.AutoCid) continue;
        c.Governs = m.Cid;
        c.AutoOnValue = *on;
        c.AutoOffValue = *off;
      }
    }
  }
}

// Takes a raw device value for any control id, without the step and menu checks Set makes; what
// the driver refuses comes back as its error.
HRESULT V4l2Device::SetControl(uint32_t cid, int64_t value) {
  lastRead_.reset();
  // Checked before the cast below, which would otherwise silently turn a value such as 4294967297
  // into 1.
  if (value < INT32_MIN || value > INT32_MAX) return hr::kInvalidArg;
  return ResultFromErrno(SetCtrl(cid, static_cast<int32_t>(value)));
}

namespace {

// Adds the family to each call, so one device serves both families through two of these objects.
class V4l2ControlInterface final : public capture::ControlInterface {
 public:
  V4l2ControlInterface(std::shared_ptr<V4l2Device> d, capture::ControlFamily family)
      : device_(std::move(d)), family_(family) {}
  HRESULT Get(int32_t p, int32_t& v, int32_t& f) override { return device_->Get(family_, p, v, f); }
  HRESULT Set(int32_t p, int32_t v, int32_t f) override { return device_->Set(family_, p, v, f); }
  HRESULT GetRange(int32_t p, int32_t& mn, int32_t& mx, int32_t& st, int32_t& df,
                   int32_t& caps) override {
    return device_->GetRange(family_, p, mn, mx, st, df, caps);
  }

 private:
  std::shared_ptr<V4l2Device> device_;
  capture::ControlFamily family_;
};

// Carries the stabilization mode as an 8-byte block: the mode in bytes 0 to 3 and the capabilities
// in bytes 4 to 7, lowest byte first. Property 0 of the stabilization set is the one it knows.
class V4l2PropertySet final : public capture::KsPropertySet {
 public:
  explicit V4l2PropertySet(std::shared_ptr<V4l2Device> d) : device_(std::move(d)) {}
  HRESULT Get(const capture::Guid& set, uint32_t id, uint8_t* data, uint32_t size,
              uint32_t& returned) override {
    if (set != capture::kPropSetVideoStabilization || id != 0) return hr::kPropSetUnsupported;
    uint32_t mode = 0, caps = 0;
    if (HRESULT r = device_->GetStabilization(mode, caps); capture::Failed(r)) return r;
    // Set before the size check, so a caller with too small a buffer learns how much is needed.
    returned = 8;
    if (size < 8) return hr::kInsufficientBuffer;
    for (int i = 0; i < 4; ++i) {
      data[i] = static_cast<uint8_t>(mode >> (8 * i));
      data[4 + i] = static_cast<uint8_t>(caps >> (8 * i));
    }
    return hr::kOk;
  }
  HRESULT Set(const capture::Guid& set, uint32_t id, const uint8_t* data, uint32_t size) override {
    if (set != capture::kPropSetVideoStabilization || id != 0) return hr::kPropSetUnsupported;
    if (size < 8) return hr::kInsufficientBuffer;
    // Reads just the mode; the capabilities in the last four bytes are ignored. The top byte is
    // widened to unsigned first, as shifting a value of 128 or more by 24 would overflow int.
    return device_->SetStabilization(data[0] | data[1] << 8 | data[2] << 16 |
                                     static_cast<uint32_t>(data[3]) << 24);
  }

 private:
  std::shared_ptr<V4l2Device> device_;
};

// Gives access to the full raw control list, next to the mapped properties of the two control
// interfaces.
class V4l2Pages final : public capture::PropertyPages {
 public:
  explicit V4l2Pages(std::shared_ptr<V4l2Device> d) : device_(std::move(d)) {}
  HRESULT GetPages(std::vector<capture::DeviceControl>& c) override {
    return device_->ListControls(c);
  }
  HRESULT SetControl(uint32_t id, int64_t v) override { return device_->SetControl(id, v); }

 private:
  std::shared_ptr<V4l2Device> device_;
};

// Hands out the interfaces of one bound device. Each shares ownership of the device, so an
// interface keeps working, and the node stays open, after the filter itself is released.
class V4l2Filter final : public capture::CaptureFilter {
 public:
  V4l2Filter(std::shared_ptr<V4l2Device> d, std::string sysClassDir, std::string nodeName)
      : device_(std::move(d)),
        sysClassDir_(std::move(sysClassDir)),
        nodeName_(std::move(nodeName)) {}
  std::shared_ptr<capture::ControlInterface> QueryVideoProcAmp() override {
    // Null when the camera has no control of this family, so callers have to check before use.
    return device_->HasAny(capture::ControlFamily::VideoProcAmp)
               ? std::make_shared<V4l2ControlInterface>(device_,
                                                        capture::ControlFamily::VideoProcAmp)
               : nullptr;
  }
  std::shared_ptr<capture::ControlInterface> QueryCameraControl() override {
    return device_->HasAny(capture::ControlFamily::CameraControl)
               ? std::make_shared<V4l2ControlInterface>(device_,
                                                        capture::ControlFamily::CameraControl)
               : nullptr;
  }
  HRESULT QueryKsPropertySet(std::shared_ptr<capture::KsPropertySet>& out) override {
    out = std::make_shared<V4l2PropertySet>(device_);
    return hr::kOk;
  }
  HRESULT QueryPropertyPages(std::shared_ptr<capture::PropertyPages>& out) override {
    out = std::make_shared<V4l2Pages>(device_);
    return hr::kOk;
  }
  std::shared_ptr<capture::ControlEvents> QueryControlEvents() override {
    // Null when the driver offers no control events; the caller has to poll then.
    return SubscribeControlEvents(device_);
  }
  std::shared_ptr<capture::VideoStream> QueryVideoStream() override {
    return MakeV4l2Stream(device_);
  }
  std::shared_ptr<capture::ExtensionUnits> QueryExtensionUnits() override {
    // Without a node name there is no sysfs entry to find the units by.
    if (nodeName_.empty()) return nullptr;
    if (!units_) units_ = MakeV4l2ExtensionUnits(device_, sysClassDir_, nodeName_);
    return units_;
  }
  bool Gone() const override { return device_->Gone(); }

 private:
  std::shared_ptr<V4l2Device> device_;
  std::string sysClassDir_;
  std::string nodeName_;
  std::shared_ptr<capture::ExtensionUnits> units_;  // sysfs is read once per binding
};

}  // namespace

// Makes no request to the driver; controls are queried when an interface is first asked for.
std::shared_ptr<capture::CaptureFilter> MakeV4l2Filter(std::shared_ptr<V4l2Device> device,
                                                       std::string sysClassDir,
                                                       std::string nodeName) {
  return std::make_shared<V4l2Filter>(std::move(device), std::move(sysClassDir),
                                      std::move(nodeName));
}

}  // namespace lumora::v4l2
