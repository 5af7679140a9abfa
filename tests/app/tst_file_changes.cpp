// The window and files other programs touch: a file named on the command
// line that does not open is named in a message before the sample opens, and
// a file overwritten in place or deleted while the window has it open is
// noticed: the user is told, a save into it is refused with the edit kept on
// screen, and the file can be opened again as it now is.

#include "AppHarness.h"
#include "ErrorPath.h"
#include "InfoPageFrm.h"
#include "UserInput.h"

#include <QDir>
#include <QLineEdit>

#include <sys/stat.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A records file with the given members under 亲戚.
void makeFile(const QString &file, const QStringList &members)
{
    QVERIFY(RecordStore::NewDatabase(file));
    RecordStore store;
    QVERIFY(store.OpenDatabase(file, QString()));
    for (const QString &name : members) {
        UsersRecord r = FreshUsersRecord();
        r.ParentID = 2;
        r.Type = TypeMember;
        r.Name = name;
        r.Birthday = 30000.5;
        store.InsertRecord(r);
    }
}

const QString ChangedQuestion = QStringLiteral("数据库文件“open.kvr”已被其他程序修改或替换。"
                                               "这里显示的已不是文件里的内容，修改也不能再保存。");

}  // namespace

Q_DECLARE_METATYPE(Dialogs::Answer)

class TestFileChanges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestLocations(); }
    void init() { ClearSettings(); }

    void namedFileThatDoesNotOpenIsTold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "找不到数据库文件“%1”。";
        QTest::newRow("folder") << "folder"
                                << "“%1”是文件夹，不是数据库文件。";
        QTest::newRow("named pipe") << "pipe"
                                    << "“%1”是命名管道，不是数据库文件。";
        QTest::newRow("link loop") << "loop"
                                   << "“%1”是一个绕回自身的符号链接，找不到它指向的文件。";
    }

    // kelo FILE: a name that is no records file is named in the message, and
    // only then does the sample open; nothing is made at the name.
    void namedFileThatDoesNotOpenIsTold()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Harness h;
        const QString name = h.path("given.kvr");
        if (kind == "folder")
            QVERIFY(QDir().mkpath(name));
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        else if (kind == "loop")
            QVERIFY(QFile::link(h.path("other.kvr"), name) && QFile::link(name, h.path("other.kvr")));
        TfrmMain &w = h.start({name});
        QVERIFY(!w.startFailed());
        QCOMPARE(h.dialogs.texts("message"),
                 QStringList{QStringLiteral("数据库打开失败。\n") + reason.arg(name)});
        QCOMPARE(h.store().FileName(), h.path("Sample.kvr"));
        if (kind == "missing")
            QVERIFY(!QFileInfo::exists(name));
    }

    void fileOverwrittenInPlaceIsNoticed_data()
    {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::newRow("reopened") << Dialogs::Answer::Yes;
        QTest::newRow("kept as shown") << Dialogs::Answer::No;
    }

    // Another program copies a file over the open one while a member is
    // being edited: the window tells the user; a save is refused with the
    // edit kept; answered Yes, the file is opened again as it now is.
    void fileOverwrittenInPlaceIsNoticed()
    {
        QFETCH(Dialogs::Answer, answer);
        Harness h;
        const QString file = h.path("open.kvr"), other = h.path("other.kvr");
        makeFile(file, {QStringLiteral("张三"), QStringLiteral("李四")});
        makeFile(other, {QStringLiteral("王五"), QStringLiteral("赵六"), QStringLiteral("孙七")});
        TfrmMain &w = h.start({file});
        w.ApplyTreeFilter();
        w.ApplyGridFilter();
        h.clickNode(9);
        h.clickPage(1);
        QLineEdit *name = w.InfoPage->edtName;
        name->setFocus();
        name->selectAll();
        typeText(name, QStringLiteral("张三丰"));
        QVERIFY(h.records().tblGrid.Editing());
        h.dialogs.clear();

        QFile target(file);  // cp other open.kvr: the same file, new content
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        target.write(bytesOf(other));
        target.close();
        const QByteArray overwritten = bytesOf(file);
        h.dialogs.answer(answer);
        QTRY_COMPARE(h.dialogs.texts("question").size(), 1);
        QCOMPARE(h.dialogs.texts("question").first(),
                 ChangedQuestion
                     + QStringLiteral("\n正在编辑的内容没有保存，重新打开后将放弃。\n要重新打开它吗？"));
        if (answer == Dialogs::Answer::No) {
            // Kept on screen, the edit cannot be saved into the file.
            QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(h.dialogs.texts("error"),
                     QStringList{ErrorBoxText(QStringLiteral(
                         "数据库文件“open.kvr”已被移走、删除或替换，修改没有保存。请重新打开数据库。"))});
            QVERIFY(h.records().tblGrid.Editing());
            QCOMPARE(name->text(), QStringLiteral("张三丰"));
            QCOMPARE(bytesOf(file), overwritten);
            return;
        }
        // Opened again: the file as it is now, taking saves again.
        QVERIFY(!h.records().tblGrid.Editing());
        QCOMPARE(h.store().FileName(), file);
        QVERIFY(!h.store().ChangedOnDisk());
        w.ApplyTreeFilter();
        QCOMPARE(h.listNames(), (QStringList{"孙七", "王五", "赵六"}));
        h.addMember(2, QStringLiteral("周八"));
        RecordStore reader;
        QVERIFY(reader.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        QCOMPARE(int(reader.IdsById().size()), 12);
    }

    void deletedFileIsTold()
    {
        Harness h;
        const QString file = h.path("open.kvr");
        makeFile(file, {QStringLiteral("张三")});
        h.start({file});
        h.dialogs.clear();
        QVERIFY(QFile::remove(file));
        QTRY_COMPARE(
            h.dialogs.texts("message"),
            QStringList{QStringLiteral("数据库文件“open.kvr”已被移走或删除，这里的修改不能再保存。")});
        // Told once.
        QTest::qWait(200);
        QCOMPARE(h.dialogs.calls.size(), 1);
    }

    // The window's own saves and protection changes are its own.
    void ownWritesAreNotTakenForAnotherProgram()
    {
        Harness h;
        const QString file = h.path("own.kvr");
        makeFile(file, {QStringLiteral("张三")});
        TfrmMain &w = h.start({file});
        h.dialogs.clear();
        for (int i = 0; i < 5; ++i)
            h.addMember(2, QStringLiteral("成员%1").arg(i));
        QVERIFY(h.store().ChangeEncryption(true, QStringLiteral("pw")));
        QVERIFY(QMetaObject::invokeMethod(&w, [&w] { w.ApplyGridFilter(); }));
        h.addMember(2, QStringLiteral("之后"));
        QTest::qWait(300);
        QCOMPARE(h.dialogs.calls.size(), 0);
        QVERIFY(!h.store().ChangedOnDisk());
    }
};

QTEST_MAIN(TestFileChanges)
#include "tst_file_changes.moc"
