/*
 * Takes a year, a month and two products, and turns them into one of two comparisons, shown as a
 * print preview or written to a workbook. PrepareForm puts today's year and month in the edits and
 * loads both product lists from sale_ProductOne. Each button checks the input through choice and
 * stops at the first failure. It then refills the comparison work tables inside runAction and
 * passes a report object to printOrExport. printOrExport either exports a view or has the report
 * read the window's edits and lists, shows it modally and closes it. Esc and the exit button close
 * the window.
 */
#include "reports/TRep_CompartFace.h"
#include "common/MasterForm.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/report/Preview.h"
#include "platform/ui/KeyFilters.h"
#include "platform/ui/Messages.h"
#include "common/ExcelExport.h"
#include "reports/PeriodEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::reports {

namespace {

QComboBox* productList(const char* name)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);   // a product of the list, never free text
    c->setMinimumContentsLength(16);
    return c;
}

} // namespace

TRep_CompartFace::TRep_CompartFace(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName(QStringLiteral("TRep_CompartFace"));
    setWindowTitle(QStringLiteral("产品销售对比表分析表"));
    // Without minimise and maximise buttons, and with the fixed-size layout set at the end, the
    // dialog keeps the size its contents give it.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    auto* GroupBox2 = new QGroupBox(QStringLiteral("输入时间："));
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    cy = new QLineEdit;
    cy->setObjectName(QStringLiteral("cy"));
    cy->setMaxLength(4);
    cm = new QLineEdit;
    cm->setObjectName(QStringLiteral("cm"));
    cm->setMaxLength(2);
    // Only digits can be typed; with the lengths of 4 and 2 the edits hold at most a four-digit
    // year and a two-digit month. Whether they form a real month is checked later, in choice.
    cs::ui::digitsOnly(cy);
    cs::ui::digitsOnly(cm);
    auto* g2 = new QHBoxLayout(GroupBox2);
    g2->addWidget(new QLabel(QStringLiteral("年度：")));
    g2->addWidget(cy);
    g2->addWidget(new QLabel(QStringLiteral("月份：")));
    g2->addWidget(cm);

    auto* GroupBox1 = new QGroupBox(QStringLiteral("对比产品，针对跨年度对比报表："));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ProductOne = productList("ProductOne");
    ProductTwo = productList("ProductTwo");
    auto* g1 = new QGridLayout(GroupBox1);
    g1->addWidget(new QLabel(QStringLiteral("产品一：")), 0, 0);
    g1->addWidget(ProductOne, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("产品二：")), 1, 0);
    g1->addWidget(ProductTwo, 1, 1);

    using cs::masterdata::pushButton;
    ViewIt = pushButton(QStringLiteral("ViewIt"), QStringLiteral("跨年度销售对比"));
    BitBtn1 = pushButton(QStringLiteral("BitBtn1"), QStringLiteral("销售、回款对比"));
    ExitForm = pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出"));
    IncludeCustomer = new QCheckBox(QStringLiteral("销售回款对比中包括客户名称"));
    IncludeCustomer->setObjectName(QStringLiteral("IncludeCustomer"));
    Excel = new QCheckBox(QStringLiteral("导出电子表格"));
    Excel->setObjectName(QStringLiteral("Excel"));
    connect(ViewIt, &QPushButton::clicked, this, &TRep_CompartFace::ViewItClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TRep_CompartFace::BitBtn1Click);
    connect(ExitForm, &QPushButton::clicked, this, &TRep_CompartFace::ExitFormClick);

    auto* Label5 = new QLabel(QStringLiteral("注意：销售回款对比表必须在每月结束后立刻打开，并且保存。"));
    Label5->setObjectName(QStringLiteral("Label5"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ViewIt);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(ExitForm);
    auto* options = new QHBoxLayout;
    options->addWidget(IncludeCustomer);
    options->addWidget(Excel);
    options->addStretch();
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox2);
    lay->addWidget(GroupBox1);
    lay->addLayout(options);
    lay->addLayout(buttons);
    lay->addWidget(Label5);
    lay->setSizeConstraint(QLayout::SetFixedSize);   // a fixed dialog border
}

