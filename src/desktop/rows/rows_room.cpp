/*
 * Turns the active camera's support table and live readings into the look of the settings rows:
 * dimming, trackbar range and position, value text, auto ticks, low-light box and power line
 * choice. The rebuild, the monitoring refresh and the change display all go through ShowFeature
 * for a single row, LowLightTreatment and ShowPowerLine. Each of the three holds rebuilding_ while
 * it sets controls, so that Rebuilding() tells change handlers that no user made the change. Read
 * touches no control; its result is meant to be compared with an earlier one and passed to
 * ShowChanges. Controls are found by feature number, counted from 1.
 */
#include "desktop/rows/rows_room.h"
#include "desktop/window/handler_guard.h"
#include "model/feature_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSlider>
#include <QWidget>
#include <algorithm>

#include "desktop/rows/power_line_choice.h"
#include "desktop/widgets/focus_parking.h"
#include "desktop/widgets/updates_held.h"
#include "model/exposure_time.h"
#include "model/text.h"

using lumora::model::Feature;

namespace lumora::desktop {
namespace {

// Added once to the widest measured value text when CreateUI places the value column.
constexpr int kValueTextPadding = 4;

std::string Name(int feature) {
  return std::string(model::FeatureName(feature));
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

RowsRoom::RowsRoom(FormControls& ui, ControlIndex& controls, FormState& state,
                   camera::CameraControl& cameras, Tracer& trace, MessagePresenter& messages,
                   AppLifetime& lifetime, platform::Clock& clock, RowOrderLocksRoom& orderLocks)
    : ui_(ui),
      controls_(controls),
      state_(state),
      cams_(cameras),
      trace_(trace),
      messages_(messages),
      lifetime_(lifetime),
      clock_(clock),
      orderLocks_(orderLocks) {
  // Every row that exists gets its own opacity effect up front, so SetRowOpacity only has to
  // adjust it. The row owns the effect through setGraphicsEffect. It starts disabled because a
  // fully opaque row needs no effect.
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    if (QWidget* row = RowLayout(f)) {
      auto* effect = new QGraphicsOpacityEffect(row);
      effect->setOpacity(1.0);
      effect->setEnabled(false);
      row->setGraphicsEffect(effect);
    }
  }
}

// This lookup and the four below join the feature name with a suffix. The suffixes differ in
// capitals and underscores from one kind of control to the next, so keep each as spelled.
QWidget* RowsRoom::RowLayout(int f) const {
  return controls_.Find<QWidget>(Name(f) + "Layout_Classic");
}
QLabel* RowsRoom::Caption(int f) const {
  return controls_.Find<QLabel>(Name(f) + "Label_classic");
}
QSlider* RowsRoom::TrackBar(int f) const {
  return controls_.Find<QSlider>(Name(f) + "Trackbar_Classic");
}
QLabel* RowsRoom::ValueLabel(int f) const {
  return controls_.Find<QLabel>(Name(f) + "_Value_classic");
}
QCheckBox* RowsRoom::AutoBox(int f) const {
  return controls_.Find<QCheckBox>(Name(f) + "_Auto_classic");
}

// Reads the opacity stored in the effect, which SetRowOpacity updates even when it disables the
// effect. A row that is missing or has no effect counts as fully opaque.
double RowsRoom::RowOpacity(int f) const {
  QWidget* row = RowLayout(f);
  auto* effect = row ? qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect()) : nullptr;
  return effect ? effect->opacity() : 1.0;
}

// Dimming is not hiding: a row at 0.2 has its effect switched on and is still made visible, while
// 1.0 switches the effect off. A feature without a row is ignored.
void RowsRoom::SetRowOpacity(int f, double opacity) {
  QWidget* row = RowLayout(f);
  if (!row) return;
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect())) {
    effect->setOpacity(opacity);
    // Full opacity draws directly, without the effect's off-screen pass.
    effect->setEnabled(opacity < 1.0);
  }
  row->setVisible(true);
}

