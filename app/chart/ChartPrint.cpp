#include "ChartPrint.h"

#include "ChartGif.h"
#include "ChartPage.h"
#include "ErrorPath.h"
#include "QtCanvas.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>

const QString ChartPrint::kNothingToPrint = QStringLiteral("当前没有可供打印的数据！");
const QString ChartPrint::kNoPrinter = QStringLiteral("没有打印机！");
const QString ChartPrint::kPrintFailed = QStringLiteral("打印失败：");

namespace {

// The output could not be written in full; the message is the cause in the
// user's words.
class WriteFailure : public KeloError {
public:
    using KeloError::KeloError;
};

// The PDF file a chart goes into. Qt's PDF engine says nothing of a failed
// write (QPainter::end() is still true, the printer back to Idle), and its
// stream, once failed, writes nothing more: a printer that met one writes
// empty files ever after. So each job writes through a device of its own,
// and a write counts as failed when it falls short: one cut off by a full
// disk or a size limit leaves QFile with no error at all.
class PdfFile : public QFile {
public:
    using QFile::QFile;
    bool failed = false;
    int code = 0;    // errno of the first failed write
    QString reason;  // of the first failed write, for the log

    void noteFailure()
    {
        if (failed)
            return;
        failed = true;
        code = errno;
        reason = error() != NoError ? errorString() : qt_error_string(code);
    }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 written = QFile::writeData(data, len);
        if (written != len)
            noteFailure();
        return written;
    }
};

// Why a file could not be made or written, in the user's words.
QString WriteCause(int error, bool making)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘已满");
    case EFBIG: return QStringLiteral("文件超过了允许的大小");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case EROFS: return QStringLiteral("所在的位置是只读的");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件夹不存在");
    case ENAMETOOLONG: return QStringLiteral("路径太长");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case EIO: return QStringLiteral("设备读写出错");
    default: return making ? QStringLiteral("无法创建文件") : QStringLiteral("文件没有完整写入");
    }
}

}  // namespace

ChartPrint::ChartPrint(ChartPage &page) : m_page(page) { printer.setPageOrientation(QPageLayout::Landscape); }

QPoint ChartPrint::CentredOrigin(int pageW, int pageH, int chartW, int chartH)
{
    const int x0 = int(TKeloDraw::RoundHalfEven(int64_t(pageW) - chartW, 2));
    const int y0 = int(TKeloDraw::RoundHalfEven(int64_t(pageH) - chartH, 2));
    if (x0 >= 0 && y0 >= 0)
        return QPoint(x0, y0);
    return QPoint(13, 10);
}

QString ChartPrint::actPrintExecute(const std::optional<ChartSubject> &record)
{
    if (!record) {
        m_page.dialogs().message(kNothingToPrint);
        return {};
    }
    const QString what = QStringLiteral("printing the chart of %1").arg(record->Name);
    try {
        return PrintChart(*record);
    } catch (const WriteFailure &e) {
        Fail(lcChart, what, CauseOf(e), nullptr);
        m_page.dialogs().message(kPrintFailed + e.message());
    } catch (const std::exception &e) {
        Fail(lcChart, what, CauseOf(e), nullptr);
        m_page.dialogs().message(kNoPrinter);
    }
    return {};
}

QString ChartPrint::PrintChart(const ChartSubject &record)
{
    // The name first: the dialog proposes it for a PDF file.
    printer.setDocName(QStringLiteral("Kelo-") + record.Name);
    if (!m_page.dialogs().printDialog(printer))
        return {};
    if (printer.outputFormat() != QPrinter::PdfFormat) {
        PrintOnPrinter(record);
        return {};
    }
    WritePdf(printer.outputFileName(), printer, record);
    return printer.outputFileName();
}

