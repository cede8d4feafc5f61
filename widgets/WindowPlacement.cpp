/*
 * Computes a top-left corner that puts a window beside an anchor rectangle and keeps it inside the
 * available area, falling back to the roomier side when neither side fits.
 */
#include "widgets/WindowPlacement.h"

#include <algorithm>

QPoint PlaceBeside(const QRect &anchor, const QSize &size, const QRect &available)
{
    // QRect::right() is left plus width minus 1, hence the +1 offsets below. With available
    // 0–1919, an anchor ending at 899 and a width of 800, roomRight is 1020, so x is 900.
    const int roomRight = available.right() - anchor.right();
    const int roomLeft = anchor.left() - available.left();
    int x = 0;
    if (roomRight >= size.width())
        x = anchor.right() + 1;
    else if (roomLeft >= size.width())
        x = anchor.left() - size.width();
    else if (roomRight >= roomLeft)
        x = available.right() + 1 - size.width();
    else
        x = available.left();
    // The upper bound never falls below the left edge, so a window wider than the area is pinned
    // to the left edge.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    const int y =
        std::clamp(anchor.top(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}
