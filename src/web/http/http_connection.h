// One client connection on the server's network thread: reads requests within their limits and
// times, hands each complete one to its host, writes the answer, and keeps the connection for
// the next request or closes it so that the client still reads the last answer.
#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "web/http/http_server.h"

namespace lumora::web {

class HttpConnection;

// What a connection needs of its server. Called on the network thread.
class ConnectionHost {
 public:
  virtual ~ConnectionHost() = default;
  virtual const ServerLimits& Limits() const = 0;
  virtual bool Stopping() const = 0;
  // Runs `request` off the network thread and hands its answer to `answer` on the network
  // thread; false when it cannot be taken now.
  virtual bool Dispatch(RequestData request, std::function<void(HttpResponse)> answer) = 0;
  // The connection sent its last answer and only waits for the client to close: it no longer
  // counts against its address's cap. Called at most once, before Closed.
  virtual void Finished(HttpConnection& connection) = 0;
  virtual void Closed(HttpConnection& connection) = 0;
};

class HttpConnection final : public std::enable_shared_from_this<HttpConnection> {
 public:
  using Socket = boost::asio::ip::tcp::socket;

  HttpConnection(Socket socket, ConnectionHost& host, std::string address);

  const std::string& Address() const { return address_; }
  // Serves requests until the client, a limit or the server ends the connection.
  void Serve();
  // Answers 503 at once and closes: a connection over a cap.
  void RefuseBusy();
  // The server stops: a connection waiting for or reading a request closes now, one whose
  // request is being handled after its answer.
  void Shutdown();
  // Closes at once, whatever the connection is doing.
  void Close();

 private:
  using Clock = std::chrono::steady_clock;
  enum class Phase { Idle, RequestLine, Message, Handling, Writing, Lingering, Closed };

  void ReadMore();
  void OnRead(const boost::system::error_code& error, size_t bytes);
  // Takes what has arrived as far as it goes.
  void Consume();
  bool ConsumeRequestLine();
  bool ConsumeMessage();
  void Dispatch();
  void Answer(HttpResponse response);
  void Refuse(int status);
  // Sends the head and then the body (empty for none) in one write.
  void Write(std::string head, std::string body, bool thenClose);
  // Ends the connection after the last answer: stops sending, takes what the client still
  // sends for a moment, so its unread request cannot reset the connection before it reads.
  void Linger();
  void ArmTimer(Clock::time_point at);
  void OnDeadline();

  Socket socket_;
  ConnectionHost& host_;
  const std::string address_;
  boost::asio::steady_timer timer_;
  unsigned timerGeneration_ = 0;
  Phase phase_ = Phase::Idle;
  std::array<char, 4096> chunk_{};
  bool reading_ = false;
  bool finished_ = false;  // told the host it only waits for the client to close
  std::string received_;   // arrived, not yet parsed
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  bool headChecked_ = false;
  Clock::time_point requestDeadline_{};
  size_t requestsServed_ = 0;
  bool keepAlive_ = false;
  bool head_ = false;
  bool http10_ = false;
  std::string sendingHead_;
  std::string sendingBody_;
};

}  // namespace lumora::web
