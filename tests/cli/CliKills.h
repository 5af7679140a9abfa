#pragma once
// What the kill tests share: kelo-cli started and killed (SIGKILL) at a
// random moment, and the integrity check of a file opened after.

#include "RecordStore.h"

#include <sqlite3.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

// Starts kelo-cli and kills it after a random moment below maxMs; true when
// it was still running then. Its standard output goes to *out.
inline bool killDuring(const QStringList &arguments, int maxMs,
                       const QList<QPair<QString, QString>> &env = {}, QByteArray *out = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : env)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KELO_CLI), arguments);
    process.closeWriteChannel();
    if (!process.waitForStarted())
        return false;
    QTest::qWait(QRandomGenerator::global()->bounded(maxMs));
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(5000);
    if (out)
        *out = process.readAllStandardOutput();
    return running;
}

// SQLite's integrity check of the open file: "ok" when whole.
inline QString integrity(RecordStore &store)
{
    sqlite3_stmt *s = nullptr;
    QString result;
    if (sqlite3_prepare_v2(store.handle(), "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK
        && sqlite3_step(s) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return result;
}
