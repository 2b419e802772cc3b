// zt-verify/serve/http_server.cpp: the poll loop, connection by connection. A
// connection is in one phase at a time: reading a head, reading a body, waiting
// for its handler, answering, or lingering after an answer that closes it (its
// last bytes read and dropped, so the client sees the answer instead of a reset,
// and nothing it sent after is ever taken for a request).
#include "serve/http_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <optional>

#include "serve/http_body.h"
#include "serve/http_workers.h"

namespace zt::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The most recv reads per readable event, into a stack buffer in on_readable.
constexpr std::size_t kReadChunkBytes = 16 * 1024;
// Bytes a head may have in the buffer before find_head_end has refused it.
constexpr std::size_t kMaxBufferedHead = kMaxRequestLineBytes + kMaxHeaderBlockBytes + 4;
// After an answer that closes the connection, what the client still sends is
// read and dropped, up to a body's limit and while it keeps coming, so that it
// sees the answer instead of a reset.
constexpr std::chrono::milliseconds kLingerTime{1000};
// How long a stop waits for the handlers still running.
constexpr std::chrono::milliseconds kStopWait{1000};

// The reason phrase only follows the numeric code in the status line, so an unlisted status still
// goes out with its own code and "Error".
const char* reason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 417:
      return "Expectation Failed";
    case 422:
      return "Unprocessable Content";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Error";
  }
}

// Adds O_NONBLOCK to the existing flags, so accept4 on an empty backlog fails with EAGAIN and ends
// accept_all instead of blocking the loop.
void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Head leads to Body for body routes and then Handling; every request ends in Answering. After
// that the connection returns to Head to be kept alive, or moves to Lingering before it closes.
enum class Phase { Head, Body, Handling, Answering, Lingering };

struct Connection {
  int fd = -1;
  Phase phase = Phase::Head;
  // May already hold bytes of the next pipelined request once a head or body has been taken from
  // it.
  std::string in;   // received and not yet used
  std::string out;  // the answer being written
  // Bytes of |out| already handed to send.
  std::size_t sent = 0;
  std::optional<RequestHead> head;
  std::optional<BodyDecoder> body;
  BodyRoute route;
  std::size_t reserved = 0;  // of the memory budget, until the answer is written
  // Tells a slow head, which is under the head deadline and gets 408, from an idle connection,
  // which is closed silently and may be evicted by make_room.
  bool started = false;      // a byte of the current request has come
  bool close_after = false;
  // Bytes read and dropped while lingering; past the body limit plus one read the connection
  // closes.
  std::size_t lingered = 0;
  // One deadline for the current phase, reset at each phase change.
  Clock::time_point deadline;
};

// A worker's result, addressed by connection id, because only the poll thread touches connections.
struct Completion {
  std::uint64_t id;
  HttpResponse response;
};

}  // namespace

// Everything here belongs to the poll thread except |completed| (under |completed_mutex|),
// |stopping| and the |wake| eventfd, which workers and stop() also use.
struct HttpServer::Loop {
  Router router;
  ErrorResponder error_responder;
  HeaderFields common_fields;
  ServerLimits limits;
  int listener = -1;
  int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  std::atomic<bool> stopping = false;
  // Ids come from |next_id| and are never reused, so a completion for a dropped connection finds
  // nothing instead of a newer connection on the same fd.
  std::map<std::uint64_t, Connection> connections;
  std::uint64_t next_id = 0;
  std::size_t budget_used = 0;
  std::mutex completed_mutex;
  std::vector<Completion> completed;
  std::optional<WorkerPool> pool;  // while run() runs

  ~Loop() {
    for (auto& [id, connection] : connections) close(connection.fd);
    if (listener >= 0) close(listener);
    close(wake);
  }

  bool reserve(Connection& connection, std::size_t bytes) {
    // Comparing against what is left, rather than adding, cannot overflow, as long as
    // |budget_used| never exceeds the budget, and only this method increases it. With 40 MiB and
    // 38 MiB used, 2 MiB fits and 3 MiB does not.
    if (bytes > limits.memory_budget - budget_used) return false;
    budget_used += bytes;
    connection.reserved += bytes;
    return true;
  }

  void release(Connection& connection) {
    // Gives back everything the connection holds in one step, when its answer is written or when
    // it is dropped.
    budget_used -= connection.reserved;
    connection.reserved = 0;
  }

