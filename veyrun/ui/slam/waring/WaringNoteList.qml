import QtQuick

// The note page's list: an entry's tap is told as `entryTapped`, which closes the page.
ListView {
    signal entryTapped()
}
