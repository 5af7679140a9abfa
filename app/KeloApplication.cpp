#include "KeloApplication.h"

#include "ErrorPath.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

KeloApplication::KeloApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    SetNames();
    if (!UseChineseInterface(*this, QLocale::system()))
        qWarning("Qt's Chinese translation is not installed: Qt's own dialogs stay in English");
}

bool KeloApplication::UseChineseInterface(QCoreApplication &app, const QLocale &system)
{
    const QLocale chinese =
        system.language() == QLocale::Chinese ? system : QLocale(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Installed beside the program (a Windows folder) or where Qt keeps them.
    const QStringList folders = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // A Chinese locale Qt has no translation for (zh_HK, zh_SG) reads the
    // simplified one.
    const QList<QLocale> wanted = {chinese, QLocale(QLocale::Chinese, QLocale::China)};
    auto *translator = new QTranslator(&app);
    for (const QLocale &locale : wanted) {
        for (const QString &folder : folders) {
            if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
                return QCoreApplication::installTranslator(translator);
        }
    }
    delete translator;
    return false;
}

void KeloApplication::SetNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("qarn"));
    QCoreApplication::setApplicationName(QStringLiteral("kelo"));
}

bool KeloApplication::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    if (!m_dialogs)
        return QApplication::notify(receiver, event);
    RunGuarded(*m_dialogs, [&] { result = QApplication::notify(receiver, event); });
    return result;
}
