// The charts of every member the list shows at once: one PDF with a page a
// chart, PNG files named by member (never over a file already there), the
// text of every chart in one file; a cancelled run leaves no file, and the
// chart on screen stays as it was.

#include "AppHarness.h"

#include <QDir>
#include <QRegularExpression>
#include <QStatusBar>

namespace {

QByteArray BytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pages of a PDF as Qt writes it: one "/Type /Page" object each.
int PagesOf(const QByteArray &pdf) { return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r")); }

}  // namespace

class TestGroupCharts : public QObject {
    Q_OBJECT

    struct Fixture {
        Harness h;
        int zhang = 0, li = 0, wang = 0, secret = 0;
        QTemporaryDir out;
        Fixture()
        {
            h.start();
            std::tie(zhang, li, wang, secret) = h.addFourMembers();
            h.clickNode(2);  // 亲戚: 李四 and 张三 (赵六 is private, not shown)
            h.dialogs.clear();
        }
        TfrmMain &w() { return *h.window; }
    };

private slots:
    void initTestCase() { UseTestLocations(); }
    void init() { ClearSettings(); }

    void onePdfWithAPageAChart()
    {
        Fixture f;
        const QString pdf = f.out.filePath(QStringLiteral("亲戚.pdf"));
        f.h.dialogs.answerText(pdf);
        f.w().actGroupPdf->trigger();
        QCOMPARE(f.h.dialogs.calls.last().kind, QStringLiteral("save"));
        QCOMPARE(f.h.dialogs.calls.last().preset,
                 QStringLiteral("亲戚"));  // the file is offered under the group's name
        const QByteArray bytes = BytesOf(pdf);
        QVERIFY(bytes.startsWith("%PDF-"));
        QCOMPARE(PagesOf(bytes), 2);
        QCOMPARE(f.h.dialogs.progressCaptions, QStringList{QStringLiteral("列表中的命盘")});
        QCOMPARE(f.w().statusBar()->currentMessage(),
                 QStringLiteral("已导出 2 张命盘：%1").arg(QDir::toNativeSeparators(pdf)));
    }

    // A member chosen in the tree lists its group, and the file is offered
    // under that group's name; a name a file system refuses is made safe;
    // the root lists every member.
    void theFileOfferedUnderTheListsName()
    {
        Fixture f;
        f.h.clickNode(f.wang);  // 王五, under 朋友
        f.h.dialogs.answerCancel();
        f.w().actGroupText->trigger();
        QCOMPARE(f.h.dialogs.calls.last().preset, QStringLiteral("朋友"));
        f.h.model().rename(3, QStringLiteral("朋友/同事"));
        f.h.clickNode(3);
        f.h.dialogs.answerCancel();
        f.w().actGroupPdf->trigger();
        QCOMPARE(f.h.dialogs.calls.last().preset, QStringLiteral("朋友_同事"));
        f.h.clickNode(int(f.h.model().rootId()));
        f.h.dialogs.answerCancel();
        f.w().actGroupPdf->trigger();
        QCOMPARE(f.h.dialogs.calls.last().preset, QStringLiteral("全部成员"));
        QCOMPARE(f.h.dialogs.unanswered, 0);
    }

    // A name as a file name: what a file system refuses or hides made safe.
    void fileNameOfAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "张三"
                               << "张三";
        QTest::newRow("slash and colon") << "朋友/同事:甲"
                                         << "朋友_同事_甲";
        QTest::newRow("hidden") << ". abc"
                                << "abc";
        QTest::newRow("dots alone") << ".."
                                    << "_";
        QTest::newRow("blank") << "  "
                               << "_";
        QTest::newRow("control") << "a\tb"
                                 << "a_b";
        QTest::newRow("device") << "CON"
                                << "CON_";
        QTest::newRow("device, other case, extension") << "com1.txt"
                                                       << "com1.txt_";
        QTest::newRow("not a device") << "CONSOLE"
                                      << "CONSOLE";
    }
    void fileNameOfAName()
    {
        QFETCH(QString, name);
        QTEST(FileNameOf(name), "file");
    }

    void pngFilesNamedByMember()
    {
        Fixture f;
        const QString folder = f.out.path();
        // A file of one name is there already: it is kept.
        QFile old(folder + QStringLiteral("/张三.png"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("mine");
        old.close();
        f.h.dialogs.answerText(folder);
        f.w().actGroupPng->trigger();
        QCOMPARE(BytesOf(folder + QStringLiteral("/张三.png")), QByteArray("mine"));
        for (const QString &name : {QStringLiteral("李四.png"), QStringLiteral("张三-%1.png").arg(f.zhang)}) {
            const QImage picture(folder + u'/' + name);
            QVERIFY2(!picture.isNull(), qPrintable(name));
            QVERIFY(picture.width() >= 723 && picture.height() >= 515);
        }
    }

    void theTextOfEveryChartInOneFile()
    {
        Fixture f;
        const QString text = f.out.filePath(QStringLiteral("亲戚.txt"));
        f.h.dialogs.answerText(text);
        f.w().actGroupText->trigger();
        const QString written = QString::fromUtf8(BytesOf(text));
        QCOMPARE(written.count(QStringLiteral("【命盘】")), 2);
        QVERIFY(written.contains(QStringLiteral("姓名：张三")));
        QVERIFY(written.contains(QStringLiteral("姓名：李四")));
        QVERIFY(!written.contains(QStringLiteral("赵六")));
    }

    // Cancelled at the second chart: no file is left, and the chart on
    // screen is the one it was.
    void cancelledLeavesNothing()
    {
        Fixture f;
        f.h.clickNode(f.zhang);
        f.h.clickPage(2);
        QCOMPARE(f.w().tsMing->Name, QStringLiteral("张三"));
        const QImage screen = f.w().tsMing->Picture().copy();
        f.h.dialogs.clear();
        f.h.dialogs.cancelProgressAt = 1;
        for (QAction *action : {f.w().actGroupPdf, f.w().actGroupText}) {
            const QString file = f.out.filePath(action == f.w().actGroupPdf ? QStringLiteral("c.pdf")
                                                                            : QStringLiteral("c.txt"));
            f.h.dialogs.answerText(file);
            action->trigger();
            QVERIFY(!QFile::exists(file));
            QCOMPARE(f.w().statusBar()->currentMessage(), QStringLiteral("已取消，没有留下文件"));
        }
        QCOMPARE(f.w().tsMing->Name, QStringLiteral("张三"));
        QCOMPARE(f.w().tsMing->Picture(), screen);
        QCOMPARE(QDir(f.out.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestGroupCharts)
#include "tst_group_charts.moc"
