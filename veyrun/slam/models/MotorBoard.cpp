/*
 * Reads the board's values through one JsonReader, converts the voltages and phase currents on the
 * way in, and leaves the other readings as sent. The conversions also run on the 0 that a failed
 * read answers, but finish then returns the failure instead of the record.
 */
#include "slam/models/MotorBoard.h"

#include "slam/models/Battery.h"
#include "slam/models/RecordText.h"

namespace veyrun {

RecordResult<MotorBoard> MotorBoard::fromMap(const QJsonObject& json) {
  JsonReader in(json);
  MotorBoard board;
  // The scanner sends the battery voltage and the phase currents in units already.
  board.totalVoltage = convertVoltage(in.number("total_voltage"));
  board.batVoltage = convertCommon(in.number("battery_voltage"));
  board.lidarVoltage = convertVoltage(in.number("lidar_voltage"));
  board.mcPhCurrent0 = convertCommon(in.number("mc_ph_current_1"));
  board.mcPhCurrent1 = convertCommon(in.number("mc_ph_current_2"));
  board.mcPhCurrent2 = convertCommon(in.number("mc_ph_current_3"));
  board.rotateSpeed = in.number("rotate_speed");
  board.motorState = in.number("motor_state");
  board.rasterNum = in.number("raster_num");
  board.tempRk = in.number("temp_rk");
  board.tempFpga = in.number("temp_fpga");
  board.ppsCount = in.number("pps_count");
  return in.finish(std::move(board));
}

QString MotorBoard::toString() const {
  using recordText::number;
  using recordText::real;
  // The first arg call takes nine texts and fills %1 to %9; the second fills the remaining %10 to
  // %12. The order of the arguments must follow the order of the labels.
  return QStringLiteral(
             "MotorBoard{totalVoltage: %1, batVoltage: %2, lidarVoltage: %3, mcPhCurrent0: %4, "
             "mcPhCurrent1: %5, mcPhCurrent2: %6, rotateSpeed: %7, motorState: %8, "
             "rasterNum: %9, tempRk: %10, tempFpga: %11, ppsCount: %12}")
      .arg(real(totalVoltage), real(batVoltage), real(lidarVoltage), real(mcPhCurrent0),
           real(mcPhCurrent1), real(mcPhCurrent2), number(rotateSpeed), number(motorState),
           number(rasterNum))
      .arg(number(tempRk), number(tempFpga), number(ppsCount));
}

}  // namespace veyrun
