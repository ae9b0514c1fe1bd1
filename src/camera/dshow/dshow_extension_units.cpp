// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/dshow/dshow_extension_units.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "camera/dshow/dshow_controls.h"

namespace lumora::dshow {
namespace {

using capture::HRESULT;
namespace hr = capture::hr;
namespace uvc = capture::uvc;

constexpr HRESULT kMoreData = HRESULT_FROM_WIN32(ERROR_MORE_DATA);
constexpr HRESULT kSetNotFound = HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
// A driver with more nodes than this describes nothing real.
constexpr DWORD kMaxNodes = 256;

capture::Guid FromGuid(const GUID& g) {
  capture::Guid out;
  out.Data1 = g.Data1;
  out.Data2 = g.Data2;
  out.Data3 = g.Data3;
  std::memcpy(out.Data4.data(), g.Data4, 8);
  return out;
}

// What a caller of ExtensionUnits::Query is told: "unsupported" for a unit, control or request
// the camera does not have; the camera's own answer otherwise (a stall: kGenFailure).
HRESULT Answer(HRESULT result) {
  if (result == kSetNotFound || result == kNotFound) return hr::kPropIdUnsupported;
  return result;
}

class DshowExtensionUnits final : public capture::ExtensionUnits {
 public:
  DshowExtensionUnits(ComPtr<IKsTopologyInfo> topology, std::string devicePath)
      : topology_(std::move(topology)), devicePath_(std::move(devicePath)) {}

  bool UsbIds(uint16_t& vendor, uint16_t& product) override {
    return UsbIdsOfDevicePath(devicePath_, vendor, product);
  }

  bool FindUnit(const capture::Guid& unit, uint8_t& id) override {
    id = 0;  // the node's number is not the unit's id in the USB descriptors
    return Node(unit) != nullptr;
  }

  std::vector<capture::ExtensionUnitInfo> Units() override {
    std::vector<capture::ExtensionUnitInfo> units;
    for (NodeControl& node : Nodes())
      for (const GUID& set : PropertySetsOf(node)) units.push_back({0, FromGuid(set)});
    return units;
  }

  HRESULT Query(const capture::Guid& unit, uint8_t selector, uint8_t request, uint8_t* data,
                uint16_t size) override {
    NodeControl* node = Node(unit);
    if (!node) return hr::kPropIdUnsupported;
    const GUID set = ToGuid(unit);
    switch (request) {
      case uvc::kGetCur:
        return Answer(Property(*node, set, selector, KSPROPERTY_TYPE_GET, data, size));
      case uvc::kSetCur:
        return Answer(Property(*node, set, selector, KSPROPERTY_TYPE_SET, data, size));
      case uvc::kGetLen: {
        // Asked with no room, the driver says how much the control needs.
        ULONG needed = 0;
        const HRESULT r = Property(*node, set, selector, KSPROPERTY_TYPE_GET, nullptr, 0, &needed);
        if ((r != kMoreData && FAILED(r)) || needed == 0 || needed > 0xFFFF || size < 2)
          return FAILED(r) ? Answer(r) : hr::kPropIdUnsupported;
        data[0] = static_cast<uint8_t>(needed);
        data[1] = static_cast<uint8_t>(needed >> 8);
        return hr::kOk;
      }
      case uvc::kGetInfo: {
        KSPROPERTY_DESCRIPTION description{};
        const HRESULT r = Property(*node, set, selector, KSPROPERTY_TYPE_BASICSUPPORT, &description,
                                   sizeof description);
        if (FAILED(r)) return Answer(r);
        if (size < 1) return hr::kInvalidArg;
        data[0] = static_cast<uint8_t>(
            (description.AccessFlags & KSPROPERTY_TYPE_GET ? uvc::kInfoGet : 0) |
            (description.AccessFlags & KSPROPERTY_TYPE_SET ? uvc::kInfoSet : 0));
        return hr::kOk;
      }
      case uvc::kGetMin:
      case uvc::kGetMax:
      case uvc::kGetRes:
        return Range(*node, set, selector, request, data, size);
      case uvc::kGetDef:
        return Default(*node, set, selector, data, size);
      default:
        return hr::kPropIdUnsupported;
    }
  }

