// Vendor controls in profile files: a section of their own, "Vendor Controls", one key per
// control by its stable name ("fov=wide", "hdr=on", "led_frequency=20"), which readers that do
// not know it ignore. Every way of applying a profile applies it after the standard controls.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camera/camera_control.h"
#include "profiles/files/ini_document.h"

namespace lumora::profiles {

inline constexpr std::string_view kVendorSection = "Vendor Controls";

// Camera `cam`'s vendor controls as a profile saves them: every control whose value is known
// (read, or written by Lumora for one that cannot be read back), buttons aside, in the files'
// order. Read before the profile file is opened for writing.
std::vector<std::pair<std::string, std::string>> VendorProfileValues(camera::CameraControl& cameras,
                                                                     int cam);
// Writes them into the profile's section.
void WriteVendorSection(IniDocument& doc,
                        const std::vector<std::pair<std::string, std::string>>& values);

struct VendorApplication {
  std::vector<std::string> lines;  // for the log: keys the camera lacks (one line), refusals
  int written = 0;                 // controls written
  std::string error;               // a write the camera could not make (unplugged, I/O)
};

// Applies the profile's section to camera `cam`. A control already at the profile's value is
// not written; the others go in an order that keeps the files' rules: a control written after
// another follows it, and one that needs another's choice is written while the other holds it
// (first when the profile gives the other that choice too, otherwise before the other is set).
// A profile without the section changes nothing and logs nothing.
VendorApplication ApplyVendorSection(camera::CameraControl& cameras, int cam,
                                     const IniDocument& profile);

}  // namespace lumora::profiles
