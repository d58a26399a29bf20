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
-- the twelve measures in their fixed order.
CREATE VIEW View_CollageMonthSal AS
SELECT Name,
       total(InvoicePri) AS InvoicePri, total(InvoiceMonth) AS InvoiceMonth,
       total(InvoiceTotal) AS InvoiceTotal, total(PaymentPri) AS PaymentPri,
       total(PaymentMonth) AS PaymentMonth, total(PaymentTotal) AS PaymentTotal,
       total(ArragePri) AS ArragePri, total(ArrageMonth) AS ArrageMonth,
       total(ArrageTotal) AS ArrageTotal, total(UninvPri) AS UninvPri,
       total(UninvMonth) AS UninvMonth, total(UninvTotal) AS UninvTotal
  FROM Temp_MonthAnayze
 GROUP BY Name
 ORDER BY Name;

CREATE VIEW View_CollageMonthCus AS
SELECT Title,
       total(InvoicePri) AS InvoicePri, total(InvoiceMonth) AS InvoiceMonth,
       total(InvoiceTotal) AS InvoiceTotal, total(PaymentPri) AS PaymentPri,
       total(PaymentMonth) AS PaymentMonth, total(PaymentTotal) AS PaymentTotal,
       total(ArragePri) AS ArragePri, total(ArrageMonth) AS ArrageMonth,
       total(ArrageTotal) AS ArrageTotal, total(UninvPri) AS UninvPri,
       total(UninvMonth) AS UninvMonth, total(UninvTotal) AS UninvTotal
  FROM Temp_MonthAnayze
 GROUP BY Title
 ORDER BY Title;

CREATE VIEW View_CollageMonthAll AS
SELECT Name, Title,
       total(InvoicePri) AS InvoicePri, total(InvoiceMonth) AS InvoiceMonth,
       total(InvoiceTotal) AS InvoiceTotal, total(PaymentPri) AS PaymentPri,
       total(PaymentMonth) AS PaymentMonth, total(PaymentTotal) AS PaymentTotal,
       total(ArragePri) AS ArragePri, total(ArrageMonth) AS ArrageMonth,
       total(ArrageTotal) AS ArrageTotal, total(UninvPri) AS UninvPri,
       total(UninvMonth) AS UninvMonth, total(UninvTotal) AS UninvTotal
  FROM Temp_MonthAnayze
 GROUP BY Name, Title
 ORDER BY Name, Title;

-- Two-product comparison per salesman, in the order the report prints the blocks: last year's
-- month and year to date, then this year's.
CREATE VIEW View_ExcelCompart AS
SELECT Name,
       total(NMOneNum) AS NMOneNum, total(NMOneAmount) AS NMOneAmount,
       total(NMTwoNum) AS NMTwoNum, total(NMTwoAmount) AS NMTwoAmount, total(NMTotal) AS NMTotal,
       total(NYOneNum) AS NYOneNum, total(NYOneAmount) AS NYOneAmount,
       total(NYTwoNum) AS NYTwoNum, total(NYTwoAmount) AS NYTwoAmount, total(NYTotal) AS NYTotal,
       total(PMOneNum) AS PMOneNum, total(PMOneAmount) AS PMOneAmount,
       total(PMTwoNum) AS PMTwoNum, total(PMTwoAmount) AS PMTwoAmount, total(PMTotal) AS PMTotal,
       total(PYOneNum) AS PYOneNum, total(PYOneAmount) AS PYOneAmount,
       total(PYTwoNum) AS PYTwoNum, total(PYTwoAmount) AS PYTwoAmount, total(PYTotal) AS PYTotal
  FROM Report_Comparat
 GROUP BY Name
 ORDER BY Name;

-- Sales and collection comparison, per salesman and customer, then per salesman.
CREATE VIEW View_ExcelMonthOne AS
SELECT Name, Title, PriArr, OneNum, OneAmount, TwoNum, TwoAmount, SendNum, SendAmount,
       Payment, NowArr, TolArr
  FROM Report_MonthColTot
 ORDER BY Name, Title;

