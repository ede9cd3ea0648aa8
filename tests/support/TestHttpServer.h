// A small HTTP/1.1 server on 127.0.0.1 for tests that make real requests: each connection carries one request and
// is answered on a thread of its own, so a slow answer holds up no other.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zrtest {

class LoopbackHttpServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
  };
  struct Reply {
    int status = 200;
    std::string body;
    double delaySeconds = 0;
    std::string location;  // sent as a Location header when set
    std::vector<std::string> headers{};  // more "Name: value" lines
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return m_port; }
  std::string url(const std::string& path) const;
  // The requests answered so far, in the order they arrived.
  std::vector<Request> requests() const;

  // A loopback port that nothing listens on, so connecting to it is refused.
  static int closedPort();

 private:
  void acceptLoop();
  void serve(int connection);

  Handler m_handler;
  int m_listener = -1;
  int m_port = 0;
  std::thread m_acceptor;
  mutable std::mutex m_mutex;
  std::vector<std::thread> m_connections;
  std::vector<Request> m_requests;
};

}  // namespace zrtest
