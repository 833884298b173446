/*
 * Loads the built plug-in libraries through PluginHost and checks their replies over a
 * ChannelRegistry, the error codes of failed loads and the log lines. Tests that need a missing or
 * unusable library prepare a temporary folder and point the host at it. The expected version text
 * comes from Qt, so a mistake in the plug-ins' own version code cannot confirm itself.
 */
#include "app/PluginHost.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "ScopedState.h"
#include "channel/ChannelTestCalls.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"

namespace veyrun {
namespace {

// Each pair names a library file and the export the host has to find in it.
const PluginLibrary blevo{"libblevo_plugin.so", "BlevoPluginCApiRegisterWithRegistrar"};
const PluginLibrary kavo{"libkavo_plugin.so", "KavoPluginCApiRegisterWithRegistrar"};

// What the plug-ins should answer, read from Qt rather than from their code.
std::string runningSystem() {
  const auto kernel = QRegularExpression(R"(^(\d+)\.(\d+))").match(QSysInfo::kernelVersion());
  return ("Linux " + kernel.captured(1) + "." + kernel.captured(2)).toStdString();
}

// The registry is a member while hosts are locals of the test bodies, so a host is destroyed
// before the registry it was given.
class PluginHostTest : public ::testing::Test {
 protected:
  // A folder that plays the app's own folder, with chosen files in it.
  QString appFolderWith(const std::vector<std::pair<QString, QString>>& copies) {
    // QFile::copy does not overwrite, so a target name can be used only once per test.
    for (const auto& [from, name] : copies) {
      EXPECT_TRUE(QFile::copy(from, QDir(appDir.path()).filePath(name))) << name.toStdString();
    }
    return appDir.path();
  }
  [[nodiscard]] QStringList logLines() const { return test::logLines(folders.get().appSupport); }

  test::TempFolders folders;
  QTemporaryDir appDir;
  ChannelRegistry registry;
};

TEST_F(PluginHostTest, bothBuiltPluginsAnswerOnTheirOwnChannels) {
  PluginHost host(registry, QString(VEYRUN_PLUGIN_DIR));
  // The result is the number of libraries that loaded, here both.
  EXPECT_EQ(host.loadAll(PluginHost::appPlugins()), 2);

  for (const char* channel : {"blevo", "kavo"}) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(test::callMethod(registry, channel, "getPlatformVersion"),
              MethodReply(MethodSuccess{runningSystem()}));
    EXPECT_EQ(test::callMethod(registry, channel, "getPlatformVersion",
                               EncodableMap{{"ignored", EncodableList{1, 2}}}),
              MethodReply(MethodSuccess{runningSystem()}));
    // Near misses of the real name: other case, one letter more, one letter less, and empty. They
    // hold the plug-ins to an exact comparison of the whole name.
    for (const char* other :
         {"getplatformversion", "getPlatformVersionX", "getPlatformVersio", ""}) {
      EXPECT_EQ(test::callMethod(registry, channel, other), MethodReply(MethodNotImplemented{}))
          << other;
    }
  }
  // Neither a successful load nor an unknown method may write to the log.
  EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(PluginHostTest, argumentsAreNeverRead) {
  PluginHost host(registry, QString(VEYRUN_PLUGIN_DIR));
  ASSERT_TRUE(host.load(kavo).has_value());
  // The message is put together by hand, because an encoder could not produce arguments that are
  // invalid. The method name is well formed and only the bytes after it are not.
  std::vector<std::uint8_t> call = StandardCodec::encode("getPlatformVersion");
  call.insert(call.end(), {0xFF, 0xFE, 0x42});  // not a value at all
  const auto reply = StandardMethodCodec::decodeEnvelope(test::sendNow(registry, "kavo", call));
  // Stops here if the envelope does not decode, as the next line dereferences it.
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, MethodReply(MethodSuccess{runningSystem()}));
}

TEST_F(PluginHostTest, eachPluginLoadsAlone) {
  for (const auto& [library, mine, other] :
       {std::tuple{blevo, "blevo", "kavo"}, std::tuple{kavo, "kavo", "blevo"}}) {
    SCOPED_TRACE(mine);
    // A new registry for each round, so a handler left by the first library cannot distort the
    // checks on the second.
    ChannelRegistry alone;
    PluginHost host(alone, QString(VEYRUN_PLUGIN_DIR));
    ASSERT_TRUE(host.load(library).has_value());
    EXPECT_TRUE(alone.hasHandler(mine));
    EXPECT_FALSE(alone.hasHandler(other));
  }
}

TEST_F(PluginHostTest, aMissingFileIsLoggedAndTheOtherStillLoads) {
  const QString dir =
      appFolderWith({{(QString(VEYRUN_PLUGIN_DIR) + "/libkavo_plugin.so"), "libkavo_plugin.so"}});
  PluginHost host(registry, dir);
  EXPECT_EQ(host.loadAll(PluginHost::appPlugins()), 1);

  EXPECT_EQ(test::callMethod(registry, "kavo", "getPlatformVersion"),
            MethodReply(MethodSuccess{runningSystem()}));
  const QStringList lines = logLines();
  // Only the missing library leaves a line; the one that loads stays silent.
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains(" E PluginHost::load ")) << lines[0].toStdString();
  // The line must carry the full path, so that a reader of the log can tell where the host looked.
  EXPECT_TRUE(lines[0].contains(QDir(dir).filePath("libblevo_plugin.so")))
      << lines[0].toStdString();
}

