#include "StoreError.h"

#include <QFileInfo>

#include <cerrno>

QString StoreError::message() const
{
    const QString name = QFileInfo(file).fileName();
    switch (kind) {
    case Kind::None: return {};
    case Kind::Missing: return QStringLiteral("找不到数据库文件“%1”。").arg(file);
    case Kind::PathTooLong: return QStringLiteral("数据库文件的路径太长：“%1”。").arg(file);
    case Kind::Unreadable: return QStringLiteral("没有权限读取数据库文件“%1”。").arg(file);
    case Kind::NotKelo: return QStringLiteral("“%1”不是 Kelo 数据库。").arg(name);
    case Kind::Damaged: return QStringLiteral("数据库文件“%1”已损坏。").arg(name);
    case Kind::WrongPassword: return QStringLiteral("密码错误。");
    case Kind::Cancelled: return QStringLiteral("没有输入密码。");
    case Kind::InUse: return QStringLiteral("数据库“%1”正在被另一个 Kelo 程序使用。").arg(name);
    case Kind::ReadOnly: return QStringLiteral("“%1”所在的位置是只读的，不能写入。").arg(name);
    case Kind::DiskFull: return QStringLiteral("磁盘已满，无法写入“%1”。").arg(name);
    case Kind::Other: return QStringLiteral("无法处理数据库文件“%1”。").arg(name);
    }
    return {};
}

StoreError::Kind StoreError::KindOfErrno(int error, bool writing)
{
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
    case EISDIR: return Kind::NotKelo;
    default: return Kind::Other;
    }
}
