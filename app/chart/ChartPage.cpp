#include "ChartPage.h"

#include "BirthInstant.h"

#include "Dialogs.h"

#include "ChartText.h"
#include "Gbk.h"
#include "HoroscopeBar.h"
#include "HourCandidates.h"
#include "QtCanvas.h"
#include "ReadingBar.h"
#include "ShowTutorialFrm.h"
#include "TrueSolarTime.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

void ChartPicture::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->position().toPoint());
    event->accept();
}

ChartPage::ChartPage(Dialogs &dialogs, TfrmDBStar &explanation, QWidget *parent)
    : QWidget(parent), Printing(*this), m_dialogs(dialogs), m_explanation(explanation)
{
    setObjectName(QStringLiteral("tsMing"));
    // The page scrolls when the board with its overlays, the lines and the
    // strips below it are taller than the window.
    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrChart"));
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("pnlChart"));
    scroll->setWidget(m_content);
    // The picture is transparent where white: the page's own background
    // shows through, as without the scrolling.
    scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    // Above the board the row of controls, which stays where it is whatever
    // is chosen; the board with its reading line and exports on the left,
    // the strips over time beside it on the right, each scrolling on its
    // own, so that the board keeps the page's height.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *sides = m_sides = new QHBoxLayout;
    sides->setSpacing(4);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    // The board takes the page's height up to what it needs.
    left->addWidget(scroll, 100);
    sides->addLayout(left, 1);
    scroll->viewport()->installEventFilter(this);
    imgDisk = new ChartPicture(m_content);
    imgDisk->setObjectName(QStringLiteral("imgDisk"));
    imgDisk->setGeometry(8, 8, kPictureWidth, kPictureHeight);
    imgDisk->setAlignment(Qt::AlignCenter);
    m_content->resize(8 + kPictureWidth, 8 + kPictureHeight);
    connect(imgDisk, &ChartPicture::pressed, this,
            [this](Qt::MouseButton button, QPoint at) { imgDiskMouseDown(button, at.x(), at.y()); });

    // Below the picture, shown only when there is something to say.
    lblCastNote = new QLabel(m_content);
    lblCastNote->setObjectName(QStringLiteral("lblCastNote"));
    lblCastNote->setWordWrap(true);
    lblCastNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCastNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCastNote->installEventFilter(this);
    lblCastNote->hide();
    lblBoundary = new QLabel(m_content);
    lblBoundary->setObjectName(QStringLiteral("lblBoundary"));
    lblBoundary->setStyleSheet(QStringLiteral("color: #b00000"));
    lblBoundary->setWordWrap(true);
    lblBoundary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblBoundary->hide();
    btnOtherChart = new QPushButton(QStringLiteral("显示另一盘"), m_content);
    btnOtherChart->setObjectName(QStringLiteral("btnOtherChart"));
    btnOtherChart->resize(100, 24);
    btnOtherChart->hide();
    connect(btnOtherChart, &QPushButton::clicked, this, &ChartPage::ToggleOtherChart);
    // Below the lines, for a birth whose hour is unknown.
    pnlHours = new HourCandidates(m_content);
    pnlHours->hide();
    connect(pnlHours, &HourCandidates::chosen, this, &ChartPage::ShowCandidate);
    // The reading of a clicked palace and the board's marks, right below it.
    barReading = new ReadingBar(KeloDraw, this);
    m_readingRow = new QHBoxLayout;
    m_readingRow->addWidget(barReading, 1);
    left->addLayout(m_readingRow);
    left->addStretch(1);  // a tall window leaves its room below
    barReading->hide();   // until a chart is shown
    connect(barReading, &ReadingBar::redrawWanted, this, &ChartPage::RedrawBoard);
    barHoroscope = new HoroscopeBar;
    layout->addWidget(barHoroscope->pnlControls);
    layout->addLayout(sides, 1);
    m_readingRow->addWidget(barHoroscope->pnlExports, 0, Qt::AlignTop);
    m_strips = new QScrollArea(this);
    m_strips->setObjectName(QStringLiteral("scrStrips"));
    m_strips->setFrameShape(QFrame::NoFrame);
    m_strips->setWidgetResizable(true);
    m_strips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strips->setWidget(barHoroscope);
    m_strips->setFixedWidth(barHoroscope->StripsWidth() + m_strips->verticalScrollBar()->sizeHint().width());
    sides->addWidget(m_strips);
    // Until a chart is shown.
    for (QWidget *w : {static_cast<QWidget *>(m_strips), barHoroscope->pnlControls, barHoroscope->pnlExports})
        w->hide();
    connect(barHoroscope, &HoroscopeBar::overlaysChosen, this, &ChartPage::ShowOverlays);
    connect(barHoroscope, &HoroscopeBar::zoomOutClicked, this, &ChartPage::ZoomOut);
    connect(barHoroscope, &HoroscopeBar::zoomInClicked, this, &ChartPage::ZoomIn);
    connect(barHoroscope, &HoroscopeBar::zoomResetClicked, this, [this] { SetZoom(100); });
    connect(barHoroscope, &HoroscopeBar::zoomFitClicked, this, &ChartPage::ZoomToFit);
    connect(barHoroscope, &HoroscopeBar::pngClicked, this, [this] { Printing.PngExportExecute(); });
    connect(barHoroscope, &HoroscopeBar::pdfClicked, this, [this] {
        Printing.PdfExportExecute(ChartSubject{Birthday, Sex, Name, m_cast});
    });
    connect(barHoroscope, &HoroscopeBar::copyClicked, this, [this] { Printing.CopyExecute(); });
    connect(barHoroscope, &HoroscopeBar::copyTextClicked, this, &ChartPage::CopyAsText);
    buildKeys();
}

