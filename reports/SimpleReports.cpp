/*
 * Builds a fixed table of report definitions and lays out and runs any one of them as a printed
 * report. makeFamily fills the table with each report's query, columns, subtotal groups and summed
 * fields, and family() keeps it in a function-local static that is built on the first call and
 * lives for the rest of the program. find picks an entry by class name, and the TRepSimple
 * constructor keeps a reference to that entry and lays out every band from it at once. BuildReport
 * then binds the range parameters (dated reports only), opens the query, counts the pages and
 * fills the date line. FormClose drops the data set, and the destructor calls it if the caller has
 * not.
 */
#include "reports/SimpleReports.h"
#include "common/SalesmanCode.h"

#include "platform/db/Database.h"
#include "platform/format/DateFormat.h"
#include "platform/report/PrintForm.h"

namespace cs::reports {

using cs::report::Report;

namespace {

// Display mask shared by every Number cell, every subtotal and the grand total, so all amounts
// print with thousands separators and two decimals.
constexpr const char* kAmount = "#,###.00";
constexpr double kRowH = 6;
// Used as the top and bottom inset of text cells and of a group's shown key, so the first line of
// wrapped text lines up with the numbers in the same row.
constexpr double kTextTop = 0.7;    // (row height - one line of 9 pt) / 2
constexpr double kNumberW = 25;     // "999,999,999.99" and a margin
constexpr double kDateW = 19;       // "2024-12-31" and a margin

// Each entry gives, in order: class name, button caption, printed title, landscape, dated, start
// and end parameter names, SQL, columns, groups and summed fields. find compares the class name
// against the names of the derived report classes, so the two must be spelled the same. The push
// order is the order of the buttons.
std::vector<SimpleReportDef> makeFamily()
{
    using enum SimpleColumn::Kind;
    // Shared FROM clause for the order and contract reports. sale_Sales is the preserved side of
    // the RIGHT JOIN, so a salesman with no customer still yields a row with null customer,
    // contract and line fields. The contract and line tables hang off it by LEFT JOIN.
    const char* salesCustomer =
        "FROM ((sale_Customer RIGHT JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") ") "
        "LEFT JOIN sale_Contract ON sale_Customer.CustomerID = sale_Contract.CustomerID) "
        "LEFT JOIN sale_ContractList ON sale_Contract.ContractID = sale_ContractList.ContractID ";
    // Both groups break on a column named Name: the salesman's name in the sales queries and the
    // product's name in the product queries. With a null shownKey, their footers print only the
    // label and the sums.
    const SimpleGroup bySalesman{"Name", "销售员小计：", nullptr};
    const SimpleGroup byProduct{"Name", "产品小计：", nullptr};
    std::vector<SimpleReportDef> f;

    // One line per product name, model, spec and contract date. Because RecordDate is a GROUP BY
    // column, the range test sits in HAVING, and one product ordered on two dates prints as two
    // lines. The bracketed names are SQLite's quoted identifiers.
    f.push_back({"TRep_OrderList", "订单明细报表", "合同订单明细报表", false, true, "Bdate", "Edate",
        "SELECT sale_ContractList.Name, sale_ContractList.Model, sale_ContractList.Spec, "
        "Sum(sale_ContractList.Num) AS NumSum, Sum([Price]*[Num]) AS Amount "
        "FROM sale_Contract LEFT JOIN sale_ContractList ON sale_Contract.ContractID = sale_ContractList.ContractID "
        "GROUP BY sale_ContractList.Name, sale_ContractList.Model, sale_ContractList.Spec, sale_Contract.RecordDate "
        "HAVING (((sale_Contract.RecordDate) Between :Bdate And :Edate)) "
        "ORDER BY sale_ContractList.Name, sale_ContractList.Model, sale_ContractList.Spec",
        {{"产品名称", "Name", Text, 2}, {"型号", "Model", Text, 1.5}, {"规格", "Spec", Text, 1.5},
         {"订单数量", "NumSum", Number, 1.2}, {"金额", "Amount", Number, 1.4}},
        {byProduct}, {"NumSum", "Amount"}});

