#pragma once
// Printing and picture export of the chart page: actPrintExecute prints the
// current member's chart on one page, computed afresh at the printer's
// resolution and centred, with the line that tells how it was cast below the
// board when that is not the system's own way; N31Click is the printer setup;
// actGifExportExecute saves the chart picture as a GIF file. The print, setup
// and file dialogs are the page's Dialogs.

#include "ChartCast.h"
#include "KvrDraw.h"

#include "Dialogs.h"

#include <QPrinter>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Canvas;
class ChartPage;
class QPainter;

// The time layers shown, named below the board in their own colours (a
// square and the name of each: "大限 36-45 丙寅 · 流年 2026 丙午 · 流月 八月"),
// from x, y within width, in the canvas's font; wrapped as needed. Returns
// the height taken; with draw false only measures.
using LayerCaptions = std::vector<std::pair<OverlayKind, QString>>;
int DrawLayerCaptions(Canvas &canvas, int x, int y, int width, const LayerCaptions &captions,
                      bool draw = true);

// The record a chart is made for.
struct ChartSubject {
    double Birthday = 0;
    bool Sex = true;
    QString Name;
    CastSettings Cast;  // how it is cast; the system's own way by default
};

// A name (a member's, a group's) as a file name: what a file system refuses
// made "_", leading dots dropped, "_" for a name left empty.
QString FileNameOf(const QString &name);

class ChartPrint {
public:
    // The printer starts in landscape: charts are printed across the page,
    // on a printer or into a PDF file alike.
    explicit ChartPrint(ChartPage &page);

    // Reused from job to job; with no printer installed it prints to a PDF
    // file.
    QPrinter printer{QPrinter::HighResolution};

    // Prints the chart of record (nothing: the message that there is nothing
    // to print). A file that cannot be written in full, or a printer that
    // does not finish the job, is reported as "打印失败：" and the cause in
    // the user's words; any other failure as "没有打印机！". Either way the
    // cause is logged, the job abandoned, the partial file removed, and the
    // printer serves the next job.
    // Returns the PDF file written when the chart was printed to one
    // (empty otherwise), for the status bar to name.
    QString actPrintExecute(const std::optional<ChartSubject> &record);
    void N31Click();
    // Saves the picture as the chosen name followed by ".gif" and returns
    // that name; empty when the user cancels or the file cannot be written
    // (the error box says why).
    QString actGifExportExecute();
    // Saves the picture as PNG at a size the user gives (50-400 %, the
    // size shown by default), with the overlays shown and the line telling
    // how the chart was cast.
    void PngExportExecute();
    // Saves the chart of record as a one-page landscape PDF, drawn as a
    // printout is (vector text and lines). A failure goes to the error box
    // as "导出失败：…" and leaves no partial file.
    void PdfExportExecute(const std::optional<ChartSubject> &record);
    // Puts the picture, as exported, on the clipboard.
    void CopyExecute();

    // Origin of a board of chartW × chartH centred on a printable area of
    // pageW × pageH (halves to even); (13, 10) when it does not fit.
    static QPoint CentredOrigin(int pageW, int pageH, int chartW, int chartH);

    // The charts of records into one PDF file, a landscape page each as
    // printed, telling progress (may be null) before each page. False when
    // the user cancelled: nothing is left of the file then. A file not
    // wholly written throws KeloError with the cause in the user's words,
    // and is removed.
    bool WriteChartsPdf(const QString &fileName, const std::vector<ChartSubject> &records,
                        Dialogs::Progress *progress);
    // The same on the printer as the print dialog left it (a PDF file when
    // it chose one); false when cancelled.
    bool PrintCharts(const std::vector<ChartSubject> &records, Dialogs::Progress *progress);

    // Draws the chart of record as a printed page on painter's device,
    // centred, with the line telling how it was cast and the layers shown
    // when record is the chart on screen; the screen's chart is left as it
    // was.
    void DrawChart(QPainter &painter, const ChartSubject &record);
    // The same on any canvas, for a page of that size in its pixels.
    void DrawChart(Canvas &canvas, QSize page, const ChartSubject &record);

    // Messages.
    static const QString kNothingToPrint;
    static const QString kNoPrinter;
    static const QString kPrintFailed;  // followed by the cause

private:
    QString PrintChart(const ChartSubject &record);
    void PrintOnPrinter(const ChartSubject &record);
    // Writes the chart as a one-page PDF to fileName, laid out as settings
    // is (page, margins, resolution, title).
    void WritePdf(const QString &fileName, const QPrinter &settings, const ChartSubject &record);
    // Writes count pages into fileName as settings lays them out, each drawn
    // by drawPage (false: the work was cancelled, and nothing is left).
    bool WritePdfPages(const QString &fileName, const QPrinter &settings, int count,
                       const std::function<bool(QPainter &, int)> &drawPage);

    ChartPage &m_page;
};
