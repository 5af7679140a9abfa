// kelo-cli charts: the members beneath a group (its subgroups' too) into
// one PDF (a page a chart), as JSON with each chart's text, or both in one
// run, without a screen; a group path that names no group and a command
// without an output are refused, nothing written.

#include "CliRun.h"

#include <QJsonArray>

namespace {

// The pages of a PDF as Qt writes it: one "/Type /Page" object each.
int PagesOf(const QByteArray &pdf) { return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r")); }

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A Qt program started with neither display nor platform: kelo-cli must
// choose its own drawing without a screen.
QList<QPair<QString, QString>> noScreen()
{
    return {{QStringLiteral("DISPLAY"), QString()},
            {QStringLiteral("WAYLAND_DISPLAY"), QString()},
            {QStringLiteral("QT_QPA_PLATFORM"), QString()}};
}

}  // namespace

class TestCliCharts : public QObject {
    Q_OBJECT

    CliFolder m_folder{u'g'};
    QString m_file;

private slots:
    // Two members in 亲戚 (group 2 of a new file), one in its subgroup 远房
    // (made by an import), one at the root.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_file = m_folder.newFile();
        const QList<QStringList> adds{
            {"--name", "张三", "--sex", "M", "--birth", "1980-06-05 10:30", "--parent", "2"},
            {"--name", "李四", "--sex", "F", "--birth", "1990-08-15 22:10", "--parent", "2"},
            {"--name", "王五", "--sex", "F", "--birth", "1991-01-20 08:00"}};
        for (const QStringList &add : adds)
            QCOMPARE(runCli(QStringList{"add", m_file} + add).exitCode, 0);
        const QString csv = m_folder.path(QStringLiteral("csv"));
        writeBytes(csv, "Name,Sex,Birthday,Group\n赵六,1,1985-05-05 05:05,亲戚/远房\n");
        QCOMPARE(runCli({"import", m_file, csv}).exitCode, 0);
    }

    void groupIntoOnePdf()
    {
        const QString pdf = m_folder.path(QStringLiteral("pdf"));
        const CliRun run = runCli({"charts", m_file, "--group", "亲戚", "--pdf", pdf}, noScreen());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("3\n"));
        QCOMPARE(run.err, QString());
        const QByteArray bytes = fileBytes(pdf);
        QVERIFY(bytes.startsWith("%PDF-"));
        QCOMPARE(PagesOf(bytes), 3);

        // The subgroup alone; without --group, every member of the file.
        const QString sub = m_folder.path(QStringLiteral("pdf"));
        QCOMPARE(runCli({"charts", m_file, "--group", "亲戚/远房", "--pdf", sub}, noScreen()).out,
                 QStringLiteral("1\n"));
        QCOMPARE(PagesOf(fileBytes(sub)), 1);
        const QString all = m_folder.path(QStringLiteral("pdf"));
        QCOMPARE(runCli({"charts", m_file, "--pdf", all}, noScreen()).out, QStringLiteral("4\n"));
        QCOMPARE(PagesOf(fileBytes(all)), 4);
    }

    void groupAsJson()
    {
        const QString json = m_folder.path(QStringLiteral("json"));
        const CliRun run = runCli({"charts", m_file, "--group", "亲戚", "--json", json}, noScreen());
        QCOMPARE(run.exitCode, 0);
        const QJsonArray charts = QJsonDocument::fromJson(fileBytes(json)).array();
        QCOMPARE(charts.size(), 3);
        QStringList names;
        for (const QJsonValue &v : charts)
            names << v[QStringLiteral("Name")].toString();
        names.sort();
        QCOMPARE(names, (QStringList{"张三", "李四", "赵六"}));
        QJsonObject li;
        for (const QJsonValue &v : charts)
            if (v[QStringLiteral("Name")].toString() == QStringLiteral("李四"))
                li = v.toObject();
        QCOMPARE(li[QStringLiteral("Birthday")].toString(), QStringLiteral("1990-08-15 22:10"));
        const QString text = li[QStringLiteral("Chart")].toString();
        QVERIFY(text.contains(QStringLiteral("姓名：李四")));
        // 1990-08-15 is 3426 days before 2000-01-01 (戊午, the 55th day of
        // the cycle): the 49th, 壬子; 庚午 year, 甲申 month (立秋 to 白露);
        // 22:10 is 亥, whose stem on a 壬 day is 辛.
        QVERIFY2(text.contains(QStringLiteral("年柱：庚午")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("月柱：甲申")));
        QVERIFY(text.contains(QStringLiteral("日柱：壬子")));
        QVERIFY(text.contains(QStringLiteral("时柱：辛亥")));
    }

    // --pdf and --json together: one run writes both, the same three charts.
    void bothOutputsInOneRun()
    {
        const QString pdf = m_folder.path(QStringLiteral("pdf"));
        const QString json = m_folder.path(QStringLiteral("json"));
        const CliRun run =
            runCli({"charts", m_file, "--group", "亲戚", "--json", json, "--pdf", pdf}, noScreen());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("3\n"));
        QCOMPARE(PagesOf(fileBytes(pdf)), 3);
        const QJsonArray charts = QJsonDocument::fromJson(fileBytes(json)).array();
        QStringList names;
        for (const QJsonValue &v : charts)
            names << v[QStringLiteral("Name")].toString();
        names.sort();
        QCOMPARE(names, (QStringList{"张三", "李四", "赵六"}));
    }

    void refusedWithNothingWritten_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such group")
            << QStringList{"--group", "亲戚/近亲", "--pdf", "OUT"} << QStringLiteral("没有分组“亲戚/近亲”");
        QTest::newRow("a group with no member, no blank PDF")
            << QStringList{"--group", "朋友", "--pdf", "OUT"}
            << QStringLiteral("分组“朋友”下没有成员，没有写出 PDF");
        QTest::newRow("both outputs into one file")
            << QStringList{"--pdf", "OUT", "--json", "OUT"} << QStringLiteral("不能写到同一个文件");
        QTest::newRow("both outputs, a group with no member")
            << QStringList{"--group", "朋友", "--pdf", "OUT", "--json", "OUT2"}
            << QStringLiteral("分组“朋友”下没有成员，没有写出 PDF");
        QTest::newRow("no output") << QStringList{"--group", "亲戚"} << QStringLiteral("--pdf");
    }
    void refusedWithNothingWritten()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        const QString out = m_folder.path(QStringLiteral("pdf"));
        options.replaceInStrings(QStringLiteral("OUT"), out);
        const CliRun run = runCli(QStringList{"charts", m_file} + options, noScreen());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(out));
        QVERIFY(!QFile::exists(out + u'2'));
    }
};

QTEST_GUILESS_MAIN(TestCliCharts)
#include "tst_cli_charts.moc"
