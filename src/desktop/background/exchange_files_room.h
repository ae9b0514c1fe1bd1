// The button-panel exchange: the window watches the data folder for "command.cmf", answers a list
// request in "queryresult.qrs" or applies the camera/profile pair asked for, and deletes the
// command file, which tells the panel that its request is done. A file is taken once it holds
// still; where the folder cannot be watched, the window looks every 50 ms instead.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/window/form_controls.h"
#include "platform/events/folder_watch.h"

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
    // The system's folder watch; null looks every 50 ms.
    std::function<std::unique_ptr<platform::FolderWatch>()> makeWatch;
  };
  explicit ExchangeFilesRoom(Parts parts);

  // Watching starts at the end of start-up and runs for the life of the window.
  void Start();
  void Stop();
  // Whether changes in the folder are told (false: it is looked at every 50 ms).
  bool WatchingFolder() const { return watch_ != nullptr; }
  bool LookingEvery50ms() const { return commandTimer_.isActive(); }
  // A change was told and the file is taken when it has held still.
  bool Settling() const { return settleTimer_.isActive(); }

  // One look at the command file when looking every 50 ms: taken once two looks agree.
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
  void FolderChanged(const platform::FolderChange& change);
  void WatchEnded();
  // Handles the command file; false when it has to wait (a profile is being applied).
  bool TakeCommand(const std::filesystem::path& file);
  void Log(const std::string& line);

  Parts p_;
  std::unique_ptr<platform::FolderWatch> watch_;
  QTimer commandTimer_;
  QTimer settleTimer_;
  struct Seen {
    uintmax_t size;
    std::filesystem::file_time_type written;
  };
  std::optional<Seen> lastSeen_;
};

}  // namespace lumora::desktop
