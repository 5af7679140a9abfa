// Start-up, settings, closing and the file commands of the main window.

#include "AppHarness.h"

#include "FileAssociation.h"
#include "InfoPageFrm.h"
#include "Settings.h"
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QToolBar>

namespace {

// 5000 bytes of every value in turn: no text and no whole enciphered pages,
// as a records file cut short in a copy.
QByteArray DamagedBytes()
{
    QByteArray bytes(5000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 256);
    return bytes;
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTestLocations(); }
    void init() { ClearSettings(); }

    void firstRunMakesTheSampleWithDefaults()
    {
        Harness h;
        TfrmMain &w = h.start();
        const QString sample = h.path("Sample.kvr");
        QVERIFY(!w.startFailed());
        QVERIFY(QFile::exists(sample));
        QCOMPARE(h.store().FileName(), sample);
        QCOMPARE(int(h.store().IdsById().size()), 8);
        // The root is selected and opened with the seven groups under it.
        QCOMPARE(h.currentTreeId(), 1);
        QVERIFY(h.tree().isExpanded(h.model().indexOfId(1)));
        QCOMPARE(h.shownChildren(1).size(), 7);
        QCOMPARE(h.model().indexOfId(1).data().toString(), QStringLiteral("显示全部"));
        QVERIFY(w.DBTreeView1->isVisible());
        QVERIFY(w.tbMain->isVisible());
        QCOMPARE(w.treeWidth(), 185);
        QVERIFY(!w.miDisplayPrivacy->isChecked());
        QVERIFY(w.ShowSearch);
        QVERIFY(w.tsMing->ShowTutorial);
        QCOMPARE(w.PageControl1->currentWidget(), w.tsList);
        QCOMPARE(w.windowTitle(), QStringLiteral("Kelo 5.3"));
        QCOMPARE(w.size(), QSize(1200, 800));
        QCOMPARE(w.StatusPanel->text(), sample);
        QVERIFY(h.dialogs.calls.isEmpty());
        h.close();
        QSettings s = KeloSettings();
        QCOMPARE(s.value("DBFileName").toString(), sample);
        QCOMPARE(s.value("TreeWidth").toInt(), 185);
        QCOMPARE(s.value("DisplayTree").toInt(), 1);
        QCOMPARE(s.value("DisplayPrivacy").toInt(), 0);
    }

    // The casting choices of new members are kept beside the other values;
    // values out of range keep the system's rule.
    void newMemberChoicesAreKeptInTheSettings()
    {
        {
            Harness h;
            {
                QSettings s = KeloSettings();
                // The values of an earlier run, read in their order.
                for (const char *key : {"DisplayPrivacy", "DisplayTree", "TreeWidth", "DisplayTools",
                                        "ShowSearch", "ShowTutorial"})
                    s.setValue(key, QByteArray(key) == "TreeWidth" ? 185 : 1);
                s.setValue("NewTrueSolarTime", 1);
                s.setValue("NewZiHour", 1);
                s.setValue("NewLeapMonth", 7);
                s.setValue("NewTransformations", "nanpai");  // no school the program knows
            }
            h.start();
            QVERIFY(h.window->NewMemberFacts().Transformations.isEmpty());
            QVERIFY(h.window->NewMemberFacts().TrueSolarTime);
            QCOMPARE(h.window->NewMemberFacts().ZiHour, ZiHourRule::SameDay);
            QCOMPARE(h.window->NewMemberFacts().LeapMonth, LeapMonthRule::Next);
            h.window->actNewMember->trigger();
            QVERIFY(h.records().tblGrid.Current().Facts.TrueSolarTime);
            QCOMPARE(h.records().tblGrid.Current().Facts.ZiHour, ZiHourRule::SameDay);
            h.records().tblGrid.Cancel();
            BirthFacts chosen;
            chosen.LeapMonth = LeapMonthRule::Split;
            chosen.HasPlace = true;  // a place is never a default
            chosen.Longitude = 100;
            chosen.Transformations = QStringLiteral("zhongzhou");
            h.window->SetNewMemberFacts(chosen);
            h.close();
        }
        QSettings s = KeloSettings();
        QCOMPARE(s.value("NewTrueSolarTime").toInt(), 0);
        QCOMPARE(s.value("NewZiHour").toInt(), 0);
        QCOMPARE(s.value("NewLeapMonth").toInt(), int(LeapMonthRule::Split));
        Harness again;
        again.start();
        QCOMPARE(again.window->NewMemberFacts().LeapMonth, LeapMonthRule::Split);
        QVERIFY(!again.window->NewMemberFacts().HasPlace);
        QCOMPARE(again.window->NewMemberFacts().Transformations, QStringLiteral("zhongzhou"));
        again.window->actNewMember->trigger();
        QCOMPARE(again.records().tblGrid.Current().Facts.Transformations, QStringLiteral("zhongzhou"));
        again.records().tblGrid.Cancel();
    }

