/*
 * Plays a receiver from canned text: single-shot timers push a fixed list of sentences to the
 * listeners, and write answers decoded commands through the same broadcast. connect starts a
 * repeating tick, and each tick walks the list with a short gap between entries. Some commands
 * only replace a stored text, so their effect shows when that entry is next sent. The connection
 * state gates both the tick and the walk.
 */
#include "kavo/rtk/core/connection/simulator/Kavo100Simulator.h"

#include <QLocale>

#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/core/RtkFraming.h"
#include "kavo/rtk/core/TimerWait.h"

namespace kavo {
namespace {

QString reply(const QString& name, const QStringList& fields) {
  return toRtkCmd(Command{.name = name, .body = fieldsOf(fields)});
}

QString ack(const QString& name) {
  return reply(name, {QStringLiteral("ACK")});
}

// GPGGA::fromArr reads the same positions: entry 5 is the quality and entry 6 the satellite count.
const QStringList ggaFields{"065638.00", "2233.16980787", "N", "11354.15179804", "E", "2", "24",
                            "4.4",       "22.6301",       "M", "-3.8591",        "M", ""};
constexpr qsizetype ggaQuality = 5;
constexpr qsizetype ggaSatellites = 6;

QString shortest(double value) {
  return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

Kavo100Simulator::Kavo100Simulator(veyrun::TimerSource& timers, quint32 seed)
    : timers(timers), random(seed) {
  periodic = {
      {QStringLiteral("ECODE"),
       reply(QStringLiteral("ECODE"),
             {"19436.4", "64", "0", "27", "0.00392", "0.00638", "0.00703", "1"})},
      {QStringLiteral("GPGGA"),
       toRtkCmd(Command{.name = QStringLiteral("$GPGGA"), .body = fieldsOf(ggaFields)}, false)},
      {QStringLiteral("GPGSA"), QStringLiteral("$GNGSA,M,3,30,21,01,07,08,,,,,,,,1.4,0.6,1.3*2F")},
      {QStringLiteral("GPGST"),
       QStringLiteral("$GPGST,060944.00,2.000,1.037,0.839,276.812,0.842,1.034,2.192*55")},
  };
  apnReply = reply(QStringLiteral("APN"), {"0", "12345", "", ""});
}

Kavo100Simulator::~Kavo100Simulator() {
  // The timer callbacks capture this, so none may stay pending once the object is gone.
  timers.cancel(tickTimer);
  timers.cancel(gapTimer);
  timers.cancel(randomTimer);
  for (const auto handle : apnTimers) timers.cancel(handle);
}

QCoro::Task<bool> Kavo100Simulator::connect() {
  // A call while connected returns true at once and starts no second tick chain.
  if (state != ConnectState::connected) {
    state = ConnectState::connected;
    states.add(state);
    startTick();
    co_await sleepOn(timers, connectWait);
  }
  co_return true;
}

void Kavo100Simulator::startTick() {
  tickTimer = timers.startSingleShot(tickPeriod, [this] {
    tickTimer = 0;
    if (state != ConnectState::connected) return;
    // Re-armed before the texts go out, so a listener that disconnects during publishing finds the
    // new tick's handle to cancel.
    startTick();
    publishFrom(0);
  });
}

void Kavo100Simulator::publishFrom(std::size_t index) {
  // With four entries the texts leave at about 0, 10, 20 and 30 ms, and the call with index 4 ends
  // the walk. The state test stops a gap timer armed after a listener had disconnected.
  if (index >= periodic.size() || state != ConnectState::connected) return;
  texts.add(periodic[index].second);
  gapTimer = timers.startSingleShot(textGap, [this, index] {
    gapTimer = 0;
    publishFrom(index + 1);
  });
}

void Kavo100Simulator::setPeriodic(const QString& key, QString text) {
  for (auto& [name, value] : periodic) {
    if (name == key) value = std::move(text);
  }
}

void Kavo100Simulator::setErrorReport(const QStringList& fields) {
  setPeriodic(QStringLiteral("ECODE"), reply(QStringLiteral("ECODE"), fields));
}

void Kavo100Simulator::randomise() {
  QStringList gga = ggaFields;
  // The upper bound is exclusive: quality is 1 to 4, satellites 0 to 23.
  gga[ggaQuality] = QString::number(random.bounded(1, 5));
  gga[ggaSatellites] = QString::number(random.bounded(0, 24));
  setPeriodic(QStringLiteral("GPGGA"), reply(QStringLiteral("GPGGA"), gga));
  const QString a = shortest(random.bounded(0, 200) / 100.0);
  const QString b = shortest(random.bounded(0, 200) / 100.0);
  // The key only names the slot. The single entry already holds its commas: split at them, 1.4 is
  // field 14, a is 15 and b is 16, which Gpgsa::fromArr reads as pdop, hdop and vdop.
  setPeriodic(QStringLiteral("GPGSA"),
              reply(QStringLiteral("GNGSA"),
                    {QStringLiteral("M,3,30,21,01,07,08,,,,,,,,1.4,") + a + u',' + b}));
  randomTimer = timers.startSingleShot(randomPeriod, [this] { randomise(); });
}

void Kavo100Simulator::write(const QString& text, std::function<void()>) {
  const auto command = decodeToCommand(text);
  if (!command) return;
  const QString& name = command->name;
  if (name == u"GETVER") {
    texts.add(reply(QStringLiteral("VER"), {"", "172", "1", "100", "2", "7123"}));
    return;
  }
  if (name == u"COPSGET") {
    texts.add(reply(QStringLiteral("COPS"), {"0", "22201"}));
    texts.add(ack(name));
    return;
  }
  if (name == u"APNGET") {
    texts.add(apnReply);
    texts.add(ack(name));
    return;
  }
  if (name == u"APNMES") {
    Fields fields{QStringLiteral("0")};
    if (command->body) fields.append(*command->body);
    // The callback must drop its own handle from apnTimers, but the handle is known only after
    // startSingleShot returns, hence the shared slot.
    auto handle = std::make_shared<veyrun::TimerSource::Handle>(0);
    *handle = timers.startSingleShot(apnStoreDelay, [this, fields, handle] {
      std::erase(apnTimers, *handle);
      // Stored before the ACK goes out, so an APNGET sent in answer to it gets the new values.
      apnReply = toRtkCmd(Command{.name = QStringLiteral("APN"), .body = fields});
      texts.add(ack(QStringLiteral("APNMES")));
    });
    apnTimers.push_back(*handle);
    return;
  }
  if (name == u"NTRIP") {
    setErrorReport({"19436.4", "0", "0", "27", "0.001", "0.001", "0.001", "0"});
    // randomise re-arms itself, so a repeated NTRIP must not start a second chain.
    if (randomTimer == 0) {
      randomTimer = timers.startSingleShot(randomPeriod, [this] { randomise(); });
    }
  }
  // Tests the raw text, not the decoded name, and NTRIP gets here too; SPPK wins when both words
  // occur.
  if (text.contains(u"SPPK")) {
    setErrorReport({"19436.4", "0", "0", "27", "0.001", "0.001", "0.001", "2"});
  } else if (text.contains(u"ROVER")) {
    setErrorReport({"19436.4", "0", "0", "27", "5.392", "17.638", "19.703", "0"});
  }
}

QCoro::Task<> Kavo100Simulator::disconnect() {
  state = ConnectState::disconnected;
  states.add(state);
  timers.cancel(tickTimer);
  timers.cancel(gapTimer);
  timers.cancel(randomTimer);
  // A zero handle lets a later NTRIP start the random chain again.
  tickTimer = gapTimer = randomTimer = 0;
  co_return;
}

}  // namespace kavo
