import QtQuick
import widgets
import ui.login

// The consent line: an optional check box, the lead text, then the links to the user and the
// privacy agreement. The texts wrap beside the box, so a wrapped link starts under the lead
// text, never under the box. It keeps no tick: `checked` comes from the owner, and a tap on
// the box or the lead text asks for the other value through `toggled`.
Row {
    id: line

    // The line's texts and links (AccountPages.agreement).
    required property AgreementLine links
    property bool showCheckBox: true
    property bool checked: false
    // Undefined shows the catalogue's lead text; the empty text shows none.
    property var leadText: undefined
    property bool centered: false
    readonly property bool phone: UiDimens.isPhone
    readonly property real fontSize: (phone ? 12 : 16) * UiDimens.sp
    signal toggled(bool value)

    width: parent ? parent.width : implicitWidth
    spacing: 0
    readonly property real implicitContentWidth: (box.visible ? box.width : 0)
        + (lead.visible ? lead.implicitWidth : 0) + userLink.implicitWidth + privacyLink.implicitWidth

    Item {
        id: box
        objectName: "agreementCheckBox"
        visible: line.showCheckBox
        width: (line.phone ? 40 : 50) * UiDimens.w
        height: width
        Image {
            anchors.centerIn: parent
            width: (line.phone ? 24 : 40) * UiDimens.w
            height: width
            source: line.checked ? "images/checkBox_1.png" : "images/checkBox_0.png"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: line.toggled(!line.checked)
        }
    }
    Flow {
        id: texts
        width: line.width - (box.visible ? box.width : 0)
        leftPadding: line.centered ? Math.max(0, (line.width - line.implicitContentWidth) / 2) : 0
        // Wrapped lines sit close under each other, the first beside the box's middle.
        topPadding: box.visible ? Math.max(0, (box.height - lead.implicitHeight) / 2) : 0

        TextMetrics {
            id: blank
            font: lead.font
            text: " "
        }
        Text {
            id: lead
            objectName: "agreementLead"
            visible: text !== ""
            rightPadding: line.links.leadSpaced ? blank.advanceWidth : 0
            text: line.leadText === undefined ? line.links.leadText : line.leadText
            textFormat: Text.PlainText
            color: "#999999"
            font.pixelSize: line.fontSize
            MouseArea {
                anchors.fill: parent
                onClicked: line.toggled(!line.checked)
            }
        }
        Text {
            id: userLink
            objectName: "agreementUserLink"
            text: line.links.userAgreementText
            textFormat: Text.PlainText
            color: "#FF3F67FF"
            font.pixelSize: line.fontSize
            MouseArea {
                anchors.fill: parent
                onClicked: line.links.openUserAgreement()
            }
        }
        Text {
            id: privacyLink
            objectName: "agreementPrivacyLink"
            text: line.links.privacyAgreementText
            textFormat: Text.PlainText
            color: "#FF3F67FF"
            font.pixelSize: line.fontSize
            MouseArea {
                anchors.fill: parent
                onClicked: line.links.openPrivacyAgreement()
            }
        }
    }
}
