-- Stored queries, read like tables. They use only SQLite's own functions, so they also open in
-- tools that have not registered the program's date functions.
--
-- Opening-balance rows of the ledger have a ConsigID beginning with 'Init' (in any case, like
-- every other comparison of text here); code that means real shipments leaves them out.

-- One row per shipment receivable and contract: the ledger row's salesman, customer, shipment,
-- date and days in transit, with the quantity (ContractSum) and amount (ContractAmount) of the
-- shipment's lines of that contract. A shipment without lines gives one row with a NULL contract
-- and NULL sums. The receivables computation splits these amounts into instalments.
CREATE VIEW View_Reckon_1 AS
SELECT r.SalesID, r.CustomerID, r.ConsigID, r.SendDate, r.Days, l.ContractID,
       sum(l.Num) AS ContractSum,
       sum(l.Num * l.Price) AS ContractAmount
  FROM sale_ReckonCenter AS r
  LEFT JOIN sale_ConsignmentList AS l ON l.ConsigID = r.ConsigID
 WHERE substr(r.ConsigID, 1, 4) <> 'Init' COLLATE NOCASE
 GROUP BY r.SalesID, r.CustomerID, r.ConsigID, r.SendDate, r.Days, l.ContractID;

-- One row per contract with its totals:
-- OrderNum, OrderAmount, UnLess: ordered quantity and amount, and quantity not yet shipped, over
--   the contract's lines;
-- SendNum, SendAmount: quantity and amount shipped against the contract;
-- PaymentSum, Arreage, OverDue: received, still owed and overdue, from the ledger rows of the
--   contract's shipments. A shipment that carries lines of several contracts shares its ledger row
--   among them in proportion to their amounts in it. OverDue is as of the last receivables
--   computation.
-- Every total is 0, not NULL, when there is nothing to add up. Correlated sums keep a report on
-- one customer or salesman from reading the whole line tables.
CREATE VIEW View_ContractMain AS
SELECT c.ContractID, c.SalesID, c.CustomerID, c.RecordDate,
       (SELECT total(o.Num) FROM sale_ContractList AS o
         WHERE o.ContractID = c.ContractID) AS OrderNum,
       (SELECT total(o.Num * o.Price) FROM sale_ContractList AS o
         WHERE o.ContractID = c.ContractID) AS OrderAmount,
       (SELECT total(o.Num - o.HaveSend) FROM sale_ContractList AS o
         WHERE o.ContractID = c.ContractID) AS UnLess,
       (SELECT total(s.Num) FROM sale_ConsignmentList AS s
         WHERE s.ContractID = c.ContractID) AS SendNum,
       (SELECT total(s.Num * s.Price) FROM sale_ConsignmentList AS s
         WHERE s.ContractID = c.ContractID) AS SendAmount,
       (SELECT total(s.Num * s.Price * r.Payment / r.SendAmount)
          FROM sale_ConsignmentList AS s JOIN sale_ReckonCenter AS r ON r.ConsigID = s.ConsigID
         WHERE s.ContractID = c.ContractID AND r.SendAmount <> 0) AS PaymentSum,
       (SELECT total(s.Num * s.Price * r.Arrearage / r.SendAmount)
          FROM sale_ConsignmentList AS s JOIN sale_ReckonCenter AS r ON r.ConsigID = s.ConsigID
         WHERE s.ContractID = c.ContractID AND r.SendAmount <> 0) AS Arreage,
       (SELECT total(s.Num * s.Price * r.OverDue / r.SendAmount)
          FROM sale_ConsignmentList AS s JOIN sale_ReckonCenter AS r ON r.ConsigID = s.ConsigID
         WHERE s.ContractID = c.ContractID AND r.SendAmount <> 0) AS OverDue
  FROM sale_Contract AS c;

