// Tests of how `zt-verify serve` reads a request: where a head ends and when it is
// too long, which heads are refused for ambiguous framing, and bodies by length
// and in chunks, as they arrive in pieces.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "serve/http_body.h"
#include "serve/http_head.h"

namespace zt::cli {
namespace {

using namespace std::string_literals;

// Request line, Host field, the given fields (each ending in \r\n), then the empty line that ends
// the head; the target's %20 and + are there to test query decoding.
std::string head_with(std::string_view fields) {
  return "POST /api/verify?file=a%20b+c HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n" +
         std::string(fields) + "\r\n";
}

TEST(FindHeadEnd, WaitsForTheEmptyLineAndRefusesAtTheLimits) {
  const std::string head = head_with("");
  // The value is the offset just past the empty line; std::nullopt means more bytes are needed.
  EXPECT_EQ(find_head_end(head).value(), head.size());
  EXPECT_EQ(find_head_end(head + "BODY").value(), head.size());
  EXPECT_EQ(find_head_end(head.substr(0, head.size() - 1)).value(), std::nullopt);

  // One byte more than the limit with no line end yet is refused with 414, while exactly the limit
  // still waits.
  const std::string long_line(kMaxRequestLineBytes + 1, 'a');
  EXPECT_EQ(find_head_end(long_line).error().status, 414);  // before its end arrives
  EXPECT_EQ(find_head_end(std::string(kMaxRequestLineBytes, 'a')).value(), std::nullopt);

  std::string many = "GET / HTTP/1.1\r\n";
  // The loop adds kMaxHeaderLines + 1 field lines, one over the limit, which gives 431.
  for (std::size_t i = 0; i <= kMaxHeaderLines; ++i) many += "X: 1\r\n";
  EXPECT_EQ(find_head_end(many).error().status, 431);
  // A single field line that has no line end, already longer than the head block may be.
  const std::string big = "GET / HTTP/1.1\r\nX: " + std::string(kMaxHeaderBlockBytes, 'b');
  EXPECT_EQ(find_head_end(big).error().status, 431);  // one field line without its end
}

TEST(ParseHead, ReadsMethodTargetFieldsAndFraming) {
  // The field name matches in any case, the value's spaces are trimmed ("  12 " becomes "12"), and
  // a "close" token in Connection turns keep_alive off even with keep-alive present.
  const auto head =
      parse_head(head_with("Content-LENGTH:  12 \r\nConnection: keep-alive, close\r\n"));
  ASSERT_TRUE(head.has_value()) << head.error().message;
  EXPECT_EQ(head->method, "POST");
  EXPECT_EQ(head->path, "/api/verify");
  // Both %20 and + decode to a space: "a%20b+c" becomes "a b c"; a key that is not there gives "".
  EXPECT_EQ(head->query_value("file"), "a b c");
  EXPECT_EQ(head->query_value("text"), "");
  EXPECT_EQ(*head->field("content-length"), "12");
  EXPECT_EQ(head->content_length, 12u);
  EXPECT_FALSE(head->keep_alive);
  EXPECT_TRUE(head->has_body());

  // A length past 64 bits saturates to UINT64_MAX.
  const auto huge = parse_head(head_with("Content-Length: 99999999999999999999999\r\n"));
  ASSERT_TRUE(huge.has_value());  // refused with 413 by the body limit, not as malformed
  EXPECT_EQ(huge->content_length, UINT64_MAX);
  // "Chunked" in any case sets chunked.
  EXPECT_TRUE(parse_head(head_with("Transfer-Encoding: Chunked\r\n"))->chunked);
}

TEST(ParseHead, RefusesEveryAmbiguousOrMalformedHead) {
  // Refused: repeated Content-Length even when equal, Content-Length together with chunked,
  // chunked that is not the only coding, control bytes in values, folded lines, bad names, a
  // second Host or Origin, no Host, odd request lines, and a version other than HTTP/1.1 (505 for
  // HTTP/2.0).
  const std::pair<std::string, int> cases[] = {
      {head_with("Content-Length: 5\r\nContent-Length: 6\r\n"), 400},
      {head_with("Content-Length: 5\r\nContent-Length: 5\r\n"), 400},
      {head_with("Content-Length: 5, 5\r\n"), 400},
      {head_with("Content-Length: -1\r\n"), 400},
      {head_with("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"), 400},
      {head_with("Transfer-Encoding: gzip, chunked\r\n"), 400},
      {head_with("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"), 400},
      {head_with("X-Note: a\0b\r\n"s), 400},
      {head_with("X-Note: a\rb\r\n"), 400},
      {head_with("X-Note: a\nb\r\n"), 400},
      {head_with("no colon here\r\n"), 400},
      {head_with("X-Note: a\r\n folded\r\n"), 400},
      {head_with("Bad Name: a\r\n"), 400},
      {head_with("Content-Length : 5\r\n"), 400},
      {head_with("Host: other\r\n"), 400},
      {head_with("Origin: http://a\r\nOrigin: http://b\r\n"), 400},
      {"GET / HTTP/1.1\r\n\r\n", 400},  // no Host
      {"GET  / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET http://a/ HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET /\x01 HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET / HTTP/2.0\r\nHost: a\r\n\r\n", 505},
      {"GET / http/1.1\r\nHost: a\r\n\r\n", 400},
      {"\r\nGET / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
  };
  for (const auto& [text, status] : cases) {
    const auto head = parse_head(text);
    ASSERT_FALSE(head.has_value()) << text;
    EXPECT_EQ(head.error().status, status) << text;
    // Every refusal carries a message as well as a status.
    EXPECT_FALSE(head.error().message.empty());
  }
}

// value() throws if the head does not parse, which fails the test.
RequestHead head_of(std::string_view fields) { return parse_head(head_with(fields)).value(); }

// decoded: |bytes| given to a decoder |piece| bytes at a time; the body and what
// was left over for the next request, or the error status.
std::expected<std::pair<std::string, std::string>, int> decoded(const RequestHead& head,
                                                                std::string_view bytes,
                                                                std::size_t piece,
                                                                std::size_t limit = 64) {
  // limit defaults to 64 body bytes.
  BodyDecoder decoder(head, limit);
  std::size_t at = 0;
  // take returns how many bytes it used; it can use less than a piece, and what it does not use
  // once done is the start of the next request.
  while (!decoder.done() && at < bytes.size()) {
    auto used = decoder.take(bytes.substr(at, piece));
    if (!used) return std::unexpected(used.error().status);
    at += *used;
  }
  // 0 is not an HTTP status: the input ran out before the body ended.
  if (!decoder.done()) return std::unexpected(0);
  return std::pair{decoder.body(), std::string(bytes.substr(at))};
}

using BodyAndRest = std::pair<std::string, std::string>;

TEST(BodyDecoder, TakesLengthAndChunkedBodiesInAnyPiecesAndLeavesTheRest) {
  const RequestHead length = head_of("Content-Length: 5\r\n");
  const RequestHead chunked = head_of("Transfer-Encoding: chunked\r\n");
  // "3;ext=1" has an extension to skip, "A" is hex for the ten digits, and the zero chunk is
  // followed by a trailer field and the empty line.
  const std::string chunks = "3;ext=1\r\nabc\r\nA\r\n0123456789\r\n0\r\nTrailer: x\r\n\r\nNEXT";
  // Pieces of 1, 2, 7 and 1000 bytes split the input at every kind of boundary.
  for (std::size_t piece : {1, 2, 7, 1000}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(decoded(length, "helloNEXT", piece).value(), BodyAndRest("hello", "NEXT"));
    EXPECT_EQ(decoded(chunked, chunks, piece).value(), BodyAndRest("abc0123456789", "NEXT"));
  }
  EXPECT_EQ(decoded(length, "hel", 10).error(), 0);  // waits for the rest
}

TEST(BodyDecoder, RefusesChunksPastTheLimitAndMalformedOnes) {
  const RequestHead chunked = head_of("Transfer-Encoding: chunked\r\n");
  // 0x41 is 65 bytes, over the 64 limit; 0x20 + 0x21 is also 65, refused at the second size line;
  // twenty hex digits overflow 64 bits.
  const std::pair<std::string, int> cases[] = {
      {"41\r\n", 413},  // one chunk past 64 bytes, refused before its data
      {"20\r\n" + std::string(32, 'a') + "\r\n21\r\n", 413},
      {"FFFFFFFFFFFFFFFFFFFF\r\n", 400},
      {"x\r\n", 400},
      {"\r\n", 400},
      {"3\nabc\r\n", 400},     // bare LF
      {"3\r\nabcd\r\n", 400},  // longer than its size
      {"3\r\rabc\r\n", 400},
  };
  for (const auto& [bytes, status] : cases) {
    EXPECT_EQ(decoded(chunked, bytes, 1000).error(), status) << bytes;
  }
  // 2000 digits with no line end: the size line is refused once too long.
  EXPECT_EQ(decoded(chunked, std::string(2000, '1'), 1000).error(), 400);  // endless size line
}

TEST(InflateGzip, StopsAtTheLimit) {
  // gzip of 100 zero bytes.
  const unsigned char gzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x02, 0x03, 0x63, 0x60, 0xa0, 0x3d, 0x00, 0x00,
                                0xca, 0xc6, 0x88, 0x99, 0x64, 0x00, 0x00, 0x00};
  // The array's bytes viewed as chars, without the copy a std::string would make.
  const std::string_view bytes(reinterpret_cast<const char*>(gzip), sizeof gzip);
  // A limit equal to the inflated size is accepted; one byte less gives 413.
  EXPECT_EQ(inflate_gzip(bytes, 100).value(), std::string(100, '\0'));
  EXPECT_EQ(inflate_gzip(bytes, 99).error().status, 413);
  EXPECT_EQ(inflate_gzip("not gzip", 100).error().status, 400);
}

}  // namespace
}  // namespace zt::cli
