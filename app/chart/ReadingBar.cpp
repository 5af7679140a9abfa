#include "ReadingBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ReadingBar::ReadingBar(TKeloDraw &draw, QWidget *parent) : QWidget(parent), m_draw(draw)
{
    setObjectName(QStringLiteral("ReadingBar"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(8, 2, 0, 2);
    rows->setSpacing(2);
    auto *choices = new QHBoxLayout;
    const struct {
        QCheckBox **box;
        const char *name;
        QString text, tip;
    } boxes[] = {
        {&chkFlights, "chkFlights", QStringLiteral("飞化"),
         QStringLiteral("画出所选宫位宫干的四化飞入之宫（也可点击宫干）")},
        {&chkSelf, "chkSelf", QStringLiteral("自化"),
         QStringLiteral("在星曜旁标出自化：本宫宫干所化之星在本宫")},
        {&chkInward, "chkInward", QStringLiteral("向心"),
         QStringLiteral("在星曜下标出向心：对宫宫干所化之星在本宫")},
        {&chkFigure, "chkFigure", QStringLiteral("红线随运限"),
         QStringLiteral("显示运限时，红线连接该运限命宫（大命、流命……）的三方四正")},
    };
    for (const auto &b : boxes) {
        auto *box = new QCheckBox(b.text, this);
        box->setObjectName(QLatin1String(b.name));
        box->setToolTip(b.tip);
        choices->addWidget(box);
        *b.box = box;
    }
    choices->addStretch();
    rows->addLayout(choices);
    lblThreeWay = new QLabel(this);
    lblThreeWay->setObjectName(QStringLiteral("lblThreeWay"));
    lblThreeWay->setWordWrap(true);
    lblThreeWay->setTextFormat(Qt::PlainText);
    lblThreeWay->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblThreeWay->setToolTip(QStringLiteral("所选宫位的三方四正：本宫、两个三合宫与对宫的主星，及其中的四化；"
                                           "再点一次或按 Esc 取消；在命盘上按 Shift+← Shift+→ 逐宫选择"));
    lblThreeWay->hide();
    rows->addWidget(lblThreeWay);

    // On: the flights of the palace chosen, or those a click on a stem drew
    // when none is chosen; off: none.
    connect(chkFlights, &QCheckBox::toggled, this, [this](bool on) {
        m_draw.FlightPalace = !on ? 0 : m_draw.ChosenPalace ? m_draw.ChosenPalace : m_draw.FlightPalace;
        emit redrawWanted();
    });
    for (QCheckBox *box : {chkSelf, chkInward, chkFigure})
        connect(box, &QCheckBox::toggled, this, &ReadingBar::redrawWanted);
}

void ReadingBar::NewChart()
{
    m_draw.ChosenPalace = 0;
    m_draw.FlightPalace = 0;
}

void ReadingBar::Prepare(double birth, bool male, const StarOptions &options)
{
    m_draw.Flights = StarFlights{};
    m_draw.Flights.version = STAR_FLIGHTS_VERSION;
    if (Dll_Flights(birth, male ? 1 : 0, &options, &m_draw.Flights) != 1)
        m_draw.Flights = StarFlights{};
    m_draw.ShowSelfMarks = chkSelf->isChecked();
    m_draw.ShowInwardMarks = chkInward->isChecked();
    // The red figure from the 命宫 of the finest layer shown that has one.
    m_draw.FigurePalace = 0;
    for (const OverlayLayer &o : m_draw.Overlays)
        if (chkFigure->isChecked() && o.kind != OverlayKind::Minor && o.layer.present)
            m_draw.FigurePalace = o.layer.lifePalace;
}

void ReadingBar::Drawn()
{
    const QString line = m_draw.ThreeWayText(m_draw.ChosenPalace);
    lblThreeWay->setText(line);
    lblThreeWay->setVisible(!line.isEmpty());
}

bool ReadingBar::Click(const TKeloDraw::Spot &spot)
{
    switch (spot.part) {
    case TKeloDraw::Spot::PalaceName:
    case TKeloDraw::Spot::Cell:
        m_draw.ChosenPalace = m_draw.ChosenPalace == spot.palace ? 0 : spot.palace;
        if (chkFlights->isChecked())
            m_draw.FlightPalace = m_draw.ChosenPalace;
        return true;
    case TKeloDraw::Spot::Stem:
        m_draw.FlightPalace = m_draw.FlightPalace == spot.palace ? 0 : spot.palace;
        return true;
    default: return false;
    }
}

bool ReadingBar::StepPalace(int by)
{
    const int32_t now = m_draw.ChosenPalace;
    const int32_t count = STAR_PALACE_COUNT;
    m_draw.ChosenPalace =
        now < 1 || now > count ? (by > 0 ? 1 : count) : (now - 1 + by % count + count) % count + 1;
    if (chkFlights->isChecked())
        m_draw.FlightPalace = m_draw.ChosenPalace;
    return true;
}

bool ReadingBar::Clear()
{
    if (!m_draw.ChosenPalace && !m_draw.FlightPalace)
        return false;
    NewChart();
    return true;
}