std::string RowsRoom::ValueText(int feature, int32_t value) {
  return feature == Feature::Exposure ? model::ExposureValueText(value) : std::to_string(value);
}

// Sets the box from a fresh read of the camera; a value of 1 ticks it and other values leave it
// clear. A failing read ends in the same disabled, empty look as a missing feature, so no
// exception from that read reaches the callers. They hold rebuilding_ while this changes the tick.
void RowsRoom::LowLightTreatment() {
  const int lowLight = model::Feature::LowLight;
  Trace("-->   Special treatment of LowLightCompensation");
  // A camera without it shows an empty box, not the tick of the camera shown before.
  if (state_.Active().CamSupportInfo[lowLight].Supported) {
    try {
      ui_.LowLightMasterLayout->setEnabled(true);
      const bool on = cams_.GetFeatureValue(state_.ActiveCam, lowLight) == 1;
      ui_.LowLightCompensation_Classic->setChecked(on);
      Trace("-->    LowLightCompensation is supported, enabling control checkbox");
    } catch (const std::exception&) {
      ui_.LowLightMasterLayout->setEnabled(false);
      ui_.LowLightCompensation_Classic->setChecked(false);
      Trace("   LowLightCompensation is NOT supported");
    }
  } else {
    ui_.LowLightMasterLayout->setEnabled(false);
    ui_.LowLightCompensation_Classic->setChecked(false);
    Trace("-->    LowLightCompensation is NOT supported");
  }
  Trace("-->   Done with special treatment of LowLightCompensation");
}

// Camera errors while reading value, range or step are swallowed here, leaving the trackbar as far
// as it got. The query for automatic mode further down stands outside that try, so its exception
// reaches the caller: CreateUI then names the feature as failed, and ListenToOthers treats the
// camera as gone.
void RowsRoom::ShowFeature(int f, int32_t v, bool traceErrors) {
  const std::string name = Name(f);
  QSlider* bar = TrackBar(f);
  QLabel* value = ValueLabel(f);
  const int cam = state_.ActiveCam;
  try {
    Trace(" ");
    Trace(" " + name + " made visible");
    value->setText(QString::number(cams_.GetFeatureValue(cam, f)));
    // The range has to be in place before the position, because a slider clamps: with a range of 0
    // to 99 still set, a value of 200 would end up at 99.
    bar->setMaximum(cams_.GetFeatureMax(cam, f));
    bar->setMinimum(cams_.GetFeatureMin(cam, f));
    // The longest text of a range is that of one of its ends.
    for (const int end : {bar->minimum(), bar->maximum()})
      valueTextWidth_ =
          std::max(valueTextWidth_, value->fontMetrics().horizontalAdvance(Q(ValueText(f, end))));
    // A step of 5 gives single steps of 5 and page steps of 50. A driver that reports zero or less
    // gets 1 and 10, so the keys still move the slider.
    const int32_t step = cams_.GetFeatureStep(cam, f);
    bar->setSingleStep(step > 0 ? step : 1);
    bar->setPageStep(step > 0 ? step * 10 : 10);
    Trace(" " + name + ", value before =" + std::to_string(cams_.GetFeatureValue(cam, f)));
    bar->setValue(v);
    bar->setVisible(true);
    bar->setEnabled(true);
  } catch (const std::exception&) {
    // The flag decides only about the trace lines; the error is swallowed either way.
    if (traceErrors) {
      Trace("############ sum ting ugly with " + name);
      Trace(" ");
    }
  }
  // Replaces the plain number set above with the exposure text. It needs only the value already
  // read, so it also runs after a failure in the block above.
  if (f == Feature::Exposure) value->setText(Q(model::ExposureValueText(v)));

  if (!state_.Active().CamSupportInfo[f].AutoCapable) return;
  QCheckBox* box = AutoBox(f);
  {
    FlagScope guard(state_.Global_Auto_change);
    box->setVisible(true);
  }
  Trace("-->    Enabling AUTO for " + name);
  // While the camera drives the value the trackbar is locked. The other branch unlocks it but does
  // not touch the tick, which is why CreateUI and ShowChanges clear the box before they call.
  if (cams_.GetFeatureAuto(cam, f)) {
    bar->setEnabled(false);
    FlagScope guard(state_.Global_Auto_change);
    box->setChecked(true);
    Trace("-->    Checking " + box->objectName().toStdString());
  } else {
    bar->setEnabled(true);
  }
}

