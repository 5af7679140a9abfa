#pragma once
// 按命盘查找: the query (checked as it is typed, a malformed one told with
// its place and the place selected), the queries saved under a name, where
// to search (every member, the group chosen in the tree, the search's
// result) and the conventions to cast by (each member's own, or one set for
// all).

#include "ChartQuery.h"
#include "MemberCast.h"
#include "SavedQueries.h"

#include <QDialog>
#include <QGroupBox>
#include <optional>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the dialog asks for.
struct SearchChoice {
    QString query;
    int scope = 0;  // an index of the scopes the dialog was given
    ConventionChoice conventions;
    QString savedName;  // the saved query's name when the query is one
};

// The conventions of a search, in a box "排盘": each member's own, or one set
// for all.
class ConventionBox : public QGroupBox {
    Q_OBJECT
public:
    explicit ConventionBox(QWidget *parent = nullptr);
    ConventionChoice choice() const;

    QCheckBox *chkOwn = nullptr;
    QComboBox *cbZiHour = nullptr, *cbLeapMonth = nullptr, *cbSchool = nullptr, *cbSolar = nullptr;
};

class ChartSearchDialog : public QDialog {
    Q_OBJECT
public:
    ChartSearchDialog(Dialogs &dialogs, const QList<SavedQuery> &saved, const QStringList &scopes,
                      const chartsearch::QueryVocabulary &vocabulary, QWidget *parent = nullptr);

    SearchChoice choice() const;
    // The saved queries as the user left them.
    const QList<SavedQuery> &saved() const { return m_saved; }
    void setQuery(const QString &text);

    QLineEdit *edtQuery = nullptr;
    QLabel *lblMessage = nullptr;
    QComboBox *cbSaved = nullptr;
    QPushButton *btnSave = nullptr, *btnDelete = nullptr, *btnFind = nullptr;
    QComboBox *cbScope = nullptr;
    ConventionBox *conventions = nullptr;

private:
    // Reads the query; tells what is wrong and, with select, selects its
    // place.
    bool check(bool select = true);
    void fillSaved();
    void saveQuery();
    void deleteQuery();

    Dialogs &m_dialogs;
    QList<SavedQuery> m_saved;
    chartsearch::QueryVocabulary m_vocabulary;
};

// The help under a query box: the forms of condition, one a line.
QString QueryHelpText();
// The red line that tells what is wrong with a query.
QLabel *QueryMessageLabel(QWidget *parent);
// The query of edit; when it cannot be read, nothing, with what is wrong
// told in message after prefix and, with select, its place selected.
std::optional<chartsearch::ChartQuery> ReadQueryOf(QLineEdit *edit, QLabel *message,
                                                   const chartsearch::QueryVocabulary &vocabulary,
                                                   bool select, const QString &prefix = {});