 private:
  struct NodeControl {
    DWORD id = 0;
    ComPtr<IKsControl> control;
  };

  // The device-specific nodes, each with its IKsControl, asked once.
  std::vector<NodeControl>& Nodes() {
    if (listed_) return nodes_;
    listed_ = true;
    DWORD count = 0;
    if (FAILED(topology_->get_NumNodes(&count))) return nodes_;
    for (DWORD i = 0; i < count && i < kMaxNodes; ++i) {
      GUID type{};
      if (FAILED(topology_->get_NodeType(i, &type)) || !IsEqualGUID(type, kNodeTypeDeviceSpecific))
        continue;
      NodeControl node;
      node.id = i;
      if (SUCCEEDED(topology_->CreateNodeInstance(i, kIidKsControl, node.control.PutVoid())) &&
          node.control)
        nodes_.push_back(std::move(node));
    }
    return nodes_;
  }

  // The node whose property set is `unit`; null when none is. As the driver's documentation
  // does: its info property answers, with data or with the size it needs.
  NodeControl* Node(const capture::Guid& unit) {
    for (auto& [known, index] : found_)
      if (known == unit) return index ? &nodes_[*index] : nullptr;
    const GUID set = ToGuid(unit);
    std::optional<size_t> match;
    std::vector<NodeControl>& nodes = Nodes();
    for (size_t i = 0; i < nodes.size() && !match; ++i) {
      ULONG returned = 0;
      const HRESULT r = Property(nodes[i], set, KSPROPERTY_EXTENSION_UNIT_INFO, KSPROPERTY_TYPE_GET,
                                 nullptr, 0, &returned);
      if (SUCCEEDED(r) || r == kMoreData) match = i;
    }
    found_.push_back({unit, match});
    return match ? &nodes_[*match] : nullptr;
  }

  // The property sets a node has (for the units' list); none when it does not tell.
  std::vector<GUID> PropertySetsOf(NodeControl& node) {
    ULONG needed = 0;
    const HRESULT asked =
        Property(node, GUID_NULL, 0, KSPROPERTY_TYPE_SETSUPPORT, nullptr, 0, &needed);
    if ((asked != kMoreData && FAILED(asked)) || needed == 0 || needed % sizeof(GUID) != 0 ||
        needed > 64 * sizeof(GUID))
      return {};
    std::vector<GUID> sets(needed / sizeof(GUID));
    ULONG returned = 0;
    if (FAILED(Property(node, GUID_NULL, 0, KSPROPERTY_TYPE_SETSUPPORT, sets.data(), needed,
                        &returned)))
      return {};
    sets.resize(returned / sizeof(GUID));
    return sets;
  }

  HRESULT Property(NodeControl& node, const GUID& set, ULONG id, ULONG flags, void* data,
                   ULONG size, ULONG* returned = nullptr) {
    KSP_NODE property{};
    property.Property.Set = set;
    property.Property.Id = id;
    property.Property.Flags = flags | KSPROPERTY_TYPE_TOPOLOGY;
    property.NodeId = node.id;
    ULONG bytes = 0;
    const HRESULT r = node.control->KsProperty(reinterpret_cast<PKSPROPERTY>(&property),
                                               sizeof property, data, size, &bytes);
    if (returned) *returned = bytes;
    return r;
  }

