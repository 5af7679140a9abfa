#pragma once
// 命盘统计: over a group or a search's result, the 2 × 2 table of two queries
// (A by rows, B by columns, each row's share of B) and the distribution of
// the 命宫 main stars, the bureaus or the 命宫 branches over the members A
// holds for, drawn as bars; both saved as one CSV file.

#include "CaseStats.h"
#include "ChartSearchDialog.h"

#include <QDialog>
#include <functional>
#include <memory>

class BarChart;
class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class SearchStatsDialog : public QDialog {
    Q_OBJECT
public:
    // Runs a search over scope (an index of scopes) with its progress;
    // nothing when the user cancelled it.
    using Runner =
        std::function<std::unique_ptr<chartsearch::CaseSearch>(chartsearch::SearchRequest, int scope)>;

    SearchStatsDialog(Dialogs &dialogs, const QStringList &scopes, int scope, const QString &queryA,
                      const chartsearch::QueryVocabulary &vocabulary, Runner runner,
                      QWidget *parent = nullptr);

    // Counts and draws; false when a query cannot be read or the user
    // cancelled the search.
    bool count();
    // The table and the distributions as CSV.
    QString csv() const;

    QLineEdit *edtA = nullptr, *edtB = nullptr;
    QComboBox *cbScope = nullptr;
    ConventionBox *conventions = nullptr;
    QLabel *lblMessage = nullptr, *lblSummary = nullptr;
    QPushButton *btnCount = nullptr, *btnExport = nullptr;
    QTableWidget *tblCross = nullptr;
    QComboBox *cbDistribution = nullptr;
    BarChart *chart = nullptr;

private:
    void showTable();
    void exportCsv();

    Dialogs &m_dialogs;
    chartsearch::QueryVocabulary m_vocabulary;
    Runner m_runner;
    std::unique_ptr<chartsearch::CaseSearch> m_search;
    chartsearch::CrossTable m_table;
    bool m_crossed = false;
    std::vector<chartsearch::Distribution> m_distributions;
};
