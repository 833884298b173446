#pragma once

#include <QString>

namespace veyrun {

// The rules of a record point's name.
class RecordPointName {
 public:
  static constexpr int editLimit = 32;

  // True for the empty name and for 1 to 30 letters, digits, hyphens and underscores.
  [[nodiscard]] static bool isValid(const QString& name);
  // The rule's text, shown when a name is refused.
  [[nodiscard]] static QString ruleText();
  // What the edit field holds after the user typed `typed` over `before`: every character but
  // letters, digits, hyphens and underscores dropped; an edit past `editLimit` is not taken.
  [[nodiscard]] static QString edited(const QString& before, const QString& typed);
};

}  // namespace veyrun
