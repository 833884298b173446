import QtQuick
import widgets

// One page of project cards: a list on a phone, three columns otherwise; "None Available"
// with its picture when the page is empty.
Item {
    id: page

    property var cards
    readonly property real w: UiDimens.w
    readonly property bool phone: UiDimens.isPhone

    Column {
        objectName: "projectListEmpty"
        visible: page.cards && page.cards.isEmpty
        anchors.centerIn: parent
        spacing: 12 * page.w
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160 * page.w
            height: 120 * page.w
            source: "images/project_list_bg.png"
            fillMode: Image.PreserveAspectFit
        }
        Text {
            objectName: "projectListEmptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.cards ? page.cards.emptyText : ""
            textFormat: Text.PlainText
            color: "#99FFFFFF"
            font.pixelSize: 14 * UiDimens.sp
        }
    }

    GridView {
        id: grid
        objectName: "projectCards"
        visible: page.cards && !page.cards.isEmpty
        anchors.fill: parent
        anchors.margins: 10 * page.w
        clip: true
        model: page.cards
        readonly property int columns: page.phone ? 1 : 3
        cellWidth: width / columns
        cellHeight: page.phone ? 130 * page.w : cellWidth / 1.849740932642487
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            ProjectItem {
                objectName: "projectCard" + index
                anchors.fill: parent
                anchors.margins: 6 * page.w
                cards: page.cards
                row: index
                title: model.title
                sizeText: model.sizeText
                sortieId: model.sortieId
                timeText: model.timeText
                deviceSn: model.deviceSn
                canModify: model.canModify
                isSelected: model.isSelected
                isDeleteMode: page.cards.isDeleteMode
            }
        }
    }
}
