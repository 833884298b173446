import QtQuick
import QtQuick.Controls
import Veyrun.L10n

// The point table: the four centred columns "Index", "Name", "Type" and "Delete" over one row
// per point, white text on a transparent ground with lines between the cells. A tap on a row
// opens its point; the trash button is red and active only in an editable table.
Item {
    id: table

    required property QtObject model


    component Cell: Rectangle {
        property alias text: label.text
        property bool bold: false
        property int column: 0
        width: [60, 80, 60, 100][column]
        height: 36
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.3)
        Text {
            id: label
            anchors.fill: parent
            anchors.margins: 2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            font.bold: parent.bold
        }
    }

    Column {
        anchors.fill: parent
        Row {
            objectName: "pointTableHeader"
            Cell { column: 0; bold: true; text: S.slamPageControlPointListColIndex }
            Cell { column: 1; bold: true; text: S.slamPageControlPointListColName }
            Cell { column: 2; bold: true; text: S.slamPageControlPointListColType }
            Cell { column: 3; bold: true; text: S.delete }
        }
        ListView {
            id: rows
            objectName: "pointTableRows"
            width: parent.width
            height: parent.height - 36
            clip: true
            model: table.model
            delegate: Row {
                id: pointRow
                required property int index
                required property string pointIndex
                required property string pointName
                required property string pointType
                // The table's model, which the taps act on.
                readonly property var table: ListView.view.model
                objectName: "pointRow" + index
                Item {
                    width: cells.width
                    height: 36
                    Row {
                        id: cells
                        Cell { column: 0; text: pointRow.pointIndex; objectName: "cellIndex" }
                        Cell { column: 1; text: pointRow.pointName; objectName: "cellName" }
                        Cell { column: 2; text: pointRow.pointType; objectName: "cellType" }
                    }
                    MouseArea {
                        objectName: "pointRowTap"
                        anchors.fill: parent
                        onClicked: pointRow.table.select(pointRow.index)
                    }
                }
                Cell {
                    column: 3
                    ToolButton {
                        objectName: "pointDelete"
                        anchors.centerIn: parent
                        enabled: pointRow.table.editable
                        icon.source: Qt.resolvedUrl("images/icon_trash.png")
                        icon.color: pointRow.table.editable ? "#FF4F4F" : "#8A8A8A"
                        onClicked: pointRow.table.remove(pointRow.index)
                    }
                }
            }
        }
    }
}
