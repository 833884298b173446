#pragma once

#include <QByteArray>
#include <QString>

#include "slam/service/HttpFailure.h"
#include "slam/service/ResultData.h"

namespace veyrun {

// Turns every scanner answer and every HTTP-layer failure into a ResultData,
// logging what the support engineer needs. `path` is the request path without
// its query.
class ResponseInterceptor {
 public:
  // An answer with a status from 200 to 299.
  [[nodiscard]] static ResultData onResponse(int status, const QString& reasonPhrase,
                                             const QByteArray& body, const QString& path);
  // Logs a failure (a cancellation is not logged) and gives its result.
  [[nodiscard]] static ResultData onError(const HttpFailure& failure);
};

// The result of an HTTP-layer failure: code 1, no data; the failure's message
// when there was no answer, else the answer's "message" text when its body is
// a JSON object holding one, else the reason phrase.
[[nodiscard]] ResultData resultError(const HttpFailure& failure);

}  // namespace veyrun
