#include "web/http/http_connection.h"

#include <algorithm>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <cstdint>
#include <limits>

#include "web/http/http_message.h"
#include "web/http/request_line.h"

namespace lumora::web {
namespace {

namespace http = boost::beast::http;

constexpr const char* kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// How long a closing connection still takes the client's bytes.
constexpr std::chrono::milliseconds kLinger{1000};

int StatusForParseError(const boost::system::error_code& error) {
  if (error == http::error::body_limit) return 413;
  if (error == http::error::header_limit) return 431;
  return 400;
}

std::string HeaderValue(const http::request<http::string_body>& message, std::string_view name) {
  const auto it = message.find(boost::beast::string_view(name.data(), name.size()));
  return it == message.end() ? std::string() : std::string(it->value());
}

}  // namespace

HttpConnection::HttpConnection(Socket socket, ConnectionHost& host, std::string address)
    : socket_(std::move(socket)),
      host_(host),
      address_(std::move(address)),
      timer_(socket_.get_executor()) {
  boost::system::error_code ignored;
  // An answer goes out in one write; the client should not wait for a delayed acknowledgement.
  socket_.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
}

void HttpConnection::Serve() {
  phase_ = Phase::Idle;
  ArmTimer(Clock::now() + host_.Limits().IdleTimeout);
  ReadMore();
}

void HttpConnection::RefuseBusy() {
  Refuse(503);
}

void HttpConnection::Shutdown() {
  switch (phase_) {
    case Phase::Idle:
    case Phase::RequestLine:
    case Phase::Message:
    case Phase::Lingering:
      Close();
      break;
    case Phase::Handling:
    case Phase::Writing:
      keepAlive_ = false;  // the answer still goes out
      break;
    case Phase::Closed:
      break;
  }
}

void HttpConnection::ReadMore() {
  if (reading_ || phase_ == Phase::Closed) return;
  reading_ = true;
  socket_.async_read_some(
      boost::asio::buffer(chunk_),
      [self = shared_from_this()](const boost::system::error_code& error, size_t bytes) {
        self->reading_ = false;
        self->OnRead(error, bytes);
      });
}

void HttpConnection::OnRead(const boost::system::error_code& error, size_t bytes) {
  if (phase_ == Phase::Closed) return;
  if (error) {
    Close();  // the client is gone; nobody is left to answer
    return;
  }
  if (phase_ == Phase::Lingering) {
    ReadMore();  // discarded
    return;
  }
  received_.append(chunk_.data(), bytes);
  Consume();
}

void HttpConnection::Consume() {
  for (;;) {
    switch (phase_) {
      case Phase::Idle: {
        // Blank lines before a request line are allowed.
        const size_t start = received_.find_first_not_of("\r\n");
        if (start == std::string::npos) {
          received_.clear();
          ReadMore();
          return;
        }
        received_.erase(0, start);
        const ServerLimits& limits = host_.Limits();
        const Clock::time_point now = Clock::now();
        requestDeadline_ = now + limits.RequestTimeout;
        ArmTimer(std::min(requestDeadline_, now + limits.HeaderTimeout));
        phase_ = Phase::RequestLine;
        break;
      }
      case Phase::RequestLine:
        if (!ConsumeRequestLine()) return;
        break;
      case Phase::Message:
        if (!ConsumeMessage()) return;
        break;
      default:
        return;
    }
  }
}

bool HttpConnection::ConsumeRequestLine() {
  const size_t end = received_.find('\n');
  if (end == std::string::npos) {
    if (received_.size() > kMaxRequestLineBytes)
      Refuse(414);
    else
      ReadMore();
    return false;
  }
  std::string_view line(received_.data(), end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A line the parser cannot take ends the connection with one clear answer; a full URL as the
  // target becomes its path.
  const RequestLineCheck check = CheckRequestLine(line);
  if (check.refusalStatus != 0) {
    Refuse(check.refusalStatus);
    return false;
  }
  received_ = check.line + "\r\n" + received_.substr(end + 1);
  const ServerLimits& limits = host_.Limits();
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(
      std::min<size_t>(limits.MaxRequestBytes, std::numeric_limits<std::uint32_t>::max())));
  parser_->body_limit(limits.MaxBodyBytes);
  parser_->eager(true);
  headChecked_ = false;
  phase_ = Phase::Message;
  return true;
}

bool HttpConnection::ConsumeMessage() {
  boost::system::error_code error;
  const size_t used = parser_->put(boost::asio::buffer(received_), error);
  received_.erase(0, used);
  if (error == http::error::need_more) {
    ReadMore();
    return false;
  }
  if (error) {
    Refuse(StatusForParseError(error));
    return false;
  }
  if (parser_->is_header_done() && !headChecked_) {
    headChecked_ = true;
    const auto& message = parser_->get();
    // A body this server cannot frame is refused before any of it is waited for.
    const auto encodings = message.equal_range(http::field::transfer_encoding);
    const auto count = std::distance(encodings.first, encodings.second);
    if (count > 1 ||
        (count == 1 && !IsChunkedOnly(std::string_view(encodings.first->value().data(),
                                                       encodings.first->value().size())))) {
      Refuse(400);
      return false;
    }
    ArmTimer(requestDeadline_);
    // Clients that ask before sending a body (curl does for larger ones) would wait a second.
    const auto expect = message.find(http::field::expect);
    if (expect != message.end() && !parser_->is_done() &&
        IsContinueExpectation(std::string_view(expect->value().data(), expect->value().size()))) {
      boost::system::error_code ignored;
      // Nothing else is being written now, and a few bytes fit any send buffer.
      boost::asio::write(socket_, boost::asio::buffer(std::string_view(kContinue)), ignored);
    }
  }
  if (parser_->is_done()) {
    Dispatch();
    return false;
  }
  if (used == 0 || received_.empty()) {
    ReadMore();
    return false;
  }
  return true;
}

void HttpConnection::Dispatch() {
  http::request<http::string_body> message = parser_->release();
  parser_.reset();
  RequestData request;
  request.Method = std::string(message.method_string());
  const std::string_view target(message.target().data(), message.target().size());
  const size_t query = target.find('?');
  request.Path = DecodePath(target.substr(0, query));
  if (query != std::string_view::npos) request.Query = std::string(target.substr(query + 1));
  request.Body = std::move(message.body());
  // An empty Host or Origin counts as none.
  request.Host = HeaderValue(message, "Host");
  request.HasHost = !request.Host.empty();
  request.UserAgent = HeaderValue(message, "User-Agent");
  request.SecFetchSite = HeaderValue(message, "Sec-Fetch-Site");
  request.Origin = HeaderValue(message, "Origin");
  request.HasOrigin = !request.Origin.empty();
  request.Referer = HeaderValue(message, "Referer");
  request.Cookie = HeaderValue(message, "Cookie");
  request.PageTokenHeader = HeaderValue(message, "X-Lumora-Token");
  request.ClientAddress = address_;

  ++requestsServed_;
  keepAlive_ = message.keep_alive() && requestsServed_ < host_.Limits().MaxRequestsPerConnection &&
               !host_.Stopping();
  head_ = request.Method == "HEAD";
  http10_ = message.version() == 10;

  phase_ = Phase::Handling;
  ++timerGeneration_;  // no deadline while the handler works
  timer_.cancel();
  const bool taken = host_.Dispatch(
      std::move(request),
      [self = shared_from_this()](HttpResponse response) { self->Answer(std::move(response)); });
  if (!taken) Refuse(503);
}

void HttpConnection::Answer(HttpResponse response) {
  if (phase_ != Phase::Handling) return;
  AnswerFraming framing;
  framing.head = head_;
  framing.keepAlive = keepAlive_ && !host_.Stopping();
  framing.http10 = http10_;
  framing.retryAfterSeconds = host_.Limits().RetryAfterSeconds;
  std::string head = SerializeHead(response, framing);
  Write(std::move(head), framing.head ? std::string() : std::move(response.Body),
        !framing.keepAlive);
}

void HttpConnection::Refuse(int status) {
  if (phase_ == Phase::Closed || phase_ == Phase::Writing || phase_ == Phase::Lingering) return;
  AnswerFraming framing;
  framing.retryAfterSeconds = host_.Limits().RetryAfterSeconds;
  keepAlive_ = false;
  Write(SerializeAnswer(Refusal(status), framing), {}, true);
}

void HttpConnection::Write(std::string head, std::string body, bool thenClose) {
  phase_ = Phase::Writing;
  sendingHead_ = std::move(head);
  sendingBody_ = std::move(body);
  ArmTimer(Clock::now() + host_.Limits().WriteTimeout);
  const std::array<boost::asio::const_buffer, 2> buffers{boost::asio::buffer(sendingHead_),
                                                         boost::asio::buffer(sendingBody_)};
  boost::asio::async_write(
      socket_, buffers,
      [self = shared_from_this(), thenClose](const boost::system::error_code& error, size_t) {
        if (self->phase_ == Phase::Closed) return;
        self->sendingHead_.clear();
        self->sendingBody_.clear();
        if (error) {
          self->Close();
          return;
        }
        if (thenClose || !self->keepAlive_ || self->host_.Stopping()) {
          self->Linger();
          return;
        }
        self->Serve();
        if (!self->received_.empty()) self->Consume();  // a pipelined request
      });
}

void HttpConnection::Linger() {
  phase_ = Phase::Lingering;
  if (!finished_) {
    finished_ = true;
    host_.Finished(*this);
  }
  boost::system::error_code ignored;
  socket_.shutdown(Socket::shutdown_send, ignored);
  received_.clear();
  ArmTimer(Clock::now() + kLinger);
  ReadMore();
}

void HttpConnection::Close() {
  if (phase_ == Phase::Closed) return;
  phase_ = Phase::Closed;
  ++timerGeneration_;
  timer_.cancel();
  boost::system::error_code ignored;
  socket_.shutdown(Socket::shutdown_both, ignored);
  socket_.close(ignored);
  parser_.reset();
  if (!finished_) {
    finished_ = true;
    host_.Finished(*this);
  }
  host_.Closed(*this);
}

void HttpConnection::ArmTimer(Clock::time_point at) {
  const unsigned generation = ++timerGeneration_;
  timer_.expires_at(at);
  timer_.async_wait(
      [self = shared_from_this(), generation](const boost::system::error_code& error) {
        if (error || generation != self->timerGeneration_) return;
        self->OnDeadline();
      });
}

void HttpConnection::OnDeadline() {
  switch (phase_) {
    case Phase::RequestLine:
    case Phase::Message:
      Refuse(408);  // too slow: the head or the whole request did not arrive in time
      break;
    case Phase::Handling:
      break;
    default:
      Close();
      break;
  }
}

}  // namespace lumora::web
