// Camera access through the real V4L2 backend onto a fake device tree, without waits: what the
// camera, profile and window tests open.
#pragma once

#include "camera/camera_control.h"
#include "camera/v4l2/v4l2_capture_system.h"
#include "support/fake_uvc_device.h"
#include "support/sim_fixture.h"

namespace lumora::testing {

// `tree` must outlive every camera access opened with these settings. No vendor-control files
// are read unless the test names their folders.
inline camera::CameraAccessSettings FakeV4l2CameraSettings(FakeUvcTree& tree,
                                                           platform::Clock& clock = NoWaitClock()) {
  camera::CameraAccessSettings settings;
  settings.VendorFoldersGiven = true;
  settings.Clock = &clock;
  settings.OpenSystem = [&tree] { return v4l2::OpenV4l2CaptureSystem(tree, tree.Paths()); };
  return settings;
}

}  // namespace lumora::testing