TEST_F(PluginHostTest, aLibraryWithoutTheExportIsLoggedAndSkipped) {
  // The stand-alone library without the export takes the kavo file name, so the file itself loads
  // and the failure comes from looking up the symbol.
  const QString dir = appFolderWith({
      {(QString(VEYRUN_PLUGIN_DIR) + "/libblevo_plugin.so"), "libblevo_plugin.so"},
      {QString(VEYRUN_NO_EXPORT_LIBRARY), "libkavo_plugin.so"},
  });
  PluginHost host(registry, dir);
  EXPECT_EQ(host.load(kavo).error().code, PluginHost::LoadError::NoExport);
  EXPECT_EQ(host.loadAll(PluginHost::appPlugins()), 1);
  EXPECT_TRUE(registry.hasHandler("blevo"));
  EXPECT_FALSE(registry.hasHandler("kavo"));
  const QStringList lines = logLines();
  // One line in all, although the kavo library is tried twice, by load and again by loadAll.
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains("KavoPluginCApiRegisterWithRegistrar")) << lines[0].toStdString();
}

TEST_F(PluginHostTest, aFileThatIsNoLibraryFailsToLoad) {
  const QString dir = appDir.path();
  QFile junk(QDir(dir).filePath("libblevo_plugin.so"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // The expected file name with content the dynamic loader rejects: this has to give LoadFailed,
  // not NoExport.
  junk.write("not an ELF file");
  junk.close();
  PluginHost host(registry, dir);
  EXPECT_EQ(host.load(blevo).error().code, PluginHost::LoadError::LoadFailed);
}

TEST_F(PluginHostTest, aRelativeFolderIsNeverSearched) {
  // Relative to the working directory, where the built plug-ins would be found.
  const veyrun_test::Restorer workingFolder = veyrun_test::keepWorkingFolder();
  // From here "." does name a folder holding the plug-ins, so a refusal can only come from the
  // check on the path.
  ASSERT_TRUE(QDir::setCurrent(QString(VEYRUN_PLUGIN_DIR)));
  PluginHost host(registry, QStringLiteral("."));
  EXPECT_EQ(host.load(blevo).error().code, PluginHost::LoadError::FolderNotAbsolute);
  // An empty folder name counts as not absolute too.
  PluginHost empty(registry, QString());
  EXPECT_EQ(empty.load(blevo).error().code, PluginHost::LoadError::FolderNotAbsolute);
  EXPECT_FALSE(registry.hasHandler("blevo"));
}

TEST_F(PluginHostTest, callsAfterTheHostIsGoneAreNotImplemented) {
  {
    // The inner scope destroys the host while the registry lives on, so the checks below see what
    // the host leaves behind.
    PluginHost host(registry, QString(VEYRUN_PLUGIN_DIR));
    ASSERT_EQ(host.loadAll(PluginHost::appPlugins()), 2);
  }
  for (const char* channel : {"blevo", "kavo"}) {
    EXPECT_FALSE(registry.hasHandler(channel));
    EXPECT_EQ(test::callMethod(registry, channel, "getPlatformVersion"),
              MethodReply(MethodNotImplemented{}));
  }
  // Loaded again, the libraries register afresh.
  PluginHost again(registry, QString(VEYRUN_PLUGIN_DIR));
  // A second count of 2 shows that the first host left nothing that blocks a new registration.
  EXPECT_EQ(again.loadAll(PluginHost::appPlugins()), 2);
  EXPECT_EQ(test::callMethod(registry, "blevo", "getPlatformVersion"),
            MethodReply(MethodSuccess{runningSystem()}));
}

}  // namespace
}  // namespace veyrun
