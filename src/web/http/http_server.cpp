#include "web/http/http_server.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/debug_output.h"
#include "platform/net/listening_socket.h"
#include "web/http/http_connection.h"
#include "web/http/http_message.h"
#include "web/http/request_workers.h"

namespace lumora::web {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// After a failed accept (no descriptors left), the next try waits this long instead of spinning.
constexpr std::chrono::milliseconds kAcceptRetry{50};
// How long a stop waits for answers in flight to reach their clients.
constexpr std::chrono::milliseconds kStopGrace{2000};
// A problem that repeats is logged again at most this often, with how often it happened.
constexpr std::chrono::seconds kLogRepeat{60};

// The connection cap, lowered to what the process may open: beyond that, connections would wait
// unaccepted instead of being refused. Windows sets no such limit on sockets.
#ifdef _WIN32
size_t ConnectionCap(size_t wanted) {
  return wanted;
}
#else
// Descriptors kept free of connections for the program's own files and devices.
constexpr rlim_t kReservedDescriptors = 64;

size_t ConnectionCap(size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  const rlim_t room = limit.rlim_cur > 2 * kReservedDescriptors
                          ? limit.rlim_cur - kReservedDescriptors
                          : limit.rlim_cur / 2;
  return std::min<size_t>(wanted, static_cast<size_t>(room));
}
#endif

std::string ClientAddress(const tcp::socket& socket) {
  boost::system::error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  if (error) return {};
  asio::ip::address address = peer.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  return address.to_string();
}

}  // namespace

struct Reply::State {
  std::function<void(HttpResponse)> deliver;
  std::atomic<bool> answered{false};

  void Answer(HttpResponse response) {
    if (!answered.exchange(true)) deliver(std::move(response));
  }
  ~State() {
    if (!answered.exchange(true)) deliver(Refusal(503));
  }
};

void Reply::operator()(HttpResponse response) const {
  state_->Answer(std::move(response));
}

class HttpServer::Core final : public ConnectionHost, public std::enable_shared_from_this<Core> {
 public:
  Core(const Handler& handler, const Router& router, const ServerLimits& limits,
       const ServerHooks& hooks)
      : handler_(handler),
        router_(router),
        ownIo_(hooks.Context ? nullptr : std::make_unique<asio::io_context>(1)),
        io_(hooks.Context ? *hooks.Context : *ownIo_),
        limits_(limits),
        maxConnections_(ConnectionCap(limits.MaxConnections)),
        log_(hooks.Log ? hooks.Log
                       : [](std::string_view line) { platform::SystemDebugOutput().Write(line); }),
        keepRunning_(asio::make_work_guard(io_)),
        acceptor_(io_),
        acceptRetry_(io_),
        workers_(limits.MaxWorkers, limits.MaxQueued, hooks.StartThread,
                 [this](std::string_view line) { ReportOnce("thread", line); }) {}

  ~Core() override {
    platform::NoEventPump none;
    Stop(none);
  }

  bool Start(const std::string& host, int port, std::string& error, bool& portTaken) {
    boost::system::error_code ec;
    tcp::resolver resolver(io_);
    const auto endpoints =
        resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
    if (ec || endpoints.empty()) {
      error = ec ? ec.message() : "the address cannot be resolved";
      return false;
    }
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    acceptor_.open(endpoint.protocol(), ec);
    // Never port sharing: a second server must not bind a port that is taken.
    if (!ec)
      if (const int failed = platform::PrepareListeningSocket(acceptor_.native_handle()))
        ec.assign(failed, boost::system::system_category());
    if (!ec) {
      acceptor_.bind(endpoint, ec);
      portTaken = ec && platform::IsPortTakenError(ec.value());
    }
    if (!ec) acceptor_.listen(limits_.ListenBacklog, ec);
    if (ec) {
      error = ec.message();
      boost::system::error_code ignored;
      acceptor_.close(ignored);
      return false;
    }
    Accept();
    if (!ownIo_) return true;  // the caller's thread runs the context
    try {
      network_ = std::thread([this] { RunNetwork(); });
    } catch (const std::exception& e) {
      error = std::string("the server thread could not be started: ") + e.what();
      boost::system::error_code ignored;
      acceptor_.close(ignored);
      return false;
    }
    return true;
  }