QImage &ChartPage::Picture()
{
    if (m_picture.isNull()) {
        m_picture = QImage(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
        m_picture.fill(Qt::white);
    }
    return m_picture;
}

QImage ChartPage::PictureOrBlank() const
{
    if (!m_picture.isNull())
        return m_picture;
    QImage blank(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
}

void ChartPage::PutNameIntoTextBlock(const QString &name)
{
    // Characters GBK cannot write become '?'; the engine reads line 0 to its NUL.
    QByteArray bytes;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const qsizetype len = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        bool ok = false;
        const QByteArray one = ToGbk(name.mid(i, len), &ok);
        bytes += ok ? one : QByteArray("?");
        i += len - 1;
    }
    int keep = 0;
    while (keep < bytes.size()) {
        const int size = (uchar(bytes[keep]) >= 0x81 && uchar(bytes[keep]) <= 0xFE) ? 2 : 1;
        if (keep + size > STAR_HEADER_LINE_SIZE - 1)
            break;
        keep += size;
    }
    std::memset(TextBlock, 0, STAR_HEADER_LINE_SIZE);
    std::memcpy(TextBlock, bytes.constData(), keep);
}

void ChartPage::UpdatePicture()
{
    // The control is transparent: the page shows through wherever the
    // bitmap is white.
    QImage shown = Picture().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if ((line[x] & 0xffffff) == 0xffffff)
                line[x] = 0;
    }
    imgDisk->setPixmap(QPixmap::fromImage(shown));
}

void ChartPage::ShowChart(double birth, bool male, const QString &name, const CastSettings &cast)
{
    Birthday = birth;
    Sex = male;
    Name = name;
    m_cast = cast;
    m_plan = PlanCast(birth, cast);
    // A 时辰's middle is no birth time: nothing near it to tell of.
    m_boundary = cast.hourUnknown ? BoundaryNotice{} : FindBoundary(m_plan, male);
    if (cast.hourUnknown)
        pnlHours->SetBirth(birth, male, cast);
    pnlHours->setVisible(cast.hourUnknown);
    m_showingOther = false;
    KeloDraw.Overlays.clear();
    m_hasChart = true;
    barHoroscope->SetChart(m_plan.instant, male, m_plan.options, KeloDate(QDate::currentDate()));
    for (QWidget *w : {static_cast<QWidget *>(m_strips), barHoroscope->pnlControls, barHoroscope->pnlExports})
        w->show();
    barReading->NewChart();
    barReading->show();
    DrawPlan(m_plan);
    ShowCastLines();
    if (ShowTutorial)
        ShowHint();
}

