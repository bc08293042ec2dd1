/*
 * Turns stored waves into pictures: runPlot writes one wave's trace area with a caption line as a
 * PNG image or a one-page landscape PDF. runReport writes a portrait PDF with one page per file: a
 * title, the trace area, a table of header values and a closing note. Both check the output name
 * first, load each wave through measurableWave, then paint into an OutputFile and commit it. Every
 * size derives from the surface's width: the trace area is width divided by traceAreaAspect high,
 * and text scales with it.
 */
#include "paper_output.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <vector>

#include "core/range_steps.h"
#include "fault_reading.h"
#include "stored_wave.h"
#include "trace_picture.h"

namespace korvan::wavetool {

namespace {

// The PNG's width in pixels, and the width against which PDF captions are scaled.
constexpr int PlotWidth = 1200;
// The caption's height in PNG pixels below the trace area.
constexpr int CaptionStrip = 30;
constexpr int PdfResolution = 300;

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The extension with its dot, in lower case, so 'OUT.PNG' counts as '.png'; a name without one
// gives an empty string, which every check refuses.
std::string lowerExtension(const std::filesystem::path& p) {
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

std::string numberWith(double v, const char* unit) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g %s", v, unit);
    return buffer;
}

std::string velocityText(double v) {
    return numberWith(v, "m/us");
}

std::string pulseWidthOf(const wavefile::WaveHeader& h) {
    const char* pulse = app::pulseWidthText(app::rangeIndexFor(shownRange(h)));
    // The file keeps no pulse width: the one its range steps to is the best
    // there is, and the page says so.
    return std::string(pulse != nullptr ? pulse : "?") + " (the range's; not kept in the file)";
}

// The line under a plot: what the instrument shows beside its trace area.
std::string plotCaption(const StoredWave& wave) {
    const wavefile::WaveHeader& h = wave.record.header;
    std::string caption = wave.path.filename().string() + "   range " +
                          std::to_string(shownRange(h)) + " m   " + velocityText(h.Velocity);
    if (h.FaultDistance > 0) caption += "   fault " + distanceText(storedFaultDistance(h));
    if (!h.TestDate.empty()) caption += "   " + h.TestDate;
    return caption;
}

// Names and values are drawn glyph for glyph. Shaped, "fi" in "fixture.TDR"
// becomes one ligature glyph, and in a PDF the name then neither searches
// nor copies as it was typed. Every font taken from the painter after this
// keeps the strategy.
void drawTextUnshaped(QPainter& painter) {
    QFont font = painter.font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
}

// Holds the output as a QSaveFile, which writes to a temporary file and replaces the target only
// on commit. An OutputFile dropped without commit discards what was written, so an early return
// leaves any earlier file of that name as it was.
class OutputFile {
  public:
    explicit OutputFile(const std::filesystem::path& path) : file_(qs(path.string())) {}
    bool open(Streams io) {
        if (file_.open(QIODevice::WriteOnly)) return true;
        io.err << "korvanwave: cannot write " << file_.fileName().toStdString() << ": "
               << file_.errorString().toStdString() << '\n';
        return false;
    }
    QSaveFile& device() { return file_; }
    int commit(Streams io) {
        if (file_.commit()) return ExitGood;
        io.err << "korvanwave: cannot write " << file_.fileName().toStdString() << ": "
               << file_.errorString().toStdString() << '\n';
        return ExitBadFile;
    }

