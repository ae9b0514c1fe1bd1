// The embedded HTTP server: every request, whatever its method and path, goes to one handler
// and is answered with the page it returns, or with the filler when it fails.
//
// One network thread reads and writes every connection (Boost.Beast over Asio), so a client
// that trickles its request costs a socket and a buffer, never a thread. A complete request goes
// either to a few handler threads (a plain handler) or, with a router, straight from the network
// thread to where the program runs it, without a thread in between. Connections beyond the
// per-address or total cap, and requests the handler threads cannot take, get an immediate 503
// with Retry-After.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/event_pump.h"
#include "web/http/http_exchange.h"

namespace boost::asio {
class io_context;
}

namespace lumora::web {

struct ServerLimits {
  size_t MaxRequestBytes = 64 * 1024;               // request line and headers
  size_t MaxBodyBytes = 16 * 1024;                  // any content type
  std::chrono::milliseconds HeaderTimeout{5000};    // from the first byte to the end of the head
  std::chrono::milliseconds RequestTimeout{10000};  // from the first byte to the last
  std::chrono::milliseconds IdleTimeout{5000};      // wait for the next request on a connection
  std::chrono::milliseconds WriteTimeout{10000};
  size_t MaxRequestsPerConnection = 1000;
  size_t MaxConnections = 1024;          // open at the same time, from everywhere
  size_t MaxConnectionsPerAddress = 16;  // from one client address
  size_t MaxWorkers = 4;                 // handler threads
  size_t MaxQueued = 64;                 // complete requests waiting for a handler thread
  int ListenBacklog = 1024;
  int RetryAfterSeconds = 1;
};

// What the server needs from its surroundings besides the handler.
struct ServerHooks {
  // Trace lines (a connection or thread the server could not start); any thread.
  std::function<void(std::string_view)> Log;
  // Starts a handler thread running `work`; throws when it cannot (tests inject that).
  std::function<std::thread(std::function<void()> work)> StartThread;
  // Serve on this context, run by the caller's thread, instead of on a network thread of the
  // server's own: Start, Stop and the router are then called on that thread.
  boost::asio::io_context* Context = nullptr;
};

// The answer to one routed request: call it once, from any thread. A reply dropped unanswered
// answers 503, so that no client waits for a request that was lost.
class Reply {
 public:
  struct State;
  explicit Reply(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void operator()(HttpResponse response) const;

 private:
  std::shared_ptr<State> state_;
};

class HttpServer {
 public:
  // Called on a handler thread for every request; returns the answer. When it throws, the
  // client gets the filler.
  using Handler = std::function<HttpResponse(const RequestData&)>;

  // Called on the network thread for every request; runs it there or hands it on, and answers
  // through the reply.
  using Router = std::function<void(RequestData, Reply)>;

  explicit HttpServer(Handler handler, ServerLimits limits = {}, ServerHooks hooks = {});
  explicit HttpServer(Router router, ServerLimits limits = {}, ServerHooks hooks = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds `host`:`port` and serves on background threads. False when the port cannot be bound
  // or the network thread cannot start, with the reason in `error`.
  bool Start(int port, std::string& error, const std::string& host = "0.0.0.0");
  // After a failed Start: whether another program holds the port.
  bool PortTaken() const { return portTaken_; }
  // Stops serving and waits for the threads and the requests handed on; `pump` runs the
  // caller's pending work meanwhile, because a request may be waiting for the calling thread.
  // Answers already being written are still sent.
  void Stop(platform::EventPump& pump);
  bool IsRunning() const { return running_; }
  int Port() const { return port_; }

 private:
  class Core;

  Handler handler_;
  Router router_;
  ServerLimits limits_;
  ServerHooks hooks_;
  std::shared_ptr<Core> core_;
  bool running_ = false;
  bool portTaken_ = false;
  int port_ = 0;
};

}  // namespace lumora::web
