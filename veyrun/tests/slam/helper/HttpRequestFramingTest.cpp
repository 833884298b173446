/*
 * Feeds raw HTTP/1.1 request bytes to HttpRequestFraming and checks the verdict, the count of
 * finished requests and the stage it stops in. A table of FramingCase rows drives two
 * parameterized tests: one feeds the pieces as listed, the other feeds the same bytes singly, so a
 * row also proves that splitting does not matter. A separate test covers body bytes that are
 * reported through skip() instead of being fed. Each test builds its own framing object with the
 * same small limits, and the expected results in the table depend on those numbers.
 */
#include "slam/helper/HttpRequestFraming.h"

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

using Verdict = HttpRequestFraming::Verdict;
using Stage = HttpRequestFraming::Stage;

// Low limits let short literals reach the edges, and both are inclusive. In "headerAtTheLimit" the
// request line takes 16 bytes, the field name and blank 3, the value 105 and the closing line ends
// 4, which makes 128 and passes; one more byte is HeaderTooLarge. A body of 64 passes and 65 does
// not. Changing either number means recomputing the rows built around it.
constexpr HttpRequestFraming::Limits small{.maxHeaderBytes = 128, .maxBodyBytes = 64};

// Left without the blank line that ends a header, so rows can append fields of their own. It must
// stay above chunkedPost, which copies it during initialization in order of definition.
const QByteArray post = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const QByteArray chunkedPost = post + "Transfer-Encoding: chunked\r\n\r\n";

