#pragma once

#include <QHttpServerResponder>
#include <QString>

namespace veyrun {

// The plain-text answer to one live-data request.
struct LiveHttpAnswer {
  QString text;
  QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
};

}  // namespace veyrun
