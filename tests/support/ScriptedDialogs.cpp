#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace {

// A box shown while a mouse button is held takes that button's release, as
// a modal window does: the widget pressed never sees it. The scripted boxes
// close before the test releases the button, so the release is held back
// here instead.
class ButtonWatch : public QObject {
public:
    using QObject::QObject;
    bool held = false;
    bool takeRelease = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            held = true;
            takeRelease = false;
            break;
        case QEvent::MouseButtonRelease: {
            const bool take = takeRelease;
            held = takeRelease = false;
            if (take)
                return true;
            break;
        }
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

ButtonWatch *Buttons()
{
    static QPointer<ButtonWatch> watch;
    if (!watch && qApp) {
        watch = new ButtonWatch(qApp);
        qApp->installEventFilter(watch);
    }
    return watch;
}

}  // namespace

ScriptedDialogs::ScriptedDialogs() { Buttons(); }

void ScriptedDialogs::boxShown()
{
    if (ButtonWatch *watch = Buttons(); watch && watch->held)
        watch->takeRelease = true;
}

QStringList ScriptedDialogs::texts(const QString &kind) const
{
    QStringList out;
    for (const Call &c : calls)
        if (c.kind == kind)
            out << c.text;
    return out;
}

bool ScriptedDialogs::next(QVariant *out)
{
    if (m_answers.isEmpty()) {
        ++unanswered;
        return false;
    }
    *out = m_answers.takeFirst();
    return true;
}

void ScriptedDialogs::message(const QString &text)
{
    boxShown();
    calls.append(Call{"message", "Kelo", text});
}
void ScriptedDialogs::error(const QString &text)
{
    boxShown();
    calls.append(Call{"error", "Kelo", text});
}
void ScriptedDialogs::warning(const QString &text)
{
    boxShown();
    calls.append(Call{"warning", "Kelo", text});
}
void ScriptedDialogs::notice(const QString &caption, const QString &text)
{
    boxShown();
    calls.append(Call{"notice", caption, text});
}

Dialogs::Answer ScriptedDialogs::question(const QString &caption, const QString &text, bool withCancel)
{
    boxShown();
    calls.append(Call{"question", caption, text, withCancel ? "cancel" : ""});
    QVariant v;
    if (!next(&v))
        return withCancel ? Answer::Cancel : Answer::No;
    return Answer(v.toInt());
}

bool ScriptedDialogs::confirm(const QString &caption, const QString &text)
{
    boxShown();
    calls.append(Call{"confirm", caption, text});
    QVariant v;
    return next(&v) && v.toBool();
}

bool ScriptedDialogs::inputText(const QString &caption, const QString &prompt, QString &text, bool password)
{
    boxShown();
    calls.append(Call{"input", caption, prompt, text, password});
    QVariant v;
    if (!next(&v) || !v.isValid())
        return false;
    text = v.toString();
    return true;
}

QString ScriptedDialogs::openFileName(const QString &filter, const QString &)
{
    boxShown();
    calls.append(Call{"open", QString(), filter});
    QVariant v;
    return next(&v) ? v.toString() : QString();
}

QString ScriptedDialogs::saveFileName(const QString &filter, const QString &, const QString &proposedName)
{
    boxShown();
    calls.append(Call{"save", QString(), filter, proposedName});
    QVariant v;
    return next(&v) ? v.toString() : QString();
}

QString ScriptedDialogs::pictureFileName(const QString &, const QString &)
{
    boxShown();
    return pictureName;
}

QString ScriptedDialogs::folderName(const QString &caption)
{
    boxShown();
    calls.append(Call(QStringLiteral("folder"), caption, QString()));
    QVariant answer;
    if (!next(&answer) || !answer.isValid())
        return {};
    return answer.toString();
}

std::unique_ptr<Dialogs::Progress> ScriptedDialogs::startProgress(const QString &caption, const QString &,
                                                                  int)
{
    struct Steps : Progress {
        ScriptedDialogs &owner;
        explicit Steps(ScriptedDialogs &d) : owner(d) {}
        bool step(int done) override
        {
            owner.progressSteps << done;
            return owner.cancelProgressAt < 0 || done < owner.cancelProgressAt;
        }
    };
    progressCaptions << caption;
    return std::make_unique<Steps>(*this);
}

bool ScriptedDialogs::printDialog(QPrinter &printer)
{
    boxShown();
    return onPrintDialog && onPrintDialog(printer);
}

void ScriptedDialogs::pageSetupDialog(QPrinter &)
{
    boxShown();
    modals << QStringLiteral("printerSetup");
}

int ScriptedDialogs::execModal(QDialog &dialog)
{
    boxShown();
    modals << dialog.objectName();
    dialog.setResult(QDialog::Rejected);
    if (onModal)
        onModal(dialog);
    return dialog.result();
}
