import QtQuick
import ui.projectList
import widgets

// One page of project cards: a list on a phone, three columns otherwise; "None Available"
// with its picture when the page is empty.
Item {
    id: page

    property ProjectListListModel cards: null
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
            id: cell
            required property int index
            required property string title
            required property string sizeText
            required property string sortieId
            required property string timeText
            required property string deviceSn
            required property bool canModify
            required property bool isSelected
            readonly property GridView grid: GridView.view as GridView
            readonly property ProjectListListModel cards: grid.model as ProjectListListModel

            width: grid.cellWidth
            height: grid.cellHeight
            ProjectItem {
                objectName: "projectCard" + cell.index
                anchors.fill: parent
                anchors.margins: 6 * UiDimens.w
                cards: cell.cards
                row: cell.index
                title: cell.title
                sizeText: cell.sizeText
                sortieId: cell.sortieId
                timeText: cell.timeText
                deviceSn: cell.deviceSn
                canModify: cell.canModify
                isSelected: cell.isSelected
                isDeleteMode: cell.cards.isDeleteMode
            }
        }
    }
}
