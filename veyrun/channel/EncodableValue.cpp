#include "channel/EncodableValue.h"

#include <algorithm>
#include <type_traits>

namespace veyrun {
namespace {

// -1, 0 or 1, walking each pair of elements once. Ordering with operator< alone compares a
// pair of equal elements twice (a < b, then b < a) at every level, so the work doubled per
// level of nesting: a map key of a few dozen nested lists took minutes.
int compare(const EncodableValue& left, const EncodableValue& right);

template <class Range, class Compare>
int compareRanges(const Range& mine, const Range& theirs, Compare compareElements) {
  auto a = mine.begin();
  auto b = theirs.begin();
  for (; a != mine.end() && b != theirs.end(); ++a, ++b) {
    if (const int order = compareElements(*a, *b); order != 0) return order;
  }
  if (a == mine.end()) return b == theirs.end() ? 0 : -1;
  return 1;
}

int compare(const EncodableValue& left, const EncodableValue& right) {
  const auto& mineVariant = left.variant();
  const auto& theirsVariant = right.variant();
  if (mineVariant.index() != theirsVariant.index()) {
    return mineVariant.index() < theirsVariant.index() ? -1 : 1;
  }
  return std::visit(
      [&theirsVariant](const auto& mine) {
        using Kind = std::decay_t<decltype(mine)>;
        const Kind& theirs = std::get<Kind>(theirsVariant);
        if constexpr (std::is_same_v<Kind, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<Kind, EncodableList>) {
          return compareRanges(mine, theirs, compare);
        } else if constexpr (std::is_same_v<Kind, EncodableMap>) {
          return compareRanges(mine, theirs, [](const auto& a, const auto& b) {
            const int keys = compare(a.first, b.first);
            return keys != 0 ? keys : compare(a.second, b.second);
          });
        } else {
          // Doubles keep their order as before: a NaN is neither below nor above anything.
          return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
        }
      },
      mineVariant);
}

}  // namespace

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
  return compare(left, right) < 0;
}

}  // namespace veyrun
