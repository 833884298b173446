/*
 * Drives the reader that cuts "$...*hh" sentences out of a text stream and offers the valid ones
 * to a list of decoders. Text enters through onReceivedData, which buffers an unfinished end,
 * checks the checksum, splits the sentence into a command and asks the decoders in order until one
 * returns a record. A scripted decoder keeps the commands it was offered, so tests compare that
 * list, the remaining buffer and the debug traces. Tests that read traces need the reader's debug
 * category switched on through filter rules, which hold for the whole process and are reset
 * afterwards.
 */
#include "slam/service/BaseRtkManager.h"

#include <stdexcept>

#include <QFile>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "utils/LogCapture.h"
#include "utils/SentenceChecksum.h"

namespace veyrun {
namespace {

const QString readerCategory = QStringLiteral("veyrun.slam.ble.reader");

// A record carrying the command it was made from.
struct SeenInfo final : BaseInfo {
  // The parameter hides the member of the same name, so the move takes from the parameter and
  // fills the member.
  explicit SeenInfo(Command command) : command(std::move(command)) {}
  Command command;
};

// Records every command offered; answers with a record, nothing, an error or a throw.
class ScriptedDecoder final : public Decoder {
 public:
  enum class Answer { record, nothing, error, exception };
  explicit ScriptedDecoder(Answer answer) : answer(answer) {}

  // Records the command before it answers, so a call that ends in an error or a throw is counted
  // too.
  Outcome decode(const Command& command) const override {
    offered.push_back(command);
    switch (answer) {
      case Answer::record:
        return std::make_shared<SeenInfo>(command);
      case Answer::nothing:
        return nullptr;
      case Answer::error:
        return failure(DecodeErrorCode::malformed, QStringLiteral("bad field"));
      case Answer::exception:
        throw std::runtime_error("decoder blew up");
    }
    return nullptr;
  }

  // Mutable because decode() is const, yet each call has to leave its command here.
  mutable std::vector<Command> offered;

 private:
  Answer answer;
};

// "$" + body + "*" + its checksum.
QString sentence(const QString& body, bool upperDigits = false) {
  const QString digits = xorChecksum(body);
  return "$" + body + "*" + (upperDigits ? digits.toUpper() : digits);
}

class BaseRtkManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLoggingCategory::setFilterRules(QStringLiteral("veyrun.slam.ble.reader.debug=true"));
    // Added after the reader was built, so the tests rely on the reader seeing decoders that join
    // its list later.
    decoders.add(recorder);
  }
  void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

  // Answers nothing, so a sentence passes through it without yielding a record and tests look at
  // what was offered instead.
  std::shared_ptr<ScriptedDecoder> recorder =
      std::make_shared<ScriptedDecoder>(ScriptedDecoder::Answer::nothing);
  // Declared before the reader that is built on it, so it is constructed first and destroyed last.
  DecodeManager decoders;
  BaseRtkManager reader{decoders};
};

TEST_F(BaseRtkManagerTest, everyValidSentenceIsOfferedInOrderWithDigitsOfEitherCase) {
  (void)reader.onReceivedData(sentence("OV,APN,0,12345,,") + sentence("OV,APNGET", true) + "\r\n" +
                              sentence("OV,SPPK,ACK"));
  // Empty fields at the end are kept: "0,12345,," gives four entries. A sentence with no field
  // after its name has no body at all, which differs from an empty list.
  const std::vector<Command> expected{
      {.name = "APN", .body = QStringList{"0", "12345", "", ""}},
      {.name = "APNGET", .body = std::nullopt},
      {.name = "SPPK", .body = QStringList{"ACK"}},
  };
  EXPECT_EQ(recorder->offered, expected);
  EXPECT_EQ(reader.buffer().toString(), "");
}

