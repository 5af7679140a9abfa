// A member being edited in the real main window is never saved or dropped
// behind the user's back: closing the window, typing in the search box and
// opening or making another file ask the save question first, the privacy
// switch keeps showing what the filters do when the edited member is
// refused, and saving a member as private while private members are hidden
// leaves the tree and the details page on its group and the next member of
// the list.

#include "AppHarness.h"
#include "BirthEntry.h"
#include "ErrorPath.h"
#include "EventsPage.h"
#include "InfoPageFrm.h"
#include "TrueSolarGroup.h"
#include "UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString SaveQuestion = QStringLiteral("保存您增加或修改的内容吗？");
const QString EventQuestion = QStringLiteral("保存您增加或修改的事件吗？");

void replaceText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

// The record as the file holds it, read through a store of its own (the
// window may have closed its own).
UsersRecord storedRecord(const QString &file, RecordId id)
{
    RecordSession session;
    if (!session.OpenDatabase(file, QString()))
        return {};
    return session.tdbMain.ReadRecord(id);
}

}  // namespace

Q_DECLARE_METATYPE(Dialogs::Answer)

class TestPendingEdits : public QObject {
    Q_OBJECT

    // Groups of the default file: 2 亲戚, 3 朋友 ...; the list of 亲戚 is
    // 李四, 张三 (in pinyin order), 赵六 being private.
    struct Fixture {
        Harness h;
        int zhang = 0, li = 0, wang = 0, secret = 0;
        Fixture()
        {
            h.start();
            std::tie(zhang, li, wang, secret) = h.addFourMembers();
            h.window->ShowSearch = false;
            h.dialogs.clear();
        }
        TfrmMain &w() { return *h.window; }
        TInfoPage &page() { return *h.window->InfoPage; }
        UsersCursor &grid() { return h.records().tblGrid; }
        // The member's details, as after a click on it in the tree and on
        // the details tab.
        void showDetails(int id)
        {
            h.clickNode(id);
            h.clickPage(1);
            QCOMPARE(w().PageControl1->currentWidget(), w().tsInfo);
        }
        bool treeShows(int id) { return h.model().indexOfId(id).isValid(); }
    };

private slots:
    void initTestCase() { UseTestLocations(); }
    void init() { ClearSettings(); }

    void closingAsksTheSaveQuestion_data()
    {
        QTest::addColumn<bool>("newMember");
        QTest::addColumn<QString>("typedName");  // empty: nothing typed
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("storedName");  // empty: no record of that name
        QTest::addColumn<QString>("error");

        using A = Dialogs::Answer;
        const QString empty = ErrorBoxText(BirthMessages::EmptyName);
        QTest::newRow("Yes stores the change and closes") << false << "张三丰" << A::Yes << true << "张三丰"
                                                          << "";
        QTest::newRow("No drops the change and closes") << false << "张三丰" << A::No << true << "张三"
                                                        << "";
        QTest::newRow("Cancel keeps the window and the edit")
            << false << "张三丰" << A::Cancel << false << "张三"
            << "";
        QTest::newRow("Yes refused by the check keeps the window")
            << false << "" << A::Yes << false << "张三" << empty;
        QTest::newRow("Yes stores a new member") << true << "孙七" << A::Yes << true << "孙七"
                                                 << "";
        QTest::newRow("No drops a new member") << true << "孙七" << A::No << true << ""
                                               << "";
    }

    void closingAsksTheSaveQuestion()
    {
        QFETCH(bool, newMember);
        QFETCH(QString, typedName);
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, closes);
        QFETCH(QString, storedName);
        QFETCH(QString, error);

        Fixture f;
        const QString file = f.h.store().FileName();
        if (newMember) {
            f.h.clickNode(3);
            f.w().actNewMember->trigger();
        } else {
            f.showDetails(f.zhang);
        }
        // An emptied name is refused by the check; a typed one is stored.
        replaceText(f.page().edtName, typedName);
        QVERIFY(f.grid().Editing());
        f.h.dialogs.answer(answer);
        QCOMPARE(f.w().close(), closes);

