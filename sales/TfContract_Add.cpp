/*
 * Contract entry window: a sale_Contract header record plus datasets for its product lines,
 * payment terms and sample contracts, with the clause text and remarks bound to the header.
 * PrepareForm opens the header by mode. New appends a record carrying the clause template, today's
 * date and the next number; Modify puts the found record into edit; any other mode leaves it
 * read-only until 修改合同. saveContract checks the header, then in one transaction stamps the terms
 * typed before the first save, adds the sample terms and posts, putting the record back when that
 * throws. Lines change only through the line window, which calls back through
 * ContractAdd_LinesChanged.
 */
#include "sales/TfContract_Add.h"
#include "common/SalesmanCode.h"
#include "common/HelpList.h"
#include "masterdata/CodeList.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/db/FieldRules.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Opener.h"
#include "platform/ui/RichTextBar.h"
#include "sales/BrowseParts.h"
#include "common/Numbering.h"
#include "sales/Openers.h"
#include "sales/TfContract_Main.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace cs::sales {
using cs::db::Abort;
using cs::db::Dataset;
using cs::db::DsState;
using cs::ui::Messages;

namespace {

const QString kNotInEditMessage = QStringLiteral("必须在修改合同状态下在可以输入。");

// A new contract's clause text: the headings of a purchase contract, each followed by a line of
// blanks to write on.
QString defaultClauseText()
{
    // Each heading is followed by a line of that many spaces to write on. A count of 0 adds no
    // blank line, so the text ends on the last heading.
    const std::pair<const char*, int> lines[] = {
        {"一、质量要求技术标准,供方对质量的条件和期限", 42},
        {"二、交(提)货地点,方式", 2},
        {"三、运输方式及到达站港和费用负担", 31},
        {"四、合理损耗及计算方法", 24},
        {"五、包装标准,包装物的供应与回收", 30},
        {"六、验收标准方法及提出异议期限", 30},
        {"七、随机备品,配件,工具数量及供应办法", 29},
        {"八、计算方式及期限", 19},
        {"九、违约责任", 0},
    };
    QStringList text;
    for (const auto& [heading, blanks] : lines) {
        text << QString::fromUtf8(heading);
        if (blanks > 0)
            text << QString(blanks, u' ');
    }
    // The headings and blank lines are joined with newlines, one item per line.
    return text.join(u'\n');
}

// Refuses what is typed into a control while the contract is neither new nor being edited:
// every key that types, deletes or pastes; moving, selecting and copying still work.
class KeyRefusal : public QObject {
public:
    KeyRefusal(QObject* parent, std::function<bool()> refuse) : QObject(parent), m_refuse(std::move(refuse)) {}
    // Only key presses are judged; every other event goes on to the base filter.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(o, e);
        auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        // Keys that produce no text (arrows, Home, modifiers), Escape, Tab, Backtab, copy and
        // select-all always pass. Returning false lets the control handle them, so moving,
        // selecting and copying work in a viewed contract.
        if (ke->text().isEmpty() || key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab
            || ke->matches(QKeySequence::Copy) || ke->matches(QKeySequence::SelectAll))
            return false;
        // The predicate is asked on each key, so it is the header's state at that moment that
        // decides; while it is false, typing passes through.
        if (!m_refuse())
            return false;
        Messages::warning(kNotInEditMessage);
        // Returning true swallows the key after the warning, so the control never sees it.
        return true;
    }

private:
    std::function<bool()> m_refuse;
};

QString amountText(const QVariant& sum) { return cs::fmt::totalText(sum); }

// A read-only total box: right-aligned, and focused only by a click, so Tab skips it.
QLineEdit* totalBox(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

void setAmountField(Dataset* ds, const QString& name, const QString& label = {})
{
    // The label is changed only when one is given; an empty label keeps the field's own.
    cs::db::Field& f = ds->field(name);
    if (!label.isEmpty())
        f.label = label;
    f.displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    // Edited as stored: a price of 29.997 is not cut to cents by walking through its cell.
    f.editFormat = QStringLiteral("0.###############");
}

} // namespace

// ---------------------------------------------------------------- building the window

