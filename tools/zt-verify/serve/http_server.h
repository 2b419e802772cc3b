// zt-verify/serve/http_server.h: a small, strict HTTP/1.1 server over POSIX
// sockets. One thread waits on every connection with poll and reads heads and
// bodies under fixed limits and deadlines; complete requests go to a few worker
// threads. So an idle or slow client holds a socket and a few kilobytes, never a
// thread, and the memory of bodies being read, handled and answered is bounded as
// a whole.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "serve/http_head.h"

namespace zt::cli {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  HeaderFields fields;  // besides Content-Type, Content-Length and the common ones
};

// BodyRoute: a request whose body is read (under the body limit) and then handed
// to |handler| on a worker thread.
struct BodyRoute {
  std::function<HttpResponse(const RequestHead&, std::string body)> handler;
  bool takes_gzip = false;        // Content-Encoding: gzip is decoded first
  std::size_t cost_per_byte = 4;  // memory the handler needs per body byte
  std::size_t fixed_cost = 0;     // and beyond that (an upload's package build)
};

// Router: decides from a request's head alone: an answer at once (the body, if
// any, is not read and the connection is closed after it), or a BodyRoute.
using RouteDecision = std::variant<HttpResponse, BodyRoute>;
using Router = std::function<RouteDecision(const RequestHead&)>;

// ErrorResponder: the answer for a refused request (status and message).
using ErrorResponder = std::function<HttpResponse(int status, std::string_view message)>;

struct ServerLimits {
  std::size_t max_body_bytes = 8 * 1024 * 1024;
  // Memory for the bodies being read, the work on them and their answers, over
  // all connections; a request that does not fit is answered 503.
  std::size_t memory_budget = 40 * 1024 * 1024;
  std::size_t max_connections = 256;
  std::size_t workers = 4;
  std::chrono::milliseconds head_deadline{5000};  // from a request's first byte
  std::chrono::milliseconds body_deadline{30000};
  std::chrono::milliseconds idle_deadline{5000};  // a kept-alive connection between requests
  std::chrono::milliseconds write_deadline{30000};
};

// ListeningSocket: a bound, listening TCP socket and its port.
struct ListeningSocket {
  int fd;
  int port;
};

// listen_on: binds |host| (an address or "localhost") and |port| (0 picks a free
// one); why it failed otherwise.
[[nodiscard]] std::expected<ListeningSocket, std::string> listen_on(const std::string& host,
                                                                    int port);

class HttpServer {
 public:
  // Serves |socket| (and closes it when done); |common_fields| are sent with every
  // answer.
  HttpServer(ListeningSocket socket, Router router, ErrorResponder error_responder,
             HeaderFields common_fields, ServerLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // run: serves until stop(). True when every handler has finished; false when
  // some still run a second after the stop: the server must then not be
  // destroyed, and the process should end at once.
  [[nodiscard]] bool run();

  // stop: ends run() within a poll round, also when called before it; safe from
  // any thread.
  void stop();

 private:
  struct Loop;
  std::unique_ptr<Loop> loop_;
};

}  // namespace zt::cli
