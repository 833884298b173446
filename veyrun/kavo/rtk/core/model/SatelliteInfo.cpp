/*
 * Decodes a satellite list whose length is announced in its own header. Four header fields come
 * first, then six fields per satellite, and the announced count is checked against the real number
 * of fields before the list is built. One bad satellite fails the whole record, so a caller never
 * gets a partial list.
 */
#include "kavo/rtk/core/model/SatelliteInfo.h"

#include "kavo/rtk/core/model/FieldParse.h"

namespace kavo {

DecodeResult<SatelliteInfo> SatelliteInfo::fromArr(const std::optional<Fields>& body) {
  using namespace fieldparse;
  const auto fields = need(body, 0, u"SATVIS2A");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  // A missing count is read as 0 and leaves the list none, whereas a count that is present but not
  // an integer is an error.
  const auto count = plainInt(fieldAt(f, 3).value_or(QStringLiteral("0")));
  if (!count) return veyrun::failure(DecodeError::notAnInteger, QStringLiteral("SATVIS2A count"));
  std::optional<QList<Satellite>> satellites;
  if (*count >= 1) {
    // The last satellite may leave out its two unread fields.
    const qint64 needed = 4 + 6 * qint64(*count) - 2;
    if (f.size() < needed) {
      return veyrun::failure(DecodeError::tooFewFields,
                             QStringLiteral("SATVIS2A announces %1 satellites in %2 fields")
                                 .arg(*count)
                                 .arg(f.size()));
    }
    QList<Satellite> list;
    list.reserve(*count);
    for (qsizetype i = 0; i < *count; ++i) {
      const qsizetype at = 4 + 6 * i;
      // These three values are parsed only to validate the satellite; the entry keeps just its
      // prn.
      if (!plainInt(f[at + 1]) || !real(f[at + 2]) || !real(f[at + 3])) {
        return veyrun::failure(DecodeError::notAReal,
                               QStringLiteral("SATVIS2A satellite %1").arg(i));
      }
      list.append(Satellite{.prn = f[at].value_or(QString()),
                            .elevation = std::nullopt,
                            .azimuth = std::nullopt,
                            .snr = std::nullopt});
    }
    satellites = std::move(list);
  }
  SatelliteInfo info;
  info.system = textOr(f, 0, QStringLiteral("UNKNOWN"));
  info.isVisible = textOr(f, 1).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
  info.isCompleteAlmanac = textOr(f, 2).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
  info.count = *count;
  info.satellites = std::move(satellites);
  return info;
}

QString SatelliteInfo::toString() const {
  return QStringLiteral(
             "SatelliteInfo{system: %1, isVisible: %2, isCompleteAlmanac: %3, "
             "count: %4}")
      .arg(system, isVisible ? u"true" : u"false", isCompleteAlmanac ? u"true" : u"false")
      .arg(count);
}

}  // namespace kavo