void ChartPrint::PrintOnPrinter(const ChartSubject &record)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw KeloError(QStringLiteral("the printer did not start the job (%1)").arg(printer.printerName()));
    // A job abandoned midway is not sent: its page is dropped.
    struct JobGuard {
        QPrinter &printer;
        QPainter &painter;
        bool done = false;
        ~JobGuard()
        {
            if (!done && painter.isActive()) {
                printer.abort();
                painter.end();
            }
        }
    } guard{printer, painter};
    DrawChart(painter, record);
    guard.done = true;
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw WriteFailure(QStringLiteral("打印机未能完成打印（%1）").arg(printer.printerName()),
                           QStringLiteral("the printer did not finish the job"));
}

void ChartPrint::WritePdf(const QString &fileName, const QPrinter &settings, const ChartSubject &record)
{
    WritePdfPages(fileName, settings, 1, [&](QPainter &painter, int) {
        DrawChart(painter, record);
        return true;
    });
}

bool ChartPrint::WriteChartsPdf(const QString &fileName, const std::vector<ChartSubject> &records,
                                Dialogs::Progress *progress)
{
    QPrinter settings(QPrinter::HighResolution);
    settings.setPageOrientation(QPageLayout::Landscape);
    settings.setDocName(QStringLiteral("Kelo"));
    return WritePdfPages(fileName, settings, int(records.size()), [&](QPainter &painter, int i) {
        if (progress && !progress->step(i))
            return false;
        DrawChart(painter, records[size_t(i)]);
        return true;
    });
}

bool ChartPrint::PrintCharts(const std::vector<ChartSubject> &records, Dialogs::Progress *progress)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return WritePdfPages(printer.outputFileName(), printer, int(records.size()),
                             [&](QPainter &painter, int i) {
                                 if (progress && !progress->step(i))
                                     return false;
                                 DrawChart(painter, records[size_t(i)]);
                                 return true;
                             });
    QPainter painter;
    if (!painter.begin(&printer))
        throw KeloError(QStringLiteral("the printer did not start the job (%1)").arg(printer.printerName()));
    for (size_t i = 0; i < records.size(); ++i) {
        if (progress && !progress->step(int(i))) {
            printer.abort();
            painter.end();
            return false;
        }
        if (i > 0)
            printer.newPage();
        DrawChart(painter, records[i]);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw WriteFailure(QStringLiteral("打印机未能完成打印（%1）").arg(printer.printerName()),
                           QStringLiteral("the printer did not finish the job"));
    return true;
}

bool ChartPrint::WritePdfPages(const QString &fileName, const QPrinter &settings, int count,
                               const std::function<bool(QPainter &, int)> &drawPage)
{
    if (fileName.isEmpty())
        throw KeloError(QStringLiteral("no printer is installed and no file was given"));
    PdfFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const int error = errno;
        throw WriteFailure(QStringLiteral("%1（%2）").arg(WriteCause(error, true), fileName),
                           file.errorString());
    }
    // What was written of an unfinished job is dropped (through a link, the
    // file it leads to); a device, not a plain file, is never removed.
    struct DropUnfinished {
        PdfFile &file;
        bool done = false;
        ~DropUnfinished()
        {
            if (done)
                return;
            file.close();
            const QFileInfo written(file.fileName());
            if (written.isFile())
                QFile::remove(written.canonicalFilePath());
        }
    } drop{file};
    {
        QPdfWriter pdf(&file);
        pdf.setPageLayout(settings.pageLayout());
        pdf.setResolution(settings.resolution());
        pdf.setTitle(settings.docName());
        if (!settings.creator().isEmpty())
            pdf.setCreator(settings.creator());
        QPainter painter;
        if (!painter.begin(&pdf))
            throw KeloError(QStringLiteral("the PDF writer did not start (%1)").arg(fileName));
        struct EndPainter {
            QPainter &painter;
            ~EndPainter()
            {
                if (painter.isActive())
                    painter.end();
            }
        } end{painter};
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                pdf.newPage();
            if (!drawPage(painter, i))
                return false;  // the file goes with drop
        }
        painter.end();
    }
    if (!file.flush())
        file.noteFailure();
    file.close();
    if (file.error() != QFileDevice::NoError)
        file.noteFailure();
    if (file.failed)
        throw WriteFailure(QStringLiteral("%1（%2）").arg(WriteCause(file.code, false), fileName),
                           file.reason);
    drop.done = true;
    return true;
}

