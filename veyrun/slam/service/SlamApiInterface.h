#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/service/ResultData.h"
#include "slam/service/SlamHttp.h"

namespace veyrun {

// The device operations' transport: one GET and one POST toward a scanner.
class SlamApiInterface {
 public:
  virtual ~SlamApiInterface() = default;
  [[nodiscard]] virtual QCoro::Task<ResultData> apiGet(QString path,
                                                       SlamGetOptions options = {}) = 0;
  [[nodiscard]] virtual QCoro::Task<ResultData> apiPost(QString path,
                                                        SlamPostOptions options = {}) = 0;
};

}  // namespace veyrun
