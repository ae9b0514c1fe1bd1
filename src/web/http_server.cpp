#include "web/http_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "web/connection_pool.h"
#include "web/connection_stream.h"
#include "web/request_line.h"

namespace lumora::web {

// The library's server with our own connection loop: its loop has no overall limit on a
// request's size or time, and idle keep-alive connections would hold their worker.
class HttpServer::BoundedServer final : public httplib::Server {
 public:
  BoundedServer(const ServerLimits& limits, const std::atomic<bool>& stopping)
      : limits_(limits), stopping_(stopping) {
    new_task_queue = [this] {
      auto* pool = new ConnectionPool(limits_.MaxWorkers, limits_.MaxQueued);
      pool_ = pool;
      return pool;
    };
  }

  void ForgetPool() { pool_ = nullptr; }

 private:
  bool process_and_close_socket(socket_t sock) override {
    bool ok = false;
    const ConnectionPool* pool = pool_;
    if (!pool || !pool->Rejecting()) {
      // A response goes out in two writes (head, body); without this the body waits for the
      // client's delayed acknowledgement, 40 ms on every keep-alive request.
      int yes = 1;
      ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      ConnectionStream stream(sock, stopping_, limits_.WriteTimeout);
      const auto backlog = [this] {
        ConnectionPool* pool = pool_;
        return pool && pool->HasBacklog();
      };
      for (size_t left = limits_.MaxRequestsPerConnection; left > 0; --left) {
        if (!stream.WaitForRequest(limits_.IdleTimeout, backlog)) break;
        stream.BeginRequest(limits_.MaxRequestBytes, limits_.RequestTimeout);
        // The library would answer a bad request line and then read the headers that follow
        // as further requests; one answer and a closed connection is what a client can use.
        std::string line;
        const auto read = stream.ReadRequestLine(line, kMaxRequestLineBytes);
        if (read == ConnectionStream::LineResult::Failed) break;
        const RequestLineCheck check = read == ConnectionStream::LineResult::TooLong
                                           ? RequestLineCheck{414, {}}
                                           : CheckRequestLine(line);
        if (check.refusalStatus != 0) {
          Refuse(stream, check.refusalStatus);
          break;
        }
        stream.Replay(check.line + "\r\n");
        bool closed = false;
        ok = process_request(stream, left == 1 || stopping_, closed, nullptr);
        if (!stream.Flush()) ok = false;
        if (!ok || closed || stream.ReadFailed()) break;
      }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }

  static void Refuse(ConnectionStream& stream, int status) {
    const std::string reason = RefusalReason(status);
    const std::string body = std::to_string(status) + " " + reason + "\n";
    stream.WriteAll("HTTP/1.1 " + std::to_string(status) + " " + reason +
                    "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  }

  const ServerLimits& limits_;
  const std::atomic<bool>& stopping_;
  std::atomic<ConnectionPool*> pool_{nullptr};
};

namespace {

RequestData ToRequestData(const httplib::Request& req) {
  RequestData data;
  data.Method = req.method;
  data.Path = req.path;
  const size_t q = req.target.find('?');
  if (q != std::string::npos) data.Query = req.target.substr(q + 1);
  data.Body = req.body;
  data.HasHost = req.has_header("Host");
  data.Host = req.get_header_value("Host");
  data.UserAgent = req.get_header_value("User-Agent");
  data.SecFetchSite = req.get_header_value("Sec-Fetch-Site");
  data.HasOrigin = req.has_header("Origin");
  data.Origin = req.get_header_value("Origin");
  return data;
}

}  // namespace

HttpServer::HttpServer(Handler handler, ServerLimits limits)
    : handler_(std::move(handler)), limits_(limits) {}

HttpServer::~HttpServer() {
  platform::NoEventPump none;
  Stop(none);
}

bool HttpServer::Start(int port, std::string& error, const std::string& host) {
  if (running_) return true;
  stopping_ = false;
  server_ = std::make_unique<BoundedServer>(limits_, stopping_);
  server_->set_payload_max_length(limits_.MaxBodyBytes);
  // Only for the Keep-Alive header: the connection loop enforces both itself.
  server_->set_keep_alive_max_count(limits_.MaxRequestsPerConnection);
  server_->set_keep_alive_timeout(
      std::chrono::duration_cast<std::chrono::seconds>(limits_.IdleTimeout).count());
  // Address reuse only: port sharing would let a second server bind a port that is taken.
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const httplib::Server::Handler handle = [this](const httplib::Request& req,
                                                 httplib::Response& res) {
    HttpResponse response(kFiller);
    try {
      response = handler_(ToRequestData(req));
    } catch (const std::exception&) {
      // The client gets the filler.
    } catch (...) {
    }
    res.status = response.Status;
    for (const auto& [name, value] : response.Headers) res.set_header(name, value);
    res.set_content(response.Body, response.ContentType);
  };
  const std::string any = ".*";
  server_->Get(any, handle);
  server_->Post(any, handle);
  server_->Put(any, handle);
  server_->Patch(any, handle);
  server_->Delete(any, handle);
  server_->Options(any, handle);

  errno = 0;
  if (!server_->bind_to_port(host, port)) {
    const int err = errno;
    error = err ? std::strerror(err) : "the port cannot be bound";
    server_.reset();
    return false;
  }
  listenerDone_ = false;
  listener_ = std::thread([this] {
    server_->listen_after_bind();
    server_->ForgetPool();
    listenerDone_ = true;
  });
  // stop() is ignored until the listener runs, so wait for it.
  while (!server_->is_running() && !listenerDone_) std::this_thread::yield();
  if (listenerDone_) {
    listener_.join();
    server_.reset();
    error = "the server could not listen on the port";
    return false;
  }
  running_ = true;
  port_ = port;
  return true;
}

void HttpServer::Stop(platform::EventPump& pump) {
  if (!server_) return;
  stopping_ = true;
  server_->stop();
  while (!listenerDone_) {
    pump.ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (listener_.joinable()) listener_.join();
  server_.reset();
  running_ = false;
}

}  // namespace lumora::web