-- Month sales and collection performance for the spreadsheet: the grouping columns first, then
-- the twelve measures in their fixed order. Columns carry the headings a clerk reads in the sheet.
CREATE VIEW View_CollageMonthSal AS
SELECT Name AS 销售员,
       total(InvoicePri) AS 上期发出本月开票, total(InvoiceMonth) AS 本月开票, total(InvoiceTotal) AS 开票合计,
       total(PaymentPri) AS 上期发出本月到帐, total(PaymentMonth) AS 本月到帐, total(PaymentTotal) AS 到帐合计,
       total(ArragePri) AS 上期发出本月未到帐, total(ArrageMonth) AS 本月未到帐, total(ArrageTotal) AS 未到帐合计,
       total(UninvPri) AS 上期发出本月未开票, total(UninvMonth) AS 本月未开票, total(UninvTotal) AS 未开票合计
  FROM Temp_MonthAnayze
 GROUP BY Name
 ORDER BY Name;

CREATE VIEW View_CollageMonthCus AS
SELECT Title AS 客户名称,
       total(InvoicePri) AS 上期发出本月开票, total(InvoiceMonth) AS 本月开票, total(InvoiceTotal) AS 开票合计,
       total(PaymentPri) AS 上期发出本月到帐, total(PaymentMonth) AS 本月到帐, total(PaymentTotal) AS 到帐合计,
       total(ArragePri) AS 上期发出本月未到帐, total(ArrageMonth) AS 本月未到帐, total(ArrageTotal) AS 未到帐合计,
       total(UninvPri) AS 上期发出本月未开票, total(UninvMonth) AS 本月未开票, total(UninvTotal) AS 未开票合计
  FROM Temp_MonthAnayze
 GROUP BY Title
 ORDER BY Title;

CREATE VIEW View_CollageMonthAll AS
SELECT Name AS 销售员, Title AS 客户名称,
       total(InvoicePri) AS 上期发出本月开票, total(InvoiceMonth) AS 本月开票, total(InvoiceTotal) AS 开票合计,
       total(PaymentPri) AS 上期发出本月到帐, total(PaymentMonth) AS 本月到帐, total(PaymentTotal) AS 到帐合计,
       total(ArragePri) AS 上期发出本月未到帐, total(ArrageMonth) AS 本月未到帐, total(ArrageTotal) AS 未到帐合计,
       total(UninvPri) AS 上期发出本月未开票, total(UninvMonth) AS 本月未开票, total(UninvTotal) AS 未开票合计
  FROM Temp_MonthAnayze
 GROUP BY Name, Title
 ORDER BY Name, Title;

-- Two-product comparison per salesman, in the order the report prints the blocks: last year's
-- month and year to date, then this year's.
CREATE VIEW View_ExcelCompart AS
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

-- Sales and collection comparison, per salesman and customer, then per salesman.
CREATE VIEW View_ExcelMonthOne AS
SELECT Name AS 销售员, Title AS 客户名称, PriArr AS 上年转欠款,
       OneNum AS 产品一数量, OneAmount AS 产品一金额, TwoNum AS 产品二数量, TwoAmount AS 产品二金额,
       SendNum AS 销售总数量, SendAmount AS 销售总金额, Payment AS 到帐金额, NowArr AS 当前欠款金额, TolArr AS 累计欠款金额
  FROM Report_MonthColTot
 ORDER BY Name, Title;

CREATE VIEW View_ExcelMonthTwo AS
SELECT Name AS 销售员,
       total(PriArr) AS 上年转欠款, total(OneNum) AS 产品一数量, total(OneAmount) AS 产品一金额,
       total(TwoNum) AS 产品二数量, total(TwoAmount) AS 产品二金额,
       total(SendNum) AS 销售总数量, total(SendAmount) AS 销售总金额, total(Payment) AS 到帐金额,
       total(NowArr) AS 当前欠款金额, total(TolArr) AS 累计欠款金额
  FROM Report_MonthColTot
 GROUP BY Name
 ORDER BY Name;