TfContract_Add::TfContract_Add(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfContract_Add"));
    setWindowTitle(QStringLiteral("合同订单处理"));

    Object_Table_Contract = new Dataset(this);
    Object_Table_Contract->setObjectName(QStringLiteral("Object_Table_Contract"));
    Object_Table_Contract->setTable(QStringLiteral("sale_Contract"));
    Object_Table_Contract->field(QStringLiteral("ContractID")).size = 20;
    Object_Table_Contract->field(QStringLiteral("Title")).size = 100;
    setAmountField(Object_Table_Contract, QStringLiteral("Bail"));
    setAmountField(Object_Table_Contract, QStringLiteral("AssureAmount"));
    {
        cs::db::Field& f = Object_Table_Contract->field(QStringLiteral("Discount"));
        // The discount shows up to four decimals but is edited at full precision, like the
        // amounts.
        f.displayFormat = QStringLiteral("0.####");
        f.editFormat = QStringLiteral("0.###############");
    }
    // The header's data source does not start editing by itself: only 修改合同, a new contract
    // and the saves put the record into edit, so typing into a viewed contract changes nothing.
    Object_Table_Contract->setAutoEdit(false);
    // Each date is normalised in place first, and an invalid one aborts the post after
    // normaliseDate's warning. A discount that checkDiscount rejects aborts as well, while a null
    // discount passes untouched.
    Object_Table_Contract->beforePost = [](Dataset& ds) {
        for (const char* f : {"RecordDate", "AssureLimit", "ManuSendDate"})
            if (!normaliseDate(ds, QLatin1String(f)))
                throw Abort{};
        // Empty is no discount; the line window takes it off the list prices.
        if (const QVariant d = ds.value(QStringLiteral("Discount")); !d.isNull() && !checkDiscount(d.toDouble()))
            throw Abort{};
    };

    Object_Table_Product = new Dataset(this);
    Object_Table_Product->setObjectName(QStringLiteral("Object_Table_Product"));
    Object_Table_Product->setTable(QStringLiteral("sale_ContractList"));
    Object_Table_Product->field(QStringLiteral("Name")).label = QStringLiteral("品名");
    Object_Table_Product->field(QStringLiteral("Model")).label = QStringLiteral(" 型号");
    Object_Table_Product->field(QStringLiteral("Spec")).label = QStringLiteral("规格");
    for (const char* f : {"Name", "Model", "Spec"})
        Object_Table_Product->field(QLatin1String(f)).size = 50;
    setAmountField(Object_Table_Product, QStringLiteral("Num"), QStringLiteral("数量"));
    setAmountField(Object_Table_Product, QStringLiteral("Price"), QStringLiteral("单价"));
    // Calculated per row from the current values, e.g. Num 4 at Price 2.5 gives 10; it is shown in
    // the amount format.
    Object_Table_Product
        ->addCalculated(QStringLiteral("Amount"), QStringLiteral("金额"),
                        [](const Dataset& d) {
                            return QVariant(d.number(QStringLiteral("Num")) * d.number(QStringLiteral("Price")));
                        })
        .displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    Object_Table_Product->setVisibleFields({"Name", "Model", "Spec", "Num", "Price", "Amount"});
    // Lines are added through the line window only.
    Object_Table_Product->beforeInsert = [](Dataset&) { throw Abort{}; };
    // After a line edited in the grid is written, the totals are reread from the database.
    Object_Table_Product->afterPost = [this](Dataset&) { ShowTotals(); };

    Table_PayItem = new Dataset(this);
    Table_PayItem->setObjectName(QStringLiteral("Table_PayItem"));
    Table_PayItem->setTable(QStringLiteral("sale_ContractPay_1"));
    Table_PayItem->field(QStringLiteral("Payday")).label = QStringLiteral("付款时间(天)");
    Table_PayItem->field(QStringLiteral("PayScale")).label = QStringLiteral("付款比例(%)");
    Table_PayItem->setVisibleFields({"Payday", "PayScale"});
    // Terms need both a header record with a number and a typed number. The second check reads the
    // edit's text, so a number typed but not yet stored is enough to add terms.
    Table_PayItem->beforeInsert = [this](Dataset&) {
        if (cs::db::isMissing(Object_Table_Contract->value(QStringLiteral("ContractID")))) {
            Messages::information(QStringLiteral("请先增加合同，然后才可输入付款方式"));
            throw Abort{};
        }
        if (numberBox().isEmpty()) {
            Messages::information(QStringLiteral("请先输入合同号，然后才可输入付款方式"));
            throw Abort{};
        }
    };
    // A new term takes the number as typed, trimmed, which is also how saveContract stores it.
    Table_PayItem->onNewRecord = [this](Dataset& ds) { ds.setValue(QStringLiteral("ContractID"), numberBox().trimmed()); };
    // A term needs both a day and a scale, a number, and values that validPaymentTerm accepts. Any
    // failure aborts the post so the user can fix it or cancel with Escape. Whether this post is
    // an insert is recorded for afterPost.
    Table_PayItem->beforePost = [this](Dataset& ds) {
        const QVariant day = ds.value(QStringLiteral("Payday"));
        const QVariant scale = ds.value(QStringLiteral("PayScale"));
        if (day.isNull() || scale.isNull()) {
            Messages::information(QStringLiteral("请输入完成天数和比例，请按ESC取消"));
            throw Abort{};
        }
        if (cs::db::isMissing(ds.value(QStringLiteral("ContractID")))) {
            Messages::information(QStringLiteral("由于没有输入合同号，所以本付款方式不能保存，请按ESC取消"));
            throw Abort{};
        }
        if (!cs::masterdata::validPaymentTerm(day, scale)) {
            Messages::information(QStringLiteral("付款时间和付款比例只能输入整数。"));
            throw Abort{};
        }
        m_payInserting = ds.state() == DsState::Insert;
    };
    // A term inserted while the header itself is still unsaved has its UniqueID remembered.
    // saveContract later stamps those rows with the saved number, and discardUnsavedTerms deletes
    // them if the header is left unsaved. The insert flag is reset after every post.
    Table_PayItem->afterPost = [this](Dataset& ds) {
        if (m_payInserting && Object_Table_Contract->state() == DsState::Insert)
            m_unsavedTerms << ds.value(QStringLiteral("UniqueID")).toLongLong();
        m_payInserting = false;
    };

    Table_ContractSample = new Dataset(this);
    Table_ContractSample->setObjectName(QStringLiteral("Table_ContractSample"));
    Table_ContractSample->setTable(QStringLiteral("sale_ContractExample"));
    // Samples are only read here; SampleReplaceClick copies their text with SQL.
    Table_ContractSample->setReadOnly(true);
    Table_ContractSample->field(QStringLiteral("Title")).label = QStringLiteral("范本合同标题");
    Table_ContractSample->setVisibleFields({"Title"});

    // The lists of the contract-group and price-list boxes.
    Query_ContractGroup = new Dataset(this);
    Query_ContractGroup->setObjectName(QStringLiteral("Query_ContractGroup"));
    Query_ContractGroup->setSql(QStringLiteral("SELECT * FROM sale_ContractGroup"));
    Query_PriceID = new Dataset(this);
    Query_PriceID->setObjectName(QStringLiteral("Query_PriceID"));
    Query_PriceID->setSql(QStringLiteral("SELECT * FROM sale_ProductPrice"));

    // ---- header
    auto* heading = new QLabel(QStringLiteral("合同订单管理"));
    QFont hf = heading->font();
    // The heading is drawn bold at 1.6 times the default size.
    hf.setPointSizeF(hf.pointSizeF() * 1.6);
    hf.setBold(true);
    heading->setFont(hf);
    // Display-only line that PrepareForm fills with the salesman's and customer's names.
    LableTitle = new QLineEdit;
    LableTitle->setObjectName(QStringLiteral("LableTitle"));
    LableTitle->setReadOnly(true);
    LableTitle->setFocusPolicy(Qt::ClickFocus);

    // Makes a DbEdit bound to the header column of the same name, named after that column.
    auto edit = [this](const QString& column) {
        auto* e = new cs::ui::DbEdit;
        e->setObjectName(column);
        e->bind(Object_Table_Contract, column);
        return e;
    };
    ContractID = edit(QStringLiteral("ContractID"));
    ContractID->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    RecordDate = edit(QStringLiteral("RecordDate"));
    // The date is focused only by a click, so Tab passes over it.
    RecordDate->setFocusPolicy(Qt::ClickFocus);
    Title = edit(QStringLiteral("Title"));
    Bail = edit(QStringLiteral("Bail"));
    AssureAmount = edit(QStringLiteral("AssureAmount"));
    AssureLimit = edit(QStringLiteral("AssureLimit"));
    Discount = edit(QStringLiteral("Discount"));
    Discount->setToolTip(QStringLiteral("折扣后金额 =  金额 - 金额 *  折扣率/100"));
    // The two combos are bound in PrepareForm, once their lookup queries are open.
    ContractGroup = new cs::ui::DbLookupCombo;
    ContractGroup->setObjectName(QStringLiteral("ContractGroup"));
    PriceID = new cs::ui::DbLookupCombo;
    PriceID->setObjectName(QStringLiteral("PriceID"));

    auto* header = new QGridLayout;
    auto label = [](const QString& t) { return new QLabel(t); };
    header->addWidget(label(QStringLiteral("合同编号：")), 0, 0, Qt::AlignRight);
    header->addWidget(ContractID, 0, 1);
    header->addWidget(label(QStringLiteral("签订日期：")), 0, 2, Qt::AlignRight);
    header->addWidget(RecordDate, 0, 3);
    header->addWidget(label(QStringLiteral("合同标题：")), 1, 0, Qt::AlignRight);
    header->addWidget(Title, 1, 1, 1, 3);
    header->addWidget(label(QStringLiteral("合同订金：")), 2, 0, Qt::AlignRight);
    header->addWidget(Bail, 2, 1);
    header->addWidget(label(QStringLiteral("合同分类：")), 2, 2, Qt::AlignRight);
    header->addWidget(ContractGroup, 2, 3);
    auto* assure = new QGroupBox(QStringLiteral("质量保证："));
    auto* assureGrid = new QGridLayout(assure);
    assureGrid->addWidget(label(QStringLiteral("质保金额：")), 0, 0, Qt::AlignRight);
    assureGrid->addWidget(AssureAmount, 0, 1);
    assureGrid->addWidget(label(QStringLiteral("质保期限：")), 1, 0, Qt::AlignRight);
    assureGrid->addWidget(AssureLimit, 1, 1);
    auto* price = new QGroupBox(QStringLiteral("价格体系："));
    auto* priceGrid = new QGridLayout(price);
    priceGrid->addWidget(label(QStringLiteral("价格表：")), 0, 0, Qt::AlignRight);
    priceGrid->addWidget(PriceID, 0, 1, 1, 2);
    priceGrid->addWidget(label(QStringLiteral("折扣率：")), 1, 0, Qt::AlignRight);
    priceGrid->addWidget(Discount, 1, 1);
    priceGrid->addWidget(label(QStringLiteral("%")), 1, 2);
    header->addWidget(assure, 3, 0, 1, 2);
    header->addWidget(price, 3, 2, 1, 2);

    SaveContract = cs::masterdata::pushButton(QStringLiteral("SaveContract"), QStringLiteral("保存合同"));
    ModifyContract = cs::masterdata::pushButton(QStringLiteral("ModifyContract"), QStringLiteral("修改合同"));
    auto* exit = cs::masterdata::pushButton(QStringLiteral("ExitForm"), QStringLiteral("关闭退出"));
    auto* help = cs::masterdata::pushButton(QStringLiteral("Help"), QStringLiteral("帮助信息(&H)"));
    connect(SaveContract, &QAbstractButton::clicked, this, &TfContract_Add::SaveContractClick);
    connect(ModifyContract, &QAbstractButton::clicked, this, &TfContract_Add::ModifyContractClick);
    connect(exit, &QAbstractButton::clicked, this, &TfContract_Add::ExitFormClick);
    connect(help, &QAbstractButton::clicked, this, &TfContract_Add::HelpClick);
    // The exit button doubles as the form's cancel button.
    setCancelButton(exit);
    auto* buttons = new QVBoxLayout;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{SaveContract, ModifyContract, exit, help})
        buttons->addWidget(b);
    buttons->addStretch();

    // ---- pages
    setupPlanning();
    // The five pages are added in a fixed order, and PrepareForm selects index 0, the lines page.
    ListPage = new QTabWidget;
    ListPage->setObjectName(QStringLiteral("ListPage"));
    ListPage->addTab(buildLinesPage(), QStringLiteral("合同订单"));
    ListPage->addTab(buildClausePage(), QStringLiteral("合同条款"));
    ListPage->addTab(buildAuxiliaryPage(), QStringLiteral("辅助管理"));
    ListPage->addTab(buildPlanPage(), QStringLiteral("发货计划"));
    ListPage->addTab(buildProductionPage(), QStringLiteral("安排生产"));
    connect(ListPage, &QTabWidget::currentChanged, this, &TfContract_Add::ListPageChange);

    // Each of the five text controls gets its own KeyRefusal, owned by that control. Because the
    // header does not enter edit by itself, typing into a viewed contract is refused with a
    // message instead of being silently lost.
    for (QWidget* w : std::initializer_list<QWidget*>{Content, Remark, Consignment, DBEdit1, DBRichEdit1})
        w->installEventFilter(new KeyRefusal(w, [this] { return !Object_Table_Contract->isEditing(); }));

    auto* top = new QVBoxLayout(this);
    top->addWidget(heading);
    top->addWidget(LableTitle);
    auto* upper = new QHBoxLayout;
    upper->addLayout(header, 1);
    upper->addLayout(buttons);
    top->addLayout(upper);
    top->addWidget(ListPage, 1);
    resize(820, 640);
}

