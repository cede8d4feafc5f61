/*
 * Lays out the report's rich text with QTextDocument on a QPdfWriter at a fixed 300 dpi, cuts it
 * into page slices the height of the printable area minus a footer band, and paints each slice
 * followed by its footer. The chart mark in the text is replaced by a custom text object; its
 * handler is registered on the document layout and draws through the chart painter. The handler is
 * parented to a local QObject that lives until Write returns. Write gives an empty string on
 * success, else one localised failure text naming the file.
 */
#include "report/ServiceReportPdf.h"

#include "model/CellChartLayout.h"
#include "model/CellSummary.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "report/CellChartPainter.h"
#include "report/ServiceReportHtml.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <utility>

namespace ServiceReportPdf {

namespace {

// Everything below is measured in the writer's dots. At 300 dpi, A4 minus 15 mm side margins
// leaves 180 mm, about 2126 dots of text width.
constexpr int Resolution = 300;           // dots per inch of the page
constexpr double BodyPoints = 8.5;        // text size
// With a 2126-dot text width the chart is about 893 dots tall.
constexpr double ChartHeightShare = 0.42; // chart height / text width
// The same id registers the handler and tags the replacement character's format, so the layout can
// find the object; UserObject and above are free for applications.
constexpr int ChartObjectType = QTextFormat::UserObject + 1;

// Set as the document's default style sheet, so the classes the HTML uses (note, failed, grid,
// cells, title and so on) take these styles without inline markup.
const QString StyleSheet =
    QStringLiteral("h1 { font-size: 20pt; } "
                   "h2 { font-size: 12pt; color: #000080; margin-top: 70px; margin-bottom: 6px; } "
                   "p.note { color: #555555; margin-top: 0px; margin-bottom: 12px; } "
                   "p.failed, span.failed { color: #B00000; } "
                   "p.subtitle { font-size: 13pt; } "
                   "p.spacer { font-size: 60pt; } "
                   "p.cap { margin-top: 6px; margin-bottom: 2px; font-weight: bold; } "
                   "table.grid { border-collapse: collapse; border: 1px solid #888888; } "
                   "table.grid td, table.grid th { border: 1px solid #888888; } "
                   "table.grid th { background-color: #DFEBFF; } "
                   "table.cells { border-collapse: collapse; border: 1px solid #BBBBBB; } "
                   "table.cells td { border: 1px solid #BBBBBB; } "
                   "table.title td { font-size: 11pt; } ");

// The cell chart as an object of the text: it takes the text's width and
// is painted into the page by the chart painter.
class TChartObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    TChartObject(RCellChartLayout chart, double width, double labelPixels)
        : Chart(std::move(chart)), Width(width), LabelPixels(labelPixels)
    { }

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override
    {
        // The size ignores the format, so every chart gets the full text width and a height in a
        // fixed ratio to it.
        return {Width, Width * ChartHeightShare};
    }
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &) override
    {
        // `rect` is where the layout placed the object, on a painter that Write has already
        // shifted to the current page slice.
        CellChartPainter::Paint(*painter, rect, Chart, LabelPixels);
    }

private:
    RCellChartLayout Chart;
    double Width;
    double LabelPixels;
};

// One font serves the document's default text and the footer painter, and its metrics against the
// writer set the footer height.
QFont bodyFont()
{
    QFont font;
    font.setFamilies(FontFamilies());
    font.setPointSizeF(BodyPoints);
    return font;
}

// Replaces the chart mark by the chart object (the paragraph keeps its place).
void placeChart(QTextDocument &doc, const RServiceReport &report, double width, double labelPixels, QObject *owner)
{
    // find selects the mark text, so the later insertText replaces it; without a mark, nothing is
    // built or registered.
    QTextCursor mark = doc.find(ServiceReportHtml::ChartMark);
    if (mark.isNull())
        return;
    const RCellSummary summary = SummariseCells(report.Analog, report.Alarm);
    // Cell levels come from the parameters only when they were read; otherwise default-constructed
    // levels are passed.
    const RCellLevels levels = report.ParametersRead.Ok() ? CellLevelsOf(report.Parameters) : RCellLevels{};
    auto *chart = new TChartObject(LayOutCellChart(report.Analog, summary, levels), width, labelPixels);
    // The layout keeps only the pointer, so the owner deletes the object once Write ends.
    chart->setParent(owner);
    doc.documentLayout()->registerHandler(ChartObjectType, chart);
    QTextCharFormat format;
    format.setObjectType(ChartObjectType);
    // Writing one object replacement character with the object type over the selection turns the
    // mark into the chart.
    mark.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

void paintFooter(QPainter &p, const QRectF &area, const QString &left, const QString &right)
{
    // save/restore keeps the grey pen out of the next page's body text.
    p.save();
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawLine(area.topLeft(), area.topRight());
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, left);
    p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, right);
    p.restore();
}

} // namespace

QStringList FontFamilies()
{
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")};
}

QString Write(const RServiceReport &report, const QString &fileName, int *pages)
{
    // Built once, with the absolute path in native separators, and returned by every failing step
    // below.
    const QString failed = TTextOper()
                               .GetText(TextId::ReportWriteFailed)
                               .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
    // A missing target folder is reported before any writer or file is created.
    if (!QFileInfo(QFileInfo(fileName).absolutePath()).isDir())
        return failed;
    QPdfWriter writer(fileName);
    writer.setResolution(Resolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    writer.setTitle(TTextOper().GetText(TextId::ReportTitle));
    writer.setCreator(QStringLiteral("Velmora"));

    QPainter painter;
    if (!painter.begin(&writer))
        return failed;
    const QFont font = bodyFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font, &writer);
    const double width = writer.width();
    const double footerHeight = metrics.height() * 2;
    // On A4 with 12 mm top and bottom margins the area is about 3224 dots tall; the footer takes
    // two body lines of it and the text the rest.
    const double bodyHeight = writer.height() - footerHeight;

    QObject owner;
    QTextDocument doc;
    // Setting the paint device before setHtml makes the layout measure fonts in the writer's dots,
    // matching the width used for pages and the chart.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(StyleSheet);
    doc.setDocumentMargin(0);
    doc.setHtml(ServiceReportHtml::Build(report));
    placeChart(doc, report, width, metrics.height() * 0.85, &owner);
    // The page height is the body area, so pageCount and the slices below use the same height.
    doc.setPageSize(QSizeF(width, bodyHeight));

    const int count = doc.pageCount();
    const QString footer = ServiceReportHtml::FooterText(report);
    const QString pageOf = TTextOper().GetText(TextId::ReportPageOf);
    QAbstractTextDocumentLayout::PaintContext context;
    // Text defaults to black whatever the application's palette is.
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int page = 0; page < count; ++page) {
        if (page > 0 && !writer.newPage())
            return failed;
        // Page n shows document y from n·bodyHeight; translating by −top moves that slice to the
        // top of the sheet, and the clip keeps the neighbouring pages' text out.
        const QRectF clip(0, page * bodyHeight, width, bodyHeight);
        painter.save();
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        context.clip = clip;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        // The footer band starts a quarter of its height below the body and is three quarters
        // tall; page numbers are shown from 1.
        paintFooter(painter, QRectF(0, bodyHeight + footerHeight / 4, width, footerHeight * 3 / 4), footer,
                    pageOf.arg(page + 1).arg(count));
    }
    // end() finishes the PDF, and its failure is reported like any other.
    if (!painter.end())
        return failed;
    // The page count is only passed back on success.
    if (pages)
        *pages = count;
    return {};
}

} // namespace ServiceReportPdf

#include "ServiceReportPdf.moc"
