/*
 * Keeps the list of tools lent out with one shipment, in a dataset over sale_ConsignmentTools that
 * is filtered on the shipment number and edited in a grid, with buttons to add, delete, save,
 * cancel and print it. OpenConsigment_Tools passes the shipment number and header texts to
 * SetShipmentInfo. PrepareForm then reads them to filter, open and title the table, so
 * SetShipmentInfo has to come first. Each new row is stamped with that number on insert, and an
 * incomplete row is refused before it is posted. Closing drops a pending edit and closes the
 * table.
 */
#include "sales/TfConsigment_Tools.h"
#include "platform/ui/Opener.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Messages.h"
#include "sales/Openers.h"
#include "sales/TNark_ConsigTool.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::sales {
using cs::ui::Messages;

namespace {
// Grouped two-place display for Num, Price and the computed Amount; editing uses "#.00" instead,
// so the text being typed has no thousands separator.
constexpr const char* kAmount = "#,###.00";
}

TfConsigment_Tools::TfConsigment_Tools(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfConsigment_Tools"));
    setWindowTitle(QStringLiteral("发货的同时附带工具类用品"));

    Table_Tools = new cs::db::Dataset(this);
    Table_Tools->setObjectName(QStringLiteral("Table_Tools"));
    // Rows are told apart by UniqueID. ConsigID ties them to a shipment and is not among the
    // visible fields, so the user never types it.
    Table_Tools->setTable(QStringLiteral("sale_ConsignmentTools"), QStringLiteral("UniqueID"));
    const char* columns[][2] = {{"ToolName", "工具名称"}, {"Model", "型号"}, {"Spec", "规格"}, {"Num", "数量"},
                                {"Price", "单价"}};
    for (const auto& c : columns)
        Table_Tools->field(QString::fromLatin1(c[0])).label = QString::fromUtf8(c[1]);
    for (const char* f : {"Num", "Price"}) {
        Table_Tools->field(QString::fromLatin1(f)).displayFormat = QString::fromLatin1(kAmount);
        Table_Tools->field(QString::fromLatin1(f)).editFormat = QStringLiteral("#.00");
    }
    // Table_ToolsCalcFields.
    Table_Tools->addCalculated(QStringLiteral("Amount"), QStringLiteral("金额"), [](const cs::db::Dataset& ds) {
        // The value as it stands in the row being read or posted.
        return QVariant(ds.value(QStringLiteral("Num")).toDouble() * ds.value(QStringLiteral("Price")).toDouble());
    }).displayFormat = QString::fromLatin1(kAmount);
    Table_Tools->setVisibleFields({"ToolName", "Model", "Spec", "Num", "Price", "Amount"});
    Table_Tools->afterInsert = [this](cs::db::Dataset&) { Table_ToolsAfterInsert(); };
    Table_Tools->beforePost = [this](cs::db::Dataset&) { Table_ToolsBeforePost(); };

    DBGrid1 = new cs::ui::DbGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(Table_Tools);
    cs::masterdata::limitCellText(DBGrid1);

    LB_Title = new QLabel;
    LB_Title->setObjectName(QStringLiteral("LB_Title"));
    auto* note = new QLabel(QStringLiteral("如果在发货的时候有附带的借给对方用的工具等内容，在此填写"));
    note->setObjectName(QStringLiteral("Label_Note"));

    using cs::masterdata::pushButton;
    Add = pushButton(QStringLiteral("Add"), QStringLiteral("增加"));
    Delete = pushButton(QStringLiteral("Delete"), QStringLiteral("删除"));
    Save = pushButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Cancel = pushButton(QStringLiteral("Cancel"), QStringLiteral("取消"));
    Printer = pushButton(QStringLiteral("Printer"), QStringLiteral("打印"));
    Exit_Form = pushButton(QStringLiteral("Exit_Form"), QStringLiteral("退出"));
    connect(Add, &QPushButton::clicked, this, &TfConsigment_Tools::AddClick);
    connect(Delete, &QPushButton::clicked, this, &TfConsigment_Tools::DeleteClick);
    connect(Save, &QPushButton::clicked, this, &TfConsigment_Tools::SaveClick);
    connect(Cancel, &QPushButton::clicked, this, &TfConsigment_Tools::CancelClick);
    connect(Printer, &QPushButton::clicked, this, &TfConsigment_Tools::PrinterClick);
    connect(Exit_Form, &QPushButton::clicked, this, &TfConsigment_Tools::Exit_FormClick);
    setCancelButton(Exit_Form);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {Add, Delete, Save, Cancel, Printer, Exit_Form})
        bar->addWidget(b);
    bar->addStretch();

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(LB_Title);
    top->addWidget(DBGrid1, 1);
    top->addWidget(note);
    resize(640, 360);
}

