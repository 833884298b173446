import QtQuick
import ui.projectList
import widgets

// One project card. Its texts and the lit "Modify" come from the page's row; taps go back to
// the page of cards, which decides.
Rectangle {
    id: card

    property ProjectListListModel cards: null
    property int row: -1
    property string title
    property string sizeText
    property string sortieId
    property string timeText
    property string deviceSn
    property bool canModify: false
    property bool isSelected: false
    property bool isDeleteMode: false
    readonly property real w: UiDimens.w
    readonly property bool phone: UiDimens.isPhone

    radius: 12 * w
    color: "#1A2A6C"

    // Over the whole card: a long press enters multi-select mode where the screen allows it; a
    // tap opens the detail page, or toggles the card in multi-select mode.
    MouseArea {
        objectName: "projectCardArea"
        anchors.fill: parent
        pressAndHoldInterval: 500
        onPressAndHold: card.cards.longPressCard(card.row)
        onClicked: card.cards.tapCard(card.row)
    }

    Image {
        id: map
        objectName: "projectCardPicture"
        // Anchored, so a right-to-left language puts the picture at the right.
        anchors.left: parent.left
        anchors.leftMargin: 10 * card.w
        anchors.verticalCenter: parent.verticalCenter
        width: 60 * card.w
        height: 60 * card.w
        source: "images/project_map.png"
        fillMode: Image.PreserveAspectFit
    }

    Column {
        anchors.left: map.right
        anchors.leftMargin: 10 * card.w
        anchors.right: parent.right
        anchors.rightMargin: 10 * card.w
        anchors.top: parent.top
        anchors.topMargin: 8 * card.w
        spacing: 2 * card.w

        Row {
            width: parent.width
            spacing: 6 * card.w
            Text {
                objectName: "projectCardTitle"
                width: Math.min(implicitWidth, parent.width - size.width - parent.spacing)
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.pixelSize: (card.phone ? 15 : 20) * UiDimens.sp
            }
            Text {
                id: size
                objectName: "projectCardSize"
                anchors.bottom: parent.bottom
                text: card.sizeText
                textFormat: Text.PlainText
                color: "#80FFFFFF"
                font.pixelSize: 12 * UiDimens.sp
            }
        }
        InfoText { objectName: "projectCardSortie"; text: card.sortieId }
        InfoText { objectName: "projectCardTime"; text: card.timeText }
        Item {
            width: parent.width
            height: 28 * card.w
            Text {
                objectName: "projectCardSn"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: card.deviceSn
                textFormat: Text.PlainText
                color: "#3F67FF"
                font.pixelSize: 13 * UiDimens.sp
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10 * card.w
                visible: !card.isDeleteMode
                Text {
                    objectName: "projectCardDelete"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.cards.deleteText
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 13 * UiDimens.sp
                    MouseArea {
                        anchors.fill: parent
                        enabled: !card.isDeleteMode
                        onClicked: card.cards.deleteCard(card.row)
                    }
                }
                Rectangle {
                    objectName: "projectCardModify"
                    width: modifyText.implicitWidth + 20 * card.w
                    height: 24 * card.w
                    radius: height / 2
                    color: card.canModify ? "#3F67FF" : Qt.rgba(0x3F / 255, 0x67 / 255, 1, 102 / 255)
                    Text {
                        id: modifyText
                        anchors.centerIn: parent
                        text: card.cards.modifyText
                        textFormat: Text.PlainText
                        color: card.canModify ? "white" : "#4DFFFFFF"
                        font.pixelSize: 13 * UiDimens.sp
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !card.isDeleteMode
                        onClicked: card.cards.modifyCard(card.row)
                    }
                }
            }
        }
    }

    Image {
        objectName: "projectCardCheck"
        visible: card.isDeleteMode
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * card.w
        width: 22 * card.w
        height: 22 * card.w
        source: card.isSelected ? "images/delete_device_select.png" : "images/delete_device_unselect.png"
    }
}
