// The search across cases in the main window, on the file worked by hand
// (fixtures::HandWorked): the dialog and its messages, the results in the
// list under the caption 搜索结果 with their count and share, the tree's
// click that leaves them, a search that finds nothing, saved queries run
// again from the menu, the statistics and their CSV, and a long search
// cancelled from its progress window.

#include "AppHarness.h"
#include "BarChart.h"
#include "CaseSearchPanel.h"
#include "ChartSearchDialog.h"
#include "SavedQueries.h"
#include "SearchFixtures.h"
#include "SearchStatsDialog.h"

#include <sqlite3.h>

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

class SearchWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;

    // The hand-worked members' IDs follow the eight default records.
    static RecordId member(int n) { return 8 + n; }

    struct Fixture {
        Harness h;
        explicit Fixture(const QString &file) { h.start({file}); }
        CaseSearchPanel &search() { return *h.window->caseSearch; }
        QStringList listed()
        {
            QStringList names = h.listNames();
            names.sort();
            return names;
        }
        // Runs 按命盘查找… with the dialog given text and 查找 pressed.
        void find(const QString &text, int scope = 0)
        {
            h.answerModal = [text, scope](QDialog &d) {
                auto *dialog = qobject_cast<ChartSearchDialog *>(&d);
                QVERIFY(dialog);
                dialog->edtQuery->setText(text);
                dialog->cbScope->setCurrentIndex(scope);
                dialog->btnFind->click();
            };
            h.window->caseSearch->actChartSearch->trigger();
        }
    };

