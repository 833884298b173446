#pragma once

#include <QByteArray>
#include <QString>

#include "utils/Result.h"

namespace veyrun {

enum class FeedbackRefusal {
  notJson,  // no JSON object: the detail is the parser's reason
  refused,  // a "status" other than the number 0: the detail names it as the answer has it
};

// The feedback service's answer to a submission: taken only as a JSON object whose "status" is
// the number 0.
[[nodiscard]] Result<void, FeedbackRefusal> readFeedbackAnswer(const QByteArray& body);

}  // namespace veyrun