// The flag marks the new selection as coming from the program. A failing mode read is not caught
// here and ends the caller's run.
void RowsRoom::ShowPowerLine() {
  FlagScope guard(state_.Global_PowerLine_change);
  ShowPowerLineMode(ui_.powerLineChoice, cams_.GetPowerLineMode(state_.ActiveCam));
}

void RowsRoom::ClearRows() {
  for (int f = 1; f <= model::kRowFeatureCount; ++f) ValueLabel(f)->clear();
  ui_.LowLightCompensation_Classic->setChecked(false);
  ui_.FrequencyMasterLayout->setEnabled(false);
  FlagScope guard(state_.Global_PowerLine_change);
  ClearPowerLineChoice(ui_.powerLineChoice);
}

// The returned string is empty on every path; how the run went is told by LastOutcome(). First
// everything is cleared, hidden or dimmed, then rows are filled one by one, so a run that stops
// halfway shows blanks rather than old values.
std::string RowsRoom::CreateUI(const std::string& Sender) {
  Trace("-->   ");
  Trace("-->   Entered CreateUI, called from " + Sender);
  Trace("-->   ActiveCam : " + std::to_string(state_.ActiveCam));
  // Without an active camera in the table nothing is touched, and LastOutcome() still tells of the
  // run before.
  if (!state_.ActiveInTable()) return {};
  CountScope rebuilding(rebuilding_);
  lastOutcome_ = Outcome::Shown;
  model::TCameraData& data = state_.Active();
  const int cam = state_.ActiveCam;
  int failed = 0;  // the feature whose read failed
  const ScopedFocusParking parking(ui_.Form, {ui_.rowsPanel, ui_.powerLineLowLightStrip});
  {
    const UpdatesHeld batch(ui_.ClassicPanel);
    state_.SupportedFeatureCount = 0;
    // Nothing of the camera shown before survives, whatever step fails below.
    ClearRows();
    // ShowFeature only ever widens this. Starting from zero lets the column shrink again for a
    // camera with shorter texts.
    valueTextWidth_ = 0;

    Trace("-->   Disabling all AUTO");
    {
      // Held over the whole loop, so clearing the ticks is not taken for the user switching
      // automatic mode off.
      FlagScope guard(state_.Global_Auto_change);
      for (int f = 1; f <= model::kRowFeatureCount; ++f) {
        AutoBox(f)->setChecked(false);
        AutoBox(f)->setVisible(false);
      }
    }
    Trace("-->   Disabling all AUTO - done");

    Trace("-->   Enbling supported layouts");
    for (int f = 1; f <= model::kRowFeatureCount; ++f) {
      if (data.CamSupportInfo[f].Supported) {
        SetRowOpacity(f, 1.0);
        ++state_.SupportedFeatureCount;
        Trace("-->    " + Name(f) + " is supported");
      } else {
        SetRowOpacity(f, 0.2);
      }
    }
    Trace("-->   Enbling supported layouts - done");

    // Deals with its own failing read, so it can stand outside the try below and does not end the
    // rebuild.
    LowLightTreatment();

    // ShowFeature makes a trackbar visible again once its range and step have been read, so
    // unsupported and failed rows stay without one.
    for (int f = 1; f <= model::kRowFeatureCount; ++f) TrackBar(f)->setVisible(false);
    Trace("-->   Setting trackbar values to current camera values");
    for (int f = 1; f <= model::kRowFeatureCount; ++f)
      if (data.CamSupportInfo[f].Supported) Trace(data.CamName + ": " + Name(f) + ", is supported");

    // Upper-casing the name first makes the match independent of its capitalisation.
    const bool elgato = model::ToUpperAscii(data.CamName).find("ELGATO") != std::string::npos;
    // Follows the feature being worked on, so the catch below knows which name to put in the
    // message.
    int current = 0;
    try {
      for (int f = 1; f <= model::kRowFeatureCount; ++f) {
        current = f;
        Trace("-------------------> I = " + std::to_string(f));
        ValueLabel(f)->setText(QString());
        if (!data.CamSupportInfo[f].Supported) continue;
        Trace("x01");
        // These drivers answer garbage when asked too quickly after one another.
        if (elgato) clock_.SleepMs(150);
        // This read decides whether the rebuild goes on. If feature 4 throws, rows 1 to 3 are
        // filled, `current` is 4, the later rows keep empty values and hidden trackbars, and the
        // power line mode, row order and lock states are not loaded.
        const int32_t v = cams_.GetFeatureValue(cam, f);
        Trace("-->   Setting trackbar value for " + Name(f) + " to " + std::to_string(v));
        Trace("x02");
        ShowFeature(f, v, true);
        Trace("x03");
      }
      current = model::Feature::Frequency;
      Trace("-->    Special treatment of  " + Name(model::Feature::Frequency));
      if (data.CamSupportInfo[model::Feature::Frequency].Supported) {
        ui_.FrequencyMasterLayout->setEnabled(true);
        ShowPowerLine();
        Trace("-->    Done with special treatment of Power line Frequency");
      } else {
        ui_.FrequencyMasterLayout->setEnabled(false);
      }
      Trace("-->   Done with setting trackbar values to current camera values");
      orderLocks_.LoadRowOrder(cam);
      orderLocks_.LoadLockStates(cam);
    } catch (const std::exception&) {
      failed = current;
    }
    // Also runs after a failure, with the width of the rows measured so far: a widest text of 40
    // gives a column of 44.
    PlaceValueColumn(ui_, valueTextWidth_ + kValueTextPadding);
  }
  if (failed != 0) {
    // Set before the message opens, so LastOutcome() already reports the trouble while it is up.
    lastOutcome_ = Outcome::DriverFailedRead;
    // The panel is drawn again before the message, with the rows as far as they got.
    const std::string name = Name(failed);
    messages_.ShowMessage("Lumora has encountered an issue with " + data.CamName +
                          "'s driver. It reports \"" + name +
                          "\" to be supported, but when Lumora tries to get the current " + name +
                          " value it returns an exception");
    return {};
  }
  Trace("-->   CreateUI exited");
  return {};
}

