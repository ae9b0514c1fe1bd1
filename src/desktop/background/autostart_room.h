// "Start at login": ticking the box makes the session start this program at login through its
// autostart entry, clearing it removes the entry. The box's change handler runs also when
// start-up sets it from the settings file, so a program that now runs from another path
// rewrites the entry.
#pragma once

#include <QObject>
#include <filesystem>
#include <string>

#include "desktop/background/autostart_entry.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/log_room.h"

namespace lumora::desktop {

class AutostartRoom : public QObject {
  Q_OBJECT
 public:
  // `program` is the running executable (empty when unknown).
  AutostartRoom(FormControls& ui, LogRoom& log, std::filesystem::path entryFile,
                std::filesystem::path program);

  void StartWithWindowsCheckBoxChange();

 private:
  // Says what went wrong in the log and the status line; true when something did.
  bool Report(const AutostartOutcome& outcome);

  FormControls& ui_;
  LogRoom& log_;
  AutostartEntry entry_;
  std::filesystem::path program_;
};

}  // namespace lumora::desktop
