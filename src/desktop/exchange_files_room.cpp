#include "desktop/exchange_files_room.h"

#include <QEvent>
#include <QLabel>
#include <system_error>
#include <vector>

#include "camera/camera_control.h"
#include "desktop/log_room.h"
#include "desktop/pair_activation_room.h"
#include "model/brk_apart.h"
#include "profiles/data_folder.h"
#include "profiles/exchange_files.h"
#include "profiles/ini_error.h"
#include "profiles/profile_store.h"

namespace lumora::desktop {
namespace {

constexpr int kPollMs = 50;
// A file older than this is complete even when it was not seen before (written while the window
// was closed).
constexpr auto kSettledAge = std::chrono::milliseconds(200);

}  // namespace

ExchangeFilesRoom::ExchangeFilesRoom(Parts parts) : p_(std::move(parts)) {
  commandTimer_.setObjectName("CommandTimer");
  connect(&commandTimer_, &QTimer::timeout, this, [this] { CommandTimerTimer(); });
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
  commandTimer_.start(kPollMs);
}

void ExchangeFilesRoom::Stop() {
  commandTimer_.stop();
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
      if (!IPC_setprofile(request.camdata)) {
        // A profile is being loaded right now (this tick came in the middle): the request
        // stays for the next look rather than being lost.
        commandTimer_.start(kPollMs);
        return;
      }
    } else
      Log("a profile was asked for without naming a camera and profile");
  } else {
    Log("unknown command \"" + request.command + "\" ignored");
  }
  std::filesystem::remove(file, ec);
  commandTimer_.start(kPollMs);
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
    p_.ui.StreamDeckMessage->setText(
        "The camera and profile list for the button panel could not "
        "be written");
    return;
  }
  p_.ui.StreamDeckMessage->setText(QString::fromStdString(
      PairActivationRoom::StatusTime() + " Streamdeck requested a cam and profiles list, " +
      std::to_string(pairs.size()) + " records sent"));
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
