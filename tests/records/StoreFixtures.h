#pragma once
// What the records tests share: files read and written whole, SQL asked
// directly, members added as the details page adds them, a scripted password
// prompt and a sample database.

#include "HotJournals.h"
#include "NameOrder.h"
#include "RecordSession.h"

#include <sqlite3.h>

#include <QFile>
#include <QTest>

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

inline QString sqlText(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
}

// The name column of a PRAGMA's rows, joined by commas.
inline QString columnNames(sqlite3 *db, const char *pragma)
{
    sqlite3_stmt *s = nullptr;
    QStringList names;
    if (sqlite3_prepare_v2(db, pragma, -1, &s, nullptr) == SQLITE_OK) {
        const int col = QByteArray(pragma).contains("index_info") ? 2 : 1;
        while (sqlite3_step(s) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, col)));
    }
    sqlite3_finalize(s);
    return names.join(',');
}

// Appends a member through tblGrid and saves it; returns its ID.
inline RecordId addMember(RecordSession &records, RecordId parent, const QString &name, bool privacy = false)
{
    records.tblGrid.Append();
    records.tblGrid.SetFieldValue(UsersField::ParentID, parent);
    records.tblGrid.SetFieldValue(UsersField::Type, int(TypeMember));
    records.tblGrid.SetFieldValue(UsersField::Name, name);
    records.tblGrid.SetFieldValue(UsersField::Privacy, privacy);
    records.SaveRecord();
    return records.tblGrid.LastPostedID();
}

inline QList<RecordId> rows(const UsersCursor &c)
{
    QList<RecordId> ids;
    for (int i = 0; i < c.RecordCount(); ++i)
        ids << c.IdAt(i);
    return ids;
}

// A prompt that answers with the given entries and records what it was shown.
struct ScriptedPrompt {
    explicit ScriptedPrompt(QStringList entries = {}) : answers(std::move(entries)) {}
    QStringList answers;
    QStringList shown;
    int wrong = 0;
    RecordStore::PasswordPrompt prompt()
    {
        RecordStore::PasswordPrompt p;
        p.ask = [this](QString &pw) {
            shown << pw;
            if (answers.isEmpty())
                return false;
            pw = answers.takeFirst();
            return true;
        };
        p.wrong = [this] { ++wrong; };
        return p;
    }
};

// A fresh database with the sample filters applied, open in records.
inline void makeSample(RecordSession &records, const QString &file)
{
    QVERIFY(RecordStore::NewDatabase(file));
    QVERIFY(records.OpenDatabase(file, RecordStore::PasswordPrompt{}));
    records.ApplyGridFilter();
    records.ApplyTreeFilter();
}

// Runs SQL on a plain file directly, as another tool would; false with the
// reason printed when SQLite refuses it.
inline bool rawExec(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_create_collation_v2(db, NameCollation, SQLITE_UTF8, nullptr, CollateNames, nullptr);
    char *err = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok)
        qWarning("rawExec: %s", err ? err : "?");
    sqlite3_free(err);
    sqlite3_close(db);
    return ok;
}

// The side files SQLite may leave beside a database.
inline QStringList sideFilesOf(const QString &file)
{
    QStringList found;
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        if (QFile::exists(file + QLatin1String(suffix)))
            found << file + QLatin1String(suffix);
    return found;
}
