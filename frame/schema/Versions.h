#pragma once
// The schema's versions. The *.sql files beside this list always build the current schema; a
// database records the version it was built to in PRAGMA user_version, and one of an earlier
// version is brought up to date by the entries above its own number, in order, in one transaction.
#include <iterator>

namespace cs::schema {

struct Change {
    int version;      // the version these statements bring a database to
    const char* sql;  // run on a database of version - 1 (several statements, ';' between them)
};

// To change the schema, change the *.sql files for new databases and add one entry at the end
// that makes the same change on a database of the version before: for example
//     {4, "CREATE INDEX sale_Contract_AssureLimit ON sale_Contract (AssureLimit);"},
// or, for a rewritten view, "DROP VIEW v; CREATE VIEW v AS ..." with the text of the .sql file.
// Numbers go up by one. Rows stay where they are, so a change that would refuse rows already
// stored (a new unique index, a stricter CHECK) first mends or moves them. A table whose columns or
// rules change is rebuilt: CREATE TABLE new_x, INSERT INTO new_x SELECT ..., DROP TABLE x,
// ALTER TABLE new_x RENAME TO x, then its indexes; its automatic numbers go on from where they
// were (its row of sqlite_sequence is carried over), as they are never given twice and a running
// program takes numbers that went back for a copy written over the file. The test "an upgraded
// database equals a fresh one" compares the result with the .sql files object by object.
// A version that is on main is never changed again, not even to fold a small change into it: a
// database made under it would be refused by every later program. The change is the next version.
// The test "no released version is redefined" holds a digest of each released version's entry.
// Version 1 is the schema of the databases supplied before the version was recorded (they carry
// user_version 0).
inline constexpr Change kChanges[] = {
    // The export views' columns carry the names a clerk reads.
    {2, R"sql(
DROP VIEW main.View_ExcelCustomer;
DROP VIEW main.View_ExcelTraffic;
DROP VIEW main.View_ExcelFee;
DROP VIEW main.View_ExcelRecv;
DROP VIEW main.View_ExcelPayment;
DROP VIEW main.View_ExcelInvoice;
DROP VIEW main.View_ExcelConsigList;
DROP VIEW main.View_ExcelConsigMain;
DROP VIEW main.View_ExcelContract;
DROP VIEW main.View_ExcelMonthTwo;
DROP VIEW main.View_ExcelMonthOne;
DROP VIEW main.View_ExcelCompart;
DROP VIEW main.View_CollageMonthAll;
DROP VIEW main.View_CollageMonthCus;
DROP VIEW main.View_CollageMonthSal;
CREATE VIEW main.View_CollageMonthSal AS
SELECT Name AS 销售员,
       total(InvoicePri) AS 上期发出本月开票, total(InvoiceMonth) AS 本月开票, total(InvoiceTotal) AS 开票合计,
       total(PaymentPri) AS 上期发出本月到帐, total(PaymentMonth) AS 本月到帐, total(PaymentTotal) AS 到帐合计,
       total(ArragePri) AS 上期发出本月未到帐, total(ArrageMonth) AS 本月未到帐, total(ArrageTotal) AS 未到帐合计,
       total(UninvPri) AS 上期发出本月未开票, total(UninvMonth) AS 本月未开票, total(UninvTotal) AS 未开票合计
  FROM Temp_MonthAnayze
 GROUP BY Name
 ORDER BY Name;
CREATE VIEW main.View_CollageMonthCus AS
SELECT Title AS 客户名称,
       total(InvoicePri) AS 上期发出本月开票, total(InvoiceMonth) AS 本月开票, total(InvoiceTotal) AS 开票合计,
       total(PaymentPri) AS 上期发出本月到帐, total(PaymentMonth) AS 本月到帐, total(PaymentTotal) AS 到帐合计,
       total(ArragePri) AS 上期发出本月未到帐, total(ArrageMonth) AS 本月未到帐, total(ArrageTotal) AS 未到帐合计,
       total(UninvPri) AS 上期发出本月未开票, total(UninvMonth) AS 本月未开票, total(UninvTotal) AS 未开票合计
  FROM Temp_MonthAnayze
 GROUP BY Title
 ORDER BY Title;
CREATE VIEW main.View_CollageMonthAll AS
SELECT Name AS 销售员, Title AS 客户名称,
       total(InvoicePri) AS 上期发出本月开票, total(InvoiceMonth) AS 本月开票, total(InvoiceTotal) AS 开票合计,
       total(PaymentPri) AS 上期发出本月到帐, total(PaymentMonth) AS 本月到帐, total(PaymentTotal) AS 到帐合计,
       total(ArragePri) AS 上期发出本月未到帐, total(ArrageMonth) AS 本月未到帐, total(ArrageTotal) AS 未到帐合计,
       total(UninvPri) AS 上期发出本月未开票, total(UninvMonth) AS 本月未开票, total(UninvTotal) AS 未开票合计
  FROM Temp_MonthAnayze
 GROUP BY Name, Title
 ORDER BY Name, Title;
CREATE VIEW main.View_ExcelCompart AS
SELECT Name AS 销售员,
       total(NMOneNum) AS 上年月份产品一数量, total(NMOneAmount) AS 上年月份产品一金额, total(NMTwoNum) AS 上年月份产品二数量,
       total(NMTwoAmount) AS 上年月份产品二金额, total(NMTotal) AS 上年月份合计金额,
       total(NYOneNum) AS 上年累计产品一数量, total(NYOneAmount) AS 上年累计产品一金额, total(NYTwoNum) AS 上年累计产品二数量,
       total(NYTwoAmount) AS 上年累计产品二金额, total(NYTotal) AS 上年累计合计金额,
       total(PMOneNum) AS 本年月份产品一数量, total(PMOneAmount) AS 本年月份产品一金额, total(PMTwoNum) AS 本年月份产品二数量,
       total(PMTwoAmount) AS 本年月份产品二金额, total(PMTotal) AS 本年月份合计金额,
       total(PYOneNum) AS 本年累计产品一数量, total(PYOneAmount) AS 本年累计产品一金额, total(PYTwoNum) AS 本年累计产品二数量,
       total(PYTwoAmount) AS 本年累计产品二金额, total(PYTotal) AS 本年累计合计金额
  FROM Report_Comparat
 GROUP BY Name
 ORDER BY Name;
CREATE VIEW main.View_ExcelMonthOne AS
SELECT Name AS 销售员, Title AS 客户名称, PriArr AS 上年转欠款,
       OneNum AS 产品一数量, OneAmount AS 产品一金额, TwoNum AS 产品二数量, TwoAmount AS 产品二金额,
       SendNum AS 销售总数量, SendAmount AS 销售总金额, Payment AS 到帐金额, NowArr AS 当前欠款金额, TolArr AS 累计欠款金额
  FROM Report_MonthColTot
 ORDER BY Name, Title;
CREATE VIEW main.View_ExcelMonthTwo AS
SELECT Name AS 销售员,
       total(PriArr) AS 上年转欠款, total(OneNum) AS 产品一数量, total(OneAmount) AS 产品一金额,
       total(TwoNum) AS 产品二数量, total(TwoAmount) AS 产品二金额,
       total(SendNum) AS 销售总数量, total(SendAmount) AS 销售总金额, total(Payment) AS 到帐金额,
       total(NowArr) AS 当前欠款金额, total(TolArr) AS 累计欠款金额
  FROM Report_MonthColTot
 GROUP BY Name
 ORDER BY Name;
CREATE VIEW main.View_ExcelContract AS
SELECT c.ContractID AS 合同号, c.RecordDate, c.Title AS 合同标题,
       c.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = c.SalesID LIMIT 1) AS 销售员,
       c.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = c.CustomerID) AS 客户名称,
       c.GroupID AS 合同分类, c.PriceID AS 价格表, c.Discount AS 折扣率, c.Bail AS 定金,
       c.AssureAmount AS 质保金, c.AssureLimit AS 质保期限,
       l.UniqueOrderID AS 合同行号, l.OneID AS 一级编码, l.TwoID AS 二级编码, l.ThreeID AS 三级编码,
       l.Name AS 产品名称, l.Model AS 型号, l.Spec AS 规格,
       l.Num AS 数量, l.Price AS 单价, l.Num * l.Price AS 金额, l.HaveSend AS 已发货数量,
       l.Num - l.HaveSend AS 未发货数量
  FROM sale_Contract AS c
  LEFT JOIN sale_ContractList AS l ON l.ContractID = c.ContractID;
CREATE VIEW main.View_ExcelConsigMain AS
SELECT h.ConsigID AS 发货单号, h.RecordDate,
       h.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = h.SalesID LIMIT 1) AS 销售员,
       h.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = h.CustomerID) AS 客户名称,
       h.Days AS 在途天数, h.Target AS 收货单位, h.Addr AS 地址, h.Tel AS 电话, h.Rel AS 联系人, h.Remark AS 备注,
       (SELECT total(l.Num) FROM sale_ConsignmentList AS l WHERE l.ConsigID = h.ConsigID) AS 发货数量,
       (SELECT total(l.Num * l.Price) FROM sale_ConsignmentList AS l WHERE l.ConsigID = h.ConsigID) AS 发货金额,
       (SELECT total(l.InvoiceNum) FROM sale_ConsignmentList AS l WHERE l.ConsigID = h.ConsigID) AS 已开票数量,
       (SELECT total(r.Payment) FROM sale_ReckonCenter AS r WHERE r.ConsigID = h.ConsigID) AS 到帐金额,
       (SELECT total(r.Arrearage) FROM sale_ReckonCenter AS r WHERE r.ConsigID = h.ConsigID) AS 欠款金额
  FROM sale_Consignment AS h;
