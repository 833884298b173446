import QtQuick
import QtQuick.Controls
import ui.debug as Debug
import ui.slam
import widgets

// The TCP stream test ("/slamTcpCloud"): the typed address, "连接", the work page's working
// view over the sample scanner, and what the data hub
// counts from the stream. Leaving the page closes the three connections.
Rectangle {
    id: page

    property var routeArgument
    readonly property Debug.SlamTcpPageController view: Debug.DiagnosticsPages.tcpPage(page)

    color: "#0f153e"

    Row {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 60
        spacing: 0
        ToolButton {
            id: back
            objectName: "tcpBack"
            anchors.verticalCenter: parent.verticalCenter
            palette.buttonText: "white"
            contentItem: ReadingArrow { implicitWidth: 28; implicitHeight: 28; color: back.palette.buttonText }
            onClicked: Debug.DiagnosticsPages.back()
        }
        TextField {
            objectName: "tcpAddress"
            // Latin text and digits: left to right in every language.
            LayoutMirroring.enabled: false
            anchors.verticalCenter: parent.verticalCenter
            width: top.width - 56 - connect.width - 20 * UiDimens.w
            placeholderText: "TCP IP地址"
            leftPadding: 9
            rightPadding: 9
            topPadding: 10
            bottomPadding: 10
            background: Rectangle { color: "white"; radius: 8; border.color: "#888888" }
            onTextEdited: if (page.view) page.view.address = text
        }
        Item { width: 10 * UiDimens.w; height: 1 }
        Button {
            id: connect
            objectName: "tcpConnect"
            anchors.verticalCenter: parent.verticalCenter
            text: "连接"
            highlighted: true
            onClicked: page.view.connectTyped()
        }
    }

    Item {
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right

        // The work page's working view over the sample scanner's controller, made once the
        // page has registered it; the view's own controller goes with the view. (The view has a
        // `working` property of its own, which an id of that name here would not reach.)
        Loader {
            objectName: "tcpWorkingView"
            anchors.fill: parent
            active: page.view !== null && page.view.showsWorkingView
            sourceComponent: SlamWorkingPage {
                id: embeddedView
                slam: SlamPages.embed(embeddedView)
            }
        }
        Text {
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            text: "data"
            color: "white"
            font.pixelSize: 12
        }
        Text {
            objectName: "tcpReceived"
            anchors.centerIn: parent
            text: page.view ? page.view.receivedText : ""
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16
        }
    }

    // The snackbar of the last check or attempt.
    Rectangle {
        objectName: "tcpSnack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: 64
        radius: 6
        visible: !!page.view && page.view.snackShown
        color: page.view && page.view.snackIsError ? "white" : "#69f0ae"
        Column {
            anchors.fill: parent
            anchors.margins: 10
            Text {
                objectName: "tcpSnackTitle"
                text: page.view ? page.view.snackTitle : ""
                textFormat: Text.PlainText
                font.bold: true
            }
            Text {
                objectName: "tcpSnackMessage"
                text: page.view ? page.view.snackMessage : ""
                textFormat: Text.PlainText
            }
        }
        Timer {
            running: parent.visible
            interval: 3000
            onTriggered: page.view.hideSnack()
        }
    }
}
