import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: root
    width: 1194
    height: 834
    title: "VEYRUN"
    color: "black"
    visible: true
}
