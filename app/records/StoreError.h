#pragma once
// Why a records file could not be made, opened or re-protected: what kind of
// trouble it is, the message the user reads (Chinese, naming the file), and
// the cause in a maintainer's words for the log.

#include "KeloError.h"

#include <QString>

struct StoreError {
    enum class Kind {
        None,
        Missing,        // no such file, or its folder is missing
        PathTooLong,    // the path is longer than the system takes
        Unreadable,     // the file may not be read (permissions)
        NotAFile,       // a folder, a named pipe, a device or a socket (detail: which)
        LinkLoop,       // a symbolic link that leads back to itself
        NotKelo,        // a file, but no records database of this program
        Damaged,        // a records database whose pages are damaged or cut short
        SideFile,       // a journal or log beside the file (detail: its name) that
                        // would not leave a whole records file when played back
        OddSideFile,    // a side file's name holds no regular file (detail: its name
                        // and what it is)
        NameTaken,      // a name the store writes a new file under holds a file that
                        // is not one the program left (detail: its name)
        TempFolder,     // the temporary folder is full or may not be written (detail:
                        // the folder and the system's reason)
        HardLinked,     // the file has other names (detail: how many names in all)
        WrongPassword,  // no password given opened the enciphered file
        Cancelled,      // the user cancelled the password prompt
        InUse,          // another Kelo program has the file open for writing
        ReadOnly,       // the file or its folder may not be written
        DiskFull,       // no space left for the file
        Other,
    };

    Kind kind = Kind::None;
    QString file;
    QString cause;
    // What the message names besides the file: the kind of a file that is
    // not one, the side file to blame, the number of a file's names.
    QString detail = {};
    // With SideFile: the file without its side file is a whole records file,
    // so moving the side file away opens the file as it was last saved.
    bool savedFileOpens = false;

    explicit operator bool() const { return kind != Kind::None; }
    // The user's message for this kind of trouble.
    QString message() const;
    // The kind of trouble an errno value tells, from reading a file or from
    // writing one (where a refused permission means a read-only place).
    static Kind KindOfErrno(int error, bool writing);
    // The trouble an exception thrown inside a file operation on file tells:
    // a StoreFailure's own, SQLite's result code or the system's errno.
    static StoreError Of(const std::exception &e, bool writing, const QString &file);
};

// Thrown inside the store where the kind of trouble is known; the file
// operations turn it into their StoreError.
class StoreFailure : public KeloError {
public:
    StoreFailure(StoreError::Kind kind, QString cause, QString detail = {}, bool savedFileOpens = false)
        : KeloError(cause), m_kind(kind), m_detail(std::move(detail)), m_savedFileOpens(savedFileOpens)
    {
    }
    StoreError::Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    bool savedFileOpens() const { return m_savedFileOpens; }

private:
    StoreError::Kind m_kind;
    QString m_detail;
    bool m_savedFileOpens;
};
