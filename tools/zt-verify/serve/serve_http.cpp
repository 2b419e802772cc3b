// zt-verify/serve/serve_http.cpp: wiring the page and the API into cpp-httplib. Bodies
// are read through a content reader, so the size cap holds for chunked and
// compressed requests as well, and every failure is answered with a JSON error.
#include "serve/serve_http.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_output.h"
#include "serve/serve_api.h"
#include "serve/serve_assets.h"

namespace zt::cli {
namespace {

// The page runs only its own inline script and style and talks only to this
// server (web_page_policy); it may not be framed.
std::string content_security_policy() {
  return std::string(web_page_policy()) + "; frame-ancestors 'none'";
}

// A body past the cap is still read, up to this much, so the client sees the 413
// answer instead of a connection reset; beyond it the connection is dropped.
constexpr std::size_t kDrainLimit = 8 * kMaxRequestBytes;

// The longest upload name kept for display.
constexpr std::size_t kMaxFileNameBytes = 200;

// send: the reply as JSON; with ?text=visible every string in it is made safe to
// show (see with_visible_text), which is how the page asks.
void send(const httplib::Request& request, httplib::Response& response, const ApiReply& reply) {
  response.status = reply.status;
  const bool visible = request.get_param_value("text") == "visible";
  response.set_content(to_json(visible ? with_visible_text(reply.body) : reply.body),
                       "application/json; charset=utf-8");
}

std::string too_large_message() {
  return "the request body is larger than " + std::to_string(kMaxRequestBytes / (1024 * 1024)) +
         " MiB";
}

// read_body: reads the request body into |body|; when it is too large or cannot
// be read, answers the request with the error and returns false.
bool read_body(const httplib::Request& request, const httplib::ContentReader& reader,
               std::string& body, httplib::Response& response) {
  std::size_t received = 0;
  const bool complete = reader([&](const char* data, std::size_t length) {
    received += length;
    if (received > kMaxRequestBytes) {
      body.clear();
      body.shrink_to_fit();
      return received <= kDrainLimit;
    }
    body.append(data, length);
    return true;
  });
  if (received > kMaxRequestBytes) {
    send(request, response, error_reply(413, too_large_message()));
    return false;
  }
  if (!complete) {
    send(request, response,
         error_reply(400, "the request has no body, or its body could not be read"));
    return false;
  }
  return true;
}

std::string generic_error(int status) {
  switch (status) {
    case 400:
      return "the request is not a well-formed HTTP request";
    case 404:
      return "there is no such page or API; the API is GET /api/games, POST /api/verify, "
             "POST /api/explain and POST /api/packages";
    case 413:
      return too_large_message();
    default:
      return "the request failed (HTTP status " + std::to_string(status) + ")";
  }
}

// wrong_method: the answer for a known API path asked with another method.
void wrong_method(httplib::Server& server, const std::string& path, const char* allowed) {
  const std::string message = std::string("use ") + allowed + " " + path;
  auto answer = [message, allowed](const httplib::Request& request, httplib::Response& response) {
    send(request, response, error_reply(405, message));
    response.set_header("Allow", allowed);
  };
  if (std::string_view(allowed) == "POST") {
    server.Get(path, answer);
  } else {
    server.Post(path, answer);
  }
}

// refusal: the 403 answer for a request from another site, if it is one: a
// browser names the page that sent a request in Origin, and a loopback server
// answers only to its own names. Asked only once the body has been read, so a
// refused request's body is never left on the connection to be taken for the
// next request.
std::optional<ApiReply> refusal(const HttpSettings& settings, const httplib::Request& request) {
  const std::string host = request.get_header_value("Host");
  const auto& allowed = settings.allowed_hosts;
  if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), host) == allowed.end()) {
    return error_reply(403, "this server answers only to " + allowed.front());
  }
  if (request.has_header("Origin") && request.get_header_value("Origin") != "http://" + host) {
    return error_reply(403, "requests from other web pages are refused");
  }
  return std::nullopt;
}

// Handler: answers a request whose body has been read (and accepted).
using Handler = std::function<ApiReply(const httplib::Request&, const std::string& body)>;

// get_route: GET |path|; cpp-httplib has read any body before the handler runs.
void get_route(httplib::Server& server, const std::string& path, const HttpSettings& settings,
               Handler handler) {
  server.Get(path,
             [settings, handler](const httplib::Request& request, httplib::Response& response) {
               if (auto refused = refusal(settings, request))
                 return send(request, response, *refused);
               send(request, response, handler(request, request.body));
             });
}

// post_route: POST |path|, its body read under the size cap before anything else.
void post_route(httplib::Server& server, const std::string& path, const HttpSettings& settings,
                Handler handler) {
  server.Post(path,
              [settings, handler](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& reader) {
                std::string body;
                if (!read_body(request, reader, body, response)) return;
                if (auto refused = refusal(settings, request))
                  return send(request, response, *refused);
                send(request, response, handler(request, body));
              });
}

}  // namespace

void install_routes(httplib::Server& server, GameCatalog& games, HttpSettings settings) {
  server.set_default_headers({
      {"Content-Security-Policy", content_security_policy()},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      {"Cache-Control", "no-store"},
  });

  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        send(request, response, error_reply(response.status, generic_error(response.status)));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler(
      [](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
        send(request, response, error_reply(500, "the server could not answer this request"));
      });

  for (const WebAsset& asset : web_assets()) {
    auto serve_asset = [&asset, settings](const httplib::Request& request,
                                          httplib::Response& response) {
      if (auto refused = refusal(settings, request)) return send(request, response, *refused);
      response.set_content(asset.content.data(), asset.content.size(),
                           std::string(asset.content_type).c_str());
    };
    server.Get(std::string(asset.path), serve_asset);
    if (asset.path == "/index.html") server.Get("/", serve_asset);
  }

  get_route(server, "/api/games", settings,
            [&games, settings](const httplib::Request&, const std::string&) {
              json::Object body = games.games_json();
              put(body, "uploads_allowed", settings.allow_package_upload);
              return ApiReply{200, std::move(body)};
            });
  wrong_method(server, "/api/games", "GET");

  post_route(server, "/api/verify", settings,
             [](const httplib::Request&, const std::string& body) { return verify_reply(body); });
  wrong_method(server, "/api/verify", "POST");

  post_route(server, "/api/explain", settings,
             [](const httplib::Request&, const std::string& body) { return explain_reply(body); });
  wrong_method(server, "/api/explain", "POST");

  post_route(server, "/api/packages", settings,
             [&games, settings](const httplib::Request& request, const std::string& body) {
               if (!settings.allow_package_upload) {
                 return error_reply(403,
                                    "package uploads are off; start the server with "
                                    "--allow-package-upload to allow them");
               }
               if (body.empty()) return error_reply(400, "the request body holds no package");
               std::string file = request.get_param_value("file");
               if (file.empty()) file = "uploaded package";
               if (file.size() > kMaxFileNameBytes) file.resize(kMaxFileNameBytes);
               UploadResult result = games.upload(body, file);
               return ApiReply{result.registered ? 200 : 422, std::move(result.body)};
             });
  wrong_method(server, "/api/packages", "POST");
}

}  // namespace zt::cli
