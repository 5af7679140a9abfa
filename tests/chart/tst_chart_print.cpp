// Printing the chart to a PDF file through the print path, and the picture
// export as a GIF read back with giflib.
#include "ChartGif.h"
#include "ChartPage.h"

#include "ScriptedDialogs.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr double kBirth = 30756.0 + 8.5 / 24;  // 1984-03-15 08:30

struct GifPicture {
    int width = 0, height = 0;
    QList<QRgb> palette;
    QImage image;
};

GifPicture ReadGif(const QString &fileName)
{
    GifPicture out;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(fileName).constData(), &error);
    if (!gif)
        return out;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        out.width = gif->SWidth;
        out.height = gif->SHeight;
        const ColorMapObject *map = gif->SColorMap ? gif->SColorMap : gif->SavedImages[0].ImageDesc.ColorMap;
        for (int i = 0; map && i < map->ColorCount; ++i)
            out.palette << qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        const SavedImage &img = gif->SavedImages[0];
        out.image = QImage(img.ImageDesc.Width, img.ImageDesc.Height, QImage::Format_RGB32);
        for (int y = 0; y < img.ImageDesc.Height; ++y)
            for (int x = 0; x < img.ImageDesc.Width; ++x)
                out.image.setPixel(x, y, out.palette.value(img.RasterBits[y * img.ImageDesc.Width + x]));
    }
    DGifCloseFile(gif, &error);
    return out;
}

// What keeps bytes from being one complete landscape page of PDF; empty when
// nothing does. A complete file starts with the header, ends with the
// end-of-file marker after startxref, whose offset is where the
// cross-reference table begins.
QString PdfFault(const QByteArray &bytes)
{
    if (!bytes.startsWith("%PDF-"))
        return QStringLiteral("no PDF header");
    const QRegularExpression tail(QStringLiteral(R"(startxref\s+(\d+)\s+%%EOF\s*$)"));
    const QRegularExpressionMatch end = tail.match(QString::fromLatin1(bytes.right(64)));
    if (!end.hasMatch())
        return QStringLiteral("no end-of-file marker after startxref");
    if (bytes.mid(end.captured(1).toLongLong(), 4) != "xref")
        return QStringLiteral("startxref does not point at the cross-reference table");
    const QString text = QString::fromLatin1(bytes);
    if (text.count(QRegularExpression(QStringLiteral(R"(/Type\s*/Page(?![A-Za-z]))"))) != 1)
        return QStringLiteral("not one page");
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"))
            .match(text);
    if (!box.hasMatch() || box.captured(1).toDouble() <= box.captured(2).toDouble())
        return QStringLiteral("the page is not landscape");
    if (!bytes.contains("/Font"))
        return QStringLiteral("no text");
    return {};
}

QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files written by this process stop at limit bytes while it lives, as on a
// disk that fills up midway; writes past it fail instead of ending the
// process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        if (limit == 0)
            return;
        m_active = true;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        if (!m_active)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    bool m_active = false;
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
};

const QString kFullDevice = QStringLiteral("/dev/full");  // every write fails: no space left

}  // namespace

class TestChartPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void centredOrigin_data();
    void centredOrigin();
    void printsOnePageToPdf();
    void oddSpareWidthsOnARealPage_data();
    void oddSpareWidthsOnARealPage();
    void pageSmallerThanTheBoard();
    void nothingToPrint();
    void cancelledPrintDialogPrintsNothing();
    void failedJobsAreReportedAndEnded();
    void writeFailuresAreReported_data();
    void writeFailuresAreReported();
    void printsAcrossThePageWithoutAPrinter();
    void printingLeavesTheScreenChart();
    void anotherChartIsPrintedWithoutTheScreensReading();
    void exportFileNames_data();
    void exportFileNames();
    void exportedGifKeepsSizeAndColours();
    void pngAtAChosenSize();
    void pdfIsOneLandscapePage();
    void copyPutsThePictureOnTheClipboard();
    void exportWithoutAChartWritesABlankBoard();
    void exportUsesTheUsersPermissions_data();
    void exportUsesTheUsersPermissions();
    void exportFailureGoesToTheErrorBox();

private:
    QTemporaryDir dir;
    ChartPage *page = nullptr;
    TfrmDBStar explanation;
    ScriptedDialogs dialogs;
    int panCalls = 0;
    // How the print dialog sets the printer up; true = OK.
    std::function<bool(QPrinter &)> setup;
    QString pdf;
};

