/*
 * Checks that an answer from the other end becomes a parsed SDP message, or an error value with a
 * fixed text. The description helper wraps a type and an SDP in JSON, and the refused rows each
 * break one layer: the JSON, its fields, the SDP text or its media. A counter on GLib's log also
 * makes sure that refusing does not work by passing bad arguments to the library.
 */
#include "app/module/server/AnswerDescription.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace streamhop {
namespace {

constexpr const char* oneMedia =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 127.0.0.1\r\n"
    "a=mid:0\r\na=sctp-port:5000\r\n";

// Counts GLib's criticals, each a library refusing a call it should not have been given.
class CriticalCount {
 public:
  // GLib keeps the address of this object until the destructor restores the default handler, which
  // is why copying is deleted.
  CriticalCount() { g_log_set_default_handler(&CriticalCount::handle, this); }
  ~CriticalCount() { g_log_set_default_handler(g_log_default_handler, nullptr); }
  CriticalCount(const CriticalCount&) = delete;
  CriticalCount& operator=(const CriticalCount&) = delete;
  [[nodiscard]] int count() const { return criticals; }

 private:
  static void handle(const gchar* domain, GLogLevelFlags level, const gchar* message,
                     gpointer self) {
    // The level is a set of bits that can carry flags besides the severity, so it is masked and
    // not compared.
    if (level & G_LOG_LEVEL_CRITICAL) ++static_cast<CriticalCount*>(self)->criticals;
    g_log_default_handler(domain, level, message, nullptr);
  }
  int criticals = 0;
};

// Taking QJsonValue lets a row put a wrong type in a field, such as an object for the SDP.
QString description(const QJsonValue& type, const QJsonValue& sdp) {
  return QString::fromUtf8(
      QJsonDocument(QJsonObject{{"type", type}, {"sdp", sdp}}).toJson(QJsonDocument::Compact));
}

TEST(AnswerDescriptionTest, AnAnswerWithMediaGivesItsMessage) {
  const auto message = parseAnswerDescription(description("answer", oneMedia));
  ASSERT_TRUE(message) << message.error().message.toStdString();
  ASSERT_EQ(gst_sdp_message_medias_len(message->get()), 1u);
  EXPECT_STREQ(gst_sdp_media_get_media(gst_sdp_message_get_media(message->get(), 0)),
               "application");
}

struct RefusedCase {
  const char* name;
  QString text;
  const char* error;
};

class RefusedAnswerTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAnswerTest, IsAnErrorValue) {
  // Has to exist before the parse, or criticals raised during it would go uncounted.
  const CriticalCount criticals;
  const auto message = parseAnswerDescription(GetParam().text);
  ASSERT_FALSE(message);
  EXPECT_EQ(message.error().message, GetParam().error);
  EXPECT_EQ(criticals.count(), 0);
}

// OfferType reuses the valid SDP, so its type alone causes the refusal. SdpFromNul looks empty to
// a C string function although the text is not.
INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedAnswerTest,
    ::testing::Values(
        RefusedCase{"NotJson", "v=0", "the answer is not a session description"},
        RefusedCase{"Array", "[]", "the answer is not a session description"},
        RefusedCase{"OfferType", description("offer", oneMedia),
                    "the answer is not a session description"},
        RefusedCase{"SdpNotText", description("answer", QJsonObject{}),
                    "the answer is not a session description"},
        RefusedCase{"SdpEmpty", description("answer", ""), "the answer's SDP does not parse"},
        RefusedCase{"SdpFromNul", description("answer", QString(QChar(0)) + "v=0"),
                    "the answer's SDP does not parse"},
        RefusedCase{"Garbage", description("answer", "v=garbage"), "the answer's SDP has no media"},
        RefusedCase{"NoMedia", description("answer", "v=0\r\ns=-\r\nt=0 0\r\n"),
                    "the answer's SDP has no media"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace streamhop
