// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/profiles/profile_folder_follower.h"

#include <QSocketNotifier>
#include <QTimer>

namespace lumora::desktop {
namespace {
// A program that writes several profiles at once gives one refill.
constexpr int kBurstMs = 100;
}  // namespace

ProfileFolderFollower::ProfileFolderFollower(std::function<void()> changed)
    : burst_(new QTimer(this)), changed_(std::move(changed)) {
  burst_->setSingleShot(true);
  burst_->setInterval(kBurstMs);
  connect(burst_, &QTimer::timeout, this, [this] { changed_(); });
  if (changes_.Descriptor() >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(changes_.Descriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Arrived(); });
  }
}

ProfileFolderFollower::~ProfileFolderFollower() = default;

bool ProfileFolderFollower::Follow(const std::filesystem::path& folder) {
  folder_ = folder;
  return changes_.Watch(folder);
}

void ProfileFolderFollower::Later() {
  burst_->start();
}

void ProfileFolderFollower::Arrived() {
  // Asking takes the events that woke us, whichever folder they were for.
  if (folder_.empty() || changes_.Unchanged(folder_)) return;
  if (!burst_->isActive()) burst_->start();
}

}  // namespace lumora::desktop
