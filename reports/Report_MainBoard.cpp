/*
 * Builds the report board: two edit groups for a date range and a year and month, a group of
 * options for the monthly performance report, and three columns of report buttons defined by
 * tables. Each click checks its inputs and then, inside runAction, creates its report form on the
 * stack, builds it, shows it in a preview dialog that waits, and closes the form, so nothing
 * outlives the click. The year and month reports check the year through boardYear. The two
 * analyses also hold Rep_Year or Rep_Month through an Open guard, so a second click while their
 * preview waits does nothing. Button1 fills the month analysis and then either previews it or
 * exports it.
 */
#include "reports/Report_MainBoard.h"
#include "reports/PeriodEdits.h"

#include "platform/db/Clock.h"
#include "platform/format/DateFormat.h"
#include "platform/report/Preview.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalHost.h"
#include "platform/ui/Opener.h"
#include "reports/MonthCollection.h"
#include "reports/PeriodEdits.h"
#include "reports/ProductReports.h"
#include "reports/SimpleReports.h"
#include "reports/TRep_CompartFace.h"
#include "reports/YearMonthAnalysis.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cs::reports {
namespace {

QLabel* heading(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Without autoDefault, pressing Enter in an edit does not click the focused report button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TReport_Main::TReport_Main(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName("Report_Main");
    setWindowTitle(QStringLiteral("销售报表"));

    auto* GroupBox1 = new QGroupBox(QStringLiteral("报表数据时间段"));
    GroupBox1->setObjectName("GroupBox1");
    Bdate = new QLineEdit;
    Bdate->setObjectName("Bdate");
    Edate = new QLineEdit;
    Edate->setObjectName("Edate");
    // Digits and '-' only, typed or pasted; keys that type nothing keep their work.
    cs::ui::dateKeysOnly(Bdate);
    cs::ui::dateKeysOnly(Edate);
    auto* g1 = new QHBoxLayout(GroupBox1);
    g1->addWidget(new QLabel(QStringLiteral("开始时间：")));
    g1->addWidget(Bdate);
    g1->addWidget(new QLabel(QStringLiteral("结束时间：")));
    g1->addWidget(Edate);

    auto* GroupBox2 = new QGroupBox(QStringLiteral("针对年度月份销售报表："));
    GroupBox2->setObjectName("GroupBox2");
    Edit_Cy = new QLineEdit;
    Edit_Cy->setObjectName("Edit_Cy");
    Edit_CM = new QLineEdit;
    Edit_CM->setObjectName("Edit_CM");
    cs::ui::digitsOnly(Edit_Cy);
    cs::ui::digitsOnly(Edit_CM);
    auto* g2 = new QHBoxLayout(GroupBox2);
    g2->addWidget(new QLabel(QStringLiteral("年度：")));
    g2->addWidget(Edit_Cy);
    g2->addWidget(new QLabel(QStringLiteral("月份：")));
    g2->addWidget(Edit_CM);

    auto* GroupBox3 = new QGroupBox(QStringLiteral("针对月份销售业绩报表"));
    GroupBox3->setObjectName("GroupBox3");
    RadioButton1 = new QRadioButton(QStringLiteral("销售员"));
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("客户"));
    RadioButton2->setObjectName("RadioButton2");
    RadioButton3 = new QRadioButton(QStringLiteral("销售员客户"));
    RadioButton3->setObjectName("RadioButton3");
    // The three radio buttons share GroupBox3 as their parent, so they exclude one another; the
    // salesman view is the default.
    RadioButton1->setChecked(true);
    MonthView = new QCheckBox(QStringLiteral("预览"));
    MonthView->setObjectName("MonthView");
    // Checked means preview; unchecked sends the monthly performance report to a spreadsheet
    // instead.
    MonthView->setChecked(true);
    MonthView->setToolTip(QStringLiteral("如果没有选中，月份销售综合报表将导出到电子表格"));
    auto* g3 = new QHBoxLayout(GroupBox3);
    g3->addWidget(RadioButton1);
    g3->addWidget(RadioButton2);
    g3->addWidget(RadioButton3);
    g3->addWidget(MonthView);

    // One row of a button table; handler is the slot the button is connected to, and hint becomes
    // its tooltip only when set.
    struct Btn {
        const char* name;
        const char* caption;
        void (TReport_Main::*handler)();
        const char* hint = nullptr;
    };
    // Builds one vertical column: for each group a bold heading, then its buttons. Names are read
    // as Latin-1 and captions and hints as UTF-8.
    auto column = [&](std::initializer_list<std::pair<const char*, std::vector<Btn>>> groups) {
        auto* col = new QVBoxLayout;
        for (const auto& [title, buttons] : groups) {
            col->addWidget(heading(QString::fromUtf8(title)));
            for (const Btn& b : buttons) {
                QPushButton* pb = button(QString::fromLatin1(b.name), QString::fromUtf8(b.caption));
                if (b.hint)
                    pb->setToolTip(QString::fromUtf8(b.hint));
                connect(pb, &QPushButton::clicked, this, b.handler);
                col->addWidget(pb);
            }
        }
        return col;
    };
    auto* left = column({
        {"订单为主导的报表：", {{"OrderList", "订单明细报表", &TReport_Main::OrderListClick},
                                 {"OrderTotal", "订单汇总报表", &TReport_Main::OrderTotalClick}}},
        {"合同为主导的报表：", {{"ContractTotal", "合同汇总表", &TReport_Main::ContractTotalClick},
                                 {"ContractUnless", "合同余量报表", &TReport_Main::ContractUnlessClick}}},
        {"发货为主导的报表：", {{"SendList", "产品销售明细报表", &TReport_Main::SendListClick},
                                 {"SendTotal", "产品销售汇总报表", &TReport_Main::SendTotalClick},
                                 {"SendCustomerTotal", "销售员客户汇总报表", &TReport_Main::SendCustomerTotalClick},
                                 {"SendSaleTotal", "销售员产品销售报表", &TReport_Main::SendSaleTotalClick}}}});
    auto* middle = column({
        {"应收帐款为主导的报表：", {{"ReceivableList", "应收帐款明细表", &TReport_Main::ReceivableListClick},
                                     {"ReceivableTotal", "应收帐款汇总表", &TReport_Main::ReceivableTotalClick}}},
        {"开票为主导的报表：", {{"InvoiceUn", "发货未开票报表", &TReport_Main::InvoiceUnClick},
                                 {"InvoiceList", "开票明细报表", &TReport_Main::InvoiceListClick}}},
        {"到帐为主导的报表：", {{"PaymentList", "资金回笼报明细表", &TReport_Main::PaymentListClick},
                                 {"PaymentTotal", "资金回笼汇总报表", &TReport_Main::PaymentTotalClick}}},
        {"费用为主导的报表：", {{"TrafficList", "运输费用统计报表", &TReport_Main::TrafficListClick},
                                 {"FeeList", "销售费用统计报表", &TReport_Main::FeeListClick}}}});
    auto* right = column({
        {"产品为主导的报表：", {{"ProductYear", "产品销售年报表", &TReport_Main::ProductYearClick},
                                 {"ProductMonth", "产品销售月报表", &TReport_Main::ProductMonthClick}}},
        {"综合性报表：", {{"GradeTotal", "年度销售业绩报表", &TReport_Main::GradeTotalClick},
                           {"Button1", "月份销售业绩报表", &TReport_Main::Button1Click, "本报表需要A3打印机支持"},
                           {"Button2", "销售对比分析报表", &TReport_Main::Button2Click},
                           {"BitBtn1", "年度销售综合分析表", &TReport_Main::BitBtn1Click},
                           {"BitBtn2", "本月销售综合分析表", &TReport_Main::BitBtn2Click}}},
        {"地区为主导的报表：", {{"AreaList", "地区产品销售报表", &TReport_Main::AreaListClick}}}});
    // The exit button sits under a stretch at the foot of the right column; the stretches in the
    // other two columns keep their buttons packed at the top.
    Exit_Form = button("Exit_Form", QStringLiteral("退出报表(&X)"));
    connect(Exit_Form, &QPushButton::clicked, this, &TReport_Main::Exit_FormClick);
    right->addStretch();
    right->addWidget(Exit_Form);
    left->addStretch();
    middle->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(GroupBox2);
    auto* cols = new QHBoxLayout;
    cols->addLayout(left);
    cols->addLayout(middle);
    cols->addLayout(right);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(GroupBox3);
    lay->addLayout(cols);
    lay->addWidget(new QLabel(QStringLiteral("如需要更多的报表，请和您的软件供应商联系")));
    // With SetFixedSize the window takes its layout's size hint and cannot be resized.
    lay->setSizeConstraint(QLayout::SetFixedSize);   // a fixed single border

    setTabOrder(Bdate, Edate);
    Bdate->setFocus();
}

TReport_Main::~TReport_Main() = default;

void TReport_Main::PrepareForm()
{
    const QDate today = cs::Clock::today();
    // The year is padded to four digits so the text fits the date pattern checked by CheckDates.
    Bdate->setText(QStringLiteral("%1-01-01").arg(today.year(), 4, 10, QChar('0')));
    Edate->setText(cs::fmt::formatDate(today));
    Edit_Cy->setText(QString::number(today.year()));
    // The month is written without a leading zero, so March is "3".
    Edit_CM->setText(QString::number(today.month()));
}

bool TReport_Main::CheckDates() { return checkPeriodEdits(Bdate, Edate); }

// Each click keeps the report form it created and closes it itself, so a second click (of the
// same button or another) while a preview waits never reaches a form that is not its own.
template <class Form>
void TReport_Main::runDated()
{
    if (!CheckDates())
        return;
    // The dates are copied before the wait, so edits made while a preview is open do not affect
    // this report.
    const QString start = Bdate->text(), end = Edate->text();
    cs::ui::runAction([&] {
        // The form lives only for this lambda, so it is destroyed even when BuildReport or the
        // preview throws.
        Form form;
        form.BuildReport(start, end);
        previewAndWait(form.QuickRep());
        form.FormClose();
    });
}

template <class Form>
void TReport_Main::runUndated()
{
    cs::ui::runAction([&] {
        Form form;
        // These reports take no parameters from the board, so the date range is not checked.
        form.BuildReport();
        previewAndWait(form.QuickRep());
        form.FormClose();
    });
}

// Closing the board while previews it opened wait closes those previews first (as every window
// that frees itself does); the board itself goes once the last waiting click has returned.
void TReport_Main::previewAndWait(const cs::report::Report& report)
{
    // A child of the board, so it stays usable when the board itself is shown modally.
    QPointer<cs::report::PreviewDialog> dlg = new cs::report::PreviewDialog(this);
    // The report's pages are prepared here, before the dialog is shown.
    dlg->setDocument(report.prepare());
    // Blocks in a waiting loop until the preview is closed.
    dlg->showWaiting();
    // The QPointer is null if the dialog was already deleted while waiting, and deleting null does
    // nothing.
    delete dlg.data();
}

int TReport_Main::openPreviews() const { return cs::ui::waitsInside(this); }

void TReport_Main::showEvent(QShowEvent* e)
{
    cs::ui::Form::showEvent(e);
    // Only the first show centres the board; later shows keep wherever it was moved.
    if (m_placed)
        return;
    m_placed = true;
    // Centred on the desktop, not on the window that opened it.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TReport_Main::keyPressEvent(QKeyEvent* e)
{
    // Esc closes the board the same way as the exit button; every other key goes to the base form.
    if (e->key() == Qt::Key_Escape) {
        Exit_FormClick();
        return;
    }
    cs::ui::Form::keyPressEvent(e);
}

void TReport_Main::Exit_FormClick() { close(); }

void TReport_Main::OrderListClick() { runDated<TRep_OrderList>(); }
void TReport_Main::OrderTotalClick() { runDated<TRep_OrderTotal>(); }
void TReport_Main::ContractTotalClick() { runDated<TRep_ContractTotal>(); }
void TReport_Main::ContractUnlessClick() { runUndated<TRep_ContractUnless>(); }
void TReport_Main::SendListClick() { runDated<TRep_SendList>(); }
// SendTotal uses TRep_SendTotal2, SendCustomerTotal uses TRep_SendTotal and SendSaleTotal uses
// TRep_SendTotal3.
void TReport_Main::SendTotalClick() { runDated<TRep_SendTotal2>(); }
void TReport_Main::SendCustomerTotalClick() { runDated<TRep_SendTotal>(); }
void TReport_Main::SendSaleTotalClick() { runDated<TRep_SendTotal3>(); }
// The receivable reports ignore the date range.
void TReport_Main::ReceivableListClick() { runUndated<TRep_ReceivableList>(); }
void TReport_Main::ReceivableTotalClick() { runUndated<TRep_ReceivableTotal>(); }
void TReport_Main::InvoiceUnClick() { runDated<TRep_InvoiceUn>(); }
void TReport_Main::InvoiceListClick() { runDated<TRep_InvoiceList>(); }
void TReport_Main::PaymentListClick() { runDated<TRep_PaymentList>(); }
void TReport_Main::PaymentTotalClick() { runDated<TRep_PaymentTotal>(); }
void TReport_Main::TrafficListClick() { runDated<TRep_TrafficList>(); }
void TReport_Main::FeeListClick() { runDated<TRep_FeeList>(); }
void TReport_Main::AreaListClick() { runDated<TRep_AreaList>(); }

// The year (and month) is checked before a work table is emptied. An empty edit is no request.
bool TReport_Main::boardYear(bool withMonth, int* y, int* m)
{
    // An empty year, or an empty month when a month is wanted, returns false without a message.
    if (Edit_Cy->text().isEmpty() || (withMonth && Edit_CM->text().isEmpty()))
        return false;
    const std::optional<QDate> month =
        withMonth ? monthFromText(Edit_Cy->text(), Edit_CM->text()) : monthFromText(Edit_Cy->text(), QStringLiteral("1"));
    if (!month) {
        cs::ui::Messages::warning(QStringLiteral("请输入正确的年或者月"));
        Edit_Cy->setFocus();
        return false;
    }
    *y = month->year();
    if (m)
        *m = month->month();
    return true;
}

template <class Form, typename... Args>
void TReport_Main::runYearReport(Args... args)
{
    // The arguments are copied into the parameter pack and captured by reference; the lambda runs
    // before this function returns.
    cs::ui::runAction([&] {
        Form form;
        form.BuildReport(args...);
        previewAndWait(form.QuickRep());
        form.FormClose();
    });
}

void TReport_Main::GradeTotalClick()
{
    int y = 0;
    if (boardYear(false, &y, nullptr))
        runYearReport<TRep_GradeTotal>(y);
}

void TReport_Main::ProductYearClick()
{
    int y = 0;
    if (boardYear(false, &y, nullptr))
        runYearReport<TRep_ProductYear>(y);
}

void TReport_Main::ProductMonthClick()
{
    int y = 0, m = 0;
    if (boardYear(true, &y, &m))
        runYearReport<TRep_ProductMonth>(y, m);
}

// Rep_CompartFace is shown modally, which openPreviews counts among the board's waits.
void TReport_Main::Button2Click() { cs::ui::openModal(Rep_CompartFace, this); }

namespace {

// Keeps an analysis's instance pointer set while its click runs, and clears it however the
// click ends, so that its button works again afterwards.
template <class Form>
struct Open {
    Form*& slot;
    // slot is a reference to the board's member, so setting it marks the analysis as running for
    // the whole board.
    Open(Form*& s, Form* form) : slot(s) { slot = form; }
    // Also runs during unwinding, so a failing fill or build still frees the button.
    ~Open() { slot = nullptr; }
};

} // namespace

// The year is checked before any work table is emptied; a second click while the year's
// preview is open touches nothing.
void TReport_Main::BitBtn1Click()
{
    // Non-null only while an earlier click is still inside its preview wait.
    if (Rep_Year)
        return;
    int y = 0;
    // Only the year is checked; with a null month text no month is parsed.
    if (!yearMonthValid(Edit_Cy->text(), nullptr, &y)) {
        cs::ui::Messages::warning(QStringLiteral("请输入正确的年或者月"));
        Edit_Cy->setFocus();
        return;
    }
    const QString yearText = Edit_Cy->text();
    cs::ui::runAction([&] {
        TRep_Year form;
        // open is declared after form, so Rep_Year is cleared before the form is destroyed.
        Open<TRep_Year> open(Rep_Year, &form);
        // The fill happens only after the guard is set, so a second click cannot refill the table
        // under an open preview.
        FillYearAnalysis(y);
        form.SetParams(companyName(), yearText);
        form.BuildReport();
        previewAndWait(form.QuickRep());
        form.FormClose();
    });
}

void TReport_Main::BitBtn2Click()
{
    if (Rep_Month)
        return;
    int y = 0, m = 0;
    // Kept in a named const so its address can be given to yearMonthValid and the same text passed
    // to SetParams.
    const QString month = Edit_CM->text();
    if (!yearMonthValid(Edit_Cy->text(), &month, &y, &m)) {
        cs::ui::Messages::warning(QStringLiteral("请输入正确的年或者月"));
        Edit_Cy->setFocus();
        return;
    }
    const QString yearText = Edit_Cy->text();
    cs::ui::runAction([&] {
        TRep_Month form;
        Open<TRep_Month> open(Rep_Month, &form);
        FillMonthAnalysis(y, m);
        form.SetParams(companyName(), yearText, month);
        form.BuildReport();
        previewAndWait(form.QuickRep());
        form.FormClose();
    });
}

void TReport_Main::Button1Click()
{
    // An empty year or month just returns, with no warning and no change of focus.
    if (Edit_Cy->text().isEmpty() || Edit_CM->text().isEmpty())
        return;
    int y = 0, m = 0;
    const QString yearText = Edit_Cy->text(), monthText = Edit_CM->text();
    if (!yearMonthValid(yearText, &monthText, &y, &m)) {
        cs::ui::Messages::warning(QStringLiteral("请输入正确的年或者月"));
        return;
    }
    const bool preview = MonthView->isChecked();
    // When neither of the first two radio buttons is checked, the salesman-and-customer grouping
    // is used.
    const MonthGrouping view = RadioButton1->isChecked()   ? MonthGrouping::Salesman
                           : RadioButton2->isChecked() ? MonthGrouping::Customer
                                                       : MonthGrouping::SalesmanCustomer;
    cs::ui::runAction([&] {
        // The month analysis is filled from the month's first day on both paths; view is used only
        // by the export.
        FillMonthAnalyze(QDate(y, m, 1));
        if (preview) {
            TRep_MonthCollection form;
            form.SetParams(yearText, monthText);
            form.BuildReport();
            previewAndWait(form.QuickRep());
            form.FormClose();
            return;
        }
        // The export path first tells the user why the report goes to a spreadsheet.
        cs::ui::Messages::information(QStringLiteral("由于数据太长，本报表数据将导出到电子表格"));
        exportMonthAnalyze(this, view);
    });
}

} // namespace cs::reports
