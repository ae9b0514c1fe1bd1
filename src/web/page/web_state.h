// What the web edition keeps between requests, all touched on the user-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "model/feature_table.h"
#include "web/page/answer_memo.h"

namespace lumora::web {

// A list of names with one selected entry, as the window's hidden lists hold them.
struct SelectableList {
  std::vector<std::string> Items;
  int ItemIndex = -1;

  // Selects `index`, or nothing (-1) when it is not a position in the list; true when the
  // selection changed.
  bool Select(int index);
  // Selects the entry equal to `name`, else the first equal without regard to letter case,
  // else nothing.
  void SelectName(const std::string& name);
};

struct WebState {
  WebState() { Features.Fill(); }

  int ActiveCam = 0;    // camera that commands and the page address; -1: none chosen
  int CameraCount = 0;  // entries of the device list when the camera list was last built
  std::string ActiveProfileName;
  std::string NewProfileName;
  // Shown at the top of every page while it stands (no access key on a network address).
  std::string Warning;
  int Global_LastCamUsed = -1;

  SelectableList CameraList;   // the in-memory camera list; its index is saved as LastCamUsed
  SelectableList ProfileList;  // profiles of the camera that was active at the last page

  model::FeatureTable Features;

  AnswerMemos Memos;  // parts of the last answers, reused while their inputs read the same
};

}  // namespace lumora::web
