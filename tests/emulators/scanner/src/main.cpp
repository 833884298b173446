// scanner-emulator --model sorvik --serial SORVIK123456 --listen 127.0.0.1:19700
//                  [--script replies.json] [--allow-non-loopback]
//                  [--data-ports 19800,19801,19805]
#include <array>
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "EmulatorScript.h"
#include "ScannerEmulator.h"

using veyrun::emulator::EmulatorConfig;
using veyrun::emulator::EmulatorScript;
using veyrun::emulator::HttpRequest;
using veyrun::emulator::ScannerEmulator;

namespace {

// "host:port", "[v6]:port"; false when it does not parse.
bool parseListen(const QString& text, EmulatorConfig& config) {
  // The last colon is the separator, because an IPv6 host has colons of its own: "[::1]:19700"
  // splits into "[::1]" and "19700", and the brackets are then dropped.
  const qsizetype colon = text.lastIndexOf(':');
  // Rejects both a missing colon (-1) and an empty host (0).
  if (colon <= 0) return false;
  QString host = text.left(colon);
  if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
  bool ok = false;
  const uint port = text.mid(colon + 1).toUInt(&ok);
  // The range is checked before the cast, which would otherwise wrap 65536 to 0 and so ask for a
  // free port. The address must be a numeric literal, so "localhost" fails. It is set last, which
  // leaves the config untouched when the port is bad.
  if (!ok || port > 65535 || !config.address.setAddress(host)) return false;
  config.port = static_cast<quint16>(port);
  return true;
}

// "pointCloud,pose,frame" ports; false when it does not parse.
bool parseDataPorts(const QString& text, EmulatorConfig& config) {
  // Empty parts are kept, so "19800,,19805" still has three parts and fails on the number
  // conversion instead.
  const QStringList parts = text.split(',');
  if (parts.size() != 3) return false;
  std::array<quint16, 3> ports{};
  for (std::size_t i = 0; i < ports.size(); ++i) {
    bool ok = false;
    const uint port = parts[static_cast<qsizetype>(i)].toUInt(&ok);
    if (!ok || port > 65535) return false;
    ports[i] = static_cast<quint16>(port);
  }
  config.dataPorts = veyrun::emulator::DataPortsConfig{ports[0], ports[1], ports[2]};
  return true;
}

}  // namespace

// Exits with 2 for unusable options or an unreadable script and with 1 when the emulator cannot
// start; otherwise it runs until the event loop ends.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"model", "pellar, quillon, tormund or sorvik.", "model", "sorvik"});
  parser.addOption({"serial", "Serial number.", "serial", "SORVIK123456"});
  parser.addOption({"listen", "Address and port (0 picks one).", "host:port", "127.0.0.1:19700"});
  parser.addOption({"script", "JSON script of replies and notifications.", "file"});
  parser.addOption({"allow-non-loopback", "Allow binding a non-loopback address."});
  parser.addOption(
      {"data-ports", "Open the TCP data ports (0 picks one).", "pointCloud,pose,frame"});
  parser.process(app);

  QTextStream err(stderr);
  EmulatorConfig config;
  const auto model = veyrun::emulator::scannerModelFromText(parser.value("model"));
  if (!model) {
    err << "unknown model: " << parser.value("model") << Qt::endl;
    return 2;
  }
  config.model = *model;
  config.serial = parser.value("serial");
  config.allowNonLoopback = parser.isSet("allow-non-loopback");
  if (!parseListen(parser.value("listen"), config)) {
    err << "bad --listen: " << parser.value("listen") << Qt::endl;
    return 2;
  }

  // Without the option config.dataPorts stays empty, and the emulator opens no data ports.
  if (parser.isSet("data-ports") && !parseDataPorts(parser.value("data-ports"), config)) {
    err << "bad --data-ports: " << parser.value("data-ports") << Qt::endl;
    return 2;
  }

  // Built only once the config is complete, since the emulator takes its own copy and later
  // changes here would not reach it.
  ScannerEmulator emulator(config);
  QTextStream out(stdout);
  // Prints each request as it is logged. The stream is captured by reference, which holds because
  // it lives until main returns.
  QObject::connect(&emulator, &ScannerEmulator::requestReceived,
                   [&out](const HttpRequest& request) {
                     out << request.method << ' ' << request.target << Qt::endl;
                   });
  if (!emulator.start()) {
    err << emulator.errorString() << Qt::endl;
    return 1;
  }
  // Loaded after the sockets are open but before app.exec() starts the event loop that serves
  // them.
  EmulatorScript script(emulator);
  if (parser.isSet("script") && !script.loadFile(parser.value("script"))) {
    err << script.errorString() << Qt::endl;
    return 2;
  }
  // Printed after start(), so a requested port 0 shows up as the port actually bound.
  out << "listening " << emulator.origin() << Qt::endl;
  if (config.dataPorts) {
    using veyrun::emulator::DataPort;
    out << "data ports " << emulator.dataPorts().port(DataPort::pointCloud) << ' '
        << emulator.dataPorts().port(DataPort::pose) << ' '
        << emulator.dataPorts().port(DataPort::frame) << Qt::endl;
  }
  return app.exec();
}
