#include "ZoneBox.h"

#include "TrueSolarTime.h"

#include <QCompleter>
#include <QLineEdit>
#include <QTimeZone>

ZoneBox::ZoneBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The names the database lists (old alias names are not among them but
    // stay readable when a record brings one).
    addItem(QStringLiteral("%1（北京时间）").arg(QLatin1String(kChinaZone)), QByteArray(kChinaZone));
    for (const QByteArray &zone : QTimeZone::availableTimeZoneIds())
        if (zone != kChinaZone)
            addItem(QString::fromLatin1(zone), zone);
    setMinimumContentsLength(22);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lineEdit()->setPlaceholderText(QStringLiteral("请选择时区"));
    auto *completer = new QCompleter(model(), this);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
    connect(this, &QComboBox::activated, this, &ZoneBox::zoneEdited);
    connect(lineEdit(), &QLineEdit::textEdited, this, &ZoneBox::zoneEdited);
}

int ZoneBox::indexOfZone(const QString &text) const
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == name
            || QString::fromLatin1(itemData(i).toByteArray()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QByteArray ZoneBox::Zone() const
{
    const int index = indexOfZone(currentText());
    return index < 0 ? QByteArray() : itemData(index).toByteArray();
}

QString ZoneBox::UnknownText() const
{
    const QString text = currentText().trimmed();
    return indexOfZone(text) < 0 ? text : QString();
}

void ZoneBox::ShowZone(const QByteArray &zone)
{
    if (zone.isEmpty()) {
        setCurrentIndex(-1);
        setEditText(QString());
        return;
    }
    int index = findData(zone);
    if (index < 0) {
        addItem(QString::fromLatin1(zone), zone);
        index = count() - 1;
    }
    setCurrentIndex(index);
    setEditText(itemText(index));
}