TEST_F(BaseRtkManagerTest, aSentenceSplitOverTwoTextsIsOfferedOnceTheSecondArrives) {
  const QString whole = sentence("OV,ECODE,19436.4,64");
  // The cut falls before the "*", so the first text holds no checksum and has to stay in the
  // buffer unchanged.
  const qsizetype star = whole.indexOf('*');
  (void)reader.onReceivedData(whole.left(star));
  EXPECT_TRUE(recorder->offered.empty());
  EXPECT_EQ(reader.buffer().toString(), whole.left(star));
  (void)reader.onReceivedData(whole.mid(star));
  ASSERT_EQ(recorder->offered.size(), 1u);
  EXPECT_EQ(recorder->offered[0].name, "ECODE");
  // Nothing is offered twice.
  (void)reader.onReceivedData(QStringLiteral("\r\n"));
  EXPECT_EQ(recorder->offered.size(), 1u);
}

TEST_F(BaseRtkManagerTest, aWrongChecksumIsDroppedSilentlyAndTheNextSentenceStillCounts) {
  const test::LogCapture console(readerCategory);
  QString broken = sentence("OV,COPS,0,22201");
  // Swaps the last digit for one that surely differs: "0" becomes "1" and any other digit becomes
  // "0".
  broken[broken.size() - 1] = broken.back() == '0' ? '1' : '0';
  (void)reader.onReceivedData(broken + sentence("OV,VER,,172"));
  ASSERT_EQ(recorder->offered.size(), 1u);
  EXPECT_EQ(recorder->offered[0].name, "VER");
  // One trace, for the valid sentence that no decoder took.
  EXPECT_EQ(console.lines(), QStringList{"tryDecode:null"});
}

TEST_F(BaseRtkManagerTest, textBeforeTheFirstSentenceWaitsAndIsThenDiscarded) {
  (void)reader.onReceivedData(QStringLiteral("discover services..."));
  // Text without a sentence is kept, because its end could be the beginning of one.
  EXPECT_EQ(reader.buffer().toString(), "discover services...");
  (void)reader.onReceivedData(QStringLiteral("noise") + sentence("OV,APNGET") + "tail");
  ASSERT_EQ(recorder->offered.size(), 1u);
  EXPECT_EQ(recorder->offered[0], (Command{.name = "APNGET", .body = std::nullopt}));
  // Everything up to the end of the sentence is gone, including the earlier text and "noise"; only
  // what follows it is kept.
  EXPECT_EQ(reader.buffer().toString(), "tail");
}

TEST_F(BaseRtkManagerTest, charactersAbove255WeighOnlyTheirLowEightBits) {
  // "OV," XORs to 0x35; U+0141 adds 0x41 like "A".
  (void)reader.onReceivedData(QStringLiteral("$OV,\u0141*74"));
  ASSERT_EQ(recorder->offered.size(), 1u);
  EXPECT_EQ(recorder->offered[0].name, QStringLiteral("\u0141"));
}

// Feeds one stream in pieces of every size from a single character upwards and expects the same
// commands and the same leftover as from the stream in one piece. This covers cuts inside "$OV,",
// inside a body and between the two checksum digits.
TEST(BaseRtkManagerChunkTest, everyCutOfTheStreamOffersTheSameSentences) {
  QString broken = sentence("OV,COPS,0,22201");
  broken.back() = broken.back() == '0' ? '1' : '0';
  // Noise with a "*" field that is no checksum, a "$O" that is no start, a wrong checksum,
  // text after a checksum and two sentences back to back. (Text after a checksum that holds a
  // "*" would join the command of a sentence seen whole, not of one cut at its checksum.)
  const QString stream = "boot *zz $O$x" + sentence("OV,VER,,172") + "tail,zz" + broken +
                         sentence("OV,APNGET") + sentence("OV,ECODE,1,2") + "$OV,half";
  // Builds a new decoder list, recorder and reader for each size, so no buffered text carries over
  // from one run to the next.
  const auto offeredFor = [&](qsizetype chunk) {
    DecodeManager decoders;
    const auto recorder = std::make_shared<ScriptedDecoder>(ScriptedDecoder::Answer::nothing);
    decoders.add(recorder);
    BaseRtkManager reader(decoders);
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
      (void)reader.onReceivedData(QStringView(stream).sliced(at, qMin(chunk, stream.size() - at)));
    }
    return std::pair(recorder->offered, reader.buffer().toString());
  };
  const auto whole = offeredFor(stream.size());
  // VER, APNGET and the complete ECODE sentence. Pinning the count here keeps the comparisons
  // below from passing on equally empty results.
  ASSERT_EQ(whole.first.size(), 3u);
  EXPECT_EQ(whole.second, "$OV,half");
  for (qsizetype chunk = 1; chunk < stream.size(); ++chunk) {
    EXPECT_EQ(offeredFor(chunk), whole) << "chunks of " << chunk;
  }
}

