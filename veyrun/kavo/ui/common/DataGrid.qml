import QtQuick
import QtQuick.Controls
import kavo.ui
import "../ThemeColor.js" as ThemeColor
import widgets

// The module's read-only data grid over a DataGridStateManager: a title row, a frozen first
// column (a second table kept in step through syncView), row check boxes with a check-all box
// in the first title, one-tap selection. Every tap and check goes to the state manager;
// `loaded` tells the owner that the grid is ready.
Item {
    id: grid

    // The columns keep their order left to right in every language: a table of figures, and
    // the table views under it lay out left to right only.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    required property DataGridStateManager stateManager
    property real rowHeight: 40 * UiDimens.w
    property bool scaleToWidth: false
    readonly property int frozenCount: stateManager ? stateManager.frozenCount() : 0

    signal loaded()

    function widthOf(column) {
        if (!stateManager) return 0
        const total = scaleToWidth ? unitsTotal() : 0
        const units = stateManager.columnWidth(column)
        return scaleToWidth && total > 0 ? units / total * grid.width : units * UiDimens.w
    }
    function unitsTotal() {
        let sum = 0
        for (let c = 0; c < stateManager.columnCount(); ++c) sum += stateManager.columnWidth(c)
        return sum
    }
    function frozenWidth() {
        let sum = 0
        for (let c = 0; c < frozenCount; ++c) sum += widthOf(c)
        return sum
    }

    Component.onCompleted: grid.loaded()

    Rectangle {
        id: titles
        width: parent.width
        height: grid.rowHeight
        color: ThemeColor.inputBackground
        clip: true

        Row {
            x: grid.frozenWidth() - body.contentX
            Repeater {
                model: grid.stateManager ? grid.stateManager.columnCount() - grid.frozenCount : 0
                delegate: Item {
                    id: title
                    required property int index
                    // A repeater's titles sit in the repeater's parent: the row on the title
                    // band of this grid.
                    readonly property DataGrid owner: parent ? parent.parent.parent as DataGrid : null
                    width: owner ? owner.widthOf(index + owner.frozenCount) : 0
                    height: owner ? owner.rowHeight : 0
                    // A long title takes a second line before it is cut.
                    Text {
                        objectName: "dataGridTitle"
                        anchors.fill: parent
                        anchors.leftMargin: 4 * UiDimens.w
                        anchors.rightMargin: 2 * UiDimens.w
                        verticalAlignment: Text.AlignVCenter
                        text: title.owner ? title.owner.stateManager.columnTitle(title.index + title.owner.frozenCount) : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        lineHeight: 0.9
                        font.bold: true
                        font.pixelSize: 12 * UiDimens.sp
                    }
                }
            }
        }
        Rectangle {
            width: grid.frozenWidth()
            height: parent.height
            color: ThemeColor.inputBackground
            visible: grid.frozenCount > 0
            Row {
                anchors.fill: parent
                CheckBox {
                    objectName: "dataGridCheckAll"
                    visible: grid.stateManager && grid.stateManager.columnHasCheckBox(0)
                    anchors.verticalCenter: parent.verticalCenter
                    checked: grid.stateManager && grid.stateManager.allChecked
                    onClicked: grid.stateManager.setAllChecked(checked)
                }
                Text {
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: grid.stateManager ? grid.stateManager.columnTitle(0) : ""
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 12 * UiDimens.sp
                }
            }
        }
    }

    component Cell: Rectangle {
        id: cell
        required property int row
        required property int column
        required property string cellText
        required property bool rowChecked
        required property bool checkable
        required property bool current
        // The grid of the table this cell is in.
        readonly property DataGrid owner: TableView.view ? TableView.view.parent as DataGrid : null
        implicitHeight: owner ? owner.rowHeight : 0
        color: current ? "#E6ECFF" : (row % 2 ? "#FAFAFA" : "white")
        border.color: "#EEEEEE"

        MouseArea {
            anchors.fill: parent
            onClicked: cell.owner.stateManager.tapCell(cell.row, cell.column)
        }
        Row {
            anchors.fill: parent
            anchors.leftMargin: 4 * UiDimens.w
            anchors.rightMargin: 8 * UiDimens.w
            CheckBox {
                objectName: "dataGridRowCheck"
                visible: cell.checkable
                anchors.verticalCenter: parent.verticalCenter
                checked: cell.rowChecked
                onClicked: cell.owner.stateManager.setRowChecked(cell.row, checked)
            }
            Text {
                width: parent.width
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: cell.cellText
                textFormat: Text.PlainText
                // A narrow column's value shrinks a little before it is cut.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9 * UiDimens.sp
                elide: Text.ElideRight
                font.pixelSize: 12 * UiDimens.sp
            }
        }
    }

    TableView {
        id: body
        objectName: "dataGridBody"
        anchors.top: titles.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: grid.frozenWidth()
        anchors.right: parent.right
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: grid.stateManager
        // The frozen columns are drawn by the table at the start.
        columnWidthProvider: (column) => column < grid.frozenCount ? 0 : grid.widthOf(column)
        rowHeightProvider: () => grid.rowHeight
        delegate: Cell {}
        // Columns beyond the right edge: the bar stays and shows how far the table runs.
        ScrollBar.horizontal: ScrollBar {
            objectName: "dataGridScrollBar"
            policy: body.contentWidth > body.width + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
    }
    // The cut edge of the rows fades out while more columns lie to the right; the titles stay
    // clear of it, so the last one reads whole.
    Rectangle {
        objectName: "dataGridMoreCue"
        anchors.right: parent.right
        anchors.top: titles.bottom
        anchors.bottom: parent.bottom
        width: 24 * UiDimens.w
        visible: body.contentWidth > body.width + 1 && !body.atXEnd
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#00FFFFFF" }
            GradientStop { position: 1; color: "#E0FFFFFF" }
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 2 * UiDimens.w
            y: (grid.rowHeight - height) / 2
            text: "›"
            color: ThemeColor.primary
            font.bold: true
            font.pixelSize: 20 * UiDimens.sp
        }
    }

    TableView {
        id: frozen
        objectName: "dataGridFrozen"
        visible: grid.frozenCount > 0
        anchors.top: titles.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: grid.frozenWidth()
        clip: true
        interactive: false
        model: grid.stateManager
        syncView: body
        syncDirection: Qt.Vertical
        columnWidthProvider: (column) => column < grid.frozenCount ? grid.widthOf(column) : 0
        delegate: Cell {}
    }

    Keys.onPressed: (event) => grid.stateManager.pressKey(event.key)
}
