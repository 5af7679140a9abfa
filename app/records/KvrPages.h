#pragma once
// The pages of a kvr file read without SQLite, so that what a file holds can
// be checked before SQLite parses any of it: SQLite 3.15 crashes on some
// malformed schemas while it parses them, and a kvr is a file users receive
// from others.
//
// A plain file is read as it is. An enciphered file is read the way SQLCipher
// 3 writes it: the first 16 bytes of the file are the salt; each page ends in
// a reserve of 48 bytes holding the IV of its AES-256-CBC encryption and an
// HMAC-SHA1 over the enciphered bytes, the IV and the page number (4 bytes,
// little-endian); the key is PBKDF2-HMAC-SHA1 of the key material over the
// salt, the HMAC key PBKDF2-HMAC-SHA1 of the key over the salt with each byte
// XOR 0x3a, in 2 rounds. A key found here is handed to SQLCipher as a raw
// key, so a password is derived once per open.
//
// A file is read as SQLite will read it once it has recovered what a stopped
// program left beside it:
// - a hot rollback journal (the file's "-journal", left by a program stopped
//   inside a save) puts back the pages it holds, as far as their checksums
//   hold, and cuts the file to the size it had before the save. A journal
//   naming a master journal is refused: the program never makes one, and
//   SQLite would delete the file it names.
// - with a write-ahead log, the last committed frame of each page in a valid
//   log beside the file wins over the page in the file (the log's checksums
//   and salts checked, reading stopping at the first frame that fails them,
//   as SQLite's own recovery does).
//
// Every read is checked against the file's bounds; a malformed page throws
// StoreFailure (damaged).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <map>
#include <vector>

namespace kvr {

// A row of sqlite_master as the file stores it.
struct SchemaRow {
    QString type;
    QString name;
    QString table;
    QString sql;
    bool sqlIsNull = true;
};

class FilePages {
public:
    // The plain file fileName (KeloError when it cannot be read).
    explicit FilePages(const QString &fileName);

    // For an enciphered file: the key of key material (the password's
    // "kelo:" form) with the given rounds of derivation, when it opens the
    // first page; empty when it does not (a wrong password, or a first page
    // that is damaged).
    QByteArray KeyFor(const QByteArray &keyMaterial, int kdfIterations);
    // Reads the enciphered file with a key KeyFor found.
    void UseKey(const QByteArray &key);

    // The rows of sqlite_master, read through the b-tree from page 1.
    std::vector<SchemaRow> SchemaRows();
    // The file is kept with a write-ahead log (its header says so).
    bool WalFormat();
    // A rollback journal beside the file will be played back into it.
    bool HotJournal() const { return m_hotJournal; }

private:
    QByteArray page(quint32 number);
    QByteArray rawPage(quint32 number);
    QByteArray decrypt(quint32 number, const QByteArray &raw) const;
    void readJournal(const QString &journalName);
    void readLog(const QString &logName);

    QFile m_file;
    QFile m_journal;
    // Pages a hot journal puts back: page number -> offset of the page in
    // the journal; and the size in bytes it cuts the file to (-1: none).
    std::map<quint32, qint64> m_journalPages;
    qint64 m_journalSize = -1;
    bool m_hotJournal = false;
    QFile m_log;
    // Committed pages of the write-ahead log: page number -> offset of its
    // last committed frame's page in the log.
    std::map<quint32, qint64> m_logPages;
    qint64 m_size = 0;
    int m_pageSize = 0;
    int m_usable = 0;
    bool m_enciphered = false;
    QByteArray m_salt;
    QByteArray m_key;
    QByteArray m_hmacKey;
};

// PBKDF2-HMAC-SHA1 of secret over salt in the given rounds: length bytes.
QByteArray Pbkdf2HmacSha1(const QByteArray &secret, const QByteArray &salt, int rounds, int length);

// The raw-key form SQLCipher takes for a key: x'<64 hex digits>'.
QByteArray RawKeyMaterial(const QByteArray &key);

}  // namespace kvr
