/*
 * Splits a text into plain and link runs by searching repeatedly for the nearest key and moving
 * past it.
 */
#include "widgets/dialog/PrivacyView.h"

namespace veyrun {
namespace {
struct Match {
  qsizetype index = -1;
  qsizetype key = -1;
};

// The key occurring first at or after `from`; on a tie the earlier key wins.
Match nextMatch(const QString& text, const QStringList& fullKeys, qsizetype from) {
  Match best;
  for (qsizetype k = 0; k < fullKeys.size(); ++k) {
    if (fullKeys[k].isEmpty()) continue;
    const qsizetype index = text.indexOf(fullKeys[k], from);
    if (index >= 0 && (best.index < 0 || index < best.index)) best = {index, k};
  }
  return best;
}
}  // namespace

std::vector<PrivacyRun> PrivacyView::split(const QString& text, const QStringList& keys,
                                           const QString& appName) {
  QStringList fullKeys = keys;
  fullKeys.append(appName);
  std::vector<PrivacyRun> runs;
  qsizetype position = 0;
  // With the key "Terms", "See Terms now" matches at 4: "See " is plain, "Terms" a link, and the
  // rest from position 9 is plain.
  for (Match match = nextMatch(text, fullKeys, position); match.index >= 0;
       match = nextMatch(text, fullKeys, position)) {
    if (match.index > position) runs.push_back({text.mid(position, match.index - position)});
    // The app name sits at index keys.size(), so with two keys it is match 2 and stays plain.
    runs.push_back({fullKeys[match.key], match.key < keys.size()});
    position = match.index + fullKeys[match.key].size();
  }
  if (position < text.size()) runs.push_back({text.mid(position)});
  return runs;
}

}  // namespace veyrun
