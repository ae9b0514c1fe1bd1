/*
 * Turns user input on the settings rows into camera writes. A mouse drag, wheel notch or arrow key
 * only moves a slider; its valueChanged signal then runs the handler that snaps the position,
 * writes it, updates the label and records an undo step. Checkbox and drop-down edits go straight
 * to their own handlers, which write first and then record. Flags in the shared form state, and
 * the rows' rebuilding counter, keep values set by a rebuild from being taken for edits. The arrow
 * keys find their slider through a name stored by the last click or Tab.
 */
#include "desktop/rows/editing_room.h"

#include "model/feature_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

#include "desktop/rows/power_line_choice.h"
#include "desktop/widgets/covering_panels.h"
#include "desktop/widgets/wheel_guard.h"
#include "model/exposure_time.h"

using lumora::model::Feature;

namespace lumora::desktop {
namespace {

constexpr int kWheelFastSteps = 50;
// Drivers need this long after an automatic mode changes before values read back settled.
constexpr int kAutoSettleMs = 501;

// Gives 0 when the property is missing or is no number, which is why RowTrackBarChange rejects
// anything below 1.
int TagOf(const QObject* o) {
  return o->property("tag").toInt();
}

// A position the camera can take: the range's minimum plus whole steps.
int SnapToStep(const QSlider* bar, int position) {
  const int step = bar->singleStep();
  // With a step of 1 each position is already valid, and a step of 0 must not reach the division
  // below.
  if (step <= 1) return position;
  const int min = bar->minimum();
  // Counts steps from the minimum, not from zero: with minimum -10, step 5 and position 3, 13 / 5
  // = 2.6 rounds to 3 steps, giving 5.
  const double steps = std::nearbyint(static_cast<double>(position - min) / step);
  const int snapped = min + static_cast<int>(steps) * step;
  // The maximum need not lie on a step: with range 0 to 11 and step 4, position 11 rounds to 12,
  // which is out of range, so 8 is returned.
  return snapped > bar->maximum() ? snapped - step : snapped;
}

}  // namespace

EditingRoom::EditingRoom(Parts parts) : p_(std::move(parts)) {
  FormControls& ui = p_.ui;
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    QSlider* bar = p_.rows.TrackBar(f);
    connect(bar, &QSlider::valueChanged, this, [this, bar] { RowTrackBarChange(bar); });
    bar->installEventFilter(this);
    QCheckBox* box = p_.rows.AutoBox(f);
    connect(box, &QCheckBox::toggled, this, [this, box] { RowAutoBoxChange(box); });
  }
  // This slider shares the wheel and arrow-key handling of the rows, but its change handler only
  // updates a label and writes nothing to the camera.
  ui.SmoothingTrackBar->installEventFilter(this);
  connect(ui.powerLineChoice, &QComboBox::currentIndexChanged, this,
          [this](int index) { PowerLineChoiceChange(index); });
  // Uses clicked rather than toggled: setChecked does not emit it, so code that sets the box
  // cannot trigger a camera write.
  connect(ui.LowLightCompensation_Classic, &QCheckBox::clicked, this,
          [this](bool checked) { LowLightCompensation_ClassicClick(checked); });
  connect(ui.factoryDefaultsButton, &QPushButton::clicked, this,
          [this] { FactoryDefaultsButtonClick(); });
  connect(ui.SystemDialogBtn, &QPushButton::clicked, this, [this] { SystemDialogBtnClick(); });
  connect(ui.TrackingCheckBox, &QCheckBox::toggled, this, [this] { TrackingCheckBoxChange(); });
  connect(ui.MonitorUSBCheckBox, &QCheckBox::toggled, this, [this] { TrackingCheckBoxChange(); });
  connect(ui.SmoothPTZCheckBox, &QCheckBox::toggled, this, [this] { SmoothPTZCheckBoxChange(); });
  connect(ui.SmoothingTrackBar, &QSlider::valueChanged, this,
          [this] { SmoothingTrackBarChange(); });
}

void EditingRoom::ShowDisablePanel() {
  p_.ui.DisablePanel->show();
  p_.ui.DisablePanel->raise();
}

