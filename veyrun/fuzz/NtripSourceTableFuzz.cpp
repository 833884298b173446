// A caster's answer turned into source-table rows: every row holds an "STR" line of the answer
// as it stands, numbered from 1 in order, and no "STR" line is lost.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "kavo/rtk/core/NtripSourceGetter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<kavo::MountPointInfo> rows = kavo::NtripSourceGetter::parseSourceTable(answer);
  QList<QByteArray> strLines;
  for (const QByteArray& line : answer.split('\n')) {
    if (line.startsWith("STR")) strLines.append(line);
  }
  veyrun::fuzz::check(rows.size() == strLines.size());
  for (qsizetype i = 0; i < rows.size(); ++i) {
    veyrun::fuzz::check(rows[i].index == QString::number(i + 1));
    veyrun::fuzz::check(rows[i].data == QString::fromUtf8(strLines[i]));
  }
  return 0;
}