    void settingsNamingADeletedFileOpenTheSample()
    {
        Harness h;
        {
            QSettings s = KeloSettings();
            s.setValue("DisplayPrivacy", 0);
            s.setValue("DBFileName", h.path("gone.kvr"));
        }
        h.start();
        QCOMPARE(h.store().FileName(), h.path("Sample.kvr"));
        h.close();
        QCOMPARE(KeloSettings().value("DBFileName").toString(), h.path("Sample.kvr"));
    }

    // kelo -stylesheet FILE: Qt styles every widget as the main window is
    // built, before its parts all exist; the program starts and stays up.
    void startsWithAStyleSheet()
    {
        QTemporaryDir home;
        QFile sheet(home.filePath(QStringLiteral("kelo.qss")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("QWidget { font-size: 15px; } QTreeView { background: #fffff0; }\n"
                    "QTabBar::tab { padding: 4px 12px; } QLineEdit:focus { border: 1px solid red; }\n");
        sheet.close();
        const QString file = home.filePath(QStringLiteral("mine.kvr"));
        QVERIFY(RecordStore::NewDatabase(file));
        QProcess kelo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        kelo.setProcessEnvironment(env);
        kelo.start(QStringLiteral(KELO_PROGRAM), {QStringLiteral("-stylesheet"), sheet.fileName(), file});
        QVERIFY(kelo.waitForStarted());
        QVERIFY2(!kelo.waitForFinished(4000), kelo.readAllStandardError().constData());
        kelo.kill();
        kelo.waitForFinished();
    }

    void fileArgumentIsOpenedAndRemembered()
    {
        Harness h;
        const QString file = h.path("mine.kvr");
        QVERIFY(RecordStore::NewDatabase(file));
        TfrmMain &w = h.start({file});
        QCOMPARE(h.store().FileName(), file);
        QCOMPARE(w.StartDBFile(), file);
        QVERIFY(!QFile::exists(h.path("Sample.kvr")));
        // File dialogs open beside the database.
        QCOMPARE(h.dialogs.documentFolder, QFileInfo(file).absolutePath());
        h.close();
        QCOMPARE(KeloSettings().value("DBFileName").toString(), file);
    }

    // A last-used file that does not open is not left waiting at every later
    // start: after the message the sample database is opened instead.
    void damagedFileGivesWayToTheSample()
    {
        Harness h;
        const QString file = h.path("bad.kvr");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(DamagedBytes());
        f.close();
        // The user reads the system's message and what went wrong; the log
        // says why.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^opening .*bad\\.kvr failed: neither plain nor whole enciphered pages")));
        TfrmMain &w = h.start({file});
        QVERIFY(!w.startFailed());
        QCOMPARE(h.dialogs.texts("message"),
                 QStringList{QStringLiteral("数据库打开失败。\n数据库文件“bad.kvr”已损坏。")});
        QCOMPARE(h.store().FileName(), h.path("Sample.kvr"));
        // The damaged file is left as it was, and the next start opens the
        // sample.
        QCOMPARE(QFileInfo(file).size(), 5000);
        h.close();
        QCOMPARE(KeloSettings().value("DBFileName").toString(), h.path("Sample.kvr"));
    }

    // When the sample itself does not open, the program ends as before.
    void damagedSampleEndsTheStart()
    {
        Harness h;
        QFile f(h.path("Sample.kvr"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(DamagedBytes());
        f.close();
        TfrmMain &w = h.start();
        QVERIFY(w.startFailed());
        QCOMPARE(h.dialogs.texts("message"),
                 QStringList{QStringLiteral("数据库打开失败。\n数据库文件“Sample.kvr”已损坏。")});
        QCOMPARE(QFileInfo(h.path("Sample.kvr")).size(), 5000);
        h.close();
        QVERIFY(!KeloSettings().contains("DBFileName"));
    }

    // The read order: a missing or mistyped value ends the reading there.
    void settingsReadOrder_data()
    {
        QTest::addColumn<QString>("broken");        // value left out or mistyped
        QTest::addColumn<QVariant>("brokenValue");  // invalid: left out
        QTest::addColumn<bool>("privacyApplied");
        QTest::addColumn<bool>("fileApplied");
        QTest::addColumn<bool>("treeApplied");  // DisplayTree
        QTest::addColumn<bool>("restApplied");  // TreeWidth and after
        QTest::newRow("DisplayTree missing") << "DisplayTree" << QVariant() << true << true << false << false;
        QTest::newRow("DisplayTree text")
            << "DisplayTree" << QVariant("abc") << true << true << false << false;
        QTest::newRow("only DBFileName missing")
            << "DBFileName" << QVariant() << true << false << true << true;
        QTest::newRow("DisplayPrivacy missing")
            << "DisplayPrivacy" << QVariant() << false << false << false << false;
        QTest::newRow("TreeWidth text") << "TreeWidth" << QVariant("wide") << true << true << true << false;
    }
    void settingsReadOrder()
    {
        QFETCH(QString, broken);
        QFETCH(QVariant, brokenValue);
        QFETCH(bool, privacyApplied);
        QFETCH(bool, fileApplied);
        QFETCH(bool, treeApplied);
        QFETCH(bool, restApplied);
        Harness h;
        const QString file = h.path("other.kvr");
        QVERIFY(RecordStore::NewDatabase(file));
        {
            QSettings s = KeloSettings();
            s.setValue("DisplayPrivacy", 1);
            s.setValue("DBFileName", file);
            s.setValue("DisplayTree", 0);
            s.setValue("TreeWidth", 250);
            s.setValue("DisplayTools", 0);
            s.setValue("ShowSearch", 0);
            s.setValue("ShowTutorial", 0);
            if (brokenValue.isValid())
                s.setValue(broken, brokenValue);
            else
                s.remove(broken);
        }
        TfrmMain &w = h.start();
        QCOMPARE(w.miDisplayPrivacy->isChecked(), privacyApplied);
        QCOMPARE(h.records().DisplayPrivacy(), privacyApplied);
        QCOMPARE(h.store().FileName(), fileApplied ? file : h.path("Sample.kvr"));
        QCOMPARE(w.DBTreeView1->isVisible(), !treeApplied);
        QCOMPARE(w.treeWidth(), restApplied ? 250 : 185);
        QCOMPARE(w.tbMain->isVisible(), !restApplied);
        QCOMPARE(w.ShowSearch, !restApplied);
        QCOMPARE(w.tsMing->ShowTutorial, !restApplied);
    }

    void hiddenTreeStaysHiddenWithItsWidth()
    {
        {
            Harness h;
            TfrmMain &w = h.start();
            w.Splitter1->setSizes({230, 900});
            w.actViewTree->trigger();
            QVERIFY(!w.DBTreeView1->isVisible());
            QVERIFY(!w.actViewTree->isChecked());
            w.actViewTools->trigger();
            QVERIFY(!w.tbMain->isVisible());
            QVERIFY(w.menuBar()->isVisible());
        }
        Harness h;
        TfrmMain &w = h.start();
        QVERIFY(!w.DBTreeView1->isVisible());
        QVERIFY(!w.tbMain->isVisible());
        w.actViewTree->trigger();
        QVERIFY(w.DBTreeView1->isVisible());
        QCOMPARE(w.treeWidth(), 230);
    }

    void wrongPasswordThreeTimes()
    {
        Harness h;
        const QString file = h.path("locked.kvr");
        QVERIFY(RecordStore::NewDatabase(file));
        {
            RecordStore store;
            QVERIFY(store.OpenDatabase(file, QString()));
            QVERIFY(store.ChangeEncryption(true, QStringLiteral("right")));
        }
        h.dialogs.answerText("a");
        h.dialogs.answerText("b");
        h.dialogs.answerText("c");
        TfrmMain &w = h.start({file});
        QStringList presets;
        for (const auto &c : h.dialogs.calls)
            if (c.kind == "input") {
                presets << c.preset;
                QCOMPARE(c.text, QStringLiteral("输入密码："));
                // The prompt names the file it asks for.
                QCOMPARE(c.caption, QStringLiteral("Kelo 5.3 - locked.kvr"));
                QVERIFY(c.password);
            }
        QCOMPARE(presets, (QStringList{"", "a", "b"}));
        QCOMPARE(h.dialogs.texts("warning"), QStringList(3, QStringLiteral("密码错误，请重新输入。")));
        QCOMPARE(h.dialogs.texts("message"), QStringList{QStringLiteral("数据库打开失败。")});
        QCOMPARE(h.dialogs.unanswered, 0);
        // The sample database takes its place, for this start and the next.
        QVERIFY(!w.startFailed());
        QCOMPARE(h.store().FileName(), h.path("Sample.kvr"));
        h.close();
        QCOMPARE(KeloSettings().value("DBFileName").toString(), h.path("Sample.kvr"));
    }

    void cancelledPasswordPromptFailsAtOnce()
    {
        Harness h;
        const QString file = h.path("locked.kvr");
        QVERIFY(RecordStore::NewDatabase(file));
        {
            RecordStore store;
            QVERIFY(store.OpenDatabase(file, QString()));
            QVERIFY(store.ChangeEncryption(true, QStringLiteral("right")));
        }
        h.dialogs.answerCancel();
        TfrmMain &w = h.start({file});
        QCOMPARE(h.dialogs.texts("input").size(), 1);
        QVERIFY(h.dialogs.texts("warning").isEmpty());
        QCOMPARE(h.dialogs.texts("message"), QStringList{QStringLiteral("数据库打开失败。")});
        QVERIFY(!w.startFailed());
        QCOMPARE(h.store().FileName(), h.path("Sample.kvr"));
        h.close();

        Harness again;
        again.dialogs.answerText("wrong");
        again.dialogs.answerText("right");
        TfrmMain &w2 = again.start({file});
        QVERIFY(!w2.startFailed());
        QCOMPARE(again.store().FileName(), file);
        QCOMPARE(again.dialogs.texts("warning").size(), 1);
    }

    // A second window on a file another one writes: it says so and offers to
    // open the file read-only; read-only, the file is marked in the status
    // bar and the writing commands are off. Declined, the sample opens.
    void fileInUseOpensReadOnlyWhenAsked()
    {
        Harness first;
        first.start();
        const QString file = first.path("Sample.kvr");
        QVERIFY(first.window->actNewMember->isEnabled());

        Harness second;
        second.dialogs.answer(Dialogs::Answer::Yes);
        TfrmMain &w = second.start({file});
        QVERIFY(!w.startFailed());
        QCOMPARE(second.dialogs.texts("question"),
                 QStringList{
                     QStringLiteral("数据库“Sample.kvr”正在被另一个 Kelo 程序使用。\n要以只读方式打开吗？")});
        QCOMPARE(second.store().FileName(), file);
        QVERIFY(second.store().IsReadOnly());
        QCOMPARE(w.StatusPanel->text(), file + QStringLiteral("（只读）"));
        for (QAction *a :
             {w.actNewMember, w.actNewGroup, w.actDel, w.actRename, w.actSaveAndPan, w.miSave, w.actEncrypt})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!w.InfoPage->isEnabled());
        second.close();
        // The writer was not disturbed.
        QCOMPARE(first.addMember(2, QStringLiteral("写者")), 9);

        Harness third;
        third.dialogs.answer(Dialogs::Answer::No);
        TfrmMain &w3 = third.start({file});
        QVERIFY(!w3.startFailed());
        QCOMPARE(third.store().FileName(), third.path("Sample.kvr"));
        QVERIFY(!third.store().IsReadOnly());
    }

    void openCommandOpensAndFallsBack()
    {
        Harness h;
        TfrmMain &w = h.start();
        const QString other = h.path("other.kvr");
        QVERIFY(RecordStore::NewDatabase(other));
        h.dialogs.answerText(other);
        w.FileOpenDB->trigger();
        QCOMPARE(h.store().FileName(), other);
        QCOMPARE(w.StatusPanel->text(), other);
        QCOMPARE(h.currentTreeId(), 1);

        // A text file given a kvr name is told as no Kelo database, and the
        // file that was open stays open: nothing was closed.
        const QString junk = h.path("junk.kvr");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Name,Sex,Birthday\n张三,1,1990-01-27 10:00\n");
        f.close();
        h.dialogs.answerText(junk);
        w.FileOpenDB->trigger();
        QCOMPARE(h.store().FileName(), other);
        QCOMPARE(h.dialogs.texts("message"),
                 QStringList{QStringLiteral("数据库打开失败。\n“junk.kvr”不是 Kelo 数据库。")});
        QCOMPARE(h.dialogs.calls.first().text, QStringLiteral("数据库(*.kvr)"));

        // Another program's SQLite file, found out only once opened: the
        // file that was open is opened again, not the start file.
        const QString foreign = h.path("foreign.kvr");
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE Notes (x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        h.dialogs.clear();
        h.dialogs.answerText(foreign);
        w.FileOpenDB->trigger();
        QCOMPARE(h.dialogs.texts("message"),
                 QStringList{QStringLiteral("数据库打开失败。\n“foreign.kvr”不是 Kelo 数据库。")});
        QCOMPARE(h.store().FileName(), other);

        // The next start opens the file last used.
        h.dialogs.answerText(other);
        w.FileOpenDB->trigger();
        h.close();
        Harness next;
        next.start();
        QCOMPARE(next.store().FileName(), other);
    }

    void newCommandMakesAndOpensAFile()
    {
        Harness h;
        TfrmMain &w = h.start();
        h.addMember(2, QStringLiteral("张三"));
        const QString made = h.path("made.kvr");
        h.dialogs.answerText(made);
        w.FileNewDB->trigger();
        QCOMPARE(h.store().FileName(), made);
        QCOMPARE(int(h.store().IdsById().size()), 8);
        QCOMPARE(h.shownChildren(1).size(), 7);
        // Made again over itself: the eight records again, the member gone.
        h.addMember(3, QStringLiteral("李四"));
        h.dialogs.answerText(made);
        w.FileNewDB->trigger();
        QCOMPARE(int(h.store().IdsById().size()), 8);
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("chinese") << QStringLiteral("姓名不可为空") << QStringLiteral("姓名不可为空.");
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("letter") << "Bad value"
                                << "Bad value.";
        QTest::newRow("comma sorts before") << "a,"
                                            << "a,";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    void errorsOfCommandsReachTheErrorBox()
    {
        Harness h;
        TfrmMain &w = h.start();
        QVERIFY(!w.guarded([] { throw KeloError(QStringLiteral("无效的日期")); }));
        QCOMPARE(h.dialogs.texts("error"), QStringList{QStringLiteral("无效的日期.")});
        QVERIFY(w.isVisible());
    }

    void desktopExecLineQuotesTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/kelo/kelo"
                               << "\"/opt/kelo/kelo\" %f";
        QTest::newRow("blank") << "/home/a b/kelo"
                               << "\"/home/a b/kelo\" %f";
        QTest::newRow("dollar") << "/x$y/kelo"
                                << "\"/x\\\\$y/kelo\" %f";
        QTest::newRow("percent") << "/100%/kelo"
                                 << "\"/100%%/kelo\" %f";
    }
    void desktopExecLineQuotesTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(DesktopExecLine(program), exec);
    }

    void fileTypeIsRegisteredForTheUser()
    {
        RegisterFileType(QStringLiteral("/opt/kelo/kelo"));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QFile entry(data + "/applications/kelo.desktop");
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        QVERIFY(text.contains("Exec=\"/opt/kelo/kelo\" %f\n"));
        QVERIFY(text.contains("MimeType=application/x-kelo-records;"));
        QFile mime(data + "/mime/packages/kelo-records.xml");
        QVERIFY(mime.open(QIODevice::ReadOnly));
        QVERIFY(mime.readAll().contains("<glob pattern=\"*.kvr\"/>"));
        QVERIFY(QFile::exists(data + "/icons/hicolor/scalable/mimetypes/application-x-kelo-records.svg"));
    }

    void installedProgramKeepsTheSampleInTheDataFolderAndFindsItsExplanations()
    {
        // prefix/bin/kelo with prefix/share/qarn/kelo/00.dll, as installed.
        QTemporaryDir prefix;
        const QString bin = prefix.filePath("bin");
        const QString data = ProgramFiles::InstalledDataDir(bin);
        QCOMPARE(data, prefix.filePath("share/qarn/kelo"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(data));
        QVERIFY(QFile::copy(BuiltStarDatabase(), data + "/00.dll"));
        const QString sample = ProgramFiles::SamplePath(bin);
        QCOMPARE(QFileInfo(sample).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

        ScriptedDialogs dialogs;
        TfrmMain::StartUp s;
        s.programDir = bin;
        s.programPath = bin + "/kelo";
        s.registerFileType = false;
        QFile::remove(sample);
        {
            TfrmDBStar explanation;
            TfrmMain w(dialogs, explanation, s);
            w.show();
            QVERIFY(!w.startFailed());
            QCOMPARE(w.records().tdbMain.FileName(), sample);
            QVERIFY(w.explanationWindow().tblStar.IsOpen());
            QCOMPARE(w.explanationWindow().tblStar.FileName(), data + "/00.dll");
            w.close();
        }
        QVERIFY(dialogs.calls.isEmpty());
        QVERIFY(!QFile::exists(bin + "/Sample.kvr"));
        QFile::remove(sample);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
