// The events page of the real main window: a member's events in date order
// with the layers each falls in, read against what the chart page draws for
// the same date (its overlays and the palaces of its board), and against
// the 流年 of 2015 worked by hand; adding, editing and deleting events with
// the details page's rules (a bad date told and the edit kept, the save
// question when leaving an edit by another member, another page or closing).

#include "AppHarness.h"
#include "BirthInstant.h"
#include "EventsPage.h"
#include "EventsTable.h"
#include "HoroscopeBar.h"
#include "UserInput.h"

#include <sqlite3.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

const QString SaveQuestion = QStringLiteral("保存您增加或修改的事件吗？");

// A slot's text of the chart page's palace block: palace p (1 子 .. 12 亥).
QString SlotText(const ChartPage &page, int p, int slot)
{
    return GbkCellText(page.PalaceBlock + STAR_PALACE_RECORD_SIZE * (p - 1) + STAR_SLOT_SIZE * slot,
                       STAR_SLOT_TEXT_SIZE);
}

// The natal palace where the board shows a star.
QString PalaceOfStar(const ChartPage &page, const QString &star)
{
    for (int p = 1; p <= STAR_PALACE_COUNT; ++p)
        for (int s = STAR_SLOT_STAR; s < STAR_SLOT_STAR + STAR_STARS_SHOWN; ++s)
            if (SlotText(page, p, s) == star)
                return SlotText(page, p, STAR_SLOT_PALACE_NAME);
    return {};
}

void replaceText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

// The day after day from 1990-01-01, the first event's.
QString DayOfEvent(int place) { return QDate(1990, 1, 1).addDays(place).toString(Qt::ISODate); }

// A file an older program could have written: members with the counts of
// events given, one a day from 1990-01-01, the note of each its place from
// 1, written by SQL past the program. The members' IDs, in order.
std::vector<RecordId> FileWithEvents(const QString &file, const std::vector<int> &counts)
{
    std::vector<RecordId> ids;
    if (!RecordStore::NewDatabase(file))
        return ids;
    RecordStore store;
    if (!store.OpenDatabase(file, QString()))
        return ids;
    for (size_t m = 0; m < counts.size(); ++m) {
        UsersRecord r = FreshUsersRecord();
        r.Type = TypeMember;
        r.ParentID = 2;
        r.Name = QStringLiteral("多事%1").arg(m + 1);
        r.Sex = true;
        r.Birthday = KeloDate(QDate(1960, 5, 1)) + 0.5;
        ids.push_back(store.InsertRecord(r));
    }
    store.CloseDatabase();
    QByteArray sql = kvr::CreateEventsSql() + ";" + kvr::CreateEventsIndexSql() + ";";
    for (size_t m = 0; m < counts.size(); ++m)
        sql += "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < "
               + QByteArray::number(counts[m])
               + ") INSERT INTO Events (ID, Date, Kind, Note)"
                 " SELECT "
               + QByteArray::number(ids[m])
               + ", date('1990-01-01', '+' || i || ' days'), '其他', i + 1 FROM n;";
    sqlite3 *db = nullptr;
    const bool written = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
                         && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return written ? ids : std::vector<RecordId>{};
}

}  // namespace

class TestEventsPage : public QObject {
    Q_OBJECT

