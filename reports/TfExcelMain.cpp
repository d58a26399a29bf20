/*
 * Exports database views to workbooks for a chosen period, one button for each entry of kExports.
 * The constructor builds the buttons in table order and connects each one to a handler. Each
 * handler passes its button's name to exportView, which looks up the entry, checks the two date
 * edits and builds a QueryExport job. The job's SQL, headings, parameters, file name and number
 * formats all come from that entry. PrepareForm sets the period to the year so far.
 */
#include "reports/TfExcelMain.h"
#include "common/ExcelExport.h"
#include "common/PriceFormat.h"
#include "reports/PeriodEdits.h"
#include "platform/db/Clock.h"
#include "platform/format/DateFormat.h"
#include "platform/ui/Messages.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::reports {

// In the order of the captions' numbers; the trailing blanks belong to the captions. Quantities
// read with the company's decimals, as the shipping and invoicing windows show them; the other
// fractions read as amounts.
const TfExcelMain::Export TfExcelMain::kExports[9] = {
    {"Button1", "1、导出合同订单为主的基础数据", "View_ExcelContract", "合同日期", "合同订单基础数据",
     "数量,已发货数量,未发货数量"},
    {"Button2", "2、导出发货汇总为主的基础数据", "View_ExcelConsigMain", "发货日期", "发货汇总基础数据",
     "发货数量,已开票数量"},
    {"Button8", "3、导出发货明细为主的基础数据", "View_ExcelConsigList", "发货日期", "发货明细基础数据",
     "数量,已开票数量,未开票数量"},
    {"Button3", "4、导出开票为主的基础的数据  ", "View_ExcelInvoice", "开票日期", "开票基础数据", "数量"},
    {"Button4", "5、导出到帐为主的基础数据    ", "View_ExcelPayment", "到帐日期", "到帐基础数据", ""},
    {"Button9", "6、导出应收款为主的基础数据  ", "View_ExcelRecv", nullptr, "应收款基础数据", "发货数量"},
    {"Button5", "7、导出销售费用为主的基础数据", "View_ExcelFee", "费用日期", "销售费用基础数据", ""},
    {"Button6", "8、导出运输费用为主的基础数据", "View_ExcelTraffic", "费用日期", "运输费用基础数据", ""},
    {"Button7", "9、导出所有客户资料          ", "View_ExcelCustomer", nullptr, "客户资料", "期初发货数量"},
};

TfExcelMain::TfExcelMain(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName(QStringLiteral("TfExcelMain"));
    setWindowTitle(QStringLiteral("导出数据到电子表格进行分析"));

    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("系统提供的导出功能，将已经加工好的数据导出到电子表格")));
    top->addWidget(new QLabel(QStringLiteral("您可以通过电子表格进行任意二次数据加工。")));

    auto* period = new QGroupBox(QStringLiteral("导出数据时间段"));
    auto* periodLayout = new QHBoxLayout(period);
    Bdate = new QLineEdit;
    Bdate->setObjectName(QStringLiteral("Bdate"));
    Edate = new QLineEdit;
    Edate->setObjectName(QStringLiteral("Edate"));
    periodLayout->addWidget(new QLabel(QStringLiteral("开始时间：")));
    periodLayout->addWidget(Bdate);
    periodLayout->addWidget(new QLabel(QStringLiteral("结束时间：")));
    periodLayout->addWidget(Edate);
    top->addWidget(period);

    auto* buttons = new QGridLayout;
    // This list must be in the same order as kExports, because index i connects button i. Button8
    // comes third because its caption is numbered 3. If the orders differed, a button would export
    // the view of another caption.
    void (TfExcelMain::*handlers[])() = {&TfExcelMain::Button1Click, &TfExcelMain::Button2Click,
        &TfExcelMain::Button8Click, &TfExcelMain::Button3Click, &TfExcelMain::Button4Click,
        &TfExcelMain::Button9Click, &TfExcelMain::Button5Click, &TfExcelMain::Button6Click,
        &TfExcelMain::Button7Click};
    // 9 is the size of kExports and of the handler list.
    for (int i = 0; i < 9; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kExports[i].caption));
        b->setObjectName(QString::fromLatin1(kExports[i].button));
        b->setAutoDefault(false);
        // The captions are padded with blanks to line up as a numbered list: left-aligned
        // text keeps them in line.
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 10px;"));
        connect(b, &QPushButton::clicked, this, handlers[i]);
        buttons->addWidget(b, i, 0);
    }
    top->addLayout(buttons);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"));
    exit->setObjectName(QStringLiteral("BitBtn1"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &TfExcelMain::BitBtn1Click);
    bottom->addWidget(exit);
    top->addLayout(bottom);
}