TfContract_Add::~TfContract_Add() = default;

QWidget* TfContract_Add::buildLinesPage()
{
    auto* page = new QWidget;
    DBGrid1 = new cs::ui::DbGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Moving down from the last row does not append; new lines come only from the line window, and
    // beforeInsert would abort one anyway.
    DBGrid1->setAppendOnDown(false);
    DBGrid1->setDataset(Object_Table_Product);
    cs::masterdata::limitCellText(DBGrid1);
    ContractNumSum = totalBox(QStringLiteral("ContractNumSum"));
    ContractAmountSum = totalBox(QStringLiteral("ContractAmountSum"));
    ProductAdd = cs::masterdata::pushButton(QStringLiteral("ProductAdd"), QStringLiteral("增加产品(&A)"));
    ProductModify = cs::masterdata::pushButton(QStringLiteral("ProductModify"), QStringLiteral("修改产品(&M)"));
    ProductDelete = cs::masterdata::pushButton(QStringLiteral("ProductDelete"), QStringLiteral("删除产品(&D)"));
    connect(ProductAdd, &QAbstractButton::clicked, this, &TfContract_Add::ProductAddClick);
    connect(ProductModify, &QAbstractButton::clicked, this, &TfContract_Add::ProductModifyClick);
    connect(ProductDelete, &QAbstractButton::clicked, this, &TfContract_Add::ProductDeleteClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("合同总数量：")));
    bottom->addWidget(ContractNumSum);
    bottom->addWidget(new QLabel(QStringLiteral("总金额：")));
    bottom->addWidget(ContractAmountSum);
    bottom->addStretch();
    for (QAbstractButton* b : {ProductAdd, ProductModify, ProductDelete})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);
    return page;
}

