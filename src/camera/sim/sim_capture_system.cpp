/*
 * Presents cameras described in a JSON file through the program's capture interfaces. Enumeration
 * hands out monikers, a moniker binds to a filter, and the filter's control, property-set and
 * dialog objects forward their calls to one SimDevice, which turns them into lookups and edits of
 * the document. A camera is known by its position in the "cameras" array, so reordering that array
 * changes which camera an open object means. The system, its monikers, devices and streams share
 * one file object and one table of picture states, which live until the last of them is gone.
 */
#include "camera/sim/sim_capture_system.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include "camera/sim/sim_camera_file.h"
#include "camera/sim/sim_extension_units.h"
#include "camera/sim/sim_video_stream.h"

namespace lumora::sim {
namespace {

using capture::HRESULT;
using nlohmann::json;
namespace hr = capture::hr;

using Family = capture::ControlFamily;

const char* FamilyKey(Family f) {
  return f == Family::VideoProcAmp ? "videoProcAmp" : "cameraControl";
}

// Gives the key a property has in the file. An id without a name gives an empty string, which
// ListControls uses to skip gaps in the numbering.
std::string PropertyName(Family f, int32_t id) {
  return std::string(f == Family::VideoProcAmp ? capture::VideoProcAmpPropertyName(id)
                                               : capture::CameraControlPropertyName(id));
}

// Reads a field leniently: a missing key, a fraction such as 3.5, a string, or a number outside 32
// bits such as 3000000000 gives the fallback instead of an error, so a hand-edited file does not
// make a call throw.
int32_t Int(const json& o, const char* key, int32_t fallback) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return fallback;
  const auto v = it->get<int64_t>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return fallback;
  return static_cast<int32_t>(v);
}

// True needs a real JSON true; a missing key, 1 or "true" counts as false.
bool Bool(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// The pointer leads into `doc`, so it is valid no longer than the document is. Null means that
// there is no such array, that the index lies past its end, or that the entry is not an object.
const json* Camera(const json& doc, size_t index) {
  auto it = doc.find("cameras");
  if (it == doc.end() || !it->is_array() || index >= it->size()) return nullptr;
  const json& cam = (*it)[index];
  return cam.is_object() ? &cam : nullptr;
}

// The same lookup for a document being edited, used inside Update.
json* Camera(json& doc, size_t index) {
  auto it = doc.find("cameras");
  if (it == doc.end() || !it->is_array() || index >= it->size()) return nullptr;
  json& cam = (*it)[index];
  return cam.is_object() ? &cam : nullptr;
}

// A camera counts as plugged in unless "present" is exactly false, so entries without the key are
// shown.
bool Present(const json& cam) {
  auto it = cam.find("present");
  return it == cam.end() || !it->is_boolean() || it->get<bool>();
}

// Lets the file choose the code a failing control reports. The string is read as hexadecimal, with
// or without 0x: "80070005" gives 0x80070005. Text that stoul cannot convert throws, is caught
// here, and ends in the general failure like a missing key.
HRESULT ErrorCodeOf(const json& control) {
  auto it = control.find("errorCode");
  if (it != control.end() && it->is_string()) {
    try {
      return static_cast<HRESULT>(std::stoul(it->get<std::string>(), nullptr, 16));
    } catch (...) {
    }
  }
  return hr::kFail;
}

// The settings dialog names controls the way a camera driver does, not by their keys.
std::string DriverName(const std::string& key) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"ColorEnable", "Color Enable"},
      {"WhiteBalance", "White Balance Temperature"},
      {"BacklightCompensation", "Backlight Compensation"},
      {"DigitalMultiplier", "Digital Multiplier"},
      {"DigitalMultiplierLimit", "Digital Multiplier Limit"},
      {"WhiteBalanceComponent", "White Balance Component"},
      {"PowerLineFrequency", "Power Line Frequency"},
      {"ScanMode", "Scan Mode"},
      {"FocalLength", "Focal Length"},
      {"AutoExposurePriority", "Low Light Compensation"},
  };
  // A key without an entry is shown unchanged.
  for (const auto& [k, name] : kNames)
    if (key == k) return name;
  return key;
}

