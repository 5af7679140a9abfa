#include "ErrorPath.h"

Q_LOGGING_CATEGORY(lcRecords, "kelo.records")
Q_LOGGING_CATEGORY(lcChart, "kelo.chart")
Q_LOGGING_CATEGORY(lcCommand, "kelo.command")

QString ErrorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

bool Fail(LogCategory category, const QString &what, const QString &cause, QString *out)
{
    qCWarning(category).noquote() << what << "failed:" << cause;
    if (out)
        *out = cause;
    return false;
}