    // One line per salesman, customer and contract. HAVING drops a contract whose quantities sum
    // to zero, and also one with no lines at all, because Sum over nothing is NULL and NULL > 0 is
    // not true.
    f.push_back({"TRep_OrderTotal", "订单汇总报表", "合同订单汇总报表", false, true, "Bdate", "Edate",
        QString("SELECT sale_Sales.Name, sale_Customer.Title, sale_Contract.ContractID, "
        "Sum(sale_ContractList.Num) AS NumSum, Sum([Num]*[Price]) AS Amount ") + salesCustomer +
        "WHERE (((sale_Contract.RecordDate) Between :Bdate And :Edate)) "
        "GROUP BY sale_Sales.Name, sale_Customer.Title, sale_Contract.ContractID "
        "HAVING (((Sum(sale_ContractList.Num))>0)) "
        "ORDER BY sale_Sales.Name, sale_Customer.Title, sale_Contract.ContractID",
        {{"销售员", "Name", Text, 1.2}, {"客户", "Title", Text, 2.5}, {"合同号", "ContractID", Text, 1.5},
         {"订单数量", "NumSum", Number, 1.2}, {"金额", "Amount", Number, 1.4}},
        {bySalesman}, {"NumSum", "Amount"}});

    // Adds the contract date, the quantity already sent, and the remainder (Num − HaveSend summed
    // per contract). All four numbers are subtotalled per salesman and in the grand total.
    f.push_back({"TRep_ContractTotal", "合同汇总表", "合同汇总表", false, true, "Bdate", "Edate",
        QString("SELECT sale_Sales.Name, sale_Customer.Title, sale_Contract.ContractID, sale_Contract.RecordDate, "
        "Sum(sale_ContractList.Num) AS NumSum, Sum([Num]*[Price]) AS Amount, "
        "Sum(sale_ContractList.HaveSend) AS HaveSendSum, Sum([Num]-[HaveSend]) AS Unless ") + salesCustomer +
        "WHERE (((sale_Contract.RecordDate) Between :Bdate And :Edate)) "
        "GROUP BY sale_Sales.Name, sale_Customer.Title, sale_Contract.ContractID, sale_Contract.RecordDate "
        "HAVING (((Sum(sale_ContractList.Num))>0)) "
        "ORDER BY sale_Sales.Name, sale_Customer.Title, sale_Contract.ContractID",
        {{"销售员", "Name", Text, 1}, {"客户", "Title", Text, 2}, {"合同号", "ContractID", Text, 1.5},
         {"合同日期", "RecordDate", Date, 1.1}, {"合同数量", "NumSum", Number, 1}, {"金额", "Amount", Number, 1.2},
         {"已发数量", "HaveSendSum", Number, 1}, {"余量", "Unless", Number, 1}},
        {bySalesman}, {"NumSum", "Amount", "HaveSendSum", "Unless"}});

    // Undated and landscape: one line per contract line that still has quantity to send. The
    // salesman name is aliased SalesName because Name here is the product column, so the group key
    // is SalesName and not the shared bySalesman.
    f.push_back({"TRep_ContractUnless", "合同余量报表", "合同余量报表", true, false, nullptr, nullptr,
        QString("SELECT sale_Sales.Name AS SalesName, sale_Customer.Title, sale_Contract.ContractID, "
        "sale_Contract.RecordDate, sale_ContractList.Name, sale_ContractList.Model, sale_ContractList.Spec, "
        "sale_ContractList.Num, sale_ContractList.HaveSend, [Num]-[HaveSend] AS Unless ") + salesCustomer +
        "WHERE ((([Num]-[HaveSend])>0)) "
        "ORDER BY sale_Sales.Name, sale_Customer.Title, sale_Contract.ContractID, sale_Contract.RecordDate",
        {{"销售员", "SalesName", Text, 1}, {"客户", "Title", Text, 2}, {"合同号", "ContractID", Text, 1.4},
         {"日期", "RecordDate", Date, 1.1}, {"品名", "Name", Text, 1.4}, {"型号", "Model", Text, 1},
         {"规格", "Spec", Text, 1}, {"合同数量", "Num", Number, 1}, {"已发数量", "HaveSend", Number, 1},
         {"合同余量", "Unless", Number, 1}},
        {{"SalesName", "销售员小计：", nullptr}}, {"Num", "HaveSend", "Unless"}});

    // Reads shipment lines directly, with both range ends included by >= and <=. Its average-price
    // column is an expression that layout prints with expr instead of field.
    f.push_back({"TRep_SendList", "产品销售明细报表", "产品销售明细报表", false, true, "Bdate", "Edate",
        "SELECT sale_ConsignmentList.Name, sale_ConsignmentList.Model, sale_ConsignmentList.Spec, "
        "Sum(sale_ConsignmentList.Num) AS NumSum, Sum([Num]*[Price]) AS Amount "
        "FROM sale_ConsignmentList "
        "WHERE (((sale_ConsignmentList.RecordDate)>=:Bdate And (sale_ConsignmentList.RecordDate)<=:Edate)) "
        "GROUP BY sale_ConsignmentList.Name, sale_ConsignmentList.Model, sale_ConsignmentList.Spec "
        "ORDER BY sale_ConsignmentList.Name, sale_ConsignmentList.Model, sale_ConsignmentList.Spec",
        {{"产品名", "Name", Text, 1.6}, {"型号", "Model", Text, 1.2}, {"规格", "Spec", Text, 1.2},
         {"销售数量", "NumSum", Number, 1}, {"销售金额", "Amount", Number, 1.2},
         // A line without quantity has no average price: it prints nothing there.
         {"平均价格", "Amount / NumSum", Number, 1}},
        {byProduct}, {"NumSum", "Amount"}});

