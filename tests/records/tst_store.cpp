// The records file against real kvr files in temporary folders: a new file
// and its defaults, IDs never given twice, password protection, damaged
// files and a process killed while it posts.

#include "KeloError.h"
#include "KvrPages.h"
#include "StoreFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>

namespace {

// The child of the kill test: posts in a loop and reports every post that
// returned on stdout: "i <id>" for a new member, "u <id> <n>" for an update.
int killChild(const QString &file)
{
    RecordSession records;
    if (!records.OpenDatabase(file, RecordStore::PasswordPrompt{}))
        return 3;
    std::vector<RecordId> ids;
    for (int n = 0;; ++n) {
        char line[64];
        if (ids.empty() || n % 3 != 0) {
            records.tblGrid.Append();
            records.tblGrid.SetFieldValue(UsersField::ParentID, 2);
            records.tblGrid.SetFieldValue(UsersField::Name, QStringLiteral("成员%1").arg(n));
            records.tblGrid.SetFieldValue(UsersField::Memo, QString(200, QLatin1Char('m')));
            records.tblGrid.Post();
            ids.push_back(records.tblGrid.CurrentID());
            snprintf(line, sizeof line, "i %lld\n", static_cast<long long>(ids.back()));
        } else {
            const RecordId id = ids[size_t(n) % ids.size()];
            records.tblGrid.Locate(UsersField::ID, id);
            records.tblGrid.Edit();
            records.tblGrid.SetFieldValue(UsersField::Color, n);
            records.tblGrid.Post();
            snprintf(line, sizeof line, "u %lld %d\n", static_cast<long long>(id), n);
        }
        if (::write(1, line, strlen(line)) < 0)
            return 4;
    }
}

}  // namespace

class tst_store : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void newDatabaseHoldsTheEightDefaults();
    void newDatabaseOverwritesAndFailsCleanly();
    void idsAreNeverReused();
    void passwordProtection();
    void emptyPasswordStillEnciphers();
    void keyDerivationMatchesPublishedVectors_data();
    void keyDerivationMatchesPublishedVectors();
    void failedProtectionChangeLeavesTheFile();
    void damagedFilesAreRefusedUntouched_data();
    void damagedFilesAreRefusedUntouched();
    void refusalsSayWhatWentWrong();
    void plainFileOpensInTheStockShell();
    void killedWhilePosting();
};

void tst_store::newDatabaseHoldsTheEightDefaults()
{
    const QString file = path("defaults.kvr");
    QVERIFY(RecordStore::NewDatabase(file));
    QVERIFY(!RecordStore::IsFileEnciphered(file));
    RecordSession records;
    QVERIFY(records.OpenDatabase(file, RecordStore::PasswordPrompt{}));
    QVERIFY(!records.tdbMain.IsEnciphered());

    struct Row {
        const char *name;
        int parent;
        int type;
    };
    const Row expected[] = {{"显示全部", -1, 2}, {"亲戚", 1, 1}, {"朋友", 1, 1}, {"同学", 1, 1},
                            {"员工", 1, 1},      {"客户", 1, 1}, {"名人", 1, 1}, {"其它", 1, 1}};
    QCOMPARE(records.tblTree.RecordCount(), 8);
    QCOMPARE(records.tblTree.CurrentID(), 1);  // the root is current after opening
    const double today = KeloDate(QDate::currentDate());
    for (int i = 0; i < 8; ++i) {
        const UsersRecord r = records.tblTree.RecordAt(i);
        QCOMPARE(r.ID, i + 1);
        QCOMPARE(r.Name, QString::fromUtf8(expected[i].name));
        QCOMPARE(r.ParentID, expected[i].parent);
        QCOMPARE(r.Type, expected[i].type);
        QCOMPARE(r.Come, today);
        QCOMPARE(r.Privacy, false);
    }
    // The seven groups under the root, by GBK (pinyin) order of their names:
    // 客户 名人 朋友 其它 亲戚 同学 员工.
    QCOMPARE(records.tblTree.ChildIds(1), (QList<RecordId>{6, 7, 3, 8, 2, 4, 5}));

    const QByteArray tag = records.tdbMain.ExtensionData();
    QCOMPARE(tag.size(), 81);
    QCOMPARE(tag, RecordStore::MakeDBFileTag());
    QCOMPARE(QByteArray(tag.constData()), QByteArray("TavrinDoc"));
    QCOMPARE(QByteArray(tag.constData() + 11), QByteArray("1.00"));
    QCOMPARE(QByteArray(tag.constData() + 16), QByteArray("kvr"));
    QCOMPARE(tag.mid(9, 2), QByteArray(2, '\0'));

    // The schema keeps the 25 fields in order and the index ByName.
    QCOMPARE(columnNames(records.tdbMain.handle(), "PRAGMA table_info(Users)"),
             QStringLiteral("ID,ParentID,Type,Color,Name,Nickname,Corporation,Job,Birthday,Sex,Province,City,"
                            "Addr,Zip,Tel,HandTel,Fax,QQ,MSN,Email1,Email2,Come,Privacy,Fee,Memo"));
    QCOMPARE(columnNames(records.tdbMain.handle(), "PRAGMA index_info(ByName)"), QStringLiteral("Name,Type"));
}

