#include "HoroscopeBar.h"

#include "BirthInstant.h"
#include "Gbk.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QString LayerName(OverlayKind kind)
{
    switch (kind) {
    case OverlayKind::Decade: return QStringLiteral("大限");
    case OverlayKind::Minor: return QStringLiteral("小限");
    case OverlayKind::Year: return QStringLiteral("流年");
    case OverlayKind::Month: return QStringLiteral("流月");
    case OverlayKind::Day: return QStringLiteral("流日");
    }
    return {};
}

QToolButton *StripButton(const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The strip's button at index is the chosen one.
void CheckOnly(const std::vector<QToolButton *> &buttons, int index)
{
    for (int i = 0; i < int(buttons.size()); ++i)
        buttons[i]->setChecked(i == index);
}

}  // namespace

HoroscopeBar::HoroscopeBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HoroscopeBar"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    pnlControls = new QWidget(this);
    pnlControls->setObjectName(QStringLiteral("pnlHoroscopeControls"));
    auto *top = new QHBoxLayout(pnlControls);
    top->setContentsMargins(4, 2, 4, 2);
    pnlExports = new QWidget(this);
    pnlExports->setObjectName(QStringLiteral("pnlExports"));
    auto *exports = new QHBoxLayout(pnlExports);
    exports->setContentsMargins(0, 0, 0, 0);
    btnNatal = StripButton(QStringLiteral("本命"), this);
    btnNatal->setObjectName(QStringLiteral("btnNatal"));
    btnNatal->setToolTip(QStringLiteral("只显示本命盘"));
    connect(btnNatal, &QToolButton::clicked, this, &HoroscopeBar::ChooseNatal);
    top->addWidget(btnNatal);
    btnToday = StripButton(QStringLiteral("今日"), this);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnToday->setToolTip(QStringLiteral("显示今天的大限、流年、流月、流日"));
    connect(btnToday, &QToolButton::clicked, this, &HoroscopeBar::ChooseToday);
    top->addWidget(btnToday);
    // The date box and the steps: to any date, or a year, month or day on.
    edtDate = new QDateEdit(this);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setCalendarPopup(true);
    edtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtDate->setToolTip(QStringLiteral("转到这一天的大限、流年、流月、流日"));
    // Not while the window goes: its focus leaves the box as it is hidden
    // and taken apart, when the layers are no longer there to be drawn.
    connect(edtDate, &QDateEdit::editingFinished, this, [this] {
        if (!window()->isHidden())
            ChooseDate(KeloDate(edtDate->date()));
    });
    // A day picked in the box's calendar (a click, or Enter there) goes at
    // once, as the calendar closes.
    for (auto picked : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(edtDate->calendarWidget(), picked, this, [this](QDate date) {
            if (date.isValid() && date >= edtDate->minimumDate() && date <= edtDate->maximumDate())
                ChooseDate(KeloDate(date));
        });
    top->addWidget(edtDate);
    const struct {
        QToolButton **button;
        const char *name;
        QString text, tip;
        void (HoroscopeBar::*step)(int);
        int by;
    } steps[] = {
        {&btnPrevYear, "btnPrevYear", QStringLiteral("◀年"), QStringLiteral("上一年（↑ 或 Alt+↑）"),
         &HoroscopeBar::StepYear, -1},
        {&btnNextYear, "btnNextYear", QStringLiteral("年▶"), QStringLiteral("下一年（↓ 或 Alt+↓）"),
         &HoroscopeBar::StepYear, 1},
        {&btnPrevMonth, "btnPrevMonth", QStringLiteral("◀月"), QStringLiteral("上个月"),
         &HoroscopeBar::StepMonth, -1},
        {&btnNextMonth, "btnNextMonth", QStringLiteral("月▶"), QStringLiteral("下个月"),
         &HoroscopeBar::StepMonth, 1},
        {&btnPrevDay, "btnPrevDay", QStringLiteral("◀日"), QStringLiteral("前一天"), &HoroscopeBar::StepDay,
         -1},
        {&btnNextDay, "btnNextDay", QStringLiteral("日▶"), QStringLiteral("后一天"), &HoroscopeBar::StepDay,
         1},
    };
    for (const auto &st : steps) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(st.name));
        b->setText(st.text);
        b->setToolTip(st.tip + QStringLiteral("；← → 或 Alt+← Alt+→ 按所显示的最细一层"));
        b->setAutoRaise(true);
        const auto step = st.step;
        const int by = st.by;
        connect(b, &QToolButton::clicked, this, [this, step, by] { (this->*step)(by); });
        top->addWidget(b);
        *st.button = b;
    }
    // The legend: a button a layer, in the layer's colour, each as wide as
    // its own text; a click hides the layer on the board, another shows it.
    lblLegend = new QWidget(this);
    lblLegend->setObjectName(QStringLiteral("lblLegend"));
    auto *legend = new QHBoxLayout(lblLegend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(4);
    for (OverlayKind kind :
         {OverlayKind::Decade, OverlayKind::Minor, OverlayKind::Year, OverlayKind::Month, OverlayKind::Day}) {
        auto *item = new QToolButton(lblLegend);
        item->setObjectName(QStringLiteral("btnLegend%1").arg(int(kind)));
        item->setCheckable(true);
        item->setChecked(true);
        item->setAutoRaise(true);
        item->setToolTip(QStringLiteral("点击隐藏或显示这一层"));
        const QString name = LayerName(kind);
        auto show = [item, kind, name](bool shown) {
            item->setText((shown ? QStringLiteral("■ ") : QStringLiteral("□ ")) + name);
            QPalette colours = item->palette();
            colours.setColor(QPalette::ButtonText, shown ? TKeloDraw::OverlayColor(kind) : QColor(Qt::gray));
            item->setPalette(colours);
        };
        show(true);
        connect(item, &QToolButton::toggled, this, [this, kind, show](bool shown) {
            show(shown);
            SetHidden(kind, !shown);
        });
        legend->addWidget(item);
        LegendButtons.push_back(item);
    }
    lblLegend->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(lblLegend);
    chkMinor = new QCheckBox(QStringLiteral("显示小限"), this);
    chkMinor->setObjectName(QStringLiteral("chkMinor"));
    chkMinor->setToolTip(QStringLiteral("选中流年后，同时显示该年的小限宫名"));
    connect(chkMinor, &QCheckBox::toggled, this, [this] {
        if (!m_layers.empty())
            Emit(m_date, m_layers);
    });
    top->addStretch();
    const struct {
        QToolButton **button;
        const char *name;
        QString text, tip;
        void (HoroscopeBar::*clicked)();
    } zoom[] = {
        {&btnZoomOut, "btnZoomOut", QStringLiteral("－"), QStringLiteral("缩小命盘（Ctrl+－，Ctrl+滚轮）"),
         &HoroscopeBar::zoomOutClicked},
        {&btnZoomReset, "btnZoomReset", QStringLiteral("100%"), QStringLiteral("原始大小（Ctrl+0）"),
         &HoroscopeBar::zoomResetClicked},
        {&btnZoomIn, "btnZoomIn", QStringLiteral("＋"), QStringLiteral("放大命盘（Ctrl+＋，Ctrl+滚轮）"),
         &HoroscopeBar::zoomInClicked},
        {&btnZoomFit, "btnZoomFit", QStringLiteral("适合窗口"), QStringLiteral("命盘适合窗口大小（Ctrl+9）"),
         &HoroscopeBar::zoomFitClicked},
        {&btnPng, "btnPng", QStringLiteral("PNG"), QStringLiteral("导出 PNG 图片，可选缩放比例"),
         &HoroscopeBar::pngClicked},
        {&btnPdf, "btnPdf", QStringLiteral("PDF"), QStringLiteral("导出 PDF（横向一页，与打印相同）"),
         &HoroscopeBar::pdfClicked},
        {&btnCopy, "btnCopy", QStringLiteral("复制"), QStringLiteral("把命盘图片复制到剪贴板"),
         &HoroscopeBar::copyClicked},
        {&btnCopyText, "btnCopyText", QStringLiteral("复制为文字"),
         QStringLiteral("把命盘写成文字复制到剪贴板，可粘贴到笔记或消息里"), &HoroscopeBar::copyTextClicked},
    };
    for (const auto &z : zoom) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(z.name));
        b->setText(z.text);
        b->setToolTip(z.tip);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, z.clicked);
        (z.button == &btnPng || z.button == &btnPdf || z.button == &btnCopy || z.button == &btnCopyText
             ? exports
             : top)
            ->addWidget(b);
        *z.button = b;
    }
    rows->addWidget(chkMinor);
    // The size as wide at every zoom, so that the buttons beside it stay put.
    btnZoomReset->setText(QStringLiteral("%1%").arg(400));
    btnZoomReset->setMinimumWidth(btnZoomReset->sizeHint().width());
    ShowZoom(100);
    for (QGridLayout **row : {&m_decadeRow, &m_yearRow, &m_monthRow, &m_dayRow}) {
        *row = new QGridLayout;
        (*row)->setSpacing(1);
        rows->addLayout(*row);
    }
    rows->addStretch();
    // As wide as four of the widest years, so that the strips keep their
    // place whichever are filled.
    QToolButton sample;
    sample.setText(QStringLiteral("2026\n丙午 100岁"));
    m_stripsWidth = 4 * sample.sizeHint().width() + 3;
    EnableSteps();
}

