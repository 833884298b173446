/*
 * Feeds hand-written multistatus bodies to MultistatusParser::parse and checks the entries or the
 * error that come back. The multistatus helper wraps response elements in a root that already
 * holds the listed folder "/f/", and nestedIn builds on it to make bodies of a chosen depth.
 * Unusable names cost only their own entry, while bad structure, excess depth or a missing file
 * date fails the whole listing.
 */
#include "common/webdav/MultistatusParser.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// The folder's own entry comes first and is not expected among the results, so a test counts just
// the responses it passes in. That entry carries no date, and listings still parse with it.
QByteArray multistatus(const QByteArray& responses) {
  return R"(<?xml version="1.0" encoding="utf-8"?>)"
         R"(<D:multistatus xmlns:D="DAV:" xmlns:ns0="DAV:">)"
         R"(<D:response xmlns:lp1="DAV:"><D:href>/f/</D:href><D:propstat><D:prop>)"
         R"(<lp1:resourcetype><D:collection/></lp1:resourcetype></D:prop>)"
         R"(<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>)" +
         responses + "</D:multistatus>";
}

// Apache's form: "lp1:" and "g0:" prefixes and a second propstat with 404.
const QByteArray apacheFile =
    R"(<D:response xmlns:lp1="DAV:" xmlns:g0="DAV:"><D:href>/f/%e9%a1%b9%20a.txt</D:href>)"
    R"(<D:propstat><D:prop><lp1:resourcetype/><lp1:getcontentlength>3</lp1:getcontentlength>)"
    R"(<lp1:getlastmodified>Tue, 15 Dec 2026 06:36:25 GMT</lp1:getlastmodified>)"
    R"(<D:getcontenttype>text/plain</D:getcontenttype></D:prop>)"
    R"(<D:status>HTTP/1.1 200 OK</D:status></D:propstat><D:propstat><D:prop>)"
    R"(<g0:displayname/><g0:getcontentlength>999</g0:getcontentlength></D:prop>)"
    R"(<D:status>HTTP/1.1 404 Not Found</D:status></D:propstat></D:response>)";

TEST(MultistatusParserTest, readsEntriesByNamespaceAndOnlyTheOkBlock) {
  auto entries = MultistatusParser::parse(multistatus(apacheFile), "/f/");
  ASSERT_TRUE(entries) << entries.error().detail.toStdString();
  // The body holds two responses; the one for "/f/" itself is left out.
  ASSERT_EQ(entries->size(), 1u);
  const FileInfo& file = entries->front();
  // The href is percent-decoded as UTF-8: %e9%a1%b9 becomes one character and %20 a space.
  EXPECT_EQ(file.path, QString::fromUtf8("/f/项 a.txt"));
  // Both lp1 and g0 are bound to "DAV:", so the prefix can't tell the two lengths apart. The 999
  // is ignored because its propstat has status 404.
  EXPECT_EQ(file.size, "3");
  EXPECT_EQ(file.contentType, "text/plain");
  EXPECT_EQ(file.modificationTime, "2026-12-15 06:36:25.000");
  EXPECT_EQ(file.creationTime, QDateTime(QDate(2026, 12, 15), QTime(6, 36, 25), Qt::UTC));
}

TEST(MultistatusParserTest, impossibleNamesAreDropped) {
  QByteArray responses;
  // Names are judged after decoding: %2F turns into a slash inside a name, and %c2%85 into the
  // control character U+0085. The raw \xc2\x85 row sends that same character unescaped. Only
  // "/f/ok" is usable.
  for (const char* href : {"/f/./", "/f/../", "/f/a%2Fb", "/f/bad%0aname", "/f/next%c2%85line",
                           "/f/del%7f", "/f/c1%c2%9f", "/f/line%e2%80%a8sep", "/f/para%e2%80%a9sep",
                           "/f/raw\xc2\x85next", "/f/ok"}) {
    // Each response has a valid date and a 200 status, which leaves the name as the sole reason to
    // drop it.
    responses += QByteArray(R"(<D:response><D:href>)") + href +
                 R"(</D:href><D:propstat><D:prop><D:getlastmodified>Tue, 15 Dec 2026 06:36:25 GMT)"
                 R"(</D:getlastmodified></D:prop><D:status>HTTP/1.1 200 OK</D:status>)"
                 R"(</D:propstat></D:response>)";
  }
  auto entries = MultistatusParser::parse(multistatus(responses), "/f/");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().name(), "ok");
}

