// A UVC camera's identity as sysfs shows it: its USB ids and the extension units its
// descriptors declare, found by GUID. Reading them costs no USB traffic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "camera/capture/property_ids.h"

namespace lumora::v4l2 {

struct ExtensionUnitEntry {
  uint8_t UnitId = 0;
  capture::Guid Guid;
};

struct UvcIdentity {
  bool HasIds = false;
  uint16_t Vendor = 0;
  uint16_t Product = 0;
  std::vector<ExtensionUnitEntry> Units;
};

// The extension units in a USB descriptor set (the sysfs "descriptors" file: the device
// descriptor, then each configuration with its interfaces): those of the VideoControl interface
// numbered `interfaceNumber`, or of every VideoControl interface for -1. A truncated or
// malformed set gives what was found before the fault.
std::vector<ExtensionUnitEntry> FindExtensionUnits(const std::vector<uint8_t>& descriptors,
                                                   int interfaceNumber);

// The identity of video node `nodeName` ("video0"): <sysClassDir>/<node>/device is its USB
// interface, whose parent holds idVendor, idProduct and descriptors. Empty (HasIds false) for a
// node that is not a USB camera or whose files cannot be read.
UvcIdentity ReadUvcIdentity(const std::string& sysClassDir, const std::string& nodeName);

// The USB device's own strings, as sysfs shows them (the bytes the kernel wrote; empty where the
// device has none): its product and manufacturer, and the VideoControl interface's name.
struct UsbStrings {
  std::string Product;
  std::string Manufacturer;
  std::string Interface;
};
UsbStrings ReadUsbStrings(const std::string& sysClassDir, const std::string& nodeName);

// The camera's whole name where the driver cut `driverName` short (uvcvideo keeps 31 bytes of
// "product" or "product: interface"), with the maker's name first when the product's name lacks
// it; valid UTF-8. Empty when the driver's name is not a cut form of the device's strings.
std::string WholeUsbName(const UsbStrings& strings, std::string_view driverName);

}  // namespace lumora::v4l2
