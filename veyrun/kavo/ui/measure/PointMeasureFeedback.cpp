/*
 * Turns measurement messages into speech, toasts and the next point name. The subscription made in
 * the constructor feeds onMessage(), which acts on success and error and only logs the other
 * types. The name goes back to the bloc as an ordinary edit event, so it takes the same path as
 * typing.
 */
#include "kavo/ui/measure/PointMeasureFeedback.h"

#include "kavo/generated/l10n/S.h"
#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/tts/SpeechEngine.h"

namespace kavo {

QString errorDescription(Error error) {
  const l10n::S s = l10n::S::current();
  switch (error) {
    case Error::noDevice:
      return s.warningOfNoDevice();
    case Error::parameterError:
      return s.warningOfParameterError();
    case Error::gpsUnavailable:
      return s.warningOfGpsUnavailable();
    case Error::timeout:
      return s.warningOfMeasurementTimeout();
    case Error::cancel:
      return s.warningOfCancel();
    case Error::saveFailed:
      break;
  }
  // Reached by saveFailed, which has no text of its own and takes the general one.
  return s.commandFailure();
}

HintLevel errorLevel(Error error) {
  return error == Error::saveFailed ? HintLevel::error : HintLevel::warning;
}

// The listener captures this, so the object must stay at one address.
PointMeasureFeedback::PointMeasureFeedback(Deps given)
    : deps(std::move(given)),
      subscription(deps.bloc.listenNotice(
          [this](const PointMeasureMessage& message) { onMessage(message); })) {}

void PointMeasureFeedback::onMessage(const PointMeasureMessage& message) {
  qCDebug(rtkConsole).noquote() << "PointMeasureMessage:" + messageTypeName(message.type);
  if (message.type == PointMeasureMessageType::measureSuccess) {
    const auto& point = std::get<CoordPoint>(message.data);
    const QString saved = l10n::S::current().saved();
    // Spoken whether or not announcements are on: the operator may not be looking.
    deps.speech.say(saved);
    showToast(deps.toasts, saved, HintLevel::normal);
    // Calling an empty std::function throws, hence the test.
    if (deps.openPoint) deps.openPoint(point.id);
    // Counted on from the name in the bloc's state, not from the stored point: "P09" there becomes
    // "P10".
    deps.bloc.add(PointNameChanged{nextPointName(deps.bloc.state().name.value())});
  } else if (message.type == PointMeasureMessageType::measureError) {
    const Error error = std::get<Error>(message.data);
    showToast(deps.toasts, errorDescription(error), errorLevel(error));
  }
}

}  // namespace kavo