CREATE VIEW main.View_ExcelConsigList AS
SELECT l.ConsigID AS 发货单号, l.RecordDate,
       l.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = l.SalesID LIMIT 1) AS 销售员,
       l.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = l.CustomerID) AS 客户名称,
       l.ContractID AS 合同号, l.OneID AS 一级编码, l.TwoID AS 二级编码, l.ThreeID AS 三级编码,
       l.Name AS 产品名称, l.Model AS 型号, l.Spec AS 规格, l.Unit AS 单位,
       l.Num AS 数量, l.Price AS 单价, l.Num * l.Price AS 金额,
       l.InvoiceNum AS 已开票数量, l.Num - l.InvoiceNum AS 未开票数量, l.Days AS 在途天数
  FROM sale_ConsignmentList AS l;
CREATE VIEW main.View_ExcelInvoice AS
SELECT l.InvoiceID AS 发票号, l.RecordDate, h.SalesID AS 销售员编号,
       (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = h.SalesID LIMIT 1) AS 销售员,
       h.CustomerID AS 客户编号,
       (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = h.CustomerID) AS 客户名称,
       l.ContractID AS 合同号, l.ConsigID AS 发货单号, l.OneID AS 一级编码, l.TwoID AS 二级编码,
       l.ThreeID AS 三级编码, l.Name AS 产品名称, l.Model AS 型号, l.Spec AS 规格, l.Unit AS 单位,
       l.Num AS 数量, l.Price AS 单价, l.Num * l.Price AS 金额
  FROM sale_InvoiceList AS l
  LEFT JOIN sale_Invoice AS h
    ON h.rowid = (SELECT i.rowid FROM sale_Invoice AS i WHERE i.InvoiceID = l.InvoiceID LIMIT 1);