  private:
    QSaveFile file_;
};

// The trace area takes the full width and width/traceAreaAspect of height; the caption fills what
// is left below. Its font is CaptionStrip/2 pixels at PlotWidth, scaled with the page's width and
// never below 10: at 1200 wide it is 15 pixels, and any width under 800 gets 10.
void paintPlot(QPainter& painter, const QRectF& page, const StoredWave& wave, bool grid) {
    const double areaHeight = page.width() / traceAreaAspect();
    paintTraceArea(painter, QRectF(page.left(), page.top(), page.width(), areaHeight), wave, grid);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(
        std::max(10, static_cast<int>(CaptionStrip * 0.5 * page.width() / PlotWidth)));
    painter.setFont(font);
    painter.drawText(QRectF(page.left() + 6, page.top() + areaHeight, page.width() - 12,
                            page.height() - areaHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, qs(plotCaption(wave)));
}

// Every size is in hundredths of the page's width, so the page keeps its look at any writer
// resolution. y walks down the page: a 5-unit title, the file name in a 4-unit step, the trace
// area plus 3 units of gap, one row per header value, a rule one unit below the rows and a note
// under it.
void paintReportPage(QPainter& painter, const QRectF& page, const StoredWave& wave, bool grid) {
    const wavefile::WaveHeader& h = wave.record.header;
    const double unit = page.width() / 100;
    QFont title = painter.font();
    title.setPixelSize(static_cast<int>(unit * 3.2));
    title.setBold(true);
    QFont body = painter.font();
    body.setPixelSize(static_cast<int>(unit * 2.1));

    double y = page.top();
    painter.setPen(Qt::black);
    painter.setFont(title);
    painter.drawText(QRectF(page.left(), y, page.width(), unit * 5), Qt::AlignLeft | Qt::AlignTop,
                     "Cable fault test report");
    y += unit * 5;
    painter.setFont(body);
    painter.drawText(QRectF(page.left(), y, page.width(), unit * 3), Qt::AlignLeft | Qt::AlignTop,
                     qs(wave.path.filename().string()));
    y += unit * 4;

    const double areaHeight = page.width() / traceAreaAspect();
    paintTraceArea(painter, QRectF(page.left(), y, page.width(), areaHeight), wave, grid);
    y += areaHeight + unit * 3;

    // The automatic search runs again for each page, and the stored distance sits in the next row,
    // so the two can be compared; a stored distance of zero or less prints as 'none'.
    const FaultReading found = readFault(wave.record);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Fault (automatic search)", faultText(found)},
        {"Fault distance stored",
         h.FaultDistance > 0 ? distanceText(storedFaultDistance(h)) : std::string("none")},
        {"Velocity", velocityText(h.Velocity)},
        {"Range", std::to_string(shownRange(h)) + " m"},
        {"Pulse width", pulseWidthOf(h)},
        {"Sample interval", numberWith(h.SampleInterval, "ns")},
        {"Method", std::to_string(h.Method) + " (" + methodName(h.Method) + ")"},
        {"Test date", h.TestDate},
        {"File", wave.path.string()},
    };
    const double rowHeight = unit * 3.4;
    for (const auto& [name, value] : rows) {
        painter.drawText(QRectF(page.left(), y, page.width() * 0.35, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, qs(name));
        painter.drawText(
            QRectF(page.left() + page.width() * 0.35, y, page.width() * 0.65, rowHeight),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere, qs(value));
        y += rowHeight;
    }
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawLine(QPointF(page.left(), y + unit), QPointF(page.right(), y + unit));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(page.left(), y + unit * 1.5, page.width(), rowHeight),
                     Qt::AlignLeft | Qt::AlignTop,
                     "Distances from the start cursor at the launch; ± half a sample interval.");
}

// Both layouts use A4 at 300 dots per inch with 15 mm margins on every side; only the orientation
// differs, landscape for a plot and portrait for a report.
void setUpPdf(QPdfWriter& pdf, QPageLayout::Orientation orientation) {
    pdf.setResolution(PdfResolution);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(orientation);
    pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    pdf.setCreator("korvanwave");
}

QRectF pageArea(const QPdfWriter& pdf) {
    return QRectF(0, 0, pdf.width(), pdf.height());
}

}  // namespace

int runPlot(const std::filesystem::path& file, const std::filesystem::path& output, bool grid,
            Streams io) {
    // Both name checks come before the wave is read, so a wrong name is a usage error whether or
    // not the file is good.
    const std::string extension = lowerExtension(output);
    if (extension == ".svg") {
        io.err << "korvanwave: SVG output is not available: this build has no Qt SVG; use .png "
                  "or .pdf\n";
        return ExitUsage;
    }
    if (extension != ".png" && extension != ".pdf") {
        io.err << "korvanwave: " << output.string()
               << ": the output's name must end in .png or .pdf\n";
        return ExitUsage;
    }
    const std::optional<StoredWave> wave = measurableWave(file, io);
    if (!wave) return ExitBadFile;

    OutputFile out(output);
    if (!out.open(io)) return ExitBadFile;
    if (extension == ".png") {
        // The image is exactly as high as the trace area plus the caption strip; the division
        // truncates, dropping the area's fraction of a pixel.
        const int areaHeight = static_cast<int>(PlotWidth / traceAreaAspect());
        QImage image(PlotWidth, areaHeight + CaptionStrip, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            drawTextUnshaped(painter);
            paintPlot(painter, QRectF(0, 0, image.width(), image.height()), *wave, grid);
        }
        // A failed save returns without commit, so the partial output is discarded.
        if (!image.save(&out.device(), "PNG")) {
            io.err << "korvanwave: cannot write " << output.string() << '\n';
            return ExitBadFile;
        }
    } else {
        QPdfWriter pdf(&out.device());
        setUpPdf(pdf, QPageLayout::Landscape);
        QPainter painter(&pdf);
        drawTextUnshaped(painter);
        const QRectF page = pageArea(pdf);
        // Only the top of the page is used: the height is the trace area's plus the caption strip
        // scaled by page width/PlotWidth, keeping the PNG's proportions.
        paintPlot(painter,
                  QRectF(page.topLeft(),
                         QSizeF(page.width(), page.width() / traceAreaAspect() +
                                                  page.width() / PlotWidth * CaptionStrip)),
                  *wave, grid);
    }
    // For a PDF the painter, then the writer, ended with the else block, before this commit, so
    // the document is complete when committed.
    return out.commit(io);
}

int runReport(Paths files, const std::filesystem::path& output, bool grid, Streams io) {
    if (lowerExtension(output) != ".pdf") {
        io.err << "korvanwave: " << output.string() << ": the report's name must end in .pdf\n";
        return ExitUsage;
    }
    // Every file is read before anything is written: a report that silently
    // lacks a page could pass for a complete one.
    std::vector<StoredWave> waves;
    bool allGood = true;
    for (const std::filesystem::path& path : files) {
        std::optional<StoredWave> wave = measurableWave(path, io);
        if (wave)
            waves.push_back(std::move(*wave));
        else
            allGood = false;
    }
    if (!allGood) {
        io.err << "korvanwave: no report written\n";
        return ExitBadFile;
    }

    OutputFile out(output);
    if (!out.open(io)) return ExitBadFile;
    {
        QPdfWriter pdf(&out.device());
        setUpPdf(pdf, QPageLayout::Portrait);
        pdf.setTitle("Cable fault test report");
        QPainter painter(&pdf);
        drawTextUnshaped(painter);
        for (std::size_t i = 0; i < waves.size(); ++i) {
            // The writer starts on its first page, so a new page comes only before the second and
            // later files.
            if (i > 0) pdf.newPage();
            paintReportPage(painter, pageArea(pdf), waves[i], grid);
        }
    }
    return out.commit(io);
}

}  // namespace korvan::wavetool