TEST_F(BaseRtkManagerTest, aStreamWithoutSentencesKeepsOnlyTheNewestText) {
  const QString chunk(4096, QLatin1Char('x'));
  // 50 chunks of 4096 characters make 204800, more than the limit, so the buffer has to drop text
  // and ends exactly at the limit.
  for (int i = 0; i < 50; ++i) (void)reader.onReceivedData(chunk);
  EXPECT_EQ(reader.buffer().size(), BaseRtkManager::bufferLimit);
  // A sentence that never ends is bounded as well.
  (void)reader.onReceivedData(QStringLiteral("$OV,ECODE,"));
  for (int i = 0; i < 50; ++i) (void)reader.onReceivedData(chunk);
  // Only an upper bound here, as the size depends on how much is dropped once the open sentence
  // outgrows the limit.
  EXPECT_LE(reader.buffer().size(), BaseRtkManager::bufferLimit);
  // The reader still works once a real sentence arrives.
  (void)reader.onReceivedData(sentence("OV,APNGET"));
  // The abandoned ECODE start must not swallow the new sentence: a single command arrives and its
  // name is APNGET.
  ASSERT_EQ(recorder->offered.size(), 1u);
  EXPECT_EQ(recorder->offered[0].name, "APNGET");
}

// The list is asked in the order of add(). A null answer passes the command on to the next
// decoder, and a record ends the search.
TEST(BaseRtkManagerDecoderTest, theFirstRecordWinsAndLaterDecodersAreNotAsked) {
  DecodeManager decoders;
  const auto skipping = std::make_shared<ScriptedDecoder>(ScriptedDecoder::Answer::nothing);
  const auto taking = std::make_shared<ScriptedDecoder>(ScriptedDecoder::Answer::record);
  const auto after = std::make_shared<ScriptedDecoder>(ScriptedDecoder::Answer::record);
  decoders.add(skipping);
  decoders.add(taking);
  decoders.add(after);
  BaseRtkManager reader(decoders);
  const auto records = reader.onReceivedData(sentence("OV,COPS,0,22201"));
  ASSERT_EQ(records.size(), 1u);
  // The record comes back as a pointer to its base type, so the cast is needed to reach the
  // command it carries.
  const auto* seen = dynamic_cast<const SeenInfo*>(records[0].get());
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->command.name, "COPS");
  EXPECT_EQ(skipping->offered.size(), 1u);
  EXPECT_TRUE(after->offered.empty());
}

// A returned error and a thrown exception end alike: one trace with the sentence name and the
// reason, then the trace for a sentence nobody took. The exception does not leave onReceivedData.
TEST(BaseRtkManagerDecoderTest, aFailingDecoderIsTracedWithTheSentenceName) {
  QLoggingCategory::setFilterRules(QStringLiteral("veyrun.slam.ble.reader.debug=true"));
  struct Row {
    ScriptedDecoder::Answer answer;
    const char* error;
  };
  for (const Row row : {Row{ScriptedDecoder::Answer::error, "bad field"},
                        Row{ScriptedDecoder::Answer::exception, "decoder blew up"}}) {
    DecodeManager decoders;
    decoders.add(std::make_shared<ScriptedDecoder>(row.answer));
    BaseRtkManager reader(decoders);
    // Created anew for each row, so the expected lines hold the traces of that row alone.
    const test::LogCapture console(readerCategory);
    const auto records = reader.onReceivedData(sentence("OV,APN,0"));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(console.lines(),
              (QStringList{QStringLiteral("unsupported info type:APN,err:") + row.error,
                           "tryDecode:null"}))
        << row.error;
  }
  QLoggingCategory::setFilterRules(QString());
}