void tst_store::newDatabaseOverwritesAndFailsCleanly()
{
    const QString file = path("overwrite.kvr");
    {
        RecordSession records;
        makeSample(records, file);
        addMember(records, 2, QStringLiteral("张三"));
        QCOMPARE(records.tblTree.RecordCount(), 9);
    }
    QVERIFY(RecordStore::NewDatabase(file));
    RecordSession records;
    QVERIFY(records.OpenDatabase(file, RecordStore::PasswordPrompt{}));
    QCOMPARE(records.tblTree.RecordCount(), 8);
    records.CloseDatabase();

    // A file that cannot be made leaves nothing behind.
    const QString bad = path("no-such-folder/x.kvr");
    QVERIFY(!RecordStore::NewDatabase(bad));
    QVERIFY(!QFile::exists(bad));
    QVERIFY(!QFile::exists(bad + ".new"));
    QVERIFY(!RecordStore::NewDatabase(QString()));
    // Creating over a folder fails and keeps the folder.
    QVERIFY(QDir(m_dir.path()).mkdir("folder.kvr"));
    QVERIFY(!RecordStore::NewDatabase(path("folder.kvr")));
    QVERIFY(QFileInfo(path("folder.kvr")).isDir());
    QVERIFY(!QFile::exists(path("folder.kvr.new")));
}

void tst_store::idsAreNeverReused()
{
    const QString file = path("ids.kvr");
    RecordSession records;
    makeSample(records, file);
    const int a = addMember(records, 2, QStringLiteral("甲"));
    QCOMPARE(a, 9);
    QVERIFY(records.tblGrid.Locate(UsersField::ID, a));
    records.tblGrid.Delete();
    const int b = addMember(records, 2, QStringLiteral("乙"));
    QCOMPARE(b, 10);
    records.tblGrid.Locate(UsersField::ID, b);
    records.tblGrid.Delete();
    // Neither reopening nor rewriting the file for a password forgets them.
    QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("pw")));
    records.CloseDatabase();
    QVERIFY(records.OpenDatabase(file, QStringLiteral("pw")));
    records.ApplyGridFilter();
    QCOMPARE(addMember(records, 2, QStringLiteral("丙")), 11);
    QVERIFY(records.tdbMain.ChangeEncryption(false, QString()));
    QCOMPARE(records.tblTree.AppendGroup(1, QStringLiteral("新组")), 12);
}

