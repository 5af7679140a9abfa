// Qt's own texts and dates in Chinese, whatever the system's language, and
// the real file dialogs opening beside the database.

#include "KeloApplication.h"
#include "QtDialogs.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <functional>

namespace {

// Runs look on the file dialog once it is shown, then closes it.
void WhenFileDialogShows(std::function<void(QFileDialog &)> look)
{
    QTimer::singleShot(0, [look] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        look(*dialog);
        dialog->reject();
    });
}

}  // namespace

class TestChineseInterface : public QObject {
    Q_OBJECT
private slots:
    // Each test installs Qt's translation afresh: the last one goes.
    void cleanup()
    {
        for (QTranslator *t : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly))
            delete t;  // leaves the application's list as it goes
        QLocale::setDefault(QLocale::c());
    }

    // Whatever the system's language, the interface is Chinese; a Chinese
    // system keeps its own variant.
    void qtTextsAndDatesAreChinese_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QLocale::Territory>("territory");
        QTest::addColumn<QString>("lookIn");
        QTest::addColumn<QString>("folder");
        const QString simplified = QString::fromUtf8("查找范围："), folder = QString::fromUtf8("文件夹");
        QTest::newRow("English system") << "en_US" << QLocale::China << simplified << folder;
        QTest::newRow("C system") << "C" << QLocale::China << simplified << folder;
        QTest::newRow("mainland") << "zh_CN" << QLocale::China << simplified << folder;
        QTest::newRow("Taiwan") << "zh_TW" << QLocale::Taiwan << QString::fromUtf8("尋找於：")
                                << QString::fromUtf8("資料夾");
        // No traditional translation for Hong Kong: the simplified one.
        QTest::newRow("Hong Kong") << "zh_HK" << QLocale::HongKong << simplified << folder;
    }
    void qtTextsAndDatesAreChinese()
    {
        QFETCH(QString, system);
        QFETCH(QLocale::Territory, territory);
        QFETCH(QString, lookIn);
        QFETCH(QString, folder);
        QVERIFY(KeloApplication::UseChineseInterface(*qApp, QLocale(system)));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().territory(), territory);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
        // The file dialog's type column, which Qt's catalogue lacks.
        QFileIconProvider icons;
        QCOMPARE(icons.type(QFileInfo(QDir::tempPath())), folder);
        // 2024-03-15 was a Friday.
        const QString longDate = QLocale().toString(QDate(2024, 3, 15), QLocale::LongFormat);
        QVERIFY2(longDate.startsWith(u"2024年3月15日") && longDate.endsWith(u"星期五"), qPrintable(longDate));
        // The date picker's calendar takes the default locale.
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().language(), QLocale::Chinese);
    }

    void fileDialogsOpenBesideTheDatabase_data()
    {
        QTest::addColumn<QString>("kind");  // open, picture or folder
        QTest::addColumn<QString>("file");  // one the dialog's filter shows
        QTest::newRow("open") << "open" << QStringLiteral("客户.kvr");
        QTest::newRow("picture") << "picture" << QStringLiteral("命盘.gif");
        QTest::newRow("folder") << "folder" << QStringLiteral("命盘图片");
    }
    void fileDialogsOpenBesideTheDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QVERIFY(KeloApplication::UseChineseInterface(*qApp, QLocale(QStringLiteral("en_US"))));
        QTemporaryDir folder;
        const QString made = folder.filePath(file);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(made));
        } else {
            QFile f(made);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        std::error_code failed;
        std::filesystem::last_write_time(
            made.toStdString(),
            std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                std::chrono::seconds(QDateTime(QDate(2024, 3, 15), QTime(10, 20)).toSecsSinceEpoch()))),
            failed);
        QVERIFY(!failed);
        QtDialogs dialogs;
        dialogs.setDocumentFolder(folder.path());
        QString shownIn, lookIn, modified;
        QSize size;
        WhenFileDialogShows([&](QFileDialog &dialog) {
            shownIn = dialog.directory().absolutePath();
            size = dialog.size();
            if (auto *label = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel")))
                lookIn = label->text();
            // The file list fills in the background; its date is written the
            // Chinese way, whatever the system's locale.
            auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            QVERIFY(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 1; }, 5000));
            modified = view->model()->index(0, 3, view->rootIndex()).data().toString();
        });
        const QString chosen =
            kind == QLatin1String("picture")
                ? dialogs.pictureFileName(QStringLiteral("导出图片"), QStringLiteral("GIF (*.gif)"))
            : kind == QLatin1String("folder")
                ? dialogs.folderName(QStringLiteral("选择保存命盘图片的文件夹"))
                : dialogs.openFileName(QStringLiteral("数据库(*.kvr)"), QStringLiteral("kvr"));
        QVERIFY(chosen.isEmpty());
        QCOMPARE(shownIn, QDir(folder.path()).absolutePath());
        QCOMPARE(lookIn, QString::fromUtf8("查找范围："));
        QCOMPARE(modified, QStringLiteral("2024/3/15 10:20"));
        QVERIFY(size.width() >= 780 && size.height() >= 460);
    }

    // With no database open, or its folder gone, the user's documents.
    void withoutTheDatabaseFolderTheDocuments()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        QtDialogs dialogs;
        QCOMPARE(dialogs.StartFolder(), documents);
        dialogs.setDocumentFolder(QDir::tempPath() + QStringLiteral("/kelo-no-such-folder"));
        QCOMPARE(dialogs.StartFolder(), documents);
        QString shownIn;
        WhenFileDialogShows([&](QFileDialog &dialog) { shownIn = dialog.directory().absolutePath(); });
        dialogs.saveFileName(QStringLiteral("数据库(*.kvr)"), QStringLiteral("kvr"));
        QCOMPARE(shownIn, documents);

        // A name proposed is offered with its suffix, in the folder.
        QString offered;
        WhenFileDialogShows([&](QFileDialog &dialog) {
            if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                offered = name->text();
        });
        dialogs.saveFileName(QStringLiteral("PDF 文件(*.pdf)"), QStringLiteral("pdf"),
                             QStringLiteral("亲戚"));
        QCOMPARE(offered, QStringLiteral("亲戚.pdf"));
    }

    // A chart printed into a PDF file is proposed beside the database; the
    // program's folder is its own again after.
    void printToFileProposesTheDatabaseFolder()
    {
        const QString folder = QDir::homePath() + QStringLiteral("/kelo-print-test");
        QVERIFY(QDir().mkpath(folder));
        QtDialogs dialogs;
        dialogs.setDocumentFolder(folder);
        QPrinter printer;
        printer.setDocName(QStringLiteral("Kelo-张三"));
        const QString before = QDir::currentPath();
        QString proposed, current;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            current = QDir::currentPath();
            if (auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
                proposed = file->text();
            static_cast<QDialog *>(dialog)->reject();
        });
        QVERIFY(!dialogs.printDialog(printer));
        QCOMPARE(current, folder);
        QCOMPARE(QDir::currentPath(), before);
        // Under X the dialog adds the chart's name (Kelo-张三.pdf); here the
        // folder alone.
        QVERIFY2(proposed.startsWith(folder + u'/'), qPrintable(proposed));
    }
};

QTEST_MAIN(TestChineseInterface)
#include "tst_chinese_interface.moc"
