#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace zrtest {

namespace {

int listenOnLoopback(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // The value-initialised sin_port is 0, which lets the kernel choose a free port; getsockname
  // then reads the chosen one back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

bool sendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a peer that has gone away into an error return instead of SIGPIPE ending
    // the test process. Partial sends loop on the remainder.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads one request: head up to the blank line, then Content-Length bytes of body.
bool readRequest(int fd, LoopbackHttpServer::Request* request) {
  std::string data;
  char buffer[4096];
  size_t headEnd;
  // Bytes keep accumulating until the blank line; whatever came after it is the start of the body.
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
  }
  std::istringstream head(data.substr(0, headEnd));
  std::string line;
  std::getline(head, line);
  std::istringstream requestLine(line);
  // The request line splits on whitespace into method and path; the HTTP version is ignored.
  requestLine >> request->method >> request->path;
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Names are lower-cased, and a repeated header keeps its last value. Spaces after the colon
    // are skipped.
    request->headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  size_t bodyLength = 0;
  if (auto found = request->headers.find("content-length"); found != request->headers.end())
    bodyLength = strtoul(found->second.c_str(), nullptr, 10);
  request->body = data.substr(headEnd + 4);
  // Reading stops once at least bodyLength bytes are present; any extra bytes stay in the body.
  while (request->body.size() < bodyLength) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    request->body.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
  m_listener = listenOnLoopback(&m_port);
  // If binding or listening fails, no thread starts and m_port keeps 0.
  if (m_listener >= 0 && listen(m_listener, 1024) == 0) m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Shutting down the listening socket makes the blocked accept fail, so acceptLoop returns and
  // the join below can finish.
  if (m_listener >= 0) shutdown(m_listener, SHUT_RDWR);
  if (m_acceptor.joinable()) m_acceptor.join();
  if (m_listener >= 0) close(m_listener);
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(m_mutex);
    connections.swap(m_connections);
  }
  for (auto& connection : connections) connection.join();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

int LoopbackHttpServer::closedPort() {
  int port = 0;
  int fd = listenOnLoopback(&port);
  if (fd >= 0) close(fd);  // bound but never listening: the port is free again and refuses connections
  return port;
}

void LoopbackHttpServer::acceptLoop() {
  for (;;) {
    int connection = accept(m_listener, nullptr, nullptr);
    // Any accept failure ends the loop, including the one caused by the destructor's shutdown.
    if (connection < 0) return;
    std::lock_guard lock(m_mutex);
    m_connections.emplace_back([this, connection] { serve(connection); });
  }
}

void LoopbackHttpServer::serve(int connection) {
  Request request;
  if (readRequest(connection, &request)) {
    // The handler runs outside the lock, so handlers for different connections can run at the same
    // time.
    Reply reply = m_handler(request);
    {
      std::lock_guard lock(m_mutex);
      // The request is recorded after the handler returns but before any delay, so a test can see
      // it while its reply is still held back.
      m_requests.push_back(request);
    }
    if (reply.delaySeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(reply.delaySeconds));
    // The reason phrase is always "Status". Content-Length gives the full body size even for HEAD.
    std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
    if (!reply.location.empty()) response += "Location: " + reply.location + "\r\n";
    for (const auto& header : reply.headers) response += header + "\r\n";
    response += "\r\n";
    if (request.method != "HEAD") response += reply.body;
    sendAll(connection, response);
  }
  // A connection whose request cannot be read is closed without any reply.
  close(connection);
}

}  // namespace zrtest