void ChartPrint::DrawChart(QPainter &painter, const ChartSubject &record)
{
    const QPaintDevice &page = *painter.device();
    QtCanvas canvas(painter, page.logicalDpiY());
    DrawChart(canvas, QSize(page.width(), page.height()), record);
}

void ChartPrint::DrawChart(Canvas &canvas, QSize page, const ChartSubject &record)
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
    // So do the reading of a palace and the marks of 飞化: a palace chosen,
    // its flights and the 自化 and 向心 marks belong to the chart on screen.
    struct RestoreReading {
        TKeloDraw &draw;
        bool active;
        int32_t chosen, figure, flightPalace;
        StarFlights flights;
        bool self, inward;
        ~RestoreReading()
        {
            if (!active)
                return;
            draw.ChosenPalace = chosen;
            draw.FigurePalace = figure;
            draw.FlightPalace = flightPalace;
            draw.Flights = flights;
            draw.ShowSelfMarks = self;
            draw.ShowInwardMarks = inward;
        }
    } reading{m_page.KeloDraw,
              !sameChart,
              m_page.KeloDraw.ChosenPalace,
              m_page.KeloDraw.FigurePalace,
              m_page.KeloDraw.FlightPalace,
              m_page.KeloDraw.Flights,
              m_page.KeloDraw.ShowSelfMarks,
              m_page.KeloDraw.ShowInwardMarks};
    if (!sameChart) {
        m_page.KeloDraw.ChosenPalace = m_page.KeloDraw.FigurePalace = m_page.KeloDraw.FlightPalace = 0;
        m_page.KeloDraw.Flights = StarFlights{};
        m_page.KeloDraw.ShowSelfMarks = m_page.KeloDraw.ShowInwardMarks = false;
    }
    // The printed chart's every star, as on the screen; the screen's rows
    // come back after.
    struct RestoreAllStars {
        TKeloDraw &draw;
        bool kept;
        std::array<StarPalaceRow, STAR_PALACE_COUNT> rows;
        ~RestoreAllStars()
        {
            draw.UseAllStars = kept;
            draw.AllStars = rows;
        }
    } allStars{m_page.KeloDraw, m_page.KeloDraw.UseAllStars, m_page.KeloDraw.AllStars};
    m_page.Name = record.Name;
    m_page.PutNameIntoTextBlock(m_page.Name);

    TKeloDraw &draw = m_page.KeloDraw;
    // The draw object never keeps the page's canvas beyond this call.
    struct ReleaseCanvas {
        TKeloDraw &draw;
        ~ReleaseCanvas() { draw.canvas = nullptr; }
    } release{draw};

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

    draw.UseAllStars =
        Dll_PalaceRows(plan.instant, m_page.Sex ? 1 : 0, &plan.options, draw.AllStars.data()) == 1;
    draw.SetCanvas(&canvas);
    draw.SetChartData(m_page.PalaceBlock, m_page.HeaderBlock(), m_page.PillarBlock(), m_page.LuckBlock());
    draw.SetCastDate(plan.instant, plan.options);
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
    // The layers shown, named in their colours below the line.
    const LayerCaptions captions = sameChart ? m_page.ShownLayerCaptions() : LayerCaptions{};
    const int captionHeight =
        captions.empty() ? 0 : DrawLayerCaptions(canvas, 0, 0, draw.ChartWidth, captions, false) + 4;
    const QPoint origin = CentredOrigin(page.width(), page.height(), draw.ChartWidth,
                                        draw.ChartHeight + noteHeight + captionHeight);
    draw.SetOrigin(origin.x(), origin.y());
    draw.Draw();
    canvas.setFontColor(Qt::black);
    canvas.setBrushColor(Qt::white);
    for (int i = 0; i < noteLines.size(); ++i)
        canvas.textOut(draw.OriginX, draw.OriginY + draw.ChartHeight + lineHeight / 2 + i * lineHeight,
                       noteLines[i]);
    DrawLayerCaptions(canvas, draw.OriginX, draw.OriginY + draw.ChartHeight + noteHeight + 4, draw.ChartWidth,
                      captions);
}

