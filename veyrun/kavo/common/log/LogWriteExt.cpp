/*
 * Derives short class names from Qt or C++ type information and writes messages under them to the
 * "rtk" log.
 */
#include "kavo/common/log/LogWriteExt.h"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

#include "kavo/common/log/OvLogWriter.h"

namespace kavo::logwrite {
namespace {
QString withoutNamespace(const QString& name) {
  const qsizetype templateStart = name.indexOf(QLatin1Char('<'));
  // Searching backwards from the first '<' leaves template arguments alone: "a::Box<b::Item>"
  // gives "Box<b::Item>".
  const qsizetype scope = name.lastIndexOf(QStringLiteral("::"), templateStart);
  return scope < 0 ? name : name.mid(scope + 2);
}
}  // namespace

QString className(const QMetaObject& meta) {
  return withoutNamespace(QString::fromLatin1(meta.className()));
}

QString className(const std::type_info& type) {
  int status = 0;
  // The demangled text is allocated with malloc, hence std::free; if demangling fails, the raw
  // type name is used.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return withoutNamespace(QString::fromLatin1(status == 0 ? demangled.get() : type.name()));
}

void writeRtkLog(const QString& className, const QString& message, const QString& tag) {
  OvLogWriter::get(QStringLiteral("rtk")).write(className + QLatin1Char(':') + tag, message);
}

}  // namespace kavo::logwrite
