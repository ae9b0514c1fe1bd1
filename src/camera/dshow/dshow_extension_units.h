// SPDX-License-Identifier: GPL-3.0-or-later
// A DirectShow camera's USB Video Class extension units behind the capture interfaces: the UVC
// driver shows each unit as a node of the filter's topology (IKsTopologyInfo), of the
// device-specific node type, whose controls are the property set named by the unit's GUID, one
// property id per control selector, reached through the node's IKsControl.
#pragma once

#include <memory>
#include <string>

#include "camera/capture/extension_units.h"
#include "camera/dshow/com_ptr.h"
#include "camera/dshow/ks_topology.h"

namespace lumora::dshow {

// The units of the filter whose topology is `topology`; `devicePath` gives the USB ids.
std::shared_ptr<capture::ExtensionUnits> MakeDshowExtensionUnits(ComPtr<IKsTopologyInfo> topology,
                                                                 std::string devicePath);

// The USB vendor and product ids in a device path ("\\?\usb#vid_046d&pid_085e&mi_00#..."); false
// when it names none.
bool UsbIdsOfDevicePath(const std::string& devicePath, uint16_t& vendor, uint16_t& product);

}  // namespace lumora::dshow
