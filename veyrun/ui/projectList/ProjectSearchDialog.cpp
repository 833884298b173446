/*
 * Backs a keyword prompt: its texts, the typed keyword and the error line. Each edit replaces the
 * whole state through setState(), and an accepted confirmation first asks for the dialog to be
 * closed, then hands the keyword to the opener's callback.
 */
#include "ui/projectList/ProjectSearchDialog.h"

#include "ui/projectList/ProjectTexts.h"

namespace veyrun {

using projectTexts::text;

ProjectSearchDialog::ProjectSearchDialog(QString keyword, std::function<void(QString)> onSearch,
                                         QObject* parent)
    : QObject(parent), state{.keyword = std::move(keyword)}, onSearch(std::move(onSearch)) {}

QString ProjectSearchDialog::title() const {
  return text("projectListSearch", QStringLiteral("Search Project"));
}

QString ProjectSearchDialog::line() const {
  return text("projectListSearchInput",
              QStringLiteral("enter sortie number/ project name / project id"));
}

// A dialog opened with an empty keyword shows no error until `edited` is set; typing "a" and
// erasing it does that.
QString ProjectSearchDialog::errorText() const {
  if (!state.edited || !state.keyword.isEmpty()) return {};
  return text("projectListSearchNotEmpty", QStringLiteral("The keyword can't be empty'"));
}

QString ProjectSearchDialog::cancelText() const {
  return text("cancel", QStringLiteral("Cancel"));
}

QString ProjectSearchDialog::confirmText() const {
  return text("confirm", QStringLiteral("Confirm"));
}

void ProjectSearchDialog::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void ProjectSearchDialog::setKeyword(const QString& keyword) {
  setState({.keyword = keyword, .edited = true});
}

void ProjectSearchDialog::confirm() {
  setState({.keyword = state.keyword, .edited = true});
  if (state.keyword.isEmpty()) return;
  // Copied first: a closeRequested() handler may destroy the dialog, and the search must still
  // have its keyword and callback.
  const QString keyword = state.keyword;
  const auto run = onSearch;
  emit closeRequested();
  if (run) run(keyword);
}

}  // namespace veyrun
