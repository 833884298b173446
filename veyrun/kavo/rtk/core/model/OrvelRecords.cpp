/*
 * Turns the split fields of receiver replies into typed records and prints those records as text.
 * Each fromArr first passes the body and a minimum field count to need and returns its error
 * unchanged, so the unchecked indexing that follows relies on that count matching the highest
 * index read. Values that may be missing stay optional or fall back to a default. Apart from the
 * stamp counter shared by mount point rows, decoding keeps no state between calls.
 */
#include "kavo/rtk/core/model/OrvelRecords.h"

#include <algorithm>
#include <atomic>

#include <QDateTime>
#include <QHash>

#include "kavo/rtk/core/model/FieldParse.h"

namespace kavo {
namespace {
using namespace fieldparse;

// Printed in place of passwords by toString, so a record can be written out without revealing
// them; equality still compares the real text.
const QString masked = QStringLiteral("***");

// A field that does not parse becomes the largest double, so it compares as worse than any real
// precision instead of looking like a perfect 0.
double precision(const std::optional<QString>& field) {
  return real(field).value_or(ErrorInfo::unknownPrecision);
}
}  // namespace

DecodeResult<ErrorInfo> ErrorInfo::fromArr(const std::optional<Fields>& body) {
  // Eight is the minimum because f[7] is read below without a further check.
  const auto fields = need(body, 8, u"ECODE");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  ErrorInfo info;
  info.time = f[0];
  info.errorCode1 = f[1];
  info.errorCode2 = f[2];
  info.signal = plainInt(f[3]);
  info.latPh = precision(f[4]);
  info.lonPh = precision(f[5]);
  info.hgtPh = precision(f[6]);
  info.mode = plainInt(f[7]);
  return info;
}

bool ErrorInfo::hasError(int bit) const {
  if (bit < 0 || bit > 63 || !errorCode1) return false;
  bool ok = false;
  const qlonglong code = errorCode1->toLongLong(&ok);
  if (!ok) return false;
  // The code is parsed as signed, then shifted as unsigned so that bit 63 of a negative number can
  // be tested too. For example, "2048" shifted right by 11 gives 1, so hasError(11) is true and
  // hasError(10) is false.
  return (static_cast<quint64>(code) >> bit) & 1u;
}

QString ErrorInfo::toString() const {
  return QStringLiteral(
             "ErrorInfo{time: %1, errorCode1: %2, errorCode2: %3, signal: %4, "
             "latPh: %5, lonPh: %6, hgtPh: %7, mode: %8}")
      .arg(show(time), show(errorCode1), show(errorCode2), show(signal),
           QString::number(latPh, 'g', 17), QString::number(lonPh, 'g', 17),
           QString::number(hgtPh, 'g', 17), show(mode));
}

DecodeResult<VersionInfo> VersionInfo::fromArr(const std::optional<Fields>& body) {
  // No minimum is asked for, so every field must go through fieldAt rather than be indexed
  // directly.
  const auto fields = need(body, 0, u"VER");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  VersionInfo info;
  info.serialNumber = fieldAt(f, 0);
  info.softwareVersion = fieldAt(f, 1);
  info.hardwareVersion = fieldAt(f, 2);
  info.type = fieldAt(f, 3);
  info.extra1 = fieldAt(f, 4);
  info.extra2 = fieldAt(f, 5);
  return info;
}

QString VersionInfo::toString() const {
  return QStringLiteral(
             "VersionInfo{serialNumber: %1, softwareVersion: %2, hardwareVersion: %3, "
             "type: %4, %5, %6}")
      .arg(show(serialNumber), show(softwareVersion), show(hardwareVersion), show(type),
           show(extra1), show(extra2));
}

DecodeResult<NTripInfo> NTripInfo::fromArr(const std::optional<Fields>& body) {
  // Field 0 is skipped and the settings start at index 1, hence six fields for five values.
  const auto fields = need(body, 6, u"NTRIPMES");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  NTripInfo info;
  info.host = textOr(f, 1);
  info.port = textOr(f, 2);
  info.mountPoint = textOr(f, 3);
  info.username = textOr(f, 4);
  info.password = textOr(f, 5);
  return info;
}

// Starts with the host at index 0, one place earlier than fromArr reads it, so this output cannot
// be fed back to fromArr as it is.
Fields NTripInfo::encode() const {
  return fieldsOf({host, port, mountPoint, username, password});
}

QString NTripInfo::toString() const {
  return QStringLiteral("NTripInfo{host: %1, port: %2, mountPoint: %3, username: %4, password: %5}")
      .arg(host, port, mountPoint, username, masked);
}

qint64 MountPointInfo::decodeStamp() {
  static std::atomic<qint64> last{0};
  // The clock gives milliseconds, so the last three digits are 0 and leave room for up to 999
  // further stamps before the next tick.
  const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
  qint64 seen = last.load();
  qint64 stamp = 0;
  do {
    // With a last stamp of 5000000 and the same clock reading, the result is 5000001. If the clock
    // is set back, stamps go on counting from the last one.
    stamp = std::max(now, seen + 1);
  } while (!last.compare_exchange_weak(seen, stamp));
  return stamp;
}

DecodeResult<MountPointInfo> MountPointInfo::fromArr(const std::optional<Fields>& body,
                                                     bool isFormDevice) {
  const auto fields = need(body, 4, u"NTRIPSRT");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  MountPointInfo info;
  info.time = decodeStamp();
  info.count = f[1];
  info.index = f[2];
  info.data = f[3];
  info.isFormDevice = isFormDevice;
  return info;
}

std::optional<QString> MountPointInfo::dataField(qsizetype index) const {
  if (!data || data->isEmpty()) return std::nullopt;
  const QStringList parts = data->split(QLatin1Char(';'));
  // The accessors ask for indexes up to 3, so four parts make the indexing valid. A record such as
  // "a;b;c" therefore gives none even for type(), which would need only the first part.
  if (parts.size() < 4) return std::nullopt;
  return parts[index];
}

QString MountPointInfo::toString() const {
  return QStringLiteral("MountPointInfo{count: %1, index: %2, data: %3, isFormDevice: %4}")
      .arg(show(count), show(index), show(data), isFormDevice ? u"true" : u"false");
}

QString MountPointList::toString() const {
  return QStringLiteral("MountPointList{rows: %1}").arg(rows.size());
}

DecodeResult<MccMnc> MccMnc::fromArr(const std::optional<Fields>& body) {
  const auto fields = need(body, 2, u"COPS");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  MccMnc info;
  info.time = f[0];
  // An absent code leaves both parts none, while a present text under three characters, even an
  // empty one, fails the whole decode. "46000" splits into mcc "460" and mnc "00"; a text of
  // exactly three characters gives an empty mnc.
  if (f[1]) {
    if (f[1]->size() < 3) {
      return veyrun::failure(DecodeError::invalidField, QStringLiteral("COPS operator code"));
    }
    info.mcc = f[1]->left(3);
    info.mnc = f[1]->mid(3);
  }
  return info;
}

QString MccMnc::toString() const {
  return QStringLiteral("MccMnc{time: %1, mcc: %2, mnc: %3}").arg(show(time), show(mcc), show(mnc));
}

DecodeResult<ApnInfo> ApnInfo::fromArr(const std::optional<Fields>& body) {
  const auto fields = need(body, 4, u"APN");
  if (!fields) return tl::unexpected(fields.error());
  const Fields& f = **fields;
  ApnInfo info;
  info.time = textOr(f, 0);
  info.apn = textOr(f, 1);
  info.username = textOr(f, 2);
  info.password = textOr(f, 3);
  return info;
}

QString ApnInfo::toString() const {
  return QStringLiteral("ApnInfo{time: %1, apn: %2, username: %3, password: %4}")
      .arg(time, apn, username, masked);
}

// Must cover no field that operator== ignores, since equal keys have to hash alike in Qt's hash
// containers.
size_t qHash(const ApnInfo& info, size_t seed) noexcept {
  return qHashMulti(seed, info.apn, info.username, info.password);
}

DecodeResult<IMSI> IMSI::fromArr(const std::optional<Fields>& body) {
  // Both fields must exist in the body, but either may be none, and that is kept in the record.
  const auto fields = need(body, 2, u"IMSI");
  if (!fields) return tl::unexpected(fields.error());
  IMSI info;
  info.time = (**fields)[0];
  info.imsi = (**fields)[1];
  return info;
}

QString IMSI::toString() const {
  return QStringLiteral("IMSI{time: %1, imsi: %2}").arg(show(time), show(imsi));
}

DecodeResult<IMEI> IMEI::fromArr(const std::optional<Fields>& body) {
  const auto fields = need(body, 2, u"IMEI");
  if (!fields) return tl::unexpected(fields.error());
  IMEI info;
  info.time = (**fields)[0];
  info.imei = (**fields)[1];
  return info;
}

QString IMEI::toString() const {
  return QStringLiteral("IMEI{time: %1, imei: %2}").arg(show(time), show(imei));
}

}  // namespace kavo
