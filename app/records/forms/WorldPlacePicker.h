#pragma once
// The birthplace abroad on the details page: a country box and a city box
// over the world place list. The city is typed in Chinese, English or
// pinyin initials (within the country shown, else anywhere) and picked from
// the candidates, or picked from the country's cities; picking it shows its
// country. "中国" in the country box hands the choice back to the place
// table of the address.

#include <QList>
#include <QWidget>

class QComboBox;
class QCompleter;
class QStandardItemModel;

class WorldPlacePicker : public QWidget {
    Q_OBJECT
public:
    explicit WorldPlacePicker(QWidget *parent = nullptr);

    QComboBox *cbCountry;    // "全部国家", "中国", then the countries of the list
    QComboBox *cbWorldCity;  // the country's cities; typed text brings candidates
    QCompleter *candidates;  // the candidates of the text typed

    // The place chosen (an index of the world list); -1 when none is.
    int Place() const { return m_place; }
    // Why no place is chosen yet; empty once one is (or a stored place the
    // list no longer has is shown).
    QString Problem() const;
    // Shows a place of the list; -1 clears the boxes. Not a user change.
    void ShowPlace(int place);
    // Shows a stored place name the list no longer has, as it is.
    void ShowUnlisted(const QString &name);
    // A name typed in full that only one place of the candidates bears is
    // that place (chosen as by the user); anything else stays as typed.
    void TakeTypedName();

    // The name a place is stored by: "加拿大/温哥华".
    static QString StoredName(int place);
    // The place of a stored name, the one nearest the coordinates when the
    // country has more of that name; -1 when the list has none.
    static int FindStored(const QString &name, double longitude, double latitude);

signals:
    // The user chose a place, or typed away from one.
    void placeEdited();
    // The user picked "中国": the place table is the one to go by.
    void chinaChosen();

private:
    void countryPicked(int item);
    void cityTyped(const QString &text);
    void choose(int place);
    void showCountry(const QString &code);
    void listCities(const QString &code);
    QList<int> candidatesOf(const QString &text) const;

    int m_place = -1;
    bool m_unlisted = false;
    QString m_listed;  // the country whose cities the city box lists
    QStandardItemModel *m_candidates;
};
