#include "SearchStatsDialog.h"

#include "BarChart.h"
#include "Dialogs.h"
#include "KeloError.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace chartsearch;

SearchStatsDialog::SearchStatsDialog(Dialogs &dialogs, const QStringList &scopes, int scope,
                                     const QString &queryA, const QueryVocabulary &vocabulary, Runner runner,
                                     QWidget *parent)
    : QDialog(parent), m_dialogs(dialogs), m_vocabulary(vocabulary), m_runner(std::move(runner))
{
    setObjectName(QStringLiteral("dlgSearchStats"));
    setWindowTitle(QStringLiteral("命盘统计"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edtA = new QLineEdit(queryA.isEmpty() ? QStringLiteral("全部") : queryA, this);
    edtA->setObjectName(QStringLiteral("edtQueryA"));
    edtB = new QLineEdit(this);
    edtB->setObjectName(QStringLiteral("edtQueryB"));
    edtB->setPlaceholderText(QStringLiteral("例如：事件=离婚（可不填）"));
    cbScope = new QComboBox(this);
    cbScope->setObjectName(QStringLiteral("cbScope"));
    cbScope->addItems(scopes);
    cbScope->setCurrentIndex(scope);
    form->addRow(QStringLiteral("查询 A（行）："), edtA);
    form->addRow(QStringLiteral("查询 B（列）："), edtB);
    form->addRow(QStringLiteral("统计范围："), cbScope);
    layout->addLayout(form);
    conventions = new ConventionBox(this);
    layout->addWidget(conventions);

    lblMessage = QueryMessageLabel(this);
    layout->addWidget(lblMessage);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    layout->addWidget(lblSummary);

    tblCross = new QTableWidget(3, 4, this);
    tblCross->setObjectName(QStringLiteral("tblCross"));
    tblCross->setHorizontalHeaderLabels(
        {QStringLiteral("B"), QStringLiteral("非 B"), QStringLiteral("合计"), QStringLiteral("B 所占")});
    tblCross->setVerticalHeaderLabels({QStringLiteral("A"), QStringLiteral("非 A"), QStringLiteral("合计")});
    tblCross->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCross->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblCross->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblCross->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblCross->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblCross->setFixedHeight(tblCross->horizontalHeader()->sizeHint().height()
                             + 3 * tblCross->verticalHeader()->defaultSectionSize()
                             + 2 * tblCross->frameWidth());
    layout->addWidget(tblCross);

    cbDistribution = new QComboBox(this);
    cbDistribution->setObjectName(QStringLiteral("cbDistribution"));
    cbDistribution->addItems(
        {QStringLiteral("命宫主星"), QStringLiteral("五行局"), QStringLiteral("命宫地支")});
    layout->addWidget(cbDistribution);
    chart = new BarChart(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(chart);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(300);
    layout->addWidget(scroll, 1);

    auto *buttons = new QDialogButtonBox(this);
    btnCount = buttons->addButton(QStringLiteral("统计(&C)"), QDialogButtonBox::ActionRole);
    btnCount->setObjectName(QStringLiteral("btnCount"));
    btnCount->setDefault(true);
    btnExport = buttons->addButton(QStringLiteral("导出 CSV(&E)…"), QDialogButtonBox::ActionRole);
    btnExport->setObjectName(QStringLiteral("btnExportCsv"));
    btnExport->setEnabled(false);
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    resize(560, 720);

    connect(btnCount, &QPushButton::clicked, this, [this] { count(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbDistribution, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_distributions.size())
            chart->setDistribution(m_distributions[size_t(index)]);
    });
}

bool SearchStatsDialog::count()
{
    lblMessage->clear();
    SearchRequest request;
    if (edtA->text().trimmed().isEmpty())
        edtA->setText(QStringLiteral("全部"));
    const QString a = edtA->text().trimmed(), b = edtB->text().trimmed();
    std::optional<ChartQuery> queryA =
        ReadQueryOf(edtA, lblMessage, m_vocabulary, true, QStringLiteral("查询 A："));
    if (!queryA)
        return false;
    request.queries.push_back(std::move(*queryA));
    if (!b.isEmpty()) {
        std::optional<ChartQuery> queryB =
            ReadQueryOf(edtB, lblMessage, m_vocabulary, true, QStringLiteral("查询 B："));
        if (!queryB)
            return false;
        request.queries.push_back(std::move(*queryB));
    }
    request.conventions = conventions->choice();
    request.summaries = true;
    std::unique_ptr<CaseSearch> search = m_runner(std::move(request), cbScope->currentIndex());
    if (!search)
        return false;
    m_search = std::move(search);
    const std::vector<MemberOutcome> &outcomes = m_search->outcomes();
    const qsizetype searched = qsizetype(outcomes.size());
    QString summary =
        QStringLiteral("A：%1　%2").arg(a, CountAndShare(m_search->count(0, Verdict::Yes), searched));
    if (const qsizetype undetermined = m_search->count(0, Verdict::Undetermined))
        summary += QStringLiteral("（时辰不详、无法判定的 %1 人）").arg(undetermined);
    if (!m_search->uncast().empty())
        summary +=
            QStringLiteral("\n生日不在 1902-2051 年、未能排盘的 %1 人不计。").arg(m_search->uncast().size());
    lblSummary->setText(summary);
    m_crossed = !b.isEmpty();
    if (m_crossed)
        m_table = CrossCount(outcomes, a, b);
    showTable();
    m_distributions = Distributions(outcomes, false);
    chart->setDistribution(m_distributions[size_t(std::max(0, cbDistribution->currentIndex()))]);
    btnExport->setEnabled(true);
    return true;
}

void SearchStatsDialog::showTable()
{
    tblCross->setVisible(m_crossed);
    if (!m_crossed)
        return;
    for (int r = 0; r < 3; ++r) {
        const qsizetype yes = r < 2 ? m_table.cell[r][0] : m_table.column(0);
        const qsizetype no = r < 2 ? m_table.cell[r][1] : m_table.column(1);
        const QString cells[4] = {QString::number(yes), QString::number(no), QString::number(yes + no),
                                  Share(yes, yes + no)};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tblCross->setItem(r, c, item);
        }
    }
    tblCross->setToolTip(QStringLiteral("A：%1\nB：%2").arg(m_table.a, m_table.b));
    if (m_table.undetermined > 0)
        lblSummary->setText(
            lblSummary->text()
            + QStringLiteral("\n2 × 2 表中不计时辰不详、无法判定的 %1 人。").arg(m_table.undetermined));
}

QString SearchStatsDialog::csv() const
{
    QString text;
    if (m_crossed)
        text += CrossTableCsv(m_table) + u'\n';
    return text + DistributionsCsv(m_distributions);
}

void SearchStatsDialog::exportCsv()
{
    const QString file = m_dialogs.saveFileName(QStringLiteral("CSV 文件(*.csv)"), QStringLiteral("csv"),
                                                QStringLiteral("统计"));
    if (file.isEmpty())
        return;
    QSaveFile out(file);
    // With a byte order mark, so that spreadsheets read the Chinese as UTF-8.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + csv().toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        m_dialogs.error(QStringLiteral("统计结果未能写入“%1”：%2").arg(file, out.errorString()));
}
