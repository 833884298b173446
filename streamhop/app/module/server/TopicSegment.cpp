/*
 * Tells whether text can stand as one topic level; empty text passes.
 */
#include "app/module/server/TopicSegment.h"

namespace streamhop {

bool isTopicSegment(const QString& text) {
  for (const QChar c : text) {
    if (c == u'/' || c == u'+' || c == u'#' || c == QChar(u'\0')) return false;
  }
  return true;
}

}  // namespace streamhop