void TestChartPrint::init()
{
    QVERIFY(dir.isValid());
    page = new ChartPage(dialogs, explanation);
    page->ShowTutorial = false;
    dialogs.clear();
    panCalls = 0;
    page->Pan = [this](double b, uint8_t m, int32_t r, void *p, void *h, void *pi, void *l) {
        ++panCalls;
        Dll_Pan(b, m, r, p, h, pi, l);
    };
    pdf = dir.filePath(QStringLiteral("chart-%1.pdf").arg(QTest::currentTestFunction()));
    QFile::remove(pdf);
    setup = [this](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setResolution(600);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    dialogs.onPrintDialog = [this](QPrinter &p) { return setup(p); };
}

void TestChartPrint::cleanup() { delete page; }

void TestChartPrint::centredOrigin_data()
{
    QTest::addColumn<int>("spareW");
    QTest::addColumn<int>("spareH");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("spare 5 and 7") << 5 << 7 << QPoint(2, 4);
    QTest::newRow("spare 7 and 5") << 7 << 5 << QPoint(4, 2);
    QTest::newRow("exact fit") << 0 << 0 << QPoint(0, 0);
    QTest::newRow("even spare") << 2000 << 1000 << QPoint(1000, 500);
    QTest::newRow("one pixel too narrow rounds to 0") << -1 << 100 << QPoint(0, 50);
    QTest::newRow("too narrow") << -3 << 100 << QPoint(13, 10);
    QTest::newRow("too low") << 100 << -3 << QPoint(13, 10);
}

void TestChartPrint::centredOrigin()
{
    QFETCH(int, spareW);
    QFETCH(int, spareH);
    QFETCH(QPoint, origin);
    QCOMPARE(ChartPrint::CentredOrigin(4732 + spareW, 3364 + spareH, 4732, 3364), origin);
}

void TestChartPrint::printsOnePageToPdf()
{
    QPrinter *used = nullptr;
    setup = [&, base = setup](QPrinter &p) {
        used = &p;
        return base(p);
    };
    page->Printing.actPrintExecute(ChartSubject{kBirth, false, QStringLiteral("王芳"), {}});
    QVERIFY2(dialogs.calls.isEmpty(), qPrintable(dialogs.texts("message").join(',')));
    QCOMPARE(panCalls, 1);
    QVERIFY(used);
    QCOMPARE(used->docName(), QStringLiteral("Kelo-王芳"));
    const TKeloDraw &draw = page->KeloDraw;
    QCOMPARE(draw.CharHeight, 92);
    QCOMPARE(draw.PenWidth, 6);
    QCOMPARE(draw.ChartWidth, 4732);
    QCOMPARE(draw.ChartHeight, 3364);
    QCOMPARE(QPoint(draw.OriginX, draw.OriginY),
             ChartPrint::CentredOrigin(used->width(), used->height(), 4732, 3364));
    QVERIFY(draw.OriginX > 13 && draw.OriginY > 10);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    QCOMPARE(page->Name, QStringLiteral("王芳"));
    QCOMPARE(page->Sex, false);
    QCOMPARE(page->Birthday, kBirth);
}

// At 72 dpi a printer pixel is a point, so the page can be made exactly the
// board plus an odd spare: C = 11, cells 132 × 99, board 528 × 396.
void TestChartPrint::oddSpareWidthsOnARealPage_data()
{
    QTest::addColumn<int>("spareW");
    QTest::addColumn<int>("spareH");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("5 and 7") << 5 << 7 << QPoint(2, 4);
    QTest::newRow("7 and 5") << 7 << 5 << QPoint(4, 2);
}

void TestChartPrint::oddSpareWidthsOnARealPage()
{
    QFETCH(int, spareW);
    QFETCH(int, spareH);
    setup = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setResolution(72);
        p.setFullPage(true);
        p.setPageOrientation(QPageLayout::Portrait);
        p.setPageSize(QPageSize(QSizeF(528 + spareW, 396 + spareH), QPageSize::Point));
        p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        return true;
    };
    page->Printing.actPrintExecute(ChartSubject{kBirth, true, QStringLiteral("甲"), {}});
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(page->KeloDraw.ChartWidth, 528);
    QCOMPARE(page->KeloDraw.ChartHeight, 396);
    QCOMPARE(page->Printing.printer.width(), 528 + spareW);
    QFETCH(QPoint, origin);
    QCOMPARE(QPoint(page->KeloDraw.OriginX, page->KeloDraw.OriginY), origin);
}