// Dialog ids: the property id with 0x100 set for the camera-control family and 0x20000 for the
// switch of the control's automatic mode; 0x10000 keeps every id from being 0 ("governs none").
constexpr uint32_t kDialogIds = 0x10000;
constexpr uint32_t kCameraControlIds = 0x100;
constexpr uint32_t kAutoSwitchIds = 0x20000;

// Held through shared_ptr by whatever was opened from one capture system, so a stream may outlast
// the filter it came from.
struct Shared {
  explicit Shared(std::string path) : file(std::move(path)) {}
  SimCameraFile file;
  // Per camera index: the picture's format and buffers, shared by its streams.
  std::mutex picturesMutex;
  // Filled by OpenStream on first use, under picturesMutex. The mutex does not guard `file`, which
  // has its own.
  std::map<size_t, std::shared_ptr<SimPictureState>> pictures;
};

// The state of one camera is always looked up afresh, so another process's change is seen.
class SimDevice {
 public:
  SimDevice(std::shared_ptr<Shared> shared, size_t index)
      : shared_(std::move(shared)), index_(index) {}

  // Finds the control in `doc` (read now, and kept alive for the pointer); returns a failure
  // code when the camera or the control is missing.
  HRESULT Find(Family f, int32_t id, std::shared_ptr<const json>& doc, const json*& control) const {
    // `doc` must outlive `control`, since the control is a pointer into it; that is why the caller
    // passes in both.
    doc = shared_->file.Read();
    return FindIn(*doc, f, id, control);
  }

  // The same in a document already read.
  HRESULT FindIn(const json& doc, Family f, int32_t id, const json*& control) const {
    // The checks go from camera to family to control, so the code tells which level is missing.
    // `control` is set just on success.
    const json* cam = Camera(doc, index_);
    if (!cam || !Present(*cam)) return hr::kDeviceNotConnected;
    auto fam = cam->find(FamilyKey(f));
    if (fam == cam->end() || !fam->is_object()) return hr::kPropSetUnsupported;
    auto it = fam->find(PropertyName(f, id));
    // A control marked "unsupported" answers as if it were not in the file at all.
    if (it == fam->end() || !it->is_object() || Bool(*it, "unsupported"))
      return hr::kPropIdUnsupported;
    control = &*it;
    return hr::kOk;
  }

  // The same, copied.
  HRESULT Lookup(Family f, int32_t id, json& control) const {
    std::shared_ptr<const json> doc;
    const json* found = nullptr;
    if (HRESULT r = Find(f, id, doc, found); capture::Failed(r)) return r;
    // The copy needs no document kept alive, which lets Set go on to change the file while still
    // reading the old entry.
    control = *found;
    return hr::kOk;
  }

  // Does not look at "present": an unplugged camera still has its family, and the calls made on it
  // then report that the device is gone.
  bool HasFamily(Family f) const {
    const auto docPtr = shared_->file.Read();
    const json& doc = *docPtr;
    const json* cam = Camera(doc, index_);
    if (!cam) return false;
    auto fam = cam->find(FamilyKey(f));
    return fam != cam->end() && fam->is_object();
  }

  HRESULT Get(Family f, int32_t id, int32_t& value, int32_t& flags) const {
    std::shared_ptr<const json> doc;
    const json* found = nullptr;
    if (HRESULT r = Find(f, id, doc, found); capture::Failed(r)) return r;
    return ValueOf(*found, value, flags);
  }

  // Works on an entry already found, so that Get and ReadProperties share the same defaults and
  // the same simulated failure.
  static HRESULT ValueOf(const json& c, int32_t& value, int32_t& flags) {
    if (Bool(c, "failGet")) return ErrorCodeOf(c);
    value = Int(c, "value", 0);
    flags = Int(c, "flags", capture::kFlagsManual);
    return hr::kOk;
  }

  static HRESULT RangeOf(const json& c, int32_t& min, int32_t& max, int32_t& step, int32_t& def,
                         int32_t& caps) {
    if (Bool(c, "failGet")) return ErrorCodeOf(c);
    min = Int(c, "min", 0);
    max = Int(c, "max", 0);
    step = Int(c, "step", 1);
    // Falls back to the minimum read two lines earlier, so a control with min 10 and no default
    // gives 10, not 0.
    def = Int(c, "default", min);
    caps = Int(c, "caps", capture::kFlagsManual);
    return hr::kOk;
  }