void TRep_CompartFace::PrepareForm()
{
    const QDate today = cs::Clock::today();
    cy->setText(QString::number(today.year()));
    cm->setText(QString::number(today.month()));
    // Ordered by rowid, so both lists show the names in the table's row order and hold the same
    // items.
    cs::db::Query q(QStringLiteral("SELECT Name FROM sale_ProductOne ORDER BY rowid"));
    q.exec();
    QStringList names;
    while (q.raw().next())
        names << q.raw().value(0).toString();
    for (QComboBox* list : {ProductOne, ProductTwo}) {
        list->clear();
        list->addItems(names);
        // No product is preselected, so a list left untouched gives empty text to ComparisonChoice
        // and to the report.
        list->setCurrentIndex(-1);
    }
}

std::optional<ComparisonChoice> TRep_CompartFace::choice()
{
    // The year before must hold the month too.
    const std::optional<QDate> month = monthFromText(cy->text(), cm->text(), 2);
    // On a bad year or month the user is warned and focus returns to the year, and neither table
    // is touched.
    if (!month) {
        cs::ui::Messages::warning(QStringLiteral("请输入正确的年或者月"));
        cy->setFocus();
        return std::nullopt;
    }
    // The year and month are passed as parsed numbers, so a month typed as "07" arrives as 7.
    return ComparisonChoice{month->year(), month->month(), ProductOne->currentText(), ProductTwo->currentText()};
}

void TRep_CompartFace::printOrExport(TRepComparison& form, const QString& exportSql, const QString& fileName)
{
    // In workbook mode the report object is never built: exportSql is run on its own, and the
    // job's empty message covers a period without rows.
    if (Excel->isChecked()) {
        QueryExport job;
        job.sql = exportSql;
        job.layout = kFieldNamesAbove;
        job.emptyMessage = QStringLiteral("本时间段无数据可导出。");
        job.suggestedName = fileName;
        exportQuery(this, job);
        return;
    }
    // The report gets the raw texts of the edits, not the parsed choice, so it prints the year and
    // month exactly as typed.
    form.SetParams(cy->text(), cm->text(), ProductOne->currentText(), ProductTwo->currentText());
    form.BuildReport();
    // Shown modally over this window: the window's work tables cannot be refilled under it, and
    // the window cannot close while its click still waits.
    QPointer<cs::report::PreviewDialog> preview = new cs::report::PreviewDialog(this);
    // Delete-on-close is turned off so that closing the preview does not destroy it while
    // showModal is returning; it is deleted explicitly once the modal loop ends.
    preview->setAttribute(Qt::WA_DeleteOnClose, false);
    preview->setDocument(form.QuickRep().prepare());
    preview->showModal();
    delete preview.data();   // unless it went with this window meanwhile
    // The report form is closed only after its preview is gone, since the preview shows the
    // document it prepared.
    form.FormClose();
}

void TRep_CompartFace::ViewItClick()
{
    const std::optional<ComparisonChoice> c = choice();
    if (!c)
        return;
    // The lambda captures by reference, which holds only because runAction runs it before
    // returning; the fill must come before the output, which reads the tables it just wrote.
    cs::ui::runAction([&] {
        FillComparison(*c);
        TRep_CompartList form;
        printOrExport(form, QStringLiteral("SELECT * FROM View_ExcelCompart"), QStringLiteral("跨年度销售对比.xlsx"));
    });
}

void TRep_CompartFace::FillMonthComparison()
{
    // The qualified name is needed: unqualified, the call would find this member function again
    // instead of the free function in the namespace.
    if (const std::optional<ComparisonChoice> c = choice())
        cs::reports::FillMonthComparison(*c);
}

void TRep_CompartFace::BitBtn1Click()
{
    const std::optional<ComparisonChoice> c = choice();
    if (!c)
        return;
    cs::ui::runAction([&] {
        cs::reports::FillMonthComparison(*c);
        // The check box chooses between two report layouts and their two export views; both offer
        // the same file name.
        if (IncludeCustomer->isChecked()) {
            TRep_MonthColOne form;
            printOrExport(form, QStringLiteral("SELECT * FROM View_ExcelMonthOne"), QStringLiteral("销售回款对比.xlsx"));
        } else {
            TRep_MonthColTwo form;
            printOrExport(form, QStringLiteral("SELECT * FROM View_ExcelMonthTwo"), QStringLiteral("销售回款对比.xlsx"));
        }
    });
}

void TRep_CompartFace::ExitFormClick() { close(); }

void TRep_CompartFace::keyPressEvent(QKeyEvent* e)
{
    // Esc is the exit button's key.
    if (e->key() == Qt::Key_Escape) {
        ExitFormClick();
        return;
    }
    // Every key other than Esc gets the base form's handling.
    cs::ui::Form::keyPressEvent(e);
}

} // namespace cs::reports
