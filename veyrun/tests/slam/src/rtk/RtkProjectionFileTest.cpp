/*
 * Builds RTK projection configs and checks them byte for byte and through JSON readers. One test
 * takes its two systems from the coordinate system database, the other uses names and texts that
 * are hard to escape. Both send the result through a Python process, so the JSON is judged by a
 * reader that shares no code with the writer; the second also parses it with Qt.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "slam/src/gcp/GroundControlPointHelper.h"
#include "slam/src/rtk/RtkProjectionConfig.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// Takes the exact name out of a search result that may hold several systems. On a miss it records
// a failure and returns an empty ProjText, so the caller goes on and its comparison fails too.
ProjText firstNamed(CrsResult<std::vector<ProjText>> found, const QString& name) {
  EXPECT_TRUE(found);
  if (found) {
    for (const ProjText& crs : *found) {
      if (crs.name == name) return crs;
    }
  }
  ADD_FAILURE() << "no system " << name.toStdString();
  return {};
}

// Debian's Python reads the file's last line as JSON and prints the four fields, one a line.
QByteArray readBackWithPython(const QByteArray& file) {
  // The script also asserts the order of the keys, which Python keeps as read. A failed assertion
  // ends it with a non-zero exit code, and its error output goes into the failure message.
  QProcess python;
  python.start("/usr/bin/python3",
               {"-c",
                "import json,sys\n"
                "lines = sys.stdin.buffer.read().split(b'\\n')\n"
                "o = json.loads(lines[3].decode('utf-8'))\n"
                "assert list(o) == ['sourceProjText', 'targetProjText'], list(o)\n"
                "for side in ('sourceProjText', 'targetProjText'):\n"
                "    assert list(o[side]) == ['name', 'text'], list(o[side])\n"
                "    for key in ('name', 'text'):\n"
                "        sys.stdout.buffer.write(o[side][key].encode('utf-8') + b'\\n')\n"});
  EXPECT_TRUE(python.waitForStarted(veyrun_test::scaledMs(10000)));
  python.write(file);
  // The script reads its input to the end, so without this it would wait for more and never
  // finish.
  python.closeWriteChannel();
  EXPECT_TRUE(python.waitForFinished(veyrun_test::scaledMs(20000)));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return python.readAllStandardOutput();
}

TEST(RtkProjectionFileTest, systemsFromTheCrsDatabaseGiveTheExactFileThatPythonReadsBack) {
  // The database must be open before the two lookups below.
  test::await(GroundControlPointHelper::initGcpDb(VEYRUN_PROJ_LITE_DB));
  const ProjText wgs84 =
      firstNamed(test::await(GroundControlPointHelper::getGeoCRS("WGS 84")), "WGS 84");
  const ProjText utm50 =
      firstNamed(test::await(GroundControlPointHelper::getProjCRS("WGS 84 / UTM zone 50N")),
                 "WGS 84 / UTM zone 50N");
  const auto file = RtkProjectionConfig{wgs84, utm50}.toConfigString();
  ASSERT_TRUE(file) << file.error().toStdString();
  EXPECT_EQ(*file,
            QByteArray("RTK\n"
                       "+proj=longlat +datum=WGS84 +no_defs\n"
                       "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs\n"
                       "{\"sourceProjText\":{\"name\":\"WGS 84\",\"text\":\"+proj=longlat "
                       "+datum=WGS84 +no_defs\"},\"targetProjText\":{\"name\":\"WGS 84 / UTM "
                       "zone 50N\",\"text\":\"+proj=utm +zone=50 +datum=WGS84 +units=m "
                       "+no_defs\"}}"));
  EXPECT_EQ(
      readBackWithPython(*file),
      (wgs84.name + "\n" + wgs84.text + "\n" + utm50.name + "\n" + utm50.text + "\n").toUtf8());
}

// Quotes, backslashes, control characters and letters outside ASCII in a name or a one-line
// text come back unchanged through two independent JSON readers.
TEST(RtkProjectionFileTest, awkwardNamesAndTextsSurviveJsonReaders) {
  // The names may hold a tab and a control character because they appear only inside the JSON,
  // where these are escaped; the texts also stand raw on lines of their own.
  const ProjText source{QStringLiteral("Réseau \"Géodésique\" \\ 北京 1954 \t\x01"),
                        QStringLiteral("+proj=longlat +towgs84=\"1,2\" \\x")};
  const ProjText target{QStringLiteral("Ελληνικό / \U0001F30D zone"),
                        QStringLiteral("+proj=tmerc +lat_0=0 \u00b0")};
  const auto file = RtkProjectionConfig{source, target}.toConfigString();
  ASSERT_TRUE(file);
  const QList<QByteArray> lines = file->split('\n');
  // Four lines prove that no name or text brought in a line break, so index 3 is the JSON here and
  // in the Python script.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[1], source.text.toUtf8());
  EXPECT_EQ(lines[2], target.text.toUtf8());

  QJsonParseError error{};
  const QJsonObject json = QJsonDocument::fromJson(lines[3], &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  EXPECT_EQ(json["sourceProjText"]["name"].toString(), source.name);
  EXPECT_EQ(json["sourceProjText"]["text"].toString(), source.text);
  EXPECT_EQ(json["targetProjText"]["name"].toString(), target.name);
  EXPECT_EQ(json["targetProjText"]["text"].toString(), target.text);

  EXPECT_EQ(
      readBackWithPython(*file),
      (source.name + "\n" + source.text + "\n" + target.name + "\n" + target.text + "\n").toUtf8());
}

}  // namespace
}  // namespace veyrun
