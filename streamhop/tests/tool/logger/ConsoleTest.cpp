/*
 * Runs a Console against two temporary files in place of the standard streams and compares what
 * reaches each one. The mask is shared with the console, so secrets added before a line is printed
 * must come out as ***. The helper contents reads a file back from its start.
 */
#include "tool/logger/Console.h"

#include <cstdio>
#include <memory>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace streamhop {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The flush and rewind let a stream that was just written be read from its start; the loop ends
// when fread returns 0.
QString contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  QByteArray bytes;
  char buffer[512];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) {
    bytes.append(buffer, static_cast<qsizetype>(n));
  }
  return QString::fromUtf8(bytes);
}

TEST(ConsoleTest, PrintsPartsJoinedByOneSpaceAndErrorsWithDateAndTime) {
  File out(std::tmpfile());
  File err(std::tmpfile());
  // Console is given bare pointers, so the files are declared first and outlive it.
  Console console(std::make_shared<SecretMask>(), out.get(), err.get());
  console.print({"模式", "cmd", "启动成功"});
  console.printError("finished");

  EXPECT_EQ(contents(out.get()), "模式 cmd 启动成功\n");
  EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d finished\\n$")
                  .match(contents(err.get()))
                  .hasMatch())
      << contents(err.get()).toStdString();
}

TEST(ConsoleTest, HidesEveryRegisteredSecret) {
  File out(std::tmpfile());
  File err(std::tmpfile());
  auto mask = std::make_shared<SecretMask>();
  mask->add("123456");
  mask->add("plixworbe");
  Console console(mask, out.get(), err.get());
  console.print({"subscribe", "/control/module5g/A1/123456/+"});
  console.printError("turn:ice1:3478 plixworbe refused; code 123456");

  EXPECT_EQ(contents(out.get()), "subscribe /control/module5g/A1/***/+\n");
  const QString error = contents(err.get());
  EXPECT_FALSE(error.contains("123456") || error.contains("plixworbe")) << error.toStdString();
  // The date prefix varies, so the line is compared by its end.
  EXPECT_TRUE(error.endsWith("turn:ice1:3478 *** refused; code ***\n")) << error.toStdString();
}

}  // namespace
}  // namespace streamhop
