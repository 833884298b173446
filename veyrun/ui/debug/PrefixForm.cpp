#include "ui/debug/PrefixForm.h"

#include "slam/models/SlamWifi.h"

namespace veyrun {

PrefixForm::PrefixForm(const SlamWifi& lists, QObject* parent) : QObject(parent), lists(lists) {}

void PrefixForm::setText(const QString& text) {
  if (text == typed) return;
  typed = text;
  shownError = validate(lists, typed);
  emit changed();
}

QString PrefixForm::hint() {
  return QStringLiteral("请输入slam wifi前缀:");
}

QString PrefixForm::validate(const SlamWifi& lists, const QString& text) {
  if (text.isEmpty()) return QStringLiteral("不能为空");
  if (lists.contains(text.toLower())) return QStringLiteral("该前缀已存在");
  if (text.contains(u'_')) return QStringLiteral("请输入'_'前的内容");
  return {};
}

bool PrefixForm::check() {
  shownError = validate(lists, typed);
  emit changed();
  return shownError.isEmpty();
}

void PrefixForm::clear() {
  typed.clear();
  shownError.clear();
  emit changed();
}

}  // namespace veyrun
