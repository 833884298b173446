import QtQuick

// A page pushed over the root by the tests.
Rectangle {
    objectName: "blankPage"
    color: "#202030"
}
