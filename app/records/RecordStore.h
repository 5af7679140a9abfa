#pragma once
// The records database tdbMain: one kvr file, SQLite through SQLCipher, with
// the table Users (UsersTable.h), the index ByName and the tag block
// DBFileTag in the extension-data area. The store owns the file: it makes,
// opens, closes and re-protects it, reads and writes its records (one
// durable transaction per write) and keeps the key fields of every record in
// memory (KeyIndex). Cursors over it (UsersCursor) use only this interface
// and learn of every write through tableChanged.
//
// File layout:
//   Users(ID INTEGER PRIMARY KEY AUTOINCREMENT, ParentID, ..., Memo)
//                       text in UTF-8, sizes counted in GBK bytes
//   INDEX ByName ON Users(Name COLLATE GBK, Type)
//   ExtensionData(Slot INTEGER PRIMARY KEY CHECK (Slot = 1),
//                 Data BLOB CHECK (length(Data) <= 2048))   one row
// The collation GBK (NameOrder.h) is registered on every connection the
// store opens. It sits on the index only, so a plain file can be read with
// the stock sqlcipher shell; there a query the planner answers through
// ByName (count(*), say) reports "no such collation sequence: GBK" and is
// asked with NOT INDEXED instead.
// Journal: write-ahead log, synchronous FULL: one sync per write, and every
// write that returned survives a killed process (the -wal and -shm files
// beside the kvr file exist only while it is open or after a crash).
//
// Protection: an enciphered file is AES-256-CBC with a per-page HMAC-SHA1
// (SQLCipher 3 defaults), the key drawn from the password by PBKDF2 with
// KdfIterations rounds and the file's random salt, pages of CipherPageSize
// bytes. The key material is "kelo:" followed by the password in UTF-8, so
// an empty password still enciphers. These settings are fixed: changing them
// would make existing files unreadable. The password is kept in memory only.
//
// Errors: reading and writing records throw KeloError with SQLite's reason.
// Making, opening and re-protecting a file return false instead, log the
// cause (ErrorPath.h) and hand it to the caller through `cause`.

#include "KeyIndex.h"
#include "KvrFile.h"
#include "UsersFilter.h"
#include "UsersRecord.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

struct sqlite3;

class RecordStore : public QObject {
    Q_OBJECT
public:
    static constexpr int KdfIterations = kvr::KdfIterations;
    static constexpr int CipherPageSize = kvr::CipherPageSize;
    static constexpr int ExtensionDataMax = 2048;
    static constexpr int DBFileTagSize = 81;

    explicit RecordStore(QObject *parent = nullptr);
    ~RecordStore() override;

    // --- the file
    // Creates (or overwrites) fileName with DBFileTag, Users, ByName and the
    // eight default records (IDs 1-8, Come today). The file is made beside
    // the target and renamed over it only when complete, so on a failure the
    // file that was there is kept and nothing else is left behind.
    static bool NewDatabase(const QString &fileName, QString *cause = nullptr);

    // The password prompt of OpenDatabase. ask(password) shows the prompt
    // with password as the previous entry and returns false on cancel;
    // wrong() tells the user "密码错误，请重新输入。".
    struct PasswordPrompt {
        std::function<bool(QString &password)> ask;
        std::function<void()> wrong;
    };
    // Closes the open database and opens fileName, asking for the password
    // at most three times while access is not granted. False when the file
    // is missing, damaged, not a records database or access is not granted;
    // the file is left untouched then.
    bool OpenDatabase(const QString &fileName, const PasswordPrompt &prompt, QString *cause = nullptr);
    // The same with a password known beforehand (no prompt).
    bool OpenDatabase(const QString &fileName, const QString &password, QString *cause = nullptr);
    void CloseDatabase();

    bool IsOpen() const { return m_db != nullptr; }
    QString FileName() const { return m_fileName; }
    // Whether the open database is enciphered (KeloError when none is open).
    bool IsEnciphered() const;
    // Whether a file is enciphered, told by its first 16 bytes: a plain file
    // begins with "SQLite format 3\0".
    static bool IsFileEnciphered(const QString &fileName);
    // Switches the protection on or off with a new password, rewriting the
    // whole file (every record and the extension data) into a new file beside
    // it, synced, then renamed over the old one. Either it succeeds
    // completely or the file stays exactly as it was; false then. The store
    // stays open on the file. KeloError when no database is open.
    bool ChangeEncryption(bool encrypt, const QString &newPassword, QString *cause = nullptr);
    // The extension-data area (DBFileTag for files made here).
    QByteArray ExtensionData() const;
    static QByteArray MakeDBFileTag();

    // --- the key fields of every record
    const KeyIndex &Keys() const { return m_keys; }
    const KeyEntry *Key(RecordId id) const { return m_keys.Find(id); }
    std::vector<RecordId> IdsById() const;
    std::vector<RecordId> IdsByName() const;

    // --- records. Each write is one transaction and is followed by
    // tableChanged(origin); origin is the cursor that wrote, or null.
    // The stored record of an ID (KeloError when there is none).
    UsersRecord ReadRecord(RecordId id) const;
    // Stores a new record and gives it the next ID; record becomes what was
    // stored.
    RecordId InsertRecord(UsersRecord &record, const QObject *origin = nullptr);
    void UpdateRecord(UsersRecord &record, const QObject *origin = nullptr);
    void DeleteRecords(const std::vector<RecordId> &ids, const QObject *origin = nullptr);
    // Appends a copy of id under newParentId, and beneath it copies of the
    // records beneath id that `include` accepts, each with a new ID and its
    // ParentID pointing into the copy. Returns the ID of the copy of id.
    RecordId CopySubtree(RecordId id, RecordId newParentId, const std::function<bool(RecordId)> &include,
                         const QObject *origin = nullptr);

    // --- queries SQLite answers: the IDs of the records that pass a filter
    // (in ID order, or in list order), and of those whose field equals value.
    std::vector<RecordId> SelectIds(const UsersFilter &filter, bool inListOrder) const;
    std::vector<RecordId> IdsWhere(UsersField field, const QVariant &value) const;

    // The open connection, for checks such as PRAGMA integrity_check.
    sqlite3 *handle() const { return m_db; }

signals:
    // After every write, naming the cursor that wrote (null for none).
    void tableChanged(const QObject *origin);
    // Before the open file is closed (also before another one is opened).
    void aboutToClose();

private:
    void openPlain();
    bool openWithKey(const QString &password);
    void openChecked();
    void closeConnection();
    void loadKeys();
    void requireOpen() const;
    void written(const UsersRecord &record);
    void copyToFile(const QString &target, bool encrypt, const QByteArray &key);

    sqlite3 *m_db = nullptr;
    bool m_enciphered = false;
    QString m_fileName;
    QString m_password;
    KeyIndex m_keys;
    mutable QHash<RecordId, UsersRecord> m_cache;
};