// Unsupported rows keep 0 and false in every reading, so they cannot show up as a change. Row
// reads are not caught; low-light compensation alone may fail, and then stays at -1.
RowsRoom::Reading RowsRoom::Read() {
  Reading r;
  if (!state_.ActiveInTable()) return r;
  const model::TCameraData& data = state_.Active();
  const int cam = state_.ActiveCam;
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    if (!data.CamSupportInfo[f].Supported) continue;
    r.value[f] = cams_.GetFeatureValue(cam, f);
    // The camera is asked about automatic mode only where the feature offers it.
    r.automatic[f] = data.CamSupportInfo[f].AutoCapable && cams_.GetFeatureAuto(cam, f);
  }
  if (data.CamSupportInfo[model::Feature::LowLight].Supported) {
    try {
      r.lowLight = cams_.GetFeatureValue(cam, model::Feature::LowLight);
    } catch (const std::exception&) {
      // Shown as not supported; no change to tell.
    }
  }
  if (cams_.IsFeatureSupported(cam, model::Feature::Frequency))
    r.powerLine = static_cast<int>(cams_.GetPowerLineMode(cam));
  return r;
}

// Both readings should come from the active camera, since its support table picks the rows to
// compare. The rows must already have been laid out by CreateUI; dimming and column width are not
// renewed here.
void RowsRoom::ShowChanges(const Reading& shown, const Reading& now) {
  if (!state_.ActiveInTable()) return;
  CountScope rebuilding(rebuilding_);
  const model::TCameraData& data = state_.Active();
  for (int f = 1; f <= model::kRowFeatureCount; ++f) {
    if (!data.CamSupportInfo[f].Supported) continue;
    // A change of mode counts even at the same value: 50 manual to 50 automatic still has to tick
    // the box and lock the trackbar.
    if (shown.value[f] == now.value[f] && shown.automatic[f] == now.automatic[f]) continue;
    // ShowFeature sets the tick but does not remove it, so a switch back to manual is cleared here
    // first.
    if (!now.automatic[f]) {
      FlagScope guard(state_.Global_Auto_change);
      AutoBox(f)->setChecked(false);
    }
    ShowFeature(f, now.value[f], false);
  }
  // The reading serves only to detect the change; LowLightTreatment and ShowPowerLine ask the
  // camera again. A power line reading of -1 holds no mode to show, so the choice is left alone.
  if (shown.lowLight != now.lowLight) LowLightTreatment();
  if (shown.powerLine != now.powerLine && now.powerLine >= 0) ShowPowerLine();
}

