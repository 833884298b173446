#include "ui/projectList/ProjectSearchDialog.h"

#include "ui/projectList/ProjectTexts.h"

namespace veyrun {

using projectTexts::text;

ProjectSearchDialog::ProjectSearchDialog(QString keyword, std::function<void(QString)> onSearch,
                                         QObject* parent)
    : QObject(parent), typed(std::move(keyword)), onSearch(std::move(onSearch)) {}

QString ProjectSearchDialog::title() const {
  return text("projectListSearch", QStringLiteral("Search Project"));
}

QString ProjectSearchDialog::line() const {
  return text("projectListSearchInput",
              QStringLiteral("enter sortie number/ project name / project id"));
}

QString ProjectSearchDialog::errorText() const {
  if (!edited || !typed.isEmpty()) return {};
  return text("projectListSearchNotEmpty", QStringLiteral("The keyword can't be empty'"));
}

QString ProjectSearchDialog::cancelText() const {
  return text("cancel", QStringLiteral("Cancel"));
}

QString ProjectSearchDialog::confirmText() const {
  return text("confirm", QStringLiteral("Confirm"));
}

void ProjectSearchDialog::setKeyword(const QString& keyword) {
  if (keyword == typed && edited) return;
  typed = keyword;
  edited = true;
  emit keywordChanged();
}

void ProjectSearchDialog::confirm() {
  if (!edited) {
    edited = true;
    emit keywordChanged();
  }
  if (typed.isEmpty()) return;
  const QString keyword = typed;
  const auto run = onSearch;
  emit closeRequested();
  if (run) run(keyword);
}

}  // namespace veyrun
