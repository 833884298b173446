import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import widgets as Widgets

// The rounded confirmation dialog of deletions: title (after `leading`), the
// caller's content, then Cancel, which closes it, and Confirm, which calls
// `confirmAction` and is disabled without one. The action closes the dialog
// itself when it should close.
Popup {
    id: dialog

    property string title
    property Component leading: null
    property var confirmAction: null
    // Laid out in a ColumnLayout: wrapping texts take Layout.fillWidth.
    default property alias content: contentColumn.data
    property bool phone: Widgets.UiDimens.isPhone

    readonly property real w: Widgets.UiDimens.w

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: phone ? (parent ? parent.width : Widgets.UiDimens.screenWidth) - 40 * w : 400 * w
    height: Math.min(implicitHeight, (parent ? parent.height : Widgets.UiDimens.screenHeight) - 40 * w)
    leftPadding: 26 * w
    rightPadding: 26 * w
    topPadding: 20 * w
    bottomPadding: 20 * w

    background: Rectangle {
        radius: 20 * dialog.w
        color: "white"
    }

    // The popup's only child, so its implicit size is the popup's content size; not the content
    // item itself, which is deferred and may hold no ids.
    Flickable {
        id: scroller
        anchors.fill: parent
        implicitHeight: body.implicitHeight
        contentWidth: width
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            width: scroller.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.maximumWidth: body.width
                spacing: 8 * dialog.w
                Loader {
                    sourceComponent: dialog.leading
                    visible: status === Loader.Ready
                }
                Text {
                    objectName: "roundedTitle"
                    Layout.fillWidth: true
                    text: dialog.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#FF333333"
                    font.pixelSize: 24 * Widgets.UiDimens.sp
                    font.weight: Font.Bold
                }
            }

            Item { implicitHeight: 30 * dialog.w }

            ColumnLayout {
                id: contentColumn
                Layout.fillWidth: true
                Layout.maximumWidth: body.width
                spacing: 0
            }

            Item { implicitHeight: 30 * dialog.w }

            RowLayout {
                Layout.fillWidth: true
                Layout.maximumWidth: body.width
                spacing: 0
                Item { Layout.fillWidth: true }
                StyledButton {
                    objectName: "roundedCancel"
                    buttonStyle: Widgets.AppStyles.cancelButtonStyle
                    text: Widgets.ControlTexts.cancel
                    onClicked: dialog.close()
                }
                Item { Layout.fillWidth: true }
                StyledButton {
                    objectName: "roundedConfirm"
                    buttonStyle: Widgets.AppStyles.activeButtonStyle
                    text: Widgets.ControlTexts.confirm
                    enabled: dialog.confirmAction !== null && dialog.confirmAction !== undefined
                    onClicked: dialog.confirmAction.call(null)
                }
                Item { Layout.fillWidth: true }
            }
        }
    }
}
