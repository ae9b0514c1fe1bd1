// Moves the options between the settings file and the window's controls: read once in every
// start-up, written when the window closes or refreshes.
#pragma once

#include <QSize>
#include <filesystem>
#include <string>

#include "desktop/program/desktop_settings.h"
#include "desktop/window/control_index.h"
#include "desktop/window/form_controls.h"
#include "desktop/window/form_state.h"
#include "platform/process_paths.h"

class QScreen;

namespace lumora::desktop {

class SettingsRoom {
 public:
  SettingsRoom(FormControls& ui, ControlIndex& controls, FormState& state,
               std::filesystem::path dataFolder, const platform::ProcessPaths& paths)
      : ui_(ui),
        controls_(controls),
        state_(state),
        dataFolder_(std::move(dataFolder)),
        paths_(paths) {}

  const std::filesystem::path& DataFolder() const { return dataFolder_; }
  std::filesystem::path SettingsFile() const { return SettingsFilePath(dataFolder_); }

  // The settings reader: options into their check boxes (their change handlers run), the
  // window size (fitted to the screen) and position (checked against the desktop), the last
  // used camera and the labels.
  void ReadSettings();
  // The settings writer. Throws IniError when the file cannot be written.
  void WriteSettings();
  // Why the settings file is there but cannot be used (not a text file, a folder, unreadable),
  // so that nothing will be written to it; empty when it can be used or is missing.
  std::string UnusableReason() const;

 private:
  QWidget* CaptionOf(int feature) const;
  // The stored window size (or the design size), within the screen's free area and not below
  // the window's minimum.
  QSize FittedWindowSize(const DesktopOptions& o, const QScreen* screen) const;

  FormControls& ui_;
  ControlIndex& controls_;
  FormState& state_;
  std::filesystem::path dataFolder_;
  const platform::ProcessPaths& paths_;
};

}  // namespace lumora::desktop
