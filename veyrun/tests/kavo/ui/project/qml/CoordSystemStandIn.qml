import QtQuick

// A route stand-in; it keeps the properties it was opened with.
Item {
    property var coordSystemId
    property var createMode
}
