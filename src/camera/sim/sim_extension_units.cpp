#include "camera/sim/sim_extension_units.h"

#include <string>
#include <vector>

#include "camera/vendor/vendor_mapping.h"

namespace lumora::sim {
namespace {

using capture::HRESULT;
using nlohmann::json;
namespace hr = capture::hr;
namespace uvc = capture::uvc;

const json* CameraAt(const json& doc, size_t index) {
  auto it = doc.find("cameras");
  if (it == doc.end() || !it->is_array() || index >= it->size() || !(*it)[index].is_object())
    return nullptr;
  return &(*it)[index];
}

bool Present(const json& cam) {
  auto it = cam.find("present");
  return it == cam.end() || !it->is_boolean() || it->get<bool>();
}

// "00 02 ff" -> bytes; junk reads as none.
std::vector<uint8_t> Bytes(const json& control, const char* key) {
  std::vector<uint8_t> out;
  auto it = control.find(key);
  if (it == control.end() || !it->is_string()) return out;
  const std::string& text = it->get_ref<const std::string&>();
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    try {
      out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    } catch (...) {
      return {};
    }
    i += 2;
  }
  return out;
}

std::string Hex(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    if (i) out += ' ';
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

int Int(const json& o, const char* key, int fallback) {
  auto it = o.find(key);
  return it != o.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

class SimExtensionUnits final : public capture::ExtensionUnits {
 public:
  SimExtensionUnits(std::shared_ptr<SimCameraFile> file, size_t index)
      : file_(std::move(file)), index_(index) {}

  bool UsbIds(uint16_t& vendor, uint16_t& product) override {
    const auto doc = file_->Read();
    const json* cam = CameraAt(*doc, index_);
    if (!cam) return false;
    auto it = cam->find("usb");
    if (it == cam->end() || !it->is_string()) return false;
    const std::string& ids = it->get_ref<const std::string&>();
    if (ids.size() != 9 || ids[4] != ':') return false;
    try {
      vendor = static_cast<uint16_t>(std::stoul(ids.substr(0, 4), nullptr, 16));
      product = static_cast<uint16_t>(std::stoul(ids.substr(5), nullptr, 16));
    } catch (...) {
      return false;
    }
    return true;
  }

  bool FindUnit(const capture::Guid& unit, uint8_t& id) override {
    const auto doc = file_->Read();
    const json* u = Unit(*doc, unit);
    if (!u) return false;
    id = static_cast<uint8_t>(Int(*u, "id", 0));
    return true;
  }

  std::vector<capture::ExtensionUnitInfo> Units() override {
    std::vector<capture::ExtensionUnitInfo> units;
    const auto doc = file_->Read();
    const json* cam = CameraAt(*doc, index_);
    if (!cam) return units;
    auto all = cam->find("extensionUnits");
    if (all == cam->end() || !all->is_object()) return units;
    for (const auto& [key, unit] : all->items()) {
      const auto guid = vendor::ParseGuid(key);
      if (guid && unit.is_object())
        units.push_back({static_cast<uint8_t>(Int(unit, "id", 0)), *guid});
    }
    return units;
  }

  HRESULT Query(const capture::Guid& unit, uint8_t selector, uint8_t request, uint8_t* data,
                uint16_t size) override {
    const auto doc = file_->Read();
    const json* cam = CameraAt(*doc, index_);
    if (!cam || !Present(*cam)) return hr::kDeviceNotConnected;
    const json* c = Control(*doc, unit, selector);
    if (!c) return hr::kPropIdUnsupported;
    const int length = Int(*c, "length", 1);
    const int info = Int(*c, "info", uvc::kInfoGet | uvc::kInfoSet);
    switch (request) {
      case uvc::kGetLen:
        if (size != 2) return hr::kInsufficientBuffer;
        data[0] = static_cast<uint8_t>(length & 0xFF);
        data[1] = static_cast<uint8_t>(length >> 8);
        return hr::kOk;
      case uvc::kGetInfo:
        if (size != 1) return hr::kInsufficientBuffer;
        data[0] = static_cast<uint8_t>(info);
        return hr::kOk;
      case uvc::kSetCur: {
        if (size != length) return hr::kInsufficientBuffer;
        if (!(info & uvc::kInfoSet)) return hr::kPropIdUnsupported;
        auto f = c->find("failSet");
        if (f != c->end() && f->is_boolean() && f->get<bool>()) return hr::kGenFailure;
        const std::string key = GuidKey(unit);
        const std::string sel = std::to_string(selector);
        HRESULT result = hr::kOk;
        try {
          file_->Update([&](json& d) {
            auto cams = d.find("cameras");
            if (cams == d.end() || !cams->is_array() || index_ >= cams->size()) {
              result = hr::kDeviceNotConnected;
              return false;
            }
            json& control = (*cams)[index_]["extensionUnits"][key]["controls"][sel];
            control["cur"] = Hex(data, size);
            return true;
          });
        } catch (const std::exception&) {
          return hr::kIoDevice;
        }
        return result;
      }
      default: {
        if (size != length) return hr::kInsufficientBuffer;
        if (!(info & uvc::kInfoGet)) return hr::kPropIdUnsupported;
        const char* key = request == uvc::kGetCur   ? "cur"
                          : request == uvc::kGetMin ? "min"
                          : request == uvc::kGetMax ? "max"
                          : request == uvc::kGetRes ? "res"
                          : request == uvc::kGetDef ? "def"
                                                    : nullptr;
        if (!key) return hr::kPropIdUnsupported;
        const std::vector<uint8_t> bytes = Bytes(*c, key);
        for (uint16_t i = 0; i < size; ++i) data[i] = i < bytes.size() ? bytes[i] : 0;
        return hr::kOk;
      }
    }
  }

 private:
  static std::string GuidKey(const capture::Guid& unit) { return vendor::FormatGuid(unit); }

  const json* Unit(const json& doc, const capture::Guid& unit) const {
    const json* cam = CameraAt(doc, index_);
    if (!cam) return nullptr;
    auto units = cam->find("extensionUnits");
    if (units == cam->end() || !units->is_object()) return nullptr;
    auto u = units->find(GuidKey(unit));
    return u != units->end() && u->is_object() ? &*u : nullptr;
  }

  const json* Control(const json& doc, const capture::Guid& unit, uint8_t selector) const {
    const json* u = Unit(doc, unit);
    if (!u) return nullptr;
    auto controls = u->find("controls");
    if (controls == u->end() || !controls->is_object()) return nullptr;
    auto c = controls->find(std::to_string(selector));
    return c != controls->end() && c->is_object() ? &*c : nullptr;
  }

  std::shared_ptr<SimCameraFile> file_;
  size_t index_;
};

}  // namespace

std::shared_ptr<capture::ExtensionUnits> MakeSimExtensionUnits(std::shared_ptr<SimCameraFile> file,
                                                               size_t index) {
  return std::make_shared<SimExtensionUnits>(std::move(file), index);
}

}  // namespace lumora::sim
