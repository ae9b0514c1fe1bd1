#include "desktop/profiles/camera_list_room.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "desktop/program/app_identity.h"

namespace lumora::desktop {
namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;

}  // namespace

CameraListRoom::CameraListRoom(Parts parts) : p_(std::move(parts)) {
  connect(p_.ui.ComboBoxCameras, &QComboBox::currentIndexChanged, this,
          [this] { ComboBoxCamerasChange(); });
}

void CameraListRoom::CheckSupport(int j) {
  model::TCameraData& data = p_.state.CameraData[j];
  for (int f = 1; f <= model::Feature::Frequency; ++f) {
    data.CamSupportInfo[f] = {};
    try {
      if (p_.cameras.IsFeatureSupported(j, f)) {
        Trace("-->    " + data.CamName + " " + std::string(model::FeatureName(f)) +
              " is supported");
        data.CamSupportInfo[f].Supported = true;
        if (p_.cameras.IsFeatureAutoCapable(j, f)) data.CamSupportInfo[f].AutoCapable = true;
      }
    } catch (const std::exception&) {
      // The flags found before the error stay.
    }
  }
  const int lowLight = model::Feature::LowLight;
  data.CamSupportInfo[lowLight] = {};
  try {
    p_.cameras.GetFeatureValue(j, lowLight);
    data.CamSupportInfo[lowLight].Supported = true;
    Trace("-->    " + data.CamName + " LowLightCompensation is supported");
  } catch (const std::exception&) {
  }
}

int CameraListRoom::FillCamList(const std::string& /*Sender*/) {
  Trace("-->   Entered FillCamList");
  const FlagScope rebuilding(p_.state.JustAboutToRebuildCamlist);
  const int count = p_.cameras.GetCameraCount();
  p_.state.NumCams = count;
  Trace("-->   NumCams : " + std::to_string(count));
  QComboBox* list = p_.ui.ComboBoxCameras;
  list->clear();
  int toSelect = -1;
  for (int i = 0; i < count && p_.state.CameraData.InRange(i); ++i) {
    Trace("-->   Retrieving friendly name of camera number " + std::to_string(i + 1));
    const std::string name = p_.cameras.GetCameraIdentity(i, 1);
    Trace("-->   " + std::to_string(i + 1) + " : " + name);
    // Twins show their position; everything kept per camera goes by the name.
    list->addItem(QString::fromStdString(p_.cameras.GetCameraLabel(i)));
    model::TCameraData& data = p_.state.CameraData[i];
    data.CamName = name;
    data.CamActiveProfile.clear();
    data.CamHasUnsavedItems = false;
    if (i == p_.state.ActiveCam) toSelect = i;
  }
  try {
    p_.history.ResetUndo();
  } catch (const std::exception&) {
  }
  Trace(" ");
  Trace("-->   Checking Support and Autocapabilities");
  for (int j = 0; j < list->count(); ++j) {
    Trace(" ");
    CheckSupport(j);
  }
  // One font for every entry: it is looked up once, when the list is first drawn.
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(12);
  for (int i = 0; i < list->count(); ++i) {
    const bool configurable = p_.cameras.IsCameraConfigurable(i, "FillCamList", p_.trace.Enabled());
    list->setItemData(i, font, Qt::FontRole);
    // The theme's text colour for a camera that can be set, so a dark theme stays readable.
    list->setItemData(i,
                      configurable ? list->palette().color(QPalette::Text) : QColor::fromRgba(kRed),
                      Qt::ForegroundRole);
  }
  list->setCurrentIndex(toSelect);
  ColourClosedBox();
  Trace(" ");
  Trace("-->   FillCamList exited");
  return count;
}

uint32_t CameraListRoom::EntryColour(int index) const {
  const QVariant v = p_.ui.ComboBoxCameras->itemData(index, Qt::ForegroundRole);
  return v.isValid() ? v.value<QColor>().rgba() : 0;
}

void CameraListRoom::ColourClosedBox() {
  // The closed box shows the selected entry in that entry's colour too.
  QComboBox* list = p_.ui.ComboBoxCameras;
  // Disabled (while monitoring) it keeps the theme's disabled colour, so it looks disabled.
  QPalette pal = QApplication::palette(list);
  const int i = list->currentIndex();
  if (i >= 0)
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text})
        pal.setColor(group, role, QColor::fromRgba(EntryColour(i)));
  list->setPalette(pal);
}

void CameraListRoom::ComboBoxCamerasChange() {
  Trace(" ====> ComboBoxCamerasChange started ");
  if (p_.state.JustAboutToRebuildCamlist) return;
  p_.guard.Run([this] {
    ColourClosedBox();
    if (p_.ui.cameraBar->isVisible())
      SetCaptionColour(p_.ui.LowLightCompensationLabel_classic, kBlack);
    const int index = p_.ui.ComboBoxCameras->currentIndex();
    if (index < 0) return;
    if (returning_ && returning_->index == index) {
      ShowReturnedCamera(index);
      return;
    }
    p_.state.ActiveCam = index;
    p_.log.SetLastmessage("Camera changed to " + p_.cameras.GetCameraLabel(index));
    p_.state.ActiveProfileName = p_.state.Active().CamActiveProfile;
    p_.history.ResetUndo();
    p_.history.SetUndoColors();
    p_.orderLocks.LoadRowOrder(index);
    p_.orderLocks.LoadLockStates(index);
    if (!p_.state.Global_FormCreate_NotFinished) p_.rows.CreateUI("ComboBoxCamerasChange");
    p_.profiles.LoadProfiles();
  });
}

CameraListRoom::ShownCamera CameraListRoom::Shown() const {
  const QComboBox* profiles = p_.ui.ComboBoxProfiles;
  return {p_.ui.ComboBoxCameras->currentIndex(), p_.state.ActiveProfileName,
          profiles->currentIndex() < 0 ? std::string() : profiles->currentText().toStdString()};
}

void CameraListRoom::ReturnTo(const ShownCamera& shown) {
  if (shown.index < 0 || shown.index >= p_.ui.ComboBoxCameras->count()) return;
  returning_ = &shown;
  p_.ui.ComboBoxCameras->setCurrentIndex(shown.index);
  returning_ = nullptr;
}

void CameraListRoom::ShowReturnedCamera(int index) {
  p_.state.ActiveCam = index;
  p_.log.SetLastmessage("Camera changed to " + p_.cameras.GetCameraLabel(index));
  p_.state.ActiveProfileName = returning_->activeProfile;
  p_.orderLocks.LoadRowOrder(index);
  p_.orderLocks.LoadLockStates(index);
  // The camera holds the unsaved edits: reading it shows them again.
  p_.rows.CreateUI("ComboBoxCamerasChange");
  p_.profiles.ShowProfiles(returning_->selectedProfile);
  // Red captions and the save button from the history the camera kept.
  p_.history.SetUndoColors();
}

std::string CameraListRoom::FormCaption() const {
  return p_.state.ActiveProfileName.empty()
             ? std::string(kProgramTitle)
             : p_.state.ActiveProfileName + " - " + std::string(kProgramTitle);
}

void CameraListRoom::SetFormCaption() {
  p_.ui.Form->setWindowTitle(QString::fromStdString(FormCaption()));
}

void CameraListRoom::SelectEntry(int index) {
  // Filling the list already chose its first entry, silently; choosing it again must still
  // switch to it, or the first camera starts with an empty profile list.
  if (p_.ui.ComboBoxCameras->currentIndex() == index)
    ComboBoxCamerasChange();
  else
    p_.ui.ComboBoxCameras->setCurrentIndex(index);
}

}  // namespace lumora::desktop