QWidget* TfContract_Add::buildClausePage()
{
    auto* page = new QWidget;
    Content = new cs::ui::DbMemo;
    Content->setObjectName(QStringLiteral("Content"));
    Content->bind(Object_Table_Contract, QStringLiteral("Content"), true);
    auto* bar = new cs::ui::RichTextBar(Content);
    // CheckNotEditing returns false while the header is editing and otherwise shows its message
    // and returns true, so the negated guard is true only in edit.
    bar->setGuard([this] { return !CheckNotEditing(); });
    // Each entry is an object name, tooltip, standard icon and handler; each becomes an auto-raise
    // button placed ahead of the bar's own buttons.
    const std::tuple<const char*, const char*, QStyle::StandardPixmap, void (TfContract_Add::*)()> tools[] = {
        {"ToolButtonNew", "New", QStyle::SP_FileIcon, &TfContract_Add::ToolButtonNewClick},
        {"ToolButtonSave", "Save", QStyle::SP_DialogSaveButton, &TfContract_Add::ToolButtonSaveClick},
        {"ToolButtonPrint", "Print", QStyle::SP_FileDialogDetailedView, &TfContract_Add::ToolButtonPrintClick},
    };
    for (const auto& [name, hint, icon, handler] : tools) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(hint));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, handler);
        bar->addLeadingButton(b);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(Content, 1);
    return page;
}

QWidget* TfContract_Add::buildAuxiliaryPage()
{
    auto* page = new QWidget;
    Remark = new cs::ui::DbMemo;
    Remark->setObjectName(QStringLiteral("Remark"));
    Remark->bind(Object_Table_Contract, QStringLiteral("Remark"), true);
    Consignment = new cs::ui::DbMemo;
    Consignment->setObjectName(QStringLiteral("Consignment"));
    Consignment->bind(Object_Table_Contract, QStringLiteral("Consignment"), true);

    DBGrid2 = new cs::ui::DbGrid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataset(Table_PayItem);
    // A right-click shows the four term actions added below, which is what the hint label under
    // the grid tells the user.
    DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
    const std::tuple<const char*, const char*, void (TfContract_Add::*)()> payActions[] = {
        {"PayAdd", "增加", &TfContract_Add::PayAddClick},
        {"PayDelete", "删除", &TfContract_Add::PayDeleteClick},
        {"PaySave", "保存", &TfContract_Add::PaySaveClick},
        {"PayCancel", "取消", &TfContract_Add::PayCancelClick},
    };
    for (const auto& [name, caption, handler] : payActions) {
        auto* a = new QAction(QString::fromUtf8(caption), DBGrid2);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        DBGrid2->addAction(a);
    }
    // Leaving the term grid runs DBGrid2Exit, which checks that the scales add up to 100.
    cs::masterdata::setGridExitHandler(DBGrid2, [this] { DBGrid2Exit(); });

    DBGrid3 = new cs::ui::DbGrid;
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    // Samples are only listed here; a right-click offers to replace the clause text.
    DBGrid3->setEditing(false);
    DBGrid3->setDataset(Table_ContractSample);
    DBGrid3->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* replace = new QAction(QStringLiteral("替换当前合同条款"), DBGrid3);
    replace->setObjectName(QStringLiteral("SampleReplace"));
    connect(replace, &QAction::triggered, this, &TfContract_Add::SampleReplaceClick);
    DBGrid3->addAction(replace);

    auto* memos = new QVBoxLayout;
    memos->addWidget(new QLabel(QStringLiteral("合同备注事项：")));
    memos->addWidget(Remark, 1);
    memos->addWidget(new QLabel(QStringLiteral("发货计划备注要求：")));
    memos->addWidget(Consignment, 1);
    auto* pay = new QVBoxLayout;
    pay->addWidget(new QLabel(QStringLiteral("合同付款方式：")));
    pay->addWidget(DBGrid2, 1);
    pay->addWidget(new QLabel(QStringLiteral("在付款时间上右击键，可以增加合同付款方式")));
    pay->addWidget(new QLabel(QStringLiteral("合同范本列表：")));
    pay->addWidget(DBGrid3, 1);
    pay->addWidget(new QLabel(QStringLiteral("在范本合同标题上右击键，可以替换当前合同条款")));
    auto* layout = new QHBoxLayout(page);
    // The memos take three parts of the width and the grids two.
    layout->addLayout(memos, 3);
    layout->addLayout(pay, 2);
    return page;
}

