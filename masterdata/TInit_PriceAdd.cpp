/*
 * Collects the code, title and date of a new price list, and optionally the code of an older list
 * to inherit from. PrepareForm empties the fields and dates the list today. ConfigClick runs
 * checkInput, whose checks stop at the first failure, then CreatePriceList, then
 * ShowPriceListsAgain, and then closes the dialog. The code of the older list is passed only when
 * the inherit option is chosen, otherwise an empty string.
 */
#include "masterdata/TInit_PriceAdd.h"
#include "masterdata/PriceLists.h"
#include "platform/db/Clock.h"
#include "platform/format/DateFormat.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cs::masterdata {
using cs::ui::Messages;

TInit_PriceAdd::TInit_PriceAdd(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TInit_PriceAdd"));
    setWindowTitle(QStringLiteral("增加价格表"));

    auto line = [](const QString& name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        return e;
    };
    PriceID = line(QStringLiteral("PriceID"));
    Title = line(QStringLiteral("Title"));
    RecordDate = line(QStringLiteral("RecordDate"));
    OldPriceID = line(QStringLiteral("OldPriceID"));
    PriceID->setInputMethodHints(Qt::ImhPreferLatin);
    OldPriceID->setInputMethodHints(Qt::ImhPreferLatin);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("价格表编号："), PriceID);
    form->addRow(QStringLiteral("价格表标题："), Title);
    form->addRow(QStringLiteral("编制日期："), RecordDate);

    auto* options = new QGroupBox(QStringLiteral("选项"));
    options->setObjectName(QStringLiteral("GroupBox_Option"));
    auto* optionLayout = new QVBoxLayout(options);
    RadioButton1 = new QRadioButton(QStringLiteral("全新价格表"));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("继承价格表"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // Both radio buttons end up in the group box's layout, so they share a parent and exclude each
    // other; the new-list option is the default.
    RadioButton1->setChecked(true);
    optionLayout->addWidget(RadioButton1);
    auto* inheritRow = new QHBoxLayout;
    inheritRow->addWidget(RadioButton2);
    // The old code stays editable whichever option is chosen; its text counts only when
    // RadioButton2 is checked.
    inheritRow->addWidget(OldPriceID, 1);
    optionLayout->addLayout(inheritRow);

    auto* Config = pushButton(QStringLiteral("Config"), QStringLiteral("确定(&O)"));
    auto* Cancel = pushButton(QStringLiteral("Cancel"), QStringLiteral("取消(&C)"));
    connect(Config, &QPushButton::clicked, this, &TInit_PriceAdd::ConfigClick);
    connect(Cancel, &QPushButton::clicked, this, &TInit_PriceAdd::CancelClick);
    setCancelButton(Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Config);
    buttons->addWidget(Cancel);

    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(options);
    top->addLayout(buttons);
}

void TInit_PriceAdd::PrepareForm()
{
    PriceID->clear();
    Title->clear();
    OldPriceID->clear();
    // The code, title and old code are cleared so that a reused dialog starts empty.
    RecordDate->setText(cs::fmt::formatDate(cs::Clock::today()));
}

bool TInit_PriceAdd::checkInput()
{
    // Trimmed values are used for the emptiness, date and existence tests and for CreatePriceList.
    const QString id = PriceID->text().trimmed();
    const QString title = Title->text().trimmed();
    const QString date = RecordDate->text().trimmed();
    const QString old = OldPriceID->text().trimmed();
    if (id.isEmpty() || title.isEmpty() || date.isEmpty()) {
        Messages::warning(QStringLiteral("请输入完整输入价格编号和标题以及日期"));
        return false;
    }
    // The lengths are those of the text as typed, blanks included.
    if (PriceID->text().size() > 20) {
        Messages::warning(QStringLiteral("价格编号长度必须小于20"));
        return false;
    }
    if (Title->text().size() > 50) {
        Messages::warning(QStringLiteral("价格表标题长度必须小于50"));
        return false;
    }
    if (!cs::fmt::parseDate(date)) {
        Messages::warning(QStringLiteral("请输入正确的编制日期"));
        return false;
    }
    if (RadioButton2->isChecked() && old.isEmpty()) {
        Messages::warning(QStringLiteral("您选择通过继承价格表来创建新价格表，但是没有输入被继承的价格表编号"));
        return false;
    }
    // A list's rows are found by its code alone: a second list under a code would mix with the
    // first, and the reserved code is no list's.
    if (id.compare(QLatin1String(kReservedPriceID), Qt::CaseInsensitive) == 0) {
        Messages::warning(QStringLiteral("“TempID”是系统保留的编号，不能用作价格编号"));
        PriceID->setFocus();
        return false;
    }
    if (PriceListExists(id)) {
        Messages::warning(QStringLiteral("价格编号已经存在，请重新输入"));
        PriceID->setFocus();
        return false;
    }
    if (RadioButton2->isChecked() && !PriceListExists(old)) {
        Messages::warning(QStringLiteral("被继承的价格表不存在，请重新输入被继承的价格表编号"));
        OldPriceID->setFocus();
        return false;
    }
    return true;
}

void TInit_PriceAdd::ConfigClick()
{
    // ok is set only after CreatePriceList returns. It stays false when checkInput refuses or the
    // work does not reach its end, and the dialog then stays open with its input.
    bool ok = false;
    cs::ui::runAction([&] {
        if (!checkInput())
            return;
        CreatePriceList(PriceID->text().trimmed(), Title->text().trimmed(),
                        *cs::fmt::parseDate(RecordDate->text().trimmed()),
                        RadioButton2->isChecked() ? OldPriceID->text().trimmed() : QString());
        ok = true;
    });
    if (!ok)
        return;
    Messages::information(QStringLiteral("价格表创建完成"));
    // Runs after the message, so the other list views show the new list before this dialog closes.
    cs::ui::runAction(ShowPriceListsAgain);
    close();
}

void TInit_PriceAdd::CancelClick() { close(); }

} // namespace cs::masterdata