int HoroscopeBar::StripsWidth() const { return m_stripsWidth; }

void HoroscopeBar::Place(QGridLayout *row, QToolButton *button, int index, int columns)
{
    row->addWidget(button, index / columns, index % columns);
}

void HoroscopeBar::ShowZoom(int percent) { btnZoomReset->setText(QStringLiteral("%1%").arg(percent)); }

void HoroscopeBar::ClearRow(std::vector<QToolButton *> &buttons, QGridLayout *row)
{
    for (QToolButton *b : buttons) {
        row->removeWidget(b);
        delete b;
    }
    buttons.clear();
}

double HoroscopeBar::DateOfAge(int age) const
{
    double newYear = 0;
    if (Dll_LunarToSolar(LunarYearOfAge(age), 1, 1, &newYear) != 1)
        return 0;
    return std::max(newYear, std::floor(m_birth));
}

void HoroscopeBar::SetChart(double birth, bool male, const StarOptions &options, double today)
{
    m_birth = birth;
    m_male = male;
    m_options = options;
    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    Dll_Horoscope(birth, male ? 1 : 0, &options, std::floor(birth), &h);
    m_chartYear = h.lunarDate.year - h.nominalAge + 1;
    m_presentAge = 0;
    m_today = today;
    const bool todayCast = Dll_Horoscope(birth, male ? 1 : 0, &options, today, &h) == 1;
    if (todayCast)
        m_presentAge = h.nominalAge;
    btnToday->setEnabled(todayCast);

    // The decades, from the first age the chart writes in each palace.
    static char palaces[STAR_PALACE_BLOCK_SIZE], header[STAR_HEADER_BLOCK_SIZE],
        pillars[STAR_PILLAR_BLOCK_SIZE], luck[STAR_LUCK_BLOCK_SIZE];
    header[0] = 0;
    Dll_PanEx(birth, male ? 1 : 0, &options, palaces, header, pillars, luck);
    m_decades.clear();
    for (int r = 0; r < STAR_PALACE_COUNT; ++r) {
        int32_t age = 0;
        std::memcpy(&age,
                    palaces + STAR_PALACE_RECORD_SIZE * r + STAR_SLOT_SIZE * STAR_SLOT_PALACE_NAME
                        + STAR_SLOT_CODE_OFFSET,
                    sizeof age);
        m_decades.push_back({age, age + 9, r + 1});
    }
    std::sort(m_decades.begin(), m_decades.end(),
              [](const Decade &a, const Decade &b) { return a.firstAge < b.firstAge; });
    // The years before the first decade (童限, from nominal age 1 to the
    // bureau's age less one) have no decade; their years are chosen here.
    if (!m_decades.empty() && m_decades.front().firstAge > 1)
        m_decades.insert(m_decades.begin(), Decade{1, m_decades.front().firstAge - 1, 0});

    ClearRow(DecadeButtons, m_decadeRow);
    ClearRow(YearButtons, m_yearRow);
    ClearRow(MonthButtons, m_monthRow);
    ClearRow(DayButtons, m_dayRow);
    for (int i = 0; i < int(m_decades.size()); ++i) {
        const Decade &d = m_decades[i];
        const QString where = d.branch ? ItemNameText(d.branch + 10) : QStringLiteral("童限");
        auto *b = StripButton(QStringLiteral("%1-%2\n%3").arg(d.firstAge).arg(d.lastAge).arg(where), this);
        b->setObjectName(QStringLiteral("btnDecade%1").arg(i));
        b->setToolTip(
            d.branch ? QStringLiteral("大限 %1-%2 岁").arg(d.firstAge).arg(d.lastAge)
                     : QStringLiteral("童限 %1-%2 岁：大限未起，只看流年").arg(d.firstAge).arg(d.lastAge));
        b->setEnabled(DateOfAge(d.firstAge) > 0 && DateOfAge(d.firstAge) <= kLastCalendarDay);
        if (m_presentAge >= d.firstAge && m_presentAge <= d.lastAge) {
            QFont bold = b->font();
            bold.setBold(true);
            b->setFont(bold);
            b->setToolTip(b->toolTip() + QStringLiteral("（今年所在）"));
        }
        connect(b, &QToolButton::clicked, this, [this, i] { ChooseDecade(i); });
        Place(m_decadeRow, b, i, 4);
        DecadeButtons.push_back(b);
    }
    m_decade = -1;
    m_yearAge = 0;
    m_month = -1;
    m_date = 0;
    m_layers.clear();
    btnNatal->setChecked(true);
    edtDate->setDateRange(KeloToDate(birth), KeloToDate(kLastCalendarDay));
    edtDate->setDate(KeloToDate(today >= birth && today <= kLastCalendarDay ? today : birth));
    EnableSteps();
}

