import QtQuick
import ui.home

// The device grid's view: one cell per known scanner, each reading the home through it.
GridView {
    required property DeviceHomeView home

    model: home.devices
}
