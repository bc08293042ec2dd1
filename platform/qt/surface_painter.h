#pragma once
// Paints what the model retains: a surface's display list through its user
// scale, and line objects placed in twips in their container.

#include <QPainter>
#include <vector>

#include "form/line_object.h"
#include "form/surface.h"
#include "qt/view_context.h"

namespace korvan::qt {

// `size` is the surface's widget size in pixels; the user scale maps onto it.
void paintDisplayList(QPainter& painter, const form::Surface& surface, QSizeF size,
                      const ViewContext& ctx);

// Visible lines only, in the order given (back to front).
void paintLineObjects(QPainter& painter, const std::vector<const form::LineObject*>& lines,
                      const ViewContext& ctx);

}  // namespace korvan::qt
