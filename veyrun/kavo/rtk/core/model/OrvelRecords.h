#pragma once

#include <limits>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/model/BaseInfo.h"

namespace kavo {

// The receiver's error and precision report ("ECODE").
class ErrorInfo final : public BaseInfo {
 public:
  static constexpr double unknownPrecision = std::numeric_limits<double>::max();

  std::optional<QString> time;
  std::optional<QString> errorCode1;  // a bit set, as a decimal integer
  std::optional<QString> errorCode2;
  std::optional<int> signal;
  double latPh = unknownPrecision;
  double lonPh = unknownPrecision;
  double hgtPh = unknownPrecision;
  std::optional<int> mode;  // 0 changing, 1 mobile, 2 static

  [[nodiscard]] static DecodeResult<ErrorInfo> fromArr(const std::optional<Fields>& body);
  // Bit n (0 to 63) of errorCode1; false for any other n or a code that is not an integer.
  [[nodiscard]] bool hasError(int bit) const;
  [[nodiscard]] bool isCorsAccountError() const { return hasError(11); }
  [[nodiscard]] QString toString() const override;
  bool operator==(const ErrorInfo&) const = default;
};

// The receiver's version ("VER"); a short body leaves the rest none.
class VersionInfo final : public BaseInfo {
 public:
  std::optional<QString> serialNumber;
  std::optional<QString> softwareVersion;
  std::optional<QString> hardwareVersion;
  std::optional<QString> type;
  std::optional<QString> extra1;
  std::optional<QString> extra2;

  [[nodiscard]] static DecodeResult<VersionInfo> fromArr(const std::optional<Fields>& body);
  [[nodiscard]] QString toString() const override;
  bool operator==(const VersionInfo&) const = default;
};

// The caster settings ("NTRIPMES", and the fields of the command "NTRIP").
class NTripInfo final : public BaseInfo {
 public:
  QString host;
  QString port;
  QString mountPoint;
  QString username;
  QString password;

  [[nodiscard]] static DecodeResult<NTripInfo> fromArr(const std::optional<Fields>& body);
  // The fields of "NTRIP": host, port, mount point, user name, password.
  [[nodiscard]] Fields encode() const;
  [[nodiscard]] QString toString() const override;
  bool operator==(const NTripInfo&) const = default;
};

// One row of a caster's source table ("NTRIPSRT").
class MountPointInfo final : public BaseInfo {
 public:
  qint64 time = 0;  // local time of decoding, microseconds since the epoch
  // The decoding time for a new row: later than any stamp given before, so the rows of two
  // fetches never compare equal even when both come within one clock tick.
  [[nodiscard]] static qint64 decodeStamp();
  std::optional<QString> count;
  std::optional<QString> index;
  std::optional<QString> data;  // one source-table record, fields separated by ";"
  bool isFormDevice = true;

  [[nodiscard]] static DecodeResult<MountPointInfo> fromArr(const std::optional<Fields>& body,
                                                            bool isFormDevice = true);
  [[nodiscard]] std::optional<QString> type() const { return dataField(0); }
  [[nodiscard]] std::optional<QString> mountPoint() const { return dataField(1); }
  [[nodiscard]] std::optional<QString> format() const { return dataField(3); }
  [[nodiscard]] QString toString() const override;
  // All five fields: rows of two fetches differ by their time.
  bool operator==(const MountPointInfo& other) const {
    return time == other.time && count == other.count && index == other.index &&
           data == other.data && isFormDevice == other.isFormDevice;
  }

 private:
  [[nodiscard]] std::optional<QString> dataField(qsizetype index) const;
};

// The source table the receiver fetched, row by row, once complete.
class MountPointList final : public BaseInfo {
 public:
  QList<MountPointInfo> rows;
  [[nodiscard]] QString toString() const override;
};

// The mobile operator ("COPS").
class MccMnc final : public BaseInfo {
 public:
  std::optional<QString> time;
  std::optional<QString> mcc;
  std::optional<QString> mnc;

  [[nodiscard]] static DecodeResult<MccMnc> fromArr(const std::optional<Fields>& body);
  [[nodiscard]] bool isChina() const { return mcc == QStringLiteral("460"); }
  [[nodiscard]] bool isValid() const {
    return (mcc && !mcc->isEmpty()) || (mnc && !mnc->isEmpty());
  }
  [[nodiscard]] QString toString() const override;
  bool operator==(const MccMnc&) const = default;
};

// The receiver's access point ("APN"); time takes no part in equality or the hash.
class ApnInfo final : public BaseInfo {
 public:
  QString time;
  QString apn;
  QString username;
  QString password;

  [[nodiscard]] static DecodeResult<ApnInfo> fromArr(const std::optional<Fields>& body);
  [[nodiscard]] bool isEmpty() const {
    return apn.isEmpty() && username.isEmpty() && password.isEmpty();
  }
  [[nodiscard]] QString toString() const override;
  bool operator==(const ApnInfo& other) const {
    return apn == other.apn && username == other.username && password == other.password;
  }
};
[[nodiscard]] size_t qHash(const ApnInfo& info, size_t seed = 0) noexcept;

class IMSI final : public BaseInfo {
 public:
  std::optional<QString> time;
  std::optional<QString> imsi;
  [[nodiscard]] static DecodeResult<IMSI> fromArr(const std::optional<Fields>& body);
  [[nodiscard]] QString toString() const override;
  bool operator==(const IMSI&) const = default;
};

class IMEI final : public BaseInfo {
 public:
  std::optional<QString> time;
  std::optional<QString> imei;
  [[nodiscard]] static DecodeResult<IMEI> fromArr(const std::optional<Fields>& body);
  [[nodiscard]] QString toString() const override;
  bool operator==(const IMEI&) const = default;
};

// A reply named "ACK"; it has no fields.
class AckInfo final : public BaseInfo {
 public:
  [[nodiscard]] static AckInfo fromArr(const std::optional<Fields>&) { return {}; }
  [[nodiscard]] QString toString() const override { return QStringLiteral("AckInfo{}"); }
};

// The SIM card's identifier; no decoder makes one, so "CCIDGET" always times out.
class CCID final : public BaseInfo {
 public:
  QString ccid;
  [[nodiscard]] QString toString() const override { return QStringLiteral("CCID{}"); }
};

}  // namespace kavo
