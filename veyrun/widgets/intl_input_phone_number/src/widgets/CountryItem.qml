import QtQuick

// A country's compact entry: a gap, the flag 32 wide and the dial code, always left to right.
Row {
    id: item

    property url flagSource
    property string dialCodeText
    property real leadingGap: 0
    property font labelFont

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Item {
        width: item.leadingGap
        height: 1
    }
    Image {
        id: flag
        objectName: "countryItemFlag"
        anchors.verticalCenter: parent.verticalCenter
        source: item.flagSource
        // A flag that cannot be loaded takes no room.
        readonly property bool shown: status === Image.Ready && sourceSize.width > 0
        width: shown ? 32 : 0
        height: shown ? 32 * sourceSize.height / sourceSize.width : 0
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
    Item {
        width: 12
        height: 1
    }
    Text {
        objectName: "countryItemDialCode"
        anchors.verticalCenter: parent.verticalCenter
        text: item.dialCodeText
        textFormat: Text.PlainText
        font: item.labelFont
        horizontalAlignment: Text.AlignLeft
    }
}
