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

namespace {

// The few texts Qt's Chinese catalogue lacks: Qt 6 moved the file dialog's
// type names ("Folder", "Drive") to a context the catalogue does not have.
class MissingQtTexts : public QTranslator {
public:
    MissingQtTexts(bool traditional, QObject *parent) : QTranslator(parent), m_traditional(traditional) {}

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static constexpr struct {
            const char *english;
            const char16_t *simplified, *traditional;
        } texts[] = {{"Drive", u"驱动器", u"磁碟機"},    {"Folder", u"文件夹", u"資料夾"},
                     {"File", u"文件", u"檔案"},         {"%1 File", u"%1 文件", u"%1 檔案"},
                     {"Shortcut", u"快捷方式", u"捷徑"}, {"Unknown", u"未知", u"未知"}};
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        for (const auto &t : texts)
            if (qstrcmp(source, t.english) == 0)
                return QString::fromUtf16(m_traditional ? t.traditional : t.simplified);
        return {};
    }
    bool isEmpty() const override { return false; }

private:
    bool m_traditional;
};

}  // namespace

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
            if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
                QCoreApplication::installTranslator(
                    new MissingQtTexts(translator->language().startsWith(u"zh_TW"), translator));
                return QCoreApplication::installTranslator(translator);
            }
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
