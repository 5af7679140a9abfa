#include "DBStarFrm.h"

#include "QtCanvas.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

const QString TfrmDBStar::kNoExplanation = QStringLiteral("此项暂无解释。");
const QString TfrmDBStar::kNoDatabase = QStringLiteral("找不到星曜解释库“00.dll”，无法显示解释。");

StarTextView::StarTextView(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    connect(this, &QTextEdit::selectionChanged, this, &StarTextView::DBRichEdit1SelectionChange);
}

void StarTextView::SetTextPixels(int pixels)
{
    QFont f = font();
    f.setPixelSize(std::clamp(pixels, kMinTextPixels, kMaxTextPixels));
    setFont(f);
}

// Qt's own zoom steps point sizes; the text is sized in pixels, so it is
// stepped here, two pixels a notch.
void StarTextView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A touchpad sends small steps: they add up to whole notches.
        m_wheelSteps += event->angleDelta().y();
        const int notches = m_wheelSteps / 120;
        m_wheelSteps -= notches * 120;
        if (notches != 0)
            SetTextPixels(TextPixels() + 2 * notches);
        event->accept();
        return;
    }
    QTextEdit::wheelEvent(event);
}

void StarTextView::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal: SetTextPixels(TextPixels() + 2); return;
        case Qt::Key_Minus: SetTextPixels(TextPixels() - 2); return;
        case Qt::Key_0: SetTextPixels(kTextPixels); return;
        default: break;
        }
    }
    // Esc, Enter and Shift close the window; Shift only when pressed alone:
    // with Ctrl held it is the start of Ctrl + "+", which enlarges the text.
    const int key = event->key();
    const bool closes =
        key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter
        || (key == Qt::Key_Shift
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
    if (closes) {
        emit closeRequested();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void StarTextView::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    DBRichEdit1SelectionChange();
}

void StarTextView::DBRichEdit1SelectionChange()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.clearSelection();
    setTextCursor(cursor);
}

TfrmDBStar::TfrmDBStar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBStar"));
    setWindowTitle(QStringLiteral("解析"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(533, 379);
    setSizeGripEnabled(true);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont heading = QtCanvas::FontForName(kHeiTi);
    heading.setPixelSize(16);
    lblName->setFont(heading);
    lblName->setTextFormat(Qt::PlainText);
    lblName->setContentsMargins(8, 6, 8, 4);
    DBRichEdit1 = new StarTextView(this);
    DBRichEdit1->setObjectName(QStringLiteral("DBRichEdit1"));
    QFont font = QtCanvas::FontForName(kSongTi);
    font.setPixelSize(StarTextView::kTextPixels);
    DBRichEdit1->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lblName);
    layout->addWidget(DBRichEdit1, 1);
    connect(DBRichEdit1, &StarTextView::closeRequested, this, &TfrmDBStar::DBRichEdit1KeyDown);
}

bool TfrmDBStar::OpenStarTable(const QString &fileName) { return tblStar.IsOpen() || tblStar.Open(fileName); }

QString TfrmDBStar::shownName() const { return lblName->text(); }

bool TfrmDBStar::Locate(const QString &name, const QString &shown)
{
    // The cycle stars are looked up with their digit (病符1), 截傍 as 截空;
    // the heading names the item as the board shows it.
    QString heading = shown.isEmpty() ? name : shown;
    if (shown.isEmpty() && !heading.isEmpty() && heading.back() >= u'1' && heading.back() <= u'3')
        heading.chop(1);
    lblName->setText(heading);
    std::optional<QString> text = tblStar.Lookup(name);
    const bool found = text.has_value();
    if (!found)
        text = tblStar.Lookup(QString::fromLatin1(StarTable::kNoEntryName));
    if (!text)
        text = tblStar.IsOpen() ? kNoExplanation : kNoDatabase;
    // The explanation may be stored as rich text or as plain text.
    if (Qt::mightBeRichText(*text))
        DBRichEdit1->setHtml(*text);
    else
        DBRichEdit1->setPlainText(*text);
    DBRichEdit1->moveCursor(QTextCursor::Start);
    return found;
}

void TfrmDBStar::showEvent(QShowEvent *event)
{
    // In the middle of the desktop.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
    DBRichEdit1->setFocus();
}

void TfrmDBStar::DBRichEdit1KeyDown() { close(); }
