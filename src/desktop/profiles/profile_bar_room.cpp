#include "desktop/profiles/profile_bar_room.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <filesystem>

#include "desktop/window/handler_guard.h"
#include "profiles/data_folder.h"
#include "profiles/files/safe_file_name.h"
#include "profiles/store/profile_reading.h"

namespace lumora::desktop {

ProfileBarRoom::ProfileBarRoom(Parts parts)
    : p_(std::move(parts)),
      follower_(std::make_unique<ProfileFolderFollower>([this] { FollowFolder(); })) {
  FormControls& ui = p_.ui;
  connect(ui.ComboBoxProfiles, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) ComboBoxProfilesChange();
  });
  connect(ui.loadProfileButton, &QToolButton::clicked, this, [this] { LoadProfileButtonClick(); });
  connect(ui.saveAsNewButton, &QToolButton::clicked, this, [this] { SaveAsNewClick(); });
  connect(ui.profileNameEdit, &QLineEdit::returnPressed, this, [this] { SaveAsNewClick(); });
  connect(ui.SaveProfileButton_classic, &QToolButton::clicked, this,
          [this] { SaveProfileButton_classicClick(); });
  connect(ui.DeleteProfileButton_classic, &QToolButton::clicked, this,
          [this] { DeleteProfileButton_classicClick(); });
  connect(ui.profilesFolderButton, &QToolButton::clicked, this,
          [this] { ProfilesFolderButtonClick(); });
  ui.DeleteProfileButton_classic->setEnabled(false);
}

ProfileBarRoom::~ProfileBarRoom() = default;

std::string ProfileBarRoom::SelectedName() const {
  const QComboBox* list = p_.ui.ComboBoxProfiles;
  return list->currentIndex() < 0 ? std::string() : list->currentText().toStdString();
}

int ProfileBarRoom::ShowNoProfile() {
  p_.ui.ComboBoxProfiles->setCurrentIndex(-1);
  return 0;
}

bool ProfileBarRoom::SelectProfile(const std::string& name) {
  QComboBox* list = p_.ui.ComboBoxProfiles;
  for (int i = 0; i < list->count(); ++i) {
    if (list->itemText(i).toStdString() != name) continue;
    list->setCurrentIndex(i);
    return true;
  }
  return false;
}

void ProfileBarRoom::FillProfileList() {
  const int cam = p_.state.ActiveCam;
  if (!p_.cameras.IsCameraConfigurable(cam, "LoadProfiles,1", p_.trace.Enabled())) return;
  QComboBox* list = p_.ui.ComboBoxProfiles;
  {
    const FlagScope filling(filling_);
    try {
      // Followed from before it is read: a profile written meanwhile shows up.
      const std::filesystem::path folder = p_.store.CameraFolder(cam);
      profiles::EnsureFolder(folder);
      follower_->Follow(folder);
      const std::vector<std::string> names = p_.store.ProfileNames(cam);
      list->clear();
      for (const std::string& name : names) {
        p_.pump.ProcessMessages();
        list->addItem(QString::fromStdString(name));
        list->setCurrentIndex(-1);
      }
    } catch (const std::exception& e) {
      // The list keeps what it could show; the folder's trouble goes to the log.
      Log(std::string("The profiles could not be listed: ") + e.what());
    }
  }
  p_.ui.DeleteProfileButton_classic->setEnabled(false);
}

