// The server's limits over real connections: oversized and slow requests, idle keep-alive
// connections, connection floods, and stopping while a request waits for the user-interface
// thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "web/app/task_loop.h"
#include "web/http/http_server.h"
#include "web_harness.h"

namespace lumora::testing {
namespace {

using namespace std::chrono_literals;

// A client that speaks raw bytes, for requests no polite client would send.
class RawClient {
 public:
  // `source`: the loopback address the connection comes from (the whole of 127/8 is this host).
  explicit RawClient(int port, const char* source = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (source) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, source, &local.sin_addr);
      (void)::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool Connected() const { return connected_; }
  void Send(const std::string& data) { (void)::send(fd_, data.data(), data.size(), MSG_NOSIGNAL); }
  // Everything received until the peer closes or `wait` passes without data.
  std::string Receive(std::chrono::milliseconds wait) {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return out;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        return out;
      }
      out.append(buf, static_cast<size_t>(n));
    }
  }
  bool ClosedByPeer() const { return closed_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

class ServerLimitsTest : public ::testing::Test {
 protected:
  void Start(web::ServerLimits limits) {
    server_ = std::make_unique<web::HttpServer>(
        [](const web::RequestData& r) {
          if (r.Path == "/throw") throw std::runtime_error("failed");
          return "page " + r.Method + " " + r.Path + " ?" + r.Query + " [" + r.Body + "]";
        },
        limits);
    port_ = FreePort();
    std::string error;
    ASSERT_TRUE(server_->Start(port_, error, "127.0.0.1")) << error;
  }
  void TearDown() override {
    platform::NoEventPump pump;
    if (server_) server_->Stop(pump);
  }
  httplib::Result Get(const std::string& path) {
    httplib::Client c("127.0.0.1", port_);
    c.set_url_encode(false);
    c.set_read_timeout(5s);
    return c.Get(path.c_str());
  }

  std::unique_ptr<web::HttpServer> server_;
  int port_ = 0;
};

TEST_F(ServerLimitsTest, EveryMethodAndPathGetsThePage) {
  Start({});
  httplib::Client c("127.0.0.1", port_);
  c.set_url_encode(false);
  auto get = c.Get("/any/path?a=1,b=%20");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(get->body, "page GET /any/path ?a=1,b=%20 []");
  EXPECT_EQ(get->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto post = c.Post("/", "x=1&y=a+b", "application/x-www-form-urlencoded");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->body, "page POST / ? [x=1&y=a+b]");
  ASSERT_TRUE(c.Put("/p", "z", "text/plain"));
  ASSERT_TRUE(c.Delete("/d"));
  ASSERT_TRUE(c.Options("/o"));
  auto head = c.Head("/h");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
}

TEST_F(ServerLimitsTest, FailedHandlingGivesTheFiller) {
  Start({});
  auto r = Get("/throw");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, web::kFiller);
}

TEST_F(ServerLimitsTest, OversizedRequestsAreRefusedAndOthersStillServed) {
  web::ServerLimits limits;
  limits.MaxRequestBytes = 16 * 1024;
  limits.MaxBodyBytes = 1024;
  Start(limits);

  auto longLine = Get("/" + std::string(9000, 'a'));
  ASSERT_TRUE(longLine);
  EXPECT_EQ(longLine->status, 414);

  {
    RawClient raw(port_);
    ASSERT_TRUE(raw.Connected());
    std::string headers = "GET / HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 40; ++i)
      headers += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'b') + "\r\n";
    raw.Send(headers + "\r\n");
    const std::string reply = raw.Receive(3000ms);
    EXPECT_EQ(reply.find("page"), std::string::npos);
    EXPECT_TRUE(raw.ClosedByPeer());
  }

  httplib::Client c("127.0.0.1", port_);
  auto big = c.Post("/", std::string(4096, 'x'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);

  auto fine = Get("/");
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->body, "page GET / ? []");
}

TEST_F(ServerLimitsTest, SlowClientDoesNotHoldUpOthersAndIsCutOff) {
  web::ServerLimits limits;
  limits.RequestTimeout = 3s;
  Start(limits);
  RawClient slow(port_);
  ASSERT_TRUE(slow.Connected());
  slow.Send("GET / HTTP/1.1\r\nHost: x\r\n");  // and never the blank line

  // Served while the slow request is still within its time.
  const auto begin = std::chrono::steady_clock::now();
  auto other = Get("/");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->body, "page GET / ? []");
  EXPECT_LT(std::chrono::steady_clock::now() - begin, limits.RequestTimeout);

  const std::string reply = slow.Receive(10000ms);
  EXPECT_TRUE(slow.ClosedByPeer());
  EXPECT_EQ(reply.find("page"), std::string::npos);
}

