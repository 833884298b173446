import QtQuick
import QtQuick.Layouts
import kavo.ui
import "../ThemeColor.js" as ThemeColor

// The receiver's settings page: only its header, over an empty white area.
Rectangle {
    id: page

    color: ThemeColor.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: header.implicitHeight
            color: ThemeColor.dark

            KavoPageHeader {
                id: header
                width: parent.width
                title: "RTK设置"
            }
        }
        Rectangle {
            objectName: "rtkSettingsArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "white"
        }
    }
}