void ProfileBarRoom::FollowFolder() {
  // Not in the middle of filling the list or applying a profile: once that is done.
  if (filling_ || Applying()) {
    follower_->Later();
    return;
  }
  p_.guard.Run([this] {
    const int cam = p_.state.ActiveCam;
    if (!p_.state.ActiveInTable() ||
        !p_.cameras.IsCameraConfigurable(cam, "LoadProfiles,1", p_.trace.Enabled()))
      return;
    const std::filesystem::path folder = p_.store.CameraFolder(cam);
    if (folder != follower_->Folder()) return;  // told for a camera no longer shown
    std::vector<std::string> names;
    try {
      profiles::EnsureFolder(folder);
      follower_->Follow(folder);
      names = p_.store.ProfileNames(cam);
    } catch (const std::exception& e) {
      Log(std::string("The profiles could not be listed: ") + e.what());
      return;
    }
    QComboBox* list = p_.ui.ComboBoxProfiles;
    QStringList shown, now;
    for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
    for (const std::string& name : names) now << QString::fromStdString(name);
    if (shown == now) return;
    const std::string chosen = SelectedName();
    int kept = -1;
    {
      const FlagScope filling(filling_);
      list->clear();
      list->addItems(now);
      kept = chosen.empty() ? -1 : static_cast<int>(now.indexOf(QString::fromStdString(chosen)));
      list->setCurrentIndex(kept);
    }
    p_.ui.DeleteProfileButton_classic->setEnabled(kept >= 0);
    if (chosen.empty() || kept >= 0) return;
    // The chosen profile's file went: the camera keeps its settings, but no profile is loaded.
    Log("Profile " + chosen + " is no longer in the profiles folder " + folder.string());
    if (p_.state.ActiveProfileName == chosen) p_.state.ActiveProfileName.clear();
    if (p_.state.CameraData.InRange(cam) && p_.state.CameraData[cam].CamActiveProfile == chosen)
      p_.state.CameraData[cam].CamActiveProfile.clear();
    p_.setFormCaption();
  });
}

void ProfileBarRoom::LoadProfiles() {
  FillProfileList();
  SelectProfile(p_.state.ActiveProfileName);
}

void ProfileBarRoom::ShowProfiles(const std::string& name) {
  FillProfileList();
  const FlagScope filling(filling_);
  QComboBox* list = p_.ui.ComboBoxProfiles;
  list->setCurrentIndex(name.empty() ? -1
                                     : list->findText(QString::fromStdString(name),
                                                      Qt::MatchExactly | Qt::MatchCaseSensitive));
  p_.ui.DeleteProfileButton_classic->setEnabled(list->currentIndex() >= 0);
}

void ProfileBarRoom::ComboBoxProfilesChange() {
  p_.guard.Run([this] {
    p_.ui.DeleteProfileButton_classic->setEnabled(p_.ui.ComboBoxProfiles->currentIndex() >= 0);
    LoadProfileGo();
  });
}

bool ProfileBarRoom::ReportUnreadableProfile(const std::string& name) {
  std::string reason;
  try {
    if (profiles::ReadProfileFile(p_.store.ProfilePath(p_.state.ActiveCam, name), reason))
      return false;  // the file reads: the camera failed
  } catch (const std::exception&) {
    // A name that cannot be a file is the file's trouble too.
  }
  const std::string why = p_.store.LastError().empty() ? reason : p_.store.LastError();
  const std::string detail = p_.store.LastErrorDetail().empty() ? why : p_.store.LastErrorDetail();
  Log("Profile " + name + " could not be loaded: " + detail);
  p_.messages.ShowMessage("Profile " + name + " could not be loaded: " + why);
  p_.state.ActiveProfileName.clear();
  LoadProfiles();
  ShowNoProfile();
  p_.setFormCaption();
  return true;
}

void ProfileBarRoom::LoadProfileGo() {
  const std::string name = SelectedName();
  if (name.empty() || !p_.state.ActiveInTable()) return;
  const CountScope applying(applying_);
  const int cam = p_.state.ActiveCam;
  p_.state.ActiveProfileName = name;
  if (p_.store.Loadprofile(cam, name)) {
    Log(name + " loaded");
    if (!p_.store.LastAbsentKeys().empty())
      Log(profiles::AbsentKeysLine(p_.store.LastAbsentKeys()));
  } else if (ReportUnreadableProfile(name)) {
    return;
  } else {
    // The camera refused part of it; what was written stays, and the profile counts as loaded.
    Log(name + " was not applied completely: " + p_.store.LastErrorDetail());
  }
  // Vendor controls the camera lacks or refused.
  for (const std::string& line : p_.store.LastVendorLines()) Log(line);
  p_.rows.CreateUI("LoadProfileGo");
  p_.hooks.ResetRowLabelColours();
  if (p_.state.CameraData.InRange(cam)) p_.state.CameraData[cam].CamActiveProfile = name;
  p_.history.ResetUndo();
  p_.history.SetUndoColors();
  p_.setFormCaption();
}

void ProfileBarRoom::LoadProfileButtonClick() {
  p_.guard.Run([this] { LoadProfileGo(); });
}

