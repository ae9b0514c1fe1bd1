// One accepted connection as the HTTP library reads and writes it, with the limits the library
// itself lacks: each request must arrive within a time limit and a byte budget, and every wait
// ends when the server stops.
#pragma once

#include <httplib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace lumora::web {

class ConnectionStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  ConnectionStream(int fd, const std::atomic<bool>& stopping,
                   std::chrono::milliseconds writeTimeout);

  // Waits for the first byte of the next request. False when the connection closed, the idle
  // time ran out, the server stops or `giveUp` says so (checked a few times a second).
  template <typename GiveUp>
  bool WaitForRequest(std::chrono::milliseconds idle, GiveUp giveUp);

  // Opens the budget of the next request: at most `maxBytes` bytes, all before `timeout`.
  void BeginRequest(size_t maxBytes, std::chrono::milliseconds timeout);
  // True when the request ran out of its budget or time, or the server stopped while reading:
  // what is left on the connection cannot be trusted to start a request.
  bool ReadFailed() const { return readFailed_; }

  enum class LineResult { Read, TooLong, Failed };
  // Reads the request line (blank lines before it are skipped) into `line`, without its end.
  // TooLong when it exceeds `maxBytes`; Failed when the connection closed or the request's
  // budget or time ran out.
  LineResult ReadRequestLine(std::string& line, size_t maxBytes);
  // What the library reads next: `text` first, then the rest of the connection.
  void Replay(std::string text) {
    replay_ = std::move(text);
    replayPos_ = 0;
  }
  // Writes all of `data` at once; false when the client does not take it in time.
  bool WriteAll(std::string_view data);
  // Sends what write() collected. A response goes out in one piece: the library writes its
  // head and body separately, and the client would wake for each.
  bool Flush();

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

 private:
  static constexpr int kSliceMs = 100;
  // Polls for `events` until `deadline`, in slices so that a stop is noticed (unless
  // `evenWhenStopping`: a response in flight is still sent); true when ready.
  bool PollUntil(short events, Clock::time_point deadline, bool evenWhenStopping = false) const;
  bool WaitSlice(short events, int ms) const;
  // Fills the empty buffer from the socket within the request's time; false when nothing came.
  bool FillBuffer();

  const int fd_;
  const std::atomic<bool>& stopping_;
  const std::chrono::milliseconds writeTimeout_;
  char buffer_[4096];
  size_t bufferPos_ = 0;
  size_t bufferLen_ = 0;
  std::string pending_;  // written, not yet sent
  std::string replay_;
  size_t replayPos_ = 0;
  size_t budget_ = 0;
  bool readFailed_ = false;
  Clock::time_point deadline_{};
};

template <typename GiveUp>
bool ConnectionStream::WaitForRequest(std::chrono::milliseconds idle, GiveUp giveUp) {
  if (bufferPos_ < bufferLen_) return true;  // a pipelined request is already here
  const Clock::time_point end = Clock::now() + idle;
  while (!stopping_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    if (WaitSlice(POLLIN, static_cast<int>(std::min<long long>(left.count(), kSliceMs))))
      return true;
    if (giveUp()) return false;
  }
  return false;
}

}  // namespace lumora::web
