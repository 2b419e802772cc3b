// Tests of the --listen address of `zt-verify serve`: what parses, what is
// refused, which hosts count as this machine only, how each is written in a URL,
// and which Host fields the server answers.
#include "serve/serve_listen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "serve/serve_http.h"

namespace zt::cli {
namespace {

// One --listen text and the address it must parse to.
struct ListenCase {
  std::string_view text;
  std::optional<ListenAddress> want;  // nothing: refused
};

TEST(ParseListen, AcceptsHostPortAndBracketedIpv6AndRefusesTheRest) {
  // Port 0 is accepted, 65535 is the highest, and the brackets of an IPv6 host are not kept in
  // |host|.
  const ListenCase cases[] = {
      {"127.0.0.1:8080", ListenAddress{"127.0.0.1", 8080}},
      {"localhost:0", ListenAddress{"localhost", 0}},
      {"[::1]:65535", ListenAddress{"::1", 65535}},
      {"0.0.0.0:80", ListenAddress{"0.0.0.0", 80}},
      {"127.0.0.1", std::nullopt},        // no port
      {"127.0.0.1:", std::nullopt},       // empty port
      {":8080", std::nullopt},            // empty host
      {"127.0.0.1:65536", std::nullopt},  // port out of range
      {"127.0.0.1:-1", std::nullopt},
      {"127.0.0.1:80x", std::nullopt},
      {"::1:8080", std::nullopt},  // IPv6 needs brackets
      {"[::1]8080", std::nullopt},
      {"[]:8080", std::nullopt},
  };
  for (const ListenCase& c : cases) {
    const auto got = parse_listen(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->host, c.want->host) << c.text;
      EXPECT_EQ(got->port, c.want->port) << c.text;
    } else {
      // Every refused text gets this same message.
      EXPECT_EQ(got.error(), "--listen must be HOST:PORT, e.g. 127.0.0.1:8080 or [::1]:8080");
    }
  }
}

TEST(ListenHosts, LoopbackAndUrlForms) {
  for (std::string_view host : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) {
    EXPECT_TRUE(is_loopback(host)) << host;
  }
  for (std::string_view host : {"0.0.0.0", "::", "192.168.1.2", "10.0.0.1", "example.org"}) {
    EXPECT_FALSE(is_loopback(host)) << host;
  }
  // An IPv6 host gets brackets; an unspecified address becomes the loopback address of its family.
  EXPECT_EQ(url_host("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(url_host("::1"), "[::1]");
  EXPECT_EQ(url_host("0.0.0.0"), "127.0.0.1");
  EXPECT_EQ(url_host("::"), "[::1]");
}

TEST(HostAllowed, NamesWithTheServersPortOrWithoutOneOnPort80) {
  const std::vector<std::string> names = {"127.0.0.1", "localhost", "[::1]", "verifier.test"};
  // The same names on port 8080 and on port 80, to show when a Host field may leave out its port.
  const HttpSettings on_8080{false, names, 8080};
  const HttpSettings on_80{false, names, 80};
  // Names match in any case, the port must be exactly the server's, a trailing dot is not removed,
  // and without a port only port 80 matches.
  const std::pair<std::string_view, bool> for_8080[] = {
      {"127.0.0.1:8080", true},     {"LocalHost:8080", true},   {"[::1]:8080", true},
      {"verifier.test:8080", true}, {"127.0.0.1", false},       {"127.0.0.1:80", false},
      {"127.0.0.1:08080x", false},  {"127.0.0.1:", false},      {"[::1]", false},
      {"evil.test:8080", false},    {"localhost.:8080", false}, {"", false},
  };
  for (const auto& [host, allowed] : for_8080)
    EXPECT_EQ(host_allowed(on_8080, host), allowed) << host;
  // On port 80 a name matches with or without ":80".
  const std::pair<std::string_view, bool> for_80[] = {
      {"localhost", true}, {"localhost:80", true},    {"[::1]", true},
      {"[::1]:80", true},  {"localhost:8080", false}, {"evil.test", false},
  };
  for (const auto& [host, allowed] : for_80) EXPECT_EQ(host_allowed(on_80, host), allowed) << host;
}

}  // namespace
}  // namespace zt::cli