CREATE VIEW View_ExcelMonthTwo AS
SELECT Name,
       total(PriArr) AS PriArr, total(OneNum) AS OneNum, total(OneAmount) AS OneAmount,
       total(TwoNum) AS TwoNum, total(TwoAmount) AS TwoAmount, total(SendNum) AS SendNum,
       total(SendAmount) AS SendAmount, total(Payment) AS Payment, total(NowArr) AS NowArr,
       total(TolArr) AS TolArr
  FROM Report_MonthColTot
 GROUP BY Name
 ORDER BY Name;

-- Base data for analysis in a spreadsheet. Each dated one has RecordDate, on which the export
-- filters. Names of salesmen, customers and fee items are looked up one row at a time, so that a
-- code entered twice in a code list never doubles a row of the export.

-- Contract lines with their contract (a contract without lines gives one row without a line).
CREATE VIEW View_ExcelContract AS
SELECT c.ContractID, c.RecordDate, c.Title,
       c.SalesID, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = c.SalesID LIMIT 1) AS SalesName,
       c.CustomerID, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = c.CustomerID) AS CustomerTitle,
       c.GroupID, c.PriceID, c.Discount, c.Bail, c.AssureAmount, c.AssureLimit,
       l.UniqueOrderID, l.OneID, l.TwoID, l.ThreeID, l.Name, l.Model, l.Spec,
       l.Num, l.Price, l.Num * l.Price AS Amount, l.HaveSend, l.Num - l.HaveSend AS UnLess
  FROM sale_Contract AS c
  LEFT JOIN sale_ContractList AS l ON l.ContractID = c.ContractID;

-- Shipments with their totals and what their ledger row says is paid and owed.
CREATE VIEW View_ExcelConsigMain AS
SELECT h.ConsigID, h.RecordDate,
       h.SalesID, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = h.SalesID LIMIT 1) AS SalesName,
       h.CustomerID, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = h.CustomerID) AS CustomerTitle,
       h.Days, h.Target, h.Addr, h.Tel, h.Rel, h.Remark,
       (SELECT total(l.Num) FROM sale_ConsignmentList AS l WHERE l.ConsigID = h.ConsigID) AS SendNum,
       (SELECT total(l.Num * l.Price) FROM sale_ConsignmentList AS l WHERE l.ConsigID = h.ConsigID) AS SendAmount,
       (SELECT total(l.InvoiceNum) FROM sale_ConsignmentList AS l WHERE l.ConsigID = h.ConsigID) AS InvoiceNum,
       (SELECT total(r.Payment) FROM sale_ReckonCenter AS r WHERE r.ConsigID = h.ConsigID) AS Payment,
       (SELECT total(r.Arrearage) FROM sale_ReckonCenter AS r WHERE r.ConsigID = h.ConsigID) AS Arrearage
  FROM sale_Consignment AS h;

-- Shipment lines.
CREATE VIEW View_ExcelConsigList AS
SELECT l.ConsigID, l.RecordDate,
       l.SalesID, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = l.SalesID LIMIT 1) AS SalesName,
       l.CustomerID, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = l.CustomerID) AS CustomerTitle,
       l.ContractID, l.OneID, l.TwoID, l.ThreeID, l.Name, l.Model, l.Spec, l.Unit,
       l.Num, l.Price, l.Num * l.Price AS Amount,
       l.InvoiceNum, l.Num - l.InvoiceNum AS UnInvoiced, l.Days
  FROM sale_ConsignmentList AS l;

