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
#include <string>
#include <thread>
#include <vector>

#include "web/http_server.h"
#include "web/task_loop.h"
#include "web_harness.h"

namespace lumora::testing {
namespace {

using namespace std::chrono_literals;

// A client that speaks raw bytes, for requests no polite client would send.
class RawClient {
 public:
  // A failed connect is kept in connected_ instead of thrown. Success means only that the kernel
  // finished the handshake: the server may not have accepted the connection yet, or may be about
  // to close it.
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool Connected() const { return connected_; }
  // The server may close while a test is still sending. MSG_NOSIGNAL turns that into a plain
  // error, where SIGPIPE would end the whole test process. The result is dropped, so tests judge
  // by what Receive gets back.
  void Send(const std::string& data) { (void)::send(fd_, data.data(), data.size(), MSG_NOSIGNAL); }
  // Everything received until the peer closes or `wait` passes without data.
  std::string Receive(std::chrono::milliseconds wait) {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      // The wait starts afresh after each chunk, so the whole call can last longer than `wait`. A
      // timeout returns what has arrived and leaves closed_ as it was.
      if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return out;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // An orderly close (0) and a reset (-1) both count as closed by the peer, since a server
      // that refuses a request may end the connection either way.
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
  // Set only inside Receive, so ClosedByPeer tells nothing about a close that no Receive call has
  // run into yet.
  bool closed_ = false;
};

class ServerLimitsTest : public ::testing::Test {
 protected:
  // The handler echoes what the server parsed, so one string comparison checks method, path, query
  // and body together. A reply containing "page" therefore means that a request got through to the
  // handler, and tests of refused requests look for its absence.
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
  // server_ is null when a test never called Start. The echo handler leaves no work for another
  // thread, so a pump without events is enough for Stop here.
  void TearDown() override {
    platform::NoEventPump pump;
    if (server_) server_->Stop(pump);
  }
  // Each call uses a client of its own and thus a new connection, which has to find a worker or a
  // place in the queue like any other.
  httplib::Result Get(const std::string& path) {
    httplib::Client c("127.0.0.1", port_);
    // Without this the client would encode the path again, and the server would not see the
    // characters the test wrote.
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
  // The handler must get the query as sent: the comma stays and %20 is not decoded into a blank.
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
  // An answer to HEAD carries no body, so only the status can be compared.
  auto head = c.Head("/h");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
}

TEST_F(ServerLimitsTest, FailedHandlingGivesTheFiller) {
  Start({});
  auto r = Get("/throw");
  ASSERT_TRUE(r);
  // An exception in the handler stays hidden from the client: the status is still 200 and only the
  // body differs.
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, web::kFiller);
}

TEST_F(ServerLimitsTest, OversizedRequestsAreRefusedAndOthersStillServed) {
  web::ServerLimits limits;
  // The two limits lie far apart so that each request below breaks just the one it is meant for.
  limits.MaxRequestBytes = 16 * 1024;
  limits.MaxBodyBytes = 1024;
  Start(limits);

  // The path has 9001 characters, well under the 16384 bytes for a whole request, so it is the
  // length of the request line that gets 414.
  auto longLine = Get("/" + std::string(9000, 'a'));
  ASSERT_TRUE(longLine);
  EXPECT_EQ(longLine->status, 414);

  {
    RawClient raw(port_);
    ASSERT_TRUE(raw.Connected());
    std::string headers = "GET / HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 40; ++i)
      headers += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'b') + "\r\n";
    // Forty headers of a little over 1000 bytes each make more than 40000 bytes, past the limit of
    // 16384, though no single line is as long as the one refused above.
    raw.Send(headers + "\r\n");
    const std::string reply = raw.Receive(3000ms);
    // No status is expected here: a server that closes with unread input can cause a reset, and
    // the client may then lose the reply. What counts is that no page came and the connection
    // ended.
    EXPECT_EQ(reply.find("page"), std::string::npos);
    EXPECT_TRUE(raw.ClosedByPeer());
  }

  httplib::Client c("127.0.0.1", port_);
  // 4096 bytes are over the body limit of 1024 but fit into the request limit of 16384, so the
  // answer is 413.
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

