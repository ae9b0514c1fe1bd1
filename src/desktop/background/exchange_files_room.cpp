#include "desktop/background/exchange_files_room.h"

#include <QEvent>
#include <QLabel>
#include <system_error>
#include <vector>

#include "camera/camera_control.h"
#include "desktop/profiles/pair_activation_room.h"
#include "desktop/window/log_room.h"
#include "model/brk_apart.h"
#include "profiles/data_folder.h"
#include "profiles/exchange_files.h"
#include "profiles/files/ini_error.h"
#include "profiles/store/profile_store.h"

namespace lumora::desktop {
namespace {

constexpr int kPollMs = 50;
// How long a file must hold still after a write before it is read; a file its writer closed
// waits a moment only, in case the writer opens it again.
constexpr int kStillMs = 50;
constexpr int kClosedStillMs = 5;
// A file older than this is complete even when it was not seen before (written while the window
// was closed).
constexpr auto kSettledAge = std::chrono::milliseconds(200);

}  // namespace

ExchangeFilesRoom::ExchangeFilesRoom(Parts parts) : p_(std::move(parts)) {
  commandTimer_.setObjectName("CommandTimer");
  connect(&commandTimer_, &QTimer::timeout, this, [this] { CommandTimerTimer(); });
  settleTimer_.setSingleShot(true);
  connect(&settleTimer_, &QTimer::timeout, this, [this] {
    const std::filesystem::path file = p_.dataFolder / profiles::kCommandFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !TakeCommand(file)) settleTimer_.start(kPollMs);
  });
  p_.ui.StreamDeckMessage->installEventFilter(this);
}

bool ExchangeFilesRoom::eventFilter(QObject* watched, QEvent* event) {
  if (watched == p_.ui.StreamDeckMessage && event->type() == QEvent::MouseButtonPress)
    StreamDeckMessageClick();
  return QObject::eventFilter(watched, event);
}

void ExchangeFilesRoom::StreamDeckMessageClick() {
  p_.ui.StreamDeckMessage->clear();
}

void ExchangeFilesRoom::Start() {
  if (p_.makeWatch) {
    watch_ = p_.makeWatch();
    const std::string why =
        watch_->Watch(p_.dataFolder, [this](const platform::FolderChange& c) { FolderChanged(c); });
    if (!why.empty()) {
      watch_.reset();
      Log("the data folder cannot be watched (" + why + "); it is looked at every 50 ms");
    }
  }
  if (!watch_) {
    commandTimer_.start(kPollMs);
    return;
  }
  // A request written while the window was closed is taken now.
  settleTimer_.start(0);
}

void ExchangeFilesRoom::Stop() {
  watch_.reset();
  commandTimer_.stop();
  settleTimer_.stop();
}

void ExchangeFilesRoom::FolderChanged(const platform::FolderChange& change) {
  if (change.watchEnded) {
    // Not from inside the watch's own notice: it is ended first.
    QTimer::singleShot(0, this, [this] { WatchEnded(); });
    return;
  }
  if (change.fileName != profiles::kCommandFileName) return;
  // Every write starts the wait again: the file is read once it has held still.
  settleTimer_.start(change.closed ? kClosedStillMs : kStillMs);
}

void ExchangeFilesRoom::WatchEnded() {
  if (!watch_) return;
  watch_.reset();
  Log("the data folder is no longer watched; it is looked at every 50 ms");
  commandTimer_.start(kPollMs);
}

void ExchangeFilesRoom::Log(const std::string& line) {
  p_.log.SetLastmessage("Button panel: " + line);
}

bool ExchangeFilesRoom::Settled(const std::filesystem::path& file) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  const auto written = std::filesystem::last_write_time(file, ec);
  if (ec) return true;  // reading it will say what is wrong
  const bool unchanged = lastSeen_ && lastSeen_->size == size && lastSeen_->written == written;
  lastSeen_ = Seen{size, written};
  const auto age = std::filesystem::file_time_type::clock::now() - written;
  return unchanged || age >= kSettledAge;
}

