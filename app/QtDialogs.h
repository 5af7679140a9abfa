#pragma once
// The dialogs of the program as Qt message boxes, file and print dialogs,
// and the program's own forms run modally, owned by the main window.

#include "Dialogs.h"

class QFileDialog;
class QWidget;

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget *owner) { m_owner = owner; }

    void message(const QString &text) override;
    void error(const QString &text) override;
    void warning(const QString &text) override;
    void notice(const QString &caption, const QString &text) override;
    Answer question(const QString &caption, const QString &text, bool withCancel) override;
    bool confirm(const QString &caption, const QString &text) override;
    bool inputText(const QString &caption, const QString &prompt, QString &text, bool password) override;
    QString openFileName(const QString &filter, const QString &defaultSuffix) override;
    QString saveFileName(const QString &filter, const QString &defaultSuffix,
                         const QString &proposedName = QString()) override;
    QString pictureFileName(const QString &caption, const QString &filter) override;
    QString folderName(const QString &caption) override;
    std::unique_ptr<Progress> startProgress(const QString &caption, const QString &text, int total) override;
    bool printDialog(QPrinter &printer) override;
    void pageSetupDialog(QPrinter &printer) override;
    int execModal(QDialog &dialog) override;
    void setDocumentFolder(const QString &folder) override { m_documentFolder = folder; }

    // Where a file dialog opens: the database's folder while it exists,
    // else the user's documents, else home.
    QString StartFolder() const;

private:
    // A file dialog of the program: in the start folder, and large enough
    // for its columns (name, size, type, date) to be read.
    void Prepare(QFileDialog &dialog) const;

    QWidget *m_owner;
    QString m_documentFolder;
};
