#pragma once
// The one seam through which the program asks or tells the user anything:
// every message box, file dialog, print dialog and modal window goes through
// a Dialogs. The program shows Qt's boxes and its own forms (QtDialogs); the
// tests answer from a script (tests/support/ScriptedDialogs).

#include <QString>

#include <memory>

class QDialog;
class QPrinter;

class Dialogs {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Dialogs() = default;

    // A plain message with an OK button under the application title "Kelo".
    virtual void message(const QString &text) = 0;
    // The application's error box: error icon, caption "Kelo", OK. The text
    // is shown as given; ErrorBoxText completes it.
    virtual void error(const QString &text) = 0;
    // A warning box titled with the application title.
    virtual void warning(const QString &text) = 0;
    // An information box with the given caption and an OK button.
    virtual void notice(const QString &caption, const QString &text) = 0;
    // A question with Yes and No, and Cancel when withCancel is set.
    virtual Answer question(const QString &caption, const QString &text, bool withCancel) = 0;
    // A confirmation with OK and Cancel; true on OK.
    virtual bool confirm(const QString &caption, const QString &text) = 0;
    // The text input dialog: caption, prompt, one field preset with text
    // (masked with * when password is set). True and the edited text on OK.
    virtual bool inputText(const QString &caption, const QString &prompt, QString &text, bool password) = 0;

    // The folder the file dialogs open in: the open database's folder, or
    // empty for the user's documents.
    virtual void setDocumentFolder(const QString &folder) { (void)folder; }
    // File dialogs; filter in Qt's form, e.g. "数据库(*.kvr)". Empty when
    // the user cancels. The save dialog asks before it overwrites a file;
    // it offers proposedName (a file name without folder or suffix, e.g. the
    // group's name) when one is given.
    virtual QString openFileName(const QString &filter, const QString &defaultSuffix) = 0;
    virtual QString saveFileName(const QString &filter, const QString &defaultSuffix,
                                 const QString &proposedName = QString()) = 0;
    // The name to save a picture under: no overwrite question, the caller
    // adds its own extension. Empty when the user cancels.
    virtual QString pictureFileName(const QString &caption, const QString &filter) = 0;

    // A folder chosen in the folder dialog; empty when the user cancels.
    virtual QString folderName(const QString &caption) = 0;

    // A long piece of work under way: a window with a bar and a cancel
    // button, shown once the work has taken 200 ms. step(done) tells how far
    // the work is (of total) and lets the window be used; false once the
    // user has cancelled, and the work stops then. The window goes with the
    // object.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual bool step(int done) = 0;
    };
    virtual std::unique_ptr<Progress> startProgress(const QString &caption, const QString &text,
                                                    int total) = 0;

    // The system print dialog for printer; false when the user cancels.
    virtual bool printDialog(QPrinter &printer) = 0;
    // The printer setup dialog (printer, paper, orientation).
    virtual void pageSetupDialog(QPrinter &printer) = 0;

    // Runs one of the program's own modal windows (the password form, the
    // hints, the explanation window) and returns its result code.
    virtual int execModal(QDialog &dialog) = 0;
};