  void Stop(platform::EventPump& pump) {
    if (ownIo_ ? !network_.joinable() : !acceptor_.is_open()) return;
    stopping_ = true;
    if (ownIo_)
      asio::post(io_, [this] { CloseAll(false); });
    else
      CloseAll(false);
    workers_.Stop(pump);
    // Requests handed on are answered (a refusal, once the program sees the stop).
    while (inFlight_ > 0) {
      if (!ownIo_) io_.poll();
      pump.ProcessMessages();
      if (inFlight_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto giveUp = std::chrono::steady_clock::now() + kStopGrace;
    while (open_ > 0 && std::chrono::steady_clock::now() < giveUp) {
      if (!ownIo_) io_.poll();
      pump.ProcessMessages();
      if (open_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (ownIo_) {
      keepRunning_.reset();
      io_.stop();
      network_.join();
      return;
    }
    // On the caller's context: what is still open closes now, and the handlers that closing
    // completes run before this object goes.
    CloseAll(true);
    keepRunning_.reset();
    io_.poll();
  }

  // ConnectionHost
  const ServerLimits& Limits() const override { return limits_; }
  bool Stopping() const override { return stopping_; }

  bool Dispatch(RequestData request, std::function<void(HttpResponse)> answer) override {
    if (router_) {
      ++inFlight_;
      auto state = std::make_shared<Reply::State>();
      state->deliver = [self = shared_from_this(),
                        answer = std::move(answer)](HttpResponse response) mutable {
        auto deliver = [self, answer = std::move(answer),
                        response = std::move(response)]() mutable {
          answer(std::move(response));
          --self->inFlight_;
        };
        if (self->io_.get_executor().running_in_this_thread())
          deliver();
        else
          asio::post(self->io_, std::move(deliver));
      };
      router_(std::move(request), Reply(std::move(state)));
      return true;
    }
    auto shared = std::make_shared<std::function<void(HttpResponse)>>(std::move(answer));
    RequestWorkers::Job job;
    job.run = [this, request = std::move(request), shared] {
      HttpResponse response(kFiller);
      try {
        response = handler_(request);
      } catch (...) {
        // The client gets the filler.
      }
      asio::post(io_, [shared, response = std::move(response)] { (*shared)(response); });
    };
    job.cancel = [this, shared] { asio::post(io_, [shared] { (*shared)(Refusal(503)); }); };
    return workers_.Submit(std::move(job)) == RequestWorkers::Admission::Accepted;
  }

  void Finished(HttpConnection& connection) override {
    const auto it = perAddress_.find(connection.Address());
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
  }

  void Closed(HttpConnection& connection) override {
    connections_.erase(&connection);
    --open_;
  }

 private:
  void RunNetwork() {
    for (;;) {
      try {
        io_.run();
        return;
      } catch (const std::exception& e) {
        // One connection's failure (out of memory) must not end the server.
        ReportOnce("network", std::string("a connection failed: ") + e.what());
      }
    }
  }

  // Network thread. `force`: connections still answering close too.
  void CloseAll(bool force) {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    acceptRetry_.cancel();
    // Closing a connection takes it out of the table.
    std::vector<std::weak_ptr<HttpConnection>> open;
    for (const auto& entry : connections_) open.push_back(entry.second);
    for (const auto& connection : open)
      if (const auto alive = connection.lock()) force ? alive->Close() : alive->Shutdown();
  }

  void Accept() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
      if (stopping_ || error == asio::error::operation_aborted) return;
      if (error) {
        // Out of descriptors or memory: that connection is refused, the server goes on.
        ReportOnce("accept", "a connection could not be accepted: " + error.message());
        acceptRetry_.expires_after(kAcceptRetry);
        acceptRetry_.async_wait([this](const boost::system::error_code& cancelled) {
          if (!cancelled && !stopping_) Accept();
        });
        return;
      }
      try {
        Take(std::move(socket));
      } catch (const std::exception& e) {
        // The socket closes with the failed attempt; the next connection is accepted as usual.
        ReportOnce("accept", std::string("a connection could not be started: ") + e.what());
      }
      Accept();
    });
  }

  void Take(tcp::socket socket) {
    std::string address = ClientAddress(socket);
    if (address.empty()) return;  // gone already
    auto connection = std::make_shared<HttpConnection>(std::move(socket), *this, address);
    connections_.emplace(connection.get(), connection);
    const size_t fromAddress = ++perAddress_[address];
    ++open_;
    if (fromAddress > limits_.MaxConnectionsPerAddress || open_ > maxConnections_)
      connection->RefuseBusy();
    else
      connection->Serve();
  }

  void ReportOnce(const std::string& kind, std::string_view line) {
    std::lock_guard lock(logMutex_);
    Repeats& repeats = logged_[kind];
    const auto now = std::chrono::steady_clock::now();
    if (repeats.count > 0 && now - repeats.last < kLogRepeat) {
      ++repeats.suppressed;
      return;
    }
    std::string text(line);
    if (repeats.suppressed > 0)
      text += " (" + std::to_string(repeats.suppressed) + " more since the last report)";
    log_(text);
    ++repeats.count;
    repeats.suppressed = 0;
    repeats.last = now;
  }

  struct Repeats {
    size_t count = 0;
    size_t suppressed = 0;
    std::chrono::steady_clock::time_point last{};
  };

  const Handler& handler_;
  const Router& router_;
  // The server's own context, or none when it runs on the caller's.
  std::unique_ptr<asio::io_context> ownIo_;
  asio::io_context& io_;
  const ServerLimits limits_;
  const size_t maxConnections_;
  std::function<void(std::string_view)> log_;
  std::mutex logMutex_;
  std::map<std::string, Repeats> logged_;
  // The network thread runs until Stop ends it, even while no connection waits for anything
  // but a handler's answer.
  asio::executor_work_guard<asio::io_context::executor_type> keepRunning_;
  tcp::acceptor acceptor_;
  asio::steady_timer acceptRetry_;
  std::thread network_;
  RequestWorkers workers_;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> open_{0};
  std::atomic<size_t> inFlight_{0};  // routed requests not yet answered
  // Network thread only.
  std::unordered_map<std::string, size_t> perAddress_;
  std::unordered_map<HttpConnection*, std::weak_ptr<HttpConnection>> connections_;
};

HttpServer::HttpServer(Handler handler, ServerLimits limits, ServerHooks hooks)
    : handler_(std::move(handler)), limits_(limits), hooks_(std::move(hooks)) {}

HttpServer::HttpServer(Router router, ServerLimits limits, ServerHooks hooks)
    : router_(std::move(router)), limits_(limits), hooks_(std::move(hooks)) {}

HttpServer::~HttpServer() {
  platform::NoEventPump none;
  Stop(none);
}

bool HttpServer::Start(int port, std::string& error, const std::string& host) {
  if (running_) return true;
  auto core = std::make_shared<Core>(handler_, router_, limits_, hooks_);
  portTaken_ = false;
  if (!core->Start(host, port, error, portTaken_)) return false;
  core_ = std::move(core);
  running_ = true;
  port_ = port;
  return true;
}

void HttpServer::Stop(platform::EventPump& pump) {
  if (!core_) return;
  core_->Stop(pump);
  core_.reset();
  running_ = false;
}

}  // namespace lumora::web