void tst_store::passwordProtection()
{
    const QString file = path("secret.kvr");
    RecordSession records;
    makeSample(records, file);
    const int id = addMember(records, 2, QStringLiteral("周"));
    QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("密码 o'k\"")));
    QVERIFY(records.tdbMain.IsEnciphered());
    QVERIFY(RecordStore::IsFileEnciphered(file));
    QVERIFY(!fileBytes(file).contains("TavrinDoc"));
    QVERIFY(!QFile::exists(file + ".rekey"));
    QCOMPARE(records.tblGrid.Current().Name, QStringLiteral("周"));  // stays open on its record
    records.CloseDatabase();

    // Three wrong passwords: three prompts, each showing the previous entry.
    ScriptedPrompt wrong{{"a", "b", "c", "密码 o'k\""}};
    QVERIFY(!records.OpenDatabase(file, wrong.prompt()));
    QCOMPARE(wrong.shown, (QStringList{"", "a", "b"}));
    QCOMPARE(wrong.wrong, 3);
    QVERIFY(!records.tdbMain.IsOpen());
    // Cancelling ends at once.
    ScriptedPrompt cancel;
    QVERIFY(!records.OpenDatabase(file, cancel.prompt()));
    QCOMPARE(cancel.shown.size(), 1);
    QCOMPARE(cancel.wrong, 0);
    // Right at the second attempt.
    ScriptedPrompt right{{"x", "密码 o'k\""}};
    QVERIFY(records.OpenDatabase(file, right.prompt()));
    QCOMPARE(right.wrong, 1);
    QCOMPARE(records.tdbMain.ReadRecord(id).Name, QStringLiteral("周"));
    QCOMPARE(records.tdbMain.ExtensionData(), RecordStore::MakeDBFileTag());

    // A new password replaces the old one.
    QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("new")));
    records.CloseDatabase();
    QVERIFY(!records.OpenDatabase(file, QStringLiteral("密码 o'k\"")));
    QVERIFY(records.OpenDatabase(file, QStringLiteral("new")));

    // Protection off: the file opens without a prompt.
    QVERIFY(records.tdbMain.ChangeEncryption(false, QString()));
    QVERIFY(!records.tdbMain.IsEnciphered());
    records.CloseDatabase();
    QVERIFY(!RecordStore::IsFileEnciphered(file));
    ScriptedPrompt none;
    QVERIFY(records.OpenDatabase(file, none.prompt()));
    QVERIFY(none.shown.isEmpty());
    QCOMPARE(records.tdbMain.ReadRecord(id).Name, QStringLiteral("周"));
    QCOMPARE(records.tdbMain.ExtensionData(), RecordStore::MakeDBFileTag());
    QCOMPARE(records.tblTree.RecordCount(), 9);
    QCOMPARE(sqlText(records.tdbMain.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
}

void tst_store::emptyPasswordStillEnciphers()
{
    const QString file = path("empty-pw.kvr");
    RecordSession records;
    makeSample(records, file);
    QVERIFY(records.tdbMain.ChangeEncryption(true, QString()));
    records.CloseDatabase();
    QVERIFY(RecordStore::IsFileEnciphered(file));
    QVERIFY(!records.OpenDatabase(file, RecordStore::PasswordPrompt{}));  // asks: no prompt, no access
    ScriptedPrompt wrong{{"x"}};
    QVERIFY(!records.OpenDatabase(file, wrong.prompt()));
    ScriptedPrompt empty{{""}};
    QVERIFY(records.OpenDatabase(file, empty.prompt()));
    QCOMPARE(empty.shown.size(), 1);
    QCOMPARE(records.tblTree.RecordCount(), 8);
}

void tst_store::keyDerivationMatchesPublishedVectors_data()
{
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QByteArray>("expected");  // hex
    // RFC 6070's vectors for PBKDF2-HMAC-SHA1.
    QTest::newRow("RFC 6070, 1 round") << QByteArray("password") << QByteArray("salt") << 1
                                       << QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6");
    QTest::newRow("RFC 6070, 2 rounds") << QByteArray("password") << QByteArray("salt") << 2
                                        << QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
    QTest::newRow("RFC 6070, 4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096
                                           << QByteArray("4b007901b765489abead49d926f721d065a429c1");
    QTest::newRow("RFC 6070, two blocks")
        << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
        << 4096 << QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
    QTest::newRow("RFC 6070, NUL bytes") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096
                                         << QByteArray("56fa6aa75548099dcc37d7f03425e0c3");
}

// The rounds of key derivation that open a protected file are computed by
// the program itself (OpenSSL 3.0's own PBKDF2 is several times slower).
// The published vectors, then a key as a file needs it (32 bytes from a
// password longer than a SHA-1 block) against OpenSSL's own.
void tst_store::keyDerivationMatchesPublishedVectors()
{
    QFETCH(QByteArray, secret);
    QFETCH(QByteArray, salt);
    QFETCH(int, rounds);
    QFETCH(QByteArray, expected);
    QCOMPARE(kvr::Pbkdf2HmacSha1(secret, salt, rounds, int(expected.size() / 2)).toHex(), expected);

    const QByteArray longer = "kelo:" + QString(40, QChar(0x5bc6)).toUtf8();  // 40 × 密: 125 bytes
    for (const QByteArray &password : {secret, longer}) {
        QByteArray reference(32, '\0');
        QCOMPARE(PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                                        reinterpret_cast<const unsigned char *>(salt.constData()),
                                        int(salt.size()), rounds, 32,
                                        reinterpret_cast<unsigned char *>(reference.data())),
                 1);
        QCOMPARE(kvr::Pbkdf2HmacSha1(password, salt, rounds, 32), reference);
    }
}

void tst_store::failedProtectionChangeLeavesTheFile()
{
    const QString file = path("keep.kvr");
    RecordSession records;
    makeSample(records, file);
    addMember(records, 2, QStringLiteral("吴"));
    // The file beside it cannot be made: a folder is in its place.
    QVERIFY(QDir(m_dir.path()).mkpath("keep.kvr.rekey/inner"));
    const QByteArray before = fileBytes(file);
    QVERIFY(!records.tdbMain.ChangeEncryption(true, QStringLiteral("pw")));
    QCOMPARE(fileBytes(file), before);
    QVERIFY(!records.tdbMain.IsEnciphered());
    // The database stays usable with its former protection.
    addMember(records, 2, QStringLiteral("郑"));
    QCOMPARE(records.tblTree.RecordCount(), 10);
    QVERIFY(QDir(path("keep.kvr.rekey")).removeRecursively());
    QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("pw")));
    QCOMPARE(records.tblTree.RecordCount(), 10);
}

void tst_store::damagedFilesAreRefusedUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated plain") << "truncated";
    QTest::newRow("page overwritten") << "overwritten";
    QTest::newRow("header overwritten") << "header";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("another program's database") << "foreign";
    QTest::newRow("enciphered, truncated") << "ctruncated";
    QTest::newRow("enciphered, byte changed") << "cbyte";
    QTest::newRow("enciphered, wrong password") << "cwrong";
    QTest::newRow("missing") << "missing";
}

void tst_store::damagedFilesAreRefusedUntouched()
{
    QFETCH(QString, kind);
    const QString file = path("damaged-" + kind + ".kvr");
    const bool enciphered = kind.startsWith('c');
    {
        RecordSession records;
        makeSample(records, file);
        for (int i = 0; i < 40; ++i) {
            records.tblGrid.Append();
            records.tblGrid.SetFieldValue(UsersField::ParentID, 2 + i % 7);
            records.tblGrid.SetFieldValue(UsersField::Name, QStringLiteral("成员%1").arg(i));
            records.tblGrid.SetFieldValue(UsersField::Memo, QString(500, QChar(0x5F20 + i)));
            records.tblGrid.Post();
        }
        if (enciphered)
            QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("pw")));
    }
    QByteArray bytes = fileBytes(file);
    QVERIFY(bytes.size() > 8 * 4096);
    if (kind == "truncated" || kind == "ctruncated") {
        bytes.truncate(bytes.size() / 2 + 100);
    } else if (kind == "overwritten") {
        for (int i = 2 * 4096; i < 3 * 4096; ++i)
            bytes[i] = char(0xA5);
    } else if (kind == "header") {
        for (int i = 16; i < 100; ++i)
            bytes[i] = char(0xFF);
    } else if (kind == "random") {
        for (auto &c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
    } else if (kind == "text") {
        bytes = QByteArray("这不是数据库\nnot a database\n").repeated(10);
    } else if (kind == "empty") {
        bytes.clear();
    } else if (kind == "foreign") {
        QFile::remove(file);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE Users(ID INTEGER PRIMARY KEY, Name TEXT);"
                              "INSERT INTO Users VALUES (1, 'x')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        bytes = fileBytes(file);
    } else if (kind == "cbyte") {
        bytes[5 * 4096 + 77] = char(bytes[5 * 4096 + 77] ^ 0x01);
    } else if (kind == "missing") {
        QFile::remove(file);
    }
    if (kind != "missing" && kind != "foreign" && kind != "cwrong")
        writeBytes(file, bytes);
    const QByteArray before = fileBytes(file);

    RecordSession records;
    ScriptedPrompt prompt{{kind == "cwrong" ? "nope" : "pw", "pw2", "pw3"}};
    // Each refusal is logged with its cause.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^opening .*damaged-" + kind + "\\.kvr failed: .+"));
    QVERIFY(!records.OpenDatabase(file, prompt.prompt()));
    QVERIFY(!records.tdbMain.IsOpen());
    QVERIFY(!records.tblGrid.Active());
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(QFile::exists(file), kind != "missing");
    QVERIFY(!QFile::exists(file + "-journal"));
    // The store is still good for the next file.
    QVERIFY(RecordStore::NewDatabase(path("after-" + kind + ".kvr")));
    QVERIFY(records.OpenDatabase(path("after-" + kind + ".kvr"), RecordStore::PasswordPrompt{}));
}