CREATE VIEW main.View_ExcelPayment AS
SELECT p.UniqueCollection AS 到帐序号, p.RecordDate,
       p.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = p.SalesID LIMIT 1) AS 销售员,
       p.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = p.CustomerID) AS 客户名称,
       p.Amount AS 到帐金额, p.TrafficFee AS 其中运费, p.Backup AS 备注,
       (SELECT total(k.ReckonAmount) FROM sale_ReckonCollection AS k
         WHERE k.UniqueCollection = p.UniqueCollection) AS 已冲减金额
  FROM sale_Payment AS p;
CREATE VIEW main.View_ExcelRecv AS
SELECT r.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = r.SalesID LIMIT 1) AS 销售员,
       r.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = r.CustomerID) AS 客户名称,
       r.ConsigID AS 发货单号, r.SendDate AS 发货日期, r.Days AS 在途天数, r.SendNum AS 发货数量,
       r.SendAmount AS 发货金额, r.Payment AS 到帐金额, r.Arrearage AS 欠款金额,
       r.OverDueNo AS 未逾期, r.OverDue AS 其中逾期, r.OverDue30 AS 逾期30天, r.OverDue60 AS 逾期60天,
       r.OverDue90 AS 逾期90天, r.OverDue120 AS 逾期120天, r.OverDueUp AS 超过120天
  FROM sale_ReckonCenter AS r;