    // Same as the product sales list above, but grouped without Spec, so all specs of a name and
    // model make one line.
    f.push_back({"TRep_SendTotal2", "产品销售汇总报表", "产品销售汇总报表", false, true, "Bdate", "Edate",
        "SELECT sale_ConsignmentList.Name, sale_ConsignmentList.Model, Sum(sale_ConsignmentList.Num) AS NumSum, "
        "Sum([Num]*[Price]) AS Amount "
        "FROM sale_ConsignmentList "
        "WHERE (((sale_ConsignmentList.RecordDate)>=:Bdate And (sale_ConsignmentList.RecordDate)<=:Edate)) "
        "GROUP BY sale_ConsignmentList.Name, sale_ConsignmentList.Model "
        "ORDER BY sale_ConsignmentList.Name, sale_ConsignmentList.Model",
        {{"产品名", "Name", Text, 2}, {"型号", "Model", Text, 1.5}, {"销售数量", "NumSum", Number, 1},
         {"销售金额", "Amount", Number, 1.2}},
        {byProduct}, {"NumSum", "Amount"}});

    // Shared FROM and WHERE for the two reports below. The joins are INNER, so a shipment line
    // whose customer or salesman does not match drops out. Its parameters are spelled bDate and
    // eDate, which is why those two entries name them that way.
    const char* consSales =
        "FROM (sale_ConsignmentList INNER JOIN sale_Customer ON sale_ConsignmentList.CustomerID = sale_Customer.CustomerID) "
        "INNER JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") " "
        "WHERE (((sale_ConsignmentList.RecordDate)>=:bDate And (sale_ConsignmentList.RecordDate)<=:eDate)) ";
    // One line per salesman and customer, with quantity and amount shipped in the range.
    f.push_back({"TRep_SendTotal", "销售员客户汇总报表", "销售汇总表", false, true, "bDate", "eDate",
        QString("SELECT sale_Sales.Name, sale_Customer.Title, Sum(sale_ConsignmentList.Num) AS NumSum, "
        "Sum([Num]*[Price]) AS Amount ") + consSales +
        "GROUP BY sale_Sales.Name, sale_Customer.Title ORDER BY sale_Sales.Name, sale_Customer.Title",
        {{"销售员", "Name", Text, 1.2}, {"客户", "Title", Text, 2.5}, {"销售数量", "NumSum", Number, 1},
         {"销售金额", "Amount", Number, 1.2}},
        {bySalesman}, {"NumSum", "Amount"}});

    // Two nested groups. The outer one breaks on the salesman and shows the name. The inner key
    // "Name + ProName" changes whenever either part changes, so with salesman A selling X and Y
    // the footers read "A  X" after X's lines, "A  Y" after Y's, and then A's own subtotal.
    f.push_back({"TRep_SendTotal3", "销售员产品销售报表", "销售员产品销售汇总表", false, true, "bDate", "eDate",
        QString("SELECT sale_Sales.Name, sale_ConsignmentList.Name as ProName, sale_ConsignmentList.Model, "
        "Sum(sale_ConsignmentList.Num) AS NumSum, Sum([Num]*[Price]) AS Amount ") + consSales +
        "GROUP BY sale_Sales.Name, sale_ConsignmentList.Name, sale_ConsignmentList.Model "
        "ORDER BY sale_Sales.Name, sale_ConsignmentList.Name, sale_ConsignmentList.Model",
        {{"销售员", "Name", Text, 1.2}, {"产品名称", "ProName", Text, 2}, {"型号", "Model", Text, 1.4},
         {"销售数量", "NumSum", Number, 1}, {"销售金额", "Amount", Number, 1.2}},
        {{"Name", "销售员小计：", "Name"}, {"Name + ProName", "产品小计：", "Name + '  ' + ProName"}},
        {"NumSum", "Amount"}});