void TfConsigment_Tools::SetShipmentInfo(const QString& consigId, const QString& dateText, const QString& customerTitle,
                                         const QString& tel, const QString& rel, const QString& addr)
{
    m_consigId = consigId;
    m_dateText = dateText;
    m_title = customerTitle;
    m_tel = tel;
    m_rel = rel;
    m_addr = addr;
}

void TfConsigment_Tools::PrepareForm()
{
    Table_Tools->setFilter(QStringLiteral("ConsigID"), m_consigId);
    Table_Tools->open();
    LB_Title->setText(QStringLiteral("发货单号：") + m_consigId + QStringLiteral(" 客户名称：") + m_title);
}

// Stamps each appended row with the shipment number, which is the column the filter of PrepareForm
// selects on, so the row is listed with this shipment when the table is read again.
void TfConsigment_Tools::Table_ToolsAfterInsert() { Table_Tools->setValue(QStringLiteral("ConsigID"), m_consigId); }

// A blank or whitespace-only tool name, or an empty quantity or price, warns and throws
// cs::db::Abort to stop the post. A zero is not empty and passes, e.g. Num 0 with Price 12.5 is
// stored and shows an Amount of 0.
void TfConsigment_Tools::Table_ToolsBeforePost()
{
    if (Table_Tools->value(QStringLiteral("ToolName")).toString().trimmed().isEmpty()
        || Table_Tools->value(QStringLiteral("Num")).isNull() || Table_Tools->value(QStringLiteral("Price")).isNull()) {
        Messages::warning(QStringLiteral("输入数据不完整，不能保存。"));
        throw cs::db::Abort{};
    }
}

// Only works while browsing: while a row is still being inserted or edited, Add does nothing until
// that row is saved or cancelled. Focus then goes to the tool name, the first column the post
// requires.
void TfConsigment_Tools::AddClick()
{
    if (Table_Tools->state() != cs::db::DsState::Browse)
        return;
    cs::ui::runAction([&] { Table_Tools->append(); });
    DBGrid1->setFocus();
    DBGrid1->setCurrentField(QStringLiteral("ToolName"));
}

void TfConsigment_Tools::DeleteClick()
{
    // Nothing happens while the table is closed or has no rows.
    if (!Table_Tools->isActive() || Table_Tools->isEmpty())
        return;
    cs::ui::runAction([&] { Table_Tools->deleteRecord(); });
}

void TfConsigment_Tools::SaveClick()
{
    // updateRecord first takes the text pending in the grid into the row. A Save pressed while
    // only browsing posts nothing.
    cs::ui::runAction([&] {
        if (!Table_Tools->updateRecord())
            return;   // a text that is no value of its column; the control has said so
        if (Table_Tools->isEditing())
            Table_Tools->post();
    });
}

void TfConsigment_Tools::CancelClick()
{
    cs::ui::runAction([&] {
        if (Table_Tools->isEditing())
            Table_Tools->cancel();
    });
}

void TfConsigment_Tools::PrinterClick()
{
    // A new report form is made on each press, with this window as its parent. The number is set
    // before the report is built, and the header texts after it.
    Nark_ConsigTool = new TNark_ConsigTool(this);
    cs::report::runPrintForm<TNark_ConsigTool>(Nark_ConsigTool, [&](TNark_ConsigTool& f) {
        f.SetConsigID(m_consigId);
        f.BuildReport();
        f.SetHeader(m_title, m_consigId, m_addr, m_tel, m_rel, m_dateText);
    });
}

void TfConsigment_Tools::Exit_FormClick() { close(); }

void TfConsigment_Tools::closeEvent(QCloseEvent* e)
{
    // A row left half typed is not stored: only "保存" or leaving the row stores one.
    if (Table_Tools->isEditing())
        Table_Tools->cancel();
    // The table is closed before the base class handles the close.
    Table_Tools->close();
    MasterForm::closeEvent(e);
}

void OpenConsigment_Tools(QWidget* owner, const QString& consigId, const QString& dateText, const QString& customerTitle,
                          const QString& tel, const QString& rel, const QString& addr)
{
    // The shipment's number and header texts reach the window only through this callback, which
    // stores them with SetShipmentInfo.
    cs::ui::openModal<TfConsigment_Tools>(fConsigment_Tools, owner, [&](TfConsigment_Tools& w) {
        w.SetShipmentInfo(consigId, dateText, customerTitle, tel, rel, addr);
    });
}

} // namespace cs::sales
