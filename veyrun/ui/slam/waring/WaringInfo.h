#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "ui/slam/waring/WaringLevel.h"

namespace veyrun {

// One warning. Its texts are read each time it is drawn, so a warning can show live values.
// A rich text is our own markup; a plain one may come from outside and is never read as markup.
// Two warnings are the same only when they are the same object.
class WaringInfo {
 public:
  using Text = std::function<QString()>;
  struct Texts {
    Text title;
    Text titleRich;
    Text content;
    Text contentRich;
  };

  [[nodiscard]] static std::shared_ptr<const WaringInfo> newWaring(WaringLevel level, Texts texts);

  [[nodiscard]] WaringLevel level() const { return waringLevel; }
  // The rich title when there is one, else the plain title.
  [[nodiscard]] QString titleText() const;
  [[nodiscard]] bool isTitleRich() const { return static_cast<bool>(texts.titleRich); }
  [[nodiscard]] QString contentText() const;
  [[nodiscard]] bool isContentRich() const { return static_cast<bool>(texts.contentRich); }

 private:
  // Only newWaring builds warnings.
  struct Key {
    explicit Key() = default;
  };

 public:
  WaringInfo(Key, WaringLevel level, Texts texts) : waringLevel(level), texts(std::move(texts)) {}

 private:
  WaringLevel waringLevel;
  Texts texts;
};

using WaringPtr = std::shared_ptr<const WaringInfo>;
using WaringList = std::vector<WaringPtr>;

}  // namespace veyrun