    // Undated and landscape: one line per reckoning row with a debt. The WHERE on a left-joined
    // column also removes salesmen and customers that have no such row. Only the debt and overdue
    // columns are summed.
    f.push_back({"TRep_ReceivableList", "应收帐款明细表", "应收帐款明细报表", true, false, nullptr, nullptr,
        "SELECT sale_Sales.Name, sale_Customer.Title, sale_ReckonCenter.ConsigID, sale_ReckonCenter.SendDate, "
        "sale_ReckonCenter.SendNum, sale_ReckonCenter.SendAmount, sale_ReckonCenter.Payment, "
        "sale_ReckonCenter.Arrearage, sale_ReckonCenter.OverDue "
        "FROM (sale_Customer RIGHT JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") ") "
        "LEFT JOIN sale_ReckonCenter ON sale_Customer.CustomerID = sale_ReckonCenter.CustomerID "
        "WHERE (((sale_ReckonCenter.Arrearage)>0)) "
        "ORDER BY sale_Sales.Name, sale_Customer.Title",
        {{"销售员", "Name", Text, 1}, {"客户", "Title", Text, 2.2}, {"发货单号", "ConsigID", Text, 1.5},
         {"发货日期", "SendDate", Date, 1.1}, {"发货数量", "SendNum", Number, 1}, {"发货金额", "SendAmount", Number, 1.2},
         {"到帐金额", "Payment", Number, 1.2}, {"欠款金额", "Arrearage", Number, 1.2}, {"其中逾期", "OverDue", Number, 1.2}},
        {bySalesman}, {"Arrearage", "OverDue"}});

    // Undated: one line per salesman and customer. A plain SalesID equality joins customers here,
    // and the WHERE macro restricts which salesman rows take part. A customer without reckoning
    // rows still gets a line, with null sums.
    f.push_back({"TRep_ReceivableTotal", "应收帐款汇总表", "应收帐款汇总表", false, false, nullptr, nullptr,
        "SELECT sale_Sales.Name, sale_Customer.Title, Sum(sale_ReckonCenter.Arrearage) AS ArrearageSum, "
        "Sum(sale_ReckonCenter.OverDue) AS OverDueSum "
        "FROM (sale_Sales LEFT JOIN sale_Customer ON sale_Sales.SalesID = sale_Customer.SalesID) "
        "LEFT JOIN sale_ReckonCenter ON sale_Customer.CustomerID = sale_ReckonCenter.CustomerID "
        "WHERE " CS_SALESMAN_OF_ITS_CODE("sale_Sales")
        " GROUP BY sale_Sales.Name, sale_Customer.Title ORDER BY sale_Sales.Name, sale_Customer.Title",
        {{"销售员", "Name", Text, 1.2}, {"客户名称", "Title", Text, 2.5}, {"欠款总金额", "ArrearageSum", Number, 1.3},
         {"其中逾期金额", "OverDueSum", Number, 1.3}},
        {bySalesman}, {"ArrearageSum", "OverDueSum"}});

    // One line per salesman, customer and contract of shipments in the range. HAVING keeps groups
    // whose uninvoiced amount is not zero, negative ones included. The alias IncoiceAmount is used
    // as spelled in columns and summed, and must stay spelled that way. SQLite matches [price] to
    // Price regardless of case.
    f.push_back({"TRep_InvoiceUn", "发货未开票报表", "发货未开票金额报表", false, true, "Bdate", "Edate",
        "SELECT sale_Sales.Name, sale_Customer.Title, sale_ConsignmentList.ContractID, Sum([Num]*[Price]) AS Amount, "
        "Sum([InvoiceNum]*[Price]) AS IncoiceAmount, Sum(([Num]-[InvoiceNum])*[price]) AS UnInvoiceAmount "
        "FROM (sale_Customer INNER JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") ") "
        "INNER JOIN sale_ConsignmentList ON sale_Customer.CustomerID = sale_ConsignmentList.CustomerID "
        "WHERE (((sale_ConsignmentList.RecordDate)>=:Bdate And (sale_ConsignmentList.RecordDate)<=:Edate)) "
        "GROUP BY sale_Sales.Name, sale_Customer.Title, sale_ConsignmentList.ContractID "
        "HAVING (((Sum(([Num]-[InvoiceNum])*[price]))<>0)) "
        "ORDER BY sale_Sales.Name, sale_Customer.Title, sale_ConsignmentList.ContractID",
        {{"销售员", "Name", Text, 1}, {"客户", "Title", Text, 2}, {"合同号", "ContractID", Text, 1.4},
         {"发货金额", "Amount", Number, 1.2}, {"开票金额", "IncoiceAmount", Number, 1.2},
         {"未开票金额", "UnInvoiceAmount", Number, 1.2}},
        {bySalesman}, {"Amount", "IncoiceAmount", "UnInvoiceAmount"}});

    // Net amount and tax of a line: its amount to the cent, divided by 1.17 to the cent; the tax
    // from the net amount to four places, times 0.17, to the cent. Summed per invoice.
    f.push_back({"TRep_InvoiceList", "开票明细报表", "开票明细报表", true, true, "Bdate", "Edate",
        "SELECT sale_Sales.Name, sale_Customer.Title, sale_Invoice.InvoiceID, sale_Invoice.RecordDate, "
        "Sum(sale_InvoiceList.Num) AS NumSum, Sum([Num]*[Price]) AS Amount, "
        "Sum(round(round([Num]*[Price], 2)/1.17, 2)) AS SaleAmount, "
        "Sum(round(round(round([Num]*[Price], 2)/1.17, 4)*0.17, 2)) AS TaxAmount "
        "FROM (sale_Customer INNER JOIN (sale_Invoice LEFT JOIN sale_InvoiceList ON sale_Invoice.InvoiceID = sale_InvoiceList.InvoiceID) "
        "ON sale_Customer.CustomerID = sale_Invoice.CustomerID) "
        "INNER JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") " "
        "GROUP BY sale_Sales.Name, sale_Customer.Title, sale_Invoice.InvoiceID, sale_Invoice.RecordDate "
        "HAVING (((sale_Invoice.RecordDate)>=:Bdate And (sale_Invoice.RecordDate)<=:Edate))",
        {{"销售员", "Name", Text, 1}, {"客户", "Title", Text, 2}, {"发票号码", "InvoiceID", Text, 1.3},
         {"开票日期", "RecordDate", Date, 1.1}, {"数量", "NumSum", Number, 1}, {"金额", "Amount", Number, 1.2},
         {"除税金额", "SaleAmount", Number, 1.2}, {"税额", "TaxAmount", Number, 1.1}},
        {bySalesman}, {"NumSum", "Amount", "SaleAmount", "TaxAmount"}});

    // One line per payment in the range, with no SQL grouping. The subtotals come only from the
    // salesman group footer.
    f.push_back({"TRep_PaymentList", "资金回笼报明细表", "到帐明细报表", false, true, "Bdate", "Edate",
        "SELECT sale_Sales.Name, sale_Customer.Title, sale_Payment.Amount, sale_Payment.RecordDate "
        "FROM sale_Sales INNER JOIN (sale_Customer INNER JOIN sale_Payment ON sale_Customer.CustomerID = sale_Payment.CustomerID) "
        "ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") " "
        "WHERE (((sale_Payment.RecordDate)>=:Bdate And (sale_Payment.RecordDate)<=:Edate)) "
        "ORDER BY sale_Sales.Name, sale_Customer.Title",
        {{"销售员", "Name", Text, 1.2}, {"客户", "Title", Text, 2.5}, {"到帐日期", "RecordDate", Date, 1.1},
         {"到帐金额", "Amount", Number, 1.3}},
        {bySalesman}, {"Amount"}});

    // Payments in the range, summed per salesman and customer.
    f.push_back({"TRep_PaymentTotal", "资金回笼汇总报表", "到帐汇总报表", false, true, "Bdate", "Edate",
        "SELECT sale_Sales.Name, sale_Customer.Title, Sum(sale_Payment.Amount) AS AmountSum "
        "FROM (sale_Payment INNER JOIN sale_Customer ON sale_Payment.CustomerID = sale_Customer.CustomerID) "
        "INNER JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") " "
        "WHERE (((sale_Payment.RecordDate)>=:Bdate And (sale_Payment.RecordDate)<=:Edate)) "
        "GROUP BY sale_Sales.Name, sale_Customer.Title ORDER BY sale_Sales.Name, sale_Customer.Title",
        {{"销售员", "Name", Text, 1.2}, {"客户", "Title", Text, 2.5}, {"到帐总金额", "AmountSum", Number, 1.3}},
        {bySalesman}, {"AmountSum"}});

    // The fee table is the preserved side, so a fee whose shipment number matches no shipment line
    // still prints, with an empty salesman and customer. Joining on ConsigID repeats a fee once
    // per line of its shipment, and DISTINCT folds those identical rows: three lines and one fee
    // give three rows, and then one.
    f.push_back({"TRep_TrafficList", "运输费用统计报表", "运输费用统计报表", false, true, "Bdate", "Edate",
        "SELECT DISTINCT sale_Sales.Name, sale_Customer.Title, sale_ConsignmentList.ConsigID, sale_TrafficList.Fee, "
        "sale_TrafficList.TrafficType, sale_TrafficList.RecordDate, sale_TrafficList.TrafficKind "
        "FROM ((sale_ConsignmentList RIGHT JOIN sale_TrafficList ON sale_ConsignmentList.ConsigID = sale_TrafficList.ConsigID) "
        "LEFT JOIN sale_Customer ON sale_ConsignmentList.CustomerID = sale_Customer.CustomerID) "
        "LEFT JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID") " "
        "WHERE (((sale_TrafficList.RecordDate)>=:Bdate And (sale_TrafficList.RecordDate)<=:Edate)) "
        "ORDER BY sale_Sales.Name, sale_Customer.Title, sale_TrafficList.RecordDate",
        {{"销售员", "Name", Text, 1}, {"客户", "Title", Text, 2}, {"发货单号", "ConsigID", Text, 1.4},
         {"运费金额", "Fee", Number, 1.1}, {"运输方式", "TrafficType", Text, 1}, {"费用类型", "TrafficKind", Text, 1},
         {"日期", "RecordDate", Date, 1.1}},
        {bySalesman}, {"Fee"}});

    // The shares are percentages; 100.0 keeps a whole-number fee from being divided as an integer.
    f.push_back({"TRep_FeeList", "销售费用统计报表", "销售费用统计报表", false, true, "Bdate", "Edate",
        "SELECT sale_Sales.Name AS SalesName, sale_Customer.Title, sale_FeeType.Name, sale_FeeManager.FeeFund, "
        "[FeeFund]*[ScaleCompany]/100.0 AS FeeCompany, [FeeFund]*[ScaleSales]/100.0 AS FeeSales, sale_FeeManager.RecordDate "
        "FROM sale_FeeType INNER JOIN ((sale_FeeManager INNER JOIN sale_Customer ON sale_FeeManager.CustomerID = sale_Customer.CustomerID) "
        "INNER JOIN sale_Sales ON " CS_SALESMAN_BY_CODE("sale_Sales", "sale_Customer.SalesID")
        ") ON sale_FeeType.FeeID = sale_FeeManager.FeeID "
        "WHERE (((sale_FeeManager.RecordDate)>=:Bdate And (sale_FeeManager.RecordDate)<=:Edate)) "
        "ORDER BY sale_Sales.Name, sale_Customer.Title, sale_FeeType.Name",
        {{"销售员", "SalesName", Text, 1}, {"客户", "Title", Text, 2}, {"费用项目", "Name", Text, 1.2},
         {"费用金额", "FeeFund", Number, 1.1}, {"其中销售员部分", "FeeSales", Number, 1.3},
         {"其中公司部分", "FeeCompany", Number, 1.2}, {"日期", "RecordDate", Date, 1.1}},
        {{"SalesName", "销售员小计：", nullptr}}, {"FeeFund", "FeeSales", "FeeCompany"}});

    // Product sales per area. The inner join to sale_Area drops customers without an area. The
    // footer groups on the product Name, not on the area.
    f.push_back({"TRep_AreaList", "地区产品销售报表", "地区销售明细报表", false, true, "Bdate", "Edate",
        "SELECT sale_Area.Name AS AreaName, sale_ConsignmentList.Name, sale_ConsignmentList.Model, "
        "Sum(sale_ConsignmentList.Num) AS NumSum, Sum([Num]*[Price]) AS Amount "
        "FROM (sale_Customer INNER JOIN sale_Area ON sale_Customer.AreaID = sale_Area.AreaID) "
        "INNER JOIN sale_ConsignmentList ON sale_Customer.CustomerID = sale_ConsignmentList.CustomerID "
        "WHERE (((sale_ConsignmentList.RecordDate)>=:Bdate And (sale_ConsignmentList.RecordDate)<=:Edate)) "
        "GROUP BY sale_Area.Name, sale_ConsignmentList.Name, sale_ConsignmentList.Model "
        "ORDER BY sale_Area.Name, sale_ConsignmentList.Name, sale_ConsignmentList.Model",
        {{"地区", "AreaName", Text, 1.2}, {"产品名称", "Name", Text, 2}, {"型号", "Model", Text, 1.4},
         {"销售数量", "NumSum", Number, 1}, {"销售金额", "Amount", Number, 1.2}},
        {byProduct}, {"NumSum", "Amount"}});
    // Returned by value into the static in family(), so it is built exactly once.
    return f;
}