// ---------------------------------------------------------------- opening

void TfContract_Add::SetParams(const QString& salesId, const QString& customerId, const QString& contractId, int mode)
{
    // Only stored here; PrepareForm reads all four values, so this has to be called first.
    m_salesId = salesId;
    m_customerId = customerId;
    m_contractId = contractId;
    m_mode = mode;
}

void TfContract_Add::SetOpenerRefresh(QWidget* opener, std::function<void()> refresh)
{
    // ExitFormClick calls the refresh only while the opener exists and is visible.
    m_opener = opener;
    m_refresh = std::move(refresh);
}

// The edit's current text, which can differ from the stored column until the record is posted;
// callers that store it trim it first.
QString TfContract_Add::numberBox() const { return ContractID->text(); }

bool TfContract_Add::editContract() { return Object_Table_Contract->edit(); }

bool TfContract_Add::appendContract() { return Object_Table_Contract->append(); }

QList<QWidget*> TfContract_Add::headerControls() const
{
    // The header controls that are switched between read-only and editable together.
    return {ContractID, Title, RecordDate, Remark, Content, Bail, Discount, PriceID, AssureAmount, AssureLimit, Consignment};
}

void TfContract_Add::PrepareForm()
{
    Dataset* c = Object_Table_Contract;
    // The lookup queries are opened before the combos are bound to them.
    Query_ContractGroup->open();
    Query_PriceID->open();
    ContractGroup->bind(c, QStringLiteral("GroupID"), Query_ContractGroup, QStringLiteral("GroupID"), QStringLiteral("Item"));
    PriceID->bind(c, QStringLiteral("PriceID"), Query_PriceID, QStringLiteral("PriceID"), QStringLiteral("Title"));

    if (m_mode == New) {
        // A new contract needs none of the table's rows: the filter matches none.
        c->setFilter(QStringLiteral("ContractID"), QVariant());
        c->open();
        // The appended record then gets the clause template, today's date and, if one is left, the
        // next number.
        appendContract();
        c->setValue(QStringLiteral("Content"), defaultClauseText());
        SaveContract->setEnabled(true);
        ModifyContract->setEnabled(false);
        for (QAbstractButton* b : {ProductAdd, ProductModify, ProductDelete})
            b->setEnabled(false);
        cs::masterdata::setReadOnly(headerControls(), false);
        ContractID->setEnabled(true);
        c->setValue(QStringLiteral("RecordDate"), cs::fmt::formatDate(cs::Clock::today()));
        // A new contract has no lines, so both totals show the empty total.
        ContractNumSum->setText(QString::fromLatin1(cs::fmt::kEmptyTotal));
        ContractAmountSum->setText(QString::fromLatin1(cs::fmt::kEmptyTotal));
        // When NextContractID has no number left for the day, the number stays empty and saving is
        // refused with the incomplete-input message.
        if (const auto number = NextContractID())
            c->setValue(QStringLiteral("ContractID"), *number);
        else
            warnDailyNumbersUsedUp();
    } else {
        c->setFilter(QStringLiteral("ContractID"), m_contractId);
        c->open();
        // When no contract has the number, Modify leaves the record in browse; saveContract then
        // does nothing, since it needs the edit state.
        const bool found = !c->isEmpty();
        if (m_mode == Modify) {
            if (found)
                editContract();
            ContractID->setEnabled(false);
            SaveContract->setEnabled(true);
            ModifyContract->setEnabled(false);
        } else {
            SaveContract->setEnabled(false);
            ModifyContract->setEnabled(true);
            cs::masterdata::setReadOnly(headerControls(), true);
        }
        // An existing contract always gets its line buttons, whatever the mode.
        for (QAbstractButton* b : {ProductAdd, ProductModify, ProductDelete})
            b->setEnabled(true);
        ShowTotals();
    }
    Table_ContractSample->open();

    // The salesman and customer title for m_customerId; with no match, both names stay blank in
    // the title line.
    cs::db::Query names(QStringLiteral("SELECT sale_Sales.Name, sale_Customer.Title FROM sale_Sales "
                                       "INNER JOIN sale_Customer ON "
                                       CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") " "
                                       "WHERE sale_Customer.CustomerID = :c LIMIT 1"),
                        cs::db::Params{{QStringLiteral("c"), m_customerId}});
    names.exec();
    const bool named = names.next();
    LableTitle->setText(QStringLiteral("销售员：") + (named ? names.value(0).toString() : QString())
                        + QStringLiteral("  客户名称：") + (named ? names.value(1).toString() : QString()));

    const QString key = c->value(QStringLiteral("ContractID")).toString();
    // With no number, the filter is a single space instead of an empty value. Since saveContract
    // stores numbers trimmed, no number saved here equals it.
    Table_PayItem->setFilter(QStringLiteral("ContractID"), key.isEmpty() ? QStringLiteral(" ") : key);
    Table_PayItem->open();

    // The lines follow the number in the number box, as RefreshLines filters on it.
    RefreshLines();
    ListPage->setCurrentIndex(0);
}

// ---------------------------------------------------------------- lines

