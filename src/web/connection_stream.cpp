#include "web/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumora::web {
namespace {

void Describe(const sockaddr_storage& addr, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    port = ntohs(a.sin6_port);
  }
  ip = text;
}

}  // namespace

ConnectionStream::ConnectionStream(int fd, const std::atomic<bool>& stopping,
                                   std::chrono::milliseconds writeTimeout)
    : fd_(fd), stopping_(stopping), writeTimeout_(writeTimeout) {}

void ConnectionStream::BeginRequest(size_t maxBytes, std::chrono::milliseconds timeout) {
  budget_ = maxBytes;
  deadline_ = Clock::now() + timeout;
  readFailed_ = false;
}

bool ConnectionStream::WaitSlice(short events, int ms) const {
  pollfd p{fd_, events, 0};
  int r;
  do {
    r = ::poll(&p, 1, ms);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

bool ConnectionStream::PollUntil(short events, Clock::time_point deadline,
                                 bool evenWhenStopping) const {
  while (evenWhenStopping || !stopping_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    if (WaitSlice(events, static_cast<int>(std::min<long long>(left, kSliceMs)))) return true;
  }
  return false;
}

bool ConnectionStream::is_readable() const {
  return replayPos_ < replay_.size() || bufferPos_ < bufferLen_ || PollUntil(POLLIN, deadline_);
}

bool ConnectionStream::FillBuffer() {
  ssize_t n;
  for (;;) {
    // What has arrived is taken at once; only an empty socket is waited for.
    do {
      n = ::recv(fd_, buffer_, sizeof buffer_, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
    if (!PollUntil(POLLIN, deadline_)) {
      readFailed_ = true;  // too slow, or stopping
      return false;
    }
  }
  if (n <= 0) return false;
  bufferPos_ = 0;
  bufferLen_ = static_cast<size_t>(n);
  return true;
}

ConnectionStream::LineResult ConnectionStream::ReadRequestLine(std::string& line, size_t maxBytes) {
  line.clear();
  replay_.clear();
  replayPos_ = 0;
  for (;;) {
    if (bufferPos_ == bufferLen_ && !FillBuffer()) return LineResult::Failed;
    if (budget_ == 0) {
      readFailed_ = true;
      return LineResult::Failed;
    }
    const char c = buffer_[bufferPos_++];
    --budget_;
    if (c != '\n') {
      if (line.size() > maxBytes) return LineResult::TooLong;
      line += c;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) return LineResult::Read;
  }
}

bool ConnectionStream::WriteAll(std::string_view data) {
  while (!data.empty()) {
    ssize_t n;
    do {
      n = ::send(fd_, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A response in flight is still sent while the server stops.
      if (!PollUntil(POLLOUT, Clock::now() + writeTimeout_, true)) return false;
      continue;
    }
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool ConnectionStream::Flush() {
  const bool sent = WriteAll(pending_);
  pending_.clear();
  return sent;
}

bool ConnectionStream::is_writable() const {
  return true;  // writes are collected; Flush waits for the client
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (replayPos_ < replay_.size()) {  // already counted against the budget
    const size_t n = std::min(size, replay_.size() - replayPos_);
    std::memcpy(ptr, replay_.data() + replayPos_, n);
    replayPos_ += n;
    return static_cast<ssize_t>(n);
  }
  if (budget_ == 0) {
    readFailed_ = true;  // the request is larger than any this server takes
    return -1;
  }
  size = std::min(size, budget_);
  if (bufferPos_ == bufferLen_ && !FillBuffer()) return readFailed_ ? -1 : 0;
  const size_t n = std::min(size, bufferLen_ - bufferPos_);
  std::memcpy(ptr, buffer_ + bufferPos_, n);
  bufferPos_ += n;
  budget_ -= n;
  return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  constexpr size_t kCollect = 64 * 1024;
  pending_.append(ptr, size);
  if (pending_.size() >= kCollect && !Flush()) return -1;
  return static_cast<ssize_t>(size);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) Describe(addr, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) Describe(addr, ip, port);
}

}  // namespace lumora::web
