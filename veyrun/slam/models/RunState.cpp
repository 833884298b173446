/*
 * Reads a run state from a JSON object and prints it as one line of text.
 */
#include "slam/models/RunState.h"

#include "slam/models/DecimalRounding.h"
#include "slam/models/RecordText.h"

namespace veyrun {

RecordResult<RunState> RunState::fromMap(const QJsonObject& json) {
  JsonReader in(json);
  RunState state;
  state.name = in.text("name");
  state.runTime = in.requiredInt("run_time");
  state.runRote = in.requiredInt("run_rote");
  // The three loads are kept at one decimal place, so 37.25 is stored as 37.3 and prints that way.
  state.cpuUse = roundHalfAwayFromZero(in.number("cpu_use"), 1);
  state.memUse = roundHalfAwayFromZero(in.number("mem_use"), 1);
  state.cpuTemp = roundHalfAwayFromZero(in.number("cpu_temp"), 1);
  state.recordTime = in.requiredInt("record_time");
  state.ssdMounted = in.requiredInt("ssd_mount") == 1;
  return in.finish(std::move(state));
}

QString RunState::toString() const {
  using recordText::real;
  // The single arg call fills all places in one pass, so a "%2" inside the name is not replaced by
  // a later value.
  return QStringLiteral(
             "RunState{name: %1, runTime: %2, runRote: %3, cpuUse: %4, memUse: %5, cpuTemp: %6, "
             "recordTime: %7, ssdMounted: %8}")
      .arg(name, QString::number(runTime), QString::number(runRote), real(cpuUse), real(memUse),
           real(cpuTemp), QString::number(recordTime), recordText::boolean(ssdMounted));
}

}  // namespace veyrun
