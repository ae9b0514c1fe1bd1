// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows session always has its desktop to show windows on: Qt keeps its own platform, and
// the arguments pass through unchanged.
#include "platform/qt/window_system_choice.h"

namespace lumora::platform {

WindowSystemChoice::WindowSystemChoice(int argc, char** argv) : chosenByUser_(true) {
  for (int i = 0; i < argc; ++i) arguments_.emplace_back(argv[i]);
  for (std::string& argument : arguments_) argv_.push_back(argument.data());
  argc_ = static_cast<int>(argv_.size());
  argv_.push_back(nullptr);
}

WindowSystemChoice::~WindowSystemChoice() = default;

WindowSystemChoice::Outcome WindowSystemChoice::Finish() {
  finished_ = true;
  return Outcome::Opened;
}

}  // namespace lumora::platform
