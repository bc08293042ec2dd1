#include "qt/surface_painter.h"

#include <QVarLengthArray>
#include <algorithm>

#include "qt/control_widgets.h"

namespace korvan::qt {

namespace {

// Samples far outside the band would make coordinates the rasteriser cannot
// take; anything beyond a few screens is off the surface anyway.
constexpr double Limit = 1e6;
double clamped(double v) {
    return std::clamp(v, -Limit, Limit);
}

}  // namespace

void paintDisplayList(QPainter& painter, const form::Surface& surface, QSizeF size,
                      const ViewContext& ctx) {
    const double scaleWidth = surface.scaleWidth();
    const double scaleHeight = surface.scaleHeight();
    if (scaleWidth == 0 || scaleHeight == 0) return;
    const double sx = size.width() / scaleWidth;
    const double sy = size.height() / scaleHeight;
    const double left = surface.scaleLeft();
    const double top = surface.scaleTop();
    const auto map = [&](double x, double y) {
        return QPointF(clamped((x - left) * sx), clamped((y - top) * sy));
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto& segments = surface.segments();
    // Consecutive segments of one colour and width go out in one call: a
    // trace of a thousand segments is one drawLines.
    QVarLengthArray<QLineF, 1024> run;
    for (std::size_t i = 0; i < segments.size();) {
        const form::Segment& first = segments[i];
        run.clear();
        for (; i < segments.size() && segments[i].color == first.color &&
               segments[i].width == first.width;
             ++i) {
            const form::Segment& s = segments[i];
            run.append(QLineF(map(s.x1, s.y1), map(s.x2, s.y2)));
        }
        // Square caps close the joints between the segments of a trace and
        // stroke several times faster than round ones.
        QPen pen(toQColor(first.color), ctx.penWidth(first.width), Qt::SolidLine, Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLines(run.constData(), static_cast<int>(run.size()));
    }
    for (const form::TextItem& text : surface.texts()) {
        painter.setPen(toQColor(text.color));
        painter.setFont(ctx.font(text.font));
        const QPointF at = map(text.x, text.y);
        painter.drawText(QRectF(at, QSizeF(Limit, Limit)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         QString::fromStdString(text.text));
    }
    painter.restore();
}

void paintLineObjects(QPainter& painter, const std::vector<const form::LineObject*>& lines,
                      const ViewContext& ctx) {
    painter.save();
    // Grid and cursor lines are mostly straight up or across: crisp, not blurred.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const form::LineObject* line : lines) {
        if (!line->visible()) continue;
        const double width = ctx.penWidth(line->borderWidth());
        Qt::PenStyle style = Qt::SolidLine;
        // Wide lines are drawn solid whatever their style, as the design's are.
        if (line->borderWidth() <= 1 && line->borderStyle() == form::LineStyle::Dash)
            style = Qt::DashLine;
        if (line->borderWidth() <= 1 && line->borderStyle() == form::LineStyle::Dot)
            style = Qt::DotLine;
        QPen pen(toQColor(line->borderColor()), width, style, Qt::FlatCap);
        painter.setPen(pen);
        painter.setCompositionMode(line->drawMode() == form::DrawMode::Xor
                                       ? QPainter::RasterOp_SourceXorDestination
                                       : QPainter::CompositionMode_SourceOver);
        const double f = ctx.pixelsPerTwip();
        painter.drawLine(QPointF(clamped(line->x1Twips() * f), clamped(line->y1Twips() * f)),
                         QPointF(clamped(line->x2Twips() * f), clamped(line->y2Twips() * f)));
    }
    painter.restore();
}

}  // namespace korvan::qt
