#pragma once
// The search across cases in the main window: the menu 查找 with 按命盘查找…,
// 命盘统计… and the saved queries, a tool button, and the results shown in
// the list page as a filtered list under the caption 搜索结果 with the query
// (the saved query's name when one was run), the range searched, the count
// and the share of the members searched ("37 / 412，9.0 %"); the members the
// query cannot decide (an unknown hour) can be listed in their turn, each
// with the 时辰 the query holds in. A search runs
// in steps on the user-interface thread (SearchProgress.h), so the engine is
// called by one caller at a time. Choosing a group in the tree leaves the
// results (TfrmMain::ApplyGridFilter).

#include "ChartQuery.h"
#include "MemberCast.h"
#include "UsersRecord.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class Dialogs;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class TfrmMain;

namespace chartsearch {
class CaseSearch;
struct SearchRequest;
}  // namespace chartsearch

class CaseSearchPanel : public QObject {
    Q_OBJECT
public:
    CaseSearchPanel(TfrmMain &window, Dialogs &dialogs);
    ~CaseSearchPanel() override;

    // 按命盘查找…: the dialog, then the search and its results.
    void find();
    // Runs a query over the members chosen and shows what it found; name:
    // the saved query's, when one was run by its name.
    void findQuery(const QString &query, int scope, const QString &name = {});
    // 命盘统计…
    void stats();
    // The list went back to the tree's filter: the caption goes.
    void resultsLeft();

    bool showingResults() const;
    QString resultText() const;

    QAction *actChartSearch = nullptr;
    QAction *actChartStats = nullptr;
    QMenu *miSearch = nullptr;
    QMenu *miSavedQueries = nullptr;
    QFrame *pnlResult = nullptr;  // the caption 搜索结果 above the list
    QLabel *lblResult = nullptr;
    // 列出无法判定的成员, or back to those found.
    QToolButton *btnUndetermined = nullptr;
    // While the undetermined are listed: the 时辰 of the member chosen.
    QLabel *lblHours = nullptr;

private:
    // Where a search may look: every member, the group chosen in the tree,
    // the last results.
    enum Scope { AllMembers, TreeGroup, LastResults };
    QStringList scopeNames() const;
    // The range as the caption names it.
    QString scopeName(int scope) const;
    bool groupChosen() const;
    std::vector<RecordId> membersOf(int scope) const;
    std::unique_ptr<chartsearch::CaseSearch> run(chartsearch::SearchRequest request, int scope);
    void runAndShow(chartsearch::SearchRequest request, int scope, const QString &query, const QString &name);
    // The list shows ids (in the list's filter) under the caption text.
    void showList(const std::vector<RecordId> &ids, const QString &text);
    void showFound();
    void showUndetermined();
    void showHours();
    void fillSavedMenu();

    TfrmMain &m_window;
    Dialogs &m_dialogs;
    std::vector<RecordId> m_results;  // the members the last search found
    QString m_lastQuery;              // the query asked last, offered again in the dialog
    bool m_shown = false;

    // The last search, to list the members it could not decide.
    struct LastSearch {
        QString query, name, range;
        std::vector<chartsearch::ChartQuery> queries;
        ConventionChoice conventions;
        qsizetype searched = 0;
        std::vector<RecordId> found, undetermined;
    } m_last;
    bool m_listingUndetermined = false;
    QHash<RecordId, uint16_t> m_hours;  // the undetermined members' 时辰, once cast
};