void HoroscopeBar::FillYears()
{
    ClearRow(YearButtons, m_yearRow);
    ClearRow(MonthButtons, m_monthRow);
    ClearRow(DayButtons, m_dayRow);
    if (m_decade < 0)
        return;
    const int first = m_decades[m_decade].firstAge;
    for (int age = first; age <= m_decades[m_decade].lastAge; ++age) {
        const double date = DateOfAge(age);
        if (date <= 0 || date > kLastCalendarDay)
            break;
        const int year = LunarYearOfAge(age);
        // Each year with its nominal age (虚岁).
        auto *b = StripButton(QStringLiteral("%1\n%2 %3岁").arg(year).arg(YearName(year)).arg(age), this);
        b->setObjectName(QStringLiteral("btnYear%1").arg(year));
        b->setToolTip(QStringLiteral("流年 %1（虚岁 %2）").arg(year).arg(age));
        if (age == m_presentAge) {
            QFont bold = b->font();
            bold.setBold(true);
            b->setFont(bold);
        }
        const int index = int(YearButtons.size());
        connect(b, &QToolButton::clicked, this, [this, index] { ChooseYear(index); });
        Place(m_yearRow, b, index, 4);
        YearButtons.push_back(b);
    }
}

void HoroscopeBar::FillMonths()
{
    m_month = -1;
    ClearRow(MonthButtons, m_monthRow);
    ClearRow(DayButtons, m_dayRow);
    m_months.clear();
    const int year = LunarYearOfAge(m_yearAge);
    for (int m = 1; m <= 12; ++m)
        for (int month : {m, -m}) {
            double first = 0;
            if (Dll_LunarToSolar(year, month, 1, &first) != 1)
                continue;
            // A month begun before the birth is read from the birth's day.
            double last = 0;
            const bool ends = Dll_LunarToSolar(year, month, 30, &last) == 1
                              || Dll_LunarToSolar(year, month, 29, &last) == 1;
            if (ends && last < std::floor(m_birth))
                continue;
            first = std::max(first, std::floor(m_birth));
            if (first > kLastCalendarDay)
                continue;
            m_months.push_back({month, first});
        }
    for (int i = 0; i < int(m_months.size()); ++i) {
        const Month &m = m_months[i];
        const QString name =
            (m.number < 0 ? QStringLiteral("闰") : QString()) + MonthName(std::abs(m.number));
        auto *b = StripButton(name, this);
        b->setObjectName(QStringLiteral("btnMonth%1").arg(i));
        b->setToolTip(QStringLiteral("流月 %1").arg(name));
        connect(b, &QToolButton::clicked, this, [this, i] { ChooseMonth(i); });
        Place(m_monthRow, b, i, 7);
        MonthButtons.push_back(b);
    }
}

