/*
 * Turns each text chunk from the receiver into an event that appends one redacted line to the
 * state; closing cancels the subscription.
 */
#include "kavo/ui/status/rtk_data/RtkDataBloc.h"

#include "kavo/rtk/core/SentenceRedaction.h"
#include "kavo/rtk/device/KavoRepository.h"

namespace kavo {

RtkDataBloc::RtkDataBloc(KavoRepository& receivers) : StateController(RtkDataState{}) {
  dataSubscription = receivers.listenData(bound([this](const QString& text) {
    // The APN page hides the receiver's password; this view must not show it either.
    add(DataReceivedEvent{redactSentences(text)});
  }));
}

RtkDataBloc::RtkDataBloc() : RtkDataBloc(KavoRepository::instance()) {}

void RtkDataBloc::onEvent(const RtkDataEvent& event) {
  const auto& received = std::get<DataReceivedEvent>(event);
  QStringList next = state().lines;
  next.append(received.text);
  // One line arrives per event, so one removal holds the limit: 999 lines become 1000, then 999
  // again.
  if (next.size() > RtkDataState::maxLines) next.removeFirst();
  emitState(state().copyWith(std::move(next)));
}

void RtkDataBloc::onClose() {
  dataSubscription.cancel();
}

}  // namespace kavo
