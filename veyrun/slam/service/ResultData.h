#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

#include "slam/service/RpcState.h"

namespace veyrun {

// The result of every scanner HTTP request: a state plus the envelope's "data".
struct ResultData {
  RpcState state;
  // Absent when the answer had no "data" member or the request failed.
  std::optional<QJsonValue> data;
  // The HTTP status of an answer outside 2xx; absent for envelopes and transport failures.
  std::optional<int> httpStatus{};

  [[nodiscard]] bool isSuccess() const { return state.code == RpcCode::success(); }
  [[nodiscard]] static ResultData success(std::optional<QJsonValue> data) {
    return {{RpcCode::success(), std::nullopt}, std::move(data)};
  }
  [[nodiscard]] static ResultData error(RpcState state) { return {std::move(state), std::nullopt}; }
  // "ResultData{state: ..., data: ...}"
  [[nodiscard]] QString toString() const;

  bool operator==(const ResultData&) const = default;
};

}  // namespace veyrun