void ProfileBarRoom::SaveAsNewClick() {
  p_.guard.Run([this] {
    QLineEdit* edit = p_.ui.profileNameEdit;
    const std::string name = profiles::MakeSafeFileName(edit->text().toStdString());
    edit->setText(QString::fromStdString(name));
    QComboBox* list = p_.ui.ComboBoxProfiles;
    if (!name.empty() && list->findText(QString::fromStdString(name),
                                        Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
      if (p_.messages.AskYesNo("Overwrite existing profile\r\n" + name + " ?") != Answer::Yes)
        return;
    }
    if (name.empty()) {
      p_.messages.ShowMessage("Profile name cannot be blank");
    } else {
      try {
        p_.store.Saveprofile(p_.state.ActiveCam, name);
      } catch (const std::exception& e) {
        // The name stays in the field, so nothing typed is lost.
        Log("Profile " + name + " could not be saved: " + e.what());
        p_.messages.ShowMessage("Profile " + name + " could not be saved: " + e.what());
        return;
      }
      for (const std::string& line : p_.store.LastSaveNotes()) Log(name + ": " + line);
      p_.messages.ShowNote(
          name +
          " saved. To make it load automatically at startup, press the \"Options & "
          "Hotkeys\" button");
      p_.state.ActiveProfileName = name;
      LoadProfiles();
      LoadProfileGo();
    }
    edit->clear();
    SelectProfile(p_.state.ActiveProfileName);
    p_.setFormCaption();
    p_.history.ResetUndo();
    p_.history.SetUndoColors();
  });
}

void ProfileBarRoom::SaveProfileButton_classicClick() {
  p_.guard.Run([this] {
    const std::string name = SelectedName();
    if (name.empty()) {
      p_.messages.ShowMessage(
          "No active profile loaded, cannot update - load an existing or save a new profile "
          "first!");
      return;
    }
    p_.state.ActiveProfileName = name;
    if (p_.messages.AskYesNo("Confirm overwrite profile\r\n" + name + " ?") == Answer::Yes) {
      bool saved = false;
      try {
        saved = p_.store.Saveprofile(p_.state.ActiveCam, name);
      } catch (const std::exception& e) {
        Log("Profile " + name + " could not be saved: " + e.what());
        p_.messages.ShowMessage("Profile " + name + " could not be saved: " + e.what());
        return;  // the settings still differ from the file: keep them marked
      }
      for (const std::string& line : p_.store.LastSaveNotes()) Log(name + ": " + line);
      if (saved) Log(name + " saved");
      p_.pump.ProcessMessages();
      LoadProfileGo();
    }
    p_.history.ResetUndo();
    p_.history.SetUndoColors();
  });
}

void ProfileBarRoom::DeleteProfileButton_classicClick() {
  p_.guard.Run([this] {
    const std::string name = SelectedName();
    if (name.empty()) return;
    p_.state.ActiveProfileName = name;
    if (p_.messages.AskYesNo("Confirm delete profile\r\n" + name + " ?") == Answer::Yes) {
      if (p_.store.Deleteprofile(p_.state.ActiveCam, name)) Log(name + " deleted");
      // Deleting a file leaves the camera as it is: no other profile is selected (and so
      // applied) on the way.
      p_.rows.CreateUI("LoadProfileButtonClick");
      p_.ui.DeleteProfileButton_classic->setEnabled(false);
      p_.state.ActiveProfileName.clear();
      ShowNoProfile();
      p_.setFormCaption();
      p_.history.ResetUndo();
      p_.history.SetUndoColors();
    }
    LoadProfiles();
  });
}

void ProfileBarRoom::ProfilesFolderButtonClick() {
  p_.guard.Run([this] {
    if (!p_.state.ActiveInTable()) return;
    const std::filesystem::path folder = p_.store.CameraFolder(p_.state.ActiveCam);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      p_.messages.ShowMessage("The profiles folder " + folder.string() +
                              " could not be created: " + error.message());
      return;
    }
    if (!p_.openFolder(folder.string())) {
      Log("No file manager opened " + folder.string());
      p_.messages.ShowMessage(
          "No file manager could be started to show the profiles folder. The profiles are in " +
          folder.string());
    }
  });
}

}  // namespace lumora::desktop
