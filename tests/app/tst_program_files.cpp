// Where the program keeps and finds its files: the sample database beside a
// program run from its own folder, in the user's data folder for a folder it
// cannot write or an installation; the explanation database beside the
// program, in the installation's data folder, or in the desktop's.

#include "AppHarness.h"
#include "ProgramFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestProgramFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestLocations(); }

    void sampleGoesToTheDataFolderWhenTheProgramFolderIsReadOnly()
    {
        // No one, not even the administrator, can make files in /proc.
        const QString sample = ProgramFiles::SamplePath(QStringLiteral("/proc"));
        QCOMPARE(QFileInfo(sample).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QCOMPARE(QFileInfo(sample).fileName(), QStringLiteral("Sample.kvr"));
        // A writable program folder keeps the sample beside the program.
        QTemporaryDir dir;
        QCOMPARE(ProgramFiles::SamplePath(dir.path()), dir.filePath("Sample.kvr"));
    }

    // An installation is bin/ with share/qarn/kelo beside it.
    void installedLayout()
    {
        QTemporaryDir prefix;
        const QString bin = prefix.filePath("bin");
        const QString data = ProgramFiles::InstalledDataDir(bin);
        QCOMPARE(data, prefix.filePath("share/qarn/kelo"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(data));
        // Without 00.dll in the data folder the program's folder is its own.
        QCOMPARE(ProgramFiles::SamplePath(bin), QDir(bin).filePath("Sample.kvr"));
        QVERIFY(QFile::copy(BuiltStarDatabase(), data + "/00.dll"));
        // With it, the sample is the user's, even in a folder root can write.
        QCOMPARE(QFileInfo(ProgramFiles::SamplePath(bin)).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // An existing sample beside the program stays in use.
        QFile beside(QDir(bin).filePath("Sample.kvr"));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.close();
        QCOMPARE(ProgramFiles::SamplePath(bin), beside.fileName());
    }

    void starDatabaseIsLookedForInOrder()
    {
        QTemporaryDir prefix;
        const QString bin = prefix.filePath("bin");
        const QString data = ProgramFiles::InstalledDataDir(bin);
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(data));
        // Nowhere: the name beside the program, so the failure names it.
        QCOMPARE(ProgramFiles::StarDatabase(bin), QDir(bin).filePath("00.dll"));
        // In the desktop's data folders.
        const QString shared =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/qarn/kelo";
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(QFile::copy(BuiltStarDatabase(), shared + "/00.dll"));
        QCOMPARE(ProgramFiles::StarDatabase(bin), shared + "/00.dll");
        // The installation's data folder comes before the desktop's.
        QVERIFY(QFile::copy(BuiltStarDatabase(), data + "/00.dll"));
        QCOMPARE(ProgramFiles::StarDatabase(bin), data + "/00.dll");
        // Beside the program comes first.
        QVERIFY(QFile::copy(BuiltStarDatabase(), bin + "/00.dll"));
        QCOMPARE(ProgramFiles::StarDatabase(bin), bin + "/00.dll");
        QFile::remove(shared + "/00.dll");
    }
};

QTEST_MAIN(TestProgramFiles)
#include "tst_program_files.moc"
