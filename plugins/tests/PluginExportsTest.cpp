/*
 * Runs nm on each plug-in library and checks that its dynamic symbol table defines the one C
 * export and nothing else. It needs nm on the search path and the built libraries in
 * VEYRUN_PLUGIN_DIR.
 */
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>
#include "BuildPath.h"
#include "TimeFactor.h"

namespace {

struct ExportCase {
  const char* library;
  const char* onlyExport;
};

class PluginExportsTest : public ::testing::TestWithParam<ExportCase> {};

// The names of the functions and objects a library defines for the dynamic linker.
QStringList definedDynamicSymbols(const QString& library) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {"-D", "--defined-only", "--format=posix", library});
  // A timeout or non-zero exit records a failure; the empty list then fails the comparison too.
  if (!nm.waitForFinished(veyrun_test::scaledMs(10000)) || nm.exitCode() != 0) {
    ADD_FAILURE() << "nm failed: " << nm.readAllStandardError().toStdString();
    return {};
  }
  QStringList names;
  for (const QString& line :
       QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    // In the POSIX format the symbol name is the first blank-separated field.
    names << line.section(' ', 0, 0);
  }
  return names;
}

TEST_P(PluginExportsTest, theCExportIsTheOnlyDefinedSymbol) {
  const QString path = (QString(VEYRUN_PLUGIN_DIR) + "/") + GetParam().library;
  EXPECT_EQ(definedDynamicSymbols(path), QStringList{GetParam().onlyExport});
}

// Tests are named after the export, since gtest does not accept the dot in a file name.
INSTANTIATE_TEST_SUITE_P(
    Libraries, PluginExportsTest,
    ::testing::Values(ExportCase{"libblevo_plugin.so", "BlevoPluginCApiRegisterWithRegistrar"},
                      ExportCase{"libkavo_plugin.so", "KavoPluginCApiRegisterWithRegistrar"}),
    [](const auto& info) { return std::string(info.param.onlyExport); });

}  // namespace