// Goes over the rows as CreateUI left them, without clearing ticks, dimming or placing the column.
// An exception that gets out of the row loop, the power line mode or the loading of order and
// locks ends the program, whereas CreateUI reports it and carries on.
std::string RowsRoom::ListenToOthers(const std::string& Sender) {
  Trace("-->   ");
  Trace("-->   Entered ListenToOthers, called from " + Sender);
  // Traced counting from 1, while CreateUI traces the index as it is: the same camera appears as 1
  // here and 0 there.
  Trace("-->   ActiveCam : " + std::to_string(state_.ActiveCam + 1));
  if (!state_.ActiveInTable()) return {};
  CountScope rebuilding(rebuilding_);
  lastOutcome_ = Outcome::Shown;
  model::TCameraData& data = state_.Active();
  const int cam = state_.ActiveCam;
  bool gone = false;
  {
    const UpdatesHeld batch(ui_.ClassicPanel);
    LowLightTreatment();
    try {
      for (int f = 1; f <= model::kRowFeatureCount; ++f) {
        ValueLabel(f)->setText(QString());
        if (!data.CamSupportInfo[f].Supported) continue;
        const int32_t v = cams_.GetFeatureValue(cam, f);
        Trace("-->   Setting trackbar value for " + Name(f) + " to " + std::to_string(v));
        ShowFeature(f, v, false);
      }
      if (cams_.IsFeatureSupported(cam, model::Feature::Frequency)) ShowPowerLine();
      Trace("-->    Done with special treatment of Power line Frequency");
      orderLocks_.LoadRowOrder(cam);
      orderLocks_.LoadLockStates(cam);
    } catch (const std::exception&) {
      // Only noted here, so that the message opens after the hold on panel updates has been
      // released.
      gone = true;
    }
  }
  if (gone) {
    lastOutcome_ = Outcome::CameraUnreachable;
    messages_.ShowCritical(
        "Lumora has encountered an issue with the camera driver of " + data.CamName +
        " - the camera seems plugged in, but it is not reachable. If you use it in OBS, you may "
        "want to deactivate and activate it again. Lumora is now shutting down");
    // Comes after the message, so the user has been told why before the program ends.
    lifetime_.Terminate(0);
    return {};
  }
  Trace("-->   ListenToOthers exited");
  return {};
}

}  // namespace lumora::desktop
