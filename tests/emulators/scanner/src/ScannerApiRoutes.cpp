/*
 * Registers the scanner's HTTP API on a route table, with handlers that read and change one shared
 * ScannerState. A request reaches its handler through the table, the handler checks the query or
 * body, updates the state if needed and wraps its data in the JSON envelope. A value set through
 * one path therefore shows up in the answers of others: the motor speed, for example, can be set
 * and read through paths of both generations. The handlers hold the state by reference, so it must
 * outlive the table.
 */
#include "ScannerApiRoutes.h"

#include <QDateTime>
#include <QJsonDocument>

namespace veyrun::emulator {
namespace {

HttpResponse ok(const QJsonValue& data) {
  return HttpResponse::envelope({{"status", 0}, {"message", "success"}, {"data", data}});
}

// A refusal still travels as HTTP 200. The client learns of it from "status" 1 in the envelope,
// and "data" is null.
HttpResponse refused(const QString& message) {
  return HttpResponse::envelope({{"status", 1}, {"message", message}, {"data", QJsonValue()}});
}

// A missing key, an empty text and a text that is no whole number all give the fallback: "12"
// yields 12, while "1.5" with fallback 0 yields 0. Callers that must tell a missing value from a
// bad one have to ask queryValue themselves.
int intQuery(const HttpRequest& request, const QString& key, int fallback) {
  bool whole = false;
  const int value = request.queryValue(key).value_or(QString()).toInt(&whole);
  return whole ? value : fallback;
}

// Only the main number can be set from outside: "x8" for the pellar model, "rk_soft_ver" for the
// others. Without a set value they report 1464 and 30021; the remaining fields are fixed.
QJsonObject versionOf(ScannerModel model, std::optional<qint64> main) {
  if (model == ScannerModel::pellar) {
    return {{"x8", main.value_or(1464)},
            {"vs405", 120},
            {"vs1126", 130},
            {"fpga", 140},
            {"lidar", 150}};
  }
  return {{"rk_hard_ver", 1},     {"rk_soft_ver", main.value_or(30021)},
          {"rk_uuid_0", 0x1a2b},  {"rk_uuid_1", 0x3c4d},
          {"rk_uuid_2", 0x5e6f},  {"fpga_hard_ver", 1},
          {"fpga_soft_ver", 200}, {"fpga_uuid_0", 0x101},
          {"fpga_uuid_1", 0x102}, {"fpga_uuid_2", 0x103},
          {"mcu_hard_ver", 1},    {"mcu_soft_ver", 300},
          {"mcu_uuid_0", 0x201},  {"mcu_uuid_1", 0x202},
          {"mcu_uuid_2", 0x203}};
}

QJsonObject errorStatusOf(const ScannerState& state) {
  if (state.isFirstGeneration()) {
    // Success bits set where the scanner reports success: nothing is wrong.
    return {{"statusCode1", 0},    {"statusCode2", 7}, {"statusCode3", 0x600},
            {"statusCode4", 0xEF}, {"statusCode5", 0}, {"devStatus", "ok"}};
  }
  // Data readiness is the one thing that changes in this answer: "code_command" is 32768 (0x8000)
  // when data is ready and 0 otherwise.
  const qint64 command = state.isDataReady() ? 0x8000 : 0;
  return {{"code_command", command}, {"code_mcu", 0},   {"code_fpga", 0},
          {"code_i2000", 0},         {"code_imu", 0},   {"code_raster", 0},
          {"code_time_sync", 0},     {"code_lidar", 0}, {"code_camera", 0}};
}

// The prefix keeps the keys of two cameras apart in one flat object: "opt" gives "optCamOpen" and
// "cor" gives "corCamOpen".
QJsonObject cameraSet(const char* prefix) {
  const QString p = QString::fromLatin1(prefix);
  return {{p + "CamOpen", 1},         {p + "CamRecMode", 0},       {p + "CamEncShareMode", 0},
          {p + "CamYuvShareMode", 0}, {p + "CamContShootMode", 0}, {p + "CamExpos", 2},
          {p + "CamInter", 2}};
}

// camType 4 is the optical camera, 2 the colour one; controlType 1 switches the camera (bit 0
// of its state follows), 6 sets its exposure code. Other controls are taken and change nothing.
HttpResponse setCameraConfig(ScannerState& state, const HttpRequest& request) {
  // The fallback -1 lies outside the accepted values of camType and controlType, so a missing one
  // is refused below. For param it is no such mark, which is why its presence is checked through
  // queryValue.
  const int camType = intQuery(request, "camType", -1);
  const int controlType = intQuery(request, "controlType", -1);
  const int param = intQuery(request, "param", -1);
  const QString prefix = camType == 4   ? QStringLiteral("opt")
                         : camType == 2 ? QStringLiteral("cor")
                                        : QString();
  if (prefix.isEmpty() || controlType < 1 || controlType > 7 || !request.queryValue("param")) {
    return refused("camType, controlType and param needed");
  }
  if (controlType == 1) {
    state.camera.insert(prefix + "CamOpen", param);
    // Only bit 0 follows the switch and the other bits are kept: a state of 2 becomes 3 with param
    // 1, and 3 goes back to 2 with param 0.
    const int bits = state.camera.value(prefix + "CamState").toInt();
    state.camera.insert(prefix + "CamState", param == 1 ? (bits | 1) : (bits & ~1));
  } else if (controlType == 6) {
    state.camera.insert(prefix + "CamExpos", param);
  }
  return ok(QJsonObject{});
}

void addShared(RouteTable& routes, ScannerState& state) {
  // This helper refers to the routes argument and serves only while the function runs. Handlers
  // outlive the call, so they must capture the state and not the helper.
  const auto get = [&routes](const char* path, RouteTable::Handler handler) {
    routes.add("GET", QString::fromLatin1(path), std::move(handler));
  };
  // The answer is copied into the handler, which runs long after this function has returned. Paths
  // registered this way ignore their query and change nothing in the state.
  const auto fixed = [&get](const char* path, QJsonValue data) {
    get(path, [data](const HttpRequest&) { return ok(data); });
  };
  get("/", [&state](const HttpRequest&) {
    QJsonObject status{{"DisableSlamAlg", false},
                       {"RuleJsonVersion", "1.0.2"},
                       {"IsSlamStart", true},
                       {"algVersion", "2.3.0"}};
    // Without a set temperature the key is left out altogether, not sent as null or 0.
    if (state.deviceTemp) status.insert("DeviceTemp", *state.deviceTemp);
    return ok(QJsonObject{{"version", "2.3.0"}, {"config", QJsonObject{{"Status", status}}}});
  });
  get("/slam/get_work_status", [&state](const HttpRequest&) {
    // The status is copied before the reset, so the poll that completes an ending still reports
    // the old value. On the first generation, end_work sets 3, the next poll answers 3 and resets
    // the work, and the poll after that sees what resetWork left.
    const int reported = state.workStatus;
    if (state.endingWork) {
      state.endingWork = false;
      state.resetWork();
    }
    return ok(QJsonObject{{"status", reported}});
  });
  get("/slam/get_serial_number", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"serialNo", state.serial}});
  });
  get("/slam/get_version",
      [&state](const HttpRequest&) { return ok(versionOf(state.model, state.firmwareVersion)); });
  get("/slam/start_work", [&state](const HttpRequest&) {
    // A running job is status 2 on the first generation and 1 on the others.
    state.workStatus = state.isFirstGeneration() ? 2 : 1;
    state.workSeconds = 0;
    state.savingLeft = 0;
    return ok(QJsonObject{});
  });
  get("/slam/end_work", [&state](const HttpRequest&) {
    state.savingLeft = state.savingFor;
    // The first generation stays at status 3 until get_work_status has been asked once, and that
    // poll does the reset. The others reset here, so a client polling them never sees a 3 set by
    // this handler.
    if (state.isFirstGeneration()) {
      state.workStatus = 3;
      state.endingWork = true;
    } else {
      state.resetWork();
    }
    return ok(QJsonObject{});
  });
  fixed("/slam/start_cloud_point", QJsonObject{});
  fixed("/slam/stop_cloud_point", QJsonObject{});
  get("/slam/start_stream", [&state](const HttpRequest&) {
    state.streamRunning = true;
    return ok(QJsonObject{{"code", state.streamCode}});
  });
  get("/slam/stop_stream", [&state](const HttpRequest&) {
    state.streamRunning = false;
    return ok(QJsonObject{});
  });
  get("/slam/get_stream_status", [&state](const HttpRequest&) {
    // The code is blanked while the stream is stopped, though the state keeps it for the next
    // start.
    return ok(QJsonObject{{"is_running", state.streamRunning},
                          {"code", state.streamRunning ? state.streamCode : QString()}});
  });
  get("/slam/sync_time", [&state](const HttpRequest& request) {
    bool whole = false;
    const qint64 timestamp = request.queryValue("timestamp").value_or(QString()).toLongLong(&whole);
    const auto zone = request.queryValue("timezone");
    // Both values are needed before either is stored, so a refused call leaves the clock and the
    // zone as they were. The zone text is taken unchecked.
    if (!whole || !zone) return refused("timestamp and timezone needed");
    state.clockTimestamp = timestamp;
    state.timezone = *zone;
    return ok(QJsonObject{});
  });
  get("/slam/get_sys_time", [&state](const HttpRequest&) {
    // The timestamp counts seconds since 1970 in UTC, and "time" is written in UTC too: 0 gives
    // "1970-01-01T00:00:00Z". The offset of 28800 seconds is fixed and doesn't follow the zone set
    // by sync_time.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(state.clockTimestamp, Qt::UTC);
    return ok(QJsonObject{{"offset", 28800},
                          {"timestamp", state.clockTimestamp},
                          {"timezone", state.timezone},
                          {"time", time.toString(Qt::ISODate)}});
  });
  get("/slam/exists_timezone", [](const HttpRequest& request) {
    // There is no list of zones behind this: a name counts as known when it contains a slash.
    // "Europe/Berlin" gives true, while "UTC" or a missing name gives false.
    return ok(request.queryValue("timezone").value_or(QString()).contains('/'));
  });
  get("/slam/get_prop", [&state](const HttpRequest& request) {
    // A key other than this one gets a null value inside a success envelope, and so does this key
    // when there is no project path.
    if (request.queryValue("key") == "pellar.project.path" && state.hasProjectPath()) {
      return ok(state.reportedProjectPath());
    }
    return ok(QJsonValue());
  });
  get("/slam/get_mapping_info", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"id", 1},
                          {"mission_id", 7},
                          {"state", state.mappingState()},
                          {"timestamp", 12},
                          {"progress", 0.5}});
  });
  get("/slam/get_record_point_list", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"result", state.recordPoints}});
  });
  // Serves both paths that return a mark. The new point takes the list size before the append as
  // its index, so in an empty list it gets 0, and its time is the scanner's clock as last set.
  const auto addPoint = [&state](int type, const QString& name) {
    const QJsonObject point{{"index", state.recordPoints.size()},
                            {"type", type},
                            {"name", name},
                            {"time", state.clockTimestamp}};
    state.recordPoints.append(point);
    // markIndex replaces only the number in the answer; the stored point keeps its own index. With
    // markIndexAsText the number goes out as a string, "3" in place of 3.
    const qint64 mark = state.markIndex.value_or(point.value("index").toInteger());
    return ok(QJsonObject{{"status", 1},
                          {"mark_idex", state.markIndexAsText ? QJsonValue(QString::number(mark))
                                                              : QJsonValue(mark)}});
  };
  get("/slam/record_point_with_name", [addPoint](const HttpRequest& request) {
    return addPoint(intQuery(request, "type", 0), request.queryValue("name").value_or(QString()));
  });
  get("/sorvik/record_point", [addPoint](const HttpRequest& request) {
    return addPoint(0, request.queryValue("name").value_or(QString()));
  });
  get("/slam/remove_record_point", [&state](const HttpRequest& request) {
    const int index = intQuery(request, "index", -1);
    // The index is a position in the list, not the "index" field of a point: once position 0 of
    // the points 0, 1, 2 is removed, position 0 holds the point stored as 1. A bad position is
    // reported as "status" 0 inside the data, while renaming refuses the call.
    if (index < 0 || index >= state.recordPoints.size()) return ok(QJsonObject{{"status", 0}});
    state.recordPoints.removeAt(index);
    return ok(QJsonObject{{"status", 1}});
  });
  get("/slam/set_record_point_name", [&state](const HttpRequest& request) {
    const int index = intQuery(request, "index", -1);
    if (index < 0 || index >= state.recordPoints.size()) return refused("no such point");
    // toObject returns a copy, so the changed point must be put back with replace or the new name
    // would be lost.
    QJsonObject point = state.recordPoints.at(index).toObject();
    point.insert("name", request.queryValue("name").value_or(QString()));
    state.recordPoints.replace(index, point);
    return ok(QJsonObject{});
  });
  fixed("/slam/capture", QJsonObject{{"status", 1}});
  get("/slam/get_wifi_status", [&state](const HttpRequest&) {
    // The generations name the country differently, "countryCode" and "country", and only the
    // first reports the Wi-Fi mode.
    if (state.isFirstGeneration()) {
      return ok(QJsonObject{{"shouldLeadWifi", false},
                            {"countryCode", state.wifiCountry},
                            {"wifiMode", state.wifiMode}});
    }
    return ok(QJsonObject{{"country", state.wifiCountry}, {"fre", 0}});
  });
  get("/slam/get_error_status", [&state](const HttpRequest&) { return ok(errorStatusOf(state)); });
  get("/slam/get_take_care_info", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"rotateCount", 1200},
                          {"workTime", 36000},
                          {"currentWorkTime", state.isWorking() ? state.workSeconds : 0}});
  });
  get("/rtk/get_ntrip_settings", [&state](const HttpRequest&) { return ok(state.ntrip); });
  get("/rtk/set_ntrip_mes", [&state](const HttpRequest& request) {
    // All three fields are overwritten on each call: a parameter left out stores an empty text and
    // doesn't keep the earlier value. The server address is set apart from them, and this call
    // leaves it alone.
    state.ntrip.insert("username", request.queryValue("user").value_or(QString()));
    state.ntrip.insert("password", request.queryValue("pwd").value_or(QString()));
    state.ntrip.insert("mount_point", request.queryValue("mntp").value_or(QString()));
    return ok(QJsonObject{});
  });
  get("/rtk/set_ntrip_server", [&state](const HttpRequest& request) {
    state.ntrip.insert("host", request.queryValue("host").value_or(QString()));
    state.ntrip.insert("port", intQuery(request, "port", 0));
    return ok(QJsonObject{});
  });
}

