/*
 * Picks the capture backend at run time between simulated and real cameras, and at compile time
 * between DirectShow and V4L2.
 */
#include "camera/capture_system_factory.h"

#include <cstdlib>

#include "camera/sim/sim_capture_system.h"
#ifdef _WIN32
#include "camera/dshow/dshow_capture_system.h"
#else
#include "camera/v4l2/v4l2_capture_system.h"
#endif

namespace lumora::camera {

std::shared_ptr<capture::CaptureSystem> OpenCaptureSystemFromEnvironment() {
  const char* sim = std::getenv("LUMORA_SIM");
  // A variable that is set but empty counts as unset.
  if (sim != nullptr && *sim != '\0') return sim::OpenSimCaptureSystem(sim);
#ifdef _WIN32
  return dshow::OpenDirectShowCaptureSystem();
#else
  return v4l2::OpenV4l2CaptureSystem(v4l2::SystemV4l2Io());
#endif
}

}  // namespace lumora::camera
