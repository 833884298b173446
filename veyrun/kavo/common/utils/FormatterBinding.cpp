/*
 * Filters edits after the field has made them: a text change is compared with the last accepted
 * state, and whatever the chain answers differently is written back. Setting a target stores its
 * present text and cursor as that state without judging them, and cursor moves keep it current
 * between edits. The write-back raises the field's own notify signals, so a flag held during it
 * stops the handlers from judging their own correction.
 */
#include "kavo/common/utils/FormatterBinding.h"

#include <QMetaProperty>

namespace kavo {
namespace {

// Connects by index because the field's type is known only at run time. A missing property, or one
// without a notify signal, yields an empty connection, which can still be passed to disconnect
// later.
QMetaObject::Connection followNotify(QObject* source, const char* property, QObject* receiver,
                                     const char* slot) {
  const QMetaObject* meta = source->metaObject();
  const int index = meta->indexOfProperty(property);
  if (index < 0 || !meta->property(index).hasNotifySignal()) return {};
  const int method = receiver->metaObject()->indexOfSlot(slot);
  return QMetaObject::connect(source, meta->property(index).notifySignalIndex(), receiver, method);
}

}  // namespace

void FormatterBinding::setTarget(QObject* target) {
  if (field == target) return;
  QObject::disconnect(textConnection);
  QObject::disconnect(cursorConnection);
  field = target;
  if (field) {
    // The notify signals reach these two by their index.
    textConnection = followNotify(field, "text", this, "onTextChanged()");
    cursorConnection = followNotify(field, "cursorPosition", this, "onCursorMoved()");
    accepted = current();
  }
  emit targetChanged();
}

void FormatterBinding::setKind(const QString& kind) {
  chainKind = kind;
  rebuildChain();
  emit kindChanged();
}

void FormatterBinding::setMax(const QVariant& value) {
  upper = value;
  rebuildChain();
  emit kindChanged();
}

void FormatterBinding::setMin(const QVariant& value) {
  lower = value;
  rebuildChain();
  emit kindChanged();
}

// Clearing the name matters: setKind, setMax and setMin rebuild from it, so calling one of them
// afterwards replaces the chain given here.
void FormatterBinding::setChain(FormatterChain newChain) {
  chainKind.clear();
  chain = std::move(newChain);
}

void FormatterBinding::rebuildChain() {
  // An unset, null or non-numeric QML value means no limit; it must not turn into a limit of 0.
  const auto bound = [](const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isValid() && !value.isNull() && ok ? std::optional<double>(number) : std::nullopt;
  };
  if (chainKind == QStringLiteral("dms")) {
    chain = Input::dms();
  } else if (chainKind == QStringLiteral("floatNumber")) {
    chain = Input::floatNumber(bound(upper), bound(lower));
  } else if (chainKind == QStringLiteral("projectName")) {
    chain = Input::projectName();
  } else if (chainKind == QStringLiteral("projectDescription")) {
    chain = Input::projectDescription();
  } else if (chainKind == QStringLiteral("antennaHeight")) {
    // The phase-centre height: only digits with one point between, at most 20 characters.
    chain = {Input::allow(QRegularExpression(Input::floatNumberReg())), Input::lengthLimit(20)};
  } else {
    chain.clear();
  }
}

EditValue FormatterBinding::current() const {
  const int cursor = field->property("cursorPosition").toInt();
  const QVariant start = field->property("selectionStart");
  const QVariant end = field->property("selectionEnd");
  // Without a real selection both ends sit at the cursor, so cursor 2 gives 2 and 2.
  EditValue value{field->property("text").toString(), cursor, cursor};
  if (start.isValid() && end.isValid() && start.toInt() != end.toInt()) {
    value.selectionStart = start.toInt();
    value.selectionEnd = end.toInt();
  }
  return value;
}

void FormatterBinding::show(const EditValue& value) {
  applying = true;
  // The text goes first, since the cursor position must fit the new text and setting text may move
  // the cursor.
  field->setProperty("text", value.text);
  if (value.selectionStart >= 0) field->setProperty("cursorPosition", value.selectionStart);
  applying = false;
}

void FormatterBinding::onTextChanged() {
  if (applying || !field) return;
  const EditValue typed = current();
  const EditValue result = chain.empty() ? typed : applyFormatters(chain, accepted, typed);
  if (result.text != typed.text ||
      (result.selectionStart >= 0 && result.selectionStart != typed.selectionStart)) {
    show(result);
  }
  // Read back from the field, so the next edit is compared with what it really holds.
  accepted = current();
  emit filtered(accepted.text);
}

void FormatterBinding::onCursorMoved() {
  // A cursor moved by a tap or an arrow key is where the next edit starts.
  if (applying || !field) return;
  const EditValue now = current();
  // If the cursor signal comes before the text signal, the text already differs; the old state
  // must then survive for onTextChanged to compare with.
  if (now.text == accepted.text) accepted = now;
}

}  // namespace kavo
