#pragma once
// TfrmShowTutorial: the hint shown after the first chart, telling that star
// and palace names can be clicked, with a button for the tutorial on the web
// site and 确定, the default.

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;

class TfrmShowTutorial : public QDialog {
    Q_OBJECT
public:
    // tutorial is the main window's tutorial command (actJiaocheng); without
    // one the button opens the web site itself.
    explicit TfrmShowTutorial(QWidget *parent = nullptr, QAction *tutorial = nullptr);

    QLabel *Label1;
    QPushButton *btnJiaocheng;
    QPushButton *Button2;
};
