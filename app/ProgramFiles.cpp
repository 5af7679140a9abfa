#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace ProgramFiles {

namespace {

const QString StarFile = QStringLiteral("00.dll");

}  // namespace

QString InstalledDataDir(const QString &programDir)
{
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(KELO_DATA_FROM_BIN)));
}

QString SamplePath(const QString &programDir)
{
    const QString inProgramDir = QDir(programDir).filePath(QStringLiteral("Sample.kvr"));
    if (QFileInfo::exists(inProgramDir))
        return inProgramDir;
    // An installed program's folder is not the user's to write, even when
    // the file system would let them (root): the explanations installed
    // beside it in the data folder tell an installation.
    const bool installed = QFileInfo::exists(QDir(InstalledDataDir(programDir)).filePath(StarFile));
    QTemporaryFile probe(QDir(programDir).filePath(QStringLiteral("kelo-XXXXXX")));
    if (!installed && probe.open())
        return inProgramDir;
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);
    return QDir(dataDir).filePath(QStringLiteral("Sample.kvr"));
}

QString StarDatabase(const QString &programDir)
{
    if (programDir.isEmpty())
        return StarDatabase(QCoreApplication::applicationDirPath());
    const QString beside = QDir(programDir).filePath(StarFile);
    for (const QString &candidate : {beside, QDir(InstalledDataDir(programDir)).filePath(StarFile)})
        if (QFileInfo::exists(candidate))
            return candidate;
    const QString shared =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("qarn/kelo/") + StarFile);
    return shared.isEmpty() ? beside : shared;
}

QSettings Settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qarn"),
                     QStringLiteral("kelo"));
}

}  // namespace ProgramFiles
