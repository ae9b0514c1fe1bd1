// The window-wide fields of the main window that its rooms share: the active camera, the
// per-camera records and the guard flags that keep programmatic control changes from acting
// as edits.
#pragma once

#include <string>

#include "model/camera_data.h"
#include "model/feature_table.h"

namespace lumora::desktop {

struct FormState {
  int ActiveCam = 0;
  int NumCams = 0;
  std::string ActiveProfileName;
  model::FeatureTable Features;
  model::CameraDataTable CameraData;

  // FillCamList is rebuilding the camera list: camera-change events are ignored.
  bool JustAboutToRebuildCamlist = false;
  // Start-up has not yet selected the last used camera: a camera change skips the rebuild.
  bool Global_FormCreate_NotFinished = false;
  int Global_LastCamUsed = 0;
  bool Global_Sysdialog_in_Progess = false;
  bool Auto_Doit = false;
  bool Auto_Silent = false;
  // The rebuild ticks auto checkboxes / chooses the power-line item: their handlers stand still.
  bool Global_Auto_change = false;
  bool Global_PowerLine_change = false;
  bool Global_Undo_in_Progress = false;
  bool Global_Redo_in_Progress = false;
  int SupportedFeatureCount = 0;
  // The trackbar the arrow keys move: the last one clicked.
  std::string Global_TrackBarName;

  model::TCameraData& Active() { return CameraData[ActiveCam]; }
  bool ActiveInTable() const { return CameraData.InRange(ActiveCam); }
};

}  // namespace lumora::desktop
