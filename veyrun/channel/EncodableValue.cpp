#include "channel/EncodableValue.h"

#include <algorithm>
#include <type_traits>

namespace veyrun {

bool operator==(const EncodableValue& left, const EncodableValue& right) {
  if (left.value.index() != right.value.index()) return false;
  return std::visit(
      [&right](const auto& mine) {
        using Kind = std::decay_t<decltype(mine)>;
        const Kind& theirs = std::get<Kind>(right.value);
        if constexpr (std::is_same_v<Kind, std::monostate>) {
          return true;
        } else if constexpr (std::is_same_v<Kind, EncodableList>) {
          return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
        } else if constexpr (std::is_same_v<Kind, EncodableMap>) {
          return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                            [](const auto& a, const auto& b) {
                              return a.first == b.first && a.second == b.second;
                            });
        } else {
          return mine == theirs;
        }
      },
      left.value);
}

bool operator<(const EncodableValue& left, const EncodableValue& right) {
  if (left.value.index() != right.value.index()) return left.value.index() < right.value.index();
  return std::visit(
      [&right](const auto& mine) {
        using Kind = std::decay_t<decltype(mine)>;
        const Kind& theirs = std::get<Kind>(right.value);
        if constexpr (std::is_same_v<Kind, std::monostate>) {
          return false;
        } else if constexpr (std::is_same_v<Kind, EncodableList>) {
          return std::lexicographical_compare(mine.begin(), mine.end(), theirs.begin(),
                                              theirs.end());
        } else if constexpr (std::is_same_v<Kind, EncodableMap>) {
          return std::lexicographical_compare(
              mine.begin(), mine.end(), theirs.begin(), theirs.end(),
              [](const auto& a, const auto& b) {
                return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
              });
        } else {
          return mine < theirs;
        }
      },
      left.value);
}

}  // namespace veyrun
