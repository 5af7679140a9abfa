#pragma once
// Dialogs that show nothing, for the tests. Message boxes, questions, the
// text input and the file dialogs are written into a log (calls) and
// answered from a queue of scripted answers; with no answer queued, a
// question is cancelled, an input and a file dialog are cancelled, and the
// call is noted as unanswered, so a test sees a prompt it did not expect.
// A box shown during a mouse press takes the release, as a modal window
// does. The program's own modal windows are handed to onModal, which may fill them
// in and press their buttons; the print dialog to onPrintDialog; the picture
// dialog returns pictureName.

#include "Dialogs.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();

    struct Call {
        QString kind;  // message, error, warning, notice, question, confirm, input, open, save
        QString caption;
        QString text;    // the message or the prompt
        QString preset;  // input: the text the field started with; question: "cancel" when offered;
                         // save: the file name proposed
        bool password = false;
        Call(QString k, QString c, QString t, QString p = {}, bool pw = false)
            : kind(std::move(k)), caption(std::move(c)), text(std::move(t)), preset(std::move(p)),
              password(pw)
        {
        }
    };

    // Answers, consumed in order: Answer for question, bool for confirm,
    // QString (or an invalid QVariant for Cancel) for input and file dialogs.
    void answer(Answer a) { m_answers.append(QVariant::fromValue(int(a))); }
    void answerConfirm(bool ok) { m_answers.append(QVariant(ok)); }
    void answerText(const QString &text) { m_answers.append(QVariant(text)); }
    void answerCancel() { m_answers.append(QVariant()); }

    QList<Call> calls;
    int unanswered = 0;
    // The texts of all calls of one kind, in order.
    QStringList texts(const QString &kind) const;
    void clear()
    {
        calls.clear();
        m_answers.clear();
        unanswered = 0;
    }

    // The object names of the modal windows run, in order ("printerSetup"
    // for the printer setup dialog).
    QStringList modals;
    // Called with each modal window as it runs; what it leaves as the
    // window's result (QDialog::accept() from an OK button) is returned.
    std::function<void(QDialog &)> onModal;
    // The print dialog; cancelled unless set.
    std::function<bool(QPrinter &)> onPrintDialog;
    // The progress windows started (their captions) and the steps told;
    // a step reaching cancelProgressAt (when not negative) is cancelled.
    QStringList progressCaptions;
    QList<int> progressSteps;
    int cancelProgressAt = -1;
    // The name the picture dialog gives; empty for Cancel.
    QString pictureName;
    // The folder the program last said its file dialogs should open in.
    QString documentFolder;
    void setDocumentFolder(const QString &folder) override { documentFolder = folder; }

    void message(const QString &text) override;
    void error(const QString &text) override;
    void warning(const QString &text) override;
    void notice(const QString &caption, const QString &text) override;
    Answer question(const QString &caption, const QString &text, bool withCancel) override;
    bool confirm(const QString &caption, const QString &text) override;
    bool inputText(const QString &caption, const QString &prompt, QString &text, bool password) override;
    QString openFileName(const QString &filter, const QString &defaultSuffix) override;
    QString saveFileName(const QString &filter, const QString &defaultSuffix,
                         const QString &proposedName) override;
    QString pictureFileName(const QString &caption, const QString &filter) override;
    QString folderName(const QString &caption) override;
    std::unique_ptr<Progress> startProgress(const QString &caption, const QString &text, int total) override;
    bool printDialog(QPrinter &printer) override;
    void pageSetupDialog(QPrinter &printer) override;
    int execModal(QDialog &dialog) override;

private:
    bool next(QVariant *out);
    // Each box is a modal window: one shown while a mouse button is held
    // takes that button's release from the widget pressed.
    void boxShown();
    QList<QVariant> m_answers;
};

// A handler for modal windows (ScriptedDialogs::onModal) that answers the
// windows of type T with work and leaves the others unanswered.
template <typename T>
std::function<void(QDialog &)> Answering(std::function<void(T *)> work)
{
    return [work](QDialog &dialog) {
        if (auto *window = qobject_cast<T *>(&dialog))
            work(window);
    };
}
