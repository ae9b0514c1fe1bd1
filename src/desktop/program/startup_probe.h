// Diagnostics for the benchmark and the screenshot script: once the window has been painted for
// the first time, LUMORA_STARTUP_PROBE=1 prints when that happened and the peak memory, and
// LUMORA_GRAB=<file.png> saves a picture of the window; either then ends the program (without
// the close steps, so no settings are written). With LUMORA_GRAB_ON_KEY=1 the picture waits for
// the Print key instead, so that a script can first click the window into the state it shows.
#pragma once

class QWidget;

namespace lumora::desktop {

// Installs the probe on `window` when one of the variables is set; does nothing otherwise.
void InstallStartupProbe(QWidget* window);

}  // namespace lumora::desktop