TEST(BaseRtkManagerDecoderTest, theAppsEmptyListEndsEverySentenceInTheNullTrace) {
  QLoggingCategory::setFilterRules(QStringLiteral("veyrun.slam.ble.reader.debug=true"));
  BaseRtkManager reader;  // the process's decoder list, empty in the app
  const test::LogCapture console(readerCategory);
  // Two sentences in one text give two traces, one for each sentence and not one for each call.
  EXPECT_TRUE(reader.onReceivedData(sentence("OV,APNGET") + sentence("OV,VER,,1")).empty());
  EXPECT_EQ(console.lines(), (QStringList{"tryDecode:null", "tryDecode:null"}));
  QLoggingCategory::setFilterRules(QString());
}

// decodeCommand looks only at the shape of a sentence. Several rows end in "*00", which is not
// their checksum, and still decode, so checking it has to happen before this call.
TEST(BaseRtkManagerCommandTest, sentencesDecodeToNameAndBody) {
  struct Row {
    const char* sentence;
    Command expected;
  };
  // The last "*" ends the body, so "x*y,z*00" keeps "x*y" as a field. A sentence without a comma
  // gets an empty name.
  const Row rows[] = {
      {"$OV,APNGET*3c", {.name = "APNGET", .body = std::nullopt}},
      {"$OV,SPPK,ACK*00", {.name = "SPPK", .body = QStringList{"ACK"}}},
      {"$OV,APN,0,,*00", {.name = "APN", .body = QStringList{"0", "", ""}}},
      {"$OV,A,x*y,z*00", {.name = "A", .body = QStringList{"x*y", "z"}}},
      {"$OV*00", {.name = "", .body = std::nullopt}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BaseRtkManager::decodeCommand(QString::fromUtf8(row.sentence)), row.expected)
        << row.sentence;
  }
}

// The checksums Debian's Python computed for the fixture sentences, from the CTest step
// that runs before this test.
TEST(BaseRtkManagerChecksumTest, checksumsAgreeWithAnIndependentComputation) {
  QFile computed(QString::fromUtf8(VEYRUN_BLE_PYTHON_CHECKSUMS));
  ASSERT_TRUE(computed.open(QIODevice::ReadOnly))
      << "run the ble_sentence_checksums_python step first: " << VEYRUN_BLE_PYTHON_CHECKSUMS;
  DecodeManager decoders;
  const auto recorder = std::make_shared<ScriptedDecoder>(ScriptedDecoder::Answer::nothing);
  decoders.add(recorder);
  BaseRtkManager reader(decoders);
  int rows = 0;
  int ovRows = 0;
  for (const QByteArray& line : computed.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> parts = line.split('\t');
    ASSERT_EQ(parts.size(), 2) << line.constData();
    // Latin-1 turns each byte into one character of the same value, so the XOR over characters
    // equals the XOR over the file's bytes.
    const QString body = QString::fromLatin1(parts[0]);
    const QString python = QString::fromLatin1(parts[1]);
    EXPECT_EQ(xorChecksum(body), python) << line.constData();
    // Odd rows use upper case digits, so the check meets both forms across the file.
    const QString framed = "$" + body + "*" + (rows % 2 ? python.toUpper() : python);
    EXPECT_TRUE(hasValidChecksum(framed)) << line.constData();
    ++rows;
    // The reader offers every maker sentence, framed with Python's digits.
    if (body.startsWith("OV,")) {
      (void)reader.onReceivedData(framed);
      ++ovRows;
      // Comparing after every sentence shows that each is offered exactly once and names the line
      // at which that stops being true.
      ASSERT_EQ(recorder->offered.size(), std::size_t(ovRows)) << line.constData();
      EXPECT_EQ(recorder->offered.back().name, body.section(',', 1, 1));
    }
  }
  // An empty file would skip the whole loop, so at least one row is demanded.
  EXPECT_GT(rows, 0);
}

}  // namespace
}  // namespace veyrun