// A range end typed as "2024-3-5" binds as "2024-03-05", so the text comparison with the stored
// dates holds; text that is no date binds as typed (and simply matches nothing).
QString bindableDate(const QString& text)
{
    // normalizeDate gives an empty result for text it cannot read, which then falls back to the
    // text as typed.
    const auto iso = cs::fmt::normalizeDate(text);
    return iso ? *iso : text;
}

} // namespace

const std::vector<SimpleReportDef>& TRepSimple::family()
{
    // A function-local static is built once, on first use, and C++ makes that first call
    // thread-safe. TRepSimple keeps a reference into this vector, which is valid only because the
    // vector is never destroyed or changed while the program runs.
    static const std::vector<SimpleReportDef> f = makeFamily();
    return f;
}

// Linear search by exact class name, returning null when no entry matches. The derived
// constructors dereference the result, so every class made by the header macro needs an entry
// here.
const SimpleReportDef* TRepSimple::find(const QString& className)
{
    for (const SimpleReportDef& d : family())
        if (className == QLatin1String(d.className))
            return &d;
    return nullptr;
}

// m_def is a reference into family(). The whole layout is built here, so every named label exists
// before BuildReport sets its text.
TRepSimple::TRepSimple(const SimpleReportDef& def) : m_def(def)
{
    layout();
}

