#include "QtDialogs.h"

#include "InputFrm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>

namespace {

const QString kTitle = QStringLiteral("Kelo");

void Box(QWidget *owner, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

QString WithSuffix(QString name, const QString &suffix)
{
    if (!name.isEmpty() && !suffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + suffix;
    return name;
}

}  // namespace

void QtDialogs::message(const QString &text) { Box(m_owner, QMessageBox::NoIcon, kTitle, text); }
void QtDialogs::error(const QString &text) { Box(m_owner, QMessageBox::Critical, kTitle, text); }
void QtDialogs::warning(const QString &text) { Box(m_owner, QMessageBox::Warning, kTitle, text); }
void QtDialogs::notice(const QString &caption, const QString &text)
{
    Box(m_owner, QMessageBox::Information, caption, text);
}

Dialogs::Answer QtDialogs::question(const QString &caption, const QString &text, bool withCancel)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, m_owner);
    QAbstractButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QAbstractButton *no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    QAbstractButton *cancel = nullptr;
    if (withCancel) {
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    } else {
        box.setEscapeButton(no);
    }
    box.setDefaultButton(static_cast<QPushButton *>(yes));
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no || !withCancel)
        return Answer::No;
    return Answer::Cancel;
}

bool QtDialogs::confirm(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, m_owner);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    return box.exec() == QMessageBox::Ok;
}

bool QtDialogs::inputText(const QString &caption, const QString &prompt, QString &text, bool password)
{
    TInputForm form(m_owner);
    form.setWindowTitle(caption);
    form.setPrompt(prompt);
    form.setPassword(password);
    form.setText(text);
    if (execModal(form) != QDialog::Accepted)
        return false;
    text = form.text();
    return true;
}

QString QtDialogs::StartFolder() const
{
    if (!m_documentFolder.isEmpty() && QFileInfo(m_documentFolder).isDir())
        return m_documentFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

namespace {

// Qt's file list writes its dates in the system's locale; the dialog shows
// them in the program's, as every other date.
class DatesInOurLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        constexpr int kModifiedColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kModifiedColumn)
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

void QtDialogs::Prepare(QFileDialog &dialog) const
{
    dialog.setProxyModel(new DatesInOurLocale(&dialog));
    dialog.setDirectory(StartFolder());
    dialog.resize(dialog.sizeHint().expandedTo(QSize(780, 460)));
    // Qt's own dialog (where the desktop gives none): the places on the left
    // wide enough for a folder's name; the name column takes the room the
    // size, type and date columns leave.
    if (auto *split = dialog.findChild<QSplitter *>(QStringLiteral("splitter")); split && split->count() == 2)
        split->setSizes({160, dialog.width() - 160});
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        view->header()->setStretchLastSection(false);
        view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < view->header()->count(); ++column)
            view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

QString QtDialogs::openFileName(const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(m_owner, QString(), QString(), filter);
    Prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString QtDialogs::saveFileName(const QString &filter, const QString &defaultSuffix,
                                const QString &proposedName)
{
    QFileDialog dialog(m_owner, QString(), QString(), filter);
    Prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);  // the dialog also asks before overwriting
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName + u'.' + defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return WithSuffix(dialog.selectedFiles().first(), defaultSuffix);
}

QString QtDialogs::pictureFileName(const QString &caption, const QString &filter)
{
    QFileDialog dialog(m_owner, caption, QString(), filter);
    Prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString QtDialogs::folderName(const QString &caption)
{
    QFileDialog dialog(m_owner, caption);
    Prepare(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

namespace {

class ProgressWindow : public Dialogs::Progress {
public:
    ProgressWindow(QWidget *owner, const QString &caption, const QString &text, int total)
        : m_dialog(text, QStringLiteral("取消"), 0, total, owner)
    {
        m_dialog.setWindowTitle(caption);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(200);
        m_dialog.setValue(0);
    }
    bool step(int done) override
    {
        m_dialog.setValue(done);
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

}  // namespace

std::unique_ptr<Dialogs::Progress> QtDialogs::startProgress(const QString &caption, const QString &text,
                                                            int total)
{
    return std::make_unique<ProgressWindow>(m_owner, caption, text, total);
}

bool QtDialogs::printDialog(QPrinter &printer)
{
    // Qt's dialog proposes a PDF file in the current folder when it lies in
    // the user's home, else in the home folder itself: the database's folder
    // is made current while the dialog is up, so a chart printed to a file
    // goes beside the records by default.
    const QString before = QDir::currentPath();
    const QString folder = StartFolder();
    const bool moved = printer.outputFileName().isEmpty() && QDir::setCurrent(folder);
    QPrintDialog dialog(&printer, m_owner);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (moved)
        QDir::setCurrent(before);
    return accepted;
}

void QtDialogs::pageSetupDialog(QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, m_owner);
    dialog.exec();
}

int QtDialogs::execModal(QDialog &dialog) { return dialog.exec(); }
