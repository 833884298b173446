#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include "slam/firmware/SlamFirmwareType.h"
#include "slam/firmware/SoftwareVersion.h"

namespace veyrun {

// The last known release of each firmware family, kept across runs in one JSON object file,
// "slam_firmware", in the application-support folder: per family key the JSON text of the
// release's stored form. Every change rewrites the file atomically. UI thread only.
class SlamFirmwareStore {
 public:
  static constexpr const char* fileName = "slam_firmware";

  SlamFirmwareStore() = default;
  SlamFirmwareStore(const SlamFirmwareStore&) = delete;
  SlamFirmwareStore& operator=(const SlamFirmwareStore&) = delete;

  // The store of the run, made on first use.
  [[nodiscard]] static SlamFirmwareStore& instance();

  // Opens the container in the process's application-support folder and loads it. A file that
  // is not a JSON object starts the store empty with one log line; only a folder that cannot
  // be made fails.
  [[nodiscard]] QCoro::Task<tl::expected<void, QString>> init();

  // None when nothing usable is stored: no entry, an empty text, or one that does not read.
  [[nodiscard]] std::optional<SoftwareVersion> getSoftwareVersion(SlamFirmwareType type) const;
  // None removes the family's entry. A failed write is logged; the entry stays in memory.
  void setSoftwareVersion(SlamFirmwareType type, const std::optional<SoftwareVersion>& release);

  [[nodiscard]] QString filePath() const { return path; }

 private:
  void save() const;

  QString path;
  QJsonObject entries;
};

}  // namespace veyrun
