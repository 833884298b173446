#pragma once

#include <cstdio>

#include <QString>
#include <QtGlobal>

namespace veyrun::fuzz {

// Drops Qt's log lines: a line per input slows the fuzzer down many times. The lines are
// still formatted, so that code runs too, and a fatal one still reaches stderr (Qt aborts
// after it).
inline void quietMessages() {
  static const bool installed = [] {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    });
    return true;
  }();
  (void)installed;
}

}  // namespace veyrun::fuzz
