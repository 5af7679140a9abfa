#include "ChartPrint.h"

#include "ChartGif.h"
#include "ChartPage.h"
#include "ErrorPath.h"
#include "QtCanvas.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinterInfo>
#include <QSaveFile>

const QString ChartPrint::kNothingToPrint = QStringLiteral("当前没有可供打印的数据！");
const QString ChartPrint::kNoPrinter = QStringLiteral("没有打印机！");

namespace {

// The printer or the file a job goes to, for the log.
QString printerName(const QPrinter &printer)
{
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

}  // namespace

ChartPrint::ChartPrint(ChartPage &page) : m_page(page) {}

void ChartPrint::SetLandscapeWhenPrinterExists()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        printer.setPageOrientation(QPageLayout::Landscape);
}

QPoint ChartPrint::CentredOrigin(int pageW, int pageH, int chartW, int chartH)
{
    const int x0 = int(TKeloDraw::RoundHalfEven(int64_t(pageW) - chartW, 2));
    const int y0 = int(TKeloDraw::RoundHalfEven(int64_t(pageH) - chartH, 2));
    if (x0 >= 0 && y0 >= 0)
        return QPoint(x0, y0);
    return QPoint(13, 10);
}

void ChartPrint::actPrintExecute(const std::optional<ChartSubject> &record)
{
    if (!record) {
        m_page.dialogs().message(kNothingToPrint);
        return;
    }
    try {
        PrintChart(*record);
    } catch (const std::exception &e) {
        Fail(lcChart, QStringLiteral("printing the chart of %1").arg(record->Name), CauseOf(e), nullptr);
        m_page.dialogs().message(kNoPrinter);
    }
}

void ChartPrint::PrintChart(const ChartSubject &record)
{
    if (!m_page.dialogs().printDialog(printer))
        return;
    DrawChartOn(printer, record);
}

void ChartPrint::DrawChartOn(QPrinter &printer, const ChartSubject &record)
{
    // The overlays shown go onto the page only with the chart they were
    // cast for; another member's chart is printed alone.
    const bool sameChart =
        m_page.Birthday == record.Birthday && m_page.Sex == record.Sex && m_page.Name == record.Name;
    std::vector<OverlayLayer> shown;
    if (!sameChart)
        shown.swap(m_page.KeloDraw.Overlays);
    struct RestoreOverlays {
        std::vector<OverlayLayer> &target, &kept;
        ~RestoreOverlays()
        {
            if (!kept.empty())
                target.swap(kept);
        }
    } restore{m_page.KeloDraw.Overlays, shown};
    // A printed page is the board of ten lines a palace, whatever the
    // screen's size.
    struct RestoreAllStars {
        bool &flag;
        bool kept;
        ~RestoreAllStars() { flag = kept; }
    } allStars{m_page.KeloDraw.UseAllStars, m_page.KeloDraw.UseAllStars};
    m_page.KeloDraw.UseAllStars = false;
    m_page.Name = record.Name;
    m_page.PutNameIntoTextBlock(m_page.Name);
    printer.setDocName(QStringLiteral("Kelo-") + m_page.Name);

    QPainter painter;
    if (!painter.begin(&printer))
        throw KeloError(QStringLiteral("the printer did not start the job (%1)").arg(printerName(printer)));
    TKeloDraw &draw = m_page.KeloDraw;
    // A failed job is abandoned and its page dropped; the draw object never
    // keeps the printer canvas beyond this call.
    struct JobGuard {
        QPrinter &printer;
        QPainter &painter;
        TKeloDraw &draw;
        bool done = false;
        ~JobGuard()
        {
            draw.canvas = nullptr;
            if (!done && painter.isActive()) {
                printer.abort();
                painter.end();
                // A file printer cannot take a page back: drop the file.
                if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
                    QFile::remove(printer.outputFileName());
            }
        }
    } guard{printer, painter, draw};

    QtCanvas canvas(painter, printer.logicalDpiY());
    canvas.setFontCharset(kGb2312Charset);
    canvas.setFontSize(11);
    canvas.setFontName(kSongTi);

    m_page.Birthday = record.Birthday;
    m_page.Sex = record.Sex;
    const CastPlan plan = PlanCast(record.Birthday, record.Cast);
    if (record.Cast.IsDefault())
        m_page.Pan(m_page.Birthday, m_page.Sex ? 1 : 0, 1, m_page.PalaceBlock, m_page.HeaderBlock(),
                   m_page.PillarBlock(), m_page.LuckBlock());
    else
        CastBlocks(plan, m_page.Sex, m_page.PalaceBlock, m_page.HeaderBlock(), m_page.PillarBlock(),
                   m_page.LuckBlock());

    draw.SetCanvas(&canvas);
    draw.SetChartData(m_page.PalaceBlock, m_page.HeaderBlock(), m_page.PillarBlock(), m_page.LuckBlock());
    // The geometry again with this chart's data: the rows of overlay tags
    // follow its stars.
    draw.SetOrigin(draw.OriginX, draw.OriginY);
    // The line telling how the chart was cast goes below the board, in the
    // board's font and as wide; board and line are centred together.
    QStringList noteLines;
    int lineHeight = 0;
    if (!plan.note.isEmpty()) {
        lineHeight = canvas.textHeight(plan.note) * 6 / 5;
        noteLines =
            WrapNote(plan.note, draw.ChartWidth, [&](const QString &text) { return canvas.textWidth(text); });
    }
    const int noteHeight = noteLines.isEmpty() ? 0 : lineHeight / 2 + lineHeight * int(noteLines.size());
    const QPoint origin =
        CentredOrigin(printer.width(), printer.height(), draw.ChartWidth, draw.ChartHeight + noteHeight);
    draw.SetOrigin(origin.x(), origin.y());
    draw.Draw();
    canvas.setFontColor(Qt::black);
    for (int i = 0; i < noteLines.size(); ++i)
        canvas.textOut(draw.OriginX, draw.OriginY + draw.ChartHeight + lineHeight / 2 + i * lineHeight,
                       noteLines[i]);
    guard.done = true;
    draw.canvas = nullptr;
    if (!painter.end())
        throw KeloError(QStringLiteral("the printer did not finish the job (%1)").arg(printerName(printer)));
}