void TestChartPrint::pageSmallerThanTheBoard()
{
    setup = [&, base = setup](QPrinter &p) {
        base(p);
        p.setPageSize(QPageSize(QSizeF(150, 100), QPageSize::Millimeter));  // 3543 px wide at 600 dpi
        return true;
    };
    page->Printing.actPrintExecute(ChartSubject{kBirth, true, QStringLiteral("甲"), {}});
    QVERIFY(dialogs.calls.isEmpty());
    QVERIFY(page->Printing.printer.width() < 4732);
    QCOMPARE(QPoint(page->KeloDraw.OriginX, page->KeloDraw.OriginY), QPoint(13, 10));
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestChartPrint::nothingToPrint()
{
    bool dialogShown = false;
    setup = [&](QPrinter &) {
        dialogShown = true;
        return true;
    };
    page->Printing.actPrintExecute(std::nullopt);
    QCOMPARE(dialogs.texts("message"), QStringList{"当前没有可供打印的数据！"});
    QVERIFY(!dialogShown);
    QCOMPARE(panCalls, 0);
}

void TestChartPrint::cancelledPrintDialogPrintsNothing()
{
    setup = [](QPrinter &) { return false; };
    page->Printing.actPrintExecute(ChartSubject{kBirth, true, QStringLiteral("甲"), {}});
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(panCalls, 0);
    QVERIFY(!QFile::exists(pdf));
}

void TestChartPrint::failedJobsAreReportedAndEnded()
{
    const auto toFile = setup;
    // A drawing error in the middle of the page.
    page->Pan = [this](double b, uint8_t m, int32_t r, void *p, void *h, void *pi, void *l) {
        ++panCalls;
        Dll_Pan(b, m, r, p, h, pi, l);
        std::memcpy(l, "?\0", 2);
    };
    page->Printing.actPrintExecute(ChartSubject{kBirth, true, QStringLiteral("甲"), {}});
    QCOMPARE(dialogs.texts("message"), QStringList{"没有打印机！"});
    QVERIFY(!page->KeloDraw.canvas);
    QVERIFY2(!QFile::exists(pdf) || QFileInfo(pdf).size() == 0, "the abandoned page was printed");

    // A file that cannot be made: the printing failed, not the printer.
    dialogs.clear();
    setup = [](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QStringLiteral("/nonexistent-dir/chart.pdf"));
        return true;
    };
    page->Printing.actPrintExecute(ChartSubject{kBirth, true, QStringLiteral("甲"), {}});
    const QStringList messages = dialogs.texts("message");
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith("打印失败：") && messages[0].contains("/nonexistent-dir/chart.pdf"),
             qPrintable(messages[0]));

    // The next job, on the same printer, prints normally.
    dialogs.clear();
    page->Pan = Dll_Pan;
    setup = toFile;
    page->Printing.actPrintExecute(ChartSubject{kBirth, true, QStringLiteral("甲"), {}});
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(PdfFault(FileBytes(pdf)), QString());
}

// A file that cannot be written in full, printed or exported: the user is
// told why, no partial file is left, and the next job on the same printer
// gives the whole chart, as a printer that never failed does.
void TestChartPrint::writeFailuresAreReported_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<QString>("written");  // in the test's folder unless absolute
    QTest::addColumn<bool>("linkToFull");  // written is a link to the full device
    QTest::addColumn<int>("sizeLimit");    // bytes a file may grow to; 0: no limit
    QTest::addColumn<QString>("cause");    // as the user is told it
    const QString full = QStringLiteral("磁盘已满"), missing = QStringLiteral("文件夹不存在"),
                  tooLarge = QStringLiteral("文件超过了允许的大小");
    QTest::newRow("print to a full device") << false << kFullDevice << false << 0 << full;
    QTest::newRow("print into a missing folder")
        << false << "no-such-folder/chart.pdf" << false << 0 << missing;
    QTest::newRow("print cut off midway") << false << "cut.pdf" << false << 20000 << tooLarge;
    QTest::newRow("export to a full device") << true << "full.pdf" << true << 0 << full;
    QTest::newRow("export into a missing folder")
        << true << "no-such-folder/chart.pdf" << false << 0 << missing;
    QTest::newRow("export cut off midway") << true << "cut.pdf" << false << 20000 << tooLarge;
}