void ChartPage::ShowOverlays(double date, const std::vector<OverlayKind> &layers)
{
    KeloDraw.Overlays.clear();
    if (!layers.empty()) {
        StarHoroscope h{};
        h.version = STAR_HOROSCOPE_VERSION;
        const CastPlan drawn = m_showingOther ? m_plan.At(m_boundary.otherInstant) : m_plan;
        if (Dll_Horoscope(drawn.instant, Sex ? 1 : 0, &drawn.options, date, &h) == 1)
            for (OverlayKind kind : layers) {
                const StarHoroscopeLayer &layer = kind == OverlayKind::Decade  ? h.decade
                                                  : kind == OverlayKind::Minor ? h.minor
                                                  : kind == OverlayKind::Year  ? h.year
                                                  : kind == OverlayKind::Month ? h.month
                                                                               : h.day;
                KeloDraw.Overlays.push_back({kind, layer});
            }
    }
    CastPlan plan = m_plan;
    if (m_showingOther)
        plan = plan.At(m_boundary.otherInstant);
    DrawPlan(plan);
    ShowCastLines();
    if (m_fitting)
        ZoomToFit();
}

void ChartPage::SetZoom(int percent)
{
    m_fitting = false;
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    barHoroscope->ShowZoom(percent);
    if (!m_hasChart)
        return;  // no chart yet: the first one is drawn at this size
    CastPlan plan = m_plan;
    if (m_showingOther)
        plan = plan.At(m_boundary.otherInstant);
    DrawPlan(plan);
    ShowCastLines();
}

void ChartPage::ZoomIn() { SetZoom(m_zoom < 100 ? m_zoom + 10 : m_zoom + 25); }

void ChartPage::ZoomOut() { SetZoom(m_zoom <= 100 ? m_zoom - 10 : m_zoom - 25); }

void ChartPage::ZoomToFit()
{
    // The board grows with the zoom, the overlays' band with it. Its room:
    // the height beside the strips less the reading line (the scrolled
    // board may be lower than that), the scrolled board's width, less the
    // margins around the picture.
    const int height = m_sides->geometry().height() - m_readingRow->geometry().height() - 2;
    const QSize room = QSize(m_scroll->viewport()->width(), height) - QSize(16, 17);
    const QSize board = imgDisk->size();
    const double scale =
        std::min(double(room.width()) / board.width(), double(room.height()) / board.height());
    SetZoom(int(m_zoom * scale / 5) * 5);
    // The text does not scale quite in step: smaller until it fits.
    while (m_zoom > kMinZoom && (imgDisk->width() > room.width() || imgDisk->height() > room.height()))
        SetZoom(m_zoom - 5);
    // The board keeps fitting as layers come and go, until sized otherwise.
    m_fitting = true;
}

bool ChartPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                ZoomIn();
            else if (wheel->angleDelta().y() < 0)
                ZoomOut();
            return true;
        }
    }
    // A click on a line that names a school of the four transformations
    // (no text selected) tells where each school's table comes from.
    if (watched == lblCastNote && event->type() == QEvent::MouseButtonRelease
        && lblCastNote->text().contains(QStringLiteral("四化：")) && !lblCastNote->hasSelectedText())
        ShowExplanation(QStringLiteral("四化流派"), QStringLiteral("四化流派"));
    return QWidget::eventFilter(watched, event);
}

void ChartPage::ToggleOtherChart()
{
    if (m_boundary.text.isEmpty())
        return;
    m_showingOther = !m_showingOther;
    CastPlan plan = m_plan;
    if (m_showingOther)
        plan = plan.At(m_boundary.otherInstant);
    // The overlays and the strips belong to one chart: the one drawn.
    KeloDraw.Overlays.clear();
    barHoroscope->SetChart(plan.instant, Sex, plan.options, KeloDate(QDate::currentDate()));
    DrawPlan(plan);
    ShowCastLines();
}

int ChartPage::CandidateHourFor(double birth, const QString &name) const
{
    return m_hasChart && birth == Birthday && name == Name ? m_cast.candidateHour : 0;
}

void ChartPage::ShowCandidate(int hour)
{
    if (!m_hasChart || !m_cast.hourUnknown)
        return;
    CastSettings cast = m_cast;
    cast.candidateHour = std::clamp(hour, 0, 11);
    ShowChart(Birthday, Sex, Name, cast);
}

QString ChartPage::CastNote() const { return lblCastNote->isHidden() ? QString() : lblCastNote->text(); }

QString ChartPage::BoundaryText() const { return lblBoundary->isHidden() ? QString() : lblBoundary->text(); }

