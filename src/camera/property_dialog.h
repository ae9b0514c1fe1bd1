// Shows a device's own settings dialog. The desktop program registers one; without one,
// nothing is shown.
#pragma once

#include <string>
#include <vector>

#include "camera/capture/capture_filter.h"

namespace lumora::camera {

class PropertyDialogPresenter {
 public:
  virtual ~PropertyDialogPresenter() = default;
  // Modal: returns when the user closes the dialog. Changes go to `pages` as the user makes them.
  virtual void ShowModal(const std::string& caption, capture::PropertyPages& pages,
                         const std::vector<capture::DeviceControl>& controls) = 0;
};

}  // namespace lumora::camera
