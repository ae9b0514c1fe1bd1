#include "desktop/background/autostart_room.h"

#include <QCheckBox>
#include <QLabel>

namespace lumora::desktop {

AutostartRoom::AutostartRoom(FormControls& ui, LogRoom& log, std::filesystem::path entryFile,
                             std::filesystem::path program)
    : ui_(ui), log_(log), entry_(std::move(entryFile)), program_(std::move(program)) {
  connect(ui_.StartWithWindowsCheckBox, &QCheckBox::toggled, this,
          [this] { StartWithWindowsCheckBoxChange(); });
}

void AutostartRoom::StartWithWindowsCheckBoxChange() {
  if (ui_.StartWithWindowsCheckBox->isChecked()) {
    if (Report(entry_.WriteRunEntry(kAutostartName, program_))) return;
  } else {
    if (Report(entry_.DeleteRunEntry())) return;
  }
  Report(entry_.DeleteStartupApproval());
}

bool AutostartRoom::Report(const AutostartOutcome& outcome) {
  if (outcome.message.empty()) return false;
  ui_.StreamDeckMessage->Show(QString::fromStdString(outcome.message));
  return true;
}

}  // namespace lumora::desktop