-- Invoice lines, attachment lines included. Salesman and customer come from the invoice header,
-- since attachment lines carry '0' there.
CREATE VIEW View_ExcelInvoice AS
SELECT l.InvoiceID, l.RecordDate, h.SalesID,
       (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = h.SalesID LIMIT 1) AS SalesName,
       h.CustomerID,
       (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = h.CustomerID) AS CustomerTitle,
       l.ContractID, l.ConsigID, l.OneID, l.TwoID, l.ThreeID, l.Name, l.Model, l.Spec, l.Unit,
       l.Num, l.Price, l.Num * l.Price AS Amount
  FROM sale_InvoiceList AS l
  LEFT JOIN sale_Invoice AS h
    ON h.rowid = (SELECT i.rowid FROM sale_Invoice AS i WHERE i.InvoiceID = l.InvoiceID LIMIT 1);

-- Receipts with the part already settled against shipments.
CREATE VIEW View_ExcelPayment AS
SELECT p.UniqueCollection, p.RecordDate,
       p.SalesID, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = p.SalesID LIMIT 1) AS SalesName,
       p.CustomerID, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = p.CustomerID) AS CustomerTitle,
       p.Amount, p.TrafficFee, p.Backup,
       (SELECT total(k.ReckonAmount) FROM sale_ReckonCollection AS k
         WHERE k.UniqueCollection = p.UniqueCollection) AS Settled
  FROM sale_Payment AS p;

-- The receivables ledger with its ageing (as of the last receivables computation).
CREATE VIEW View_ExcelRecv AS
SELECT r.SalesID, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = r.SalesID LIMIT 1) AS SalesName,
       r.CustomerID, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = r.CustomerID) AS CustomerTitle,
       r.ConsigID, r.SendDate, r.Days, r.SendNum, r.SendAmount, r.Payment, r.Arrearage,
       r.OverDueNo, r.OverDue, r.OverDue30, r.OverDue60, r.OverDue90, r.OverDue120, r.OverDueUp
  FROM sale_ReckonCenter AS r;

-- Sales expenses with the company's and the salesman's part.
CREATE VIEW View_ExcelFee AS
SELECT f.RecordDate,
       f.SalesID, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = f.SalesID LIMIT 1) AS SalesName,
       f.CustomerID, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = f.CustomerID) AS CustomerTitle,
       f.ContractID,
       f.FeeID, (SELECT t.Name FROM sale_FeeType AS t WHERE t.FeeID = f.FeeID LIMIT 1) AS FeeName,
       f.FeeFund, f.ScaleCompany, f.ScaleSales,
       f.FeeFund * f.ScaleCompany / 100.0 AS CompanyPart,
       f.FeeFund * f.ScaleSales / 100.0 AS SalesPart,
       f.Remark
  FROM sale_FeeManager AS f;

-- Transport costs.
CREATE VIEW View_ExcelTraffic AS
SELECT t.ConsigID, t.RecordDate,
       t.SalesID, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = t.SalesID LIMIT 1) AS SalesName,
       t.CustomerID, (SELECT u.Title FROM sale_Customer AS u WHERE u.CustomerID = t.CustomerID) AS CustomerTitle,
       t.TrafficType, t.TrafficKind, t.Fee, t.Backup
  FROM sale_TrafficList AS t;

-- Every customer with the names of its salesman, area and group.
CREATE VIEW View_ExcelCustomer AS
SELECT u.CustomerID, u.Title,
       u.SalesID, (SELECT s.Name FROM sale_Sales AS s WHERE s.SalesID = u.SalesID LIMIT 1) AS SalesName,
       u.AreaID, (SELECT a.Name FROM sale_Area AS a WHERE a.AreaID = u.AreaID LIMIT 1) AS AreaName,
       u.GroupID, (SELECT g.GroupName FROM sale_CustomerGroup AS g WHERE g.GroupID = u.GroupID LIMIT 1) AS GroupName,
       u.Addr, u.Post, u.Tel, u.Fax, u.Person, u.Taxi, u.Rel, u.RelTel, u.RelMobile,
       u.BankTax, u.BankAcc, u.BankName, u.Arrearage, u.Overdue, u.RecordDate,
       u.SendDate, u.SendNum, u.SendAmount, u.Payment, u.InitArrearage, u.ReceDate
  FROM sale_Customer AS u;