  // All of them from one look at the file.
  void ReadProperties(Family f, const std::vector<int32_t>& ids,
                      std::vector<capture::PropertyReading>& out) const {
    // One document serves the whole list, so a control's range and value belong together even if
    // another process writes meanwhile. Each reading carries its own result, and one failure does
    // not stop the rest.
    const std::shared_ptr<const json> doc = shared_->file.Read();
    out.assign(ids.size(), capture::PropertyReading{});
    for (size_t i = 0; i < ids.size(); ++i) {
      capture::PropertyReading& r = out[i];
      const json* c = nullptr;
      // `c` stays null when this fails, so the two steps below run just while the result is still
      // good.
      r.Result = FindIn(*doc, f, ids[i], c);
      if (!capture::Failed(r.Result))
        r.Result = RangeOf(*c, r.Min, r.Max, r.Step, r.Default, r.Caps);
      if (!capture::Failed(r.Result)) r.Result = ValueOf(*c, r.Value, r.Flags);
    }
  }

  HRESULT GetRange(Family f, int32_t id, int32_t& min, int32_t& max, int32_t& step, int32_t& def,
                   int32_t& caps) const {
    std::shared_ptr<const json> doc;
    const json* found = nullptr;
    if (HRESULT r = Find(f, id, doc, found); capture::Failed(r)) return r;
    return RangeOf(*found, min, max, step, def, caps);
  }

  // Checks the request against a copy of the control, then writes through Update, which reads the
  // file again under its lock. The order decides the answer: a control set to fail reports its own
  // code before flags or value are judged.
  HRESULT Set(Family f, int32_t id, int32_t value, int32_t flags) {
    json c;
    if (HRESULT r = Lookup(f, id, c); capture::Failed(r)) return r;
    if (Bool(c, "failSet")) return ErrorCodeOf(c);
    const int32_t caps = Int(c, "caps", capture::kFlagsManual);
    // Automatic mode needs the capability bit and no "refuseAuto" in the entry; the second makes a
    // control that claims the mode but rejects it.
    if (flags == capture::kFlagsAuto &&
        ((caps & capture::kFlagsAuto) == 0 || Bool(c, "refuseAuto")))
      return hr::kInvalidArg;
    // Like a DirectShow driver, the camera takes only values within its range and on its step.
    const int64_t min = Int(c, "min", 0), step = Int(c, "step", 1);
    // Steps count from the minimum, not from zero: with min 3, max 20 and step 5, 8 is taken and
    // 10 is not. A step of 0 or 1 allows each value in the range and keeps the remainder from
    // dividing by zero. The 64-bit difference cannot overflow, even between the two ends of
    // int32_t.
    const bool offered = value >= min && value <= Int(c, "max", 0) &&
                         (step <= 1 || (int64_t{value} - min) % step == 0);
    if (flags != capture::kFlagsAuto && !offered) return hr::kInvalidArg;
    // Under automatic control the camera owns the value: one it does not offer is ignored.
    return Write(
        [&](json& control) {
          // When the value is not offered, which gets this far just in automatic mode, the stored
          // value stays and the flags still change.
          if (offered) control["value"] = value;
          control["flags"] = flags;
        },
        f, id);
  }

  // Property sets ("flash", "stabilization"): an 8-byte record of mode and capabilities.
  HRESULT GetSet(const std::string& key, uint8_t* data, uint32_t size, uint32_t& returned) const {
    const auto docPtr = shared_->file.Read();
    const json& doc = *docPtr;
    const json* cam = Camera(doc, index_);
    if (!cam || !Present(*cam)) return hr::kDeviceNotConnected;
    auto sets = cam->find("propertySets");
    if (sets == cam->end() || !sets->is_object() || !sets->contains(key) ||
        !(*sets)[key].is_object())
      return hr::kPropSetUnsupported;
    // Set before the size is checked, so a caller whose buffer is too small learns how much is
    // needed.
    returned = 8;
    if (size < 8) return hr::kInsufficientBuffer;
    const json& s = (*sets)[key];
    const uint32_t mode = static_cast<uint32_t>(Int(s, "mode", 0));
    const uint32_t caps = static_cast<uint32_t>(Int(s, "caps", capture::kFlagsManual));
    // Least significant byte first, whatever the machine's own order: mode 258 is stored as 2, 1,
    // 0, 0, followed by the four bytes of the capabilities.
    for (int i = 0; i < 4; ++i) {
      data[i] = static_cast<uint8_t>(mode >> (8 * i));
      data[4 + i] = static_cast<uint8_t>(caps >> (8 * i));
    }
    return hr::kOk;
  }

