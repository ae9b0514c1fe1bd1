// Saving and loading profiles for the web edition: values come from the camera itself, and
// loading asks the camera for every flag and applies everything twice.
#pragma once

#include "profiles/store/profile_store.h"

namespace lumora::profiles {

class WebProfileStore : public ProfileStore {
 public:
  using ProfileStore::ProfileStore;

  // Saves the camera's current settings; true on completion. Errors of the camera or of the file
  // (IniError), and ProfileNameError, reach the caller; the file is then left as it was. The
  // caller resets its save buttons and labels afterwards.
  bool Saveprofile(int activeCam, std::string_view name);

  // Same results as the desktop's Loadprofile, without cached flags or slowdown.
  bool Loadprofile(int activeCam, std::string_view name);
};

}  // namespace lumora::profiles