  std::string serialized(const HttpResponse& response, bool close_after) const {
    std::string text =
        "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    auto add = [&text](std::string_view name, std::string_view value) {
      text.append(name).append(": ").append(value).append("\r\n");
    };
    for (const auto& [name, value] : common_fields) add(name, value);
    for (const auto& [name, value] : response.fields) add(name, value);
    if (!response.content_type.empty()) add("Content-Type", response.content_type);
    add("Content-Length", std::to_string(response.body.size()));
    if (close_after) add("Connection", "close");
    text += "\r\n";
    text += response.body;
    return text;
  }

  // answer: starts writing |response|; |close_after| ends the connection after it.
  void answer(Connection& connection, const HttpResponse& response, bool close_after) {
    // A request whose head never parsed, an HTTP/1.0 request or "Connection: close" always closes,
    // whatever the caller passed.
    connection.close_after = close_after || !connection.head || !connection.head->keep_alive;
    connection.out = serialized(response, connection.close_after);
    connection.sent = 0;
    connection.phase = Phase::Answering;
    connection.deadline = Clock::now() + limits.write_deadline;
  }

  void refuse(Connection& connection, int status, std::string_view message) {
    // Every refusal closes, because unread bytes of the refused request would otherwise be parsed
    // as the next one.
    answer(connection, error_responder(status, message), true);
  }

  // start_body: the checks on a body route's head, then the body phase.
  void start_body(Connection& connection, BodyRoute route) {
    const RequestHead& head = *connection.head;
    // Only a declared length is checked here; the limit is also handed to the decoder below. The
    // message uses integer MiB, so the default 8 MiB reads "8 MiB".
    if (head.content_length.value_or(0) > limits.max_body_bytes) {
      return refuse(connection, 413,
                    "the request body is larger than " +
                        std::to_string(limits.max_body_bytes / (1024 * 1024)) + " MiB");
    }
    if (const std::string* coding = head.field("content-encoding");
        coding && *coding != "identity") {
      // "identity" counts as no coding. gzip passes only on routes that take it, and the message
      // tells the two refusals apart.
      if (*coding != "gzip" || !route.takes_gzip) {
        return refuse(connection, 415,
                      route.takes_gzip ? "the only content coding taken is gzip"
                                       : "this request's body must not be compressed");
      }
    }
    if (const std::string* expect = head.field("expect")) {
      if (*expect != "100-continue") return refuse(connection, 417, "only Expect: 100-continue");
      // The interim 100 is sent only after every check has passed, so a refused client gets the
      // final error instead. It is written straight to the socket without waiting, and its result
      // is ignored.
      constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      (void)send(connection.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    connection.route = std::move(route);
    connection.body.emplace(head, limits.max_body_bytes);
    connection.phase = Phase::Body;
    connection.deadline = Clock::now() + limits.body_deadline;
  }

  // take_head: the next request's head from the buffer, if complete.
  void take_head(Connection& connection) {
    // The head deadline runs from the request's first byte; before that, the idle deadline set on
    // accept or after an answer applies.
    if (!connection.started) {
      connection.started = true;
      connection.deadline = Clock::now() + limits.head_deadline;
    }
    auto end = find_head_end(connection.in);
    if (!end) return refuse(connection, end.error().status, end.error().message);
    if (!*end) return;
    auto head = parse_head(std::string_view(connection.in).substr(0, **end));
    // The head's bytes are removed before the result is checked; what remains is body or the next
    // request.
    connection.in.erase(0, **end);
    if (!head) return refuse(connection, head.error().status, head.error().message);
    connection.head = std::move(*head);
    RouteDecision decision = router(*connection.head);
    if (auto* response = std::get_if<HttpResponse>(&decision)) {
      // An immediate answer closes the connection when a body follows, since that unread body
      // would be taken for the next request.
      return answer(connection, *response, connection.head->has_body());
    }
    start_body(connection, std::move(std::get<BodyRoute>(decision)));
  }

  void take_body(Connection& connection, std::uint64_t id) {
    auto taken = connection.body->take(connection.in);
    if (!taken) return refuse(connection, taken.error().status, taken.error().message);
    connection.in.erase(0, *taken);
    const std::size_t held = connection.body->body().size();
    // Only the growth of the held body beyond what is already reserved is added: 1 MiB held and
    // then 3 MiB reserves 2 MiB more.
    if (held > connection.reserved && !reserve(connection, held - connection.reserved)) {
      return refuse(connection, 503, "the server is busy; try again in a moment");
    }
    if (!connection.body->done()) return;
    std::string body = std::move(connection.body->body());
    connection.body.reset();
    const bool gzip = connection.head->field("content-encoding") &&
                      *connection.head->field("content-encoding") == "gzip";
    // A gzip body is handled at its decoded size, which may reach the body limit.
    const std::size_t handled = gzip ? limits.max_body_bytes : body.size();
    // With cost_per_byte 4 and no fixed cost, a 2 MiB plain body reserves 8 MiB of work on top of
    // the 2 MiB body. A gzip body is charged 4 × 8 MiB = 32 MiB whatever its compressed size.
    const std::size_t work = handled * connection.route.cost_per_byte + connection.route.fixed_cost;
    if (!reserve(connection, work)) {
      return refuse(connection, 503, "the server is busy; try again in a moment");
    }
    // Handling connections are not polled, so anything the client sends meanwhile waits in the
    // socket until the answer.
    connection.phase = Phase::Handling;
    // The head is copied into the task, because the connection keeps its own copy to decide
    // keep-alive when answering.
    dispatch(id, *connection.head, connection.route, std::move(body), gzip);
  }

  void dispatch(std::uint64_t id, RequestHead head, BodyRoute route, std::string body, bool gzip);

  // advance: everything the buffered bytes allow, request after request.
  void advance(Connection& connection, std::uint64_t id) {
    // Loops while something changes. It stops once neither phase nor buffer moved, for example
    // when more bytes are needed or the connection is answering or handling.
    for (;;) {
      const Phase before = connection.phase;
      const std::size_t buffered = connection.in.size();
      // The non-empty check keeps an idle connection from starting its head deadline.
      if (connection.phase == Phase::Head && !connection.in.empty()) take_head(connection);
      if (connection.phase == Phase::Body) take_body(connection, id);
      if (connection.phase == before && connection.in.size() == buffered) return;
    }
  }

  // written: the answer is out; the connection closes, lingers or waits for the next request.
  void written(Connection& connection, std::uint64_t id) {
    // Released only now, so the reservation also covers the answer until its last byte is sent.
    release(connection);
    connection.out.clear();
    // Frees a large answer's memory while the connection idles.
    connection.out.shrink_to_fit();
    connection.head.reset();
    connection.started = false;
    if (connection.close_after) {
      // Half-closing sends FIN after the answer while reading goes on. Clearing |in| drops
      // pipelined bytes, so nothing sent after a closing answer is handled.
      shutdown(connection.fd, SHUT_WR);
      connection.phase = Phase::Lingering;
      connection.in.clear();
      connection.deadline = Clock::now() + kLingerTime;
      return;
    }
    connection.phase = Phase::Head;
    connection.deadline = Clock::now() + limits.idle_deadline;
    // A pipelined request already in |in| is started now, since poll will not report those bytes
    // again.
    advance(connection, id);
  }

  // on_readable: false when the connection is to be closed.
  bool on_readable(Connection& connection, std::uint64_t id) {
    char chunk[kReadChunkBytes];
    const ssize_t got = recv(connection.fd, chunk, sizeof chunk, 0);
    // Would-block or an interrupted call keeps the connection; any other error closes it.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0) return false;
    if (connection.phase == Phase::Lingering) {
      connection.lingered += static_cast<std::size_t>(got);
      connection.deadline = Clock::now() + kLingerTime;
      // Closes once the dropped bytes pass the body limit plus one read, 8 MiB + 16 KiB by
      // default; otherwise each read extends the linger.
      return connection.lingered <= limits.max_body_bytes + kReadChunkBytes;
    }
    connection.in.append(chunk, static_cast<std::size_t>(got));
    advance(connection, id);
    return true;
  }

  bool on_writable(Connection& connection, std::uint64_t id) {
    // MSG_NOSIGNAL turns writing to a closed peer into an EPIPE error instead of a SIGPIPE that
    // would end the process.
    const ssize_t put = send(connection.fd, connection.out.data() + connection.sent,
                             connection.out.size() - connection.sent, MSG_NOSIGNAL);
    if (put < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    connection.sent += static_cast<std::size_t>(put);
    // Once the last byte is out, written() may move on to the next request at once.
    if (connection.sent == connection.out.size()) written(connection, id);
    return true;
  }

  // on_deadline: false when the connection is to be closed.
  bool on_deadline(Connection& connection) {
    switch (connection.phase) {
      case Phase::Head:
        if (!connection.started) return false;  // idle between requests
        refuse(connection, 408, "the request's head did not arrive in time");
        return true;
      case Phase::Body:
        refuse(connection, 408, "the request's body did not arrive in time");
        return true;
      // Handling has no timeout: the connection waits for its worker however long that takes.
      case Phase::Handling:
        return true;
      case Phase::Answering:
      // An answer not written in time, or a linger that went quiet, just closes.
      case Phase::Lingering:
        return false;
    }
    return false;
  }

  // The id must exist; the budget is returned before the fd is closed and the entry erased.
  void drop(std::uint64_t id) {
    auto found = connections.find(id);
    release(found->second);
    close(found->second.fd);
    connections.erase(found);
  }

  // make_room: at the cap, closes the connection idle the longest (kept open
  // between requests, or opened without a byte sent), so idle clients cannot
  // keep new ones out; false when every connection is busy with a request.
  bool make_room() {
    if (connections.size() < limits.max_connections) return true;
    auto oldest = connections.end();
    for (auto it = connections.begin(); it != connections.end(); ++it) {
      const Connection& connection = it->second;
      // Only connections waiting for a first byte are candidates, both new ones and those kept
      // alive between requests.
      if (connection.phase != Phase::Head || connection.started) continue;
      // Both kinds got now plus idle_deadline, so the earliest deadline is the one idle the
      // longest.
      if (oldest == connections.end() || connection.deadline < oldest->second.deadline) {
        oldest = it;
      }
    }
    if (oldest == connections.end()) return false;
    drop(oldest->first);
    return true;
  }

  void accept_all() {
    while (make_room()) {
      // Accepts until the backlog is empty, accept fails, or the cap is reached with nothing idle
      // left to evict.
      const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      // operator[] creates a default Connection: phase Head, not started.
      Connection& connection = connections[next_id++];
      connection.fd = fd;
      connection.deadline = Clock::now() + limits.idle_deadline;
    }
  }

  void take_completions() {
    std::uint64_t count = 0;
    (void)read(wake, &count, sizeof count);
    std::vector<Completion> done;
    {
      std::lock_guard lock(completed_mutex);
      // Swapping holds the lock only for an exchange, not while answering.
      done.swap(completed);
    }
    for (Completion& completion : done) {
      auto found = connections.find(completion.id);
      // A connection dropped while its handler ran is simply skipped; its budget went back in
      // drop().
      if (found == connections.end()) continue;
      // Passing false still closes when the request's head asked for it.
      answer(found->second, completion.response, false);
    }
  }

  void notify() {
    const std::uint64_t one = 1;
    (void)write(wake, &one, sizeof one);
  }

  bool run();
};

void HttpServer::Loop::dispatch(std::uint64_t id, RequestHead head, BodyRoute route,
                                std::string body, bool gzip) {
  // The task owns its head, route and body; |this| stays valid because run() waits for the pool
  // before returning true.
  pool->submit([this, id, head = std::move(head), route = std::move(route), body = std::move(body),
                gzip]() mutable {
    HttpResponse response;
    try {
      if (gzip) {
        auto inflated = inflate_gzip(body, limits.max_body_bytes);
        body.clear();
        // The compressed copy is freed before the handler runs on the decoded body.
        body.shrink_to_fit();
        response = inflated ? route.handler(head, std::move(*inflated))
                            : error_responder(inflated.error().status, inflated.error().message);
      } else {
        response = route.handler(head, std::move(body));
      }
    } catch (const std::exception&) {
      // A handler that throws a std::exception is answered 500 instead of leaving its connection
      // waiting forever.
      response = error_responder(500, "the server could not answer this request");
    }
    {
      std::lock_guard lock(completed_mutex);
      completed.push_back(Completion{id, std::move(response)});
    }
    // Woken after the lock is released, so the poll thread never blocks on it.
    notify();
  });
}

bool HttpServer::Loop::run() {
  // Workers exist only while run() runs.
  pool.emplace(limits.workers);
  std::vector<pollfd> polled;
  std::vector<std::uint64_t> polled_ids;
  while (!stopping) {
    polled.clear();
    polled_ids.clear();
    // Slot 0 is the eventfd and slot 1 the listener; connection i of |polled_ids| sits at polled[i
    // + 2].
    polled.push_back({wake, POLLIN, 0});
    polled.push_back({listener, POLLIN, 0});
    // poll returns at least once a second, so |stopping| and idle changes are seen, and earlier
    // for the nearest deadline.
    Clock::time_point next = Clock::now() + std::chrono::seconds(1);
    bool any_idle = false;
    for (auto& [id, connection] : connections) {
      any_idle = any_idle || (connection.phase == Phase::Head && !connection.started);
      // Handling connections are neither polled nor counted for the next deadline.
      if (connection.phase == Phase::Handling) continue;
      const short events = connection.phase == Phase::Answering ? POLLOUT : POLLIN;
      polled.push_back({connection.fd, events, 0});
      polled_ids.push_back(id);
      next = std::min(next, connection.deadline);
    }
    // At the cap with every connection busy, new ones wait in the backlog.
    if (connections.size() >= limits.max_connections && !any_idle) polled[1].fd = -1;
    // Rounding up keeps poll from waking just before a deadline and spinning; a past deadline
    // gives 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
    if (poll(polled.data(), polled.size(), static_cast<int>(std::max<long>(0, wait.count()))) < 0 &&
        errno != EINTR) {
      break;
    }
    if (polled[0].revents) take_completions();
    if (polled[1].revents) accept_all();
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < polled_ids.size(); ++i) {
      const std::uint64_t id = polled_ids[i];
      auto found = connections.find(id);
      // The connection may have been dropped earlier in this round, by make_room during
      // accept_all.
      if (found == connections.end()) continue;
      Connection& connection = found->second;
      const short revents = polled[i + 2].revents;
      bool keep = true;
      // One event per connection per round, writing first; a deadline counts only in a round with
      // no event.
      if (revents & POLLOUT) {
        keep = on_writable(connection, id);
      } else if (revents & POLLIN) {
        keep = on_readable(connection, id);
      } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        keep = false;
      } else if (now >= connection.deadline) {
        keep = on_deadline(connection);
      }
      if (!keep) drop(id);
    }
  }
  // Handlers still running are waited for briefly; a stop does not wait for a
  // long verification.
  if (!pool->stop_within(kStopWait)) return false;
  pool.reset();
  return true;
}

