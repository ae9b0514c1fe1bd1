/*
 * Adapts DirectShow's control interfaces to the capture layer's. Each adapter owns one COM
 * reference, converts argument types, and returns the driver's code unchanged; no range or flag is
 * checked on the way.
 */
#include "camera/dshow/dshow_controls.h"

namespace lumora::dshow {
namespace {

using capture::HRESULT;

// The two interfaces have the same three calls with the same arguments; only the id's enum
// type differs.
template <typename Interface, typename PropertyEnum>
class ControlAdapter final : public capture::ControlInterface {
 public:
  explicit ControlAdapter(ComPtr<Interface> itf) : itf_(std::move(itf)) {}

  HRESULT Get(int32_t property, int32_t& value, int32_t& flags) override {
    // The driver writes through long pointers, a different type from int32_t even where both have
    // 32 bits, hence the locals. They start at zero and are copied out on failure too, so the
    // caller's old values do not survive a failed call.
    long v = 0, f = 0;
    const HRESULT hr = itf_->Get(static_cast<PropertyEnum>(property), &v, &f);
    value = static_cast<int32_t>(v);
    flags = static_cast<int32_t>(f);
    return hr;
  }
  HRESULT Set(int32_t property, int32_t value, int32_t flags) override {
    return itf_->Set(static_cast<PropertyEnum>(property), value, flags);
  }
  HRESULT GetRange(int32_t property, int32_t& min, int32_t& max, int32_t& step,
                   int32_t& defaultValue, int32_t& capsFlags) override {
    // As in Get, all five outputs are overwritten whatever the result.
    long mn = 0, mx = 0, st = 0, def = 0, caps = 0;
    const HRESULT hr =
        itf_->GetRange(static_cast<PropertyEnum>(property), &mn, &mx, &st, &def, &caps);
    min = static_cast<int32_t>(mn);
    max = static_cast<int32_t>(mx);
    step = static_cast<int32_t>(st);
    defaultValue = static_cast<int32_t>(def);
    capsFlags = static_cast<int32_t>(caps);
    return hr;
  }

 private:
  ComPtr<Interface> itf_;
};

class KsAdapter final : public capture::KsPropertySet {
 public:
  explicit KsAdapter(ComPtr<IKsPropertySet> set) : set_(std::move(set)) {}

  HRESULT Get(const capture::Guid& set, uint32_t id, uint8_t* data, uint32_t size,
              uint32_t& returned) override {
    DWORD bytes = 0;
    const GUID guid = ToGuid(set);
    // The null pointer and zero size mean that no instance data accompanies the property.
    const HRESULT hr = set_->Get(guid, id, nullptr, 0, data, size, &bytes);
    // Zero when the driver wrote no count, so a caller can compare it with the size it asked for.
    returned = bytes;
    return hr;
  }
  HRESULT Set(const capture::Guid& set, uint32_t id, const uint8_t* data, uint32_t size) override {
    const GUID guid = ToGuid(set);
    // The COM call takes a non-const pointer even for input, so the const has to be cast away.
    return set_->Set(guid, id, nullptr, 0, const_cast<uint8_t*>(data), size);
  }

 private:
  ComPtr<IKsPropertySet> set_;
};

}  // namespace

GUID ToGuid(const capture::Guid& g) {
  // Copied field by field, which does not depend on the two structs sharing a memory layout.
  GUID guid{};
  guid.Data1 = g.Data1;
  guid.Data2 = g.Data2;
  guid.Data3 = g.Data3;
  for (size_t i = 0; i < 8; ++i) guid.Data4[i] = g.Data4[i];
  return guid;
}

std::shared_ptr<capture::ControlInterface> WrapVideoProcAmp(ComPtr<IAMVideoProcAmp> amp) {
  // The enum argument gives the adapter this interface's own property id type.
  return std::make_shared<ControlAdapter<IAMVideoProcAmp, VideoProcAmpProperty>>(std::move(amp));
}

std::shared_ptr<capture::ControlInterface> WrapCameraControl(ComPtr<IAMCameraControl> control) {
  return std::make_shared<ControlAdapter<IAMCameraControl, CameraControlProperty>>(
      std::move(control));
}

std::shared_ptr<capture::KsPropertySet> WrapKsPropertySet(ComPtr<IKsPropertySet> set) {
  return std::make_shared<KsAdapter>(std::move(set));
}

}  // namespace lumora::dshow
