// zt-verify/serve/serve_http.h: the HTTP side of `zt-verify serve`: which requests
// are answered and how, security headers and JSON error answers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "serve/http_server.h"
#include "serve/serve_games.h"
#include "serve/serve_packages.h"

namespace zt::cli {

struct HttpSettings {
  bool allow_package_upload = false;
  // The names the page is reached by (lower case, without port), e.g.
  // "127.0.0.1" and "localhost"; a request for another name is refused, so a web
  // page cannot reach the server through a DNS name it points at this machine.
  std::vector<std::string> allowed_hosts;
  int port = 0;  // the listening port; Host may omit it when it is 80
};

// host_allowed: |host| (a Host field) names one of the allowed hosts, with the
// server's port or, for port 80, without one.
[[nodiscard]] bool host_allowed(const HttpSettings& settings, std::string_view host);

// The games a server has: the library's registry with its list, and the
// packages' bytes, which the page registers in the browser.
struct ServedGames {
  GameCatalog& catalog;
  ServedPackages& packages;
};

// make_server: serves the page at "/", its files and the API under "/api/" on
// |socket|. |games| must outlive the server.
std::unique_ptr<HttpServer> make_server(ListeningSocket socket, ServedGames games,
                                        HttpSettings settings);

}  // namespace zt::cli
