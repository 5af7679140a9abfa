// The password of a records file: protect enciphers the file with a new
// password (or changes it), unprotect deciphers it.

#include "CliCommands.h"

namespace {

// The new password: KELO_NEW_PASSWORD, or typed twice on the terminal.
QString NewPassword(CliConsole &console)
{
    if (const std::optional<QString> given = console.environment("KELO_NEW_PASSWORD"))
        return *given;
    const std::optional<QString> first = console.askHidden(QStringLiteral("输入新密码："));
    if (!first)
        throw CommandError(
            ExitStatus::Failed,
            QStringLiteral("没有输入新密码（KELO_NEW_PASSWORD 未设置，也没有终端可以询问）。"));
    const std::optional<QString> second = console.askHidden(QStringLiteral("再次确认："));
    if (!second || *second != *first)
        throw CommandError(ExitStatus::Failed, QStringLiteral("两个密码必须相同。"));
    return *first;
}

void ChangeProtection(RecordStore &store, bool encrypt, const QString &password)
{
    StoreError error;
    if (!store.ChangeEncryption(encrypt, password, &error))
        StoreFailed(error);
}

}  // namespace

ExitStatus RunProtect(const CommandLine &line, CliConsole &console)
{
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadWrite, console);
    ChangeProtection(store, true, NewPassword(console));
    return ExitStatus::Success;
}

ExitStatus RunUnprotect(const CommandLine &line, CliConsole &console)
{
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadWrite, console);
    if (store.IsEnciphered())
        ChangeProtection(store, false, QString());
    return ExitStatus::Success;
}
