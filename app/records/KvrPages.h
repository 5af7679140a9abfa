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
// Only the file itself is read here. What a stopped program or another tool
// left beside it (a rollback journal, a write-ahead log) is applied by SQLite
// itself, in a private copy, before the result is checked (KvrRecovery.h).
//
// Every read is checked against the file's bounds; a malformed page throws
// StoreFailure (damaged).

#include <QByteArray>
#include <QFile>
#include <QString>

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

private:
    QByteArray page(quint32 number);
    QByteArray rawPage(quint32 number);
    QByteArray decrypt(quint32 number, const QByteArray &raw) const;

    QFile m_file;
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
