#pragma once
// The choice of the table of the four transformations (四化) on the details
// page: a school's preset, each with its book or school as its tip, or
// "自定", a table of one's own where each of 戊 庚 壬 癸 (the stems the
// schools disagree on) takes one of the readings the schools teach. A table
// of one's own stored by another way (an import) with other rows is shown as
// "自定" too and kept as it is until one of its stems is chosen anew.

#include <QString>
#include <QWidget>

class QComboBox;

class TransformationsBox : public QWidget {
    Q_OBJECT
public:
    explicit TransformationsBox(QWidget *parent = nullptr);

    QComboBox *cbSchool;       // the presets, then "自定"
    QComboBox *cbStemRows[4];  // 戊 庚 壬 癸 of "自定": each a reading of the schools

    // The choice as a member keeps it: empty for the system's own, a
    // preset's key, or the whole table.
    QString Choice() const;
    // Shows a member's choice (not a user change).
    void ShowChoice(const QString &choice);
    // The controls in tab order.
    QList<QWidget *> TabOrder() const;

signals:
    void choiceEdited();

private:
    void schoolChosen();
    void rowChosen();
    void showRowsOf(const QString &choice);
    void updateRows();

    QString m_ownTable;  // the table of "自定" as it stands
};
