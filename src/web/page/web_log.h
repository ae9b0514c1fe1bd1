// The web edition's two channels: time-stamped lines for the user (the window's log panel or
// standard output), remembered as the last message the page shows, and trace lines for the
// debugger output.
#pragma once

#include <string>

#include "platform/debug_output.h"

namespace lumora::web {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void AppendLogLine(const std::string& line) = 0;
};

class WebLog {
 public:
  explicit WebLog(platform::DebugOutput& debug) : debug_(debug) {}

  void SetSink(LogSink* sink) { sink_ = sink; }

  // Appends "HH:MM:SS.mmm Txt" to the log and keeps the line as the last message.
  void SetLastmessage(const std::string& text);
  // The same, but the log on this machine gets `localTxt` (which may name local paths) while
  // the page, which any client may read, gets `text`.
  void SetLastmessage(const std::string& text, const std::string& localText);
  // Appends "HH:MM:SS.mmm Txt" to the log only: the page's last message stays as it is (for what
  // concerns this machine's user, not whoever reads the page next).
  void Note(const std::string& text);
  // Appends a line as it is (help text), without touching the last message.
  void AppendPlain(const std::string& line);
  // Trace to the debugger output only.
  void Logme(const std::string& text);

  const std::string& LastMessage() const { return LastMessage_; }
  void ClearLastMessage() { LastMessage_.clear(); }

 private:
  platform::DebugOutput& debug_;
  LogSink* sink_ = nullptr;
  std::string LastMessage_;
};

}  // namespace lumora::web
