#pragma once

#include <array>
#include <optional>

#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>

#include "slam/models/JsonReader.h"
#include "slam/models/SlamDeviceStatus.h"

namespace veyrun {

// A first-generation scanner's health: its integer status words decoded into named fault
// flags (true when the fault is present). Texts are looked up in the current language at
// each call.
class PellarErrorStatus final : public SlamDeviceStatus {
 public:
  // Reads "statusCode1" to "statusCode5" (integers or absent) and "devStatus" (a text or
  // absent, not kept); fails with a type error on any other type. Absent words leave their
  // flags false.
  [[nodiscard]] static RecordResult<PellarErrorStatus> map(const QJsonObject& json);

  [[nodiscard]] std::optional<qint64> statusCode1() const { return words[0]; }
  [[nodiscard]] std::optional<qint64> statusCode2() const { return words[1]; }
  [[nodiscard]] std::optional<qint64> statusCode3() const { return words[2]; }
  [[nodiscard]] std::optional<qint64> statusCode4() const { return words[3]; }
  [[nodiscard]] std::optional<qint64> statusCode5() const { return words[4]; }

  // All 39 flags in table order.
  [[nodiscard]] const FlagMap& flags() const { return flagMap; }
  [[nodiscard]] bool rtkPlugIn() const { return rtkPlugged; }

  // The texts of the flags that are set, in table order.
  [[nodiscard]] QStringList getStatus() const;
  // Nothing is wrong.
  [[nodiscard]] bool allSet() const;
  // Every flag is set; the repository does not trust such a report and asks again.
  [[nodiscard]] bool allError() const;
  [[nodiscard]] bool hasCameraError() const;
  // The texts of the camera group: initRv1126, camera0Success, camera1Success, camera2Success.
  [[nodiscard]] QStringList getCameraErrors() const;
  // getStatus() joined with ",".
  [[nodiscard]] QString toString() const;

 private:
  using Words = std::array<std::optional<qint64>, 5>;
  explicit PellarErrorStatus(const Words& codes);
  [[nodiscard]] bool isSet(const char* name) const;

  Words words;
  FlagMap flagMap;
  bool rtkPlugged = false;
};

}  // namespace veyrun