void TestChartPrint::writeFailuresAreReported()
{
    QFETCH(bool, exporting);
    QFETCH(QString, written);
    QFETCH(bool, linkToFull);
    QFETCH(int, sizeLimit);
    QFETCH(QString, cause);
    const bool toDevice = written == kFullDevice || linkToFull;
    if (toDevice && !QFileInfo::exists(kFullDevice))
        QSKIP("no full device here");
    if (written != kFullDevice) {
        written = dir.filePath(written);
        QFile::remove(written);
    }
    if (linkToFull)
        QVERIFY(QFile::link(kFullDevice, written));
    const ChartSubject record{kBirth, true, QStringLiteral("甲"), {}};
    const auto toFile = setup;
    setup = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(written);
        return true;
    };
    {
        const FileSizeLimit limit{rlim_t(sizeLimit)};
        if (exporting) {
            dialogs.answerText(written.chopped(4));  // the export adds ".pdf"
            page->Printing.PdfExportExecute(record);
        } else {
            page->Printing.actPrintExecute(record);
        }
    }
    QCOMPARE(dialogs.calls.size(), 1 + int(exporting));
    const ScriptedDialogs::Call &told = dialogs.calls.last();
    QCOMPARE(told.kind, exporting ? QStringLiteral("error") : QStringLiteral("message"));
    QVERIFY2(told.text.startsWith((exporting ? QStringLiteral("导出失败：") : QStringLiteral("打印失败："))
                                  + cause + QStringLiteral("（"))
                 && told.text.contains(written) && !told.text.contains(ChartPrint::kNoPrinter),
             qPrintable(told.text));
    if (toDevice) {
        // The device stays a device, and the link a link to it.
        const QFileInfo device(kFullDevice);
        QVERIFY(device.exists() && !device.isFile());
        QCOMPARE(QFileInfo(written).isSymLink(), linkToFull);
    } else {
        QVERIFY2(!QFileInfo::exists(written), "a partial file was left");
    }

    // The same chart from a page whose printer never failed.
    ChartPage fresh(dialogs, explanation);
    fresh.ShowTutorial = false;
    setup = toFile;
    fresh.Printing.actPrintExecute(record);
    const QByteArray whole = FileBytes(pdf);
    QCOMPARE(PdfFault(whole), QString());
    QVERIFY(whole.size() > qsizetype(sizeLimit));
    QFile::remove(pdf);

    dialogs.clear();
    if (exporting) {
        dialogs.answerText(pdf.chopped(4));
        page->Printing.PdfExportExecute(record);
        QVERIFY(dialogs.texts("error").isEmpty());
        QCOMPARE(PdfFault(FileBytes(pdf)), QString());
    }
    QFile::remove(pdf);
    page->Printing.actPrintExecute(record);
    QVERIFY(dialogs.texts("message").isEmpty());
    const QByteArray next = FileBytes(pdf);
    QCOMPARE(PdfFault(next), QString());
    QCOMPARE(next.size(), whole.size());
}

