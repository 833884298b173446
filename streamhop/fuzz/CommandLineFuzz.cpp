// The relay's command line: the input's NUL-separated fields are, in order, the value of
// STREAMHOP_SECRET and the arguments after the program name.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QList<QByteArray> fields = bytes.split('\0');
  QStringList arguments;
  for (qsizetype i = 1; i < fields.size(); ++i) arguments.append(QString::fromUtf8(fields[i]));
  (void)streamhop::CommandLine::parse(arguments, QString::fromUtf8(fields.value(0)));
  return 0;
}
