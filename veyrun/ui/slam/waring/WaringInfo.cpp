/*
 * Builds warnings and runs their text callbacks at each call, a rich text winning over the plain
 * one and an unset pair giving an empty string.
 */
#include "ui/slam/waring/WaringInfo.h"

namespace veyrun {

std::shared_ptr<const WaringInfo> WaringInfo::newWaring(WaringLevel level, Texts texts) {
  return std::make_shared<const WaringInfo>(Key{}, level, std::move(texts));
}

QString WaringInfo::titleText() const {
  if (texts.titleRich) return texts.titleRich();
  return texts.title ? texts.title() : QString();
}

QString WaringInfo::contentText() const {
  if (texts.contentRich) return texts.contentRich();
  return texts.content ? texts.content() : QString();
}

}  // namespace veyrun
