#include "ui/slam/control_point/GcpNameForm.h"

#include "ui/slam/control_point/RecordPointName.h"

namespace veyrun {

void GcpNameForm::setName(const QString& next) {
  if (next == text) return;
  text = next;
  emit changed();
}

void GcpNameForm::setHasNameField(bool hasField) {
  if (hasField == named) return;
  named = hasField;
  emit changed();
}

void GcpNameForm::setCapture(QObject* next) {
  if (next == shot) return;
  shot = next;
  emit changed();
}

bool GcpNameForm::validate() {
  const bool ok = !named || RecordPointName::isValid(text);
  const QString next = ok ? QString() : RecordPointName::ruleText();
  if (next != error) {
    error = next;
    emit changed();
  }
  return ok;
}

void GcpNameForm::clear() {
  if (text.isEmpty() && error.isEmpty()) return;
  text.clear();
  error.clear();
  emit changed();
}

}  // namespace veyrun