// With no printer installed the print goes to a PDF file, across the page as
// on a printer; the print dialog leaves the orientation as it found it.
void TestChartPrint::printsAcrossThePageWithoutAPrinter()
{
    setup = [this](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    page->Printing.actPrintExecute(ChartSubject{kBirth, true, QStringLiteral("甲"), {}});
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(PdfFault(FileBytes(pdf)), QString());
}

void TestChartPrint::printingLeavesTheScreenChart()
{
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    const QImage screen = page->Picture().copy();
    const TKeloDraw &draw = page->KeloDraw;
    const HitRegion region = draw.HitRegions[draw.HitCount - 1];
    const QPoint inside((region.Left + region.Right) / 2, (region.Top + region.Bottom) / 2);
    page->Printing.actPrintExecute(ChartSubject{kBirth + 1000, false, QStringLiteral("乙"), {}});
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(page->Picture(), screen);
    QString name;
    draw.HitTest(inside.x(), inside.y(), name);
    QCOMPARE(name, region.Name);
    QCOMPARE(page->Name, QStringLiteral("乙"));
    // The next screen chart takes the screen geometry again.
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    QCOMPARE(page->KeloDraw.ChartWidth, 720);
    QCOMPARE(page->Picture(), screen);
}

// A palace chosen on screen, its flights and the 自化 marks belong to the
// chart shown: another member's chart is printed without them, and the
// screen keeps them.
void TestChartPrint::anotherChartIsPrintedWithoutTheScreensReading()
{
    auto printed = [&] {
        QImage page_(1600, 1200, QImage::Format_RGB32);
        page_.fill(Qt::white);
        QPainter painter(&page_);
        page->Printing.DrawChart(painter, ChartSubject{kBirth + 1000, false, QStringLiteral("乙"), {}});
        return page_;
    };
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    const QImage plain = printed();
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    TKeloDraw &draw = page->KeloDraw;
    draw.ChosenPalace = 12;
    draw.FigurePalace = 3;
    draw.FlightPalace = 12;
    draw.ShowSelfMarks = draw.ShowInwardMarks = true;
    draw.Flights.version = STAR_FLIGHTS_VERSION;
    QVERIFY(Dll_Flights(kBirth, 1, nullptr, &draw.Flights) == 1);
    QCOMPARE(printed(), plain);
    QCOMPARE(draw.ChosenPalace, 12);
    QCOMPARE(draw.FlightPalace, 12);
    QVERIFY(draw.ShowSelfMarks && draw.ShowInwardMarks && draw.Flights.version == STAR_FLIGHTS_VERSION);
}

void TestChartPrint::exportFileNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("chart") << "chart"
                           << "chart.gif";
    QTest::newRow("chart.gif") << "chart.gif"
                               << "chart.gif.gif";
    QTest::newRow("chart.png") << "chart.png"
                               << "chart.png.gif";
}

void TestChartPrint::exportFileNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    QFile::remove(dir.filePath(written));
    dialogs.pictureName = dir.filePath(chosen);
    QCOMPARE(page->Printing.actGifExportExecute(), dir.filePath(written));
    QVERIFY(dialogs.calls.isEmpty());
    QVERIFY(QFileInfo::exists(dir.filePath(written)));
    QVERIFY(!QFileInfo::exists(dir.filePath(chosen)));
    // Cancelling writes nothing.
    QFile::remove(dir.filePath(written));
    dialogs.pictureName = QString();
    QCOMPARE(page->Printing.actGifExportExecute(), QString());
    QVERIFY(!QFileInfo::exists(dir.filePath(written)));
    QVERIFY(!QFileInfo::exists(dir.filePath(".gif")));
}

// PNG at 200 %: the board drawn afresh with 28-pixel text (cells 360 × 256),
// the page back at the size it showed; a size out of range is refused.
void TestChartPrint::pngAtAChosenSize()
{
    page->ShowTutorial = false;
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    const QImage shown = page->Picture().copy();
    dialogs.pictureName = dir.filePath("large");
    dialogs.answerText(QStringLiteral("200"));
    page->Printing.PngExportExecute();
    QImage png(dir.filePath("large.png"));
    QCOMPARE(png.size(), QSize(4 * 360 + 3, 4 * 256 + 3));
    QCOMPARE(page->Zoom(), 100);
    QCOMPARE(page->Picture(), shown);
    QCOMPARE(dialogs.calls.size(), 1);  // the size asked, the current one offered
    QCOMPARE(dialogs.calls[0].preset, QStringLiteral("100"));

    dialogs.clear();
    dialogs.pictureName = dir.filePath("huge");
    dialogs.answerText(QStringLiteral("1000"));
    page->Printing.PngExportExecute();
    QVERIFY(!QFileInfo::exists(dir.filePath("huge.png")));
    QCOMPARE(dialogs.texts("error"), QStringList{QStringLiteral("缩放比例应为 50 到 400 之间的整数.")});
}

// The PDF is one page in landscape, drawn as a printout: its page box is
// wider than tall, and its text is text (the fonts embedded), not a picture.
void TestChartPrint::pdfIsOneLandscapePage()
{
    page->ShowTutorial = false;
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    dialogs.answerText(dir.filePath("chart"));
    page->Printing.PdfExportExecute(ChartSubject{kBirth, true, QStringLiteral("甲"), {}});
    QFile pdf(dir.filePath("chart.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), qsizetype(1));
    const QRegularExpression box(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes));
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());
    QVERIFY(bytes.contains("/FontFile") || bytes.contains("/Font"));
    QVERIFY(!bytes.contains("/Subtype /Image"));
    // No chart: the message, no file.
    dialogs.clear();
    page->Printing.PdfExportExecute(std::nullopt);
    QCOMPARE(dialogs.texts("message"), QStringList{ChartPrint::kNothingToPrint});
}

