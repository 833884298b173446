/*
 * Feeds raw bytes to the parser and checks which outcome comes back: a request with the byte count
 * it used, a wait for more bytes, or a refusal. The last test builds a request by hand and reads
 * its decoded path and query.
 */
#include "HttpRequestParser.h"

#include <gtest/gtest.h>

namespace veyrun::emulator {
namespace {

TEST(HttpRequestParserTest, readsOneRequestAndReportsWhatItUsed) {
  const QByteArray first =
      "POST /slam/set_state?x=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello";
  const auto outcome = HttpRequestParser::parse(first + "GET / HTTP/1.1\r\n\r\n");
  const auto* parsed = std::get_if<HttpRequestParser::Parsed>(&outcome);
  ASSERT_TRUE(parsed);
  // A second request follows the first, so consumed must stop right after the five-byte body for a
  // caller to find the next one.
  EXPECT_EQ(parsed->consumed, first.size());
  EXPECT_EQ(parsed->request.method, "POST");
  EXPECT_EQ(parsed->request.target, "/slam/set_state?x=1");
  EXPECT_EQ(parsed->request.body, "hello");
  EXPECT_EQ(parsed->request.header("host"), "h");
}

TEST(HttpRequestParserTest, waitsForMoreOrRefusesBadBytes) {
  for (const char* partial :
       {"GET / HTTP/1.1\r\nHost: h\r\n", "POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\nabc"}) {
    EXPECT_TRUE(
        std::holds_alternative<HttpRequestParser::Incomplete>(HttpRequestParser::parse(partial)))
        << partial;
  }
  for (const char* bad : {"GARBAGE\r\n\r\n", "GET / HTTP/1.1\r\nno colon\r\n\r\n",
                          "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
                          "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"}) {
    EXPECT_TRUE(std::holds_alternative<HttpRequestParser::Malformed>(HttpRequestParser::parse(bad)))
        << bad;
  }
}

TEST(HttpRequestTest, queryValuesDecodeLikeAServer) {
  HttpRequest request;
  request.target = "/a%20b?pwd=p%2Bw+x&name=%E7%82%B9&flag";
  EXPECT_EQ(request.path(), "/a b");
  // A bare + becomes a space while %2B stays a plus.
  EXPECT_EQ(request.queryValue("pwd"), "p+w x");
  EXPECT_EQ(request.queryValue("name"), QString::fromUtf8("点"));
  // A key without = has an empty value, unlike an absent key, which has none.
  EXPECT_EQ(request.queryValue("flag"), "");
  EXPECT_FALSE(request.queryValue("none"));
}

}  // namespace
}  // namespace veyrun::emulator
