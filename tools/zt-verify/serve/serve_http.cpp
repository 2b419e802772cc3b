// zt-verify/serve/serve_http.cpp: routing the page and the API. Every request is
// judged from its head first (its host and origin, path, method and body), so a
// request that is refused is answered without its body ever being read; the
// server then closes the connection.
#include "serve/serve_http.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/json_output.h"
#include "serve/serve_api.h"
#include "serve/serve_assets.h"
#include "serve/serve_listen.h"

namespace zt::cli {
namespace {

// The page runs only its own inline script and style and talks only to this
// server (web_page_policy); it may not be framed.
std::string content_security_policy() {
  return std::string(web_page_policy()) + "; frame-ancestors 'none'";
}

// The longest upload name kept for display.
constexpr std::size_t kMaxFileNameBytes = 200;

// The memory a request's handling takes per body byte: the JSON value trees of
// the two documents and the answer, which repeats their values.
constexpr std::size_t kVerifyCostPerByte = 3;

// An upload's cost beyond its body: the archive's files, read whole and limited
// to kMaxUploadArchiveBytes, and the mapper built from them.
constexpr std::size_t kUploadFixedCost = 3 * kMaxUploadArchiveBytes;

constexpr const char* kJson = "application/json; charset=utf-8";

// reply: the JSON answer; with ?text=visible every string in it is made safe to
// show (see with_visible_text), which is how the page asks.
HttpResponse reply(const RequestHead& head, const ApiReply& answer) {
  const bool visible = head.query_value("text") == "visible";
  return HttpResponse{
      answer.status, kJson, to_json(visible ? with_visible_text(answer.body) : answer.body), {}};
}

HttpResponse error_response(int status, std::string_view message) {
  return HttpResponse{status, kJson, to_json(error_reply(status, message).body), {}};
}

HttpResponse wrong_method(const std::string& path, std::string_view allowed) {
  HttpResponse response = error_response(405, "use " + std::string(allowed) + " " + path);
  response.fields.emplace_back("Allow", std::string(allowed));
  return response;
}

// refusal: the 403 answer for a request from another site, if it is one: a
// browser names the page that sent a request in Origin, and the server answers
// only to its own names.
std::optional<HttpResponse> refusal(const HttpSettings& settings, const RequestHead& head) {
  const std::string& host = *head.field("host");  // parse_head requires one
  if (!host_allowed(settings, host)) {
    return error_response(403, "this server answers only to " + settings.allowed_hosts.front() +
                                   ":" + std::to_string(settings.port));
  }
  if (const std::string* origin = head.field("origin"); origin && *origin != "http://" + host) {
    return error_response(403, "requests from other web pages are refused");
  }
  return std::nullopt;
}

BodyRoute bet_route(ApiReply (*answer)(std::string_view)) {
  return BodyRoute{
      [answer](const RequestHead& head, std::string body) { return reply(head, answer(body)); },
      true, kVerifyCostPerByte, 0};
}

// package_response: GET /api/package?id=ID, the bytes of the package the game
// ID came from, for the page to register in the browser.
HttpResponse package_response(const ServedPackages& packages, const RequestHead& head) {
  const std::string id = head.query_value("id");
  std::shared_ptr<const std::string> bytes = packages.find(id);
  if (!bytes) {
    return error_response(404, "no game of this server comes from a package with that id");
  }
  return HttpResponse{200, "application/octet-stream", *bytes, {}};
}

BodyRoute upload_route(ServedGames games) {
  return BodyRoute{
      [games](const RequestHead& head, std::string body) {
        if (body.empty()) {
          return reply(head, error_reply(400, "the request body holds no package"));
        }
        std::string file = head.query_value("file");
        if (file.empty()) file = "uploaded package";
        if (file.size() > kMaxFileNameBytes) file.resize(kMaxFileNameBytes);
        const std::lock_guard order(games.packages.upload_order());
        UploadResult result = games.catalog.upload(body, file);
        const json::Value* id = result.body.find("id");
        if (result.registered && id && id->is_string()) {
          games.packages.keep(id->as_string(), std::move(body));
        }
        return reply(head, ApiReply{result.registered ? 200 : 422, std::move(result.body)});
      },
      false, 1, kUploadFixedCost};
}

RouteDecision route(ServedGames games, const HttpSettings& settings, const RequestHead& head) {
  if (auto refused = refusal(settings, head)) return *refused;
  const std::string& path = head.path;
  const bool get = head.method == "GET";
  const bool post = head.method == "POST";
  for (const WebAsset& asset : web_assets()) {
    if (path != asset.path && !(path == "/" && asset.path == "/index.html")) continue;
    if (!get) return wrong_method(path, "GET");
    return HttpResponse{200, std::string(asset.content_type), std::string(asset.content), {}};
  }
  if (path == "/api/games") {
    if (!get) return wrong_method(path, "GET");
    json::Object body = games.catalog.games_json();
    put(body, "uploads_allowed", settings.allow_package_upload);
    return reply(head, ApiReply{200, std::move(body)});
  }
  if (path == "/api/package") {
    if (!get) return wrong_method(path, "GET");
    return package_response(games.packages, head);
  }
  if (path == "/api/verify" || path == "/api/explain") {
    if (!post) return wrong_method(path, "POST");
    return bet_route(path == "/api/verify" ? verify_reply : explain_reply);
  }
  if (path == "/api/packages") {
    if (!post) return wrong_method(path, "POST");
    if (!settings.allow_package_upload) {
      return error_response(403,
                            "package uploads are off; start the server with "
                            "--allow-package-upload to allow them");
    }
    return upload_route(games);
  }
  return error_response(404,
                        "there is no such page or API; the API is GET /api/games, GET "
                        "/api/package, POST /api/verify, POST /api/explain and POST "
                        "/api/packages");
}

}  // namespace

bool host_allowed(const HttpSettings& settings, std::string_view host) {
  // The name, and the port after the last colon unless that colon is inside an
  // IPv6 address's brackets.
  std::string_view name = host;
  std::optional<int> port;
  const std::size_t colon = host.rfind(':');
  if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
    name = host.substr(0, colon);
    const std::string_view digits = host.substr(colon + 1);
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      return false;
    }
    port = value;
  }
  if (port ? *port != settings.port : settings.port != 80) return false;
  const std::string wanted = lowercase_host(name);
  return std::ranges::find(settings.allowed_hosts, wanted) != settings.allowed_hosts.end();
}

std::unique_ptr<HttpServer> make_server(ListeningSocket socket, ServedGames games,
                                        HttpSettings settings) {
  HeaderFields common = {
      {"Content-Security-Policy", content_security_policy()},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      {"Cache-Control", "no-store"},
  };
  return std::make_unique<HttpServer>(
      socket, [games, settings](const RequestHead& head) { return route(games, settings, head); },
      error_response, std::move(common));
}

}  // namespace zt::cli