void addFirstGeneration(RouteTable& routes, ScannerState& state) {
  const auto get = [&routes](const char* path, RouteTable::Handler handler) {
    routes.add("GET", QString::fromLatin1(path), std::move(handler));
  };
  const auto fixed = [&get](const char* path, QJsonValue data) {
    get(path, [data](const HttpRequest&) { return ok(data); });
  };
  fixed("/slam/get_remain_photo_count", 512);
  routes.add("POST", "/slam/set_state", [&state](const HttpRequest& request) {
    // A body that isn't a JSON object parses to an empty one, so it ends in the same refusal as a
    // missing key. Whole numbers pass as well, since JSON has one number type, but the string "10"
    // is refused.
    const QJsonValue speed = QJsonDocument::fromJson(request.body).object().value("rotateSpeed");
    if (!speed.isDouble()) return refused("rotateSpeed needed");
    state.rotateSpeed = speed.toDouble();
    return ok(QJsonObject{});
  });
  get("/slam/set_optional_settings", [&state](const HttpRequest& request) {
    // Only the keys present in the query are changed, so a client may send one setting and keep
    // the rest. A value that is no whole number is stored as 0.
    for (const char* key : {"usbMode", "workWithoutSdCard", "workWithoutCamera", "logLocation"}) {
      if (request.queryValue(key)) state.optionalSettings.insert(key, intQuery(request, key, 0));
    }
    return ok(QJsonObject{});
  });
  get("/slam/get_optional_settings",
      [&state](const HttpRequest&) { return ok(state.optionalSettings); });
  get("/slam/set_camera_status", [&state](const HttpRequest& request) {
    // Only the exact text "true" switches the camera on; "1", "True" or a missing status switches
    // it off.
    state.cameraOn = request.queryValue("status") == "true";
    return ok(QJsonObject{});
  });
  get("/slam/get_camera_status", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"realStatus", -1}, {"status", state.cameraOn ? 1 : 0}});
  });
  get("/slam/set_cam_exposure_param", [&state](const HttpRequest& request) {
    // The current exposure is the fallback, so a call without a usable number changes nothing and
    // still succeeds.
    state.exposure = intQuery(request, "param", state.exposure);
    return ok(QJsonObject{});
  });
  get("/slam/get_cam_exposure_param", [&state](const HttpRequest&) { return ok(state.exposure); });
  get("/slam/get_take_photo_interval", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"interval", state.photoInterval}});
  });
  get("/slam/set_take_photo_interval", [&state](const HttpRequest& request) {
    bool number = false;
    const double interval = request.queryValue("interval").value_or(QString()).toDouble(&number);
    // Fractions such as "0.5" are accepted, and a refused call keeps the old interval.
    if (!number) return refused("interval needed");
    state.photoInterval = interval;
    return ok(QJsonObject{});
  });
  get("/slam/open_record_point", [&state](const HttpRequest&) {
    state.recordPointOpen = true;
    return ok(QJsonObject{});
  });
  get("/slam/close_record_point", [&state](const HttpRequest&) {
    state.recordPointOpen = false;
    return ok(QJsonObject{});
  });
  get("/slam/get_record_point_status", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"status", state.recordPointOpen ? 1 : 0}});
  });
  get("/slam/record_point", [&state](const HttpRequest&) {
    // Adds the same kind of point as the named variants, with type 0 and an empty name, but the
    // answer carries no mark. A client finds the new index through get_record_point_list.
    state.recordPoints.append(QJsonObject{{"index", state.recordPoints.size()},
                                          {"type", 0},
                                          {"name", QString()},
                                          {"time", state.clockTimestamp}});
    return ok(QJsonObject{});
  });
  get("/slam/get_motor_status", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"rotateSpeed", state.rotateSpeed}, {"state", 1}});
  });
  get("/slam/get_device_status", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"batterVoltage", state.batterVoltage},
                          {"batteryTemp1", 30},
                          {"batteryTemp2", 31},
                          {"batteryType", 1},
                          {"current", 1.2},
                          {"extVoltage", state.extVoltage},
                          {"fpgaTemp", 45},
                          {"motherBoardTemp", 40},
                          {"typeCVoltage", 5.0},
                          {"hardwareVersion", 2},
                          {"softwareVersion", 1464},
                          {"updateTime", 0}});
  });
  fixed("/slam/get_device_code", QJsonObject{{"id40501", "M1"},
                                             {"id40502", "M2"},
                                             {"id40503", "M3"},
                                             {"idRv1126", "RV1"},
                                             {"idLidar01", "L1"},
                                             {"idLidar02", "L2"}});
  fixed("/slam/get_sd_card_status",
        QJsonObject{
            {"totalSpace", 61035}, {"freeSpace", 40960}, {"usedSpace", 20075}, {"status", 1}});
  get("/slam/set_wifi_mode", [&state](const HttpRequest& request) {
    // An unusable mode keeps the current one. The answer repeats the mode now in force, so the
    // client can tell whether its wish was taken.
    state.wifiMode = intQuery(request, "mode", state.wifiMode);
    return ok(QJsonObject{{"mode", state.wifiMode}});
  });
  get("/slam/set_wifi_country_code", [&state](const HttpRequest& request) {
    state.wifiCountry = request.queryValue("countryCode").value_or(state.wifiCountry);
    return ok(QJsonObject{{"countryCode", state.wifiCountry}});
  });
}