  HRESULT SetSet(const std::string& key, const uint8_t* data, uint32_t size) {
    uint8_t probe[8];
    uint32_t returned = 0;
    // Run for its checks alone: it reports a missing camera or set before anything is written, and
    // the bytes it reads are dropped.
    if (HRESULT r = GetSet(key, probe, sizeof probe, returned); capture::Failed(r)) return r;
    if (size < 8) return hr::kInsufficientBuffer;
    // Puts four bytes together, lowest first: 2, 1, 0, 0 gives 258. The top byte is made unsigned
    // before the shift, so a set high bit does not turn the number negative when it is widened.
    auto u32 = [&](int o) {
      return static_cast<int64_t>(data[o] | data[o + 1] << 8 | data[o + 2] << 16 |
                                  static_cast<uint32_t>(data[o + 3]) << 24);
    };
    return Update([&](json& cam) {
      json& s = cam["propertySets"][key];
      s["mode"] = u32(0);
      s["caps"] = u32(4);
    });
  }

  std::shared_ptr<capture::ExtensionUnits> ExtensionUnits() {
    // This pointer refers to the file but shares ownership of the whole Shared object, so the file
    // stays alive as long as the extension units hold it.
    return MakeSimExtensionUnits(std::shared_ptr<SimCameraFile>(shared_, &shared_->file), index_);
  }

  std::shared_ptr<capture::VideoStream> OpenStream() {
    std::shared_ptr<SimPictureState> state;
    {
      std::lock_guard lock(shared_->picturesMutex);
      // The first stream of a camera creates the state and later ones find it, so streams opened
      // from separate devices on the same index share one picture format. The lock keeps two
      // threads from each creating one.
      auto& slot = shared_->pictures[index_];
      if (!slot) slot = std::make_shared<SimPictureState>();
      state = slot;
    }
    // Copied out of the object because the function below captures these and not `this`: the
    // stream can go on after this SimDevice is destroyed.
    std::shared_ptr<Shared> shared = shared_;
    const size_t index = index_;
    return MakeSimStream(
        [shared, index]() -> std::shared_ptr<const json> {
          // Reads again on each call, so the stream notices edits to the camera; null tells it
          // that the entry is gone.
          std::shared_ptr<const json> doc = shared->file.Read();
          const json* cam = Camera(*doc, index);
          // The entry, kept alive by the document it lives in.
          return cam ? std::shared_ptr<const json>(doc, cam) : nullptr;
        },
        std::move(state));
  }

