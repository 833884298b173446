#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace veyrun {

// One run of the consent summary: plain text, or a link whose key it is.
struct PrivacyRun {
  QString text{};
  bool isLink = false;
  bool operator==(const PrivacyRun&) const = default;
};

// The split of a text into plain runs and tappable agreement names. The runs
// are laid out one by one as plain text; the summary never becomes markup.
class PrivacyView {
 public:
  // Cuts `text` at every occurrence of `keys` and of `appName`, scanning left
  // to right; at one index the key listed first wins (`appName` last). Runs of
  // `keys` are links, every other run plain; no run is empty. Empty keys are
  // skipped: they would match everywhere without consuming text.
  [[nodiscard]] static std::vector<PrivacyRun> split(const QString& text, const QStringList& keys,
                                                     const QString& appName = {});
};

}  // namespace veyrun