void EditingRoom::RowTrackBarChange(QSlider* bar) {
  if (p_.rows.Rebuilding()) return;
  p_.guard.Run([&] {
    // Pending events first, so a handler interrupted by newer positions writes the latest one.
    p_.pump.ProcessMessages();
    const int f = TagOf(bar);
    // ActiveInTable must hold before Active() is used below.
    if (f < 1 || f > model::kRowFeatureCount || !p_.state.ActiveInTable()) return;
    int position = SnapToStep(bar, bar->value());
    if (position != bar->value()) {
      // Without the blocker, setValue would emit valueChanged and enter this handler again for the
      // same edit.
      QSignalBlocker quiet(bar);
      bar->setValue(position);
    }
    const int cam = p_.state.ActiveCam;
    if (p_.state.Active().CamSupportInfo[f].Supported) {
      try {
        camera::SetFeatureToValue(p_.cameras, cam, position, f);
      } catch (const std::exception&) {
        ShowDisablePanel();
        // A failed write leaves the old label text and adds no undo entry.
        return;
      }
    }
    QLabel* value = p_.rows.ValueLabel(f);
    // Shows what the camera reports after the write. For exposure the text is then replaced by one
    // built from the snapped position.
    value->setText(QString::number(p_.cameras.GetFeatureValue(cam, f)));
    if (f == Feature::Exposure)
      value->setText(QString::fromStdString(model::ExposureValueText(position)));
    // The snapshot reads the camera, so it must follow the write; the colours compare the newest
    // entry with the baseline, so they come last.
    p_.history.IncreaseUndo("RowTrackBarChange");
    p_.history.SetUndoColors();
  });
}

void EditingRoom::RowTrackBarClick(QSlider* bar) {
  p_.state.Global_TrackBarName = bar->objectName().toStdString();
}

void EditingRoom::RowTrackBarMouseWheel(QSlider* bar, int wheelDelta, bool ctrl) {
  // A purely horizontal scroll has a vertical delta of 0, which the sign test below would count as
  // a step down.
  if (wheelDelta == 0) return;
  // Only the sign of the delta matters, not its size. A delta of -120 with Ctrl on a slider of
  // step 5 adds 50 * 5 = 250, and setValue limits the result to the range.
  const int steps = (wheelDelta < 0 ? 1 : -1) * (ctrl ? kWheelFastSteps : 1);
  bar->setValue(bar->value() + steps * bar->singleStep());
}

void EditingRoom::MoveLastClickedTrackBar(int direction) {
  if (p_.state.Global_TrackBarName.empty()) return;
  auto* bar = p_.controls.Find<QSlider>(p_.state.Global_TrackBarName);
  if (!bar || !bar->isEnabled() || !bar->isVisible()) return;
  // Under an open panel the slider cannot be seen: the key would write the camera unseen.
  if (p_.ui.Panels && p_.ui.Panels->Covers(bar)) return;
  bar->setValue(bar->value() + direction * bar->singleStep());
}

bool EditingRoom::eventFilter(QObject* watched, QEvent* event) {
  auto* bar = qobject_cast<QSlider*>(watched);
  if (!bar) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    RowTrackBarClick(bar);
    // Returning false passes the press on, so the slider still starts its own drag.
    return false;
  }
  if (event->type() == QEvent::FocusIn) {
    // Reached by Tab: the arrow keys move this trackbar, as after a click.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) RowTrackBarClick(bar);
    return false;
  }
  if (IsWheelWithoutFocus(bar, event)) return true;
  if (event->type() == QEvent::Wheel) {
    auto* e = static_cast<QWheelEvent*>(event);
    if (bar->isEnabled())
      RowTrackBarMouseWheel(bar, e->angleDelta().y(), e->modifiers() & Qt::ControlModifier);
    // Consumed even when the slider is disabled; otherwise QSlider would also apply its own wheel
    // step.
    return true;
  }
  return false;
}

void EditingRoom::RowAutoBoxChange(QCheckBox* box) {
  // toggled also fires when code sets the box, so this flag marks changes that must not be
  // written.
  if (p_.state.Global_Auto_change) return;
  p_.guard.Run([&] {
    const int f = TagOf(box);
    const int cam = p_.state.ActiveCam;
    try {
      if (p_.cameras.IsFeatureSupported(cam, f) && p_.cameras.IsFeatureAutoCapable(cam, f)) {
        p_.cameras.SetFeatureAuto(cam, f, box->isChecked());
        // The wait comes before the snapshot and the rebuild because both read values back from
        // the camera.
        p_.clock.SleepMs(kAutoSettleMs);
      }
    } catch (const std::exception&) {
      // A driver that refuses automatic mode: the rebuild below shows what it really does.
    }
    p_.history.IncreaseUndo("RowAutoBoxChange");
    p_.history.SetUndoColors();
    p_.rows.CreateUI("Brightness_Auto_classicChange");
  });
}

