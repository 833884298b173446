#pragma once

#include <variant>

#include <QString>
#include <QStringList>

#include "kavo/ui/common/StateController.h"
#include "utils/Observable.h"

namespace kavo {

class KavoRepository;

// The lines of the raw data view, oldest first.
struct RtkDataState {
  static constexpr qsizetype maxLines = 999;

  QStringList lines;

  [[nodiscard]] RtkDataState copyWith(QStringList next) const { return RtkDataState{next}; }
  bool operator==(const RtkDataState&) const = default;
};

struct DataReceivedEvent {
  QString text;
};
using RtkDataEvent = std::variant<DataReceivedEvent>;

// Keeps the text chunks the current receiver sends while the data view lives: one line per
// chunk, at most 999, the oldest dropped first. Passwords in the text are shown as "***", as
// in the receiver log. UI thread only.
class RtkDataBloc final : public StateController<RtkDataState, RtkDataEvent> {
 public:
  explicit RtkDataBloc(KavoRepository& receivers);
  // On the run's repository.
  RtkDataBloc();

 protected:
  void onEvent(const RtkDataEvent& event) override;
  void onClose() override;

 private:
  veyrun::Subscription dataSubscription;
};

}  // namespace kavo