void ChartPage::ShowCastLines()
{
    QString note = m_plan.note;
    if (m_showingOther) {
        // The instant across the change, as cast (a true solar time when
        // the chart is cast by one), then how the birth's own chart was cast.
        note = QStringLiteral("另一盘：按 %1%2 排盘（出生时间在交接的另一侧时的命盘）")
                   .arg(m_plan.instant != Birthday ? QStringLiteral("真太阳时 ") : QString(),
                        InstantMinuteText(m_boundary.otherInstant));
        if (!m_plan.note.isEmpty())
            note += QStringLiteral("；原盘") + m_plan.note;
    }
    // Below the picture, each line as high as its wrapped text.
    int y = imgDisk->geometry().bottom() + 1;
    lblCastNote->setText(note);
    lblCastNote->setVisible(!note.isEmpty());
    const bool namesSchool = note.contains(QStringLiteral("四化："));
    lblCastNote->setToolTip(namesSchool ? QStringLiteral("单击查看四化各派的出处") : QString());
    lblCastNote->setCursor(namesSchool ? Qt::PointingHandCursor : Qt::IBeamCursor);
    if (!note.isEmpty()) {
        lblCastNote->setGeometry(8, y + 4, kPictureWidth, lblCastNote->heightForWidth(kPictureWidth));
        y += 4 + lblCastNote->height();
    }
    lblBoundary->setText(m_boundary.text);
    lblBoundary->setToolTip(m_boundary.text);
    lblBoundary->setVisible(!m_boundary.text.isEmpty());
    btnOtherChart->setText(m_showingOther ? QStringLiteral("显示原盘") : QStringLiteral("显示另一盘"));
    btnOtherChart->setVisible(!m_boundary.text.isEmpty());
    if (!m_boundary.text.isEmpty()) {
        const int width = kPictureWidth - btnOtherChart->width() - 8;
        lblBoundary->setGeometry(8, y + 4, width, std::max(24, lblBoundary->heightForWidth(width)));
        btnOtherChart->move(8 + kPictureWidth - btnOtherChart->width(), y + 4);
        y += 4 + lblBoundary->height();
    }
    if (!pnlHours->isHidden()) {
        pnlHours->setGeometry(8, y + 6, kPictureWidth, pnlHours->sizeHint().height());
        y += 6 + pnlHours->height();
    }
    m_content->resize(8 + std::max(kPictureWidth, imgDisk->width()), y + 8);
    // The scrolled board takes no more height than it needs (and room for
    // a horizontal scroll bar), so the strips sit right below it.
    m_scroll->setMaximumHeight(m_content->height() + m_scroll->horizontalScrollBar()->sizeHint().height());
}

std::vector<std::pair<OverlayKind, QString>> ChartPage::ShownLayerCaptions() const
{
    return KeloDraw.Overlays.empty() ? LayerCaptions{} : barHoroscope->LayerCaptions();
}

