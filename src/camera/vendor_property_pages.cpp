#include "camera/vendor_property_pages.h"

#include "camera/camera_errors.h"
#include "camera/fcamera.h"

namespace lumora::camera {

using capture::DeviceControl;
using capture::HRESULT;
namespace hr = capture::hr;

VendorPropertyPages::VendorPropertyPages(std::shared_ptr<capture::PropertyPages> driver,
                                         TFCamera& camera)
    : driver_(std::move(driver)), camera_(camera) {}

HRESULT VendorPropertyPages::GetPages(std::vector<DeviceControl>& controls) {
  if (HRESULT r = driver_->GetPages(controls); capture::Failed(r)) return r;
  std::vector<vendor::VendorControlState> states;
  try {
    states = camera_.VendorControls();
  } catch (const std::exception& e) {
    camera_.Logme(std::string("vendor controls left out of the dialog: ") + e.what());
  }
  listed_.clear();
  for (const vendor::VendorControlState& s : states) {
    DeviceControl c;
    c.Id = kVendorControlIdBase + static_cast<uint32_t>(listed_.size());
    c.Name = s.Name;
    c.Group = kVendorControlsGroup;
    c.Help = s.Help;
    c.ReadOnly = !s.Writable;
    c.ValueKnown = s.Known && s.Value >= 0;
    c.Value = c.ValueKnown ? s.Value : 0;
    switch (s.Type) {
      case vendor::ValueType::Unsigned:
      case vendor::ValueType::Signed:
        c.Type = DeviceControl::Kind::Integer;
        c.Min = s.Min;
        c.Max = s.Max;
        c.Step = s.Step;
        c.Default = s.HasDefault ? s.Default : s.Min;
        break;
      case vendor::ValueType::Boolean:
        c.Type = DeviceControl::Kind::Boolean;
        c.Max = 1;
        c.Default = s.HasDefault ? s.Default : 0;
        break;
      case vendor::ValueType::Menu:
      case vendor::ValueType::Button:
        c.Type = s.Type == vendor::ValueType::Menu ? DeviceControl::Kind::Menu
                                                   : DeviceControl::Kind::Button;
        c.Max = static_cast<int64_t>(s.Choices.size()) - 1;
        c.Default = s.HasDefault ? s.Default : 0;
        if (s.Type == vendor::ValueType::Menu || s.Choices.size() > 1)
          for (size_t i = 0; i < s.Choices.size(); ++i)
            c.MenuItems.emplace_back(static_cast<int64_t>(i), s.Choices[i].second);
        break;
    }
    c.HasDefault = s.HasDefault;
    listed_.push_back({s.Key, s.Type == vendor::ValueType::Button && s.Choices.size() == 1});
    controls.push_back(std::move(c));
  }
  return hr::kOk;
}

HRESULT VendorPropertyPages::SetControl(uint32_t id, int64_t value) {
  if (id < kVendorControlIdBase) return driver_->SetControl(id, value);
  const size_t index = id - kVendorControlIdBase;
  if (index >= listed_.size()) return hr::kPropIdUnsupported;
  try {
    camera_.SetVendorControl(listed_[index].key, listed_[index].singleAction ? 0 : value);
    return hr::kOk;
  } catch (const EOleSysError& e) {
    return e.ErrorCode();
  } catch (const std::exception&) {
    return hr::kPropIdUnsupported;
  }
}

}  // namespace lumora::camera
