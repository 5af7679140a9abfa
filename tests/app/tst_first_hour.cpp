// What a new user reaches for in the first hour, in the real main window: a
// member's chart opened from the list by a double click or Enter, and the
// File and Help menus' 导入…/导出…, 退出, 最近打开的文件 (kept between runs)
// and 关于.

#include "AppHarness.h"
#include "InfoPageFrm.h"
#include "LifeEvents.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace {

// The entries of 最近打开的文件, as the menu shows them.
QStringList recentEntries(TfrmMain &w)
{
    QStringList out;
    for (QAction *a : w.miRecent->actions())
        out << a->text();
    return out;
}

QString entry(int n, const QString &file)
{
    return QStringLiteral("&%1 %2").arg(n).arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
}

QMenu *fileMenu(TfrmMain &w) { return w.menuBar()->findChild<QMenu *>(QStringLiteral("miFile")); }

}  // namespace

class TestFirstHour : public QObject {
    Q_OBJECT

    // Groups of the default file: 2 亲戚 holds 李四 and 张三 (pinyin order),
    // 3 朋友 holds 王五.
    struct Fixture {
        Harness h;
        int zhang = 0, li = 0, wang = 0;
        Fixture()
        {
            h.start();
            std::tie(zhang, li, wang, std::ignore) = h.addFourMembers();
            h.window->ShowSearch = false;
            h.window->tsMing->ShowTutorial = false;
            h.dialogs.clear();
        }
        TfrmMain &w() { return *h.window; }
        QPoint rowCentre(int row)
        {
            MemberGrid &list = *w().DBGridEh1;
            return list.visualRect(list.model()->index(row, 1)).center();
        }
    };

private slots:
    void initTestCase() { UseTestLocations(); }
    void init() { ClearSettings(); }

