// The controls of the details page: the 27 of the record in tab order with
// their labels, the true solar time group after them, and their places on
// the page.

#include "InfoPageFrm.h"

#include "TrueSolarGroup.h"

#include "BirthEntry.h"
#include "JingWei.h"
#include "StorableText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The visit date: Tab goes on to the next control at once, as everywhere on
// the page (a date edit would first walk its year, month and day; the arrow
// keys still move between them).
class ComeDateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

QStringList numberItems(int first, int last)
{
    QStringList items;
    for (int i = first; i <= last; ++i)
        items << QString::number(i);
    return items;
}

QComboBox *editableCombo(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->addItems(items);
    // Typed text stays as typed: no completion into an item, no new items.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

}  // namespace

void TInfoPage::buildControls()
{
    auto lineEdit = [this](const char *name, UsersField field) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        if (FieldInfo(field).size > 0)
            edit->setValidator(new GbkLimitValidator(FieldInfo(field).size, edit));
        m_textBoxes.append({edit, field});
        return edit;
    };

    edtName = lineEdit("edtName", UsersField::Name);
    edtNickname = lineEdit("edtNickname", UsersField::Nickname);
    cbSex = new QComboBox(this);
    cbSex->setObjectName(QStringLiteral("cbSex"));
    cbSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    edtCorporation = lineEdit("edtCorporation", UsersField::Corporation);
    edtJob = lineEdit("edtJob", UsersField::Job);
    dtpCome = new ComeDateEdit(this);
    dtpCome->setObjectName(QStringLiteral("dtpCome"));
    dtpCome->setCalendarPopup(true);
    dtpCome->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpCome->setMinimumDate(QDate(1899, 12, 30));
    edtFee = new QLineEdit(this);
    edtFee->setObjectName(QStringLiteral("edtFee"));
    edtFee->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*-?\\d{0,14}(\\.\\d{0,4})?\\s*")), edtFee));
    edtFee->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    cbDateType = new QComboBox(this);
    cbDateType->setObjectName(QStringLiteral("cbDateType"));
    cbDateType->addItems({QStringLiteral("公历"), QStringLiteral("阴历")});
    cbYear = editableCombo(QStringLiteral("cbYear"), numberItems(FirstBirthYear, LastBirthYear), this);
    cbMonth = editableCombo(QStringLiteral("cbMonth"), numberItems(1, 12), this);
    cbDay = editableCombo(QStringLiteral("cbDay"), numberItems(1, 31), this);
    cbHour = editableCombo(QStringLiteral("cbHour"), numberItems(0, 23), this);
    cbMinute = editableCombo(QStringLiteral("cbMinute"), numberItems(0, 59), this);
    for (QComboBox *box : {cbYear, cbMonth, cbDay, cbHour, cbMinute})
        box->setMinimumContentsLength(box == cbYear ? 4 : 2);
    cbLeap = new QCheckBox(QStringLiteral("闰月"), this);
    cbLeap->setObjectName(QStringLiteral("cbLeap"));
    cbHourUnknown = new QCheckBox(QStringLiteral("时辰不详"), this);
    cbHourUnknown->setObjectName(QStringLiteral("cbHourUnknown"));
    cbHourUnknown->setToolTip(QStringLiteral("只知出生日期，不知出生时辰"));
    cbPrivacy = new QCheckBox(this);
    cbPrivacy->setObjectName(QStringLiteral("cbPrivacy"));

    edtZip = lineEdit("edtZip", UsersField::Zip);
    cbProvince = editableCombo(QStringLiteral("cbProvince"), JingWei::Provinces(), this);
    cbProvince->setValidator(new GbkLimitValidator(FieldInfo(UsersField::Province).size, cbProvince));
    cbCity = editableCombo(QStringLiteral("cbCity"), {}, this);
    cbCity->setValidator(new GbkLimitValidator(FieldInfo(UsersField::City).size, cbCity));
    memAddr = new QPlainTextEdit(this);
    memAddr->setObjectName(QStringLiteral("memAddr"));
    memAddr->setTabChangesFocus(true);
    memAddr->setMaximumHeight(60);
    edtTel = lineEdit("edtTel", UsersField::Tel);
    edtHandTel = lineEdit("edtHandTel", UsersField::HandTel);
    edtFax = lineEdit("edtFax", UsersField::Fax);
    edtQQ = lineEdit("edtQQ", UsersField::QQ);
    edtMSN = lineEdit("edtMSN", UsersField::MSN);
    edtEmail1 = lineEdit("edtEmail1", UsersField::Email1);
    edtEmail2 = lineEdit("edtEmail2", UsersField::Email2);
    memMemo = new QPlainTextEdit(this);
    memMemo->setObjectName(QStringLiteral("memMemo"));
    memMemo->setTabChangesFocus(true);
    memMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grpTrueSolar = new TrueSolarGroup(this);

    // In the order the page shows them: the birth's row as it reads (年 月
    // 闰月 日 时 分), the left column, then the right one, the notes last.
    m_tabOrder = {edtName,    edtNickname, cbSex,      edtCorporation, edtJob,    dtpCome, edtFee,
                  cbDateType, cbYear,      cbMonth,    cbLeap,         cbDay,     cbHour,  cbMinute,
                  cbPrivacy,  edtZip,      cbProvince, cbCity,         memAddr,   edtTel,  edtHandTel,
                  edtFax,     edtQQ,       edtMSN,     edtEmail1,      edtEmail2, memMemo};
    const char *const captions[] = {
        "姓名:",     "网名:", "性别:", "单位:", "职务:", "来访日期:", "收费:",     "生日:",      "年:",
        "月:",       nullptr, "日:",   "时:",   "分:",   "保密:",     "邮政编码:", "省/自治区:", "城市:",
        "街道地址:", "电话:", "手机:", "传真:", "QQ:",   "MSN:",      "Email1:",   "Email2:",    "附注:"};
    for (int i = 0; i < m_tabOrder.size(); ++i) {
        QLabel *label = nullptr;
        if (captions[i]) {
            label = new QLabel(QString::fromUtf8(captions[i]), this);
            // lblName for edtName, lblSex for cbSex, ...
            QString name = m_tabOrder[i]->objectName();
            while (!name.isEmpty() && name[0].isLower())
                name.remove(0, 1);
            label->setObjectName(QStringLiteral("lbl") + name);
            label->setBuddy(m_tabOrder[i]);
        }
        m_labels.append(label);
    }

    // Left: the person and the birth; right: the address and contacts; the
    // notes across the bottom. On a screen lower than the page the page
    // scrolls, its rows kept at their own height.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pnlInfo"));
    auto *grid = new QGridLayout(body);
    auto place = [&](QWidget *control, int row, int column, int rowSpan = 1) {
        if (QLabel *label = LabelOf(control))
            grid->addWidget(label, row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(control, row, column + 1, rowSpan, 1);
    };
    place(edtName, 0, 0);
    place(edtNickname, 1, 0);
    place(cbSex, 2, 0);
    place(edtCorporation, 3, 0);
    place(edtJob, 4, 0);
    place(dtpCome, 5, 0);
    place(edtFee, 6, 0);
    place(cbDateType, 7, 0);
    auto *birth = new QHBoxLayout;
    for (QWidget *w :
         {static_cast<QWidget *>(cbYear), static_cast<QWidget *>(cbMonth), static_cast<QWidget *>(cbLeap),
          static_cast<QWidget *>(cbDay), static_cast<QWidget *>(cbHour), static_cast<QWidget *>(cbMinute),
          static_cast<QWidget *>(cbHourUnknown)}) {
        if (QLabel *label = LabelOf(w))
            birth->addWidget(label);
        birth->addWidget(w);
    }
    birth->addStretch();
    grid->addLayout(birth, 8, 0, 1, 2);
    place(cbPrivacy, 9, 0);
    grid->addWidget(grpTrueSolar, 10, 0, 3, 2, Qt::AlignTop);

    place(edtZip, 0, 2);
    place(cbProvince, 1, 2);
    place(cbCity, 2, 2);
    place(memAddr, 3, 2, 2);
    place(edtTel, 5, 2);
    place(edtHandTel, 6, 2);
    place(edtFax, 7, 2);
    place(edtQQ, 8, 2);
    place(edtMSN, 9, 2);
    place(edtEmail1, 10, 2);
    place(edtEmail2, 11, 2);
    grid->addWidget(LabelOf(memMemo), 13, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(memMemo, 13, 1, 1, 3);
    grid->setRowStretch(13, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrInfo"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
    // The order of Tab, once the controls are in their panel: 时辰不详
    // after 分, and the true solar time group below 保密 before the right
    // column.
    QList<QWidget *> chain;
    for (QWidget *w : std::as_const(m_tabOrder)) {
        chain << w;
        if (w == cbMinute)
            chain << cbHourUnknown;
        if (w == cbPrivacy)
            chain << grpTrueSolar->TabOrder();
    }
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    cbDateType->setCurrentIndex(0);
    cbYear->setCurrentIndex(0);
    cbMonth->setCurrentIndex(0);
    cbDay->setCurrentIndex(0);
    cbHour->setCurrentIndex(0);
    cbMinute->setCurrentIndex(0);
}

QList<QWidget *> TInfoPage::TabOrder() const { return m_tabOrder; }

QLabel *TInfoPage::LabelOf(QWidget *control) const
{
    const qsizetype i = m_tabOrder.indexOf(control);
    return i < 0 ? nullptr : m_labels[i];
}