void TfContract_Add::ShowTotals()
{
    const QString number = numberBox();
    // With no number there is nothing to sum, and the boxes keep their text.
    if (number.isEmpty())
        return;
    cs::ui::runAction([&] {
        // The totals come from the stored lines, not from the grid; lines of 2 × 10 and 3 × 5 show
        // 5 and 35.
        cs::db::Query q(QStringLiteral("SELECT SUM(Num), SUM(Num * Price) FROM sale_ContractList WHERE ContractID = :c"),
                        cs::db::Params{{QStringLiteral("c"), number}});
        q.exec();
        q.next();
        ContractNumSum->setText(amountText(q.value(0)));
        ContractAmountSum->setText(amountText(q.value(1)));
    });
}

void TfContract_Add::RefreshLines()
{
    cs::ui::runAction([&] {
        // An edit typed into the grid is kept, not lost to the reopening.
        if (Object_Table_Product->isEditing())
            Object_Table_Product->post();
        Object_Table_Product->close();
        // The lines are filtered on the typed number, so they follow it even before the header is
        // saved.
        Object_Table_Product->setFilter(QStringLiteral("ContractID"), numberBox());
        Object_Table_Product->open();
    });
}

void TfContract_Add::ProductAddClick()
{
    // A line needs a number to belong to; mode 1 with id 0 asks the line window for a new line.
    if (numberBox().isEmpty())
        return;
    OpenOrderProductAdd(this, numberBox(), 1, 0);
}

void TfContract_Add::ProductModifyClick()
{
    if (!Object_Table_Product->isActive() || Object_Table_Product->isEmpty())
        return;
    // Mode 0 opens the current line, found by its UniqueID.
    OpenOrderProductAdd(this, numberBox(), 0, Object_Table_Product->value(QStringLiteral("UniqueID")).toInt());
}

void TfContract_Add::ProductDeleteClick()
{
    Dataset* lines = Object_Table_Product;
    if (!lines->isActive() || lines->isEmpty())
        return;
    // A line with any quantity already shipped (HaveSend > 0) is kept.
    if (lines->number(QStringLiteral("HaveSend")) > 0) {
        Messages::warning(QStringLiteral("订单产品已经发货，不可以进行删除"));
        return;
    }
    cs::ui::runAction([&] {
        // The id is read before a pending grid edit is cancelled; the row is then deleted by SQL,
        // matched on both number and id.
        const QVariant id = lines->value(QStringLiteral("UniqueID"));
        if (lines->isEditing())
            lines->cancel();
        cs::db::execute(QStringLiteral("DELETE FROM sale_ContractList WHERE ContractID = :c AND UniqueID = :u"),
                        {{QStringLiteral("c"), numberBox()}, {QStringLiteral("u"), id}});
    });
    // Totals and lines are reread so the deleted row disappears from both.
    ShowTotals();
    RefreshLines();
}

// ---------------------------------------------------------------- saving and modifying

bool TfContract_Add::normaliseDate(Dataset& ds, const QString& field)
{
    // A null date is accepted as it is. A valid one is rewritten only when its normalised text
    // differs, so an unchanged value is left alone. Text that normalizeDate rejects is reported
    // and refuses the post.
    const QVariant v = ds.value(field);
    if (v.isNull())
        return true;
    const auto iso = cs::fmt::normalizeDate(v.toString());
    if (!iso) {
        Messages::warning(QStringLiteral("“%1”不是有效的日期。").arg(v.toString()));
        return false;
    }
    if (*iso != v.toString())
        ds.setValue(field, *iso);
    return true;
}

void TfContract_Add::SaveContractClick()
{
    cs::ui::runAction([&] { saveContract(); });
}

bool TfContract_Add::saveContract()
{
    Dataset* c = Object_Table_Contract;
    if (!c->isEditing())
        return false;   // saved already: nothing to save
    if (!c->updateRecord())
        return false;   // an edit's text is no value of its column; the edit has said so
    // The stored values are checked first and then the typed text, trimmed, so blanks alone do not
    // count as a number or title.
    if (c->value(QStringLiteral("ContractID")).toString().isEmpty() || c->value(QStringLiteral("Title")).toString().isEmpty()) {
        Messages::warning(QStringLiteral("合同输入不完整，不能保存。"));
        return false;
    }
    // The number is stored without surrounding blanks, as the payment terms take it.
    const QString number = numberBox().trimmed();
    if (number.isEmpty() || Title->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("必须输入合同编号和标题，才能保存合同"));
        return false;
    }
    // Only a new contract can collide. In Modify mode the number edit is disabled, and the
    // record's own row would otherwise count as taken.
    const auto numberTaken = [&] {
        return m_mode != Modify
               && cs::db::exists(QStringLiteral("SELECT 1 FROM sale_Contract WHERE ContractID = :c"), {{QStringLiteral("c"), number}});
    };
    const auto sayNumberTaken = [] { Messages::warning(QStringLiteral("合同号重复，请重新输入")); };
    // This first check, outside the transaction, gives an early message without taking the write
    // lock.
    if (numberTaken()) {
        sayNumberTaken();
        return false;
    }
    // Both are taken before posting changes the state. The key is the number the record was opened
    // with, which reinstate needs to find it again.
    const bool wasNew = c->state() == DsState::Insert;
    const QString key = m_contractId;
    if (c->value(QStringLiteral("ContractID")).toString() != number)
        c->setValue(QStringLiteral("ContractID"), number);
    c->setValue(QStringLiteral("SalesID"), m_salesId);
    c->setValue(QStringLiteral("CustomerID"), m_customerId);
    // Snapshot of every column except those starting with "__" and UniqueID (in any case), taken
    // after the number, salesman and customer are set; reinstate writes these back.
    QVariantHash values;
    for (const QString& col : c->columnNames())
        if (!col.startsWith(QLatin1String("__")) && col.compare(QLatin1String("UniqueID"), Qt::CaseInsensitive) != 0)
            values.insert(col, c->value(col));

    bool posted = false, taken = false;
    try {
        cs::db::Transaction t;
        // Checked again under the write lock, for another program's contract stored since; said
        // once the lock is let go.
        taken = numberTaken();
        if (!taken) {
            if (wasNew) {
                // The terms typed before this first save go with the number saved, then the
                // default terms join them.
                for (qlonglong id : std::as_const(m_unsavedTerms))
                    cs::db::execute(QStringLiteral("UPDATE sale_ContractPay_1 SET ContractID = :c WHERE UniqueID = :u"),
                                    {{QStringLiteral("c"), number}, {QStringLiteral("u"), id}});
                // Every row of sale_ContractPay_1Sample is copied in UniqueID order under the new
                // number. With two sample rows and one typed term, the contract ends up with three
                // terms.
                cs::db::execute(QStringLiteral("INSERT INTO sale_ContractPay_1 (ContractID, PayScale, Payday) "
                                               "SELECT :c, PayScale, Payday FROM sale_ContractPay_1Sample ORDER BY UniqueID"),
                                {{QStringLiteral("c"), number}});
            }
            if (!c->post())
                return false;   // refused after its own message; the transaction rolls back
            posted = true;
            // The commit comes only after a successful post, so a refused post leaves the terms
            // unchanged in the database.
            t.commit();
        }
    } catch (...) {
        // After a post the dataset holds a record the database has rolled back, so the form is
        // rebuilt from the snapshot before the error goes on.
        if (posted)
            reinstate(values, wasNew, key);
        throw;
    }
    if (taken) {
        sayNumberTaken();
        return false;
    }
    // The typed terms now carry the saved number and are no longer orphans; m_contractId follows
    // the saved number for later rereads.
    m_unsavedTerms.clear();
    m_contractId = number;
    // From now on the record is reread by its number.
    c->setFilter(QStringLiteral("ContractID"), number);
    showSavedState();
    // For a new contract the terms are reopened under the stored number, so both the typed and the
    // sample terms show.
    if (wasNew) {
        Table_PayItem->close();
        Table_PayItem->setFilter(QStringLiteral("ContractID"), c->value(QStringLiteral("ContractID")));
        Table_PayItem->open();
    }
    return true;
}