void HoroscopeBar::FillDays(int month)
{
    ClearRow(DayButtons, m_dayRow);
    m_days.clear();
    const int year = LunarYearOfAge(m_yearAge);
    for (int d = 1; d <= 30; ++d) {
        double date = 0;
        if (Dll_LunarToSolar(year, month, d, &date) != 1 || date < std::floor(m_birth)
            || date > kLastCalendarDay)
            continue;
        const int index = int(DayButtons.size());
        auto *b = StripButton(QString::number(d), this);
        b->setObjectName(QStringLiteral("btnDay%1").arg(d));
        b->setToolTip(QStringLiteral("流日 %1 日").arg(d));
        connect(b, &QToolButton::clicked, this, [this, index] { ChooseDay(index); });
        Place(m_dayRow, b, index, 8);
        DayButtons.push_back(b);
        m_days.push_back(date);
    }
}

void HoroscopeBar::ChooseDay(int index)
{
    if (index < 0 || index >= int(m_days.size()))
        return;
    CheckOnly(DayButtons, index);
    Emit(m_days[index], {OverlayKind::Decade, OverlayKind::Year, OverlayKind::Month, OverlayKind::Day});
}

void HoroscopeBar::Emit(double date, std::vector<OverlayKind> layers)
{
    // 小限 goes with a year (and its months and days) when asked for.
    layers.erase(std::remove(layers.begin(), layers.end(), OverlayKind::Minor), layers.end());
    if (chkMinor->isChecked() && std::find(layers.begin(), layers.end(), OverlayKind::Year) != layers.end())
        layers.insert(layers.begin() + 1, OverlayKind::Minor);
    m_date = date;
    m_layers = std::move(layers);
    btnNatal->setChecked(m_layers.empty());
    btnToday->setChecked(false);
    if (!m_layers.empty()) {
        const QSignalBlocker quiet(edtDate);
        edtDate->setDate(KeloToDate(m_date));
    }
    EnableSteps();
    // A layer hidden by its legend entry stays chosen, and off the board.
    std::vector<OverlayKind> shown;
    for (OverlayKind kind : m_layers)
        if (!Has(m_hidden, kind))
            shown.push_back(kind);
    emit overlaysChosen(m_date, shown);
}