void ChartPrint::N31Click() { m_page.dialogs().pageSetupDialog(printer); }

void ChartPrint::PngExportExecute()
{
    QString chosen = m_page.dialogs().pictureFileName(QStringLiteral("导出 PNG 图片"),
                                                      QStringLiteral("PNG 图片 (*.png);;所有文件 (*)"));
    if (chosen.isEmpty())
        return;
    QString scaleText = QString::number(m_page.Zoom());
    if (!m_page.dialogs().inputText(
            QStringLiteral("导出 PNG 图片"),
            QStringLiteral("缩放比例（%1-%2，单位 %）：").arg(ChartPage::kMinZoom).arg(ChartPage::kMaxZoom),
            scaleText, false))
        return;
    bool ok = false;
    const int scale = scaleText.trimmed().toInt(&ok);
    if (!ok || scale < ChartPage::kMinZoom || scale > ChartPage::kMaxZoom) {
        m_page.dialogs().error(ErrorBoxText(QStringLiteral("缩放比例应为 %1 到 %2 之间的整数")
                                                .arg(ChartPage::kMinZoom)
                                                .arg(ChartPage::kMaxZoom)));
        return;
    }
    if (!chosen.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".png");
    // The board drawn afresh at that size, then back to the size shown.
    const int shown = m_page.Zoom();
    m_page.SetZoom(scale);
    const QImage picture = m_page.ExportedPicture();
    m_page.SetZoom(shown);
    QSaveFile file(chosen);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        Fail(lcChart, QStringLiteral("exporting the chart picture to %1").arg(chosen), file.errorString(),
             nullptr);
        m_page.dialogs().error(ErrorBoxText(QStringLiteral("导出失败：%1").arg(file.errorString())));
    }
}

void ChartPrint::PdfExportExecute(const std::optional<ChartSubject> &record)
{
    if (!record) {
        m_page.dialogs().message(kNothingToPrint);
        return;
    }
    QString chosen = m_page.dialogs().saveFileName(QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"));
    if (chosen.isEmpty())
        return;
    if (!chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".pdf");
    // One landscape page, drawn as a printout is: vector text and lines.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(chosen);
    pdf.setPageOrientation(QPageLayout::Landscape);
    try {
        DrawChartOn(pdf, *record);
    } catch (const std::exception &e) {
        Fail(lcChart, QStringLiteral("exporting the chart of %1 to %2").arg(record->Name, chosen), CauseOf(e),
             nullptr);
        QFile::remove(chosen);
        m_page.dialogs().error(ErrorBoxText(QStringLiteral("导出失败：%1").arg(chosen)));
    }
}

void ChartPrint::CopyExecute() { QGuiApplication::clipboard()->setImage(m_page.ExportedPicture()); }

void ChartPrint::actGifExportExecute()
{
    const QString chosen = m_page.dialogs().pictureFileName(QStringLiteral("导出图片"),
                                                            QStringLiteral("GIF 图片 (*.gif);;所有文件 (*)"));
    if (chosen.isEmpty())
        return;
    const QString fileName = chosen + QStringLiteral(".gif");
    try {
        WriteChartGif(m_page.ExportedPicture(), fileName);
    } catch (const std::exception &e) {
        Fail(lcChart, QStringLiteral("exporting the chart picture to %1").arg(fileName), CauseOf(e), nullptr);
        m_page.dialogs().error(ErrorBoxText(MessageOf(e)));
    }
}