-- Base data for analysis in a spreadsheet, under the headings a clerk reads. Each dated one keeps
-- RecordDate, on which the export filters. Names of salesmen, customers and fee items are looked
-- up one row at a time, so that a code entered twice in a code list never doubles a row of the
-- export.

-- Contract lines with their contract (a contract without lines gives one row without a line).
CREATE VIEW View_ExcelContract AS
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

-- Shipments with their totals and what their ledger row says is paid and owed.
CREATE VIEW View_ExcelConsigMain AS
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

-- Shipment lines.
CREATE VIEW View_ExcelConsigList AS
SELECT l.ConsigID AS 发货单号, l.RecordDate,
       l.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = l.SalesID LIMIT 1) AS 销售员,
       l.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = l.CustomerID) AS 客户名称,
       l.ContractID AS 合同号, l.OneID AS 一级编码, l.TwoID AS 二级编码, l.ThreeID AS 三级编码,
       l.Name AS 产品名称, l.Model AS 型号, l.Spec AS 规格, l.Unit AS 单位,
       l.Num AS 数量, l.Price AS 单价, l.Num * l.Price AS 金额,
       l.InvoiceNum AS 已开票数量, l.Num - l.InvoiceNum AS 未开票数量, l.Days AS 在途天数
  FROM sale_ConsignmentList AS l;

-- Invoice lines, attachment lines included. Salesman and customer come from the invoice header,
-- since attachment lines carry '0' there.
CREATE VIEW View_ExcelInvoice AS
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

-- Receipts with the part already settled against shipments.
CREATE VIEW View_ExcelPayment AS
SELECT p.UniqueCollection AS 到帐序号, p.RecordDate,
       p.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = p.SalesID LIMIT 1) AS 销售员,
       p.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = p.CustomerID) AS 客户名称,
       p.Amount AS 到帐金额, p.TrafficFee AS 其中运费, p.Backup AS 备注,
       (SELECT total(k.ReckonAmount) FROM sale_ReckonCollection AS k
         WHERE k.UniqueCollection = p.UniqueCollection) AS 已冲减金额
  FROM sale_Payment AS p;

-- The receivables ledger with its ageing (as of the last receivables computation), in the order
-- the customer ledger lists it: the opening balances first, then the shipments as they were
-- entered.
CREATE VIEW View_ExcelRecv AS
SELECT r.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = r.SalesID LIMIT 1) AS 销售员,
       r.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = r.CustomerID) AS 客户名称,
       r.ConsigID AS 发货单号, r.SendDate AS 发货日期, r.Days AS 在途天数, r.SendNum AS 发货数量,
       r.SendAmount AS 发货金额, r.Payment AS 到帐金额, r.Arrearage AS 欠款金额,
       r.OverDueNo AS 未逾期, r.OverDue AS 其中逾期, r.OverDue30 AS 逾期30天, r.OverDue60 AS 逾期60天,
       r.OverDue90 AS 逾期90天, r.OverDue120 AS 逾期120天, r.OverDueUp AS 超过120天
  FROM sale_ReckonCenter AS r
 ORDER BY CASE WHEN substr(r.ConsigID, 1, 4) = 'Init' COLLATE NOCASE THEN 0 ELSE 1 END, r.UniqueID;

-- Sales expenses with the company's and the salesman's part.
CREATE VIEW View_ExcelFee AS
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

-- Transport costs.
CREATE VIEW View_ExcelTraffic AS
SELECT t.ConsigID AS 发货单号, t.RecordDate,
       t.SalesID AS 销售员编号, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = t.SalesID LIMIT 1) AS 销售员,
       t.CustomerID AS 客户编号, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = t.CustomerID) AS 客户名称,
       t.TrafficType AS 运输方式, t.TrafficKind AS 费用类型, t.Fee AS 费用金额, t.Backup AS 备注
  FROM sale_TrafficList AS t;

-- Every customer with the names of its salesman, area and group. This export takes no period, so
-- the customer's record date gets a heading too.
CREATE VIEW View_ExcelCustomer AS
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