TRepSimple::~TRepSimple()
{
    // m_closed prevents a second FormClose when the caller has already closed the form.
    if (!m_closed)
        FormClose();
}

void TRepSimple::layout()
{
    Report& r = m_rep;
    r.setTitle(QString::fromUtf8(m_def.title));
    r.setPaper(cs::report::Paper::A4, m_def.landscape ? cs::report::Orientation::Landscape
                                                      : cs::report::Orientation::Portrait);
    r.setMargins({10, 10, 10, 10});
    r.setFont(cs::report::defaultFontFamily(), 9);
    r.setPrintIfEmpty(true);
    r.setFirstPageHeader(true);
    r.setLastPageFooter(true);
    // Every position below is measured from the left edge of this width.
    const double width = r.printableWidth();

    // Amounts and dates get the room their longest usual value needs; text columns share the
    // rest and wrap, so a long customer name makes its line taller instead of running on.
    double fixed = 0, weights = 0;
    // Number columns take kNumberW and date columns take kDateW. The text weights are added up so
    // the remaining width can be shared out in proportion. Example, salesman–customer totals (Text
    // 1.2, Text 2.5, two Numbers): fixed = 50, weights = 3.7.
    for (const SimpleColumn& c : m_def.columns) {
        if (c.kind == SimpleColumn::Text)
            weights += c.weight;
        else
            fixed += c.kind == SimpleColumn::Number ? kNumberW : kDateW;
    }
    // Following that example with a printable width of 190: share = 140 / 3.7 ≈ 37.84, so the
    // salesman column is ≈ 45.4 wide and the customer column ≈ 94.6. qMax keeps the share at zero
    // when the fixed columns already fill the page, and a definition with no text column gets a
    // share of zero.
    const double share = weights > 0 ? qMax(0.0, width - fixed) / weights : 0;
    std::vector<double> xs, ws;
    double x = 0;
    for (const SimpleColumn& c : m_def.columns) {
        xs.push_back(x);
        ws.push_back(c.kind == SimpleColumn::Text ? share * c.weight
                     : c.kind == SimpleColumn::Number ? kNumberW : kDateW);
        x += ws.back();
    }
    // Returns −1 for an unknown field. Callers convert the result to an index without checking, so
    // every summed field must name a column.
    auto columnOf = [&](const QString& field) {
        for (size_t i = 0; i < m_def.columns.size(); ++i)
            if (field == QLatin1String(m_def.columns[i].field))
                return int(i);
        return -1;
    };
    // Left edge of the leftmost summed column. Subtotal labels are right-aligned in the 30 units
    // just before it, and a shown key gets the width up to 31 before it. In the example above,
    // NumSum starts at 140, so the label spans 110–140 and the key is 109 wide.
    double firstSum = width;
    for (const QString& s : m_def.summed)
        firstSum = qMin(firstSum, xs[size_t(columnOf(s))]);

    auto& title = r.title();
    // 24 leaves room for the extra range line that dated reports print between the title and the
    // print time.
    title.setHeight(m_def.dated ? 24 : 18);
    title.label(QString::fromUtf8(m_def.title), {0, 0, width, 10}).size(18).bold().center();
    double y = 11;
    if (m_def.dated) {
        // Left empty here and found by its name "DateTitle" when BuildReport writes the range into
        // it.
        title.label(QString(), {0, y, width, 6}).name("DateTitle").center();
        y += 6;
    }
    title.sysData(cs::report::SysData::Date, {0, y, width, 6}).prefix("打印时间：").italic().right();

    auto& head = r.columnHeader();
    head.setHeight(8);
    // Rules at 0.5 and 7.5 frame the 8-high header band, and the headings below are moved down 1
    // to sit between them.
    head.hline(0.5, 0, width, 0.3);
    head.hline(7.5, 0, width, 0.3);
    auto& detail = r.detail();
    detail.setHeight(kRowH);
    for (size_t i = 0; i < m_def.columns.size(); ++i) {
        const SimpleColumn& c = m_def.columns[i];
        // A 0.5 inset on each side keeps neighbouring cells from touching.
        const QRectF cell(xs[i] + 0.5, 0, ws[i] - 1, kRowH);
        cs::report::Element& h = head.label(QString::fromUtf8(c.heading), cell.translated(0, 1)).bold();
        const QString field = QString::fromUtf8(c.field);
        // A field containing '/' is treated as an expression computed per line; in the table, only
        // the average-price column has one. Any other field is bound as a plain column.
        const bool computed = field.contains('/');
        if (c.kind == SimpleColumn::Text) {
            // One line sits where the centred numbers of the row sit; more lines grow the row.
            detail.field(field, cell.adjusted(0, kTextTop, 0, -kTextTop)).top().wrap().stretch();
            continue;
        }
        // Date cells keep the stored text with no mask. Only Number cells get the amount mask,
        // right alignment, and shrinking for values too wide for the cell.
        cs::report::Element& e = computed ? detail.expr(field, cell) : detail.field(field, cell);
        if (c.kind == SimpleColumn::Number) {
            h.right();
            e.mask(kAmount).right().shrinkToFit();
        }
    }

    // Adds one SUM over each summed field, placed under its own column, to the given band at the
    // given top. Group footers and the summary share it so their totals line up with the detail.
    auto sums = [&](cs::report::Band& band, double top) {
        for (const QString& s : m_def.summed) {
            const size_t i = size_t(columnOf(s));
            band.expr(QStringLiteral("SUM(%1)").arg(s), {xs[i] + 0.5, top, ws[i] - 1, kRowH})
                .mask(kAmount).right().shrinkToFit();
        }
    };
    // Groups are added outermost first, in the order of the definition. The query's ORDER BY must
    // keep each key's rows together, because a group breaks on every change of its key between
    // rows.
    for (const SimpleGroup& g : m_def.groups) {
        cs::report::Group& group = r.addGroup(QString::fromUtf8(g.key));
        auto& foot = group.footer();
        foot.setHeight(kRowH + 1);
        // The shown key wraps and stretches like a text cell, and gets at least 10 units even when
        // the first summed column sits far left.
        if (g.shownKey)
            foot.expr(QString::fromUtf8(g.shownKey), {0.5, kTextTop, qMax(10.0, firstSum - 31), kRowH - 2 * kTextTop})
                .italic().top().wrap().stretch();
        foot.label(QString::fromUtf8(g.label), {qMax(0.0, firstSum - 30), 0, 30, kRowH}).right().bold();
        sums(foot, 0);
    }
    // The grand total repeats the group sums over all rows, below a rule and 1 lower than the
    // footers.
    auto& sum = r.summary();
    sum.setHeight(kRowH + 2);
    sum.hline(0.5, 0, width, 0.3);
    sum.label(QStringLiteral("报表总计："), {qMax(0.0, firstSum - 30), 1, 30, kRowH}).right().bold();
    sums(sum, 1);

    auto& foot = r.pageFooter();
    foot.setHeight(8);
    cs::report::addPageLine(r, foot, width);
}

