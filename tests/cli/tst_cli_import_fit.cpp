// kelo-cli import of values that do not fit their field: a text longer in
// GBK than the field holds, a fee beyond the currency's range or finer than
// its ten-thousandths, a control character in a text. Each refuses its row
// with the line and the reason, and nothing is imported; values that just
// fit are stored as written.

#include "CliRun.h"

namespace {

// Sixteen characters of two GBK bytes each: 32 bytes, the size of Name.
const QByteArray SixteenHanzi = "一二三四五六七八九十甲乙丙丁戊己";

}  // namespace

class TestCliImportFit : public QObject {
    Q_OBJECT
    CliFolder m_folder{u'i'};

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void importRefusesWhatDoesNotFit_data()
    {
        // A member row under the header Name,Birthday,<column>; the row is
        // line 3, after a row that fits.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("column");
        QTest::addColumn<QByteArray>("cell");  // as written in the CSV
        QTest::addColumn<QString>("reason");
        const QByteArray name = "乙";
        const QString range =
            QStringLiteral("Fee 应在 -922337203685477.5808 到 922337203685477.5807 之间，而不是“%1”");

        QTest::newRow("name of 17 characters")
            << SixteenHanzi + "庚" << QByteArray("Nickname") << QByteArray()
            << "Name 太长：占 34 个字节（GBK），最多 32 个";
        QTest::newRow("nickname of 33 letters") << name << QByteArray("Nickname") << QByteArray(33, 'a')
                                                << "Nickname 太长：占 33 个字节（GBK），最多 32 个";
        QTest::newRow("zip of 7 digits") << name << QByteArray("Zip") << QByteArray("1234567")
                                         << "Zip 太长：占 7 个字节（GBK），最多 6 个";
        QTest::newRow("address of 256 bytes with its line break")
            << name << QByteArray("Addr") << "\"" + QByteArray(254, 'x') + "\r\n\""
            << "Addr 太长：占 256 个字节（GBK），最多 255 个";
        QTest::newRow("group name of 33 bytes")
            << name << QByteArray("Group") << "朋友/" + QByteArray(33, 'g')
            << QStringLiteral("分组名“%1”太长：占 33 个字节（GBK），最多 32 个").arg(QString(33, u'g'));

        QTest::newRow("fee far beyond the range")
            << name << QByteArray("Fee") << QByteArray("-99999999999999999")
            << range.arg("-99999999999999999");
        QTest::newRow("fee just above the range")
            << name << QByteArray("Fee") << QByteArray("922337203685477.5808")
            << range.arg("922337203685477.5808");
        QTest::newRow("fee just below the range")
            << name << QByteArray("Fee") << QByteArray("-922337203685477.5809")
            << range.arg("-922337203685477.5809");
        QTest::newRow("fee of five decimals")
            << name << QByteArray("Fee") << QByteArray("0.00001") << "Fee 最多有四位小数，而不是“0.00001”";
        // In range, but more digits than the stored number keeps.
        QTest::newRow("fee of nineteen digits")
            << name << QByteArray("Fee") << QByteArray("922337203685477.5807")
            << "Fee “922337203685477.5807”的有效数字太多，无法按原值保存";

        QTest::newRow("NUL in a nickname") << name << QByteArray("Nickname") << QByteArray("甲\0乙", 7)
                                           << "字段 Nickname 含有控制字符 U+0000，不能保存";
        QTest::newRow("tab in a job")
            << name << QByteArray("Job") << QByteArray("经\t理") << "字段 Job 含有控制字符 U+0009，不能保存";
        QTest::newRow("DEL in a telephone")
            << name << QByteArray("Tel") << QByteArray("010\x7f") << "字段 Tel 含有控制字符 U+007F，不能保存";
        QTest::newRow("line break in a nickname")
            << name << QByteArray("Nickname") << QByteArray("\"甲\n乙\"") << "字段 Nickname 不能换行";
        QTest::newRow("control character in the memo")
            << name << QByteArray("Memo") << QByteArray("\"第一行\n\x01\"")
            << "字段 Memo 含有控制字符 U+0001，不能保存";
        QTest::newRow("control character in a group name")
            << name << QByteArray("Group") << QByteArray("朋友/a\x1b")
            << "分组名含有控制字符 U+001B，不能保存";
    }
    void importRefusesWhatDoesNotFit()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, column);
        QFETCH(QByteArray, cell);
        QFETCH(QString, reason);
        const QString file = m_folder.newFile();
        const QString csv = m_folder.path(QStringLiteral("csv"));
        writeBytes(csv, "Name,Birthday," + column + "\r\n甲,1990-01-01 00:00,\r\n" + name
                            + ",1990-01-01 00:00," + cell + "\r\n");
        const CliRun run = runCli({"import", file, csv});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(linesOf(run.err), (QStringList{"第3行：" + reason, "有 1 行被拒绝，没有导入任何成员。"}));
        QCOMPARE(storedRecords(file).size(), 8);
    }

    void importStoresWhatJustFits()
    {
        const QString file = m_folder.newFile();
        const QString csv = m_folder.path(QStringLiteral("csv"));
        const QByteArray address = QByteArray(253, 'x') + "\r\n";  // 255 bytes
        writeBytes(csv, "Name,Birthday,Nickname,Zip,Addr,Memo,Fee,Group\r\n" + SixteenHanzi
                            + ",1990-01-01 00:00," + QByteArray(32, 'n') + ",123456,\"" + address
                            + "\",\"列\t一\r\n第二行\",-0.0001," + QByteArray(32, 'g') + "\r\n"
                            + "乙,1990-01-01 00:00,,,,,99999999999.9999,\r\n"
                            + "丙,1990-01-01 00:00,,,,,-123456789012.34,\r\n");
        const CliRun run = runCli({"import", file, csv});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("3\n"));

        const QList<UsersRecord> records = storedRecords(file);
        QCOMPARE(records.size(), 8 + 1 + 3);
        QCOMPARE(records[8].Name, QString(32, u'g'));  // the group, made first
        const UsersRecord &first = records[9];
        QCOMPARE(first.Name, QString::fromUtf8(SixteenHanzi));
        QCOMPARE(first.Nickname, QString(32, u'n'));
        QCOMPARE(first.Zip, QStringLiteral("123456"));
        QCOMPARE(first.Addr, QString::fromLatin1(address));
        QCOMPARE(first.Memo, QStringLiteral("列\t一\r\n第二行"));
        QCOMPARE(first.Fee, -0.0001);
        QCOMPARE(first.ParentID, records[8].ID);
        QCOMPARE(records[10].Fee, 99999999999.9999);
        QCOMPARE(records[11].Fee, -123456789012.34);
    }
};

QTEST_GUILESS_MAIN(TestCliImportFit)
#include "tst_cli_import_fit.moc"
