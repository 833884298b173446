#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>

namespace veyrun {

// The status line and header fields of an HTTP/1.x answer.
struct AnswerHead {
  int status = 0;
  std::vector<std::pair<QByteArray, QByteArray>> fields{};  // lower-case names, trimmed values
  qsizetype length = 0;  // bytes up to and including the blank line

  // True when the WWW-Authenticate fields offer the Basic scheme and no other.
  [[nodiscard]] bool asksOnlyBasic() const;
};

struct AnswerHeadRead {
  enum class State { incomplete, complete, malformed };
  State state = State::incomplete;
  AnswerHead head{};
};

// Reads the head at the start of what has arrived so far. A head that does not end within
// maxAnswerHeadBytes is malformed.
inline constexpr qsizetype maxAnswerHeadBytes = 64 * 1024;
[[nodiscard]] AnswerHeadRead readAnswerHead(QByteArrayView received);

}  // namespace veyrun
