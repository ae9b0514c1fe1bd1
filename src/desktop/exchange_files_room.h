// The button-panel exchange: every 50 ms the window looks for "command.cmf" in the data folder,
// answers a list request in "queryresult.qrs" or applies the camera/profile pair asked for, and
// deletes the command file, which tells the panel that its request is done.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/form_controls.h"

namespace lumora::camera {
class CameraControl;
}
namespace lumora::profiles {
class ProfileStore;
}

namespace lumora::desktop {

class LogRoom;
class PairActivationRoom;

class ExchangeFilesRoom : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    FormControls& ui;
    camera::CameraControl& cameras;
    profiles::ProfileStore& store;
    PairActivationRoom& activation;
    LogRoom& log;
    std::filesystem::path dataFolder;
  };
  explicit ExchangeFilesRoom(Parts parts);

  // Polling starts at the end of start-up and runs for the life of the window.
  void Start();
  void Stop();
  bool Polling() const { return commandTimer_.isActive(); }

  // One look at the command file (the timer's tick).
  void CommandTimerTimer();
  void IPC_Querycams();
  // False when it could not be handled now (a profile is being applied) and should be retried.
  bool IPC_setprofile(const std::string& CommandString);
  void StreamDeckMessageClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A file still being written changes between two looks; it is handled once it holds still.
  bool Settled(const std::filesystem::path& file);
  void Log(const std::string& line);

  Parts p_;
  QTimer commandTimer_;
  struct Seen {
    uintmax_t size;
    std::filesystem::file_time_type written;
  };
  std::optional<Seen> lastSeen_;
};

}  // namespace lumora::desktop
