/*
 * Searches for low-energy devices and passes on the agent's whole device list, not only the
 * changed device, on each discovery or update. startScan() makes the agent once and restarts it on
 * later calls.
 */
#include "slam/src/protocol/gatt/QtBleScanSource.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QLoggingCategory>

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(bleScanLog, "veyrun.slam.gatt.scan")

}  // namespace

QtBleScanSource::QtBleScanSource(QObject* parent) : QObject(parent) {}

QtBleScanSource::~QtBleScanSource() {
  if (agent) agent->stop();
}

void QtBleScanSource::startScan(std::chrono::milliseconds timeout) {
  if (!agent) {
    agent = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
    connect(agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            &QtBleScanSource::publish);
    connect(agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            &QtBleScanSource::publish);
    connect(agent.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this](QBluetoothDeviceDiscoveryAgent::Error) {
              qCInfo(bleScanLog) << "scan ended:" << agent->errorString();
            });
  }
  // Qt ignores start() on an active agent, so a running search is ended first.
  agent->stop();
  // Qt reads 0 ms as no limit: the search then runs until stopScan().
  agent->setLowEnergyDiscoveryTimeout(static_cast<int>(timeout.count()));
  agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
  publish();
}

void QtBleScanSource::stopScan() {
  if (agent) agent->stop();
}

void QtBleScanSource::publish() {
  results.add(agent ? agent->discoveredDevices() : Results{});
}

}  // namespace veyrun
