// SPDX-License-Identifier: GPL-3.0-or-later
// Tells the profile bar when the active camera's profile folder gains or loses a file: another
// program (a file manager, a script, the web edition's copy) wrote or removed a profile. A burst
// of changes is told once, a moment after the first. Built on the folder watch the profile
// store's listing cache uses; where the system offers no watch (Windows), nothing is told.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/events/folder_changes.h"

class QSocketNotifier;
class QTimer;

namespace lumora::desktop {

class ProfileFolderFollower : public QObject {
 public:
  explicit ProfileFolderFollower(std::function<void()> changed);
  ~ProfileFolderFollower() override;

  // Follows `folder` (which exists) from now on: call it before reading the folder, so that a
  // file made meanwhile counts as a change. False when it cannot be watched.
  bool Follow(const std::filesystem::path& folder);
  const std::filesystem::path& Folder() const { return folder_; }
  // Tells the change again a moment later (the listener was busy).
  void Later();

 private:
  void Arrived();

  platform::FolderChanges changes_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer* burst_;
  std::filesystem::path folder_;
  std::function<void()> changed_;
};

}  // namespace lumora::desktop
