#include "ChartSearchDialog.h"

#include "Dialogs.h"
#include "TransformationSchools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace chartsearch;

QString QueryHelpText()
{
    const QList<std::pair<QString, QString>> forms{
        {QStringLiteral("紫微@命宫"), QStringLiteral("星曜在某宫（宫名、地支 子…亥，或 身宫）")},
        {QStringLiteral("擎羊@三方(命宫)"), QStringLiteral("星曜在某宫的三方四正")},
        {QStringLiteral("化忌@夫妻"), QStringLiteral("生年四化落在某宫")},
        {QStringLiteral("紫微化科"), QStringLiteral("某星生年化科（紫微化科@命宫：且在命宫）")},
        {QStringLiteral("命宫>忌>夫妻"), QStringLiteral("宫干飞化入某宫")},
        {QStringLiteral("自化禄@财帛"), QStringLiteral("宫干自化")},
        {QStringLiteral("命宫=子　局=水二局"), QStringLiteral("命宫（身宫）的地支；五行局")},
        {QStringLiteral("年干=甲　日柱=甲子"),
         QStringLiteral("年干、年支按农历年；年柱 月柱 日柱 时柱、日干等按八字")},
        {QStringLiteral("事件=离婚"), QStringLiteral("有这一种类或细类的事件")},
    };
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    for (const auto &[form, meaning] : forms)
        html += QStringLiteral("<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>").arg(form, meaning);
    return html
           + QStringLiteral(
               "</table>组合：且　或　非（and　or　not）和括号，如 化忌@夫妻 且 (事件=离婚 或 事件=分手)。"
               "<br>时辰不详的成员，十二个时辰都符合才算找到。");
}

QLabel *QueryMessageLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblMessage"));
    label->setStyleSheet(QStringLiteral("color: #b00000;"));
    label->setWordWrap(true);
    return label;
}

std::optional<ChartQuery> ReadQueryOf(QLineEdit *edit, QLabel *message, const QueryVocabulary &vocabulary,
                                      bool select, const QString &prefix)
{
    try {
        ChartQuery query = ParseQuery(edit->text(), vocabulary);
        message->clear();
        return query;
    } catch (const QueryError &e) {
        message->setText(prefix + e.message());
        if (select && e.position() > 0) {
            // The character at the place, whole when it is a surrogate pair.
            const QString text = edit->text();
            const qsizetype at = e.position() - 1;
            const bool pair = at + 1 < text.size() && text[at].isHighSurrogate();
            edit->setSelection(int(at), pair ? 2 : 1);
        }
        if (select)
            edit->setFocus();
        return std::nullopt;
    }
}

ConventionBox::ConventionBox(QWidget *parent) : QGroupBox(QStringLiteral("排盘"), parent)
{
    auto *layout = new QFormLayout(this);
    chkOwn = new QCheckBox(QStringLiteral("按各人自己的排盘设置（子时、闰月、四化、真太阳时）"), this);
    chkOwn->setObjectName(QStringLiteral("chkOwnConventions"));
    chkOwn->setChecked(true);
    layout->addRow(chkOwn);
    auto combo = [&](const char *name, const QString &label, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        layout->addRow(label, c);
        return c;
    };
    cbZiHour = combo("cbZiHour", QStringLiteral("子时："),
                     {QStringLiteral("23 点起为次日"), QStringLiteral("23 点后仍为当日")});
    cbLeapMonth = combo("cbLeapMonth", QStringLiteral("闰月："),
                        {QStringLiteral("按下月"), QStringLiteral("十五日前按本月，十六日起按下月"),
                         QStringLiteral("按本月")});
    QStringList schools;
    for (const schools::School &s : schools::Presets())
        schools << s.name;
    cbSchool = combo("cbSchool", QStringLiteral("四化："), schools);
    cbSolar = combo(
        "cbSolar", QStringLiteral("时间："),
        {QStringLiteral("按各人设置"), QStringLiteral("一律按钟表时间"), QStringLiteral("一律按真太阳时")});
    auto enable = [this] {
        for (QComboBox *c : {cbZiHour, cbLeapMonth, cbSchool, cbSolar})
            c->setEnabled(!chkOwn->isChecked());
    };
    connect(chkOwn, &QCheckBox::toggled, this, enable);
    enable();
}

ConventionChoice ConventionBox::choice() const
{
    ConventionChoice choice;
    if (chkOwn->isChecked())
        return choice;
    choice.ziHour = ZiHourRule(cbZiHour->currentIndex());
    choice.leapMonth = LeapMonthRule(cbLeapMonth->currentIndex());
    const QString key = schools::Presets().value(cbSchool->currentIndex()).key;
    choice.transformations = key == QLatin1String("system") ? QString() : key;
    if (cbSolar->currentIndex() > 0)
        choice.trueSolarTime = cbSolar->currentIndex() == 2;
    return choice;
}

