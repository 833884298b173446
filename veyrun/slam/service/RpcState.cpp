/*
 * Builds the text form of a state, which ResultData::toString embeds in its own.
 */
#include "slam/service/RpcState.h"

namespace veyrun {

QString RpcState::toString() const {
  return QStringLiteral("RpcError{code: %1, message: %2}")
      .arg(code.toString(), message.value_or(QStringLiteral("null")));
}

}  // namespace veyrun
