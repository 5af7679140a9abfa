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
        NotKelo,        // a file, but no records database of this program
        Damaged,        // a records database whose pages are damaged or cut short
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

    explicit operator bool() const { return kind != Kind::None; }
    // The user's message for this kind of trouble.
    QString message() const;
    // The kind of trouble an errno value tells, from reading a file or from
    // writing one (where a refused permission means a read-only place).
    static Kind KindOfErrno(int error, bool writing);
};

// Thrown inside the store where the kind of trouble is known; the file
// operations turn it into their StoreError.
class StoreFailure : public KeloError {
public:
    StoreFailure(StoreError::Kind kind, QString cause) : KeloError(cause), m_kind(kind) {}
    StoreError::Kind kind() const { return m_kind; }

private:
    StoreError::Kind m_kind;
};
