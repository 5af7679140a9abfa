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
//   INDEX ByName ON Users(Name, Type)
//   ExtensionData(Slot INTEGER PRIMARY KEY CHECK (Slot = 1),
//                 Data BLOB CHECK (length(Data) <= 2048))   one row
//   BirthFacts(ID INTEGER PRIMARY KEY, TrueSolarTime, Longitude, Latitude,
//              ZiHour, LeapMonth)   a row per record whose facts are not the
//              defaults (BirthFacts.h); made when a record's facts first
//              differ from the defaults, never by opening a file
//   Events(EventID INTEGER PRIMARY KEY AUTOINCREMENT, ID, Date, Kind,
//          SubKind, Note), INDEX EventsByMember   a member's life events
//              (EventsTable.h); made with the first event stored
// Only these objects (and SQLite's own) are accepted in a file (KvrSchema.h).
// The file keeps no collation of its own, so any SQLite tool reads and checks
// it; the list's GBK order lives in memory (NameOrder.h). Files made before
// that are converted when they are first opened for writing.
//
// Journal: the rollback journal with synchronous FULL. When a write returns,
// the kvr file itself holds it, and an idle database has no side file: a
// backup or a sync folder copies everything. Files kept with a write-ahead
// log are converted when opened for writing.
//
// One writer: while the store has a file open for writing it holds an
// exclusive lock on it (kvr::FileLock) that dies with the process; a second
// program is told the file is in use and may open it read-only. A file that
// cannot be written (its mode, its folder, read-only media) opens read-only.
// Every write first checks that the file is still the one opened, as the
// program last wrote it (not moved, replaced, or overwritten in place).
//
// Side files: a journal or log beside the file is applied by SQLite to a
// private copy, and the file opens only when the copy is whole
// (KvrRecovery.h); SQLite then plays those checked copies, and no other
// side file, into the file (KvrSideFiles.h). Every commit checks that the
// file is still the one opened, and rolls back, writing nothing, when not. Links: a symbolic link is
// followed; the file it names is the one checked and rewritten.
//
// Protection: an enciphered file is AES-256-CBC with a per-page HMAC-SHA1
// (SQLCipher 3 defaults), the key drawn from the password by PBKDF2 with
// KdfIterations rounds (LegacyKdfIterations for files protected before) and
// the file's random salt, pages of CipherPageSize bytes. The key material is
// "kelo:" followed by the password in UTF-8, so an empty password still
// enciphers. The password is kept in memory only.
//
// Errors: reading and writing records throw KeloError with a Chinese message
// and SQLite's reason as the cause. Making, opening and re-protecting a file
// return false instead, log the cause (ErrorPath.h) and describe the trouble
// in a StoreError.

#include "KeyIndex.h"
#include "KvrFile.h"
#include "KvrPages.h"
#include "KvrRecovery.h"
#include "LifeEvents.h"
#include "StoreError.h"
#include "UsersFilter.h"
#include "UsersRecord.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

class RecordStore : public QObject {
    Q_OBJECT
public:
    static constexpr int KdfIterations = kvr::KdfIterations;
    static constexpr int LegacyKdfIterations = kvr::LegacyKdfIterations;
    static constexpr int CipherPageSize = kvr::CipherPageSize;
    static constexpr int ExtensionDataMax = 2048;
    static constexpr int DBFileTagSize = 81;

    explicit RecordStore(QObject *parent = nullptr);
    ~RecordStore() override;

    // --- the file
    // Creates (or overwrites) fileName with DBFileTag, Users, ByName and the
    // eight default records (IDs 1-8, Come today). The file is made beside
    // the target, unnamed where the file system allows, and renamed over it
    // only when complete, so on a failure the file that was there is kept
    // and nothing else is left behind. A target another program has open is
    // not replaced; a link is followed to the file it names.
    static bool NewDatabase(const QString &fileName, StoreError *error = nullptr);

    // The password prompt of OpenDatabase. ask(password) shows the prompt
    // with password as the previous entry and returns false on cancel;
    // wrong() tells the user "密码错误，请重新输入。".
    struct PasswordPrompt {
        std::function<bool(QString &password)> ask;
        std::function<void()> wrong;
    };
    enum class OpenMode { ReadWrite, ReadOnly };
    // What a name is, told before anything opens it or a password is asked:
    // no trouble (Kind::None) for a file that may be a records file; else
    // missing, no file, a path too long, unreadable, empty, plainly another
    // kind of file (text, a document) or cut short. OpenDatabase begins with
    // it; the window asks it first, so a file plainly no database leaves the
    // open one open.
    static StoreError CheckFile(const QString &fileName);
    // Closes the open database and opens fileName, asking for the password
    // at most three times while access is not granted. Asked for writing, a
    // file that cannot be written opens read-only, and a file another
    // program writes is refused (StoreError::Kind::InUse). False when the
    // file does not open; the file is left untouched then.
    bool OpenDatabase(const QString &fileName, const PasswordPrompt &prompt,
                      OpenMode mode = OpenMode::ReadWrite, StoreError *error = nullptr);
    // The same with a password known beforehand (no prompt).
    bool OpenDatabase(const QString &fileName, const QString &password, OpenMode mode = OpenMode::ReadWrite,
                      StoreError *error = nullptr);
    void CloseDatabase();

