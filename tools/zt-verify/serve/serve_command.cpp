// zt-verify/serve/serve_command.cpp: starting and stopping the verifier page's server.
// SIGINT and SIGTERM are blocked in every thread and taken by one waiting thread,
// which stops the server; the request threads never see a signal.
#include "serve/serve_command.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>

#include "common/exit_code.h"
#include "common/interrupt.h"
#include "common/visible_text.h"
#include "packages/signer.h"
#include "serve/serve_games.h"
#include "serve/serve_http.h"
#include "serve/serve_listen.h"

namespace zt::cli {
namespace {

// allowed_hosts: the names the page answers to. A loopback server answers to the
// loopback names; any other needs the names given with --allow-host, and answers
// to the loopback names as well.
std::vector<std::string> allowed_hosts(const ListenAddress& address,
                                       const std::vector<std::string>& allow_hosts) {
  std::vector<std::string> names;
  for (const std::string& name : allow_hosts) names.push_back(lowercase_host(name));
  const std::string own = url_host(address.host);
  for (const std::string& name :
       {own, std::string("127.0.0.1"), std::string("localhost"), std::string("[::1]")}) {
    if (std::ranges::find(names, name) == names.end()) names.push_back(name);
  }
  return names;
}

// text_columns: the characters of UTF-8 |text| (every byte but continuation bytes).
std::size_t text_columns(const std::string& text) {
  return static_cast<std::size_t>(std::ranges::count_if(
      text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void describe_games(const std::vector<Registration>& registrations, std::ostream& out) {
  if (registrations.empty()) {
    out << "No games loaded: bets can be checked up to their outcome; add --gdp PACKAGE to "
           "check outcomes too.\n";
    return;
  }
  // The ids in one column, padded to the longest, so the descriptions line up.
  std::vector<std::string> ids;
  std::size_t id_columns = 0;
  for (const Registration& registration : registrations) {
    ids.push_back(visible_text(registration.gdp_id));
    id_columns = std::max(id_columns, text_columns(ids.back()));
  }
  out << "Games loaded:\n";
  for (std::size_t i = 0; i < registrations.size(); ++i) {
    out << "  " << ids[i] << std::string(id_columns - text_columns(ids[i]), ' ') << "  "
        << visible_text(describe_registration(registrations[i])) << "\n";
  }
}

}  // namespace

int run_serve(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  auto address = parse_listen(options.listen);
  if (!address) {
    err << "ERROR  " << address.error() << "\n";
    return kExitBadInput;
  }
  auto signers = parse_signer_keys(options.packages.signers);
  if (!signers) {
    err << "ERROR  " << signers.error() << "\n";
    return kExitBadInput;
  }
  auto registrations = register_mappers(options.packages);
  if (!registrations) {
    const RegistrationFailure& failure = registrations.error();
    err << "ERROR  ";
    if (failure.file && failure.exit_code == kExitLoadFailed) {
      err << "package " << *failure.file << " did not register: ";
    }
    err << failure.message << "\n";
    return failure.exit_code;
  }
  GameCatalog games(*registrations, std::move(*signers));
  ServedPackages packages;
  std::vector<std::string> unread;
  packages.keep_files_of(*registrations, unread);
  for (const std::string& file : unread) {
    err << "Warning: the page cannot have the package " << visible_text(file) << "\n";
  }

  if (!is_loopback(address->host) && options.allow_hosts.empty()) {
    err << "ERROR  --listen " << options.listen
        << " lets other machines reach the page: name each host name it is reached by with "
           "--allow-host NAME (for example --allow-host verifier.example.org)\n";
    return kExitBadInput;
  }

  // Blocked before the server starts its threads, which inherit the mask.
  const sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto socket = listen_on(address->host, address->port);
  if (!socket) {
    err << "ERROR  cannot listen on " << options.listen << ": " << socket.error()
        << " (is another program using that port? --listen 127.0.0.1:0 picks a free one)\n";
    return kExitBadInput;
  }
  const int port = socket->port;
  std::unique_ptr<HttpServer> server =
      make_server(*socket, ServedGames{games, packages},
                  HttpSettings{options.allow_package_upload,
                               allowed_hosts(*address, options.allow_hosts), port});
  describe_games(*registrations, out);
  if (!is_loopback(address->host)) {
    out << "Warning: listening on " << address->host
        << ", so other machines can reach this page too.\n";
  }
  if (options.allow_package_upload) {
    out << "Package uploads are on: anyone who can open the page can replace a game.\n";
  }
  out << "Open http://" << url_host(address->host) << ":" << port
      << "/ in your browser. Press Ctrl-C to stop.\n"
      << std::flush;

  std::thread stopper([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server->stop();
  });
  const bool finished = server->run();
  pthread_kill(stopper.native_handle(), SIGTERM);  // wakes it if run() ended by itself
  stopper.join();
  out << "Stopped.\n";
  if (!finished) {
    // A verification is still running; the process ends without waiting for it.
    out.flush();
    std::_Exit(kExitVerified);
  }
  return kExitVerified;
}

}  // namespace zt::cli
