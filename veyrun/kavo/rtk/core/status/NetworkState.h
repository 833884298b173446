#pragma once

#include <optional>

#include "kavo/rtk/core/model/OrvelRecords.h"

namespace kavo {

enum class NetworkError : int { simCard = 1, data = 2, apn = 4 };

// The receiver's mobile network: signal, error bits, APN and operator.
class NetworkState {
 public:
  std::optional<int> quality;
  std::optional<ApnInfo> apn;
  std::optional<MccMnc> mccMnc;

  struct Changes {
    std::optional<int> quality;
    std::optional<ApnInfo> apn;
    std::optional<MccMnc> mccMnc;
  };
  // A new state in which each given value replaces the old one; the error bits are copied.
  [[nodiscard]] NetworkState copyWith(const Changes& changes) const;
  void add(NetworkError error) { errors |= int(error); }
  void remove(NetworkError error) { errors &= ~int(error); }
  [[nodiscard]] bool has(NetworkError error) const { return errors & int(error); }
  [[nodiscard]] int errorBits() const { return errors; }

 private:
  int errors = 0;
};

}  // namespace kavo