  // Builds the settings dialog's list from the controls that can be read now. `out` is cleared
  // after the camera is found, so a missing camera leaves the caller's list as it was.
  HRESULT ListControls(std::vector<capture::DeviceControl>& out) const {
    const auto docPtr = shared_->file.Read();
    const json& doc = *docPtr;
    const json* cam = Camera(doc, index_);
    if (!cam || !Present(*cam)) return hr::kDeviceNotConnected;
    out.clear();
    for (Family f : {Family::VideoProcAmp, Family::CameraControl}) {
      for (int32_t id = 0; id < 32; ++id) {
        const std::string name = PropertyName(f, id);
        if (name.empty()) continue;
        json c;
        // Controls the file lacks, marks unsupported or makes unreadable are left out, and the
        // others are still listed.
        if (capture::Failed(Lookup(f, id, c)) || Bool(c, "failGet")) continue;
        capture::DeviceControl d;
        // For example, property 4 of the camera-control family becomes 0x10104, and its automatic
        // switch 0x30104. SetControl takes these apart again, so both places must change together.
        d.Id = kDialogIds | (f == Family::CameraControl ? kCameraControlIds : 0) |
               static_cast<uint32_t>(id);
        d.Name = DriverName(name);
        d.Min = Int(c, "min", 0);
        d.Max = Int(c, "max", 0);
        d.Step = Int(c, "step", 1);
        d.Default = Int(c, "default", 0);
        d.Value = Int(c, "value", 0);
        const bool automatic = Int(c, "flags", capture::kFlagsManual) == capture::kFlagsAuto;
        // While the camera runs the control itself, the dialog shows it as inactive.
        d.Inactive = automatic;
        if (name == "PowerLineFrequency") {
          d.Type = capture::DeviceControl::Kind::Menu;
          const char* const kItems[] = {"Disabled", "50 Hz", "60 Hz", "Auto"};
          // Held to 0 to 3 so that the range in the file cannot index past kItems. Min 0 and max 2
          // give Disabled, 50 Hz and 60 Hz; each item keeps its number as its value.
          for (int64_t i = std::max<int64_t>(d.Min, 0); i <= std::min<int64_t>(d.Max, 3); ++i)
            d.MenuItems.emplace_back(i, kItems[i]);
        } else if (name == "ColorEnable" || name == "AutoExposurePriority") {
          d.Type = capture::DeviceControl::Kind::Boolean;
        }
        const int32_t caps = Int(c, "caps", capture::kFlagsManual);
        // A switch makes sense just where both modes exist; a control with one mode is listed
        // without it.
        const bool hasSwitch = (caps & capture::kFlagsAuto) && (caps & capture::kFlagsManual);
        capture::DeviceControl autoSwitch;
        autoSwitch.Id = kAutoSwitchIds | d.Id;
        autoSwitch.Name = d.Name + ", Auto";
        autoSwitch.Type = capture::DeviceControl::Kind::Boolean;
        autoSwitch.Max = 1;
        autoSwitch.Default = 1;
        autoSwitch.Value = automatic ? 1 : 0;
        // Ties the switch to the control it governs. It is filled in before `d` is moved into the
        // list, because the name and id are taken from `d`.
        autoSwitch.Governs = d.Id;
        out.push_back(std::move(d));
        if (hasSwitch) out.push_back(std::move(autoSwitch));
      }
    }
    return hr::kOk;
  }

  // Undoes the ids ListControls made: the bits give the family and the kind, the low byte the
  // property. The write goes through Set, so the dialog is held to the same range and step as
  // other callers.
  HRESULT SetControl(uint32_t id, int64_t value) {
    if (!(id & kDialogIds)) return hr::kInvalidArg;
    const Family f = (id & kCameraControlIds) ? Family::CameraControl : Family::VideoProcAmp;
    // The family bit 0x100 lies just above this mask, and listed property ids stay below 32, so
    // the low byte is the property alone.
    const int32_t prop = static_cast<int32_t>(id & 0xFF);
    int32_t current = 0, flags = 0;
    // The current value is needed for the switch, which changes the mode and passes the value
    // along unchanged. It also refuses a control that cannot be read.
    if (HRESULT r = Get(f, prop, current, flags); capture::Failed(r)) return r;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
      return hr::kInvalidArg;
    if (id & kAutoSwitchIds)
      return Set(f, prop, current, value != 0 ? capture::kFlagsAuto : capture::kFlagsManual);
    // Moving a value by hand also takes the control out of automatic mode.
    return Set(f, prop, static_cast<int32_t>(value), capture::kFlagsManual);
  }

 private:
  // Hands `apply` the control's entry inside the document being edited. Square brackets would
  // create a missing entry, so Set looks the control up first.
  template <typename Fn>
  HRESULT Write(Fn&& apply, Family f, int32_t id) {
    const std::string name = PropertyName(f, id);
    return Update([&](json& cam) { apply(cam[FamilyKey(f)][name]); });
  }

  // Runs an edit under the file's exclusive lock and turns exceptions into a result code, so that
  // none leaves through the capture interfaces from here. `apply` gets the camera as the file
  // holds it at that moment, not as the caller last read it.
  template <typename Fn>
  HRESULT Update(Fn&& apply) {
    HRESULT result = hr::kOk;
    try {
      shared_->file.Update([&](json& doc) {
        json* cam = Camera(doc, index_);
        if (!cam || !Present(*cam)) {
          result = hr::kDeviceNotConnected;  // unplugged between the check and the write
          // Returning false leaves the file unwritten; the reason travels out through `result`.
          return false;
        }
        apply(*cam);
        return true;
      });
    } catch (const std::exception&) {
      // Reached when the file cannot be understood or written, or when the edit meets JSON of the
      // wrong kind.
      result = hr::kIoDevice;
    }
    return result;
  }