// Rebuilds the form's state as it was before the failed save. A new contract becomes a fresh
// appended record; an existing one is reopened by key and put into edit, and the attempt is
// dropped when the record is gone or cannot be edited. The snapshot values are then written back.
void TfContract_Add::reinstate(const QVariantHash& values, bool wasNew, const QString& key)
{
    Dataset* c = Object_Table_Contract;
    cs::ui::runAction([&] {
        if (wasNew) {
            c->setFilter(QStringLiteral("ContractID"), QVariant());
            c->open();
            appendContract();
        } else {
            c->setFilter(QStringLiteral("ContractID"), key);
            c->open();
            if (c->isEmpty() || !editContract())
                return;
        }
        for (auto it = values.begin(); it != values.end(); ++it)
            c->setValue(it.key(), it.value());
    });
}

// After a save the header is locked, 修改合同 unlocks it, and the line buttons turn on.
void TfContract_Add::showSavedState()
{
    SaveContract->setEnabled(false);
    ModifyContract->setEnabled(true);
    cs::masterdata::setReadOnly(headerControls(), true);
    for (QAbstractButton* b : {ProductAdd, ProductModify, ProductDelete})
        b->setEnabled(true);
}

void TfContract_Add::ModifyContractClick()
{
    cs::ui::runAction([&] {
        if (!Object_Table_Contract->isActive() || Object_Table_Contract->isEmpty())
            return;
        // Switching to Modify makes numberTaken skip the contract's own row; the number stays
        // locked while every other header control is unlocked.
        m_mode = Modify;
        editContract();
        ContractID->setEnabled(false);
        QList<QWidget*> others = headerControls();
        others.removeOne(ContractID);
        cs::masterdata::setReadOnly(others, false);
        SaveContract->setEnabled(true);
        ModifyContract->setEnabled(false);
    });
}

// Returns true, after telling the user, when the header is not editing; callers stop on true.
bool TfContract_Add::CheckNotEditing()
{
    if (Object_Table_Contract->isEditing())
        return false;
    Messages::information(QStringLiteral("合同不在编辑状态，请先点修改合同"));
    return true;
}

// ---------------------------------------------------------------- leaving

void TfContract_Add::discardUnsavedTerms()
{
    // The terms are deleted by UniqueID in one transaction, and the list is cleared only after the
    // commit, so a failure keeps them listed.
    if (m_unsavedTerms.isEmpty())
        return;
    cs::ui::runAction([&] {
        cs::db::Transaction t;
        for (qlonglong id : std::as_const(m_unsavedTerms))
            cs::db::execute(QStringLiteral("DELETE FROM sale_ContractPay_1 WHERE UniqueID = :u"), {{QStringLiteral("u"), id}});
        t.commit();
        m_unsavedTerms.clear();
    });
}

void TfContract_Add::closeDatasets()
{
    // Runs once only: ExitFormClick calls it and then close(), which calls it again through
    // closeEvent.
    if (m_datasetsClosed)
        return;
    m_datasetsClosed = true;
    // An unsaved header is discarded without a question; so are the terms typed for it.
    cs::ui::runAction([&] {
        // Only a header still in Insert leaves orphan terms; a header in Edit is simply cancelled
        // below.
        if (Object_Table_Contract->isActive() && Object_Table_Contract->state() == DsState::Insert)
            discardUnsavedTerms();
        // Every dataset has its pending edit cancelled, never posted, before being closed.
        for (Dataset* ds : {Object_Table_Contract, Object_Table_Product, Table_PayItem, Table_ContractSample,
                            Query_ContractGroup, Query_PriceID, Query_HaveSend, Table_PlanList, Table_Manu}) {
            if (ds->isEditing())
                ds->cancel();
            ds->close();
        }
    });
}

void TfContract_Add::ExitFormClick()
{
    closeDatasets();
    // The opener is refreshed only after the datasets are closed, so it rereads the contracts as
    // they were left.
    if (m_refresh && m_opener && m_opener->isVisible())
        cs::ui::runAction([&] { m_refresh(); });
    close();
}

