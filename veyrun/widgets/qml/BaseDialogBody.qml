import QtQuick
import QtQuick.Layouts
import widgets as Widgets

// The standard dialog's body: optional title, content and up to two buttons,
// each given equal room.
Rectangle {
    id: body

    property Widgets.BaseDialog dialog
    property bool singleLineTitle: false

    color: "white"
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Text {
            objectName: "dialogTitle"
            visible: body.dialog && body.dialog.hasTitle
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            text: body.dialog ? body.dialog.title : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: body.singleLineTitle ? 1 : 1000
            elide: Text.ElideRight
            color: "#333333"
            font.pixelSize: 18
            font.weight: 600
        }

        Text {
            objectName: "dialogContent"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            text: body.dialog ? body.dialog.content : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#666666"
            font.pixelSize: 14
        }

        Loader {
            objectName: "dialogExtraContent"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            active: !!body.dialog && body.dialog.contentPath !== ""
            visible: active
            source: active ? Qt.resolvedUrl(body.dialog.contentPath) : ""
            onLoaded: item.model = Qt.binding(() => body.dialog ? body.dialog.contentModel : null)
        }

        DialogLinkFlow {
            objectName: "dialogLinks"
            visible: body.dialog && body.dialog.linkTexts.length > 0
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: column.width - 40
            Layout.topMargin: 20
            spacing: 6

            dialog: body.dialog

            Repeater {
                model: body.dialog ? body.dialog.linkTexts : []
                Text {
                    id: link
                    required property int index
                    required property string modelData
                    // A Repeater's items are its parent's children.
                    readonly property DialogLinkFlow links: parent as DialogLinkFlow
                    objectName: "dialogLink" + index
                    text: modelData
                    textFormat: Text.PlainText
                    color: "#3F67FF"
                    font.pixelSize: 14
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: link.links.dialog.openLink(link.index)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.bottomMargin: 10
            spacing: 0

            Item {
                visible: body.dialog && body.dialog.showCancel
                Layout.fillWidth: true
                implicitHeight: cancelButton.implicitHeight
                PlainTextButton {
                    id: cancelButton
                    objectName: "dialogCancel"
                    anchors.centerIn: parent
                    text: body.dialog ? body.dialog.cancelText : ""
                    tone: "#999999"
                    onClicked: body.dialog.cancel()
                }
            }
            Item {
                visible: body.dialog && body.dialog.showConfirm
                Layout.fillWidth: true
                implicitHeight: confirmButton.implicitHeight
                PlainTextButton {
                    id: confirmButton
                    objectName: "dialogConfirm"
                    anchors.centerIn: parent
                    text: body.dialog ? body.dialog.confirmText : ""
                    tone: body.dialog && body.dialog.confirmDestructive ? "#FF3B30" : "#3F67FF"
                    onClicked: body.dialog.confirm()
                }
            }
        }
    }
}
