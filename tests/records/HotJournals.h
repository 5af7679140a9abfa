#pragma once
// Files as a program stopped inside a save leaves them: the file half
// written and a hot journal beside it, made through SQLite or written byte
// by byte in the journal's format.

#include <sqlite3.h>

#include <QFile>
#include <QTest>

#include <cstring>

// Leaves file as a program stopped inside a save leaves it: the change made
// in the file itself and the pages it replaced in a hot journal beside it.
// SQLite writes both (the cache flushed inside the transaction); they are
// copied to crashed, and the transaction rolled back on the source.
inline void copyStoppedInsideSave(const QString &file, const char *change, const QString &crashed,
                                  const char *password = nullptr)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    if (password) {
        QCOMPARE(sqlite3_key(db, password, int(strlen(password))), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA kdf_iter = 256000; PRAGMA cipher_page_size = 4096", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
    }
    QCOMPARE(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, change, nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_db_cacheflush(db), SQLITE_OK);
    QVERIFY(QFile::exists(file + "-journal"));
    QFile::remove(crashed);
    QFile::remove(crashed + "-journal");
    QVERIFY(QFile::copy(file, crashed) && QFile::copy(file + "-journal", crashed + "-journal"));
    QCOMPARE(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

inline QByteArray be32(quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// Writes beside file the hot journal a program stopped inside a save would
// leave when the save turned the file's earlier bytes into its present ones:
// a header of one 512-byte sector (magic, records, checksum seed, pages
// before the save, sector size, page size), then each page that differs:
// its number, the earlier page, the seed plus every 200th byte of the page
// counted back from its end.
inline void writeHotJournal(const QString &file, const QByteArray &earlier)
{
    constexpr int pageSize = 4096;
    QFile current(file);
    QVERIFY(current.open(QIODevice::ReadOnly));
    const QByteArray now = current.readAll();
    QCOMPARE(now.size(), earlier.size());
    const quint32 seed = 0x5eed1234;
    QByteArray records;
    quint32 count = 0;
    for (qsizetype at = 0; at < earlier.size(); at += pageSize) {
        const QByteArray page = earlier.mid(at, pageSize);
        if (page == now.mid(at, pageSize))
            continue;
        quint32 sum = seed;
        for (int i = pageSize - 200; i > 0; i -= 200)
            sum += quint8(page[i]);
        records += be32(quint32(at / pageSize + 1)) + page + be32(sum);
        ++count;
    }
    QVERIFY(count > 0);
    QByteArray header = QByteArray::fromHex("d9d505f920a163d7") + be32(count) + be32(seed)
                        + be32(quint32(earlier.size() / pageSize)) + be32(512) + be32(pageSize);
    header.append(512 - header.size(), '\0');
    QFile journal(file + "-journal");
    QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(journal.write(header + records) == header.size() + records.size());
}