ChartSearchDialog::ChartSearchDialog(Dialogs &dialogs, const QList<SavedQuery> &saved,
                                     const QStringList &scopes, const QueryVocabulary &vocabulary,
                                     QWidget *parent)
    : QDialog(parent), m_dialogs(dialogs), m_saved(saved), m_vocabulary(vocabulary)
{
    setObjectName(QStringLiteral("dlgChartSearch"));
    setWindowTitle(QStringLiteral("按命盘查找"));
    auto *layout = new QVBoxLayout(this);

    auto *queryRow = new QHBoxLayout;
    auto *queryLabel = new QLabel(QStringLiteral("查询(&Q)："), this);
    edtQuery = new QLineEdit(this);
    edtQuery->setObjectName(QStringLiteral("edtQuery"));
    edtQuery->setPlaceholderText(QStringLiteral("例如：化忌@夫妻 且 事件=离婚"));
    edtQuery->setMinimumWidth(420);
    queryLabel->setBuddy(edtQuery);
    queryRow->addWidget(queryLabel);
    queryRow->addWidget(edtQuery, 1);
    layout->addLayout(queryRow);

    lblMessage = QueryMessageLabel(this);
    layout->addWidget(lblMessage);

    auto *help = new QLabel(QueryHelpText(), this);
    help->setTextFormat(Qt::RichText);
    help->setObjectName(QStringLiteral("lblQueryHelp"));
    help->setStyleSheet(QStringLiteral("color: #505050;"));
    layout->addWidget(help);

    auto *savedRow = new QHBoxLayout;
    auto *savedLabel = new QLabel(QStringLiteral("已存查询(&L)："), this);
    cbSaved = new QComboBox(this);
    cbSaved->setObjectName(QStringLiteral("cbSaved"));
    cbSaved->setMinimumWidth(220);
    savedLabel->setBuddy(cbSaved);
    btnSave = new QPushButton(QStringLiteral("存为(&S)…"), this);
    btnSave->setObjectName(QStringLiteral("btnSaveQuery"));
    btnDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
    btnDelete->setObjectName(QStringLiteral("btnDeleteQuery"));
    for (QPushButton *b : {btnSave, btnDelete})
        b->setAutoDefault(false);
    savedRow->addWidget(savedLabel);
    savedRow->addWidget(cbSaved, 1);
    savedRow->addWidget(btnSave);
    savedRow->addWidget(btnDelete);
    layout->addLayout(savedRow);

    auto *scopeRow = new QHBoxLayout;
    auto *scopeLabel = new QLabel(QStringLiteral("查找范围(&R)："), this);
    cbScope = new QComboBox(this);
    cbScope->setObjectName(QStringLiteral("cbScope"));
    cbScope->addItems(scopes);
    scopeLabel->setBuddy(cbScope);
    scopeRow->addWidget(scopeLabel);
    scopeRow->addWidget(cbScope, 1);
    layout->addLayout(scopeRow);

    conventions = new ConventionBox(this);
    layout->addWidget(conventions);

    auto *buttons = new QDialogButtonBox(this);
    btnFind = buttons->addButton(QStringLiteral("查找(&F)"), QDialogButtonBox::AcceptRole);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    fillSaved();
    // While the query is typed, what is wrong is told once the typing
    // pauses, without moving the cursor.
    auto *pause = new QTimer(this);
    pause->setSingleShot(true);
    pause->setInterval(600);
    connect(pause, &QTimer::timeout, this, [this] {
        if (!edtQuery->text().trimmed().isEmpty())
            check(false);
    });
    connect(edtQuery, &QLineEdit::textEdited, this, [this, pause] {
        lblMessage->clear();
        pause->start();
    });
    connect(cbSaved, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            setQuery(m_saved.value(index - 1).text);
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { saveQuery(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { deleteQuery(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (check())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SearchChoice ChartSearchDialog::choice() const
{
    const QString query = edtQuery->text().trimmed();
    // The saved query chosen, or another saved under the same text.
    QString name;
    const int chosen = cbSaved->currentIndex() - 1;
    if (chosen >= 0 && chosen < m_saved.size() && m_saved[chosen].text == query)
        name = m_saved[chosen].name;
    for (const SavedQuery &q : m_saved)
        if (name.isEmpty() && q.text == query)
            name = q.name;
    return {query, cbScope->currentIndex(), conventions->choice(), name};
}

void ChartSearchDialog::setQuery(const QString &text)
{
    edtQuery->setText(text);
    lblMessage->clear();
    check(false);
}

bool ChartSearchDialog::check(bool select)
{
    return ReadQueryOf(edtQuery, lblMessage, m_vocabulary, select).has_value();
}

void ChartSearchDialog::fillSaved()
{
    cbSaved->clear();
    cbSaved->addItem(m_saved.isEmpty() ? QStringLiteral("（还没有存过查询）")
                                       : QStringLiteral("（选择一个已存的查询）"));
    for (const SavedQuery &q : std::as_const(m_saved))
        cbSaved->addItem(QStringLiteral("%1：%2").arg(q.name, q.text));
    btnDelete->setEnabled(!m_saved.isEmpty());
}

void ChartSearchDialog::saveQuery()
{
    if (!check())
        return;
    const QString text = edtQuery->text().trimmed();
    QString name =
        cbSaved->currentIndex() > 0 ? m_saved.value(cbSaved->currentIndex() - 1).name : text.left(20);
    if (!m_dialogs.inputText(QStringLiteral("存查询"), QStringLiteral("查询的名称："), name, false))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    saved_queries::Put(m_saved, {name, text});
    fillSaved();
    for (int i = 0; i < m_saved.size(); ++i)
        if (m_saved[i].name == name)
            cbSaved->setCurrentIndex(i + 1);
}

void ChartSearchDialog::deleteQuery()
{
    const int index = cbSaved->currentIndex() - 1;
    if (index < 0 || index >= m_saved.size())
        return;
    if (!m_dialogs.confirm(QStringLiteral("删除查询"),
                           QStringLiteral("删除已存的查询“%1”吗？").arg(m_saved[index].name)))
        return;
    m_saved.removeAt(index);
    fillSaved();
}
