// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <QWinEventNotifier>
#include <vector>

#include "platform/files/wide_text.h"
#include "platform/qt/system_folder_watch.h"

namespace lumora::platform {
namespace {

// Windows tells no close of a file: a name that was renamed into the folder arrived whole, every
// other change may be a writer still at work, so the caller waits for the file to hold still.
class WindowsFolderWatch final : public FolderWatch {
 public:
  ~WindowsFolderWatch() override { Close(); }

  std::string Watch(const std::filesystem::path& folder, Changed changed) override {
    Close();
    folder_ = ::CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder_ == INVALID_HANDLE_VALUE) return Utf8FromWide(folder.wstring()) + ": " + Failed();
    done_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done_ || !Ask()) {
      const std::string why = Utf8FromWide(folder.wstring()) + ": " + Failed();
      Close();
      return why;
    }
    changed_ = std::move(changed);
    notifier_ = std::make_unique<QWinEventNotifier>(done_);
    QObject::connect(notifier_.get(), &QWinEventNotifier::activated, [this] { Arrived(); });
    return {};
  }

 private:
  std::string Failed() const { return SystemMessage(::GetLastError()); }

  // One outstanding request; its completion sets the event.
  bool Ask() {
    ::ResetEvent(done_);
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = done_;
    pending_ = ::ReadDirectoryChangesW(
        folder_, buffer_.data(), static_cast<DWORD>(buffer_.size() * sizeof buffer_[0]), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE,
        nullptr, &overlapped_, nullptr);
    return pending_;
  }

  void Arrived() {
    DWORD got = 0;
    const bool read = ::GetOverlappedResult(folder_, &overlapped_, &got, FALSE);
    pending_ = false;
    std::vector<FolderChange> changes;
    // No bytes: more happened than the buffer holds, and what is lost cannot be told. A failure:
    // the folder went away. Either way the caller looks for itself from now on.
    bool ended = !read || got == 0;
    for (DWORD at = 0; !ended;) {
      const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(
          reinterpret_cast<const char*>(buffer_.data()) + at);
      if (info->Action == FILE_ACTION_ADDED || info->Action == FILE_ACTION_MODIFIED ||
          info->Action == FILE_ACTION_RENAMED_NEW_NAME) {
        FolderChange change;
        change.fileName =
            Utf8FromWide(std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t)));
        change.closed = info->Action == FILE_ACTION_RENAMED_NEW_NAME;
        changes.push_back(change);
      }
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
    if (!ended && !Ask()) ended = true;
    if (ended) {
      FolderChange change;
      change.watchEnded = true;
      changes.push_back(change);
    }
    // The handler may end the watch (and this object) when told that it ended.
    const Changed changed = changed_;
    for (const FolderChange& change : changes) changed(change);
  }

  void Close() {
    notifier_.reset();
    if (folder_ != INVALID_HANDLE_VALUE) {
      if (pending_) {
        // The request writes into buffer_ until it is cancelled.
        ::CancelIoEx(folder_, &overlapped_);
        DWORD ignored = 0;
        ::GetOverlappedResult(folder_, &overlapped_, &ignored, TRUE);
      }
      ::CloseHandle(folder_);
    }
    if (done_) ::CloseHandle(done_);
    folder_ = INVALID_HANDLE_VALUE;
    done_ = nullptr;
    pending_ = false;
  }

  HANDLE folder_ = INVALID_HANDLE_VALUE;
  HANDLE done_ = nullptr;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  // DWORD-aligned, as the records require.
  std::vector<DWORD> buffer_ = std::vector<DWORD>(16 * 1024);
  std::unique_ptr<QWinEventNotifier> notifier_;
  Changed changed_;
};

}  // namespace

std::unique_ptr<FolderWatch> CreateSystemFolderWatch() {
  return std::make_unique<WindowsFolderWatch>();
}

}  // namespace lumora::platform
