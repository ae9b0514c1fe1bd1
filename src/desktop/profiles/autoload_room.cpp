/*
 * Keeps one autoload profile name per camera in the settings file and applies those names across
 * the camera list. The two actions write a name through StoreMark first and touch the pair list's
 * marks only if that worked, while RunAutoload goes by the file and never looks at the marks.
 * Until SetPairList has been called, the handlers for the actions and the checkbox do nothing.
 */
#include "desktop/profiles/autoload_room.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include "profiles/files/ini_file.h"

namespace lumora::desktop {
namespace {

constexpr const char* kAutoLoadKey = "AutoLoadProfile";

}  // namespace

AutoloadRoom::AutoloadRoom(Parts parts) : p_(std::move(parts)) {
  // toggled also fires when code changes the checkbox, not just on a user's click.
  connect(p_.ui.AutoloadingCheckbox, &QCheckBox::toggled, this,
          [this] { AutoloadingCheckboxChange(); });
  connect(p_.ui.makeAutostartAction, &QAction::triggered, this, [this] { MakeAutostartClick(); });
  connect(p_.ui.removeAutostartAction, &QAction::triggered, this,
          [this] { RemoveAutostartClick(); });
}

void AutoloadRoom::WriteIniAutoLoad(const std::string& CamName, const std::string& ProfileName) {
  profiles::IniFile(p_.settingsFile).WriteString(CamName, kAutoLoadKey, ProfileName);
}

std::string AutoloadRoom::ReadIniAutoLoad(const std::string& CamName,
                                          const std::string& /*ProfileName*/) const {
  // A missing key reads as empty, just like a removed mark, so RunAutoload skips both.
  return profiles::IniFile(p_.settingsFile).ReadString(CamName, kAutoLoadKey, "");
}

std::string AutoloadRoom::GetCurrentAutoLoadProfileName(const std::string& CamName) const {
  return ReadIniAutoLoad(CamName, "");
}

bool AutoloadRoom::StoreMark(const std::string& camera, const std::string& profile) {
  try {
    WriteIniAutoLoad(camera, profile);
    return true;
  } catch (const std::exception& e) {
    p_.log.SetLastmessage(std::string("The autoload choice could not be stored: ") + e.what());
    p_.messages.ShowMessage(std::string("The autoload choice could not be stored: ") + e.what());
    return false;
  }
}

void AutoloadRoom::MakeAutostartClick() {
  p_.guard.Run([this] {
    QListWidgetItem* chosen = pairs_ ? pairs_->Selected() : nullptr;
    if (!chosen) return;
    const std::string camera = PairListRoom::CameraOf(chosen);
    if (!StoreMark(camera, PairListRoom::ProfileOf(chosen))) return;
    QListWidget* list = p_.ui.pairList;
    // Clearing the camera's other marks first keeps one per camera: with P1 marked and P2 chosen,
    // P1 loses its mark before P2 gets one.
    for (int i = 0; i < list->count(); ++i)
      if (PairListRoom::CameraOf(list->item(i)) == camera) pairs_->SetMarked(list->item(i), false);
    pairs_->SetMarked(chosen, true);
  });
}

void AutoloadRoom::RemoveAutostartClick() {
  p_.guard.Run([this] {
    QListWidgetItem* chosen = pairs_ ? pairs_->Selected() : nullptr;
    if (!chosen) return;
    // The key stays, with an empty value.
    if (!StoreMark(PairListRoom::CameraOf(chosen), "")) return;
    pairs_->SetMarked(chosen, false);
  });
}

void AutoloadRoom::AutoloadingCheckboxChange() {
  if (!pairs_) return;
  p_.guard.Run([this] {
    QListWidget* list = p_.ui.pairList;
    if (!p_.ui.AutoloadingCheckbox->isChecked())
      for (int i = 0; i < list->count(); ++i) pairs_->SetMarked(list->item(i), false);
    pairs_->RefreshHotKeyList();
  });
}

bool AutoloadRoom::RunAutoload() {
  // ComboBoxCamerasChange returns early while this flag is set, so the switches below would have
  // no effect.
  p_.state.JustAboutToRebuildCamlist = false;
  QComboBox* cameras = p_.ui.ComboBoxCameras;
  bool applied = false;
  for (int j = 0; j < cameras->count(); ++j) {
    if (!p_.state.CameraData.InRange(j)) continue;
    const std::string name = GetCurrentAutoLoadProfileName(p_.state.CameraData[j].CamName);
    // A camera with nothing to load is not visited, so the last used camera stays on screen.
    if (name.empty()) continue;
    // Qt emits currentIndexChanged only when the index really changes, so for the camera already
    // shown the handler is called directly.
    if (cameras->currentIndex() == j)
      p_.cameraList.ComboBoxCamerasChange();
    else
      cameras->setCurrentIndex(j);
    if (p_.ui.ComboBoxProfiles->currentIndex() >= 0 &&
        p_.ui.ComboBoxProfiles->currentText().toStdString() == name)
      continue;  // already selected: selecting it again would apply nothing
    if (p_.profiles.SelectProfile(name)) applied = true;
  }
  // A camera whose profile was already selected does not count, so false can also mean nothing
  // needed applying.
  return applied;
}

}  // namespace lumora::desktop