    struct Fixture {
        Harness h;
        int zhang = 0, li = 0;
        Fixture()
        {
            h.start();
            std::tie(zhang, li, std::ignore, std::ignore) = h.addFourMembers();
            h.window->ShowSearch = false;
            h.dialogs.clear();
        }
        TfrmMain &w() { return *h.window; }
        EventsPage &page() { return *h.window->tsEvents; }
        int eventsTab() { return w().PageControl1->indexOf(w().tsEvents); }
        void showEvents(int id)
        {
            h.clickNode(id);
            h.clickPage(eventsTab());
            QCOMPARE(w().PageControl1->currentWidget(), w().tsEvents);
            QCOMPARE(page().Member(), RecordId(id));
        }
        // A new event typed into the fields and saved with the button.
        void typeEvent(const QString &date, const QString &kind, const QString &subKind,
                       const QString &note = {})
        {
            QTest::mouseClick(page().btnNew, Qt::LeftButton);
            replaceText(page().edtDate, date);
            page().cbKind->setCurrentIndex(page().cbKind->findText(kind));
            page().cbSubKind->setCurrentText(subKind);
            page().memNote->setFocus();
            typeText(page().memNote, note);
            QTest::mouseClick(page().btnSave, Qt::LeftButton);
        }
        QStringList shownEvents()
        {
            QStringList out;
            for (int i = 0; i < page().twEvents->topLevelItemCount(); ++i)
                out << page().twEvents->topLevelItem(i)->text(0);
            return out;
        }
        std::vector<LifeEvent> stored(int id) { return h.store().EventsOf(id); }
        // An event stored directly, as another page of the program would.
        void addEvent(RecordId id, const char *date, const char *kind)
        {
            LifeEvent e;
            e.member = id;
            e.date = EventDate::Parse(QString::fromUtf8(date));
            e.kind = QString::fromUtf8(kind);
            h.store().AddEvent(e);
        }
    };

    // A member cast by its own conventions: true solar time at Kashgar,
    // the 子 hour split at midnight and the 中州派's table.
    static RecordId addCastMember(Harness &h)
    {
        UsersRecord r = FreshUsersRecord();
        r.Type = TypeMember;
        r.ParentID = 3;
        r.Name = QStringLiteral("喀什");
        r.Sex = false;
        r.Birthday = KeloDate(QDate(1978, 11, 23)) + 23.5 / 24;
        r.Facts.TrueSolarTime = true;
        r.Facts.HasPlace = true;
        r.Facts.Longitude = 75.99;
        r.Facts.Latitude = 39.47;
        r.Facts.ZiHour = ZiHourRule::SameDay;
        r.Facts.Transformations = QStringLiteral("zhongzhou");
        const RecordId id = h.store().InsertRecord(r);
        h.window->ApplyTreeFilter();
        h.window->ApplyGridFilter();
        return id;
    }

private slots:
    void initTestCase() { UseTestLocations(); }
    void init() { ClearSettings(); }

