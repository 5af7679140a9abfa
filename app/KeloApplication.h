#pragma once
// The application object: title "Kelo", organisation "qarn", application
// "kelo" (settings and data folders), and the last stop of the error path:
// a KeloError that leaves an event handler is shown in the error box and the
// program goes on.

#include <QApplication>

class QLocale;

class Dialogs;

class KeloApplication : public QApplication {
    Q_OBJECT
public:
    KeloApplication(int &argc, char **argv);
    void setDialogs(Dialogs *dialogs) { m_dialogs = dialogs; }
    bool notify(QObject *receiver, QEvent *event) override;

    // Sets the names under which settings and data are kept.
    static void SetNames();

    // The interface is Chinese, so Qt's own texts (file and print dialogs,
    // the overwrite question, context menus, the date picker's calendar) are
    // too: Qt's translation for the system's Chinese locale (zh_TW keeps
    // traditional characters), else simplified Chinese; the same locale
    // becomes the default for dates and numbers. Returns false when Qt's
    // translation files are not installed (the texts stay English).
    static bool UseChineseInterface(QCoreApplication &app, const QLocale &system);

private:
    Dialogs *m_dialogs = nullptr;
};
