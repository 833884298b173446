// A caster's answer turned into source-table rows: every row is an "STR" line of the answer,
// numbered from 1 in order, and no "STR" line is lost.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "kavo/rtk/core/NtripSourceGetter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<kavo::MountPointInfo> rows = kavo::NtripSourceGetter::parseSourceTable(answer);
  qsizetype strLines = 0;
  for (const QByteArray& line : answer.split('\n')) {
    if (line.startsWith("STR")) ++strLines;
  }
  veyrun::fuzz::check(rows.size() == strLines);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    veyrun::fuzz::check(rows[i].index == QString::number(i + 1));
    veyrun::fuzz::check(rows[i].count == QStringLiteral("0"));
    veyrun::fuzz::check(rows[i].data && rows[i].data->startsWith(QStringLiteral("STR")));
    veyrun::fuzz::check(!rows[i].isFormDevice);
  }
  return 0;
}
