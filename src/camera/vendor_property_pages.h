// The settings dialog's controls: the driver's own, then the camera's vendor controls with their
// names and menus, each written through the path that reaches it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "camera/capture/capture_filter.h"

namespace lumora::camera {

class TFCamera;

// Ids of vendor controls in the dialog: this base plus their position.
inline constexpr uint32_t kVendorControlIdBase = 0xF0000000;
inline constexpr const char* kVendorControlsGroup = "Vendor controls";

class VendorPropertyPages final : public capture::PropertyPages {
 public:
  // `camera` must outlive the pages.
  VendorPropertyPages(std::shared_ptr<capture::PropertyPages> driver, TFCamera& camera);
  // The driver's controls, then the vendor ones. A camera whose vendor controls cannot be read
  // now still shows the driver's.
  capture::HRESULT GetPages(std::vector<capture::DeviceControl>& controls) override;
  // A vendor control takes an integer, a menu item's or a button action's index.
  capture::HRESULT SetControl(uint32_t id, int64_t value) override;

 private:
  std::shared_ptr<capture::PropertyPages> driver_;
  TFCamera& camera_;
  struct Listed {
    std::string key;
    bool singleAction = false;  // a button with one action: any value presses it
  };
  std::vector<Listed> listed_;  // the vendor controls last listed, by position
};

}  // namespace lumora::camera
