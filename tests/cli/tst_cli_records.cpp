// kelo-cli on the records of one file: a new file, members filed and refused
// as the details page files and refuses them, the listing, the check, a file
// another program writes, and passwords.

#include "CliRun.h"
#include "RecordSession.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QStringList FieldNames = {"ID",   "ParentID", "Type", "Color",    "Name", "Nickname", "Corporation",
                                "Job",  "Birthday", "Sex",  "Province", "City", "Addr",     "Zip",
                                "Tel",  "HandTel",  "Fax",  "QQ",       "MSN",  "Email1",   "Email2",
                                "Come", "Privacy",  "Fee",  "Memo"};

const QString InUse = QStringLiteral("正在被另一个 Kelo 程序使用");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestCliRecords : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_serial = 0;

    // A new file made by kelo-cli, under a name of its own.
    QString newFile()
    {
        const QString file = m_dir.filePath(QStringLiteral("r%1.kvr").arg(++m_serial));
        const CliRun run = runCli({"new", file});
        if (run.exitCode != 0)
            qWarning() << run.err;
        return file;
    }
    // A new file holding one member, 9.
    QString fileWithMember()
    {
        const QString file = newFile();
        runCli({"add", file, "--name", "张三", "--sex", "M", "--birth", "1990-01-27 10:00"});
        return file;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void newFileHoldsTheEightDefaultRecords()
    {
        const QString file = m_dir.filePath(QStringLiteral("defaults.kvr"));
        const CliRun made = runCli({"new", file});
        QCOMPARE(made.exitCode, 0);
        QCOMPARE(made.out, QString());
        const QList<QJsonObject> records = jsonLines(runCli({"list", file, "--json"}).out);
        const QList<std::tuple<int, QString, int, int>> expected = {
            {1, "显示全部", -1, 2}, {2, "亲戚", 1, 1}, {3, "朋友", 1, 1}, {4, "同学", 1, 1},
            {5, "员工", 1, 1},      {6, "客户", 1, 1}, {7, "名人", 1, 1}, {8, "其它", 1, 1}};
        QCOMPARE(records.size(), expected.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto &[id, name, parent, type] = expected[i];
            QCOMPARE(records[i]["ID"].toInt(), id);
            QCOMPARE(records[i]["Name"].toString(), name);
            QCOMPARE(records[i]["ParentID"].toInt(), parent);
            QCOMPARE(records[i]["Type"].toInt(), type);
            QCOMPARE(records[i]["Come"].toString(), today());
        }
    }

    void newRefusesAnExistingFileUnlessForced()
    {
        const QString file = fileWithMember();
        const QByteArray before = fileBytes(file);
        const CliRun refused = runCli({"new", file});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.err.contains("--force"));
        QCOMPARE(fileBytes(file), before);

        QCOMPARE(runCli({"new", file, "--force"}).exitCode, 0);
        QCOMPARE(storedRecords(file).size(), 8);

        // A folder that is not there is named, not the file.
        const QString folder = QFileInfo(file).absolutePath() + QStringLiteral("/无此文件夹");
        const CliRun nowhere = runCli({"new", folder + QStringLiteral("/a.kvr")});
        QCOMPARE(nowhere.exitCode, 1);
        QCOMPARE(nowhere.err, QStringLiteral("文件夹“%1”不存在，无法在其中新建数据库。\n").arg(folder));
        QVERIFY(!QFileInfo::exists(folder));
        // A file where the folder should be is named as what it is.
        const CliRun underFile = runCli({"new", file + QStringLiteral("/a.kvr")});
        QCOMPARE(underFile.exitCode, 1);
        QCOMPARE(underFile.err, QStringLiteral("“%1”不是文件夹，无法在其中新建数据库。\n").arg(file));
        QCOMPARE(runCli({"new", ""}).exitCode, 2);
    }

    void addFilesTheMemberAsEntered_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("birthday");  // as stored, Gregorian
        QTest::addColumn<bool>("male");
        QTest::addColumn<int>("parent");
        QTest::addColumn<bool>("privacy");
        QTest::newRow("Gregorian") << QStringList{"--sex", "M", "--birth", "1990-01-27 10:00"}
                                   << "1990-01-27 10:00" << true << 1 << false;
        QTest::newRow("first supported minute") << QStringList{"--sex", "F", "--birth", "1902-01-01 00:00"}
                                                << "1902-01-01 00:00" << false << 1 << false;
        QTest::newRow("29 February of a leap year")
            << QStringList{"--sex", "F", "--birth", "2000-02-29 23:59"} << "2000-02-29 23:59" << false << 1
            << false;
        // 正月初一 of 1984 is 2 February 1984.
        QTest::newRow("lunar") << QStringList{"--sex", "M", "--birth", "1984-01-01 08:30", "--lunar"}
                               << "1984-02-02 08:30" << true << 1 << false;
        // 闰四月初一 of 2020 is 23 May 2020.
        QTest::newRow("lunar leap month")
            << QStringList{"--sex", "F", "--birth", "2020-04-01 12:05", "--lunar", "--leap"}
            << "2020-05-23 12:05" << false << 1 << false;
        QTest::newRow("in a group, private")
            << QStringList{"--sex", "M", "--birth", "1975-06-30 23:00", "--parent", "3", "--private"}
            << "1975-06-30 23:00" << true << 3 << true;
        QTest::newRow("options written with =")
            << QStringList{"--sex=F", "--birth=1988-08-08 08:08", "--parent=8"} << "1988-08-08 08:08" << false
            << 8 << false;
    }
    void addFilesTheMemberAsEntered()
    {
        QFETCH(QStringList, options);
        const QString file = newFile();
        const CliRun run = runCli(QStringList{"add", file, "--name", "李四"} + options);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("9\n"));  // after the eight default records

        const QList<QJsonObject> records = jsonLines(runCli({"list", file, "--json"}).out);
        QCOMPARE(records.size(), 9);
        const QJsonObject member = records.last();
        QCOMPARE(member["ID"].toInt(), 9);
        QCOMPARE(member["Type"].toInt(), 0);
        QCOMPARE(member["Name"].toString(), QStringLiteral("李四"));
        QTEST(member["Birthday"].toString(), "birthday");
        QTEST(member["Sex"].toBool(), "male");
        QTEST(member["ParentID"].toInt(), "parent");
        QTEST(member["Privacy"].toBool(), "privacy");
        QCOMPARE(member["Come"].toString(), today());
    }

    void addGivesTheNextId()
    {
        const QString file = fileWithMember();
        const CliRun second =
            runCli({"add", file, "--name", " ", "--sex", "F", "--birth", "2050-12-31 23:59"});
        QCOMPARE(second.out, QStringLiteral("10\n"));  // a name of one blank is a name
    }

    void addRefusals_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");  // the first line of standard error
        QTest::addColumn<bool>("badUsage");    // followed by the usage text
        const QString range = QStringLiteral("本软件有效工作范围为1902年－2050年");
        const QString invalid = QStringLiteral("无效的日期");
        auto member = [](const QString &name, const QString &birth, const QStringList &more = {}) {
            return QStringList{"--name", name, "--sex", "F", "--birth", birth} + more;
        };
        // Refused as the details page refuses them.
        QTest::newRow("empty name") << member("", "1990-01-01 00:00") << "姓名不可为空" << false;
        QTest::newRow("empty name before the year")
            << member("", "1901-01-01 00:00") << "姓名不可为空" << false;
        QTest::newRow("year 1901") << member("甲", "1901-12-31 23:59") << range << false;
        QTest::newRow("year 2051") << member("甲", "2051-01-01 00:00") << range << false;
        QTest::newRow("lunar year 1901") << member("甲", "1901-12-01 00:00", {"--lunar"}) << range << false;
        QTest::newRow("1999-02-29") << member("甲", "1999-02-29 00:00") << invalid << false;
        QTest::newRow("hour 24") << member("甲", "1999-03-01 24:00") << invalid << false;
        QTest::newRow("minute 60") << member("甲", "1999-03-01 23:60") << invalid << false;
        QTest::newRow("lunar month 13") << member("甲", "1999-13-01 00:00", {"--lunar"}) << invalid << false;
        // 2021 has no leap month.
        QTest::newRow("leap month the year lacks")
            << member("甲", "2021-04-01 00:00", {"--lunar", "--leap"}) << invalid << false;
        QTest::newRow("year no number")
            << member("甲", "abc-01-01 00:00") << "'abc' is not a valid integer value" << false;
        QTest::newRow("name GBK cannot write")
            << member("😀", "1990-01-01 00:00") << "字段 Name 含有 GBK 无法表示的字符“😀”，不能保存" << false;
        QTest::newRow("name longer than its field")
            << member("一二三四五六七八九十甲乙丙丁戊己庚", "1990-01-01 00:00")
            << "Name 太长：占 34 个字节（GBK），最多 32 个" << false;
        QTest::newRow("tab in the name")
            << member("张\t三", "1990-01-01 00:00") << "字段 Name 含有控制字符 U+0009，不能保存" << false;
        QTest::newRow("parent is a member") << member("甲", "1990-01-01 00:00", {"--parent", "9"})
                                            << "ID 为 9 的记录是成员“张三”，不是分组" << false;
        QTest::newRow("parent missing")
            << member("甲", "1990-01-01 00:00", {"--parent", "99"}) << "没有 ID 为 99 的分组" << false;
        // Bad usage.
        QTest::newRow("sex X") << QStringList{"--name", "甲", "--sex", "X", "--birth", "1990-01-01 00:00"}
                               << "--sex 应为 M（男）或 F（女），而不是“X”" << true;
        QTest::newRow("sex missing") << QStringList{"--name", "甲", "--birth", "1990-01-01 00:00"}
                                     << "add 需要 --name、--sex 和 --birth" << true;
        QTest::newRow("unknown option")
            << member("甲", "1990-01-01 00:00", {"--colour", "red"}) << "命令 add 没有选项 --colour" << true;
        QTest::newRow("birth of another shape")
            << member("甲", "1990/01/01") << "--birth 应写作 \"YYYY-MM-DD HH:MM\"，而不是“1990/01/01”"
            << true;
        QTest::newRow("leap without lunar")
            << member("甲", "1990-01-01 00:00", {"--leap"}) << "--leap 只用于阴历日期（--lunar）" << true;
        QTest::newRow("parent no number") << member("甲", "1990-01-01 00:00", {"--parent", "x"})
                                          << "--parent 应为分组的 ID，而不是“x”" << true;
        QTest::newRow("option given twice")
            << member("甲", "1990-01-01 00:00", {"--name", "乙"}) << "选项 --name 给了不止一次" << true;
        QTest::newRow("operand too many")
            << member("甲", "1990-01-01 00:00", {"other.kvr"}) << "多余的参数“other.kvr”" << true;
    }
    void addRefusals()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QFETCH(bool, badUsage);
        const QString file = fileWithMember();
        const QByteArray before = fileBytes(file);
        const CliRun run = runCli(QStringList{"add", file} + options);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(linesOf(run.err).value(0), message);
        QCOMPARE(run.err.contains("usage: kelo-cli"), badUsage);
        QCOMPARE(run.out, QString());
        QCOMPARE(fileBytes(file), before);
    }

    void usage()
    {
        const CliRun help = runCli({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith("usage: kelo-cli"));
        QCOMPARE(help.err, QString());
        QCOMPARE(runCli({"add", "--help"}).out, help.out);

        for (const QStringList &arguments :
             {QStringList{}, QStringList{"frobnicate", "x.kvr"}, QStringList{"list"},
              QStringList{"import", "x.kvr"}, QStringList{"export", "x.kvr"},
              QStringList{"export", "x.kvr", "--csv", "--json"},
              QStringList{"list", "x.kvr", "--json=yes"}}) {
            const CliRun bad = runCli(arguments);
            QVERIFY2(bad.exitCode == 2, qPrintable(arguments.join(' ')));
            QVERIFY2(bad.err.contains("usage: kelo-cli"), qPrintable(arguments.join(' ')));
            QCOMPARE(bad.out, QString());
        }
    }

    void listShowsEveryRecord()
    {
        const QString file = fileWithMember();
        runCli({"add", file, "--name", "Ann Lee", "--sex", "F", "--birth", "1984-01-01 08:30", "--lunar",
                "--parent", "3", "--private"});
        {
            // A tab in the name, which only another program writes.
            RecordStore store;
            QVERIFY(store.OpenDatabase(file, QString()));
            UsersRecord ann = store.ReadRecord(10);
            ann.Name = "Ann\tLee";
            store.UpdateRecord(ann);
        }
        const QStringList lines = linesOf(runCli({"list", file}).out);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[0], "1\t-1\t全部\t显示全部\t\t\t" + today() + "\t");
        QCOMPARE(lines[3], "4\t1\t分组\t同学\t\t\t" + today() + "\t");
        QCOMPARE(lines[8], "9\t1\t成员\t张三\t男\t1990-01-27 10:00\t" + today() + "\t");
        // A tab in a name does not break the columns.
        QCOMPARE(lines[9], "10\t3\t成员\tAnn Lee\t女\t1984-02-02 08:30\t" + today() + "\t保密");
    }

    void listJsonHasTheFieldsOfUsers()
    {
        const QString file = fileWithMember();
        const QStringList lines = linesOf(runCli({"list", file, "--json"}).out);
        QCOMPARE(lines.size(), 9);
        // The keys in the stored order, each once.
        static const QRegularExpression key(QStringLiteral("\"(\\w+)\":"));
        for (const QString &line : lines) {
            QStringList keys;
            for (const auto &m : key.globalMatch(line))
                keys << m.captured(1);
            QCOMPARE(keys, FieldNames);
            QVERIFY(!QJsonDocument::fromJson(line.toUtf8()).isNull());
        }
        const QJsonObject member = QJsonDocument::fromJson(lines.last().toUtf8()).object();
        QCOMPARE(member["ID"].type(), QJsonValue::Double);
        QCOMPARE(member["Fee"].type(), QJsonValue::Double);
        QCOMPARE(member["Sex"].type(), QJsonValue::Bool);
        QCOMPARE(member["Privacy"].type(), QJsonValue::Bool);
        QCOMPARE(member["Birthday"].toString(), QStringLiteral("1990-01-27 10:00"));
        QCOMPARE(member["Come"].toString(), today());
        QCOMPARE(member["Memo"].toString(), QString());
    }

    void missingFileFails_data()
    {
        QTest::addColumn<QStringList>("arguments");  // FILE is appended
        QTest::newRow("list") << QStringList{"list"};
        QTest::newRow("check") << QStringList{"check"};
        QTest::newRow("export") << QStringList{"export", "--csv"};
        QTest::newRow("add") << QStringList{"add",     "--name",          "甲", "--sex", "M",
                                            "--birth", "1990-01-01 00:00"};
        QTest::newRow("protect") << QStringList{"protect"};
        QTest::newRow("unprotect") << QStringList{"unprotect"};
    }
    void missingFileFails()
    {
        QFETCH(QStringList, arguments);
        const QString missing = m_dir.filePath(QStringLiteral("missing.kvr"));
        arguments.insert(1, missing);
        const CliRun run = runCli(arguments, {{"KELO_NEW_PASSWORD", "x"}});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("找不到数据库文件“%1”。\n").arg(missing));
        QCOMPARE(run.out, QString());
        QVERIFY(!QFile::exists(missing));
    }

    void fileInUseIsReadOnly()
    {
        const QString file = fileWithMember();
        const QString csv = m_dir.filePath(QStringLiteral("one.csv"));
        {
            QFile data(csv);
            QVERIFY(data.open(QIODevice::WriteOnly));
            data.write("Name,Birthday\r\n王五,1990-01-01 00:00\r\n");
        }
        RecordSession holder;
        QVERIFY(holder.OpenDatabase(file, QString()));
        const QByteArray before = fileBytes(file);

        for (const QStringList &writing :
             {QStringList{"add", file, "--name", "甲", "--sex", "M", "--birth", "1990-01-01 00:00"},
              QStringList{"import", file, csv}, QStringList{"protect", file}, QStringList{"unprotect", file},
              QStringList{"new", file, "--force"}}) {
            const CliRun run = runCli(writing, {{"KELO_NEW_PASSWORD", "x"}});
            QVERIFY2(run.exitCode == 1, qPrintable(writing.first()));
            QVERIFY2(run.err.contains(InUse), qPrintable(run.err));
        }
        QCOMPARE(fileBytes(file), before);

        const CliRun list = runCli({"list", file});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(linesOf(list.out).size(), 9);
        QCOMPARE(runCli({"export", file, "--csv"}).exitCode, 0);
        QCOMPARE(runCli({"check", file}).out, QStringLiteral("ok\n"));

        holder.CloseDatabase();
        QCOMPARE(runCli({"add", file, "--name", "甲", "--sex", "M", "--birth", "1990-01-01 00:00"}).out,
                 QStringLiteral("10\n"));
    }

    void checkTellsASoundFileFromADamagedOne_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("sound") << "" << 0 << "";
        QTest::newRow("database of another program") << "foreign" << 1 << "“%1”不是 Kelo 数据库。";
        QTest::newRow("cut short") << "cut" << 1 << "数据库文件“%1”已损坏。";
        QTest::newRow("index differs from its table") << "index" << 1 << "数据库文件“%1”已损坏。";
    }
    void checkTellsASoundFileFromADamagedOne()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        const QString file = fileWithMember();
        QByteArray bytes = fileBytes(file);
        if (damage == "foreign") {
            QVERIFY(QFile::remove(file));
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE Notes (Text TEXT)", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
            bytes = fileBytes(file);
        } else if (damage == "cut") {
            bytes.truncate(bytes.size() - 4096);
        } else if (damage == "index") {
            // Another name in the entry of the index ByName only: the pages are
            // whole, so only the full check sees that the index no longer
            // matches the table.
            qint64 root = 0;
            {
                RecordStore store;
                QVERIFY(store.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
                sqlite3_stmt *s = nullptr;
                sqlite3_prepare_v2(store.handle(), "SELECT rootpage FROM sqlite_master WHERE name = 'ByName'",
                                   -1, &s, nullptr);
                QCOMPARE(sqlite3_step(s), SQLITE_ROW);
                root = sqlite3_column_int64(s, 0);
                sqlite3_finalize(s);
            }
            const qsizetype page = (root - 1) * 4096;
            const qsizetype at = bytes.indexOf("张三", page);
            QVERIFY(at >= page && at < page + 4096);
            bytes[at + 5] = bytes[at + 5] + 1;  // 三 becomes 丄, same length
        }
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        const CliRun run = runCli({"check", file});
        QTEST(run.exitCode, "exitCode");
        QCOMPARE(run.out, message.isEmpty() ? QStringLiteral("ok\n") : QString());
        QCOMPARE(linesOf(run.err).value(0), message.arg(QFileInfo(file).fileName()));
        if (damage == "index") {
            QVERIFY(run.err.contains("ByName"));
            QCOMPARE(runCli({"list", file}).exitCode, 0);  // the quick check passes
        }
    }

    void protectAndUnprotect()
    {
        const QString file = fileWithMember();
        const QString password = QStringLiteral("秘密 word");

        const CliRun noPassword = runCli({"protect", file});
        QCOMPARE(noPassword.exitCode, 1);
        QVERIFY(!RecordStore::IsFileEnciphered(file));

        QCOMPARE(runCli({"protect", file}, {{"KELO_NEW_PASSWORD", password}}).exitCode, 0);
        QVERIFY(RecordStore::IsFileEnciphered(file));
        {
            RecordStore store;
            StoreError error;
            QVERIFY(
                !store.OpenDatabase(file, QStringLiteral("秘密"), RecordStore::OpenMode::ReadOnly, &error));
            QCOMPARE(error.kind, StoreError::Kind::WrongPassword);
            QVERIFY(store.OpenDatabase(file, password, RecordStore::OpenMode::ReadOnly));
            QCOMPARE(store.ReadRecord(9).Name, QStringLiteral("张三"));
        }

        // Without its password the file does not open; no terminal is asked.
        const CliRun none = runCli({"list", file});
        QCOMPARE(none.exitCode, 1);
        QCOMPARE(none.err, QStringLiteral("没有输入密码。\n"));
        const CliRun wrong = runCli({"list", file}, {{"KELO_PASSWORD", "秘密"}});
        QCOMPARE(wrong.exitCode, 1);
        QCOMPARE(wrong.err, QStringLiteral("密码错误。\n"));
        const CliRun wrongAdd =
            runCli({"add", file, "--name", "甲", "--sex", "M", "--birth", "1990-01-01 00:00"},
                   {{"KELO_PASSWORD", ""}});
        QCOMPARE(wrongAdd.exitCode, 1);
        QCOMPARE(wrongAdd.err, QStringLiteral("密码错误。\n"));
        const CliRun right = runCli({"list", file}, {{"KELO_PASSWORD", password}});
        QCOMPARE(right.exitCode, 0);
        QCOMPARE(linesOf(right.out).size(), 9);

        // A new password in place of the old one.
        QCOMPARE(
            runCli({"protect", file}, {{"KELO_PASSWORD", password}, {"KELO_NEW_PASSWORD", "新"}}).exitCode,
            0);
        {
            RecordStore store;
            QVERIFY(!store.OpenDatabase(file, password, RecordStore::OpenMode::ReadOnly));
            QVERIFY(store.OpenDatabase(file, QStringLiteral("新"), RecordStore::OpenMode::ReadOnly));
        }

        QCOMPARE(runCli({"unprotect", file}, {{"KELO_PASSWORD", password}}).exitCode, 1);
        QVERIFY(RecordStore::IsFileEnciphered(file));
        QCOMPARE(runCli({"unprotect", file}, {{"KELO_PASSWORD", "新"}}).exitCode, 0);
        QVERIFY(!RecordStore::IsFileEnciphered(file));
        {
            RecordStore store;
            QVERIFY(store.OpenDatabase(file, RecordStore::PasswordPrompt{}));
            QCOMPARE(store.ReadRecord(9).Name, QStringLiteral("张三"));
        }
        // A plain file stays plain.
        QCOMPARE(runCli({"unprotect", file}).exitCode, 0);
        QVERIFY(!RecordStore::IsFileEnciphered(file));
    }
};

QTEST_GUILESS_MAIN(TestCliRecords)
#include "tst_cli_records.moc"