void EditingRoom::PowerLineChoiceChange(int index) {
  const int hz = PowerLineHzOfItem(index);
  if (p_.state.Global_PowerLine_change || hz == 0) return;
  p_.guard.Run([&] {
    p_.cameras.SetPowerLineHz(p_.state.ActiveCam, hz);
    p_.history.IncreaseUndo("PowerLineChoiceChange");
    p_.history.SetUndoColors();
    p_.rows.CreateUI("ComboBox3Change");
  });
}

void EditingRoom::LowLightCompensation_ClassicClick(bool checked) {
  p_.guard.Run([&] {
    p_.cameras.SetFeatureValue(p_.state.ActiveCam, model::Feature::LowLight, checked ? 1 : 0);
    p_.history.IncreaseUndo("LowLightCompensation_ClassicClick");
    p_.history.SetUndoColors();
  });
}

void EditingRoom::FactoryDefaultsButtonClick() {
  p_.guard.Run([&] {
    if (p_.messages.AskYesNo("Warning! There will be no 'undo' from this other than completely "
                             "reloading a previously saved profile\r\n\r\nReset camera to factory "
                             "defaults?") != Answer::Yes)
      return;
    const int cam = p_.state.ActiveCam;
    // Takes the rows out of automatic mode before the reset. Each feature has its own try blocks,
    // so one that fails a query or refuses manual mode does not stop the rest.
    for (int f = 1; f <= model::kRowFeatureCount; ++f) {
      try {
        if (!p_.cameras.IsFeatureSupported(cam, f) || !p_.cameras.IsFeatureAutoCapable(cam, f))
          continue;
      } catch (const std::exception&) {
        continue;
      }
      try {
        p_.cameras.SetFeatureAuto(cam, f, false);
      } catch (const std::exception&) {
      }
    }
    // If this throws, the steps below are skipped, and the profile name and undo history stay as
    // they were.
    p_.cameras.ResetFeaturesToDefaults(cam);
    p_.rows.CreateUI("CornerButton3Click");
    p_.log.SetLastmessage("Camera reset to factory default settings");
    // The reset state is no profile: it becomes the new baseline.
    p_.state.ActiveProfileName.clear();
    if (p_.state.ActiveInTable()) p_.state.Active().CamActiveProfile.clear();
    p_.showNoProfile();
    if (p_.setFormCaption) p_.setFormCaption();
    // Must follow the reset, since it snapshots the camera as the only entry; that is why the
    // reset cannot be undone.
    p_.history.ResetUndo();
    p_.history.SetUndoColors();
    p_.ui.DeleteProfileButton_classic->setEnabled(false);
  });
}

void EditingRoom::SystemDialogBtnClick() {
  p_.guard.Run([&] {
    {
      // The inner braces limit the flag to the dialog call, so it ends before the rebuild, also
      // when the call throws.
      const FlagScope dialogOpen(p_.state.Global_Sysdialog_in_Progess);
      p_.cameras.ShowCameraSystemDialog(p_.state.ActiveCam);
    }
    // The dialog may have changed values behind the rows, so they are read again.
    p_.rows.CreateUI("SystemDialogBtnClick");
  });
}

void EditingRoom::TrackingCheckBoxChange() {
  const bool tracking = p_.ui.TrackingCheckBox->isChecked();
  // With tracking on, a slider emits valueChanged throughout a drag, and each change is written;
  // with it off, only the release does.
  for (int f = 1; f <= model::kRowFeatureCount; ++f) p_.rows.TrackBar(f)->setTracking(tracking);
}

void EditingRoom::SmoothPTZCheckBoxChange() {
  const bool on = p_.ui.SmoothPTZCheckBox->isChecked();
  p_.ui.SmoothingTrackBar->setEnabled(on);
  p_.ui.SmoothingLabelValue->setEnabled(on);
}

void EditingRoom::SmoothingTrackBarChange() {
  p_.ui.SmoothingLabelValue->setText(QString::number(p_.ui.SmoothingTrackBar->value()) + " ms");
}

}  // namespace lumora::desktop
