import QtQuick

// The entries' view of a SelectorList: its delegates read the selection and report taps
// through it.
ListView {
    property string selectedText
    signal picked(string text)
}
