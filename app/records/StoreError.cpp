/*
 * Turns store failures into a StoreError the user can read. Of sorts any exception by its dynamic
 * type. A StoreFailure supplies its kind, detail and savedFileOpens as thrown. An sql::Error is
 * mapped by its primary result code, or else by its errno through KindOfErrno, and anything else
 * stays Other. message() then renders the kind as a Chinese sentence.
 */
#include "StoreError.h"

#include "Sql.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <cerrno>

QString StoreError::message() const
{
    // Kinds about reaching the path name the whole path; kinds about the file's contents name only
    // its last component.
    const QString name = QFileInfo(file).fileName();
    switch (kind) {
    case Kind::None: return {};
    case Kind::Missing: return QStringLiteral("找不到数据库文件“%1”。").arg(file);
    case Kind::PathTooLong: return QStringLiteral("数据库文件的路径太长：“%1”。").arg(file);
    case Kind::Unreadable: return QStringLiteral("没有权限读取数据库文件“%1”。").arg(file);
    case Kind::NotAFile:
        // An empty detail names the object a folder.
        return QStringLiteral("“%1”是%2，不是数据库文件。")
            .arg(file, detail.isEmpty() ? QStringLiteral("文件夹") : detail);
    case Kind::LinkLoop:
        return QStringLiteral("“%1”是一个绕回自身的符号链接，找不到它指向的文件。").arg(file);
    case Kind::NotKelo: return QStringLiteral("“%1”不是 Kelo 数据库。").arg(name);
    case Kind::Damaged: return QStringLiteral("数据库文件“%1”已损坏。").arg(name);
    case Kind::SideFile:
        // savedFileOpens picks the advice: when the file alone is whole, the user is told that
        // moving the side file away restores the last save.
        return savedFileOpens
                   ? QStringLiteral("数据库文件“%1”旁有不属于它的日志文件（%2），无法安全打开。"
                                    "两个文件都没有改动；把这个日志文件移到别处，就能打开上次保存的数据库。")
                         .arg(name, detail)
                   : QStringLiteral("数据库文件“%1”连同旁边的日志文件（%2）已损坏，无法安全打开。"
                                    "两个文件都没有改动。")
                         .arg(name, detail);
    case Kind::OddSideFile:
        return QStringLiteral("数据库文件“%1”旁的“%2”不是普通文件，无法安全打开。没有读取或改动任何文件；"
                              "把它移到别处后再打开。")
            .arg(name, detail);
    case Kind::NameTaken:
        return QStringLiteral("“%1”不是 Kelo 留下的文件，没有删除它，所以“%2”没有改动。请把它移到别处再试。")
            .arg(detail, name);
    case Kind::TempFolder: return QStringLiteral("临时文件夹已满或不可写：%1").arg(detail);
    case Kind::HardLinked:
        return QStringLiteral(
                   "数据库文件“%1”还有别的名字（共 %2 个硬链接）。更改保护后，别的名字仍会是原来的内容，"
                   "所以保护没有更改。请先删除多余的链接。")
            .arg(name, detail);
    case Kind::WrongPassword: return QStringLiteral("密码错误。");
    case Kind::Cancelled: return QStringLiteral("没有输入密码。");
    case Kind::InUse: return QStringLiteral("数据库“%1”正在被另一个 Kelo 程序使用。").arg(name);
    case Kind::ReadOnly: return QStringLiteral("“%1”所在的位置是只读的，不能写入。").arg(name);
    case Kind::DiskFull: return QStringLiteral("磁盘已满，无法写入“%1”。").arg(name);
    case Kind::Other: return QStringLiteral("无法处理数据库文件“%1”。").arg(name);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

StoreError::Kind StoreError::KindOfErrno(int error, bool writing)
{
    // Checked before the switch: when writing, EACCES gives ReadOnly; when reading, the same errno
    // gives Unreadable.
    if (writing && (error == EACCES || error == EPERM))
        return Kind::ReadOnly;
    switch (error) {
    case ENOENT:
    case ENOTDIR: return Kind::Missing;
    case ENAMETOOLONG: return Kind::PathTooLong;
    case EACCES:
    case EPERM: return Kind::Unreadable;
    case EROFS: return Kind::ReadOnly;
    case ENOSPC:
    case EDQUOT: return Kind::DiskFull;
    case EISDIR: return Kind::NotAFile;
    case ELOOP: return Kind::LinkLoop;
    default: return Kind::Other;
    }
}

StoreError StoreError::Of(const std::exception &e, bool writing, const QString &file)
{
    const auto *k = dynamic_cast<const KeloError *>(&e);
    // The cause is KeloError's maintainer text when there is one, else what() decoded as UTF-8.
    StoreError error{Kind::Other, file, k ? k->cause() : QString::fromUtf8(e.what())};
    if (const auto *failure = dynamic_cast<const StoreFailure *>(&e)) {
        error.kind = failure->kind();
        error.detail = failure->detail();
        error.savedFileOpens = failure->savedFileOpens();
    } else if (const auto *sqlError = dynamic_cast<const sql::Error *>(&e)) {
        // Masking to the primary code lets extended codes map too, e.g. SQLITE_CORRUPT_VTAB
        // becomes SQLITE_CORRUPT and so Damaged.
        switch (sqlError->code() & 0xff) {
        case SQLITE_FULL: error.kind = Kind::DiskFull; break;
        case SQLITE_READONLY: error.kind = Kind::ReadOnly; break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: error.kind = Kind::Damaged; break;
        default:
            // Other codes fall back on errno, e.g. SQLITE_IOERR_WRITE with ENOSPC gives DiskFull;
            // with errno 0 the kind stays Other.
            if (sqlError->systemErrno() != 0)
                error.kind = KindOfErrno(sqlError->systemErrno(), writing);
            break;
        }
    }
    return error;
}