// Ends the header but adds no body, so a row chooses how much of the body follows. The length is
// signed and 64 bits wide so that -1 and 2147483648 reach the parser as written.
QByteArray withLength(qint64 length) {
  return post + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

struct FramingCase {
  // Also becomes the generated test's name suffix, so it must be unique and use only letters,
  // digits and underscores.
  const char* name;
  std::vector<QByteArray> feeds;  // the connection's bytes, in the pieces they arrive in
  // Expected once all feeds are in, not after each one.
  Verdict verdict;
  qint64 completed;
  // Compared only when the verdict is Pass; in the other rows the value has no effect.
  Stage stage;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FramingCase. It makes failures show the row's name instead of a dump of the struct.
void PrintTo(const FramingCase& row, std::ostream* out) {
  *out << row.name;
}

class HttpRequestFramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(HttpRequestFramingTest, followsTheRequestsAndJudgesTheirSizes) {
  HttpRequestFraming framing(small);
  for (const QByteArray& bytes : GetParam().feeds) framing.feed(bytes);
  EXPECT_EQ(framing.verdict(), GetParam().verdict);
  EXPECT_EQ(framing.completedRequests(), GetParam().completed);
  // After a rejection the stage is left open, so only passing rows pin it down.
  if (GetParam().verdict == Verdict::Pass) {
    EXPECT_EQ(framing.stage(), GetParam().stage);
  }
}

// Where a packet ends must never change what is seen.
TEST_P(HttpRequestFramingTest, judgesTheSameByteByByte) {
  HttpRequestFraming framing(small);
  for (const QByteArray& bytes : GetParam().feeds) {
    // The view points at the loop variable and is valid for this one call, so feed() has to copy
    // whatever it needs later.
    for (const char c : bytes) framing.feed(QByteArrayView(&c, 1));
  }
  EXPECT_EQ(framing.verdict(), GetParam().verdict);
  EXPECT_EQ(framing.completedRequests(), GetParam().completed);
}

// At 210 bytes this exceeds the 128-byte header limit by itself. Since no blank line follows it,
// the rows using it require rejection before the header or trailer section ends.
const QByteArray longField = "X-Fill: " + QByteArray(200, 'a') + "\r\n";

// Chunk sizes are hexadecimal, so "41" announces 65 bytes and is refused before any data arrives.
// Chunk framing counts towards the body limit: eleven one-byte chunks of 6 bytes each make 66,
// over 64, though they carry just 11 bytes of data. Empty lines ahead of a request are skipped but
// still use up the header limit, and trailers are held to that limit too, while the stage remains
// Body. Numbers too big for 64 bits are Malformed, not BodyTooLarge. A verdict other than Pass is
// final: a valid request after it is not counted.
INSTANTIATE_TEST_SUITE_P(
    Rows, HttpRequestFramingTest,
    ::testing::Values(
        FramingCase{
            "get", {"GET / HTTP/1.1\r\nHost: a\r\n\r\n"}, Verdict::Pass, 1, Stage::BetweenRequests},
        FramingCase{"bareLineFeeds",
                    {"GET / HTTP/1.1\nHost: a\n\n"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"emptyLinesBeforeTheRequest",
                    {"\r\n\r\nGET / HTTP/1.1\r\n\r\n"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"headerEndSplit",
                    {"GET / HTTP/1.1\r\n\r", "\n"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"partialHeader", {"GET / HTTP/1.1\r\nHo"}, Verdict::Pass, 0, Stage::Header},
        FramingCase{"bodyPending", {withLength(5) + "ab"}, Verdict::Pass, 0, Stage::Body},
        FramingCase{
            "bodyInPieces", {withLength(5), "ab", "cde"}, Verdict::Pass, 1, Stage::BetweenRequests},
        FramingCase{"pipelined",
                    {withLength(3) + "abc" + withLength(2) + "de"},
                    Verdict::Pass,
                    2,
                    Stage::BetweenRequests},
        FramingCase{"bodyAtTheLimit",
                    {withLength(64) + QByteArray(64, 'x')},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"bodyOverTheLimit", {withLength(65)}, Verdict::BodyTooLarge, 0, Stage::Header},
        FramingCase{
            "twoGibibytes", {withLength(2147483648)}, Verdict::BodyTooLarge, 0, Stage::Header},
        FramingCase{"lengthCaseAndBlanks",
                    {post + "content-LENGTH:   3  \r\n\r\nabc"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"repeatedEqualLength",
                    {post + "Content-Length: 2, 2\r\n\r\nab"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"conflictingLengths",
                    {post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n"},
                    Verdict::Malformed,
                    0,
                    Stage::Header},
        FramingCase{"lengthOverflow",
                    {post + "Content-Length: 99999999999999999999\r\n\r\n"},
                    Verdict::Malformed,
                    0,
                    Stage::Header},
        FramingCase{"negativeLength", {withLength(-1)}, Verdict::Malformed, 0, Stage::Header},
        FramingCase{"lengthNotANumber",
                    {post + "Content-Length: 1e3\r\n\r\n"},
                    Verdict::Malformed,
                    0,
                    Stage::Header},
        FramingCase{"lengthAndChunked",
                    {post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"},
                    Verdict::Malformed,
                    0,
                    Stage::Header},
        FramingCase{"codingNotEndingChunked",
                    {post + "Transfer-Encoding: gzip\r\n\r\n"},
                    Verdict::Malformed,
                    0,
                    Stage::Header},
        FramingCase{"foldedLineIsNoField",
                    {post + "X-A: b\r\n Content-Length: 9\r\n\r\n"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"chunked",
                    {chunkedPost + "5\r\nhello\r\n0\r\n\r\n"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"chunkedCodingsAndCase",
                    {post + "Transfer-Encoding: gzip, CHUNKED\r\n\r\n3\r\nabc\r\n0\r\n\r\n"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"chunkExtensionsAndTrailers",
                    {chunkedPost + "3;name=v\r\nabc\r\n0\r\nX-Sum: 1\r\n\r\n"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"chunkedThenPipelined",
                    {chunkedPost + "1\r\na\r\n0\r\n\r\n" + withLength(1) + "b"},
                    Verdict::Pass,
                    2,
                    Stage::BetweenRequests},
        FramingCase{"chunkedPending", {chunkedPost + "5\r\nhe"}, Verdict::Pass, 0, Stage::Body},
        FramingCase{
            "chunkOverTheLimit", {chunkedPost + "41\r\n"}, Verdict::BodyTooLarge, 0, Stage::Body},
        FramingCase{"chunkFramingCounts",
                    {chunkedPost + "1\r\na\r\n1\r\na\r\n1\r\na\r\n1\r\na\r\n1\r\na\r\n1\r\na\r\n"
                                   "1\r\na\r\n1\r\na\r\n1\r\na\r\n1\r\na\r\n1\r\na\r\n"},
                    Verdict::BodyTooLarge,
                    0,
                    Stage::Body},
        FramingCase{
            "chunkSizeNotHex", {chunkedPost + "zz\r\n"}, Verdict::Malformed, 0, Stage::Body},
        FramingCase{"chunkSizeOverflow",
                    {chunkedPost + "fffffffffffffffffff\r\n"},
                    Verdict::Malformed,
                    0,
                    Stage::Body},
        FramingCase{"chunkWithoutItsLineEnd",
                    {chunkedPost + "3\r\nabcXY\r\n"},
                    Verdict::Malformed,
                    0,
                    Stage::Body},
        FramingCase{"headerAtTheLimit",
                    {"GET / HTTP/1.1\r\nX: " + QByteArray(105, 'a') + "\r\n\r\n"},
                    Verdict::Pass,
                    1,
                    Stage::BetweenRequests},
        FramingCase{"headerOverTheLimit",
                    {"GET / HTTP/1.1\r\nX: " + QByteArray(106, 'a') + "\r\n\r\n"},
                    Verdict::HeaderTooLarge,
                    0,
                    Stage::Header},
        FramingCase{"headerWithoutEnd",
                    {post, longField, longField},
                    Verdict::HeaderTooLarge,
                    0,
                    Stage::Header},
        FramingCase{
            "onlyEmptyLines", {QByteArray(200, '\n')}, Verdict::HeaderTooLarge, 0, Stage::Header},
        FramingCase{"trailersOverTheLimit",
                    {chunkedPost + "0\r\n", longField},
                    Verdict::HeaderTooLarge,
                    0,
                    Stage::Body},
        FramingCase{"verdictStays",
                    {withLength(65), "GET / HTTP/1.1\r\n\r\n"},
                    Verdict::BodyTooLarge,
                    0,
                    Stage::Header}),
    [](const auto& info) { return std::string(info.param.name); });

// opaqueBytes() tells how many upcoming bytes are plain body data, and skip() advances past them
// without seeing them. Skipped and fed bytes must add up to the same position in the stream.
TEST(HttpRequestFramingSkipTest, bodyBytesCanBeCountedUnread) {
  HttpRequestFraming framing(small);
  framing.feed(withLength(50));
  EXPECT_EQ(framing.opaqueBytes(), 50);
  framing.skip(30);
  EXPECT_EQ(framing.opaqueBytes(), 20);
  // The 20 bytes still owed finish the first request, so the GET behind them in the same feed is
  // read as a second one.
  framing.feed(QByteArray(20, 'x') + "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(framing.completedRequests(), 2);
  EXPECT_EQ(framing.opaqueBytes(), 0);

  HttpRequestFraming chunked(small);
  // The size line "a" is hexadecimal for 10. The line end after the chunk's data is framing and is
  // not part of the opaque count.
  chunked.feed(chunkedPost + "a\r\n");
  EXPECT_EQ(chunked.opaqueBytes(), 10);
  chunked.skip(10);
  EXPECT_EQ(chunked.opaqueBytes(), 0);
  // Skipping the data does not finish the chunk: its line end must still be fed, followed by the
  // zero-size chunk and the empty line that complete the request.
  chunked.feed("\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.verdict(), Verdict::Pass);
  EXPECT_EQ(chunked.completedRequests(), 1);
}

}  // namespace
}  // namespace veyrun
