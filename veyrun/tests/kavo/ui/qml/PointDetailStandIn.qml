import QtQuick

// Stands in for the point's detail page: shows the argument it was opened with.
Rectangle {
    id: standIn
    // The route's argument, unchanged.
    property var arguments
    color: "white"
    Text {
        objectName: "pointDetailArgument"
        anchors.centerIn: parent
        text: standIn.arguments ? standIn.arguments.pointId : ""
        textFormat: Text.PlainText
    }
}
