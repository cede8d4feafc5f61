#pragma once
// Paints the cell chart of model/CellChartLayout.h with a QPainter: the same
// bars, colours, balancing markers, average and level lines, voltage range
// and cell-number ticks as the window's chart, for the service report (a PDF
// page or an image). Needs Qt Gui only, no widgets.

#include "model/CellChartLayout.h"

#include <QRectF>

class QPainter;

namespace CellChartPainter {

// Draws the chart, its axes and labels into `area` (device units of the
// painter). `labelPixels`: the height of the axis labels.
void Paint(QPainter &painter, const QRectF &area, const RCellChartLayout &chart, double labelPixels);

} // namespace CellChartPainter
