/*
 * Each entry point builds a new profiles::Automation, with this object as its window, and lets it
 * evaluate the arguments; the overrides below carry what it asks for to the form, the shared state
 * and the camera list.
 */
#include "desktop/profiles/command_line_room.h"

#include <QCheckBox>
#include <QWidget>

namespace lumora::desktop {

std::unique_ptr<profiles::Automation> CommandLineRoom::MakeAutomation() {
  return std::make_unique<profiles::Automation>(profiles::Edition::Desktop, p_.cameras, *this,
                                                p_.trace.Output(), p_.paths);
}

void CommandLineRoom::EvaluateTrace(const std::vector<std::string>& args) {
  p_.trace.SetEnabled(false);
  p_.trace.SetEnabled(MakeAutomation()->EvaluateTrace(args));
}

profiles::AutomationOutcome CommandLineRoom::Evaluate(const std::vector<std::string>& args) {
  auto automation = MakeAutomation();
  automation->EvaluateSwitches(args);
  // Both flags are stored before the early return, so the state is current even when no file gets
  // loaded.
  p_.state.Auto_Doit = automation->Auto_Doit();
  p_.state.Auto_Silent = automation->Auto_Silent();
  if (!automation->Auto_Doit()) return {};
  return automation->LoadParamFile(automation->FileName());
}

void CommandLineRoom::HideMainWindow() {
  hidden_ = true;
  p_.ui.Form->hide();
}

void CommandLineRoom::SelectCamera(int cam) {
  // Set first, because selecting an entry that is already current runs no camera change.
  p_.state.ActiveCam = cam;
  p_.cameraList.SelectEntry(cam);
}

void CommandLineRoom::SetLowLightTicked(bool ticked) {
  p_.ui.LowLightCompensation_Classic->setChecked(ticked);
}

void CommandLineRoom::RebuildCameraList() {
  p_.cameraList.FillCamList("LoadParamFile");
  p_.rows.CreateUI("LoadParamFile");
}

}  // namespace lumora::desktop
