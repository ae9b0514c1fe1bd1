#include "camera/v4l2/uvc_descriptors.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "model/text.h"
#include "model/utf8.h"

namespace lumora::v4l2 {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kInterfaceDescriptor = 0x04;
constexpr uint8_t kCsInterface = 0x24;
constexpr uint8_t kVideoClass = 0x0E;
constexpr uint8_t kVideoControlSubclass = 0x01;
constexpr uint8_t kExtensionUnitSubtype = 0x06;
constexpr size_t kExtensionUnitMinLength = 24;
// Far beyond any camera's descriptors; a larger file is not read.
constexpr std::streamsize kDescriptorLimit = 1 << 20;

std::optional<std::string> ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!in || !std::getline(in, text)) return std::nullopt;
  return text;
}

// The first line of a sysfs attribute, as raw bytes; empty when there is none.
std::string ReadLine(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (!in || !std::getline(in, text)) return {};
  return text;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  if (word.empty() || word.size() > text.size()) return false;
  for (size_t at = 0; at + word.size() <= text.size(); ++at)
    if (model::EqualsIgnoreCase(text.substr(at, word.size()), word)) return true;
  return false;
}

std::optional<uint16_t> ReadHex(const fs::path& file) {
  const std::optional<std::string> text = ReadText(file);
  if (!text || text->empty() || text->size() > 4) return std::nullopt;
  unsigned value = 0;
  for (const char c : *text) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return static_cast<uint16_t>(value);
}

capture::Guid GuidAt(const std::vector<uint8_t>& b, size_t at) {
  capture::Guid g;
  g.Data1 = static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
            static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  g.Data2 = static_cast<uint16_t>(b[at + 4] | b[at + 5] << 8);
  g.Data3 = static_cast<uint16_t>(b[at + 6] | b[at + 7] << 8);
  for (size_t i = 0; i < 8; ++i) g.Data4[i] = b[at + 8 + i];
  return g;
}

}  // namespace

std::vector<ExtensionUnitEntry> FindExtensionUnits(const std::vector<uint8_t>& d,
                                                   int interfaceNumber) {
  std::vector<ExtensionUnitEntry> units;
  bool inVideoControl = false;
  for (size_t at = 0; at + 2 <= d.size();) {
    const size_t length = d[at];
    if (length < 2 || at + length > d.size()) break;
    const uint8_t type = d[at + 1];
    if (type == kInterfaceDescriptor && length >= 9) {
      inVideoControl = d[at + 5] == kVideoClass && d[at + 6] == kVideoControlSubclass &&
                       (interfaceNumber < 0 || d[at + 2] == interfaceNumber);
    } else if (inVideoControl && type == kCsInterface && length >= kExtensionUnitMinLength &&
               d[at + 2] == kExtensionUnitSubtype) {
      units.push_back({d[at + 3], GuidAt(d, at + 4)});
    }
    at += length;
  }
  return units;
}

UvcIdentity ReadUvcIdentity(const std::string& sysClassDir, const std::string& nodeName) {
  UvcIdentity identity;
  std::error_code ec;
  const fs::path interface = fs::canonical(fs::path(sysClassDir) / nodeName / "device", ec);
  if (ec) return identity;
  const fs::path usbDevice = interface.parent_path();
  const std::optional<uint16_t> vendor = ReadHex(usbDevice / "idVendor");
  const std::optional<uint16_t> product = ReadHex(usbDevice / "idProduct");
  if (!vendor || !product) return identity;
  identity.HasIds = true;
  identity.Vendor = *vendor;
  identity.Product = *product;

  std::ifstream in(usbDevice / "descriptors", std::ios::binary);
  if (!in) return identity;
  std::vector<uint8_t> descriptors;
  descriptors.reserve(4096);
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    descriptors.insert(descriptors.end(), buffer, buffer + in.gcount());
    if (static_cast<std::streamsize>(descriptors.size()) > kDescriptorLimit) return identity;
  }
  // uvcvideo binds to the VideoControl interface; a camera with two functions (an infrared
  // sensor beside the colour one) has one each, and only this node's counts.
  const std::optional<uint16_t> number = ReadHex(interface / "bInterfaceNumber");
  identity.Units = FindExtensionUnits(descriptors, number ? *number : -1);
  return identity;
}

UsbStrings ReadUsbStrings(const std::string& sysClassDir, const std::string& nodeName) {
  UsbStrings strings;
  std::error_code ec;
  const fs::path interface = fs::canonical(fs::path(sysClassDir) / nodeName / "device", ec);
  if (ec) return strings;
  strings.Product = ReadLine(interface.parent_path() / "product");
  strings.Manufacturer = ReadLine(interface.parent_path() / "manufacturer");
  strings.Interface = ReadLine(interface / "interface");
  return strings;
}

std::string WholeUsbName(const UsbStrings& strings, std::string_view driverName) {
  const std::string& product = strings.Product;
  if (product.empty() || driverName.empty()) return {};
  // uvcvideo names a camera after its product and, where the device names its video function,
  // that name after a colon; whatever does not fit 31 bytes is cut, even inside a character.
  const auto cutFrom = [&](const std::string& whole) {
    return driverName.size() < whole.size() && std::string_view(whole).starts_with(driverName);
  };
  std::string whole;
  const std::string withFunction = product + ": " + strings.Interface;
  if (!strings.Interface.empty() && cutFrom(withFunction))
    whole = withFunction;
  else if (cutFrom(product))
    whole = product;
  else
    return {};
  // The maker's name ("Logitech" of "Logitech, Inc.") where the product's name lacks it.
  std::string_view maker = strings.Manufacturer;
  maker = maker.substr(0, maker.find_first_of(" ,"));
  if (maker.size() >= 2 && !ContainsIgnoringCase(product, maker))
    whole = std::string(maker) + " " + whole;
  return model::ValidUtf8(whole);
}

}  // namespace lumora::v4l2
