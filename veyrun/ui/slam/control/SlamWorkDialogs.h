#pragma once

#include <optional>

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDevice.h"
#include "ui/slam/SlamJobConfig.h"

namespace veyrun {

// The dialogs the work screens show outside the dialog queue. UI thread only.
class SlamWorkDialogs {
 public:
  virtual ~SlamWorkDialogs() = default;
  // The job configuration dialog of `device`; none when the operator backs out.
  [[nodiscard]] virtual QCoro::Task<std::optional<SlamJobConfig>> askJobConfig(
      QPointer<SlamDevice> device) = 0;
  // A notice with one confirm button and no cancel; nobody waits for it.
  virtual void showNotice(const QString& title, const QString& text, const QString& confirm) = 0;
};

}  // namespace veyrun