  // GET_MIN, GET_MAX and GET_RES from the basic-support answer: a description, a members header
  // of ranges, then the minimum and the maximum as the control's bytes (the driver reports no
  // resolution for extension units, nor stepped ranges).
  HRESULT Range(NodeControl& node, const GUID& set, uint8_t selector, uint8_t request,
                uint8_t* data, uint16_t size) {
    std::vector<uint8_t> answer(sizeof(KSPROPERTY_DESCRIPTION) + sizeof(KSPROPERTY_MEMBERSHEADER) +
                                3u * size);
    ULONG returned = 0;
    const HRESULT r = Property(node, set, selector, KSPROPERTY_TYPE_BASICSUPPORT, answer.data(),
                               static_cast<ULONG>(answer.size()), &returned);
    if (FAILED(r)) return Answer(r);
    const uint8_t* members = MembersOf(answer, returned, KSPROPERTY_MEMBER_RANGES, 2u * size);
    if (!members || request == uvc::kGetRes) return hr::kPropIdUnsupported;
    std::memcpy(data, members + (request == uvc::kGetMax ? size : 0), size);
    return hr::kOk;
  }

  // GET_DEF from the default-values answer: a description, a members header of values flagged
  // as the default, then the value.
  HRESULT Default(NodeControl& node, const GUID& set, uint8_t selector, uint8_t* data,
                  uint16_t size) {
    std::vector<uint8_t> answer(sizeof(KSPROPERTY_DESCRIPTION) + sizeof(KSPROPERTY_MEMBERSHEADER) +
                                size);
    ULONG returned = 0;
    const HRESULT r = Property(node, set, selector, KSPROPERTY_TYPE_DEFAULTVALUES, answer.data(),
                               static_cast<ULONG>(answer.size()), &returned);
    if (FAILED(r)) return Answer(r);
    const uint8_t* members = MembersOf(answer, returned, KSPROPERTY_MEMBER_VALUES, size);
    if (!members) return hr::kPropIdUnsupported;
    std::memcpy(data, members, size);
    return hr::kOk;
  }

  // The member data after the first members header of `kind`, when it holds `needed` bytes.
  static const uint8_t* MembersOf(const std::vector<uint8_t>& answer, ULONG returned, ULONG kind,
                                  size_t needed) {
    if (returned > answer.size() ||
        returned < sizeof(KSPROPERTY_DESCRIPTION) + sizeof(KSPROPERTY_MEMBERSHEADER))
      return nullptr;
    KSPROPERTY_DESCRIPTION description;
    std::memcpy(&description, answer.data(), sizeof description);
    if (description.MembersListCount == 0) return nullptr;
    KSPROPERTY_MEMBERSHEADER header;
    std::memcpy(&header, answer.data() + sizeof description, sizeof header);
    const size_t offset = sizeof description + sizeof header;
    const size_t bytes = static_cast<size_t>(header.MembersSize) * header.MembersCount;
    if (header.MembersFlags != kind || bytes < needed || offset + needed > returned) return nullptr;
    return answer.data() + offset;
  }

  ComPtr<IKsTopologyInfo> topology_;
  std::string devicePath_;
  bool listed_ = false;
  std::vector<NodeControl> nodes_;
  std::vector<std::pair<capture::Guid, std::optional<size_t>>> found_;
};

// The four hex digits after `tag` ("vid_") in `path`, in any letter case.
std::optional<uint16_t> HexAfter(const std::string& path, const char* tag) {
  std::string lower;
  for (const char c : path) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find(tag);
  if (at == std::string::npos || at + std::strlen(tag) + 4 > lower.size()) return std::nullopt;
  uint16_t value = 0;
  for (size_t i = at + std::strlen(tag); i < at + std::strlen(tag) + 4; ++i) {
    const char c = lower[i];
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = static_cast<uint16_t>(value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10));
  }
  return value;
}

}  // namespace

bool UsbIdsOfDevicePath(const std::string& devicePath, uint16_t& vendor, uint16_t& product) {
  const std::optional<uint16_t> v = HexAfter(devicePath, "vid_");
  const std::optional<uint16_t> p = HexAfter(devicePath, "pid_");
  if (!v || !p) return false;
  vendor = *v;
  product = *p;
  return true;
}

std::shared_ptr<capture::ExtensionUnits> MakeDshowExtensionUnits(ComPtr<IKsTopologyInfo> topology,
                                                                 std::string devicePath) {
  if (!topology) return nullptr;
  return std::make_shared<DshowExtensionUnits>(std::move(topology), std::move(devicePath));
}

}  // namespace lumora::dshow
