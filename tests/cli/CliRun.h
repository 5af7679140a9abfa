#pragma once
// What the kelo-cli tests share: the real kelo-cli run on real files (its
// standard input a pipe, so it never finds a terminal to ask), and the
// records of a file read back through the program's own store.

#include "RecordStore.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs kelo-cli with arguments; env adds variables (KELO_PASSWORD and
// KELO_NEW_PASSWORD are otherwise unset).
inline CliRun runCli(const QStringList &arguments, const QList<QPair<QString, QString>> &env = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KELO_PASSWORD"));
    environment.remove(QStringLiteral("KELO_NEW_PASSWORD"));
    for (const auto &[name, value] : env)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KELO_CLI), arguments);
    process.closeWriteChannel();
    CliRun run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The lines of a text, without the empty one after the last line break.
inline QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Each line of `list --json` as an object.
inline QList<QJsonObject> jsonLines(const QString &text)
{
    QList<QJsonObject> objects;
    for (const QString &line : linesOf(text))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

// The records of a plain file, opened read-only, in ID order.
inline QList<UsersRecord> storedRecords(const QString &file)
{
    RecordStore store;
    QList<UsersRecord> records;
    if (!store.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly))
        return records;
    for (RecordId id : store.IdsById())
        records << store.ReadRecord(id);
    return records;
}

inline QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Writes bytes to path, replacing what it held.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The temporary folder of one test program: every file in it under a name
// of its own, made of a letter, a serial number and the suffix.
class CliFolder {
public:
    explicit CliFolder(QChar letter) : m_letter(letter) {}
    bool isValid() const { return m_dir.isValid(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // A new name with suffix ("kvr", "csv").
    QString path(const QString &suffix)
    {
        return m_dir.filePath(QStringLiteral("%1%2.%3").arg(m_letter).arg(++m_serial).arg(suffix));
    }
    // A new records file made by kelo-cli new.
    QString newFile()
    {
        const QString file = path(QStringLiteral("kvr"));
        const CliRun run = runCli({"new", file});
        if (run.exitCode != 0)
            qWarning() << run.err;
        return file;
    }

private:
    QTemporaryDir m_dir;
    QChar m_letter;
    int m_serial = 0;
};