  std::shared_ptr<Shared> shared_;
  size_t index_;
};

// Ties a device to one control family, so the same property number means a different control in
// each of the two objects a filter can give out.
class SimControlInterface final : public capture::ControlInterface {
 public:
  SimControlInterface(std::shared_ptr<SimDevice> device, Family family)
      : device_(std::move(device)), family_(family) {}
  HRESULT Get(int32_t p, int32_t& v, int32_t& f) override { return device_->Get(family_, p, v, f); }
  HRESULT Set(int32_t p, int32_t v, int32_t f) override { return device_->Set(family_, p, v, f); }
  HRESULT GetRange(int32_t p, int32_t& mn, int32_t& mx, int32_t& st, int32_t& df,
                   int32_t& caps) override {
    return device_->GetRange(family_, p, mn, mx, st, df, caps);
  }
  void ReadProperties(const std::vector<int32_t>& properties,
                      std::vector<capture::PropertyReading>& out) override {
    device_->ReadProperties(family_, properties, out);
  }

 private:
  std::shared_ptr<SimDevice> device_;
  Family family_;
};

// Translates a property set's GUID into its key in the file. Both sets have a single property,
// number 0; another number or an unknown GUID is answered as an unsupported set.
class SimPropertySet final : public capture::KsPropertySet {
 public:
  explicit SimPropertySet(std::shared_ptr<SimDevice> device) : device_(std::move(device)) {}
  HRESULT Get(const capture::Guid& set, uint32_t id, uint8_t* data, uint32_t size,
              uint32_t& returned) override {
    const char* key = KeyOf(set);
    if (!key || id != 0) return hr::kPropSetUnsupported;
    return device_->GetSet(key, data, size, returned);
  }
  HRESULT Set(const capture::Guid& set, uint32_t id, const uint8_t* data, uint32_t size) override {
    const char* key = KeyOf(set);
    if (!key || id != 0) return hr::kPropSetUnsupported;
    return device_->SetSet(key, data, size);
  }

 private:
  static const char* KeyOf(const capture::Guid& set) {
    if (set == capture::kPropSetFlash) return "flash";
    if (set == capture::kPropSetVideoStabilization) return "stabilization";
    return nullptr;
  }
  std::shared_ptr<SimDevice> device_;
};

// The dialog's side of a device: GetPages gives the ids that SetControl expects back.
class SimPages final : public capture::PropertyPages {
 public:
  explicit SimPages(std::shared_ptr<SimDevice> device) : device_(std::move(device)) {}
  HRESULT GetPages(std::vector<capture::DeviceControl>& c) override {
    return device_->ListControls(c);
  }
  HRESULT SetControl(uint32_t id, int64_t value) override { return device_->SetControl(id, value); }

 private:
  std::shared_ptr<SimDevice> device_;
};

// Each query makes a new small object around the same device, so what is set through one is seen
// through the others.
class SimFilter final : public capture::CaptureFilter {
 public:
  explicit SimFilter(std::shared_ptr<SimDevice> device) : device_(std::move(device)) {}
  std::shared_ptr<capture::ControlInterface> QueryVideoProcAmp() override {
    // Null stands for a camera without this family, and is decided when asked: a family added to
    // the file later appears at the next query.
    if (!device_->HasFamily(Family::VideoProcAmp)) return nullptr;
    return std::make_shared<SimControlInterface>(device_, Family::VideoProcAmp);
  }
  std::shared_ptr<capture::ControlInterface> QueryCameraControl() override {
    if (!device_->HasFamily(Family::CameraControl)) return nullptr;
    return std::make_shared<SimControlInterface>(device_, Family::CameraControl);
  }
  HRESULT QueryKsPropertySet(std::shared_ptr<capture::KsPropertySet>& out) override {
    // Succeeds even for a camera without property sets; the lack shows when a set is read or
    // written.
    out = std::make_shared<SimPropertySet>(device_);
    return hr::kOk;
  }
  HRESULT QueryPropertyPages(std::shared_ptr<capture::PropertyPages>& out) override {
    out = std::make_shared<SimPages>(device_);
    return hr::kOk;
  }
  std::shared_ptr<capture::VideoStream> QueryVideoStream() override {
    return device_->OpenStream();
  }
  std::shared_ptr<capture::ExtensionUnits> QueryExtensionUnits() override {
    return device_->ExtensionUnits();
  }