void TRepSimple::openQuery(const QVariantMap& params)
{
    // Binds the parameters by name into the definition's SQL. Per the header, a failing query
    // throws, which leaves the report without data.
    m_rep.setData(cs::report::DataSet::fromSql(m_def.sql, params));
}

// Both texts are kept exactly as typed and printed as typed in the date line. Only the bound
// values are normalized, so "2024-3-5" shows as typed but matches stored "2024-03-05".
void TRepSimple::BuildReport(const QString& start, const QString& end)
{
    m_start = start;
    m_end = end;
    QVariantMap params;
    // Undated definitions have null parameter names and get an empty parameter map.
    if (m_def.dated) {
        params.insert(QString::fromLatin1(m_def.startParam), bindableDate(start));
        params.insert(QString::fromLatin1(m_def.endParam), bindableDate(end));
    }
    openQuery(params);
    // Must follow openQuery, because the page count depends on the rows just loaded.
    CountPages();
    if (m_def.dated)
        m_rep.setText("DateTitle", QStringLiteral("开始时间：%1 结束时间：%2").arg(start, end));
}

void TRepSimple::BuildReport()
{
    // An undated definition's SQL has no parameters, so the map is empty.
    openQuery({});
    CountPages();
}

void TRepSimple::CountPages()
{
    // Writes the count into the label named TotalPage, and only once the data is set.
    m_rep.setText("TotalPage", QString::number(m_rep.countPages()));
}

void TRepSimple::FormClose()
{
    // Replaces the data with an empty set, so a later preview of this form shows no rows.
    m_rep.setData(cs::report::DataSet());
    m_closed = true;
}

} // namespace cs::reports