// A refused open, create or protection change says what kind of trouble it
// is, in a message of its own that names the file, and the log gets the
// cause.
void tst_store::refusalsSayWhatWentWrong()
{
    using Kind = StoreError::Kind;
    StoreError error;
    RecordSession records;
    QVERIFY(!records.OpenDatabase(path("nothing-here.kvr"), RecordStore::PasswordPrompt{}, {}, &error));
    QCOMPARE(error.kind, Kind::Missing);
    QCOMPARE(error.message(), QStringLiteral("找不到数据库文件“%1”。").arg(path("nothing-here.kvr")));

    const QString empty = path("cause-empty.kvr");
    writeBytes(empty, QByteArray());
    QVERIFY(!records.OpenDatabase(empty, RecordStore::PasswordPrompt{}, {}, &error));
    QCOMPARE(error.kind, Kind::NotKelo);
    QCOMPARE(error.message(), QStringLiteral("“cause-empty.kvr”不是 Kelo 数据库。"));

    // Another program's SQLite file with a table of the same name.
    const QString foreign = path("cause-foreign.kvr");
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
    QCOMPARE(
        sqlite3_exec(db, "CREATE TABLE Users(ID INTEGER PRIMARY KEY, Name TEXT)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    QVERIFY(!records.OpenDatabase(foreign, RecordStore::PasswordPrompt{}, {}, &error));
    QCOMPARE(error.kind, Kind::NotKelo);

    const QString secret = path("cause-secret.kvr");
    makeSample(records, secret);
    QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("pw")));
    records.CloseDatabase();
    QVERIFY(!records.OpenDatabase(secret, QStringLiteral("nope"), {}, &error));
    QCOMPARE(error.kind, Kind::WrongPassword);
    ScriptedPrompt cancel;
    QVERIFY(!records.OpenDatabase(secret, cancel.prompt(), {}, &error));
    QCOMPARE(error.kind, Kind::Cancelled);

    QVERIFY(!RecordStore::NewDatabase(path("no-such-folder/x.kvr"), &error));
    QCOMPARE(error.kind, Kind::Missing);
    const QString tooLong = path(QString(300, QLatin1Char('x')) + ".kvr");
    QVERIFY(!records.OpenDatabase(tooLong, QString(), {}, &error));
    QCOMPARE(error.kind, Kind::PathTooLong);
    QCOMPARE(error.message(), QStringLiteral("数据库文件的路径太长：“%1”。").arg(tooLong));

    QVERIFY(records.OpenDatabase(secret, QStringLiteral("pw"), {}, &error));
    QVERIFY(QDir(m_dir.path()).mkpath("cause-secret.kvr.rekey/inner"));
    QVERIFY(!records.tdbMain.ChangeEncryption(false, QString(), &error));
    QVERIFY2(error.cause.contains(QStringLiteral("cause-secret.kvr.rekey")), qPrintable(error.cause));
    QVERIFY(QDir(path("cause-secret.kvr.rekey")).removeRecursively());
}

