import QtQuick

// Stands in for the point creation page.
Item {}