QImage ChartPage::ExportedPicture() const
{
    QImage board = PictureOrBlank();
    const QString note = CastNote();
    const LayerCaptions captions = ShownLayerCaptions();
    if (note.isEmpty() && captions.empty())
        return board;
    // A strip below the board, as high as the wrapped line and the layers'
    // names need.
    // 12 pixels at 100 % and below, as large as the board above.
    auto useFont = [this](QtCanvas &canvas) {
        canvas.setFontCharset(kGb2312Charset);
        canvas.setFontName(kSongTi);
        canvas.setFontHeight(-std::max(12, 12 * m_zoom / 100));
    };
    QImage measureOn(1, 1, QImage::Format_RGB32);
    QStringList lines;
    int lineHeight = 0, captionHeight = 0;
    {
        QPainter painter(&measureOn);
        QtCanvas canvas(painter, QtCanvas::kScreenPpi);
        useFont(canvas);
        if (!note.isEmpty())
            lines = WrapNote(note, board.width() - 8,
                             [&](const QString &text) { return canvas.textWidth(text); });
        lineHeight = canvas.textHeight(QStringLiteral("排")) + 2;
        captionHeight = DrawLayerCaptions(canvas, 0, 0, board.width() - 8, captions, false);
    }
    QImage out(board.width(), board.height() + 8 + lineHeight * int(lines.size()) + captionHeight,
               QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, board);
    QtCanvas canvas(painter, QtCanvas::kScreenPpi);
    useFont(canvas);
    canvas.setFontColor(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        canvas.textOut(4, board.height() + 4 + i * lineHeight, lines[i]);
    DrawLayerCaptions(canvas, 4, board.height() + 4 + lineHeight * int(lines.size()), board.width() - 8,
                      captions);
    return out;
}

void ChartPage::DrawPlan(const CastPlan &plan)
{
    PutNameIntoTextBlock(Name);
    if (m_cast.IsDefault() && plan.instant == Birthday)
        Pan(Birthday, Sex ? 1 : 0, 1, PalaceBlock, HeaderBlock(), PillarBlock(), LuckBlock());
    else
        CastBlocks(plan, Sex, PalaceBlock, HeaderBlock(), PillarBlock(), LuckBlock());

    // Every star of a palace is drawn, 身 with it, at every size: a crowded
    // palace closes its columns up to hold them all.
    KeloDraw.UseAllStars =
        Dll_PalaceRows(plan.instant, Sex ? 1 : 0, &plan.options, KeloDraw.AllStars.data()) == 1;
    barReading->Prepare(plan.instant, Sex, plan.options);

    // The board's size: the natal board's at 100 %, else as the zoom and
    // the overlays make it. The pen and the point sizes scale with the zoom
    // through the canvas's resolution.
    const int ppi = QtCanvas::kScreenPpi * m_zoom / 100;
    const int charHeight = int(std::lround(14.0 * m_zoom / 100));
    QSize size(kPictureWidth, kPictureHeight);
    // The screen board's font, and the geometry from it and the chart's data
    // (the rows of the overlays' tags follow the stars).
    auto setUp = [&](QtCanvas &canvas) {
        // At its own size the board is in its own colours only; a larger or
        // smaller one reads better smoothed.
        canvas.setCrispText(m_zoom == 100);
        KeloDraw.SetCanvas(&canvas);
        canvas.setFontCharset(kGb2312Charset);
        canvas.setFontName(kSongTi);
        canvas.setFontHeight(-charHeight);
        KeloDraw.SetChartData(PalaceBlock, HeaderBlock(), PillarBlock(), LuckBlock());
        KeloDraw.SetCastDate(plan.instant, plan.options);
        KeloDraw.SetOrigin(1, 1);
    };
    if (!KeloDraw.Overlays.empty() || m_zoom != 100) {
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter painter(&scratch);
        QtCanvas canvas(painter, ppi);
        setUp(canvas);
        size = QSize(KeloDraw.ChartWidth + 3, KeloDraw.ChartHeight + 3);
        KeloDraw.canvas = nullptr;
    }
    if (m_picture.size() != size) {
        m_picture = QImage(size, QImage::Format_RGB32);
        m_picture.fill(Qt::white);
        imgDisk->setGeometry(8, 8, size.width(), size.height());
    }
    QImage &picture = Picture();
    {
        QPainter painter(&picture);
        QtCanvas canvas(painter, ppi);
        setUp(canvas);
        KeloDraw.RecordHits = true;  // the screen board's names are clickable at every size
        try {
            KeloDraw.Draw();
        } catch (...) {
            KeloDraw.canvas = nullptr;
            painter.end();
            UpdatePicture();  // the partly drawn chart stays shown
            throw;
        }
        KeloDraw.canvas = nullptr;  // the canvas lives only for this drawing
    }
    UpdatePicture();
    barReading->Drawn();
    emit chartDrawn();
}

void ChartPage::ShowHint()
{
    // Shown once: after the first chart, never again.
    ShowTutorial = false;
    TfrmShowTutorial hint(window(), m_tutorial);
    m_dialogs.execModal(hint);
}

void ChartPage::imgDiskMouseDown(Qt::MouseButton, int x, int y)
{
    // A palace's name or an empty part of its cell chooses it, its stem
    // draws its flights; a name opens its explanation.
    const TKeloDraw::Spot spot = KeloDraw.SpotAt(x, y);
    if (m_hasChart && barReading->Click(spot))
        RedrawBoard();
    ShowExplanation(spot.name, spot.shown);
}

void ChartPage::RedrawBoard()
{
    if (!m_hasChart)
        return;
    DrawPlan(m_showingOther ? m_plan.At(m_boundary.otherInstant) : m_plan);
    ShowCastLines();
}

void ChartPage::ShowExplanation(const QString &name, const QString &shown)
{
    if (name.isEmpty())
        return;
    m_explanation.Locate(name, shown);
    m_dialogs.execModal(m_explanation);
}
