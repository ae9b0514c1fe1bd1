// A UVC camera's identity as sysfs shows it: its USB ids and the extension units its
// descriptors declare, found by GUID. Reading them costs no USB traffic.
#pragma once

#include <cstdint>
#include <string>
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

}  // namespace lumora::v4l2
