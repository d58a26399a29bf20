/*
 * Collects the options for printing mailing labels: who the label is addressed to, which customers
 * to print, a name for the addressed recipient and an envelope note. SetParams holds the centre's
 * key, its kind and the selected customer. Each 确定 reads the choices and passes them, with those
 * three values, to a new label print form.
 */
#include "masterdata/TfCustomer_Label.h"
#include "masterdata/Openers.h"
#include "masterdata/TNark_CustomerLabel.h"
#include "platform/ui/Opener.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cs::masterdata {

TfCustomer_Label::TfCustomer_Label(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfCustomer_Label"));
    setWindowTitle(QStringLiteral("设置选项"));

    // Builds one group box of radio buttons. Each button's id is its 0-based position, which is
    // the number checkedId later returns and the report receives. Only the button whose id equals
    // preset starts checked.
    auto group = [this](const QString& title, const QString& name, const std::vector<std::pair<const char*, QString>>& choices,
                        int preset, QButtonGroup** into) {
        auto* box = new QGroupBox(title);
        box->setObjectName(name);
        auto* l = new QGridLayout(box);
        *into = new QButtonGroup(this);
        int id = 0;
        for (const auto& [objectName, caption] : choices) {
            auto* b = new QRadioButton(caption);
            b->setObjectName(QString::fromLatin1(objectName));
            (*into)->addButton(b, id);
            l->addWidget(b, id, 0);
            b->setChecked(id == preset);
            ++id;
        }
        return box;
    };
    // Ids 0 legal representative, 1 contact person, 2 named recipient; the contact person is
    // checked at start.
    QGroupBox* recipient = group(QStringLiteral("收件人"), QStringLiteral("RadioGroup_Recv"),
                                 {{"Recv_Person", QStringLiteral("法人代表作为收件人")},
                                  {"Recv_Rel", QStringLiteral("联系人作为收件人")},
                                  {"Recv_Name", QStringLiteral("指定收件人：")}},
                                 1, &m_recipient);
    Edit_Recv = new QLineEdit;
    Edit_Recv->setObjectName(QStringLiteral("Edit_Recv"));
    // The name box goes in row 2, column 1, next to the 指定收件人 button in row 2, column 0.
    static_cast<QGridLayout*>(recipient->layout())->addWidget(Edit_Recv, 2, 1);
    // Ids 0 selected customer, 1 customers shown, 2 all customers; the selected customer is
    // checked at start.
    QGroupBox* range = group(QStringLiteral("打印范围"), QStringLiteral("RadioGroup_Range"),
                             {{"Range_Selected", QStringLiteral("当前选中客户")},
                              {"Range_Shown", QStringLiteral("当前显示客户")},
                              {"Range_All", QStringLiteral("所有客户")}},
                             0, &m_range);

    Edit_Attach = new QLineEdit;
    Edit_Attach->setObjectName(QStringLiteral("Edit_Attach"));
    auto* note = new QHBoxLayout;
    note->addWidget(new QLabel(QStringLiteral("信封附言：")));
    note->addWidget(Edit_Attach, 1);

    auto* ok = pushButton(QStringLiteral("BeginView"), QStringLiteral("确定(&O)"));
    auto* cancel = pushButton(QStringLiteral("Exit_Form"), QStringLiteral("取消(&X)"));
    connect(ok, &QPushButton::clicked, this, &TfCustomer_Label::BeginViewClick);
    connect(cancel, &QPushButton::clicked, this, &TfCustomer_Label::Exit_FormClick);
    setCancelButton(cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* heading = new QLabel(QStringLiteral("邮寄标签打印设置"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    auto* top = new QVBoxLayout(this);
    top->addWidget(heading);
    top->addWidget(recipient);
    top->addWidget(range);
    top->addLayout(note);
    top->addLayout(buttons);
}

void TfCustomer_Label::SetParams(const QString& key, const QString& kind, const QString& customerId)
{
    m_key = key;
    m_kind = kind;
    m_customerId = customerId;
}

void TfCustomer_Label::BeginViewClick()
{
    // Each group has one button checked at start, so checkedId returns one of that group's ids.
    const int recipient = m_recipient->checkedId();
    const int range = m_range->checkedId();
    const QString name = Edit_Recv->text();
    const QString note = Edit_Attach->text();
    // A new print form is made on each click and kept in the shared Nark_CustomerLabel pointer.
    // The dialog itself stays open.
    Nark_CustomerLabel = new TNark_CustomerLabel(this);
    // The lambda takes the locals by reference. They are all read before the print form is
    // created.
    cs::report::runPrintForm<TNark_CustomerLabel>(Nark_CustomerLabel, [&](TNark_CustomerLabel& f) {
        f.SetParams(m_key, m_kind, m_customerId, recipient, range, name, note);
        f.BuildReport();
    });
}

void TfCustomer_Label::Exit_FormClick() { close(); }

void OpenCustomer_Label(QWidget* owner, const QString& key, const QString& kind, const QString& customerId)
{
    // The lambda passes the centre's key, kind and customer to the dialog through SetParams.
    cs::ui::openModal<TfCustomer_Label>(fCustomer_Label, owner,
                                        [&](TfCustomer_Label& d) { d.SetParams(key, kind, customerId); });
}

} // namespace cs::masterdata
