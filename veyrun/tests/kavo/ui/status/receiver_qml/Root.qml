import QtQuick

// The root route of the tests.
Item {}
