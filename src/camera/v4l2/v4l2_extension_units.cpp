#include "camera/v4l2/v4l2_extension_units.h"

#include <linux/uvcvideo.h>

#include <cerrno>
#include <optional>

#include "camera/v4l2/uvc_descriptors.h"
#include "camera/v4l2/v4l2_errors.h"

namespace lumora::v4l2 {
namespace {

using capture::HRESULT;
namespace hr = capture::hr;

class V4l2ExtensionUnits final : public capture::ExtensionUnits {
 public:
  V4l2ExtensionUnits(std::shared_ptr<V4l2Device> device, std::string sysClassDir,
                     std::string nodeName)
      : device_(std::move(device)),
        sysClassDir_(std::move(sysClassDir)),
        nodeName_(std::move(nodeName)) {}

  bool UsbIds(uint16_t& vendor, uint16_t& product) override {
    const UvcIdentity& id = Identity();
    vendor = id.Vendor;
    product = id.Product;
    return id.HasIds;
  }

  bool FindUnit(const capture::Guid& unit, uint8_t& unitId) override {
    for (const ExtensionUnitEntry& e : Identity().Units) {
      if (e.Guid != unit) continue;
      unitId = e.UnitId;
      return true;
    }
    return false;
  }

  std::vector<capture::ExtensionUnitInfo> Units() override {
    std::vector<capture::ExtensionUnitInfo> units;
    for (const ExtensionUnitEntry& e : Identity().Units) units.push_back({e.UnitId, e.Guid});
    return units;
  }

  HRESULT Query(const capture::Guid& unit, uint8_t selector, uint8_t request, uint8_t* data,
                uint16_t size) override {
    uint8_t unitId = 0;
    if (!FindUnit(unit, unitId)) return hr::kPropIdUnsupported;
    uvc_xu_control_query q{};
    q.unit = unitId;
    q.selector = selector;
    q.query = request;
    q.size = size;
    q.data = data;
    const int r = device_->Ioctl(UVCIOC_CTRL_QUERY, &q);
    switch (-r) {
      case ENOENT:   // no such unit or control in the driver's view
      case EBADRQC:  // the control does not take that request
        return hr::kPropIdUnsupported;
      case ENOBUFS:  // the size is not the control's
        return hr::kInsufficientBuffer;
      default:
        return ResultFromErrno(r);
    }
  }

 private:
  const UvcIdentity& Identity() {
    if (!identity_) identity_ = ReadUvcIdentity(sysClassDir_, nodeName_);
    return *identity_;
  }

  std::shared_ptr<V4l2Device> device_;
  std::string sysClassDir_;
  std::string nodeName_;
  std::optional<UvcIdentity> identity_;
};

}  // namespace

std::shared_ptr<capture::ExtensionUnits> MakeV4l2ExtensionUnits(std::shared_ptr<V4l2Device> device,
                                                                std::string sysClassDir,
                                                                std::string nodeName) {
  return std::make_shared<V4l2ExtensionUnits>(std::move(device), std::move(sysClassDir),
                                              std::move(nodeName));
}

}  // namespace lumora::v4l2