// Nested elements: "<q>" inside a property or an href, as deep as asked.
QByteArray nestedIn(const char* element, int levels) {
  const QByteArray open = QByteArray("<D:") + element + ">";
  const QByteArray close = QByteArray("</D:") + element + ">";
  // Two levels give "<q><q>x</q></q>", so the text sits at the innermost element.
  const QByteArray inner =
      QByteArray("<q>").repeated(levels) + "x" + QByteArray("</q>").repeated(levels);
  const QByteArray date = "<D:getlastmodified>Tue, 15 Dec 2026 06:36:25 GMT</D:getlastmodified>";
  // For an href the nested text takes the place of the path; for another element the path stays
  // "/f/a" and the nesting goes beside the date in prop.
  if (QByteArray(element) == "href") {
    return multistatus("<D:response>" + open + inner + close + "<D:propstat><D:prop>" + date +
                       "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>");
  }
  return multistatus("<D:response><D:href>/f/a</D:href><D:propstat><D:prop>" + date + open + inner +
                     close +
                     "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>");
}

// 100,000 nested elements (about 700 KB) in a property or an href: Qt's recursive text reader
// ran out of stack on them. A listing that deep is refused as unreadable.
TEST(MultistatusParserTest, aDeeplyNestedAnswerIsRefused) {
  for (const char* element : {"displayname", "href"}) {
    const QByteArray body = nestedIn(element, 100000);
    // Guards the generator: each level adds seven bytes, "<q>" and "</q>", so a body that came out
    // shallow would fail here and not pass for the wrong reason.
    EXPECT_GT(body.size(), 400000);
    auto entries = MultistatusParser::parse(body, "/f/");
    ASSERT_FALSE(entries) << element;
    // The error keeps 207, the HTTP Multi-Status code, beside the parse kind.
    EXPECT_EQ(entries.error().code, (DavError{DavErrorKind::parse, 207})) << element;
    EXPECT_TRUE(entries.error().detail.contains(QString::number(MultistatusParser::maxDepth)))
        << entries.error().detail.toStdString();
  }
}

// Up to the bound, nested text in a property is still read, children's text included.
TEST(MultistatusParserTest, nestingUpToTheBoundIsRead) {
  // multistatus, response, propstat, prop and displayname hold the "<q>" levels.
  const int levels = MultistatusParser::maxDepth - 5;
  auto entries = MultistatusParser::parse(nestedIn("displayname", levels), "/f/");
  ASSERT_TRUE(entries) << entries.error().detail.toStdString();
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().name(), "a");
  // One more level puts the innermost element at maxDepth + 1, which pins the bound from both
  // sides.
  EXPECT_FALSE(MultistatusParser::parse(nestedIn("displayname", levels + 1), "/f/"));
}

// The name becomes part of the test's name, so it must be unique among the rows and made of
// letters, digits or underscores.
struct BadBodyCase {
  const char* name;
  QByteArray body;
};

class MultistatusParserBadTest : public ::testing::TestWithParam<BadBodyCase> {};

TEST_P(MultistatusParserBadTest, failsWithAParseError) {
  auto entries = MultistatusParser::parse(GetParam().body, "/f/");
  ASSERT_FALSE(entries);
  // Only the kind is compared, since the rows fail for different reasons.
  EXPECT_EQ(entries.error().code.kind, DavErrorKind::parse);
}

// Several rows are well-formed XML and must fail on content: noDate lacks getlastmodified,
// plainFile describes "/f" without a collection type, and otherRoot has the right namespace but
// the wrong root element. In truncated, 300 bytes cover the whole folder entry, which ends at byte
// 277, and stop inside the next response's start tag, so a complete first entry doesn't save the
// listing.
INSTANTIATE_TEST_SUITE_P(
    Rows, MultistatusParserBadTest,
    ::testing::Values(
        BadBodyCase{"noDate", multistatus(R"(<D:response><D:href>/f/a</D:href><D:propstat>)"
                                          R"(<D:prop><D:getcontentlength>1</D:getcontentlength>)"
                                          R"(</D:prop><D:status>HTTP/1.1 200 OK</D:status>)"
                                          R"(</D:propstat></D:response>)")},
        BadBodyCase{"plainFile",
                    R"(<D:multistatus xmlns:D="DAV:"><D:response><D:href>/f</D:href>)"
                    R"(<D:propstat><D:prop><D:resourcetype/></D:prop><D:status>HTTP/1.1 200 OK)"
                    R"(</D:status></D:propstat></D:response></D:multistatus>)"},
        BadBodyCase{"notXml", "not xml at all"},
        BadBodyCase{"truncated", multistatus(apacheFile).left(300)},
        BadBodyCase{"otherRoot", R"(<html xmlns="DAV:"><body/></html>)"},
        BadBodyCase{"externalEntity",
                    R"(<?xml version="1.0"?><!DOCTYPE m [<!ENTITY x SYSTEM "file:///etc/passwd">]>)"
                    R"(<D:multistatus xmlns:D="DAV:"><D:response><D:href>&x;</D:href>)"
                    R"(</D:response></D:multistatus>)"},
        BadBodyCase{"internalEntity",
                    R"(<?xml version="1.0"?><!DOCTYPE m [<!ENTITY a "aaaaaaaaaa">]>)"
                    R"(<D:multistatus xmlns:D="DAV:"></D:multistatus>)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
