#pragma once
// The time zone box of a birthplace given by coordinates: the zones the
// system's time-zone database names, China's "Asia/Shanghai（北京时间）"
// first; a zone can be picked or typed (any part of its name finds it).
// No zone chosen shows "请选择时区".

#include <QByteArray>
#include <QComboBox>

class ZoneBox : public QComboBox {
    Q_OBJECT
public:
    explicit ZoneBox(QWidget *parent = nullptr);

    // The zone chosen; empty when none is, or the text typed names none.
    QByteArray Zone() const;
    // The text typed when it names no zone of the list; empty otherwise.
    QString UnknownText() const;
    // Shows a zone (not a user change); empty shows none chosen.
    void ShowZone(const QByteArray &zone);

signals:
    // The user picked a zone or changed the text.
    void zoneEdited();

private:
    int indexOfZone(const QString &text) const;
};
