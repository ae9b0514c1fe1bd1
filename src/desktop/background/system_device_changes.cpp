#include "desktop/background/system_device_changes.h"

#include <vector>

#include "desktop/background/resume_watch.h"
#include "desktop/background/udev_change_source.h"

namespace lumora::desktop {
namespace {

class Sources final : public platform::DeviceChangeSource {
 public:
  std::vector<std::unique_ptr<platform::DeviceChangeSource>> parts;
};

}  // namespace

std::unique_ptr<platform::DeviceChangeSource> SystemDeviceChanges::Open(
    platform::DeviceChangeHandler handler) {
  auto sources = std::make_unique<Sources>();
  std::string error;
  if (auto udev = UdevChangeSource::Open(handler, error)) {
    sources->parts.push_back(std::move(udev));
  } else if (!udevReported_) {
    udevReported_ = true;
    report_("USB devices are not watched: " + error);
  }
  error.clear();
  if (auto resume = ResumeWatch::Open(handler, error)) {
    sources->parts.push_back(std::move(resume));
  } else if (!busReported_) {
    busReported_ = true;
    report_("Waking from suspend is not watched: " + error);
  }
  return sources;
}

}  // namespace lumora::desktop
