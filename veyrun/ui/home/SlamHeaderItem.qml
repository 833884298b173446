import QtQuick
import QtQuick.Layouts

// One scanner card: the model picture at the left ("?" when there is none),
// the name and "ID: " + id at the right.
Rectangle {
    id: card

    required property string name
    required property string idText
    // The model picture's path; empty when the model has none.
    required property string picture

    implicitWidth: 220
    implicitHeight: 72
    radius: 8
    color: "#33FFFFFF"

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        Item {
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56

            Image {
                id: modelImage
                objectName: "cardPicture"
                anchors.fill: parent
                source: card.picture
                fillMode: Image.PreserveAspectFit
                visible: status === Image.Ready
            }
            Text {
                objectName: "cardUnknownPicture"
                anchors.centerIn: parent
                visible: !modelImage.visible
                text: "?"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 40
                font.bold: true
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "cardName"
                Layout.fillWidth: true
                text: card.name
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                objectName: "cardId"
                Layout.fillWidth: true
                text: card.idText
                textFormat: Text.PlainText
                color: "#B3FFFFFF"
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }
}