void tst_store::plainFileOpensInTheStockShell()
{
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    if (shell.isEmpty())
        QSKIP("no sqlcipher shell installed");
    const QString file = path("shell.kvr");
    {
        RecordSession records;
        makeSample(records, file);
        addMember(records, 2, QStringLiteral("冯"));
    }
    QProcess p;
    // The shell lacks the collation GBK of the index ByName; a query the
    // planner would answer through that index is asked NOT INDEXED.
    p.start(shell, {file, "SELECT count(ID) FROM Users NOT INDEXED; SELECT Name FROM Users WHERE ID = 9;"
                          " SELECT length(Data) FROM ExtensionData;"
                          " SELECT group_concat(Name, '/') FROM Users NOT INDEXED WHERE Type = 1;"});
    QVERIFY(p.waitForFinished(10000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             (QStringList{"9", "冯", "81", "亲戚/朋友/同学/员工/客户/名人/其它"}));
}

void tst_store::killedWhilePosting()
{
    const QString file = path("killed.kvr");
    QVERIFY(RecordStore::NewDatabase(file));
    std::map<RecordId, int> reported;  // ID -> last reported update (-1: inserted only)
    int rounds = 0;
    QElapsedTimer clock;
    clock.start();
    while (rounds < 40 && (rounds < 8 || clock.elapsed() < 3000)) {
        ++rounds;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--kill-child", file});
        QVERIFY(child.waitForStarted());
        QTest::qWait(30 + QRandomGenerator::global()->bounded(120));
        child.kill();  // SIGKILL
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() == 2 && w[0] == "i")
                reported[w[1].toLongLong()] = -1;
            else if (w.size() == 3 && w[0] == "u")
                reported[w[1].toLongLong()] = std::max(reported[w[1].toLongLong()], w[2].toInt());
        }
        RecordSession records;
        QVERIFY2(records.OpenDatabase(file, RecordStore::PasswordPrompt{}),
                 qPrintable(QString::number(rounds)));
        QCOMPARE(sqlText(records.tdbMain.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
        for (const auto &[id, update] : reported) {
            QVERIFY2(records.tdbMain.Key(id),
                     qPrintable(QStringLiteral("record %1 lost in round %2").arg(id).arg(rounds)));
            if (update >= 0)
                QVERIFY(records.tdbMain.ReadRecord(id).Color >= update);
        }
    }
    QVERIFY(reported.size() > 10);
    qInfo("kill rounds: %d, posts reported: %d", rounds, int(reported.size()));
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--kill-child") == 0) {
        QCoreApplication app(argc, argv);
        return killChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_store t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_store.moc"
