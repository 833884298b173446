import QtQuick

// The battery view of a second-generation scanner: a white card with the ten safety
// conditions, red when set, green when clear, grey while no battery record has arrived.
// A tap outside or the close icon closes it.
Item {
    id: view

    property var controller

    visible: controller !== null && controller !== undefined && !controller.isClosed

    MouseArea {
        objectName: "batteryBarrier"
        anchors.fill: parent
        onClicked: view.controller.close()
    }

    Rectangle {
        id: card
        objectName: "batteryCard"
        anchors.centerIn: parent
        width: Math.min(Math.max(300, 200), view.width * 0.9)
        height: Math.min(400, view.height * 0.8)
        radius: 10
        color: "white"
        border.color: "#22000000"

        MouseArea { anchors.fill: parent }

        Column {
            id: header
            anchors.top: parent.top
            anchors.topMargin: 20
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 5
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.controller ? view.controller.title : ""
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.controller ? view.controller.subtitle : ""
                textFormat: Text.PlainText
                color: "#8A000000"
                font.pixelSize: 14
            }
        }

        ListView {
            objectName: "batteryRows"
            anchors.top: header.bottom
            anchors.topMargin: 20
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            model: view.controller ? view.controller.rows : []
            delegate: Item {
                id: row
                required property int index
                required property var modelData
                objectName: "batteryRow" + index
                property string flagState: modelData.state
                width: ListView.view.width
                height: Math.max(label.implicitHeight, 20) + 10
                Text {
                    id: label
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.right: indicator.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                }
                Rectangle {
                    id: indicator
                    objectName: "batteryIndicator"
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 10
                    color: row.modelData.state === "set" ? "#FF1744"
                         : modelData.state === "clear" ? "#4CAF50" : "#BDBDBD"
                    Rectangle {
                        anchors.centerIn: parent
                        width: 8
                        height: 8
                        radius: 4
                        color: "white"
                    }
                }
            }
        }

        Text {
            objectName: "batteryClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 12
            text: "✕"
            color: "#9E9E9E"
            font.pixelSize: 18
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: view.controller.close()
            }
        }
    }
}
