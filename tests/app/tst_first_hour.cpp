// What a new user reaches for in the first hour, in the real main window: a
// member's chart opened from the list by a double click or Enter, and the
// File and Help menus' 退出, 最近打开的文件 (kept between runs) and 关于.

#include "AppHarness.h"
#include "InfoPageFrm.h"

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
