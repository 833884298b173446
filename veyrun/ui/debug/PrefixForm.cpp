/*
 * Keeps the typed prefix and its validation message in one state, so a single changed signal
 * covers both and setting an equal state stays silent.
 */
#include "ui/debug/PrefixForm.h"

#include "slam/models/SlamWifi.h"

namespace veyrun {

PrefixForm::PrefixForm(const SlamWifi& lists, QObject* parent) : QObject(parent), lists(lists) {}

void PrefixForm::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit changed();
}

void PrefixForm::setText(const QString& text) {
  if (text == state.text) return;
  setState({.text = text, .errorText = validate(lists, text)});
}

QString PrefixForm::hint() {
  return QStringLiteral("请输入slam wifi前缀:");
}

QString PrefixForm::validate(const SlamWifi& lists, const QString& text) {
  // The first failing rule decides the message, so a text in the lists that also holds '_' is
  // reported as existing.
  if (text.isEmpty()) return QStringLiteral("不能为空");
  if (lists.contains(text.toLower())) return QStringLiteral("该前缀已存在");
  if (text.contains(u'_')) return QStringLiteral("请输入'_'前的内容");
  return {};
}

bool PrefixForm::check() {
  State next = state;
  next.errorText = validate(lists, state.text);
  setState(next);
  return state.errorText.isEmpty();
}

void PrefixForm::clear() {
  // Leaves no message even though validate refuses an empty text; check brings that message back.
  setState({});
}

}  // namespace veyrun