CREATE VIEW main.View_ExcelFee AS
SELECT f.RecordDate,
       f.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = f.SalesID LIMIT 1) AS 销售员,
       f.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = f.CustomerID) AS 客户名称,
       f.ContractID AS 合同号,
       f.FeeID AS 费用编号, (SELECT t.Name FROM sale_FeeType AS t WHERE t.FeeID = f.FeeID LIMIT 1) AS 费用名称,
       f.FeeFund AS 费用金额, f.ScaleCompany AS 公司承担比例, f.ScaleSales AS 个人承担比例,
       f.FeeFund * f.ScaleCompany / 100.0 AS 公司承担金额,
       f.FeeFund * f.ScaleSales / 100.0 AS 个人承担金额,
       f.Remark AS 备注
  FROM sale_FeeManager AS f;
CREATE VIEW main.View_ExcelTraffic AS
SELECT t.ConsigID AS 发货单号, t.RecordDate,
       t.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = t.SalesID LIMIT 1) AS 销售员,
       t.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = t.CustomerID) AS 客户名称,
       t.TrafficType AS 运输方式, t.TrafficKind AS 费用类型, t.Fee AS 费用金额, t.Backup AS 备注
  FROM sale_TrafficList AS t;
CREATE VIEW main.View_ExcelCustomer AS
SELECT u.CustomerID AS 客户编号, u.Title AS 客户名称,
       u.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = u.SalesID LIMIT 1) AS 销售员,
       u.AreaID AS 地区编号, (SELECT a.Name FROM sale_Area AS a WHERE a.AreaID = u.AreaID LIMIT 1) AS 地区,
       u.GroupID AS 分类编号, (SELECT g.GroupName FROM sale_CustomerGroup AS g WHERE g.GroupID = u.GroupID LIMIT 1) AS 分类,
       u.Addr AS 通信地址, u.Post AS 邮编, u.Tel AS 联系电话, u.Fax AS 传真, u.Person AS 法人代表,
       u.Taxi AS 资信等级, u.Rel AS 业务联系人, u.RelTel AS 联系人电话, u.RelMobile AS 联系人手机,
       u.BankTax AS 税号, u.BankAcc AS 帐号, u.BankName AS 开户行, u.Arrearage AS 欠款额度,
       u.Overdue AS 逾期款额度, u.RecordDate AS 建档日期,
       u.SendDate AS 期初发货日期, u.SendNum AS 期初发货数量, u.SendAmount AS 期初发货金额,
       u.Payment AS 期初到帐金额, u.InitArrearage AS 期初欠款金额, u.ReceDate AS 期初应收日期
  FROM sale_Customer AS u;
)sql"},
    // Indexes that the lists by salesman and customer walk in their order, and that hold the
    // quantities and prices their totals read, so a long period is neither sorted nor fetched row
    // by row.
    {3, R"sql(
CREATE INDEX sale_Customer_SalesCustomer ON sale_Customer (SalesID, CustomerID);
CREATE INDEX sale_Contract_CustomerContract ON sale_Contract (CustomerID, ContractID, RecordDate);
CREATE INDEX sale_ContractList_ContractAmount ON sale_ContractList (ContractID, Num, Price);
CREATE INDEX sale_ConsignmentList_CustomerDate ON sale_ConsignmentList (CustomerID, RecordDate);
CREATE INDEX sale_InvoiceList_CustomerAmount ON sale_InvoiceList (CustomerID, RecordDate, Num, Price);
CREATE INDEX sale_Payment_CustomerDate ON sale_Payment (CustomerID, RecordDate);
CREATE INDEX sale_TrafficList_CustomerDate ON sale_TrafficList (CustomerID, RecordDate);
CREATE INDEX sale_FeeManager_SalesDate ON sale_FeeManager (SalesID, RecordDate);
)sql"},
    // Indexes that hold every column a receivables page, the remainder pages and the freight total
    // read, in the order they read them: the cost stays in proportion to the rows past the size
    // of the page cache.
    {4, R"sql(
CREATE INDEX sale_ContractList_ContractLines ON sale_ContractList (ContractID, UniqueID, Name, Model, Spec, Num, HaveSend, Price);
CREATE INDEX sale_ContractList_Product ON sale_ContractList (Name, Model, ContractID, Num, HaveSend);
CREATE INDEX sale_ReckonCenter_OpenByCustomer ON sale_ReckonCenter (CustomerID, ConsigID, UniqueID, SendDate, SendNum, SendAmount, Payment, Arrearage, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp) WHERE Arrearage >= 0.005;
CREATE INDEX sale_ReckonCenter_CustomerSums ON sale_ReckonCenter (CustomerID, SalesID, SendNum, SendAmount, Payment, Arrearage, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp);
CREATE INDEX sale_ReckonReceivable_OpenByCustomer ON sale_ReckonReceivable (CustomerID, ContractID, ConsigID, ReceDate, UniqueID, SendDate, ContractNum, ContractAmount, ReceAmount, Arrearage) WHERE Arrearage >= 0.005;
CREATE INDEX sale_TrafficList_DateFee ON sale_TrafficList (RecordDate, CustomerID, Fee);
)sql"},
    // Indexes that hold what daily information's order and shipment totals read of a period, in
    // date order: the period's rows are not read one by one from their tables.
    {5, R"sql(
CREATE INDEX sale_Contract_DateCustomer ON sale_Contract (RecordDate, CustomerID, ContractID);
CREATE INDEX sale_ConsignmentList_DateAmount ON sale_ConsignmentList (RecordDate, CustomerID, Num, Price);
)sql"},
    // An index that holds each contract's customer and date in contract order: the remainders'
    // page by contract reads them for every contract, and read from the table's rows (several
    // times the index) they pushed the lines' index out of the page cache on a large file.
    {6, R"sql(
CREATE INDEX sale_Contract_ContractCustomer ON sale_Contract (ContractID, CustomerID, RecordDate);
)sql"},
    // Indexes of the numbers typed by hand that may hold a date after other text: the day's next
    // contract, shipment or customer number reads them and the day's range, not the whole table.
    // The receivables export lists the ledger as the customer ledger does, the opening balances
    // first: the opening-balance transfer no longer renumbers the shipment rows behind them.
    {7, R"sql(
CREATE INDEX sale_Contract_TypedDated ON sale_Contract (ContractID) WHERE ContractID GLOB '*[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]*' AND ContractID NOT GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9]';
CREATE INDEX sale_Consignment_TypedDated ON sale_Consignment (ConsigID) WHERE ConsigID GLOB '*[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]*' AND ConsigID NOT GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9]';
CREATE INDEX sale_Customer_TypedDated ON sale_Customer (CustomerID) WHERE CustomerID GLOB '*[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]*' AND CustomerID NOT GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9]';
DROP VIEW main.View_ExcelRecv;
CREATE VIEW main.View_ExcelRecv AS
SELECT r.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = r.SalesID LIMIT 1) AS 销售员,
       r.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = r.CustomerID) AS 客户名称,
       r.ConsigID AS 发货单号, r.SendDate AS 发货日期, r.Days AS 在途天数, r.SendNum AS 发货数量,
       r.SendAmount AS 发货金额, r.Payment AS 到帐金额, r.Arrearage AS 欠款金额,
       r.OverDueNo AS 未逾期, r.OverDue AS 其中逾期, r.OverDue30 AS 逾期30天, r.OverDue60 AS 逾期60天,
       r.OverDue90 AS 逾期90天, r.OverDue120 AS 逾期120天, r.OverDueUp AS 超过120天
  FROM sale_ReckonCenter AS r
 ORDER BY CASE WHEN substr(r.ConsigID, 1, 4) = 'Init' COLLATE NOCASE THEN 0 ELSE 1 END, r.UniqueID;
)sql"},
};

// The version of a database built from the *.sql files.
inline constexpr int kVersion = kChanges[std::size(kChanges) - 1].version;

} // namespace cs::schema