  // The wait of 10 s is longer than the 3 s the request is allowed, so the cut-off falls inside
  // it. Were it shorter, Receive would time out first and ClosedByPeer would stay false.
  const std::string reply = slow.Receive(10000ms);
  EXPECT_TRUE(slow.ClosedByPeer());
  EXPECT_EQ(reply.find("page"), std::string::npos);
}

TEST_F(ServerLimitsTest, IdleKeepAliveConnectionsGiveWayToWaitingOnes) {
  web::ServerLimits limits;
  limits.MaxWorkers = 2;
  limits.MaxQueued = 4;
  // Long enough that the idle timeout cannot be what frees a worker: the third client must be
  // served within 5 s, while both connections would otherwise stay for 30 s.
  limits.IdleTimeout = 30s;
  Start(limits);
  // Two clients take both workers and keep their connections open.
  RawClient a(port_), b(port_);
  for (RawClient* c : {&a, &b}) {
    c->Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    // The connection stays open after the answer, so Receive returns only after a second of
    // silence. By then the request is finished and the connection is idle.
    EXPECT_NE(c->Receive(1000ms).find("page GET"), std::string::npos);
  }
  const auto begin = std::chrono::steady_clock::now();
  auto third = Get("/third");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->body, "page GET /third ? []");
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
}

TEST_F(ServerLimitsTest, ConnectionsBeyondTheQueueAreClosedAtOnce) {
  web::ServerLimits limits;
  // One worker and one queue place hold two connections, so the third is the first one too many.
  limits.MaxWorkers = 1;
  limits.MaxQueued = 1;
  limits.RequestTimeout = 10s;
  Start(limits);
  RawClient busy(port_);
  busy.Send("GET / HTTP/1.1\r\n");  // holds the only worker
  // The pauses fix the order: the busy connection has to reach the worker before the next one
  // arrives, and that one has to be queued before the third connects.
  std::this_thread::sleep_for(100ms);
  RawClient queued(port_);
  std::this_thread::sleep_for(100ms);
  RawClient turnedAway(port_);
  const auto begin = std::chrono::steady_clock::now();
  turnedAway.Receive(8000ms);
  EXPECT_TRUE(turnedAway.ClosedByPeer());
  // Closed at once, not when the busy connection's time runs out.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, limits.RequestTimeout / 2);
}

// `name` becomes part of the test's name, so it must be unique and free of blanks. `firstLine` has
// no line end, which the test adds, and `status` is the code with its reason phrase.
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
  // rfind with position 0 matches only at the very start, so nothing may come before the expected
  // status line.
  EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + GetParam().status + "\r\n", 0), 0u) << reply;
  // The search starts at 1 to step over the status line just checked; another match would be an
  // answer to the headers or to the second request.
  EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << "one answer only: " << reply;
  EXPECT_EQ(reply.find("page"), std::string::npos);
  EXPECT_TRUE(raw.ClosedByPeer());
}

INSTANTIATE_TEST_SUITE_P(Web, MalformedRequestLine, ::testing::ValuesIn(kMalformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerLimitsTest, AbsoluteTargetsAndLeadingBlankLinesAreServed) {
  Start({});
  RawClient raw(port_);
  ASSERT_TRUE(raw.Connected());
  // Scheme, host and port are dropped from the target: the handler sees path /set and query bn=1,
  // as if the line had been "GET /set?bn=1".
  raw.Send("GET http://camera.local:8080/set?bn=1 HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(raw.Receive(1000ms).find("page GET /set ?bn=1 []"), std::string::npos);
  // Three things at once: a blank line before the request, a scheme in capitals, and a target
  // without a path, which becomes "/".
  raw.Send("\r\nGET HTTP://camera.local HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(raw.Receive(1000ms).find("page GET / ? []"), std::string::npos);
  raw.Send("OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(raw.Receive(1000ms).find("page OPTIONS / ? []"), std::string::npos);
  // All three requests went over this one connection, so none of the unusual forms may make the
  // server close it.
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

TEST(HttpServer, StopsWhileARequestWaitsForTheUserInterfaceThread) {
  UiThread ui;
  // Atomic because a server thread sets it while the user-interface thread polls it.
  std::atomic<bool> inHandler{false};
  web::HttpServer server([&](const web::RequestData&) {
    inHandler = true;
    std::string page;
    // The page is returned right after Run, so the handler depends on Run not coming back before
    // the work is done.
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
    // inHandler is set just before ui.Run, so this pause gives the handler time to queue its work
    // and block on it.
    std::this_thread::sleep_for(20ms);
    server.Stop(ui.Loop());
    // Joined only after Stop, because the client's answer depends on work that Stop has to run on
    // this very thread.
    client.join();
    stopped.set_value();
  });
  // The time limit makes a deadlock between Stop and the handler show up as a failed check.
  EXPECT_EQ(stopped.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(server.IsRunning());
}

}  // namespace
}  // namespace lumora::testing