TEST_F(ServerLimitsTest, IdleKeepAliveConnectionsGiveWayToWaitingOnes) {
  web::ServerLimits limits;
  limits.MaxWorkers = 2;
  limits.MaxQueued = 4;
  limits.IdleTimeout = 30s;
  Start(limits);
  // Two clients take both workers and keep their connections open.
  RawClient a(port_), b(port_);
  for (RawClient* c : {&a, &b}) {
    c->Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_NE(c->Receive(1000ms).find("page GET"), std::string::npos);
  }
  const auto begin = std::chrono::steady_clock::now();
  auto third = Get("/third");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->body, "page GET /third ? []");
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
}

TEST_F(ServerLimitsTest, ConnectionsBeyondTheLimitAreRefusedAtOnce) {
  web::ServerLimits limits;
  limits.MaxConnections = 2;
  limits.RequestTimeout = 10s;
  Start(limits);
  RawClient busy(port_);
  busy.Send("GET / HTTP/1.1\r\n");  // and never the rest
  RawClient idle(port_);
  std::this_thread::sleep_for(100ms);
  RawClient turnedAway(port_, "127.0.0.2");
  const auto begin = std::chrono::steady_clock::now();
  const std::string reply = turnedAway.Receive(8000ms);
  EXPECT_EQ(reply.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << reply;
  EXPECT_NE(reply.find("\r\nRetry-After: 1\r\n"), std::string::npos) << reply;
  EXPECT_TRUE(turnedAway.ClosedByPeer());
  // Closed at once, not when the busy connection's time runs out.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, limits.RequestTimeout / 2);
}

TEST_F(ServerLimitsTest, OneAddressCannotTakeEveryConnection) {
  web::ServerLimits limits;
  limits.MaxConnectionsPerAddress = 3;
  Start(limits);
  std::vector<std::unique_ptr<RawClient>> hog;
  for (int i = 0; i < 3; ++i) {
    hog.push_back(std::make_unique<RawClient>(port_, "127.0.0.2"));
    hog.back()->Send("GET / HTTP/1.1\r\nX-Slow: ");  // trickling headers hold their place
  }
  std::this_thread::sleep_for(100ms);
  {
    RawClient fourth(port_, "127.0.0.2");
    fourth.Send("GET /fourth HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string refused = fourth.Receive(3000ms);
    EXPECT_EQ(refused.rfind("HTTP/1.1 503 ", 0), 0u) << refused;
    EXPECT_NE(refused.find("\r\nRetry-After: "), std::string::npos);
    EXPECT_TRUE(fourth.ClosedByPeer());
  }

  // Another address is served, and the address gets its place back once one of its own closes.
  auto other = Get("/other");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->body, "page GET /other ? []");
  hog.pop_back();
  std::string reply;
  for (int attempt = 0; attempt < 50 && reply.find("page GET") == std::string::npos; ++attempt) {
    RawClient again(port_, "127.0.0.2");
    again.Send("GET /again HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    reply = again.Receive(3000ms);
    if (reply.find("page GET") == std::string::npos) std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(reply.find("page GET /again"), std::string::npos) << reply;
}

TEST_F(ServerLimitsTest, AConnectionThatGotItsLastAnswerNoLongerTakesAPlace) {
  web::ServerLimits limits;
  limits.MaxConnectionsPerAddress = 1;
  limits.MaxRequestsPerConnection = 1;
  Start(limits);
  // The server ends the first connection after its answer; the client reconnects at once,
  // before it has closed its end, as load tools and browsers do.
  RawClient first(port_);
  first.Send("GET /first HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(first.Receive(1000ms).find("page GET /first"), std::string::npos);
  RawClient second(port_);
  second.Send("GET /second HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string reply = second.Receive(1000ms);
  EXPECT_NE(reply.find("page GET /second"), std::string::npos) << reply;
}

TEST_F(ServerLimitsTest, HeadersTrickledByteByByteAreCutOffAtTheHeaderDeadline) {
  web::ServerLimits limits;
  limits.HeaderTimeout = 1s;
  Start(limits);
  RawClient slow(port_);
  std::string reply;
  // One byte every 100 ms never lets the connection go idle; the deadline counts from the first.
  const std::string head = "GET / HTTP/1.1\r\nX-Slow: " + std::string(100, 'a');
  for (char c : head) {
    slow.Send(std::string(1, c));
    reply += slow.Receive(100ms);
    if (slow.ClosedByPeer() || !reply.empty()) break;
  }
  reply += slow.Receive(2000ms);
  EXPECT_EQ(reply.rfind("HTTP/1.1 408 Request Timeout\r\n", 0), 0u) << reply;
  EXPECT_TRUE(slow.ClosedByPeer());
}

TEST_F(ServerLimitsTest, RequestsBeyondTheQueueGet503WhileTheHandlerIsBusy) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> entered{0};
  server_ = std::make_unique<web::HttpServer>(
      [&](const web::RequestData& r) {
        ++entered;
        released.wait();
        return "page " + r.Path;
      },
      [] {
        web::ServerLimits limits;
        limits.MaxWorkers = 1;
        limits.MaxQueued = 1;
        return limits;
      }());
  port_ = FreePort();
  std::string error;
  ASSERT_TRUE(server_->Start(port_, error, "127.0.0.1")) << error;
  RawClient running(port_), queued(port_), third(port_);
  running.Send("GET /running HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  while (entered == 0) std::this_thread::sleep_for(1ms);
  queued.Send("GET /queued HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  std::this_thread::sleep_for(100ms);
  third.Send("GET /third HTTP/1.1\r\nHost: x\r\n\r\n");
  const std::string refused = third.Receive(3000ms);
  EXPECT_EQ(refused.rfind("HTTP/1.1 503 ", 0), 0u) << refused;
  EXPECT_NE(refused.find("\r\nRetry-After: "), std::string::npos);
  release.set_value();
  EXPECT_NE(running.Receive(3000ms).find("page /running"), std::string::npos);
  EXPECT_NE(queued.Receive(3000ms).find("page /queued"), std::string::npos);
}

TEST_F(ServerLimitsTest, AHandlerThreadThatCannotStartRefusesTheRequestAndIsLoggedOnce) {
  std::atomic<bool> refuseThreads{true};
  std::mutex linesMutex;
  std::vector<std::string> lines;
  web::ServerHooks hooks;
  hooks.Log = [&](std::string_view line) {
    std::lock_guard lock(linesMutex);
    lines.emplace_back(line);
  };
  hooks.StartThread = [&](std::function<void()> work) {
    if (refuseThreads) throw std::system_error(EAGAIN, std::generic_category(), "no threads");
    return std::thread(std::move(work));
  };
  server_ = std::make_unique<web::HttpServer>(
      [](const web::RequestData& r) { return "page " + r.Path; }, web::ServerLimits{}, hooks);
  port_ = FreePort();
  std::string error;
  ASSERT_TRUE(server_->Start(port_, error, "127.0.0.1")) << error;
  for (int i = 0; i < 3; ++i) {
    auto refused = Get("/refused");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
  }
  {
    std::lock_guard lock(linesMutex);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("could not be started"), std::string::npos) << lines[0];
  }
  refuseThreads = false;
  auto served = Get("/served");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, "page /served");
}

struct FramingCase {
  const char* name;
  std::string headers;  // after the request line, before the blank line
  std::string body;
  int status;  // 200: served with the body "[abc]"
};

const std::vector<FramingCase> kFramingCases = {
    {"NegativeLength", "Content-Length: -1\r\n", "", 400},
    {"LengthBeyondSixtyFourBits", "Content-Length: 18446744073709551617\r\n", "", 400},
    {"LengthNotANumber", "Content-Length: 3x\r\n", "abc", 400},
    {"TwoDifferentLengths", "Content-Length: 3\r\nContent-Length: 4\r\n", "abcd", 400},
    {"UnknownTransferEncoding", "Transfer-Encoding: gzip\r\n", "", 400},
    {"TwoTransferEncodingLines", "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n",
     "3\r\nabc\r\n0\r\n\r\n", 400},
    {"EncodingAndLength", "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n",
     "3\r\nabc\r\n0\r\n\r\n", 400},
    {"NegativeChunkSize", "Transfer-Encoding: chunked\r\n", "-3\r\nabc\r\n0\r\n\r\n", 400},
    {"ChunkSizeNotHex", "Transfer-Encoding: chunked\r\n", "zz\r\nabc\r\n0\r\n\r\n", 400},
    {"ChunkExtension", "Transfer-Encoding: chunked\r\n", "3;ext=1\r\nabc\r\n0\r\n\r\n", 200},
    {"ChunkedInPiecesWithTrailer", "Transfer-Encoding: Chunked\r\n",
     "1\r\na\r\n2 ; x=\"y\"\r\nbc\r\n0\r\nX-Trailer: 1\r\n\r\n", 200},
    {"PlainLength", "Content-Length: 3\r\n", "abc", 200},
};

class RequestFraming : public ServerLimitsTest,
                       public ::testing::WithParamInterface<FramingCase> {};

TEST_P(RequestFraming, IsServedOrRefusedAtOnce) {
  Start({});
  RawClient raw(port_);
  ASSERT_TRUE(raw.Connected());
  raw.Send("POST /f HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + GetParam().headers + "\r\n" +
           GetParam().body);
  const std::string reply = raw.Receive(3000ms);
  EXPECT_TRUE(raw.ClosedByPeer()) << "still open after 3 s: " << reply;
  EXPECT_EQ(StatusOf(reply), GetParam().status) << reply;
  if (GetParam().status == 200) {
    EXPECT_NE(reply.find("page POST /f ? [abc]"), std::string::npos) << reply;
  }
}

INSTANTIATE_TEST_SUITE_P(Web, RequestFraming, ::testing::ValuesIn(kFramingCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ServerLimitsTest, AClientThatAsksBeforeSendingItsBodyIsToldToGoOn) {
  Start({});
  RawClient raw(port_);
  raw.Send("POST /f HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n");
  EXPECT_EQ(raw.Receive(1000ms), "HTTP/1.1 100 Continue\r\n\r\n");
  raw.Send("abc");
  EXPECT_NE(raw.Receive(1000ms).find("page POST /f ? [abc]"), std::string::npos);
}

TEST_F(ServerLimitsTest, EveryBodyTypeHasTheSameLimit) {
  Start({});
  httplib::Client c("127.0.0.1", port_);
  for (const char* type : {"application/x-www-form-urlencoded", "text/plain", "application/json"}) {
    SCOPED_TRACE(type);
    const std::string atLimit(16 * 1024, 'x');
    auto fits = c.Post("/", atLimit, type);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->status, 200);
    EXPECT_EQ(fits->body.size(), std::string("page POST / ? []").size() + atLimit.size());
    auto over = c.Post("/", atLimit + "x", type);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 413);
  }
}

TEST_F(ServerLimitsTest, NoAnswerMayBeFramedByAnotherSiteOrCached) {
  Start({});
  RawClient raw(port_);
  for (const std::string& request :
       {std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), std::string("BREW / HTTP/1.1\r\n\r\n")}) {
    raw.Send(request);
    const std::string reply = raw.Receive(1000ms);
    SCOPED_TRACE(reply);
    EXPECT_NE(reply.find("\r\nX-Frame-Options: DENY\r\n"), std::string::npos);
    EXPECT_NE(reply.find("\r\nContent-Security-Policy: frame-ancestors 'none'\r\n"),
              std::string::npos);
    EXPECT_NE(reply.find("\r\nCache-Control: no-store\r\n"), std::string::npos);
  }
}

struct MalformedCase {
  const char* name;
  std::string firstLine;
  const char* status;
};

const std::vector<MalformedCase> kMalformedCases = {
    {"Garbage", "hello", "400 Bad Request"},
    {"NoVersion", "GET /", "400 Bad Request"},
    {"ExtraWord", "GET / x HTTP/1.1", "400 Bad Request"},
    {"RelativeTarget", "GET set?bn=1 HTTP/1.1", "400 Bad Request"},
    {"ControlCharacterInTarget", std::string("GET /a\x01b HTTP/1.1"), "400 Bad Request"},
    {"UnknownMethod", "BREW /pot HTTP/1.1", "501 Not Implemented"},
    {"Http2", "GET / HTTP/2.0", "505 HTTP Version Not Supported"},
    {"Http2Preface", "PRI * HTTP/2.0", "505 HTTP Version Not Supported"},
    {"LineTooLong", "GET /" + std::string(9000, 'a') + " HTTP/1.1", "414 URI Too Long"},
};

class MalformedRequestLine : public ServerLimitsTest,
                             public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedRequestLine, GetsOneAnswerAndTheConnectionCloses) {
  Start({});
  RawClient raw(port_);
  ASSERT_TRUE(raw.Connected());
  // The headers and a valid second request follow; neither may be read as a request.
  raw.Send(GetParam().firstLine +
           "\r\nHost: x\r\nX-A: 1\r\n\r\nGET /second HTTP/1.1\r\nHost: x\r\n\r\n");
  const std::string reply = raw.Receive(3000ms);
  EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + GetParam().status + "\r\n", 0), 0u) << reply;
  EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << "one answer only: " << reply;
  EXPECT_EQ(reply.find("page"), std::string::npos);
  EXPECT_TRUE(raw.ClosedByPeer());
}

