/*
 * Holds the add dialog's form as one state value. Each setter copies the state, changes the copy
 * and hands it to setState(), so that QML hears one changed() per real change and none when
 * nothing differs.
 */
#include "ui/slam/control_point/GcpNameForm.h"

#include "ui/capture/CaptureController.h"
#include "ui/slam/control_point/RecordPointName.h"

namespace veyrun {

void GcpNameForm::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit changed();
}

void GcpNameForm::setName(const QString& next) {
  State edited = state;
  edited.name = next;
  setState(std::move(edited));
}

void GcpNameForm::setHasNameField(bool hasField) {
  State next = state;
  next.hasNameField = hasField;
  setState(std::move(next));
}

CaptureController* GcpNameForm::capture() const {
  return qobject_cast<CaptureController*>(state.capture);
}

void GcpNameForm::setCapture(QObject* capture) {
  State next = state;
  next.capture = capture;
  setState(std::move(next));
}

bool GcpNameForm::validate() {
  // Without a name field there is nothing to refuse, so a leftover name is not judged.
  const bool ok = !state.hasNameField || RecordPointName::isValid(state.name);
  State next = state;
  next.errorText = ok ? QString() : RecordPointName::ruleText();
  setState(std::move(next));
  return ok;
}

void GcpNameForm::clear() {
  State next = state;
  next.name.clear();
  next.errorText.clear();
  setState(std::move(next));
}

}  // namespace veyrun