 private:
  std::shared_ptr<SimDevice> device_;
};

// Answers from the copy of the camera taken at enumeration, so the name, description and path stay
// the same while the file changes.
class SimBag final : public capture::PropertyBag {
 public:
  explicit SimBag(json camera) : camera_(std::move(camera)) {}
  HRESULT Read(const std::string& name, std::string& value) override {
    // Names other than these three are an invalid argument, while a known name the camera has no
    // string for is reported as unsupported.
    const char* key = name == capture::kFriendlyName  ? "name"
                      : name == capture::kDescription ? "description"
                      : name == capture::kDevicePath  ? "path"
                                                      : nullptr;
    if (!key) return hr::kInvalidArg;
    auto it = camera_.find(key);
    if (it == camera_.end() || !it->is_string()) return hr::kPropIdUnsupported;
    value = it->get<std::string>();
    return hr::kOk;
  }

 private:
  json camera_;
};

// Stands for one camera found by enumeration. Its description comes from the copy made then, but
// binding to the device looks at the file again.
class SimMoniker final : public capture::Moniker {
 public:
  SimMoniker(std::shared_ptr<Shared> shared, size_t index, json camera)
      : shared_(std::move(shared)), index_(index), camera_(std::move(camera)) {}
  HRESULT BindToStorage(std::shared_ptr<capture::PropertyBag>& bag) override {
    // Simulates a device that is listed but whose properties cannot be read; BindToObject does not
    // look at this key.
    if (Bool(camera_, "unreadable")) return hr::kFail;
    bag = std::make_shared<SimBag>(camera_);
    return hr::kOk;
  }
  HRESULT BindToObject(std::shared_ptr<capture::CaptureFilter>& filter) override {
    const auto docPtr = shared_->file.Read();
    const json& doc = *docPtr;
    const json* cam = Camera(doc, index_);
    // The camera may have been unplugged since it was listed, so its presence is checked again
    // before a filter is made.
    if (!cam || !Present(*cam)) return hr::kDeviceNotConnected;
    filter = std::make_shared<SimFilter>(std::make_shared<SimDevice>(shared_, index_));
    return hr::kOk;
  }

 private:
  std::shared_ptr<Shared> shared_;
  size_t index_;
  json camera_;
};

class SimCaptureSystem final : public capture::CaptureSystem {
 public:
  explicit SimCaptureSystem(std::string path)
      : shared_(std::make_shared<Shared>(std::move(path))) {}

  HRESULT CreateClassEnumerator(std::vector<std::shared_ptr<capture::Moniker>>& out) override {
    out.clear();
    const auto docPtr = shared_->file.Read();
    const json& doc = *docPtr;
    auto cams = doc.find("cameras");
    if (cams != doc.end() && cams->is_array()) {
      for (size_t i = 0; i < cams->size(); ++i) {
        const json& cam = (*cams)[i];
        if (!cam.is_object() || !Present(cam)) continue;
        // Passes the position in the file's array, not in `out`: if entry 0 is unplugged, the
        // first moniker carries index 1, and later lookups still reach the right entry.
        out.push_back(std::make_shared<SimMoniker>(shared_, i, cam));
      }
    }
    // No cameras is a result of its own, as with DirectShow's enumerator, which returns S_FALSE
    // for an empty category. A missing or malformed file ends here too, since it reads as an empty
    // object.
    return out.empty() ? hr::kFalse : hr::kOk;
  }

  std::string BackendName() const override { return "simulated (" + shared_->file.Path() + ")"; }

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace

std::shared_ptr<capture::CaptureSystem> OpenSimCaptureSystem(const std::string& jsonPath) {
  return std::make_shared<SimCaptureSystem>(jsonPath);
}

}  // namespace lumora::sim
