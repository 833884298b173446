import QtQuick

// A list of suggestions under a field: a row's tap is told as `chosen`, which the field's page
// handles.
ListView {
    signal chosen(int index)
}
