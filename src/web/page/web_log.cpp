#include "web/page/web_log.h"

#include "platform/log_line.h"

namespace lumora::web {

void WebLog::SetLastmessage(const std::string& text) {
  LastMessage_ = platform::FormatLogLine(text);
  if (sink_) sink_->AppendLogLine(LastMessage_);
}

void WebLog::SetLastmessage(const std::string& text, const std::string& localText) {
  const std::string time = platform::FormatLogLine("");
  LastMessage_ = time + text;
  if (sink_) sink_->AppendLogLine(time + localText);
}

void WebLog::Note(const std::string& text) {
  if (sink_) sink_->AppendLogLine(platform::FormatLogLine(text));
}

void WebLog::AppendPlain(const std::string& line) {
  if (sink_) sink_->AppendLogLine(line);
}

void WebLog::Logme(const std::string& text) {
  debug_.Write(text);
}

}  // namespace lumora::web