        QCOMPARE(f.h.dialogs.texts("question"), QStringList{SaveQuestion});
        QCOMPARE(f.h.dialogs.calls.first().caption, QStringLiteral("确定"));
        QCOMPARE(f.h.dialogs.calls.first().preset, QStringLiteral("cancel"));  // Yes, No and Cancel
        QCOMPARE(f.h.dialogs.unanswered, 0);
        QCOMPARE(f.h.dialogs.texts("error"), error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(f.w().isVisible(), !closes);
        if (!closes) {
            // The member is still being edited, as typed.
            QVERIFY(f.grid().Editing());
            QCOMPARE(f.page().edtName->text(), typedName);
            QCOMPARE(f.h.store().ReadRecord(f.zhang).Name, storedName);
            return;
        }
        QVERIFY(!f.h.store().IsOpen());
        if (newMember) {
            RecordSession session;
            QVERIFY(session.OpenDatabase(file, QString()));
            session.ApplyGridFilter();
            QCOMPARE(session.tblGrid.Locate(UsersField::Name, QStringLiteral("孙七")), !storedName.isEmpty());
            QCOMPARE(int(session.tdbMain.IdsById().size()), storedName.isEmpty() ? 12 : 13);
        } else {
            QCOMPARE(storedRecord(file, f.zhang).Name, storedName);
        }
    }

    // A click on a member of another group while one is being edited: the
    // save question, then the member clicked is the one shown, its list its
    // group's, whichever the answer.
    void aClickOnAMemberOfAnotherGroupShowsIt_data()
    {
        QTest::addColumn<bool>("newMember");
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::newRow("是") << false << Dialogs::Answer::Yes;
        QTest::newRow("否") << false << Dialogs::Answer::No;
        QTest::newRow("new member, 是") << true << Dialogs::Answer::Yes;
        QTest::newRow("new member, 否") << true << Dialogs::Answer::No;
        QTest::newRow("to the root, 是") << false << Dialogs::Answer::Yes;
        QTest::newRow("hour and coordinates, 是") << false << Dialogs::Answer::Yes;
    }
    void aClickOnAMemberOfAnotherGroupShowsIt()
    {
        QFETCH(bool, newMember);
        QFETCH(Dialogs::Answer, answer);
        Fixture f;
        // 王五 under 朋友, or a member at the root.
        int target = f.wang;
        if (QByteArray(QTest::currentDataTag()).startsWith("to the root")) {
            target = f.h.addMember(1, QStringLiteral("王五"));
            f.w().ApplyTreeFilter();
            f.w().ApplyGridFilter();
        }
        if (newMember) {
            f.h.clickNode(2);
            f.w().actNewMember->trigger();
            replaceText(f.page().edtName, QStringLiteral("新人"));
        } else if (QByteArray(QTest::currentDataTag()).startsWith("hour")) {
            UsersRecord r = f.h.store().ReadRecord(f.zhang);
            r.Facts.TrueSolarTime = r.Facts.HasPlace = true;
            r.Facts.Longitude = 151.21;
            r.Facts.Latitude = -33.87;
            r.Facts.Zone = "Australia/Sydney";
            f.h.store().UpdateRecord(r);
            f.showDetails(f.zhang);
            replaceText(f.page().cbHour->lineEdit(), QStringLiteral("1"));
            replaceText(f.page().edtTel, QStringLiteral("123"));
        } else {
            f.showDetails(f.zhang);
            f.page().edtTel->setFocus();
            QTest::keyClicks(f.page().edtTel, QStringLiteral("123"));
        }
        QVERIFY(f.grid().Editing());
        f.h.dialogs.answer(answer);
        f.h.clickNode(target);
        QCOMPARE(f.h.dialogs.texts("question"), QStringList{SaveQuestion});
        if (!newMember)
            QCOMPARE(f.h.store().ReadRecord(f.zhang).Tel,
                     answer == Dialogs::Answer::Yes ? QStringLiteral("123") : QString());
        QCOMPARE(f.grid().Current().ID, RecordId(target));
        QCOMPARE(f.page().edtName->text(), QStringLiteral("王五"));
        QCOMPARE(RecordId(GroupTreeModel::idOf(f.h.tree().currentIndex())), RecordId(target));
    }

