#include "desktop/profiles/pair_activation_room.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QTime>
#include <QWidget>

#include "desktop/profiles/camera_list_room.h"
#include "desktop/profiles/profile_bar_room.h"
#include "desktop/widgets/updates_held.h"
#include "desktop/window/handler_guard.h"

namespace lumora::desktop {
namespace {

int FindExact(QComboBox* list, const std::string& text) {
  return list->findText(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

}  // namespace

std::string PairActivationRoom::StatusTime() {
  // The locale's long time format without its time zone.
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return QLocale::system().toString(QTime::currentTime(), format.trimmed()).toStdString();
}

PairActivationRoom::Outcome PairActivationRoom::Activate(
    const std::string& camera, const std::string& profile,
    const std::function<std::string(const std::string& time)>& statusLine) {
  // Loading pumps events, so a second hotkey can arrive in the middle of the first.
  if (activating_ || p_.profiles.Applying()) return Outcome::Busy;
  const FlagScope activating(activating_);
  // The window paints once at the end rather than for every step of the switch.
  const UpdatesHeld updatesHeld(p_.ui.Form);
  p_.ui.StreamDeckMessage->clear();
  QComboBox* cameras = p_.ui.ComboBoxCameras;
  QComboBox* profiles = p_.ui.ComboBoxProfiles;
  const CameraListRoom::ShownCamera shown = p_.cameraList.Shown();

  const int wanted = FindExact(cameras, camera);
  if (wanted < 0) return Outcome::NoSuchCamera;
  const bool switched = wanted != shown.index;
  if (switched) cameras->setCurrentIndex(wanted);

  Outcome outcome = Outcome::NoSuchProfile;
  const int entry = FindExact(profiles, profile);
  if (entry >= 0) {
    // Choosing the entry already shown would do nothing; the hotkey is pressed to bring the
    // profile back, so it loads again.
    if (entry == profiles->currentIndex())
      p_.profiles.LoadProfileButtonClick();
    else
      profiles->setCurrentIndex(entry);
    // The log has a time of its own.
    const std::string logged = statusLine(std::string());
    p_.ui.StreamDeckMessage->Show(
        QString::fromStdString(statusLine(StatusTime())),
        logged.substr(std::min(logged.find_first_not_of(' '), logged.size())));
    outcome = Outcome::Applied;
  }

  if (switched) p_.cameraList.ReturnTo(shown);
  return outcome;
}

}  // namespace lumora::desktop
