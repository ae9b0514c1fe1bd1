// Enumeration of the video-capture devices: monikers with property bags, bound on request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "camera/capture/capture_filter.h"

namespace lumora::capture {

inline constexpr const char* kFriendlyName = "FriendlyName";
inline constexpr const char* kDescription = "Description";
inline constexpr const char* kDevicePath = "DevicePath";
// The driver's own name for a device whose FriendlyName says more (uvcvideo cuts names to 31
// bytes, the device's strings hold them whole); devices without one fail to read it.
inline constexpr const char* kDriverName = "DriverName";

class PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  // Fails (negative code) when the device has no such property.
  virtual HRESULT Read(const std::string& name, std::string& value) = 0;
};

class Moniker {
 public:
  virtual ~Moniker() = default;
  virtual HRESULT BindToStorage(std::shared_ptr<PropertyBag>& bag) = 0;
  virtual HRESULT BindToObject(std::shared_ptr<CaptureFilter>& filter) = 0;
};

// The system's device enumerator for the video-input category.
class CaptureSystem {
 public:
  virtual ~CaptureSystem() = default;
  // Fills `monikers` in the system's stable order. kFalse (and no monikers) when the category
  // has no devices; a failure code when the enumerator is unavailable. Entries may be null.
  virtual HRESULT CreateClassEnumerator(std::vector<std::shared_ptr<Moniker>>& monikers) = 0;
  // The same for the one device whose DevicePath is `devicePath`, where the system can find it
  // without looking at the others; otherwise (and by default) every device.
  virtual HRESULT CreateEnumeratorFor(const std::string& /*devicePath*/,
                                      std::vector<std::shared_ptr<Moniker>>& monikers) {
    return CreateClassEnumerator(monikers);
  }
  // A short name for diagnostics ("v4l2", "simulated").
  virtual std::string BackendName() const = 0;
};

}  // namespace lumora::capture
