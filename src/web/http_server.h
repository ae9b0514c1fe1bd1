// The embedded HTTP server: every request, whatever its method and path, goes to one handler
// and is answered with the page it returns, or with the filler when it fails. Built on
// cpp-httplib with limits on request size and time, idle keep-alive connections and workers.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/event_pump.h"
#include "web/request_handler.h"

namespace lumora::web {

struct ServerLimits {
  size_t MaxRequestBytes = 64 * 1024;  // request line, headers and body together
  size_t MaxBodyBytes = 16 * 1024;
  std::chrono::milliseconds RequestTimeout{10000};  // from the first byte to the last
  std::chrono::milliseconds IdleTimeout{5000};      // keep-alive wait for the next request
  std::chrono::milliseconds WriteTimeout{10000};
  size_t MaxRequestsPerConnection = 1000;
  size_t MaxWorkers = 32;  // connections served at the same time
  size_t MaxQueued = 64;   // connections waiting for a worker; more are closed at once
};

class HttpServer {
 public:
  // Called on a worker thread for every request; returns the answer. When it throws, the
  // client gets the filler.
  using Handler = std::function<HttpResponse(const RequestData&)>;

  explicit HttpServer(Handler handler, ServerLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds `host`:`port` and serves on background threads. False when the port cannot be bound,
  // with the reason in `error`.
  bool Start(int port, std::string& error, const std::string& host = "0.0.0.0");
  // Stops serving and waits for the workers; `pump` runs the caller's pending work meanwhile,
  // because a worker may be waiting for the calling thread.
  void Stop(platform::EventPump& pump);
  bool IsRunning() const { return running_; }
  int Port() const { return port_; }

 private:
  class BoundedServer;

  Handler handler_;
  ServerLimits limits_;
  std::unique_ptr<BoundedServer> server_;
  std::thread listener_;
  std::atomic<bool> listenerDone_{true};
  std::atomic<bool> stopping_{false};
  bool running_ = false;
  int port_ = 0;
};

}  // namespace lumora::web