    // Each event's layers are those the chart page overlays at the event's
    // date, read from its board: the layer's 干支, its 命宫's branch and the
    // natal palace there, each transformed star and the palace it stands in.
    void layersAreTheChartPagesOverlays()
    {
        Fixture f;
        // 张三 is born 1982-02-18; in the year of birth no decade has begun.
        const std::pair<RecordId, const char *> members[] = {{f.zhang, "1982-06"},
                                                             {addCastMember(f.h), "1978-12"}};
        for (const auto &[id, childhood] : members) {
            for (const char *date : {"2015", "2010-06", "2003-06-12", childhood})
                f.addEvent(id, date, "其他");
            f.showEvents(id);
            QCOMPARE(f.shownEvents().size(), 4);
            for (int i = 0; i < 4; ++i) {
                // Double-clicked, the event opens the chart page at its date.
                QTreeWidgetItem *item = f.page().twEvents->topLevelItem(i);
                const QRect at = f.page().twEvents->visualItemRect(item);
                QTest::mouseClick(f.page().twEvents->viewport(), Qt::LeftButton, {}, at.center());
                QTest::mouseDClick(f.page().twEvents->viewport(), Qt::LeftButton, {}, at.center());
                QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsMing);
                const ChartPage &chart = *f.w().tsMing;
                const EventReading &reading = f.page().Readings()[i];
                const LifeEvent &event = f.page().Events()[i];
                QVERIFY(reading.problem.isEmpty());
                // The chart page shows the layers down to the date's precision.
                const std::vector<OverlayKind> shown = chart.barHoroscope->ChosenLayers();
                QCOMPARE(shown.back(), reading.finest);
                QVERIFY(std::find(shown.begin(), shown.end(), OverlayKind::Minor) != shown.end());
                QCOMPARE(KeloToDate(chart.barHoroscope->ChosenDate()).year(),
                         KeloToDate(reading.date).year());
                int compared = 0;
                for (const OverlayLayer &o : chart.KeloDraw.Overlays) {
                    if (o.kind == OverlayKind::Day)
                        continue;
                    const auto l = std::find_if(reading.layers.begin(), reading.layers.end(),
                                                [&](const LayerReading &r) { return r.kind == o.kind; });
                    QCOMPARE(l != reading.layers.end(), bool(o.layer.present));
                    if (!o.layer.present)
                        continue;
                    const QString where = event.date.text() + u' ' + l->name;
                    QCOMPARE(l->lifeBranch, ItemNameText(o.layer.lifePalace + 10));
                    QCOMPARE(l->lifePalace, SlotText(chart, o.layer.lifePalace, STAR_SLOT_PALACE_NAME));
                    QCOMPARE(l->stemBranch, (o.layer.stem ? ItemNameText(o.layer.stem) : QString())
                                                + ItemNameText(o.layer.branch));
                    for (int t = 0; t < 4; ++t) {
                        const QString star = o.layer.stem ? ItemNameText(o.layer.transformed[t]) : QString();
                        QVERIFY2(l->stars[t] == star, qPrintable(where));
                        QVERIFY2(l->starPalaces[t]
                                     == (star.isEmpty() ? QString() : PalaceOfStar(chart, star)),
                                 qPrintable(where));
                    }
                    ++compared;
                }
                QCOMPARE(compared, int(reading.layers.size()));
                f.h.clickPage(f.eventsTab());
            }
            // The year of birth has no decade; the year of 2015 is 乙未, its
            // 命宫 on 未, and 乙 gives 天机 禄, 天梁 权, 紫微 科, 太阴 忌.
            const auto &readings = f.page().Readings();
            QCOMPARE(readings[0].layers.front().kind, OverlayKind::Minor);
            QCOMPARE(readings[1].layers.front().kind, OverlayKind::Decade);
            const LayerReading &year = readings[3].layers[2];
            QCOMPARE(year.name, QStringLiteral("流年"));
            QCOMPARE(year.stemBranch, QStringLiteral("乙未"));
            QCOMPARE(year.lifeBranch, QStringLiteral("未"));
            QCOMPARE(QStringList(year.stars.begin(), year.stars.end()),
                     (QStringList{"天机", "天梁", "紫微", "太阴"}));
        }
    }

    // An event before the birth has no layers, and says so.
    void eventBeforeTheBirthSaysSo()
    {
        Fixture f;
        f.addEvent(f.zhang, "1950", "家庭");
        f.showEvents(f.zhang);
        QCOMPARE(f.page().Readings().front().problem, QStringLiteral("在出生之前"));
        QCOMPARE(f.page().twEvents->topLevelItem(0)->child(0)->text(0).trimmed(),
                 QStringLiteral("在出生之前"));
        // The line runs across the columns, so it is read whole.
        const QModelIndex line =
            f.page().twEvents->model()->index(0, 0, f.page().twEvents->model()->index(0, 0));
        QVERIFY(f.page().twEvents->isFirstColumnSpanned(line.row(), line.parent()));
        f.page().SelectEvent(0);
        f.page().ShowCurrentOnChart();
        QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsEvents);
        QCOMPARE(f.h.dialogs.texts("message"), QStringList{"这个事件在出生之前，命盘上没有它的大限、流年。"});
    }

    // Typed as a user types: a bad date is told and the edit stays; the
    // events are listed by date; an edit and a delete touch one event.
    void addEditAndDelete()
    {
        Fixture f;
        f.showEvents(f.zhang);
        f.typeEvent(QStringLiteral("2015-02-29"), QStringLiteral("婚恋"), QStringLiteral("离婚"),
                    QStringLiteral("协议离婚"));
        // The error box ends the message as it ends every message.
        QCOMPARE(f.h.dialogs.texts("error"), QStringList{"2015 年 2 月没有 29 日."});
        QVERIFY(f.page().Editing());
        QCOMPARE(f.page().edtDate->text(), QStringLiteral("2015-02-29"));
        QVERIFY(f.stored(f.zhang).empty());
        replaceText(f.page().edtDate, QStringLiteral("2015"));
        QTest::mouseClick(f.page().btnSave, Qt::LeftButton);
        QVERIFY(!f.page().Editing());
        f.typeEvent(QStringLiteral("2003-06-12"), QStringLiteral("健康"), QStringLiteral("心脏搭桥"));
        f.typeEvent(QStringLiteral("2010-06"), QStringLiteral("事业"), QString());
        QCOMPARE(f.shownEvents(), (QStringList{"2003-06-12　心脏搭桥（健康）", "2010-06　事业",
                                               "2015　离婚（婚恋）　协议离婚"}));
        QCOMPARE(f.stored(f.zhang).size(), size_t(3));

        // The sub-kinds offered are the kind's own.
        f.page().SelectEvent(1);
        QCOMPARE(f.page().cbSubKind->count(), 7);
        QCOMPARE(f.page().cbSubKind->itemText(1), QStringLiteral("升职"));
        f.page().cbSubKind->setCurrentText(QStringLiteral("升职"));
        QTest::mouseClick(f.page().btnSave, Qt::LeftButton);
        QCOMPARE(f.stored(f.zhang)[1].subKind, QStringLiteral("升职"));
        QCOMPARE(f.stored(f.zhang)[1].eventId, f.page().Events()[1].eventId);

        f.h.dialogs.answerConfirm(true);
        QTest::mouseClick(f.page().btnDelete, Qt::LeftButton);
        QCOMPARE(f.h.dialogs.texts("confirm"), QStringList{"删除事件“2010-06 升职”吗？"});
        QCOMPARE(f.shownEvents(),
                 (QStringList{"2003-06-12　心脏搭桥（健康）", "2015　离婚（婚恋）　协议离婚"}));
        QCOMPARE(f.stored(f.zhang).size(), size_t(2));
        QVERIFY(f.stored(f.li).empty());
    }

    // Leaving an edit, by another member in the tree, another page or
    // closing the window, asks the save question: Yes saves, No drops the
    // edit, Cancel stays on it.
    void leavingAnEditAsks_data()
    {
        QTest::addColumn<int>("how");  // 0 another member, 1 another page, 2 closing
        QTest::addColumn<Dialogs::Answer>("answer");
        const char *ways[] = {"member", "page", "close"};
        for (int how = 0; how < 3; ++how)
            for (const auto &[name, answer] :
                 {std::pair{"yes", Dialogs::Answer::Yes}, std::pair{"no", Dialogs::Answer::No},
                  std::pair{"cancel", Dialogs::Answer::Cancel}})
                QTest::addRow("%s, %s", ways[how], name) << how << answer;
    }
    void leavingAnEditAsks()
    {
        QFETCH(int, how);
        QFETCH(Dialogs::Answer, answer);
        Fixture f;
        f.showEvents(f.zhang);
        f.typeEvent(QStringLiteral("2015"), QStringLiteral("婚恋"), QStringLiteral("离婚"));
        f.page().SelectEvent(0);
        replaceText(f.page().edtDate, QStringLiteral("2016-03"));
        QVERIFY(f.page().Editing());
        const QString fileName = f.h.store().FileName();
        f.h.dialogs.clear();
        f.h.dialogs.answer(answer);
        if (how == 0)
            f.h.clickNode(f.li);
        else if (how == 1)
            f.h.clickPage(1);
        else
            f.w().close();
        QCOMPARE(f.h.dialogs.texts("question"), QStringList{SaveQuestion});
        // Read from the file itself: a window closed has closed its store.
        RecordStore file;
        QVERIFY(file.OpenDatabase(fileName, QString(), RecordStore::OpenMode::ReadOnly));
        const QString stored = file.EventsOf(f.zhang).front().date.text();
        QCOMPARE(stored, answer == Dialogs::Answer::Yes ? QStringLiteral("2016-03") : QStringLiteral("2015"));
        if (answer == Dialogs::Answer::Cancel) {
            QVERIFY(f.w().isVisible());
            QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsEvents);
            QCOMPARE(f.page().Member(), RecordId(f.zhang));
            QVERIFY(f.page().Editing());
            QCOMPARE(f.page().edtDate->text(), QStringLiteral("2016-03"));
        } else {
            QVERIFY(!f.page().Editing());
            if (how == 0)
                QCOMPARE(f.h.records().tblGrid.CurrentID(), RecordId(f.li));
            if (how == 1)
                QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsInfo);
        }
    }

    // A member with more events than a member may have, from a file an
    // older program wrote, is listed a page at a time: the page opens on
    // the first, and goes from page to page as the user clicks and types;
    // an event on any page is chosen and read. "新增事件" is refused to it,
    // and to a member with the most events, which an event typed brought
    // to that.
    void aLongListIsShownInPages()
    {
        const int many = MemberEventsMax + 250, nearly = MemberEventsMax - 1;
        Harness h;
        const QString file = h.path(QStringLiteral("many.kvr"));
        const std::vector<RecordId> ids = FileWithEvents(file, {many, nearly});
        QCOMPARE(ids.size(), size_t(2));
        TfrmMain &w = h.start({file});
        w.ShowSearch = false;
        EventsPage &page = *w.tsEvents;
        const auto shown = [&] {
            QStringList dates;
            for (int i = 0; i < page.twEvents->topLevelItemCount(); ++i)
                dates << page.twEvents->topLevelItem(i)->text(0).section(u'　', 0, 0);
            return dates;
        };
        const auto days = [](int first, int count) {
            QStringList dates;
            for (int i = first; i < first + count; ++i)
                dates << DayOfEvent(i);
            return dates;
        };
        h.clickNode(int(ids[0]));
        h.clickPage(w.PageControl1->indexOf(w.tsEvents));
        QCOMPARE(page.Member(), ids[0]);
        QCOMPARE(page.lblMember->text(), QStringLiteral("多事1 的事件（%1 件）").arg(many));
        QVERIFY(page.pnlPages->isVisible());
        QCOMPARE(shown(), days(0, EventsPage::PageEvents));
        QVERIFY(!page.btnPrevious->isEnabled());

        QTest::mouseClick(page.btnNext, Qt::LeftButton);
        QCOMPARE(shown(), days(EventsPage::PageEvents, EventsPage::PageEvents));
        QVERIFY(page.btnPrevious->isEnabled());
        // The last page, typed: what is left over.
        const int pages = (many + EventsPage::PageEvents - 1) / EventsPage::PageEvents;
        const int first = (pages - 1) * EventsPage::PageEvents;
        page.sePage->setFocus();
        page.sePage->selectAll();
        QTest::keyClicks(page.sePage, QString::number(pages));
        QTest::keyClick(page.sePage, Qt::Key_Return);
        QCOMPARE(shown(), days(first, many - first));
        QVERIFY(!page.btnNext->isEnabled());
        // An event of the page, clicked, has its fields and layers shown.
        QTreeWidgetItem *item = page.twEvents->topLevelItem(10);
        page.twEvents->scrollToItem(item);
        QTest::mouseClick(page.twEvents->viewport(), Qt::LeftButton, {},
                          page.twEvents->visualItemRect(item).center());
        QCOMPARE(page.CurrentEvent(), 10);
        QCOMPARE(page.edtDate->text(), DayOfEvent(first + 10));
        QCOMPARE(page.memNote->toPlainText(), QString::number(first + 11));
        QCOMPARE(page.Readings()[10].layers.front().name, QStringLiteral("大限"));

        const QString refused = QStringLiteral("“%1”已有 %2 个事件，一位成员最多记 %3 个事件，不能再添加.");
        h.dialogs.clear();
        QTest::mouseClick(page.btnNew, Qt::LeftButton);
        QCOMPARE(h.dialogs.texts("error"), QStringList{refused.arg("多事1").arg(many).arg(MemberEventsMax)});
        QCOMPARE(page.edtDate->text(), DayOfEvent(first + 10));
        QCOMPARE(h.store().EventCountOf(ids[0]), qint64(many));

        // One event short of the most: one more is typed and saved, and is
        // shown on its page, the last; then no more is taken.
        h.clickNode(int(ids[1]));
        QCOMPARE(page.Member(), ids[1]);
        QCOMPARE(shown(), days(0, EventsPage::PageEvents));
        h.dialogs.clear();
        QTest::mouseClick(page.btnNew, Qt::LeftButton);
        replaceText(page.edtDate, QStringLiteral("2030-06"));
        QTest::mouseClick(page.btnSave, Qt::LeftButton);
        QCOMPARE(h.dialogs.texts("error"), QStringList());
        QCOMPARE(h.store().EventCountOf(ids[1]), qint64(MemberEventsMax));
        const int last = (MemberEventsMax - 1) / EventsPage::PageEvents * EventsPage::PageEvents;
        QCOMPARE(shown(), days(last, nearly - last) << QStringLiteral("2030-06"));
        QCOMPARE(page.CurrentEvent(), nearly - last);
        QTest::mouseClick(page.btnNew, Qt::LeftButton);
        QCOMPARE(h.dialogs.texts("error"),
                 QStringList{refused.arg("多事2").arg(MemberEventsMax).arg(MemberEventsMax)});
        QCOMPARE(h.store().EventCountOf(ids[1]), qint64(MemberEventsMax));
    }

    // Tab in 备注 goes on to the next control (Shift+Tab back) and types
    // no tab into the note.
    void tabLeavesTheNote()
    {
        Fixture f;
        f.showEvents(f.zhang);
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        QTest::mouseClick(f.page().btnNew, Qt::LeftButton);
        f.page().memNote->setFocus();
        typeText(f.page().memNote, QStringLiteral("见面"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!f.page().memNote->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(f.page().memNote->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!f.page().memNote->hasFocus());
        QCOMPARE(f.page().memNote->toPlainText(), QStringLiteral("见面"));
    }

    // A file another window writes, opened read-only: the events are listed
    // and no edit is taken.
    void readOnlyFileTakesNoEdit()
    {
        Fixture writer;
        writer.addEvent(writer.zhang, "2015", "其他");
        Harness reader;
        reader.dialogs.answer(Dialogs::Answer::Yes);
        TfrmMain &w = reader.start({writer.h.store().FileName()});
        QVERIFY(reader.store().IsReadOnly());
        reader.clickNode(writer.zhang);
        reader.clickPage(w.PageControl1->indexOf(w.tsEvents));
        EventsPage &page = *w.tsEvents;
        QCOMPARE(page.twEvents->topLevelItem(0)->text(0), QStringLiteral("2015　其他"));
        QVERIFY(!page.btnNew->isEnabled());
        QVERIFY(!page.edtDate->isEnabled());
        QVERIFY(!page.btnDelete->isEnabled());
        page.SelectEvent(0);
        QVERIFY(!page.btnDelete->isEnabled());
        QVERIFY(page.btnChart->isEnabled());
    }
};

QTEST_MAIN(TestEventsPage)
#include "tst_events_page.moc"