void ExchangeFilesRoom::CommandTimerTimer() {
  const std::filesystem::path file = p_.dataFolder / profiles::kCommandFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    lastSeen_.reset();
    return;
  }
  if (!Settled(file)) return;
  lastSeen_.reset();
  commandTimer_.stop();
  // A request that has to wait stays for the next look rather than being lost.
  TakeCommand(file);
  if (!watch_) commandTimer_.start(kPollMs);
}

bool ExchangeFilesRoom::TakeCommand(const std::filesystem::path& file) {
  try {
    profiles::EnsureFolder(p_.dataFolder);
  } catch (const profiles::IniError&) {
    // The folder holds the file we just saw; nothing to create.
  }
  const profiles::ExchangeCommand request = profiles::ReadExchangeCommand(file);
  if (!request.unreadable.empty()) {
    Log("the command file was ignored: " + request.unreadable);
  } else if (request.command == profiles::kQueryCamsCommand) {
    IPC_Querycams();
  } else if (request.command == profiles::kSetProfileCommand) {
    if (profiles::NamesAPair(request.camdata)) {
      // A profile is being loaded right now: the request waits.
      if (!IPC_setprofile(request.camdata)) return false;
    } else
      Log("a profile was asked for without naming a camera and profile");
  } else {
    Log("unknown command \"" + request.command + "\" ignored");
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return true;
}

void ExchangeFilesRoom::IPC_Querycams() {
  p_.ui.StreamDeckMessage->clear();
  std::vector<std::string> pairs;
  for (int cam = 0; cam < p_.cameras.GetCameraCount(); ++cam) {
    std::vector<std::string> names;
    if (!p_.store.GetAllProfilesForCam(cam, names)) continue;
    const std::string label = p_.cameras.GetCameraLabel(cam);
    for (const std::string& profile : names) pairs.push_back(label + " - " + profile);
  }
  const std::filesystem::path result = p_.dataFolder / profiles::kQueryResultFileName;
  try {
    profiles::WriteQueryResult(result, pairs);
  } catch (const profiles::IniError& e) {
    // A stale answer must not pass for this one.
    std::error_code ec;
    std::filesystem::remove(result, ec);
    Log(std::string("the list could not be written: ") + e.what());
    p_.ui.StreamDeckMessage->Show(
        "The camera and profile list for the button panel could not be written");
    return;
  }
  const std::string sent = "Streamdeck requested a cam and profiles list, " +
                           std::to_string(pairs.size()) + " records sent";
  p_.ui.StreamDeckMessage->Show(
      QString::fromStdString(PairActivationRoom::StatusTime() + " " + sent), sent);
}

bool ExchangeFilesRoom::IPC_setprofile(const std::string& CommandString) {
  const std::vector<std::string> pieces = model::TBrkApart::Split(CommandString, " - ");
  if (pieces.size() < 2) {
    p_.ui.StreamDeckMessage->clear();
    Log("\"" + CommandString + "\" names no camera and profile");
    return true;
  }
  const std::string& camera = pieces[0];
  const std::string& profile = pieces[1];
  const PairActivationRoom::Outcome outcome =
      p_.activation.Activate(camera, profile, [&](const std::string& time) {
        return time + " StreamDeck activated profile \"" + profile + "\" for camera \"" + camera +
               "\"";
      });
  switch (outcome) {
    case PairActivationRoom::Outcome::Applied:
      break;
    case PairActivationRoom::Outcome::NoSuchCamera:
      Log("no camera \"" + camera + "\"");
      break;
    case PairActivationRoom::Outcome::NoSuchProfile:
      Log("camera \"" + camera + "\" has no profile \"" + profile + "\"");
      break;
    case PairActivationRoom::Outcome::Busy:
      return false;
  }
  return true;
}

}  // namespace lumora::desktop
