/*
 * Shows one saved shipment, read-only: a header query and a line query, both filtered by the same
 * shipment number, feed read-only edits and a grid. The constructor sets the SQL, column labels,
 * formats and layout but opens nothing. PrepareForm binds m_consigId to both queries and opens
 * them, so SetConsigID has to come first. closeEvent closes both queries before the base form's
 * close handling. OpenConsignment_View opens the window modally and hands it the number through
 * the setup callback.
 */
#include "sales/TfConsignment_View.h"
#include "platform/ui/Opener.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/DataControls.h"
#include "sales/Openers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cs::sales {

TfConsignment_View::TfConsignment_View(QWidget* parent) : MasterForm(parent)
{
    setObjectName(QStringLiteral("TfConsignment_View"));
    setWindowTitle(QStringLiteral("发货单浏览"));

    Query_Main = new cs::db::Dataset(this);
    Query_Main->setObjectName(QStringLiteral("Query_Main"));
    Query_Main->setSql(QStringLiteral("SELECT * FROM sale_Consignment WHERE ConsigID = :cConsigID"));
    Query_List = new cs::db::Dataset(this);
    Query_List->setObjectName(QStringLiteral("Query_List"));
    // The amount is computed in SQL as Num * Price, so a line of 3 at 12.50 shows 37.50 with no
    // calculated field in the dataset; lines are listed in UniqueID order.
    Query_List->setSql(QStringLiteral("SELECT *, Num * Price AS Amount FROM sale_ConsignmentList "
                                      "WHERE ConsigID = :cConsigID ORDER BY UniqueID"));
    // Column name and header caption pairs; the visible-field list below keeps the same names and
    // order.
    const char* columns[][2] = {{"ContractID", "合同号"}, {"Name", "品名"}, {"Model", "型号"}, {"Spec", "规格"},
                                {"Num", "数量"}, {"Price", "单价"}, {"Amount", "金额"}};
    for (const auto& c : columns)
        Query_List->field(QString::fromLatin1(c[0])).label = QString::fromUtf8(c[1]);
    // The quantity, price and amount columns share the amount display format.
    for (const char* amount : {"Num", "Price", "Amount"})
        Query_List->field(QString::fromLatin1(amount)).displayFormat = QString::fromLatin1(cs::fmt::kAmountFormat);
    Query_List->setVisibleFields({"ContractID", "Name", "Model", "Spec", "Num", "Price", "Amount"});

    auto* head = new QGridLayout;
    const char* edits[][2] = {{"ConsigID", "发货单号："}, {"RecordDate", "日期："}, {"Target", "目的地："},
                              {"Days", "在途："}, {"Addr", "收货地址："}, {"Rel", "联系人："}, {"Tel", "电话："}};
    // Seven edits fill two per row as label then edit: entry i goes to row i/2, label column
    // (i%2)*3 and edit one column to the right. For example, i = 3 ("Days") lands on row 1 with
    // its label in column 3, its edit in column 4 and the unit label in column 5. The bound 7 is
    // the length of the edits table.
    for (int i = 0; i < 7; ++i) {
        auto* e = new cs::ui::DbEdit;
        e->setObjectName(QString::fromLatin1(edits[i][0]));
        e->bind(Query_Main, QString::fromLatin1(edits[i][0]));
        e->setReadOnly(true);
        const int row = i / 2;
        const int col = (i % 2) * 3;
        head->addWidget(new QLabel(QString::fromUtf8(edits[i][1])), row, col);
        head->addWidget(e, row, col + 1);
        if (i == 3)
            head->addWidget(new QLabel(QStringLiteral("天")), row, col + 2);
    }

    DBGrid_List = new cs::ui::DbGrid;
    DBGrid_List->setObjectName(QStringLiteral("DBGrid_List"));
    // The grid only browses; the lines cannot be changed here.
    DBGrid_List->setEditing(false);
    DBGrid_List->setDataset(Query_List);

    ExitForm = cs::masterdata::pushButton(QStringLiteral("ExitForm"), QStringLiteral("退出(&X)"));
    connect(ExitForm, &QPushButton::clicked, this, &TfConsignment_View::ExitFormClick);
    // The exit button is the form's cancel button as well as its click target.
    setCancelButton(ExitForm);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(ExitForm);

    auto* top = new QVBoxLayout(this);
    top->addLayout(head);
    top->addWidget(DBGrid_List, 1);
    top->addLayout(bar);
    // Wide enough for a line's amount in the millions beside the scroll bar of a long shipment.
    resize(700, 420);
}

void TfConsignment_View::PrepareForm()
{
    // Both queries get the same number, so the header and the lines always describe one shipment.
    Query_Main->setParam(QStringLiteral("cConsigID"), m_consigId);
    Query_List->setParam(QStringLiteral("cConsigID"), m_consigId);
    Query_Main->open();
    Query_List->open();
}

void TfConsignment_View::ExitFormClick() { close(); }

void TfConsignment_View::closeEvent(QCloseEvent* e)
{
    // Both queries are closed before the base form handles the close.
    Query_Main->close();
    Query_List->close();
    MasterForm::closeEvent(e);
}

void OpenConsignment_View(QWidget* owner, const QString& consigId)
{
    // The callback gives the window its shipment number; PrepareForm binds whatever number is set
    // when it runs.
    cs::ui::openModal<TfConsignment_View>(fConsignment_View, owner,
                                          [&](TfConsignment_View& w) { w.SetConsigID(consigId); });
}

} // namespace cs::sales
