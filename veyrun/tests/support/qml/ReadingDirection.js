.pragma library

// Probes of a screen's reading direction for the Quick tests: where a control stands across
// its window and whether what the window shows of it is what it showed before, seen in a
// mirror.

// Where an item's middle lies across the window of `root`, the window's root item: 0 at the
// left edge, 1 at the right.
function across(item, root) {
    return item.mapToItem(null, item.width / 2, 0).x / root.width
}

// What the window shows where `item` stands: `frame` is a test case's grabImage of the
// window's root item.
function shownOf(frame, item) {
    // Both corners: an item shown mirrored has its own left edge at its right.
    const from = item.mapToItem(null, 0, 0)
    const to = item.mapToItem(null, item.width, item.height)
    return {
        frame: frame,
        left: Math.round(Math.min(from.x, to.x)),
        top: Math.round(Math.min(from.y, to.y)),
        width: Math.round(item.width),
        height: Math.round(item.height)
    }
}

function unlike(a, x, y, b, u, v) {
    const p = a.frame.pixel(a.left + x, a.top + y)
    const q = b.frame.pixel(b.left + u, b.top + v)
    return (Math.abs(p.r - q.r) + Math.abs(p.g - q.g) + Math.abs(p.b - q.b)) * 255 > 96
}

// Whether `shown` (from shownOf) is `other` seen in a mirror: of the pixels where the two
// differ as they stand, at most a fifth still differ once one is mirrored, and the two do
// differ (a picture the same either way tells nothing). Edges a sub-pixel apart are forgiven.
function isMirrorImage(shown, other) {
    if (shown.width !== other.width || shown.height !== other.height || shown.width <= 0)
        return false
    let asTheyStand = 0
    let mirrored = 0
    for (let y = 0; y < shown.height; ++y) {
        for (let x = 0; x < shown.width; ++x) {
            if (unlike(shown, x, y, other, x, y))
                ++asTheyStand
            if (unlike(shown, x, y, other, shown.width - 1 - x, y))
                ++mirrored
        }
    }
    return asTheyStand >= 8 && mirrored * 5 <= asTheyStand
}
