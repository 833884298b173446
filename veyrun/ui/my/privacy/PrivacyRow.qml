import QtQuick
import widgets

// A row of the privacy page's menu: the document's name, then a divider; a tap is `tapped`.
Column {
    id: row

    required property int index
    required property string modelData
    signal tapped()

    width: parent.width

    VYTextButton {
        objectName: "privacyRow" + row.index
        width: row.width
        label: row.modelData
        onClicked: row.tapped()
    }
    VYDivider { width: row.width }
}
