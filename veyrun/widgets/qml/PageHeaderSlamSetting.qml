import QtQuick
import QtQuick.Controls
import widgets as Widgets

// The work page's header: back button, one-line title, the caller's trailing
// row and the settings button; `center` lies centred over the bar.
Item {
    id: header

    // A PageHeaderController on the work-page headers' own guard.
    required property Widgets.HeaderController controller
    property string title
    // A text style map: color, fontSize, weight.
    property var titleStyle: ({ color: "white", fontSize: 16 * Widgets.UiDimens.sp, weight: Font.Normal })
    property Component center: null
    default property alias trailing: trailingRow.data
    property bool phone: Widgets.UiDimens.isPhone

    readonly property real w: Widgets.UiDimens.w
    readonly property real scale: phone ? 1 : 1.3

    // The settings button (the click callback of the work page).
    signal settingsClicked()

    implicitWidth: Widgets.UiDimens.screenWidth
    implicitHeight: 50 * scale * w

    Row {
        id: bar
        anchors.fill: parent

        HeaderBackButton {
            id: backButton
            objectName: "slamHeaderBack"
            anchors.verticalCenter: parent.verticalCenter
            controller: header.controller
            phone: header.phone
        }

        Text {
            id: titleText
            objectName: "slamHeaderTitle"
            width: Math.max(0, header.width - backButton.width - trailingRow.width - settingsButton.width)
            height: parent.height
            text: header.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: header.titleStyle.color
            font.pixelSize: header.titleStyle.fontSize
            font.weight: header.titleStyle.weight

            HoverHandler { id: titleHover }
            ToolTip.visible: titleHover.hovered
            ToolTip.text: header.title
        }

        Row {
            id: trailingRow
            height: parent.height
        }

        AbstractButton {
            id: settingsButton
            objectName: "slamHeaderSettings"
            height: parent.height
            width: height * 0.9
            padding: 0
            contentItem: Item {
                Image {
                    anchors.centerIn: parent
                    source: "images/settings.svg"
                    width: 28 * header.scale * header.w
                    height: width
                    sourceSize.width: 64
                    sourceSize.height: 64
                    opacity: settingsButton.down ? 0.6 : 1
                }
            }
            ToolTip.visible: hovered
            ToolTip.text: Widgets.ControlTexts.settingsPage
            onClicked: header.settingsClicked()
        }
    }

    Loader {
        objectName: "slamHeaderCenter"
        anchors.centerIn: parent
        sourceComponent: header.center
    }
}