    // With an edit pending on the details or the events page, a click on
    // another member in the tree asks the save question; then the tree, the
    // list, the details and the events show one member: the one clicked
    // after 是 (the edit stored) or 否 (dropped), the one edited after 取消
    // (the edit still pending).
    void treeAndPagesShowOneMemberAfterTheQuestion_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("sameGroup");
        for (const char *page : {"资料", "事件"})
            for (const auto &[name, answer] :
                 {std::pair{"是", Dialogs::Answer::Yes}, std::pair{"否", Dialogs::Answer::No},
                  std::pair{"取消", Dialogs::Answer::Cancel}})
                for (const bool same : {true, false})
                    QTest::addRow("%s, %s, %s", page, name, same ? "same group" : "another group")
                        << QString::fromUtf8(page) << answer << same;
    }
    void treeAndPagesShowOneMemberAfterTheQuestion()
    {
        QFETCH(QString, page);
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, sameGroup);
        Fixture f;
        EventsPage &events = *f.w().tsEvents;
        f.h.clickNode(f.zhang);
        const bool details = page == QStringLiteral("资料");
        if (details) {
            f.h.clickPage(1);
            f.page().edtTel->setFocus();
            QTest::keyClicks(f.page().edtTel, QStringLiteral("123"));
            QVERIFY(f.grid().Editing());
        } else {
            f.h.clickPage(f.w().PageControl1->indexOf(f.w().tsEvents));
            QTest::mouseClick(events.btnNew, Qt::LeftButton);
            QTest::keyClicks(events.edtDate, QStringLiteral("2016-02-29"));
            QVERIFY(events.Editing());
        }
        QWidget *const pageShown = f.w().PageControl1->currentWidget();
        f.h.dialogs.clear();
        f.h.dialogs.answer(answer);
        const int target = sameGroup ? f.li : f.wang;
        f.h.clickNode(target);

        QCOMPARE(f.h.dialogs.texts("question"), QStringList{details ? SaveQuestion : EventQuestion});
        QCOMPARE(f.h.dialogs.unanswered, 0);
        const bool cancelled = answer == Dialogs::Answer::Cancel;
        const RecordId shown = cancelled ? f.zhang : target;
        const QString name = f.h.store().ReadRecord(shown).Name;
        QCOMPARE(f.h.currentTreeId(), shown);
        QCOMPARE(f.h.records().tblTree.CurrentID(), shown);
        QCOMPARE(f.grid().CurrentID(), shown);
        const QModelIndex row = f.w().DBGridEh1->currentIndex();
        QVERIFY(row.isValid());
        QCOMPARE(f.grid().RecordAt(row.row()).ID, shown);
        QCOMPARE(f.page().edtName->text(), name);
        QCOMPARE(f.w().PageControl1->currentWidget(), pageShown);
        if (details) {
            QCOMPARE(f.grid().Editing(), cancelled);
            QCOMPARE(f.h.store().ReadRecord(f.zhang).Tel,
                     answer == Dialogs::Answer::Yes ? QStringLiteral("123") : QString());
        } else {
            QCOMPARE(events.Editing(), cancelled);
            QCOMPARE(int(f.h.store().EventsOf(f.zhang).size()), answer == Dialogs::Answer::Yes ? 1 : 0);
        }
        // The events page reads its member as it is shown.
        if (details && !cancelled)
            f.h.clickPage(f.w().PageControl1->indexOf(f.w().tsEvents));
        if (!details || !cancelled) {
            QCOMPARE(events.Member(), shown);
            QVERIFY2(events.lblMember->text().startsWith(name + QLatin1Char(' ')),
                     qPrintable(events.lblMember->text()));
        }
    }

    // The list moved by the user (a row clicked, the arrow keys, the search
    // box) while the tree shows a member: the tree follows to the member
    // the list and the pages show.
    void treeFollowsTheMemberChosenInTheList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("row clicked") << "click";
        QTest::newRow("arrow key") << "key";
        QTest::newRow("search box") << "search";
    }
    void treeFollowsTheMemberChosenInTheList()
    {
        QFETCH(QString, how);
        Fixture f;
        f.h.clickNode(f.zhang);
        f.h.clickPage(0);
        QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsList);
        QCOMPARE(f.h.listNames(), QStringList({QStringLiteral("李四"), QStringLiteral("张三")}));
        MemberGrid &list = *f.w().DBGridEh1;
        if (how == "click") {
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                              list.visualRect(list.model()->index(0, 1)).center());
        } else if (how == "key") {
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_Up);
        } else {
            f.w().edtSearch->setFocus();
            QTest::keyClicks(f.w().edtSearch, "l");
        }
        QCOMPARE(f.grid().CurrentID(), f.li);
        QCOMPARE(f.h.currentTreeId(), f.li);
        QCOMPARE(f.h.records().tblTree.CurrentID(), f.li);
        f.h.clickPage(1);
        QCOMPARE(f.page().edtName->text(), QStringLiteral("李四"));
        f.h.clickPage(f.w().PageControl1->indexOf(f.w().tsEvents));
        QCOMPARE(f.w().tsEvents->Member(), RecordId(f.li));
        QVERIFY(f.h.dialogs.calls.isEmpty());
    }

    // A tree on a group keeps it when a member is picked in its list.
    void treeOnAGroupKeepsItWhenTheListMoves()
    {
        Fixture f;
        f.h.clickNode(2);
        MemberGrid &list = *f.w().DBGridEh1;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.model()->index(1, 1)).center());
        QCOMPARE(f.grid().CurrentID(), f.zhang);
        QCOMPARE(f.h.currentTreeId(), 2);
    }

    void closingWithoutAnEditAsksNothing()
    {
        Fixture f;
        f.showDetails(f.zhang);
        QVERIFY(!f.grid().Editing());
        QVERIFY(f.w().close());
        QVERIFY(f.h.dialogs.calls.isEmpty());
        QCOMPARE(KeloSettings().value("DBFileName").toString(), f.h.path("Sample.kvr"));
    }

    void openingAnotherFileAsksTheSaveQuestion_data()
    {
        QTest::addColumn<bool>("newFile");
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("switches");
        QTest::addColumn<QString>("storedName");

        using A = Dialogs::Answer;
        QTest::newRow("open, Yes") << false << A::Yes << true << "张三丰";
        QTest::newRow("open, No") << false << A::No << true << "张三";
        QTest::newRow("open, Cancel") << false << A::Cancel << false << "张三";
        QTest::newRow("new, Yes") << true << A::Yes << true << "张三丰";
        QTest::newRow("new, No") << true << A::No << true << "张三";
        QTest::newRow("new, Cancel") << true << A::Cancel << false << "张三";
    }

    // "打开数据库" and "新建数据库" close the file of the member being
    // edited: the save question comes first, once the other file is chosen.
    void openingAnotherFileAsksTheSaveQuestion()
    {
        QFETCH(bool, newFile);
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, switches);
        QFETCH(QString, storedName);

        Fixture f;
        const QString file = f.h.store().FileName();
        const QString other = f.h.path(newFile ? "New.kvr" : "Other.kvr");
        if (!newFile)
            QVERIFY(RecordStore::NewDatabase(other));
        f.showDetails(f.zhang);
        replaceText(f.page().edtName, QStringLiteral("张三丰"));
        f.h.dialogs.answerText(other);
        f.h.dialogs.answer(answer);
        (newFile ? f.w().FileNewDB : f.w().FileOpenDB)->trigger();

        QCOMPARE(f.h.dialogs.texts("question"), QStringList{SaveQuestion});
        QCOMPARE(f.h.dialogs.unanswered, 0);
        QCOMPARE(f.h.store().FileName(), switches ? other : file);
        if (!switches) {
            QVERIFY(f.grid().Editing());
            QCOMPARE(f.page().edtName->text(), QStringLiteral("张三丰"));
            QCOMPARE(f.h.store().ReadRecord(f.zhang).Name, QStringLiteral("张三"));
            return;
        }
        QCOMPARE(storedRecord(file, f.zhang).Name, storedName);
    }

    // A coordinate typed into its box is the member's at once: every way of
    // saving stores it, the focus still in the box, and leaves the member as
    // saved; 否 at the save question drops it as any other change. 张三 is
    // cast by true solar time at 116.30°E 39.90°N.
    void typedCoordinateIsKeptOnEverySavePath_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Dialogs::Answer>("answer");  // when asked
        QTest::addColumn<double>("longitude");        // stored afterwards
        QTest::addColumn<double>("latitude");
        QTest::addColumn<QString>("castAt");  // the place the chart line names after Ctrl+S

        using A = Dialogs::Answer;
        const QString lon = QStringLiteral("edtLongitude"), lat = QStringLiteral("edtLatitude");
        QTest::newRow("Ctrl+S, longitude") << lon << "87.62"
                                           << "Ctrl+S" << A::Yes << 87.62 << 39.9 << "87.62°E 39.90°N";
        QTest::newRow("Ctrl+S, latitude") << lat << "43.8"
                                          << "Ctrl+S" << A::Yes << 116.3 << 43.8 << "116.30°E 43.80°N";
        QTest::newRow("保存") << lon << "87.62"
                              << "save" << A::Yes << 87.62 << 39.9 << "";
        QTest::newRow("privacy switch") << lat << "43.8"
                                        << "privacy" << A::Yes << 116.3 << 43.8 << "";
        QTest::newRow("closing, 是") << lon << "87.62"
                                     << "close" << A::Yes << 87.62 << 39.9 << "";
        QTest::newRow("closing, 否") << lon << "87.62"
                                     << "close" << A::No << 116.3 << 39.9 << "";
        QTest::newRow("another member, 是") << lat << "43.8"
                                            << "tree" << A::Yes << 116.3 << 43.8 << "";
        QTest::newRow("another member, 否") << lat << "43.8"
                                            << "tree" << A::No << 116.3 << 39.9 << "";
        QTest::newRow("list page, 是") << lon << "87.62"
                                       << "page" << A::Yes << 87.62 << 39.9 << "";
    }

    void typedCoordinateIsKeptOnEverySavePath()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, path);
        QFETCH(Dialogs::Answer, answer);
        QFETCH(double, longitude);
        QFETCH(double, latitude);
        QFETCH(QString, castAt);

        Fixture f;
        const QString file = f.h.store().FileName();
        UsersRecord r = f.h.store().ReadRecord(f.zhang);
        r.Facts.TrueSolarTime = r.Facts.HasPlace = true;
        r.Facts.Longitude = 116.3;
        r.Facts.Latitude = 39.9;
        f.h.store().UpdateRecord(r);
        f.showDetails(f.zhang);
        auto *spin = f.page().grpTrueSolar->findChild<QLineEdit *>(box);
        QVERIFY(spin);
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        QCOMPARE(QApplication::focusWidget(), spin);

        const bool asks = path == "close" || path == "tree" || path == "page";
        if (asks)
            f.h.dialogs.answer(answer);
        if (path == "Ctrl+S")
            QTest::keyClick(spin, Qt::Key_S, Qt::ControlModifier);  // where the user's key goes
        else if (path == "save")
            f.w().miSave->trigger();
        else if (path == "privacy")
            f.w().miDisplayPrivacy->trigger();
        else if (path == "close")
            QVERIFY(f.w().close());
        else if (path == "tree")
            f.h.clickNode(f.li);
        else if (path == "page")
            f.h.clickPage(0);

        QCOMPARE(f.h.dialogs.texts("question"), asks ? QStringList{SaveQuestion} : QStringList());
        QCOMPARE(f.h.dialogs.unanswered, 0);
        QVERIFY(f.h.dialogs.texts("error").isEmpty());
        const BirthFacts stored =
            (path == "close" ? storedRecord(file, f.zhang) : f.h.store().ReadRecord(f.zhang)).Facts;
        QCOMPARE(stored.Longitude, longitude);
        QCOMPARE(stored.Latitude, latitude);
        if (path == "close")
            return;
        QVERIFY(!f.grid().Editing());
        // The member clicked is the one shown, whichever the answer.
        if (path == "tree") {
            QCOMPARE(f.grid().Current().ID, RecordId(f.li));
            QCOMPARE(f.page().edtName->text(), f.grid().Current().Name);
        }
        if (!castAt.isEmpty()) {
            // The chart is cast at the place stored.
            QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsMing);
            const QString note = f.w().tsMing->lblCastNote->text();
            QVERIFY2(note.contains(castAt), qPrintable(note));
        }
    }

    void searchAsksBeforeTheListMoves_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("error");

        using A = Dialogs::Answer;
        const QString empty = ErrorBoxText(BirthMessages::EmptyName);
        QTest::newRow("Cancel") << "张三丰" << A::Cancel << false << "张三"
                                << "";
        QTest::newRow("No") << "张三丰" << A::No << true << "张三"
                            << "";
        QTest::newRow("Yes") << "张三丰" << A::Yes << true << "张三丰"
                             << "";
        QTest::newRow("Yes refused by the check") << "" << A::Yes << false << "张三" << empty;
    }

    void searchAsksBeforeTheListMoves()
    {
        QFETCH(QString, typedName);
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, moves);
        QFETCH(QString, storedName);
        QFETCH(QString, error);

        Fixture f;
        f.showDetails(f.zhang);
        replaceText(f.page().edtName, typedName);
        f.h.dialogs.answer(answer);
        // l: the initial of 李四, the first row of the list.
        f.w().edtSearch->setFocus();
        QTest::keyClicks(f.w().edtSearch, "l");

        QCOMPARE(f.h.dialogs.texts("question"), QStringList{SaveQuestion});
        QCOMPARE(f.h.dialogs.calls.first().caption, QStringLiteral("确定"));
        QCOMPARE(f.h.dialogs.unanswered, 0);
        QCOMPARE(f.h.dialogs.texts("error"), error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(f.h.store().ReadRecord(f.zhang).Name, storedName);
        QCOMPARE(f.w().edtSearch->text(), QStringLiteral("l"));
        if (moves) {
            QVERIFY(!f.grid().Editing());
            QCOMPARE(f.grid().CurrentID(), f.li);
            QCOMPARE(f.page().edtName->text(), QStringLiteral("李四"));
        } else {
            // The list and the edit stay where they were.
            QVERIFY(f.grid().Editing());
            QCOMPARE(f.grid().CurrentID(), f.zhang);
            QCOMPARE(f.page().edtName->text(), typedName);
            QCOMPARE(f.w().DBGridEh1->currentIndex().row(), 1);
        }
    }

    void searchWithoutAnEditAsksNothing()
    {
        Fixture f;
        f.showDetails(f.zhang);
        f.w().edtSearch->setFocus();
        QTest::keyClicks(f.w().edtSearch, "l");
        QCOMPARE(f.grid().CurrentID(), f.li);
        QVERIFY(f.h.dialogs.calls.isEmpty());
    }

    // The switch turned on or off while the edited member fails its check:
    // the error is shown, and the switch, the tree and the list stay as they
    // were, the edit with them. Once the name is mended the switch works.
    void privacySwitchRefusedWithTheEdit_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("showing") << false;
        QTest::newRow("hiding") << true;
    }

    void privacySwitchRefusedWithTheEdit()
    {
        QFETCH(bool, shownBefore);
        Fixture f;
        if (shownBefore)
            f.w().miDisplayPrivacy->trigger();
        QCOMPARE(f.w().miDisplayPrivacy->isChecked(), shownBefore);
        f.showDetails(f.zhang);
        const QStringList listed = f.h.listNames();
        QCOMPARE(listed.contains(QStringLiteral("赵六")), shownBefore);
        replaceText(f.page().edtName, QString());
        f.h.dialogs.clear();

        f.w().miDisplayPrivacy->trigger();
        QCOMPARE(f.h.dialogs.texts("error"), QStringList{ErrorBoxText(BirthMessages::EmptyName)});
        QCOMPARE(f.w().miDisplayPrivacy->isChecked(), shownBefore);
        QCOMPARE(f.h.records().DisplayPrivacy(), shownBefore);
        QCOMPARE(f.treeShows(f.secret), shownBefore);
        QCOMPARE(f.h.listNames(), listed);
        QVERIFY(f.grid().Editing());
        QCOMPARE(f.grid().CurrentID(), f.zhang);

        replaceText(f.page().edtName, QStringLiteral("张三丰"));
        f.w().miDisplayPrivacy->trigger();
        QCOMPARE(f.w().miDisplayPrivacy->isChecked(), !shownBefore);
        QCOMPARE(f.treeShows(f.secret), !shownBefore);
        QCOMPARE(f.h.store().ReadRecord(f.zhang).Name, QStringLiteral("张三丰"));
        QCOMPARE(f.h.dialogs.texts("error").size(), 1);
    }

    // 李四 marked private while private members are hidden leaves the list
    // and the tree: the tree goes to 李四's group 亲戚, the list and the
    // details page to 张三, the next member of the list; whether 李四 was
    // picked in the tree or in the list of the group.
    void savingAMemberAsPrivateWhileHidden_data()
    {
        QTest::addColumn<bool>("pickedInTheTree");
        QTest::newRow("picked in the tree") << true;
        QTest::newRow("picked in the list") << false;
    }

    void savingAMemberAsPrivateWhileHidden()
    {
        QFETCH(bool, pickedInTheTree);
        Fixture f;
        if (pickedInTheTree) {
            f.h.clickNode(f.li);
        } else {
            f.h.clickNode(2);
            f.w().DBGridEh1->selectRow(0);
        }
        QCOMPARE(f.grid().CurrentID(), f.li);
        f.h.clickPage(1);
        f.page().cbPrivacy->click();
        f.w().miSave->trigger();

        QVERIFY(f.h.dialogs.calls.isEmpty());
        QVERIFY(f.h.store().ReadRecord(f.li).Privacy);
        QCOMPARE(f.h.currentTreeId(), 2);
        QCOMPARE(f.h.records().tblTree.CurrentID(), 2);
        QVERIFY(!f.treeShows(f.li));
        QCOMPARE(f.h.listNames(), QStringList{QStringLiteral("张三")});
        QCOMPARE(f.grid().CurrentID(), f.zhang);
        QCOMPARE(f.page().edtName->text(), QStringLiteral("张三"));
        QVERIFY(!f.grid().Editing());
    }

    // The same save started by the save question of a click on another node:
    // the rows of the tree move up under the click as 李四 leaves it, and
    // the node clicked is still the one selected, with its list.
    void clickSavesAMemberAsPrivateWhileHidden()
    {
        Fixture f;
        f.h.tree().expandAll();
        f.h.clickNode(f.li);
        f.h.clickPage(1);
        f.page().cbPrivacy->click();
        f.h.dialogs.answer(Dialogs::Answer::Yes);
        f.h.clickNode(3);

        QCOMPARE(f.h.dialogs.texts("question"), QStringList{SaveQuestion});
        QVERIFY(f.h.store().ReadRecord(f.li).Privacy);
        QVERIFY(!f.treeShows(f.li));
        QCOMPARE(f.h.currentTreeId(), 3);
        QCOMPARE(f.h.records().tblTree.CurrentID(), 3);
        QCOMPARE(f.h.listNames(), QStringList{QStringLiteral("王五")});
        QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsList);
    }
};

QTEST_MAIN(TestPendingEdits)
#include "tst_pending_edits.moc"
