// The APN database reader on a hand-made document of the awkward cases, on the packaged
// database, and cross-checked against xmllint's XPath selection.
#include "cosa_reading/res/COSAReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSet>

#include "BuildPath.h"

#include "support/TestTimeout.h"
#include "utils/LogCapture.h"

namespace cosa::test {
namespace {

// Returns the whole file of that name from the fixture folder. A file that can't be opened is
// recorded as a failure but doesn't stop the test: the bytes are then empty, and an empty document
// is one that parse refuses, as malformedTextFails shows.
QByteArray fixture(const char* name) {
  QFile file(QString(VEYRUN_COSA_FIXTURES) + "/" + QString::fromLatin1(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

// Parses the case document afresh, so no test sees a reader another one has used. If parsing
// fails, the error's detail is reported and an empty default reader is returned, since there is no
// value to move out of a result that holds an error.
COSAReader cases() {
  auto parsed = COSAReader::parse(fixture("apn_cases.xml"));
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().detail.toStdString());
  return parsed ? std::move(*parsed) : COSAReader();
}

QStringList apnNames(const CosaItem& item) {
  QStringList names;
  for (const APNInfo& apn : item.apnList) names.append(apn.accessPointName);
  return names;
}

TEST(COSAReader, emptyCodesGiveNoneAndUnknownPairsTheSameEmptyList) {
  COSAReader reader = cases();
  EXPECT_EQ(reader.getCosaList("460", ""), nullptr);
  EXPECT_EQ(reader.getCosaList("", "01"), nullptr);
  // Codes that aren't in the table give a list without rows rather than no list. The second call
  // below compares addresses: both answers are the same object.
  const QList<CosaItem>* unknown = reader.getCosaList("001", "01");
  ASSERT_NE(unknown, nullptr);
  EXPECT_TRUE(unknown->isEmpty());
  EXPECT_EQ(reader.getCosaList("001", "01"), unknown);
}

TEST(COSAReader, targetsWithTheSameCodesAreRowsOfOneKeyInDocumentOrder) {
  COSAReader reader = cases();
  // The key puts the mnc first: mcc 460 and mnc 01 make 01_460, while getCosaList takes the mcc as
  // its first argument.
  ASSERT_TRUE(reader.table().contains("01_460"));
  const QList<CosaItem>& rows = reader.table().at("01_460");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].targetId, "twin_a");
  EXPECT_EQ(rows[1].targetId, "twin_b");
  // Addresses are compared: the look-up hands out the table's own list, not a copy of it.
  EXPECT_EQ(reader.getCosaList("460", "01"), &rows);
  const CosaItem& a = rows[0];
  EXPECT_EQ(a.mcc, "460");
  EXPECT_EQ(a.mnc, "01");
  EXPECT_EQ(a.uiName, "Twin A");
  EXPECT_EQ(a.uiOrder, "1");
  EXPECT_EQ(a.imsi, "46001");
  EXPECT_EQ(a.spn, "TWIN");
  // A condition the target lacks leaves its field empty.
  EXPECT_EQ(rows[1].uiOrder, "");
}

TEST(COSAReader, profilesGiveTheirConnectionsToEveryTargetTheyReferTo) {
  COSAReader reader = cases();
  const QList<CosaItem>& rows = reader.table().at("01_460");
  EXPECT_EQ(apnNames(rows[0]), (QStringList{"shared.apn", "lower.apn"}));
  // The second profile's connection has no AccessPointName: the empty text, not none.
  EXPECT_EQ(apnNames(rows[1]), (QStringList{"shared.apn", "lower.apn", ""}));
  const APNInfo& shared = rows[0].apnList[0];
  EXPECT_TRUE(shared.alwaysOn);
  EXPECT_EQ(shared.friendlyName, "Shared");
  EXPECT_EQ(shared.iPType, "IPv4v6");
  EXPECT_EQ(shared.username, "user1");
  EXPECT_EQ(shared.password, "pass1");
  const APNInfo& lower = rows[0].apnList[1];
  EXPECT_FALSE(lower.alwaysOn) << "only \"Enabled\" counts";
  // An optional field that is missing reads as nullopt, in contrast to a missing access point
  // name, which reads as the empty text.
  EXPECT_EQ(lower.friendlyName, std::nullopt);
  EXPECT_EQ(lower.password, std::nullopt);
  // The first AccessPointName child of a connection is the one read.
  EXPECT_EQ(apnNames(reader.table().at("10_222")[0]), QStringList{"first.apn"});
}

TEST(COSAReader, targetsAreReadFromTheirFirstStateOnly) {
  COSAReader reader = cases();
  EXPECT_FALSE(reader.table().contains("20_333"));
  ASSERT_TRUE(reader.table().contains("10_222"));
  const CosaItem& item = reader.table().at("10_222")[0];
  EXPECT_EQ(item.targetId, "two_states");
  // The last condition of a name wins, and names are compared with their case.
  EXPECT_EQ(item.uiName, "First, later");
  EXPECT_EQ(item.mnc, "10");
}

TEST(COSAReader, aTargetWithoutMncIsNoRowAndAConditionWithoutValueReadsNull) {
  COSAReader reader = cases();
  // Each row is searched, as a target that lacks a code has no key to ask for.
  for (const auto& [key, rows] : reader.table()) {
    for (const CosaItem& row : rows) {
      EXPECT_NE(row.targetId, "no_mnc") << key.toStdString();
      EXPECT_NE(row.targetId, "no_mcc") << key.toStdString();
    }
  }
  ASSERT_TRUE(reader.table().contains("02_262"));
  // The text is the four letters null, not an empty string; a condition that is wholly absent
  // leaves the field empty instead.
  EXPECT_EQ(reader.table().at("02_262")[0].uiName, "null");
}

TEST(COSAReader, entitiesOfTheDocumentTypeAreNeverResolved) {
  COSAReader reader = cases();
  const CosaItem& item = reader.table().at("99_999")[0];
  // An escaped ampersand still turns into its character, while the reference to the document's own
  // entity below stays as text.
  EXPECT_EQ(item.uiName, "a&b");
  ASSERT_EQ(item.apnList.size(), 1);
  EXPECT_EQ(item.apnList[0].accessPointName, "&outside;");
}

TEST(COSAReader, textFormsHideThePasswordOnly) {
  COSAReader reader = cases();
  const CosaItem& item = reader.table().at("01_460")[0];
  EXPECT_EQ(item.apnList[0].toString(),
            "APNInfo{accessPointName: shared.apn, alwaysOn: true, friendlyName: Shared, "
            "iPType: IPv4v6, username: user1, password: ***}");
  EXPECT_EQ(item.toString(),
            "CosaItem{mcc: 460, mnc: 01, uiName: Twin A, uiOrder: 1, imsi: 46001, spn: TWIN, "
            "targetId: twin_a, apnList: [APNInfo{accessPointName: shared.apn, alwaysOn: true, "
            "friendlyName: Shared, iPType: IPv4v6, username: user1, password: ***}, "
            "APNInfo{accessPointName: lower.apn, alwaysOn: false, friendlyName: null, "
            "iPType: null, username: null, password: null}]}");
  EXPECT_FALSE(item.toString().contains("pass1"));
}

TEST(COSAReader, malformedTextFails) {
  for (const QByteArray& text :
       {QByteArray("<Customization><Target Id=\"a\"></Customization>"), QByteArray(""),
        QByteArray("not xml at all"), QByteArray("<a><b></a>")}) {
    auto parsed = COSAReader::parse(text);
    ASSERT_FALSE(parsed.has_value()) << text.toStdString();
    EXPECT_EQ(parsed.error().code, CosaError::malformed);
  }
}

TEST(COSAReader, thePackagedDatabaseLoadsOnAWorkerAndPrintsItsTimes) {
  // The capture has to exist before the load starts, or the two timing lines would be gone by the
  // time they are counted.
  veyrun::test::LogCapture log("veyrun.cosa");
  auto loaded = veyrun::test::await(COSAReader::fromAsset());
  ASSERT_TRUE(loaded.has_value()) << loaded.error().detail.toStdString();
  const QList<CosaItem>* mobile = loaded->getCosaList("460", "00");
  ASSERT_NE(mobile, nullptr);
  ASSERT_EQ(mobile->size(), 1);
  EXPECT_EQ(apnNames(mobile->front()), (QStringList{"cmnet", "cmiot"}));
  ASSERT_EQ(log.lines().size(), 2);
  EXPECT_TRUE(log.lines()[0].startsWith("COSAReader: load: ")) << log.lines()[0].toStdString();
  EXPECT_TRUE(log.lines()[1].startsWith("COSAReader: ")) << log.lines()[1].toStdString();
  bool whole = false;
  // What follows the prefix must be a bare whole number: COSAReader: 37 passes, COSAReader: 37 ms
  // sets whole to false.
  log.lines()[1].mid(QStringLiteral("COSAReader: ").size()).toInt(&whole);
  EXPECT_TRUE(whole) << log.lines()[1].toStdString();
}

// xmllint's XPath over a document: the text lines of its answer.
QStringList xpath(const QString& file, const QString& expression) {
  QProcess lint;
  // The arguments go to the process as a list, without a shell, so the quotes and brackets of an
  // expression need no escaping.
  lint.start("xmllint", {"--xpath", expression, file});
  EXPECT_TRUE(lint.waitForFinished(veyrun_test::scaledMs(10000)));
  QStringList lines;
  for (const QString& line :
       QString::fromUtf8(lint.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    lines.append(line.trimmed());
  }
  return lines;
}

void crossCheck(const QString& file, const QByteArray& text) {
  auto parsed = COSAReader::parse(text);
  ASSERT_TRUE(parsed.has_value());
  // The targets xmllint selects, less those without both codes.
  QStringList selected;
  for (const QString& line : xpath(file, "//Target[TargetState/Condition[@Name='Mcc']]/@Id")) {
    // A selected attribute is printed as Id="twin_a"; the piece between the first and the second
    // quote is twin_a.
    selected.append(line.section('"', 1, 1));
  }
  ASSERT_FALSE(selected.isEmpty());
  // A set drops repeats, while selected keeps them, so the comparison at the end needs each
  // selected target Id to occur once in the document.
  QSet<QString> rows;
  for (const auto& [key, items] : parsed->table()) {
    for (const CosaItem& item : items) {
      rows.insert(item.targetId);
      // Connections of the profiles referring to the target, in document order. xmllint
      // keeps an unexpanded entity as a node without text, so that case is left out.
      if (item.targetId == "entity") continue;
      QStringList ours;
      for (const APNInfo& apn : item.apnList) {
        // text() selects no node for a connection without a name, so our empty names are dropped
        // before the lists are compared.
        if (!apn.accessPointName.isEmpty()) ours.append(apn.accessPointName);
      }
      EXPECT_EQ(xpath(file, "//Profile[TargetRefs/TargetRef[@Id='" + item.targetId +
                                "']]//Connection/AccessPointName[1]/text()"),
                ours)
          << item.targetId.toStdString();
    }
  }
  QStringList expected;
  // The Mnc is asked for in the first state alone, the one the reader takes its codes from; a
  // target without it, such as no_mnc, must make no row.
  for (const QString& id : selected) {
    const bool bothCodes =
        !xpath(file, "//Target[@Id='" + id + "']/TargetState[1]//Condition[@Name='Mnc']/@Value")
             .isEmpty();
    if (bothCodes) expected.append(id);
  }
  // A set has no fixed order, so both lists are sorted before they are compared.
  QStringList ours = rows.values();
  ours.sort();
  expected.sort();
  EXPECT_EQ(ours, expected);
}

TEST(COSAReader, selectsWhatXmllintSelects) {
  crossCheck(QString(VEYRUN_COSA_FIXTURES) + "/apn_cases.xml", fixture("apn_cases.xml"));
  QFile asset(QString::fromLatin1(COSAReader::assetPath));
  ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
  // The reader's bytes come from its own asset path and xmllint, a separate process, gets a file
  // path; the two must hold the same document.
  crossCheck(QString(VEYRUN_COSA_ASSET), asset.readAll());
}

}  // namespace
}  // namespace cosa::test