void TfContract_Add::closeEvent(QCloseEvent* e)
{
    closeDatasets();
    MasterForm::closeEvent(e);
}

void TfContract_Add::HelpClick() { ShowHelp(QStringLiteral("Contract002")); }

// ---------------------------------------------------------------- payment terms

void TfContract_Add::PayAddClick()
{
    cs::ui::runAction([&] {
        // A term is appended only from browse, so a term being edited is not disturbed;
        // beforeInsert may still refuse it.
        if (Table_PayItem->state() == DsState::Browse)
            Table_PayItem->append();
    });
}

void TfContract_Add::deleteRow(Dataset* ds)
{
    cs::ui::runAction([&] {
        // Does nothing on a closed or empty dataset.
        if (ds->isActive() && !ds->isEmpty())
            ds->deleteRecord();
    });
}

void TfContract_Add::postRow(Dataset* ds)
{
    cs::ui::runAction([&] { ds->post(); });
}

void TfContract_Add::cancelRow(Dataset* ds)
{
    cs::ui::runAction([&] { ds->cancel(); });
}

void TfContract_Add::PayDeleteClick() { deleteRow(Table_PayItem); }
void TfContract_Add::PaySaveClick() { postRow(Table_PayItem); }
void TfContract_Add::PayCancelClick() { cancelRow(Table_PayItem); }

void TfContract_Add::DBGrid2Exit()
{
    Dataset* terms = Table_PayItem;
    bool ready = false;
    cs::ui::runAction([&] {
        // A pending term is posted first; if the post is refused, the sum is not checked.
        if (!terms->isActive() || (terms->isEditing() && !terms->post()))
            return;
        terms->first();
        ready = true;
    });
    if (!ready || terms->isEmpty())
        return;
    // All rows are fetched so the sum covers every term, not just the loaded ones; an empty term
    // list is not checked.
    terms->fetchAll();
    int sum = 0;
    for (int r = 0; r < terms->rowCount(); ++r)
        sum += terms->valueAt(r, QStringLiteral("PayScale")).toInt();
    // For example, 30 + 70 passes, while 30 + 60 = 90 informs the user and puts focus back on the
    // PayScale column.
    if (sum != 100) {
        Messages::information(QStringLiteral("付款方式中的付款比例之和必须=100"));
        DBGrid2->setFocus();
        DBGrid2->setCurrentField(QStringLiteral("PayScale"));
    }
}

// ---------------------------------------------------------------- clause text

void TfContract_Add::SampleReplaceClick()
{
    Dataset* samples = Table_ContractSample;
    if (!samples->isActive() || samples->isEmpty())
        return;
    // The update goes straight to the table, so an open edit would be lost or conflict with the
    // refresh.
    if (Object_Table_Contract->isEditing()) {
        Messages::information(QStringLiteral("必须保存合同后才可以替换合同文本内容"));
        return;
    }
    bool replaced = false;
    cs::ui::runAction([&] {
        // The record's own number: a contract entered in this window was opened with "0".
        cs::db::execute(QStringLiteral("UPDATE sale_Contract SET Content = "
                                       "(SELECT Content FROM sale_ContractExample WHERE UniqueID = :s) "
                                       "WHERE ContractID = :c"),
                        {{QStringLiteral("s"), samples->value(QStringLiteral("UniqueID"))},
                         {QStringLiteral("c"), Object_Table_Contract->value(QStringLiteral("ContractID"))}});
        // Refresh rereads the header so Content shows the replaced text.
        Object_Table_Contract->refresh();
        replaced = true;
    });
    if (replaced)
        Messages::information(QStringLiteral("替换合同文本内容完成，请到合同条款中查看"));
}

void TfContract_Add::ToolButtonNewClick()
{
    // Clearing only empties the control; the change is stored with the next post.
    if (CheckNotEditing())
        return;
    if (Messages::confirm(QStringLiteral("确认要清除当前合同条款内容？")) == cs::ui::Answer::Yes)
        Content->clear();
}

void TfContract_Add::ToolButtonSaveClick()
{
    Dataset* c = Object_Table_Contract;
    // The three states are handled in turn: Insert, Edit, then anything else with a message.
    if (c->state() == DsState::Insert) {
        // A contract not yet saved goes through the whole first save, then stays open to edit.
        bool saved = false;
        cs::ui::runAction([&] { saved = saveContract(); });
        if (saved)
            ModifyContractClick();
        return;
    }
    if (c->state() != DsState::Edit) {
        Messages::information(QStringLiteral("当前合同不在编辑状态"));
        return;
    }
    cs::ui::runAction([&] {
        // After a post the record goes straight back into edit, so typing can continue.
        if (c->post())
            editContract();
    });
}

// The print uses the typed number.
void TfContract_Add::ToolButtonPrintClick() { PrintContract(this, numberBox()); }

// ---------------------------------------------------------------- openers

void OpenContract_Add(QWidget* owner, const QString& salesId, const QString& customerId, const QString& contractId,
                      int mode, std::function<void()> refreshOpener)
{
    // A refresh supplied by the caller is tied to the owner as opener.
    cs::ui::openModal<TfContract_Add>(fContract_Add, owner, [&](TfContract_Add& w) {
        w.SetParams(salesId, customerId, contractId, mode);
        if (refreshOpener)
            w.SetOpenerRefresh(owner, std::move(refreshOpener));
        else if (fContract_Main)
            // Opened from elsewhere (the shipping window): the contract centre, while it is open,
            // shows the contracts as they are when this window is left.
            w.SetOpenerRefresh(fContract_Main, [] {
                if (fContract_Main)
                    fContract_Main->RefreshContracts();
            });
    });
}

// Called when the line window changes lines; does nothing when no contract window is open,
// otherwise rereads totals and then the lines.
void ContractAdd_LinesChanged()
{
    if (!fContract_Add)
        return;
    fContract_Add->ShowTotals();
    fContract_Add->RefreshLines();
}

} // namespace cs::sales