private slots:
    void initTestCase()
    {
        UseTestLocations();
        m_file = m_dir.filePath(QStringLiteral("small.kvr"));
        QVERIFY(RecordStore::NewDatabase(m_file));
        RecordSession records;
        QVERIFY(records.OpenDatabase(m_file, QString()));
        fixtures::AddHandWorkedMembers(records.tdbMain);
    }
    void init() { ClearSettings(); }

    // 命宫=寅 finds members 1, 2, 3 and 8 of the ten with a chart; the
    // list shows them under the caption with the count and share, and the
    // unknown hour is told apart.
    void resultsInTheList()
    {
        Fixture f(m_file);
        f.find(QStringLiteral("命宫=寅"));
        QCOMPARE(f.listed(), (QStringList{"成员1", "成员2", "成员3", "成员8"}));
        QVERIFY(f.search().showingResults());
        QVERIFY(!f.search().pnlResult->isHidden());
        QCOMPARE(
            f.search().resultText(),
            QStringLiteral(
                "搜索结果：命宫=寅　　范围：全部成员　　4 / 10，40.0 %；时辰不详、无法判定的 1 人未列入"));
        QCOMPARE(f.h.window->PageControl1->currentWidget(), f.h.window->tsList);
        QVERIFY(f.h.tree().selectionModel()->selectedIndexes().isEmpty());
        // A click in the tree goes back to its group's members.
        f.h.clickNode(1);
        QVERIFY(!f.search().showingResults());
        QVERIFY(f.search().pnlResult->isHidden());
        QCOMPARE(f.h.listNames().size(), 11);
        // 清除 does as much.
        f.find(QStringLiteral("事件=离婚 且 非 命宫=寅"));
        QCOMPARE(f.listed(), (QStringList{"成员4", "成员6"}));
        f.search().pnlResult->findChild<QToolButton *>(QStringLiteral("btnResultClear"))->click();
        QVERIFY(f.search().pnlResult->isHidden());
        QCOMPARE(f.h.listNames().size(), 11);
        QCOMPARE(f.h.dialogs.unanswered, 0);
    }

    // A member of the results opens its chart by a double click or by Enter,
    // and the list still holds the results after.
    void aResultOpensItsChart()
    {
        Fixture f(m_file);
        TfrmMain &w = *f.h.window;
        w.tsMing->ShowTutorial = false;
        f.find(QStringLiteral("命宫=寅"));
        const QStringList shown = f.h.listNames();
        QCOMPARE(shown.size(), 4);
        MemberGrid &list = *w.DBGridEh1;
        const QPoint first = list.visualRect(list.model()->index(0, 1)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(w.PageControl1->currentWidget(), w.tsMing);
        QCOMPARE(w.tsMing->Name, shown.at(0));

        f.h.clickPage(0);
        QVERIFY(f.search().showingResults());
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(w.PageControl1->currentWidget(), w.tsMing);
        QCOMPARE(w.tsMing->Name, shown.at(1));
        QCOMPARE(f.h.listNames(), shown);
        QCOMPARE(f.h.dialogs.unanswered, 0);
    }

    // The charts of a search result go out as the list shows them: the
    // text file holds the four members found and no other.
    void theChartsOfAResult()
    {
        Fixture f(m_file);
        f.find(QStringLiteral("命宫=寅"));
        const QString text = m_dir.filePath(QStringLiteral("result.txt"));
        f.h.dialogs.answerText(text);
        f.h.window->actGroupText->trigger();
        QCOMPARE(f.h.dialogs.calls.last().preset, QStringLiteral("搜索结果"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QStringList names;
        for (int n = 1; n <= 11; ++n)
            if (written.contains(QStringLiteral("姓名：成员%1　").arg(n)))
                names << QStringLiteral("成员%1").arg(n);
        QCOMPARE(names, (QStringList{"成员1", "成员2", "成员3", "成员8"}));
    }

    // A malformed query keeps the dialog open with its message and the
    // place selected; a query that finds nobody says so and leaves the list.
    void malformedAndEmpty()
    {
        Fixture f(m_file);
        QString message, selected;
        int result = -1;
        f.h.answerModal = [&](QDialog &d) {
            auto *dialog = qobject_cast<ChartSearchDialog *>(&d);
            dialog->edtQuery->setText(QStringLiteral("化忌@夫妻 且 化忌@夫妇"));
            dialog->btnFind->click();
            message = dialog->lblMessage->text();
            selected = dialog->edtQuery->selectedText();
            result = dialog->result();
        };
        f.search().actChartSearch->trigger();
        QCOMPARE(message,
                 QStringLiteral(
                     "第 12 个字符：不认识的宫名“夫妇”（宫名如 命宫 夫妻 财帛，地支如 子 午，或 身宫）"));
        QCOMPARE(selected, QStringLiteral("夫"));
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!f.search().showingResults());

        // An emoji at the place is selected whole, and counted as one.
        f.h.answerModal = [&](QDialog &d) {
            auto *dialog = qobject_cast<ChartSearchDialog *>(&d);
            dialog->edtQuery->setText(QStringLiteral("命宫=寅 且 😀"));
            dialog->btnFind->click();
            message = dialog->lblMessage->text();
            selected = dialog->edtQuery->selectedText();
        };
        f.search().actChartSearch->trigger();
        QVERIFY2(message.startsWith(QStringLiteral("第 8 个字符：")), qPrintable(message));
        QCOMPARE(selected, QStringLiteral("😀"));

        const QStringList before = f.listed();
        f.find(QStringLiteral("年干=甲"));
        QCOMPARE(f.h.dialogs.texts("message"),
                 QStringList{QStringLiteral("没有找到符合“年干=甲”的成员（查找了 10 人）。")});
        QCOMPARE(f.listed(), before);
        // Nobody found, one member undecided: the list is offered; 否
        // leaves the list as it was.
        f.h.dialogs.answerConfirm(false);
        f.find(QStringLiteral("命宫=午"));
        QCOMPARE(f.h.dialogs.texts("confirm"),
                 QStringList{QStringLiteral(
                     "没有找到符合“命宫=午”的成员（查找了 10 人；时辰不详、无法判定的 1 人未列入）。\n"
                     "列出无法判定的成员吗？")});
        QCOMPARE(f.listed(), before);
        QVERIFY(!f.search().showingResults());
        // The dialog comes back with the query, to be refined.
        QString offered;
        f.h.answerModal = [&](QDialog &d) {
            offered = qobject_cast<ChartSearchDialog *>(&d)->edtQuery->text();
        };
        f.search().actChartSearch->trigger();
        QCOMPARE(offered, QStringLiteral("命宫=午"));
        // 是 lists the member undecided: 命宫 on 午 at 亥 only.
        f.h.dialogs.answerConfirm(true);
        f.find(QStringLiteral("命宫=午"));
        QCOMPARE(f.listed(), QStringList{"成员10"});
        QCOMPARE(f.search().lblHours->text(), QStringLiteral("成员10：在 亥 时成立"));
        QVERIFY(f.search().btnUndetermined->isHidden());
    }

    // A query saved under a name is kept in the settings and run again from
    // the menu 查找 › 已存的查询.
    void savedQueryRunAgain()
    {
        {
            Fixture f(m_file);
            f.h.dialogs.answerText(QStringLiteral("寅宫离婚"));
            f.h.answerModal = [](QDialog &d) {
                auto *dialog = qobject_cast<ChartSearchDialog *>(&d);
                dialog->edtQuery->setText(QStringLiteral("命宫=寅 且 事件=离婚"));
                dialog->btnSave->click();
            };
            f.search().actChartSearch->trigger();
            QVERIFY(!f.search().showingResults());
        }
        QSettings settings = KeloSettings();
        QCOMPARE(saved_queries::Load(settings), (QList<SavedQuery>{{"寅宫离婚", "命宫=寅 且 事件=离婚"}}));
        Fixture f(m_file);
        emit f.search().miSavedQueries->aboutToShow();
        const QList<QAction *> actions = f.search().miSavedQueries->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions[0]->text(), QStringLiteral("寅宫离婚：命宫=寅 且 事件=离婚"));
        actions[0]->trigger();
        QCOMPARE(f.listed(), (QStringList{"成员1", "成员3"}));
        QCOMPARE(f.search().resultText(),
                 QStringLiteral("搜索结果：已存的查询“寅宫离婚”（命宫=寅 且 事件=离婚）　　范围：全部成员　　"
                                "2 / 10，20.0 %；时辰不详、无法判定的 1 人未列入"));
        // Chosen in the dialog's list and run from there, it is named too.
        f.h.answerModal = [](QDialog &d) {
            auto *dialog = qobject_cast<ChartSearchDialog *>(&d);
            dialog->edtQuery->clear();
            dialog->cbSaved->setFocus();
            QTest::keyClick(dialog->cbSaved, Qt::Key_Down);
            QTest::mouseClick(dialog->btnFind, Qt::LeftButton);
        };
        f.search().actChartSearch->trigger();
        QVERIFY2(f.search().resultText().startsWith(QStringLiteral(
                     "搜索结果：已存的查询“寅宫离婚”（命宫=寅 且 事件=离婚）　　范围：全部成员")),
                 qPrintable(f.search().resultText()));
    }

    // The member the query cannot decide is listed on a click of the
    // caption's 列出无法判定的成员, with the 时辰 the query holds in: member
    // 10, born on the 15th of the 4th month, has 命宫 on 寅 at 卯 only (from
    // 寅 forward to 巳 for the month, back by the hour) and on 子 at 巳 only.
    // A second click goes back to the members found.
    void undeterminedListed()
    {
        Fixture f(m_file);
        f.find(QStringLiteral("命宫=寅 或 命宫=子"));
        QToolButton *list = f.search().btnUndetermined;
        QVERIFY(list->isVisible());
        QCOMPARE(list->text(), QStringLiteral("列出无法判定的成员"));
        QTest::mouseClick(list, Qt::LeftButton);
        QCOMPARE(f.listed(), QStringList{"成员10"});
        QCOMPARE(f.search().resultText(),
                 QStringLiteral("无法判定的成员：命宫=寅 或 命宫=子　　范围：全部成员　　"
                                "1 人时辰不详，查询只在部分时辰成立"));
        QVERIFY(f.search().lblHours->isVisible());
        QCOMPARE(f.search().lblHours->text(), QStringLiteral("成员10：在 卯 巳 时成立"));
        QTest::mouseClick(list, Qt::LeftButton);
        QCOMPARE(f.listed(), (QStringList{"成员1", "成员2", "成员3", "成员5", "成员8"}));
        QVERIFY(!f.search().lblHours->isVisible());

        // Another query casts its own: 命宫=寅 alone holds at 卯.
        f.find(QStringLiteral("命宫=寅"));
        QTest::mouseClick(f.search().btnUndetermined, Qt::LeftButton);
        QCOMPARE(f.search().lblHours->text(), QStringLiteral("成员10：在 卯 时成立"));
        // A search that every member answers offers no list.
        f.find(QStringLiteral("事件=离婚"));
        QVERIFY(!f.search().btnUndetermined->isVisible());
        QCOMPARE(f.h.dialogs.unanswered, 0);
    }

    // With a group chosen in the tree, the search starts there: the range
    // offered is the group, and the caption names it.
    void rangeStartsAtTheGroupChosen()
    {
        // Members 1 to 5 in 亲戚 (group 2).
        const QString file = m_dir.filePath(QStringLiteral("grouped.kvr"));
        QFile::remove(file);
        QVERIFY(QFile::copy(m_file, file));
        {
            RecordSession records;
            QVERIFY(records.OpenDatabase(file, QString()));
            for (int n = 1; n <= 5; ++n) {
                UsersRecord m = records.tdbMain.ReadRecord(member(n));
                m.ParentID = 2;
                records.tdbMain.UpdateRecord(m);
            }
        }
        Fixture f(file);
        f.h.clickNode(2);
        int offered = -1;
        f.h.answerModal = [&](QDialog &d) {
            auto *dialog = qobject_cast<ChartSearchDialog *>(&d);
            offered = dialog->cbScope->currentIndex();
            dialog->edtQuery->setText(QStringLiteral("命宫=寅"));
            QTest::mouseClick(dialog->btnFind, Qt::LeftButton);
        };
        f.search().actChartSearch->trigger();
        QCOMPARE(offered, 1);
        QCOMPARE(f.listed(), (QStringList{"成员1", "成员2", "成员3"}));
        QCOMPARE(f.search().resultText(),
                 QStringLiteral("搜索结果：命宫=寅　　范围：“亲戚”组　　3 / 5，60.0 %"));
        // With the root chosen, every member.
        f.h.clickNode(1);
        f.search().actChartSearch->trigger();
        QCOMPARE(offered, 0);
    }

    // The statistics of the whole file: the 2 × 2 table worked by hand, the
    // distribution of 命宫's branch, and the CSV written where the user says.
    void statisticsAndTheirCsv()
    {
        Fixture f(m_file);
        const QString csv = m_dir.filePath(QStringLiteral("stats.csv"));
        f.h.dialogs.answerText(csv);
        QStringList cells;
        QList<qsizetype> branches;
        QString refused;
        f.h.answerModal = [&](QDialog &d) {
            auto *dialog = qobject_cast<SearchStatsDialog *>(&d);
            QVERIFY(dialog);
            dialog->edtA->setText(QStringLiteral("命宫=寅"));
            dialog->edtB->setText(QStringLiteral("事件=离昏"));
            dialog->btnCount->click();
            refused = dialog->lblMessage->text();
            QVERIFY(!dialog->btnExport->isEnabled());
            dialog->edtB->setText(QStringLiteral("事件=离婚"));
            dialog->btnCount->click();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    cells << dialog->tblCross->item(r, c)->text();
            dialog->edtA->setText(QStringLiteral("全部"));
            dialog->btnCount->click();
            dialog->cbDistribution->setCurrentIndex(2);
            for (qsizetype n : dialog->chart->distribution().counts)
                branches << n;
            dialog->btnExport->click();
        };
        f.search().actChartStats->trigger();
        QVERIFY2(refused.startsWith(QStringLiteral("查询 B：第 4 个字符：没有这种事件“离昏”")),
                 qPrintable(refused));
        QCOMPARE(cells,
                 (QStringList{"2", "2", "4", "50.0 %", "2", "3", "5", "40.0 %", "4", "5", "9", "44.4 %"}));
        QCOMPARE(branches, (QList<qsizetype>{1, 3, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A byte order mark first, for spreadsheets to read UTF-8.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        QVERIFY(text.startsWith(QStringLiteral("\"\",\"B：事件=离婚\"")));
        QVERIFY(text.contains(QStringLiteral("\"命宫地支\",\"寅\",\"4\",\"44.4 %\",\"9\"")));
    }

    // A search of many members shows its progress after 200 ms; 取消 stops
    // it, and the list stays as it was.
    void longSearchCancelled()
    {
        const QString big = m_dir.filePath(QStringLiteral("big.kvr"));
        {
            QVERIFY(RecordStore::NewDatabase(big));
            RecordSession records;
            QVERIFY(records.OpenDatabase(big, QString()));
            sqlite3 *db = records.tdbMain.handle();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt *insert = nullptr;
            sqlite3_prepare_v2(
                db, "INSERT INTO Users (ParentID, Type, Name, Birthday, Sex) VALUES (1, 0, '某', ?, 1)", -1,
                &insert, nullptr);
            for (int i = 0; i < 80000; ++i) {
                sqlite3_bind_double(insert, 1, 2000 + i * 0.61);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        Fixture f(big);
        bool shown = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *progress = f.h.window->findChild<QProgressDialog *>(QStringLiteral("dlgSearchProgress"));
            if (progress && progress->isVisible()) {
                shown = true;
                progress->cancel();
            }
        });
        poll.start(10);
        const int before = f.h.records().tblGrid.RecordCount();
        f.find(QStringLiteral("化忌@夫妻 且 命宫>忌>夫妻 或 紫微@命宫"));
        poll.stop();
        QVERIFY(shown);
        QVERIFY(!f.search().showingResults());
        QCOMPARE(f.h.records().tblGrid.RecordCount(), before);
        QCOMPARE(f.h.window->statusBar()->currentMessage(), QStringLiteral("查找已取消。"));
    }
};

QTEST_MAIN(SearchWindow)
#include "tst_search_window.moc"
