import QtQuick
import QtQuick.Layouts
import widgets as Widgets

// The consent window: modal, neither a tap beside it nor the back key closes it.
Item {
    id: window

    property Widgets.AgreePolicyController consent
    property var tokens

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        id: box
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 27 * Widgets.UiDimens.w
        anchors.rightMargin: 27 * Widgets.UiDimens.w
        anchors.verticalCenter: parent.verticalCenter
        height: Math.min(content.implicitHeight + 48, window.height - 48)
        radius: 8
        color: "white"

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 24
            spacing: 0

            Text {
                objectName: "consentTitle"
                Layout.alignment: Qt.AlignHCenter
                text: window.consent ? window.consent.title : ""
                textFormat: Text.PlainText
                // A text style map: color, fontSize, weight.
                readonly property var style: Widgets.AppStyles.titleStyle
                color: style.color
                font.pixelSize: style.fontSize
                font.weight: style.weight
            }

            Item { implicitHeight: 20 * Widgets.UiDimens.w }

            Flickable {
                id: summaryView
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: summary.height
                contentHeight: summary.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                PrivacyFlow {
                    id: summary
                    objectName: "consentSummary"
                    width: summaryView.width
                    tokens: window.tokens
                    onLinkTapped: (key) => window.consent.openLink(key)
                }
            }

            Item { implicitHeight: 30 * Widgets.UiDimens.w }

            RowLayout {
                Layout.fillWidth: true

                StyledButton {
                    objectName: "disagreeButton"
                    buttonStyle: Widgets.AppStyles.cancelButtonStyle
                    text: window.consent ? window.consent.disagreeText : ""
                    onClicked: window.consent.disagree()
                }
                Item { Layout.fillWidth: true }
                StyledButton {
                    objectName: "agreeButton"
                    buttonStyle: Widgets.AppStyles.confirmButtonStyle
                    text: window.consent ? window.consent.agreeText : ""
                    onClicked: window.consent.agree()
                }
            }
        }
    }
}
