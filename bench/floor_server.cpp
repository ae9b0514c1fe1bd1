// The floor for the web edition's load figures: a minimal cpp-httplib server that answers every
// GET with the same bytes (a saved control page; a saved /api/camera answer for paths under
// /api/), with no camera work and no hand-off.
//
// Usage: bench_floor_server PORT PAGE_FILE [API_FILE]
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s PORT PAGE_FILE [API_FILE]\n", argv[0]);
    return 2;
  }
  const std::string page = ReadAll(argv[2]);
  const std::string api = argc == 4 ? ReadAll(argv[3]) : page;
  httplib::Server server;
  // As the web edition does: the body must not wait for the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  // One thread per connection, as wrk keeps all of them open.
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  server.Get("/api/.*", [&api](const httplib::Request&, httplib::Response& res) {
    res.set_content(api, "application/json");
  });
  server.Get(".*", [&page](const httplib::Request&, httplib::Response& res) {
    res.set_content(page, "text/html; charset=utf-8");
  });
  if (!server.listen("127.0.0.1", std::atoi(argv[1]))) {
    std::fprintf(stderr, "bench_floor_server: cannot listen on port %s\n", argv[1]);
    return 1;
  }
  return 0;
}
