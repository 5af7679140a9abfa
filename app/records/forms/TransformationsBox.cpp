#include "TransformationsBox.h"

#include "TransformationSchools.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The stems whose four transformations the schools read differently.
constexpr int kDisputedStems[4] = {5, 7, 9, 10};  // 戊 庚 壬 癸
const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString kOwn = QStringLiteral("自定");

QString TableTextOf(const QString &choice)
{
    schools::Table table;
    return schools::TableOf(choice, &table) ? schools::TableText(table) : QString();
}

// The row of a stem ("贪阴弼机") in a table written out as text.
QString RowOf(const QString &tableText, int stem) { return tableText.split(u',').value(stem - 1).mid(2); }

}  // namespace

TransformationsBox::TransformationsBox(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    cbSchool = new QComboBox(this);
    cbSchool->setObjectName(QStringLiteral("cbTransformations"));
    const QList<schools::School> presets = schools::Presets();
    for (const schools::School &school : presets) {
        cbSchool->addItem(school.name, school.key);
        cbSchool->setItemData(cbSchool->count() - 1, school.source, Qt::ToolTipRole);
    }
    cbSchool->addItem(kOwn, QString());
    cbSchool->setItemData(cbSchool->count() - 1, QStringLiteral("戊、庚、壬、癸四干各自选择一种说法"),
                          Qt::ToolTipRole);
    row->addWidget(cbSchool);

    // Each disputed stem's readings, with the presets that teach each.
    for (int i = 0; i < 4; ++i) {
        const int stem = kDisputedStems[i];
        auto *label = new QLabel(kStems[stem - 1], this);
        cbStemRows[i] = new QComboBox(this);
        cbStemRows[i]->setObjectName(QStringLiteral("cbStemRow%1").arg(stem));
        label->setBuddy(cbStemRows[i]);
        for (const schools::School &school : presets) {
            const QString reading = RowOf(TableTextOf(school.key), stem);
            const int at = cbStemRows[i]->findText(reading);
            if (at < 0) {
                cbStemRows[i]->addItem(reading);
                cbStemRows[i]->setItemData(cbStemRows[i]->count() - 1, school.name, Qt::ToolTipRole);
            } else {
                cbStemRows[i]->setItemData(
                    at, cbStemRows[i]->itemData(at, Qt::ToolTipRole).toString() + u'、' + school.name,
                    Qt::ToolTipRole);
            }
        }
        row->addWidget(label);
        row->addWidget(cbStemRows[i]);
        connect(cbStemRows[i], &QComboBox::activated, this, &TransformationsBox::rowChosen);
    }
    row->addStretch(1);
    cbSchool->setToolTip(QStringLiteral("四化所依的书或流派；戊、庚、壬、癸四干各家说法不一"));
    connect(cbSchool, &QComboBox::activated, this, &TransformationsBox::schoolChosen);
    ShowChoice(QString());
}

QList<QWidget *> TransformationsBox::TabOrder() const
{
    return {cbSchool, cbStemRows[0], cbStemRows[1], cbStemRows[2], cbStemRows[3]};
}

QString TransformationsBox::Choice() const
{
    if (cbSchool->currentText() == kOwn)
        return m_ownTable;
    const QString key = cbSchool->currentData().toString();
    return key == QLatin1String("system") ? QString() : key;
}

void TransformationsBox::ShowChoice(const QString &choice)
{
    const QString key = choice.isEmpty() ? QStringLiteral("system") : choice;
    int index = cbSchool->findData(key);
    if (index < 0) {
        index = cbSchool->findText(kOwn);
        m_ownTable = TableTextOf(choice);
    } else {
        m_ownTable.clear();
    }
    cbSchool->setCurrentIndex(index);
    showRowsOf(choice);
}

void TransformationsBox::showRowsOf(const QString &choice)
{
    const QString table = TableTextOf(choice);
    for (int i = 0; i < 4; ++i) {
        QComboBox *box = cbStemRows[i];
        // Readings added for a table of another's making go with it.
        while (box->count() > 0 && box->itemData(box->count() - 1).toBool())
            box->removeItem(box->count() - 1);
        const QString reading = RowOf(table, kDisputedStems[i]);
        if (box->findText(reading) < 0) {
            box->addItem(reading, true);
            box->setItemData(box->count() - 1, QStringLiteral("这张表自己的说法"), Qt::ToolTipRole);
        }
        box->setCurrentIndex(box->findText(reading));
    }
    updateRows();
}

void TransformationsBox::updateRows()
{
    // A preset's readings are shown; only a table of one's own is chosen
    // stem by stem.
    const bool own = cbSchool->currentText() == kOwn;
    for (QComboBox *box : cbStemRows)
        box->setEnabled(own);
}

void TransformationsBox::schoolChosen()
{
    if (cbSchool->currentText() == kOwn) {
        // A table of one's own starts as the table shown.
        if (m_ownTable.isEmpty()) {
            QString table = TableTextOf(QString());
            QStringList rows = table.split(u',');
            for (int i = 0; i < 4; ++i) {
                const int stem = kDisputedStems[i];
                rows[stem - 1] = kStems[stem - 1] + u':' + cbStemRows[i]->currentText();
            }
            m_ownTable = rows.join(u',');
        }
        showRowsOf(m_ownTable);
    } else {
        showRowsOf(Choice());
    }
    emit choiceEdited();
}

void TransformationsBox::rowChosen()
{
    QStringList rows = m_ownTable.split(u',');
    if (rows.size() != 10)
        return;
    for (int i = 0; i < 4; ++i) {
        const int stem = kDisputedStems[i];
        rows[stem - 1] = kStems[stem - 1] + u':' + cbStemRows[i]->currentText();
    }
    const QString table = rows.join(u',');
    if (!schools::IsChoice(table))
        return;
    m_ownTable = table;
    emit choiceEdited();
}
