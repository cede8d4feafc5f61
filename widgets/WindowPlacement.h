#pragma once
// Where a second window goes so that it does not cover the main window:
// beside it on the screen, right or left, wherever it fits; on a screen too
// small for that, on the side with more room, kept on the screen.

#include <QPoint>
#include <QRect>
#include <QSize>

// Top-left corner for a window of frame size `size` beside `anchor` (the
// main window's frame), inside `available` (the screen's free area).
QPoint PlaceBeside(const QRect &anchor, const QSize &size, const QRect &available);