void TestChartPrint::copyPutsThePictureOnTheClipboard()
{
    page->ShowTutorial = false;
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    page->Printing.CopyExecute();
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             page->ExportedPicture().convertToFormat(QImage::Format_RGB32));
}

void TestChartPrint::exportedGifKeepsSizeAndColours()
{
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    dialogs.pictureName = dir.filePath("colours");
    // Replaces an older file of the name.
    QFile old(dir.filePath("colours.gif"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    page->Printing.actGifExportExecute();
    const GifPicture gif = ReadGif(dir.filePath("colours.gif"));
    QCOMPARE(gif.width, 723);
    QCOMPARE(gif.height, 515);
    QVERIFY(gif.palette.size() <= 256);
    for (QRgb c : kChartColours)
        QVERIFY2(gif.palette.contains(c), qPrintable(QColor(c).name()));

    // At 100 % the board is its six colours only, and the picture keeps them
    // to the pixel.
    const QImage source = page->Picture().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(gif.image.pixel(x, y) | 0xff000000, source.pixel(x, y) | 0xff000000);
    QCOMPARE(gif.image.pixel(300, 1), qRgb(0, 0, 0));      // grid line
    QCOMPARE(gif.image.pixel(0, 0), qRgb(255, 255, 255));  // fill

    // A larger board's smoothed text keeps its shades in the picture.
    page->SetZoom(200);
    page->Printing.actGifExportExecute();
    const GifPicture large = ReadGif(dir.filePath("colours.gif"));
    const QImage shown = page->Picture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(QSize(large.width, large.height), shown.size());
    QSet<QRgb> sixColours(std::begin(kChartColours), std::end(kChartColours));
    QSet<QRgb> seen;
    int exact = 0, worst = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb s = shown.pixel(x, y) | 0xff000000, g = large.image.pixel(x, y) | 0xff000000;
            seen.insert(g);
            if (sixColours.contains(s)) {
                QCOMPARE(g, s);
                ++exact;
            } else {
                worst = std::max({worst, std::abs(qRed(s) - qRed(g)), std::abs(qGreen(s) - qGreen(g)),
                                  std::abs(qBlue(s) - qBlue(g))});
            }
        }
    }
    QVERIFY(exact > shown.width() * shown.height() / 2);
    QVERIFY2(worst <= 40, qPrintable(QString::number(worst)));  // text edges keep their shade
    QVERIFY(seen.size() > 20);  // anti-aliasing is not flattened to six colours
    page->SetZoom(100);
}

void TestChartPrint::exportWithoutAChartWritesABlankBoard()
{
    dialogs.pictureName = dir.filePath("blank");
    page->Printing.actGifExportExecute();
    QVERIFY(dialogs.calls.isEmpty());
    const GifPicture gif = ReadGif(dir.filePath("blank.gif"));
    QCOMPARE(gif.width, 723);
    QCOMPARE(gif.height, 515);
    for (int y = 0; y < 515; y += 7)
        for (int x = 0; x < 723; x += 7)
            QCOMPARE(gif.image.pixel(x, y), qRgb(255, 255, 255));
}

void TestChartPrint::exportUsesTheUsersPermissions_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("002") << 002 << 0664;
    QTest::newRow("077") << 077 << 0600;
}

void TestChartPrint::exportUsesTheUsersPermissions()
{
    QFETCH(int, mask);
    const mode_t saved = ::umask(mode_t(mask));
    const QString name = dir.filePath(QStringLiteral("perm%1").arg(mask));
    dialogs.pictureName = name;
    page->Printing.actGifExportExecute();
    ::umask(saved);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(name + ".gif").constData(), &st), 0);
    QFETCH(int, mode);
    QCOMPARE(int(st.st_mode & 0777), mode);
}

void TestChartPrint::exportFailureGoesToTheErrorBox()
{
    dialogs.pictureName = dir.filePath("no-such-folder/chart");
    QCOMPARE(page->Printing.actGifExportExecute(), QString());
    const QStringList errors = dialogs.texts("error");
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains("chart.gif"), qPrintable(errors[0]));
    QVERIFY(errors[0].endsWith('.'));
}

QTEST_MAIN(TestChartPrint)
#include "tst_chart_print.moc"