int DrawLayerCaptions(Canvas &canvas, int x, int y, int width, const LayerCaptions &captions, bool draw)
{
    if (captions.empty())
        return 0;
    const QString separator = QStringLiteral(" · ");
    const int height = canvas.textHeight(separator);
    const int lineHeight = height * 6 / 5, square = height * 2 / 3;
    int atX = x, atY = y;
    for (size_t i = 0; i < captions.size(); ++i) {
        const auto &[kind, text] = captions[i];
        const int itemWidth = square + square / 2 + canvas.textWidth(text);
        const int lead = i == 0 ? 0 : canvas.textWidth(separator);
        if (atX > x && atX + lead + itemWidth > x + width) {
            atX = x;
            atY += lineHeight;
        } else if (i > 0) {
            if (draw) {
                canvas.setFontColor(Qt::black);
                canvas.setBrushColor(Qt::white);
                canvas.textOut(atX, atY, separator);
            }
            atX += lead;
        }
        if (draw) {
            const QColor colour = TKeloDraw::OverlayColor(kind);
            canvas.setBrushColor(colour);
            canvas.fillRect(QRect(atX, atY + (height - square) / 2, square, square));
            // The name on the paper, not on its colour (a text's box is
            // filled with the brush first).
            canvas.setFontColor(colour);
            canvas.setBrushColor(Qt::white);
            canvas.textOut(atX + square + square / 2, atY, text);
        }
        atX += itemWidth;
    }
    return atY - y + lineHeight;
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
    QString chosen = m_page.dialogs().saveFileName(QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"),
                                                   FileNameOf(record->Name));
    if (chosen.isEmpty())
        return;
    if (!chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".pdf");
    // One landscape page, drawn as a printout is: vector text and lines.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setDocName(QStringLiteral("Kelo-") + record->Name);
    const QString what = QStringLiteral("exporting the chart of %1 to %2").arg(record->Name, chosen);
    try {
        WritePdf(chosen, pdf, *record);
    } catch (const WriteFailure &e) {
        Fail(lcChart, what, CauseOf(e), nullptr);
        m_page.dialogs().error(ErrorBoxText(QStringLiteral("导出失败：%1").arg(e.message())));
    } catch (const std::exception &e) {
        Fail(lcChart, what, CauseOf(e), nullptr);
        m_page.dialogs().error(ErrorBoxText(QStringLiteral("导出失败：%1").arg(chosen)));
    }
}

void ChartPrint::CopyExecute() { QGuiApplication::clipboard()->setImage(m_page.ExportedPicture()); }

QString ChartPrint::actGifExportExecute()
{
    const QString chosen = m_page.dialogs().pictureFileName(QStringLiteral("导出图片"),
                                                            QStringLiteral("GIF 图片 (*.gif);;所有文件 (*)"));
    if (chosen.isEmpty())
        return {};
    // ".gif" is added to whatever was chosen, even a name ending in ".gif".
    const QString fileName = chosen + QStringLiteral(".gif");
    try {
        WriteChartGif(m_page.ExportedPicture(), fileName);
    } catch (const std::exception &e) {
        Fail(lcChart, QStringLiteral("exporting the chart picture to %1").arg(fileName), CauseOf(e), nullptr);
        m_page.dialogs().error(ErrorBoxText(MessageOf(e)));
        return {};
    }
    return fileName;
}

QString FileNameOf(const QString &name)
{
    QString out;
    for (const QChar c : name)
        out += c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c) ? QChar(u'_')
                                                                                                 : c;
    out = out.trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    out = out.trimmed();
    // Names Windows keeps for its devices (CON, NUL, COM1, LPT1 …), with or
    // without an extension, get a "_".
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(out).hasMatch())
        out += u'_';
    return out.isEmpty() ? QStringLiteral("_") : out;
}