bool HoroscopeBar::IsHidden(OverlayKind kind) const { return Has(m_hidden, kind); }

void HoroscopeBar::SetHidden(OverlayKind kind, bool hidden)
{
    if (hidden == IsHidden(kind))
        return;
    if (hidden)
        m_hidden.push_back(kind);
    else
        m_hidden.erase(std::remove(m_hidden.begin(), m_hidden.end(), kind), m_hidden.end());
    LegendButtons[size_t(kind)]->setChecked(!hidden);
    if (!m_layers.empty())
        Emit(m_date, m_layers);
}

void HoroscopeBar::EnableSteps()
{
    const bool chart = !m_decades.empty();
    for (QToolButton *b : {btnPrevYear, btnNextYear, btnPrevMonth, btnNextMonth, btnPrevDay, btnNextDay})
        b->setEnabled(chart);
    edtDate->setEnabled(chart);
}

void HoroscopeBar::ChooseNatal()
{
    m_decade = -1;
    for (QToolButton *b : DecadeButtons)
        b->setChecked(false);
    ClearRow(YearButtons, m_yearRow);
    ClearRow(MonthButtons, m_monthRow);
    ClearRow(DayButtons, m_dayRow);
    Emit(0, {});
}

void HoroscopeBar::ChooseToday()
{
    ChooseDate(m_today);
    btnToday->setChecked(true);
}

void HoroscopeBar::ChooseDecade(int index)
{
    if (index < 0 || index >= int(m_decades.size()))
        return;
    m_decade = index;
    CheckOnly(DecadeButtons, index);
    FillYears();
    Emit(DateOfAge(m_decades[index].firstAge), {OverlayKind::Decade});
}

void HoroscopeBar::ChooseYear(int index)
{
    if (m_decade < 0 || index < 0 || index >= int(YearButtons.size()))
        return;
    m_yearAge = m_decades[m_decade].firstAge + index;
    CheckOnly(YearButtons, index);
    FillMonths();
    Emit(DateOfAge(m_yearAge), {OverlayKind::Decade, OverlayKind::Year});
}

void HoroscopeBar::ChooseMonth(int index)
{
    if (index < 0 || index >= int(m_months.size()))
        return;
    m_month = index;
    CheckOnly(MonthButtons, index);
    FillDays(m_months[index].number);
    Emit(m_months[index].firstDay, {OverlayKind::Decade, OverlayKind::Year, OverlayKind::Month});
}

QString HoroscopeBar::MonthName(int number)
{
    static const char16_t *const names[12] = {u"正月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                              u"七月", u"八月", u"九月", u"十月", u"冬月", u"腊月"};
    return QString::fromUtf16(names[std::clamp(number, 1, 12) - 1]);
}

QString HoroscopeBar::YearName(int year)
{
    // The sixty-year name of a lunar year: 1984 is 甲子.
    const int place = ((year - 4) % 60 + 60) % 60;
    return ItemNameText(place % 10 + 1) + ItemNameText(place % 12 + 11);
}

bool HoroscopeBar::Has(const std::vector<OverlayKind> &layers, OverlayKind kind)
{
    return std::find(layers.begin(), layers.end(), kind) != layers.end();
}
