#include "slam/helper/Base64Text.h"

#include <random>
#include <string>

#include <QByteArray>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// What the live servers decoded with before: the fast decoder must agree with it on every
// text, taking and refusing the same ones and giving the same bytes.
std::optional<QByteArray> qtDecode(const QByteArray& text) {
  auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *std::move(decoded);
}

void expectSameAsQt(const QByteArray& text) {
  const std::optional<QByteArray> expected = qtDecode(text);
  const std::optional<QByteArray> decoded = decodeBase64Text(text);
  ASSERT_EQ(decoded.has_value(), expected.has_value()) << '"' << text.toStdString() << '"';
  if (expected) {
    EXPECT_EQ(*decoded, *expected) << '"' << text.toStdString() << '"';
  }
}

TEST(Base64TextTest, takesAndRefusesWhatQtDoes) {
  const char* texts[] = {
      "",
      "Q",
      "QQ",
      "QUI",
      "QUJD",
      "QUJDRA",
      "QUJDRA==",
      "QUJDRA=",
      "QUJDREU=",
      "QUJDREU",
      "QQ==",
      "QUI=",
      "Q===",
      "====",
      "=",
      "==",
      "QQ=",
      "QQ=Q",
      "Q=Q=",
      "QUJD====",
      "QU=D",
      "=QUJ",
      "QUJDRA===",
      "QUJD\n",
      "QU JD",
      "QUJD-_",
      "QUJD+/",
      "+/+/",
      "//8=",
      "AP8A",
      "QUJDRE\x80",
      "QUJ\x00",
      "QUJD\xff\xff==",
      "QUJDREVG",
      "QUJDREVGRw",
      "QUJDREVGRw==",
      // The last quad's unused bits set: Qt drops them rather than refusing the text.
      "QR==",
      "QUJ=",
      "QUJDRB==",
  };
  for (const char* text : texts) expectSameAsQt(QByteArray(text));
  expectSameAsQt(QByteArray("QUJ\0", 4));
  expectSameAsQt(QByteArray("\0\0\0\0", 4));
}

TEST(Base64TextTest, roundTripsEveryLengthAndByte) {
  std::mt19937 engine(7);
  for (int length = 0; length < 200; ++length) {
    QByteArray bytes(length, Qt::Uninitialized);
    for (char& byte : bytes) byte = char(engine());
    expectSameAsQt(bytes.toBase64());
    expectSameAsQt(bytes.toBase64(QByteArray::OmitTrailingEquals));
  }
  QByteArray all;
  for (int c = 0; c < 256; ++c) all += char(c);
  expectSameAsQt(all.toBase64());
}

TEST(Base64TextTest, refusesAnyOneCharacterOutsideTheAlphabetWhereverItIs) {
  const QByteArray good = QByteArray(300, '\x5a').toBase64();
  std::mt19937 engine(11);
  for (int trial = 0; trial < 300; ++trial) {
    QByteArray text = good;
    const qsizetype at = qsizetype(engine() % quint32(text.size()));
    text[at] = char(engine());
    expectSameAsQt(text);
  }
}

// Every byte value at the first, last and middle characters of the wide steps and of the
// scalar tail: a character above 127 must not pass for the ASCII one its low bits name.
TEST(Base64TextTest, judgesEveryByteAtEveryEdgeOfTheDecodingStepsAsQtDoes) {
  const QByteArray good = QByteArray(99, '\x5a').toBase64();  // 132 characters
  for (const qsizetype at : {0, 1, 31, 32, 47, 63, 64, 95, 127, 128, 131}) {
    for (int c = 0; c < 256; ++c) {
      QByteArray text = good;
      text[at] = char(c);
      expectSameAsQt(text);
    }
  }
}

}  // namespace
}  // namespace veyrun