    void aMemberOfTheListOpensItsChart_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<int>("row");
        QTest::newRow("double click on 李四") << false << 0;
        QTest::newRow("double click on 张三") << false << 1;
        QTest::newRow("Enter on 李四") << true << 0;
        QTest::newRow("Enter on 张三") << true << 1;
    }
    void aMemberOfTheListOpensItsChart()
    {
        QFETCH(bool, byKey);
        QFETCH(int, row);
        Fixture f;
        f.h.clickNode(2);
        QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsList);
        QCOMPARE(f.h.listNames(), QStringList({QStringLiteral("李四"), QStringLiteral("张三")}));
        MemberGrid &list = *f.w().DBGridEh1;
        const QString name = f.h.listNames().at(row);
        if (byKey) {
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, f.rowCentre(row));
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_Return);
        } else {
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, f.rowCentre(row));
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, f.rowCentre(row));
        }
        QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsMing);
        QCOMPARE(f.w().tsMing->Name, name);
        QVERIFY(f.h.dialogs.calls.isEmpty());
    }

    // A double click on the empty part of the list opens nothing.
    void aDoubleClickBelowTheRowsOpensNothing()
    {
        Fixture f;
        f.h.clickNode(2);
        MemberGrid &list = *f.w().DBGridEh1;
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(40, list.viewport()->height() - 5));
        QCOMPARE(f.w().PageControl1->currentWidget(), f.w().tsList);
    }

    // 退出 (Ctrl+Q) closes the window, after the save question when a member
    // is being edited.
    void exitClosesTheWindow()
    {
        Fixture f;
        QCOMPARE(f.w().actExit->text(), QStringLiteral("退出(&X)"));
        QCOMPARE(f.w().actExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(fileMenu(f.w())->actions().contains(f.w().actExit));
        QCOMPARE(fileMenu(f.w())->actions().last(), f.w().actExit);
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));

        f.h.clickNode(f.zhang);
        f.h.clickPage(1);
        QLineEdit *tel = f.w().InfoPage->edtTel;
        tel->setFocus();
        QTest::keyClicks(tel, QStringLiteral("123"));
        f.h.dialogs.answer(Dialogs::Answer::Cancel);
        QTest::keyClick(tel, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.h.dialogs.texts("question"), QStringList{QStringLiteral("保存您增加或修改的内容吗？")});
        QVERIFY(f.w().isVisible());
        QVERIFY(f.h.records().tblGrid.Editing());

        f.h.dialogs.answer(Dialogs::Answer::Yes);
        QTest::keyClick(tel, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!f.w().isVisible());
        RecordSession file;
        QVERIFY(file.OpenDatabase(f.h.path(QStringLiteral("Sample.kvr")), QString()));
        QCOMPARE(file.tdbMain.ReadRecord(f.zhang).Tel, QStringLiteral("123"));
    }

    // The files opened are listed newest first, kept between runs, and
    // opened again from the menu; a file gone is told and leaves the list.
    void recentFiles()
    {
        Harness h;
        const QString sample = h.path(QStringLiteral("Sample.kvr"));
        const QString other = h.path(QStringLiteral("Other.kvr"));
        const QString third = h.path(QStringLiteral("Third.kvr"));
        QVERIFY(RecordStore::NewDatabase(other));
        QVERIFY(RecordStore::NewDatabase(third));
        TfrmMain &w = h.start();
        QCOMPARE(w.miRecent->title(), QStringLiteral("最近打开的文件(&R)"));
        QVERIFY(fileMenu(w)->actions().contains(w.miRecent->menuAction()));
        QCOMPARE(recentEntries(w), QStringList{entry(1, sample)});
        for (const QString &file : {other, third}) {
            h.dialogs.answerText(file);
            w.FileOpenDB->trigger();
        }
        // Opened again, a file moves to the top rather than being listed twice.
        h.dialogs.answerText(other);
        w.FileOpenDB->trigger();
        QCOMPARE(h.store().FileName(), other);
        QCOMPARE(recentEntries(w), QStringList({entry(1, other), entry(2, third), entry(3, sample)}));
        h.close();

        // The next run opens the last file and lists the same files.
        h.dialogs.clear();
        TfrmMain &again = h.start();
        QCOMPARE(h.store().FileName(), other);
        QCOMPARE(recentEntries(again), QStringList({entry(1, other), entry(2, third), entry(3, sample)}));
        again.miRecent->actions().at(2)->trigger();
        QCOMPARE(h.store().FileName(), sample);
        QCOMPARE(recentEntries(again), QStringList({entry(1, sample), entry(2, other), entry(3, third)}));
        QVERIFY(h.dialogs.calls.isEmpty());

        // Third.kvr is gone: told, and no longer listed; the open file stays.
        QVERIFY(QFile::remove(third));
        again.miRecent->actions().at(2)->trigger();
        QCOMPARE(h.dialogs.texts("message"),
                 QStringList{QStringLiteral("文件“%1”已不存在。").arg(QDir::toNativeSeparators(third))});
        QCOMPARE(h.store().FileName(), sample);
        QCOMPARE(recentEntries(again), QStringList({entry(1, sample), entry(2, other)}));
    }

    // 导出… writes every member with its group and events; 导入… of that
    // file into a new file gives the same members under the same groups
    // (made when missing), and the tree and the list show them.
    void exportAndImportThroughTheMenu_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("CSV") << "members.csv";
        QTest::newRow("JSON lines") << "members.json";
    }
    void exportAndImportThroughTheMenu()
    {
        QFETCH(QString, name);
        Fixture f;
        const RecordId club = f.h.model().addGroup(3, QStringLiteral("书法社"));
        const int chen = f.h.addMember(int(club), QStringLiteral("陈九"));
        LifeEvent event;
        event.member = f.zhang;
        event.date = EventDate::Parse(QStringLiteral("2016-02-29"));
        event.kind = QStringLiteral("婚恋");
        event.subKind = QStringLiteral("结婚");
        f.h.store().AddEvent(event);
        // Every member with its group, as written: the file's own reading.
        auto members = [](RecordStore &store) {
            QStringList out;
            for (const KeyEntry &e : store.Keys().ById())
                if (e.type == TypeMember) {
                    const UsersRecord r = store.ReadRecord(e.id);
                    out << QStringLiteral("%1/%2/%3/%4")
                               .arg(store.Key(r.ParentID)->name, r.Name)
                               .arg(r.Birthday)
                               .arg(r.Privacy);
                }
            out.sort();
            return out;
        };
        const QStringList before = members(f.h.store());
        QCOMPARE(before.size(), 5);

        const QString data = f.h.path(name);
        f.h.dialogs.answerText(data);
        f.w().actExport->trigger();
        QVERIFY(QFileInfo(data).size() > 0);
        QCOMPARE(f.h.dialogs.calls.last().kind, QStringLiteral("save"));

        const QString fresh = f.h.path(QStringLiteral("Fresh.kvr"));
        f.h.dialogs.answerText(fresh);
        f.w().FileNewDB->trigger();
        QCOMPARE(f.h.store().FileName(), fresh);
        QVERIFY(members(f.h.store()).isEmpty());
        f.h.dialogs.clear();
        f.h.dialogs.answerText(data);
        f.w().actImport->trigger();
        QCOMPARE(f.h.dialogs.texts("message"), QStringList{QStringLiteral("导入了 5 位成员、1 件事件。")});
        QCOMPARE(members(f.h.store()), before);
        // The tree shows the group made for 陈九, and the list its member.
        RecordId newClub = 0;
        for (const KeyEntry &e : f.h.store().Keys().ById())
            if (e.type == TypeGroup && e.name == QStringLiteral("书法社"))
                newClub = e.id;
        QVERIFY(newClub > 0);
        f.h.clickNode(int(newClub));
        QCOMPARE(f.h.listNames(), QStringList{QStringLiteral("陈九")});
        RecordId newZhang = 0;
        for (const KeyEntry &e : f.h.store().Keys().ById())
            if (e.type == TypeMember && e.name == QStringLiteral("张三"))
                newZhang = e.id;
        QCOMPARE(int(f.h.store().EventsOf(newZhang).size()), 1);
        Q_UNUSED(chen);
    }

    // A file with a line the check refuses: told, with the line, and
    // nothing is stored.
    void aRefusedImportStoresNothing()
    {
        Fixture f;
        const QString data = f.h.path(QStringLiteral("bad.csv"));
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Name,Birthday,Group\r\n孙七,1980-01-01 10:00,亲戚\r\n,1981-02-02 10:00,亲戚\r\n");
        file.close();
        const int records = int(f.h.store().IdsById().size());
        f.h.dialogs.answerText(data);
        f.w().actImport->trigger();
        const QStringList told = f.h.dialogs.texts("message");
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("有 1 行被拒绝，没有导入任何成员。\n第3行：")),
                 qPrintable(told.first()));
        QCOMPARE(int(f.h.store().IdsById().size()), records);
    }

    // 关于 names the program, its version and what it is.
    void about()
    {
        Fixture f;
        QMenu *help = f.w().menuBar()->findChild<QMenu *>(QStringLiteral("miHelp"));
        QVERIFY(help->actions().contains(f.w().actAbout));
        f.w().actAbout->trigger();
        QCOMPARE(f.h.dialogs.calls.size(), 1);
        QCOMPARE(f.h.dialogs.calls.first().kind, QStringLiteral("notice"));
        QCOMPARE(f.h.dialogs.calls.first().caption, QStringLiteral("关于 Kelo"));
        const QString text = f.h.dialogs.calls.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Kelo 5.3\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("紫微斗数")) && text.contains(QStringLiteral("八字")),
                 qPrintable(text));
    }
};

QTEST_MAIN(TestFirstHour)
#include "tst_first_hour.moc"