void TfExcelMain::PrepareForm()
{
    const QDate today = cs::Clock::today();
    Bdate->setText(QStringLiteral("%1-01-01").arg(today.year()));
    Edate->setText(cs::fmt::formatDate(today));
}

bool TfExcelMain::ValidateDates() { return checkPeriodEdits(Bdate, Edate); }

void TfExcelMain::exportView(const char* button)
{
    const Export* e = nullptr;
    // The nine button names are distinct, so at most one entry matches.
    for (const Export& x : kExports)
        if (qstrcmp(x.button, button) == 0)
            e = &x;
    // An unknown name, or a period that fails validation, ends the click with no export;
    // ValidateDates has already shown its message.
    if (!e || !ValidateDates())
        return;
    cs::ui::runAction([&] {
        // Dereferencing the parsed dates relies on ValidateDates having just accepted both edits.
        const QDate from = *cs::fmt::parseDate(Bdate->text());
        const QDate to = *cs::fmt::parseDate(Edate->text());
        QueryExport job;
        job.layout = kFieldNamesAbove;
        job.emptyMessage = QStringLiteral("本时间段无数据可导出。");
        QString name = QString::fromUtf8(e->fileName);
        // The view name comes from the fixed table only, never from user input, so nothing typed
        // ends up in the SQL text.
        job.sql = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(e->view));
        // Entries with a null dateHeading, the receivables and customer exports, take all rows,
        // and their file name has no period in it.
        if (e->dateHeading) {
            // RecordDate is 'YYYY-MM-DD' text. The end day is compared as a day, so a value that
            // carries a time still counts and 9999-12-31 needs no day after it.
            job.sql += QStringLiteral(" WHERE RecordDate >= :Bdate AND date(RecordDate) <= :Edate");
            // The views keep the column's name, which the period filters on; the clerk reads
            // what the date is.
            job.headings.insert(QStringLiteral("RecordDate"), QString::fromUtf8(e->dateHeading));
            // The bounds are formatted back through formatDate so they are compared as text in the
            // same form in which RecordDate is stored.
            job.params = {{QStringLiteral("Bdate"), cs::fmt::formatDate(from)},
                {QStringLiteral("Edate"), cs::fmt::formatDate(to)}};
            // For example the invoice export is offered as "开票基础数据 <from>至<to>.xlsx", with both
            // days in formatDate's form.
            name += QStringLiteral(" %1至%2").arg(cs::fmt::formatDate(from), cs::fmt::formatDate(to));
        }
        job.suggestedName = name + QStringLiteral(".xlsx");
        // One quantity format serves every quantity column of the entry. Entries with an empty
        // list, such as receipts, sales fees and transport fees, add no formats because empty
        // parts are skipped.
        const QString quantity = SetReportPriceFormat();
        for (const QString& column : QString::fromUtf8(e->quantities).split(u',', Qt::SkipEmptyParts))
            job.numberFormats.insert(column, quantity);
        exportQuery(this, job);
    });
}

void TfExcelMain::Button1Click() { exportView("Button1"); }
void TfExcelMain::Button2Click() { exportView("Button2"); }
void TfExcelMain::Button3Click() { exportView("Button3"); }
void TfExcelMain::Button4Click() { exportView("Button4"); }
void TfExcelMain::Button5Click() { exportView("Button5"); }
void TfExcelMain::Button6Click() { exportView("Button6"); }
void TfExcelMain::Button7Click() { exportView("Button7"); }
void TfExcelMain::Button8Click() { exportView("Button8"); }
void TfExcelMain::Button9Click() { exportView("Button9"); }
void TfExcelMain::BitBtn1Click() { close(); }

void TfExcelMain::keyPressEvent(QKeyEvent* e)
{
    // 退出 is the window's cancel button: Esc closes.
    if (e->key() == Qt::Key_Escape) {
        // Accepting the key marks it handled, so Esc is not also passed on to the parent.
        e->accept();
        BitBtn1Click();
        return;
    }
    cs::ui::Form::keyPressEvent(e);
}

} // namespace cs::reports
