#pragma once
// The trace area of a stored measurement as the instrument shows it after a
// read: frmMain's trace area from its design table (size, colours, level
// marker, grid), the traces through the instrument's trace geometry, the
// start cursor at home and the end cursor at the stored fault distance.

#include <QPainter>
#include <QRectF>

#include "stored_wave.h"

namespace korvan::wavetool {

// The trace area's width over its height in the design.
double traceAreaAspect();

// Paints into `area`. The file must have no measurementProblems. The grid is
// hidden as the instrument starts; `grid` shows it as its grid toggle does.
void paintTraceArea(QPainter& painter, const QRectF& area, const StoredWave& wave, bool grid);

}  // namespace korvan::wavetool