void addSecondGeneration(RouteTable& routes, ScannerState& state) {
  const auto get = [&routes](const char* path, RouteTable::Handler handler) {
    routes.add("GET", QString::fromLatin1(path), std::move(handler));
  };
  const auto fixed = [&get](const char* path, QJsonValue data) {
    get(path, [data](const HttpRequest&) { return ok(data); });
  };
  // Defaults are filled in only when the state has no camera data, so values prepared before
  // install survive. The result has 17 keys: the 3 set here and 7 for each of the two cameras.
  if (state.camera.isEmpty()) {
    state.camera = {{"name", "cameras"}, {"optCamState", 0}, {"corCamState", 0}};
    for (const QJsonObject& set : {cameraSet("opt"), cameraSet("cor")}) {
      for (auto it = set.begin(); it != set.end(); ++it) state.camera.insert(it.key(), it.value());
    }
  }
  get("/sorvik/get_camera_info", [&state](const HttpRequest&) { return ok(state.camera); });
  get("/sorvik/set_camera_configs",
      [&state](const HttpRequest& request) { return setCameraConfig(state, request); });
  get("/sorvik/get_proj_state", [&state](const HttpRequest&) {
    // The key is always present; without a project path its value is null.
    const QJsonValue path =
        state.hasProjectPath() ? QJsonValue(state.reportedProjectPath()) : QJsonValue();
    return ok(QJsonObject{{"prj_path", path}});
  });
  get("/sorvik/get_battery_state", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"app_version", 3},
                          {"sn", "BAT0001"},
                          {"cycle_count", 42},
                          {"temperature", 30},
                          {"voltage", 16250},
                          {"battery_vol_1", 4060},
                          {"battery_vol_2", 4070},
                          {"battery_vol_3", 4050},
                          {"current", 1500},
                          {"rsoc", state.rsoc},
                          {"remain_capacity", 5200},
                          {"full_charge_capacity", 6000},
                          {"safety_status", 0},
                          {"other_status", 0},
                          {"power_status", 0}});
  });
  get("/sorvik/set_motor_speed", [&state](const HttpRequest& request) {
    bool number = false;
    const double speed = request.queryValue("speed").value_or(QString()).toDouble(&number);
    if (!number) return refused("speed needed");
    // Writes the same field as the first generation's set_state, so get_motor_status and
    // get_motor_board_state both report the new speed.
    state.rotateSpeed = speed;
    return ok(QJsonObject{});
  });
  get("/sorvik/get_run_state", [&state](const HttpRequest&) {
    // An idle scanner reports a record_time of -1, whereas get_take_care_info gives 0 for the same
    // state. While work runs both give the seconds worked.
    return ok(QJsonObject{{"name", scannerModelText(state.model)},
                          {"run_time", 36000},
                          {"run_rote", 1200},
                          {"cpu_use", 23.4},
                          {"mem_use", 41.2},
                          {"cpu_temp", 52.5},
                          {"record_time", state.isWorking() ? state.workSeconds : -1},
                          {"ssd_mount", 1}});
  });
  get("/sorvik/get_motor_board_state", [&state](const HttpRequest&) {
    return ok(QJsonObject{{"total_voltage", 16250},
                          {"battery_voltage", 16.2},
                          {"lidar_voltage", 12000},
                          {"mc_ph_current_1", 0.5},
                          {"mc_ph_current_2", 0.5},
                          {"mc_ph_current_3", 0.5},
                          {"rotate_speed", state.rotateSpeed},
                          {"motor_state", 1},
                          {"raster_num", 0},
                          {"temp_rk", 50},
                          {"temp_fpga", 48},
                          {"pps_count", 0}});
  });
  fixed("/sorvik/get_ssd_info",
        QJsonObject{{"total_space", 976762}, {"free_space", 800000}, {"used_space", 176762}});
  fixed("/sorvik/format_storage", QJsonObject{});
  get("/sorvik/set_wifi_country_mode", [&state](const HttpRequest& request) {
    // A call without a countryCode keeps the country and is still answered as done. The shared
    // get_wifi_status reads the same field.
    state.wifiCountry = request.queryValue("countryCode").value_or(state.wifiCountry);
    return ok(QJsonObject{{"setWifi", 1}});
  });
  fixed("/sorvik/control_by_type", QJsonObject{});
}

}  // namespace

// Both generations' paths are registered whatever the model is. The shared handlers look at the
// model on each request, so their answers follow a later change of it without a new install. No
// path is registered twice, so the order of the three calls doesn't decide which handler answers.
void ScannerApiRoutes::install(RouteTable& routes, ScannerState& state) {
  addShared(routes, state);
  addFirstGeneration(routes, state);
  addSecondGeneration(routes, state);
}

}  // namespace veyrun::emulator