    bool IsOpen() const { return m_db != nullptr; }
    // The file was opened read-only: nothing can be written to it.
    bool IsReadOnly() const { return m_readOnly; }
    // The file's name as it was given (made absolute), a link's own name
    // for a link.
    QString FileName() const { return m_givenName; }
    // The file opened for writing is no longer as the program last wrote it:
    // moved, deleted, replaced, or overwritten in place by another program.
    // Writes are then refused until it is opened again.
    bool ChangedOnDisk() const;
    // Whether the open database is enciphered (KeloError when none is open).
    bool IsEnciphered() const;
    // The rounds of key derivation of the open enciphered file.
    int KdfIterationsInUse() const { return m_kdfIterations; }
    // Whether a file is enciphered, told by its first 16 bytes: a plain file
    // begins with "SQLite format 3\0".
    static bool IsFileEnciphered(const QString &fileName);
    // Switches the protection on or off with a new password, rewriting the
    // whole file (every record and the extension data) into a new file beside
    // it (unnamed where the file system allows, so that a program killed in
    // the middle leaves no copy), synced, then renamed over the old one. A
    // file with other names (hard links) is refused: they would keep the old
    // content. Either it succeeds
    // completely or the file stays exactly as it was; false then. Once the
    // new file is in place the change has succeeded: the store goes on with
    // it under its new password (and is closed, the cause logged, in the
    // rare case it cannot be opened again). KeloError when no database is
    // open.
    bool ChangeEncryption(bool encrypt, const QString &newPassword, StoreError *error = nullptr);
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

    // Several writes as one durable transaction: every write made while a
    // Batch lives is stored when it commits, and none when it ends without
    // committing (the key fields are then read again from the file).
    class Batch {
    public:
        explicit Batch(RecordStore &store);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        void commit();

    private:
        RecordStore &m_store;
        bool m_done = false;
    };

    // --- a member's life events (LifeEvents.h). Each write is one
    // transaction, checked as every write of the store is, and followed by
    // eventsChanged(member, origin). An event refused by CheckLifeEvent, or
    // of an ID that is no member, throws KeloError and stores nothing.
    // The events of a member that pass the checks, by date (none for an ID
    // that is no member).
    std::vector<LifeEvent> EventsOf(RecordId member) const;
    // A page of them, for a long list: of the member's stored events in
    // that order, those from `first` on (at most `count`) that pass the
    // checks.
    std::vector<LifeEvent> EventsOf(RecordId member, qint64 first, int count) const;
    // How many events the member has stored, those the checks forbid too
    // (0 for an ID that is no member), and where its event eventId stands
    // among them (from 0; -1 when it has no such event).
    qint64 EventCountOf(RecordId member) const;
    qint64 EventPlaceOf(RecordId member, qint64 eventId) const;
    // Stores a new event of event.member; event gets its EventID, which is
    // returned. A member with MemberEventsMax events takes no more.
    qint64 AddEvent(LifeEvent &event, const QObject *origin = nullptr);
    // Stores several new events as AddEvent does, in one transaction (all
    // or none), each member's events counted once: for an import.
    void AddEvents(std::vector<LifeEvent> &events, const QObject *origin = nullptr);
    // Rewrites a stored event (found by its EventID and member).
    void UpdateEvent(const LifeEvent &event, const QObject *origin = nullptr);
    void DeleteEvent(RecordId member, qint64 eventId, const QObject *origin = nullptr);
    // The kinds of every member's events in one read, for searches: each
    // member with events, and for each of its events (by date) the kind and
    // the sub-kind (empty when none).
    struct EventKindOf {
        QString kind;
        QString subKind;
    };
    QHash<RecordId, std::vector<EventKindOf>> EventKindsByMember() const;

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
    // After every write of a member's events.
    void eventsChanged(RecordId member, const QObject *origin);

private:
    static bool Refused(const StoreError &failure, const QString &what, StoreError *error);
    static void WriteDefaultContent(sqlite3 *db, bool withoutJournal);
    bool refuse(StoreError::Kind kind, const QString &cause, StoreError *error, const QString &detail = {});
    void openConnection(const QString &path, kvr::Access access, const QByteArray *rawKey, int kdfIterations);
    void openFromPages(kvr::FilePages &pages, const QByteArray &key, int kdfIterations);
    void openPlain();
    bool openWithKey(const QString &password);
    void openChecked();
    void settleSideFiles();
    void guardCommits();
    bool stillAsWritten() const;
    KeloError replacedError() const;
    void closeConnection();
    void removeStaleCopies() const;
    void loadKeys();
    void requireOpen() const;
    void requireWritable() const;
    void written(const UsersRecord &record);
    void storeBirthFacts(const UsersRecord &record);
    void birthFactsCommitted();
    void copyEvents(RecordId from, RecordId to);
    const KeyEntry &requireMember(RecordId id) const;
    void noteOwnWrites();
    void copyToFile(const QByteArray &attachName, bool unnamed, bool encrypt, const QByteArray &key);
    bool reopen(bool enciphered, const QString &password);

    sqlite3 *m_db = nullptr;
    kvr::FileLock m_lock;
    // What a file opened read-only is read from; for writing, the checked
    // side files SQLite plays into the file, until it has.
    std::unique_ptr<kvr::RecoveredCopy> m_privateCopy;
    bool m_guarded = false;  // the connection goes through the guarded VFS
    bool m_readOnly = false;
    bool m_writerActive = false;   // opened read-only while another program writes it
    bool m_hasBirthFacts = false;  // the file has the table BirthFacts
    bool m_hasEvents = false;      // the file has the table Events
    bool m_enciphered = false;
    int m_kdfIterations = 0;
    QString m_fileName;       // the file itself, links followed
    QString m_givenName;      // the name it was opened by
    QByteArray m_signature;   // the file as the program last wrote it (FileLock::Signature)
    bool m_replaced = false;  // a commit found another file at the name
    QString m_password;
    KeyIndex m_keys;
    mutable QHash<RecordId, UsersRecord> m_cache;
};