INSTANTIATE_TEST_SUITE_P(Web, MalformedRequestLine, ::testing::ValuesIn(kMalformedCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ServerLimitsTest, AbsoluteTargetsAndLeadingBlankLinesAreServed) {
  Start({});
  RawClient raw(port_);
  ASSERT_TRUE(raw.Connected());
  raw.Send("GET http://camera.local:8080/set?bn=1 HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(raw.Receive(1000ms).find("page GET /set ?bn=1 []"), std::string::npos);
  raw.Send("\r\nGET HTTP://camera.local HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(raw.Receive(1000ms).find("page GET / ? []"), std::string::npos);
  raw.Send("OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(raw.Receive(1000ms).find("page OPTIONS / ? []"), std::string::npos);
  EXPECT_FALSE(raw.ClosedByPeer());
}

TEST(HttpServer, PortInUseIsReported) {
  const int port = FreePort();
  web::HttpServer first([](const web::RequestData&) { return std::string("one"); });
  web::HttpServer second([](const web::RequestData&) { return std::string("two"); });
  std::string error;
  ASSERT_TRUE(first.Start(port, error, "127.0.0.1")) << error;
  EXPECT_FALSE(second.Start(port, error, "127.0.0.1"));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(second.IsRunning());
}

// A router may answer at once, later from another thread, or lose the request: a reply dropped
// unanswered answers 503 instead of leaving the client waiting.
TEST(HttpServer, ARoutedRequestIsAnsweredWheneverAndWhereverItsReplyComes) {
  std::vector<std::thread> later;
  web::HttpServer server(web::HttpServer::Router([&](web::RequestData r, web::Reply reply) {
    if (r.Path == "/now") reply(web::HttpResponse("now"));
    if (r.Path == "/later")
      later.emplace_back([reply] {
        std::this_thread::sleep_for(20ms);
        reply(web::HttpResponse("later"));
      });
  }));
  const int port = FreePort();
  std::string error;
  ASSERT_TRUE(server.Start(port, error, "127.0.0.1")) << error;
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(5s);
  for (const auto& [path, status, body] :
       {std::tuple<const char*, int, const char*>{"/now", 200, "now"},
        {"/later", 200, "later"},
        {"/lost", 503, nullptr}}) {
    const auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, status) << path;
    if (body) {
      EXPECT_EQ(r->body, body);
    }
  }
  for (std::thread& t : later) t.join();
}

TEST(HttpServer, StopsWhileARequestWaitsForTheUserInterfaceThread) {
  UiThread ui;
  std::atomic<bool> inHandler{false};
  web::HttpServer server([&](const web::RequestData&) {
    inHandler = true;
    std::string page;
    ui.Run([&] { page = "from the ui thread"; });
    return page;
  });
  const int port = FreePort();
  std::string error;
  std::promise<void> stopped;
  // The user-interface thread is busy until the request is waiting for it; then it stops the
  // server, which must run the waiting work instead of waiting for it forever.
  ui.Loop().Post([&] {
    ASSERT_TRUE(server.Start(port, error, "127.0.0.1"));
    std::thread client([port] {
      httplib::Client c("127.0.0.1", port);
      c.set_read_timeout(5s);
      auto r = c.Get("/");
      EXPECT_TRUE(r);
      if (r) {
        EXPECT_EQ(r->body, "from the ui thread");
      }
    });
    while (!inHandler) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    server.Stop(ui.Loop());
    client.join();
    stopped.set_value();
  });
  EXPECT_EQ(stopped.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(server.IsRunning());
}

}  // namespace
}  // namespace lumora::testing
