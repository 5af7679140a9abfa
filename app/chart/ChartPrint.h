#pragma once
// Printing and picture export of the chart page: actPrintExecute prints the
// current member's chart on one page, computed afresh at the printer's
// resolution and centred, with the line that tells how it was cast below the
// board when that is not the system's own way; N31Click is the printer setup; actGifExportExecute
// saves the chart picture as a GIF file. The print, setup and file dialogs
// are the page's Dialogs.

#include "ChartCast.h"

#include <QPrinter>
#include <QString>
#include <optional>

class ChartPage;

// The record a chart is made for.
struct ChartSubject {
    double Birthday = 0;
    bool Sex = true;
    QString Name;
    CastSettings Cast;  // how it is cast; the system's own way by default
};

class ChartPrint {
public:
    explicit ChartPrint(ChartPage &page);

    QPrinter printer{QPrinter::HighResolution};

    // Landscape when at least one printer is installed; the window's
    // start-up asks for it once (the printers are looked up each call).
    void SetLandscapeWhenPrinterExists();

    // Prints the chart of record (nothing: the message that there is nothing
    // to print). A failure after that is reported as "没有打印机！", its
    // cause logged, and the print job is abandoned, so nothing more is
    // printed.
    void actPrintExecute(const std::optional<ChartSubject> &record);
    void N31Click();
    // Saves the picture as the chosen name followed by ".gif"; a failure to
    // write it goes to the error box.
    void actGifExportExecute();
    // Saves the picture as PNG at a size the user gives (50-400 %, the
    // size shown by default), with the overlays shown and the line telling
    // how the chart was cast.
    void PngExportExecute();
    // Saves the chart of record as a one-page landscape PDF, drawn as a
    // printout is (vector text and lines).
    void PdfExportExecute(const std::optional<ChartSubject> &record);
    // Puts the picture, as exported, on the clipboard.
    void CopyExecute();

    // Origin of a board of chartW × chartH centred on a printable area of
    // pageW × pageH (halves to even); (13, 10) when it does not fit.
    static QPoint CentredOrigin(int pageW, int pageH, int chartW, int chartH);

    // Messages.
    static const QString kNothingToPrint;
    static const QString kNoPrinter;

private:
    void PrintChart(const ChartSubject &record);
    void DrawChartOn(QPrinter &printer, const ChartSubject &record);

    ChartPage &m_page;
};
