#include "web/web_log.h"

#include "platform/log_line.h"

namespace lumora::web {

void WebLog::SetLastmessage(const std::string& Txt) {
  LastMessage_ = platform::FormatLogLine(Txt);
  if (sink_) sink_->AppendLogLine(LastMessage_);
}

void WebLog::SetLastmessage(const std::string& Txt, const std::string& localTxt) {
  const std::string time = platform::FormatLogLine("");
  LastMessage_ = time + Txt;
  if (sink_) sink_->AppendLogLine(time + localTxt);
}

void WebLog::AppendPlain(const std::string& line) {
  if (sink_) sink_->AppendLogLine(line);
}

void WebLog::Logme(const std::string& Txt) {
  debug_.Write(Txt);
}

}  // namespace lumora::web