HttpServer::HttpServer(ListeningSocket socket, Router router, ErrorResponder error_responder,
                       HeaderFields common_fields, ServerLimits limits)
    : loop_(std::make_unique<Loop>()) {
  // The loop takes the listener's fd and closes it in its destructor.
  loop_->listener = socket.fd;
  loop_->router = std::move(router);
  loop_->error_responder = std::move(error_responder);
  loop_->common_fields = std::move(common_fields);
  loop_->limits = limits;
}

HttpServer::~HttpServer() = default;

std::expected<ListeningSocket, std::string> listen_on(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  // AI_NUMERICSERV skips any service lookup for the port text; AI_PASSIVE matters only when no
  // host name is given.
  if (const int failed = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found)) {
    return std::unexpected(std::string(gai_strerror(failed)));
  }
  std::string failure = "no address";
  // Tries each resolved address in turn until one binds and listens; the last failure's text is
  // reported.
  for (addrinfo* address = found; address; address = address->ai_next) {
    const int fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    // SO_REUSEADDR only: a restarted server gets its port back at once, but a
    // second server on a port in use is refused.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, address->ai_addr, address->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) {
      sockaddr_storage bound{};
      socklen_t length = sizeof bound;
      // Reports the port actually bound, which differs from |port| when 0 asked for a free one.
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
      set_nonblocking(fd);
      freeaddrinfo(found);
      const auto* ip4 = reinterpret_cast<const sockaddr_in*>(&bound);
      const auto* ip6 = reinterpret_cast<const sockaddr_in6*>(&bound);
      // Both port fields are in network byte order and are picked by the address family.
      return ListeningSocket{fd,
                             ntohs(bound.ss_family == AF_INET6 ? ip6->sin6_port : ip4->sin_port)};
    }
    failure = std::strerror(errno);
    close(fd);
  }
  freeaddrinfo(found);
  return std::unexpected(failure);
}

bool HttpServer::run() { return loop_->run(); }

void HttpServer::stop() {
  // Setting the flag and then waking poll lets the loop see it at the top of its next round, even
  // from another thread.
  loop_->stopping = true;
  loop_->notify();
}

}  // namespace zt::cli
