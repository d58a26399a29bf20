-- Scratch tables of documents being entered or printed, and work tables that a query or report
-- fills right before it reads them. Each is one shared table: whoever uses it empties it first.
-- Several are filled one measure per insert and then summed, which relies on the numeric
-- default 0.

-- Lines of the shipment being entered, modified or printed.
CREATE TABLE Temp_ConsignmentList (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  UniqueConsigID INTEGER DEFAULT 0 CHECK (UniqueConsigID IS NULL OR (typeof(UniqueConsigID) = 'integer' AND UniqueConsigID BETWEEN -2147483648 AND 2147483647)),
  ContractID TEXT COLLATE NOCASE CHECK (ContractID IS NULL OR length(ContractID) <= 20),
  UniqueOrderID INTEGER DEFAULT 0 CHECK (UniqueOrderID IS NULL OR (typeof(UniqueOrderID) = 'integer' AND UniqueOrderID BETWEEN -2147483648 AND 2147483647)),
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 3),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 5),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 7),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Model TEXT COLLATE NOCASE CHECK (Model IS NULL OR length(Model) <= 50),
  Spec TEXT COLLATE NOCASE CHECK (Spec IS NULL OR length(Spec) <= 50),
  Unit TEXT COLLATE NOCASE CHECK (Unit IS NULL OR length(Unit) <= 8),
  Num DOUBLE DEFAULT 0 CHECK (typeof(Num) IN ('integer', 'real', 'null')),
  Price DOUBLE DEFAULT 0 CHECK (typeof(Price) IN ('integer', 'real', 'null')),
  SerialNo INTEGER DEFAULT 0 CHECK (SerialNo IS NULL OR (typeof(SerialNo) = 'integer' AND SerialNo BETWEEN -2147483648 AND 2147483647))
);

-- Lines of the invoice being entered or printed. UniqueConsigID is not unique: every attachment
-- line carries 0.
CREATE TABLE Temp_InvoiceList (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  ContractID TEXT COLLATE NOCASE CHECK (ContractID IS NULL OR length(ContractID) <= 20),
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 20),
  UniqueConsigID INTEGER DEFAULT 0 CHECK (UniqueConsigID IS NULL OR (typeof(UniqueConsigID) = 'integer' AND UniqueConsigID BETWEEN -2147483648 AND 2147483647)),
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 3),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 5),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 7),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Model TEXT COLLATE NOCASE CHECK (Model IS NULL OR length(Model) <= 50),
  Spec TEXT COLLATE NOCASE CHECK (Spec IS NULL OR length(Spec) <= 50),
  Unit TEXT COLLATE NOCASE CHECK (Unit IS NULL OR length(Unit) <= 8),
  Num DOUBLE DEFAULT 0 CHECK (typeof(Num) IN ('integer', 'real', 'null')),
  Price DOUBLE DEFAULT 0 CHECK (typeof(Price) IN ('integer', 'real', 'null')),
  SerialNo INTEGER DEFAULT 0 CHECK (SerialNo IS NULL OR (typeof(SerialNo) = 'integer' AND SerialNo BETWEEN -2147483648 AND 2147483647))
);
CREATE INDEX Temp_InvoiceList_ConsigID ON Temp_InvoiceList (ConsigID);
CREATE INDEX Temp_InvoiceList_ContractID ON Temp_InvoiceList (ContractID);
CREATE INDEX Temp_InvoiceList_CustomerID ON Temp_InvoiceList (CustomerID);
CREATE INDEX Temp_InvoiceList_OneID ON Temp_InvoiceList (OneID);
CREATE INDEX Temp_InvoiceList_SalesID ON Temp_InvoiceList (SalesID);
CREATE INDEX Temp_InvoiceList_ThreeID ON Temp_InvoiceList (ThreeID);
CREATE INDEX Temp_InvoiceList_TwoID ON Temp_InvoiceList (TwoID);
CREATE INDEX Temp_InvoiceList_UniqueConsigID ON Temp_InvoiceList (UniqueConsigID);

-- Holding area for the shipment rows of the ledger while the opening balances are rewritten.
-- It has every data column of sale_ReckonCenter, OverDue included, so that nothing is lost on
-- the way back.
CREATE TABLE sale_ReckonTemp (
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 24),
  SendDate DATE CHECK (SendDate IS NULL OR (typeof(SendDate) = 'text' AND SendDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Days INTEGER DEFAULT 0 CHECK (Days IS NULL OR (typeof(Days) = 'integer' AND Days BETWEEN -2147483648 AND 2147483647)),
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) IN ('integer', 'real', 'null')),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) IN ('integer', 'real', 'null')),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) IN ('integer', 'real', 'null')),
  Arrearage DOUBLE DEFAULT 0 CHECK (typeof(Arrearage) IN ('integer', 'real', 'null')),
  RushAmount DOUBLE DEFAULT 0 CHECK (typeof(RushAmount) IN ('integer', 'real', 'null')),
  OverDueNo DOUBLE DEFAULT 0 CHECK (typeof(OverDueNo) IN ('integer', 'real', 'null')),
  OverDue DOUBLE DEFAULT 0 CHECK (typeof(OverDue) IN ('integer', 'real', 'null')),
  OverDue30 DOUBLE DEFAULT 0 CHECK (typeof(OverDue30) IN ('integer', 'real', 'null')),
  OverDue60 DOUBLE DEFAULT 0 CHECK (typeof(OverDue60) IN ('integer', 'real', 'null')),
  OverDue90 DOUBLE DEFAULT 0 CHECK (typeof(OverDue90) IN ('integer', 'real', 'null')),
  OverDue120 DOUBLE DEFAULT 0 CHECK (typeof(OverDue120) IN ('integer', 'real', 'null')),
  OverDueUp DOUBLE DEFAULT 0 CHECK (typeof(OverDueUp) IN ('integer', 'real', 'null'))
);

-- Sales performance: rows of a salesman's name and one kind of measure each.
CREATE TABLE Temp_Grade (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 20),
  OrderNum DOUBLE DEFAULT 0 CHECK (typeof(OrderNum) IN ('integer', 'real', 'null')),
  OrderAmount DOUBLE DEFAULT 0 CHECK (typeof(OrderAmount) IN ('integer', 'real', 'null')),
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) IN ('integer', 'real', 'null')),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) IN ('integer', 'real', 'null')),
  Arrage DOUBLE DEFAULT 0 CHECK (typeof(Arrage) IN ('integer', 'real', 'null')),
  OverDue DOUBLE DEFAULT 0 CHECK (typeof(OverDue) IN ('integer', 'real', 'null')),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) IN ('integer', 'real', 'null')),
  Traffic DOUBLE DEFAULT 0 CHECK (typeof(Traffic) IN ('integer', 'real', 'null')),
  Fee DOUBLE DEFAULT 0 CHECK (typeof(Fee) IN ('integer', 'real', 'null'))
);

-- Year and month analyses.
CREATE TABLE Temp_RepMonth (
  Num DOUBLE DEFAULT 0 CHECK (typeof(Num) IN ('integer', 'real', 'null')),
  Amount DOUBLE DEFAULT 0 CHECK (typeof(Amount) IN ('integer', 'real', 'null')),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) IN ('integer', 'real', 'null')),
  Arrearage DOUBLE DEFAULT 0 CHECK (typeof(Arrearage) IN ('integer', 'real', 'null')),
  OverDue DOUBLE DEFAULT 0 CHECK (typeof(OverDue) IN ('integer', 'real', 'null')),
  OverDueNo DOUBLE DEFAULT 0 CHECK (typeof(OverDueNo) IN ('integer', 'real', 'null')),
  OverDue30 DOUBLE DEFAULT 0 CHECK (typeof(OverDue30) IN ('integer', 'real', 'null')),
  OverDue60 DOUBLE DEFAULT 0 CHECK (typeof(OverDue60) IN ('integer', 'real', 'null')),
  OverDue90 DOUBLE DEFAULT 0 CHECK (typeof(OverDue90) IN ('integer', 'real', 'null')),
  OverDue120 DOUBLE DEFAULT 0 CHECK (typeof(OverDue120) IN ('integer', 'real', 'null')),
  OverDueUp DOUBLE DEFAULT 0 CHECK (typeof(OverDueUp) IN ('integer', 'real', 'null'))
);
CREATE TABLE Temp_RepYear1 (
  cm INTEGER DEFAULT 0 CHECK (cm IS NULL OR (typeof(cm) = 'integer' AND cm BETWEEN -2147483648 AND 2147483647)),
  YearNow DOUBLE DEFAULT 0 CHECK (typeof(YearNow) IN ('integer', 'real', 'null'))
);
CREATE TABLE Temp_RepYear2 (
  cm INTEGER DEFAULT 0 CHECK (cm IS NULL OR (typeof(cm) = 'integer' AND cm BETWEEN -2147483648 AND 2147483647)),
  YearLast DOUBLE DEFAULT 0 CHECK (typeof(YearLast) IN ('integer', 'real', 'null'))
);
CREATE TABLE Temp_RepYear3 (
  cm INTEGER DEFAULT 0 CHECK (cm IS NULL OR (typeof(cm) = 'integer' AND cm BETWEEN -2147483648 AND 2147483647)),
  YearPri DOUBLE DEFAULT 0 CHECK (typeof(YearPri) IN ('integer', 'real', 'null'))
);
CREATE TABLE Temp_RepYear4 (
  cm INTEGER DEFAULT 0 CHECK (cm IS NULL OR (typeof(cm) = 'integer' AND cm BETWEEN -2147483648 AND 2147483647)),
  YearPayment DOUBLE DEFAULT 0 CHECK (typeof(YearPayment) IN ('integer', 'real', 'null'))
);

-- Month sales and collection performance per salesman name and customer title: each measure
-- before the month (Pri), in the month, and in total.
CREATE TABLE Temp_MonthAnayze (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 100),
  InvoicePri DOUBLE DEFAULT 0 CHECK (typeof(InvoicePri) IN ('integer', 'real', 'null')),
  InvoiceMonth DOUBLE DEFAULT 0 CHECK (typeof(InvoiceMonth) IN ('integer', 'real', 'null')),
  InvoiceTotal DOUBLE DEFAULT 0 CHECK (typeof(InvoiceTotal) IN ('integer', 'real', 'null')),
  PaymentPri DOUBLE DEFAULT 0 CHECK (typeof(PaymentPri) IN ('integer', 'real', 'null')),
  PaymentMonth DOUBLE DEFAULT 0 CHECK (typeof(PaymentMonth) IN ('integer', 'real', 'null')),
  PaymentTotal DOUBLE DEFAULT 0 CHECK (typeof(PaymentTotal) IN ('integer', 'real', 'null')),
  ArragePri DOUBLE DEFAULT 0 CHECK (typeof(ArragePri) IN ('integer', 'real', 'null')),
  ArrageMonth DOUBLE DEFAULT 0 CHECK (typeof(ArrageMonth) IN ('integer', 'real', 'null')),
  ArrageTotal DOUBLE DEFAULT 0 CHECK (typeof(ArrageTotal) IN ('integer', 'real', 'null')),
  UninvPri DOUBLE DEFAULT 0 CHECK (typeof(UninvPri) IN ('integer', 'real', 'null')),
  UninvMonth DOUBLE DEFAULT 0 CHECK (typeof(UninvMonth) IN ('integer', 'real', 'null')),
  UninvTotal DOUBLE DEFAULT 0 CHECK (typeof(UninvTotal) IN ('integer', 'real', 'null'))
);

-- Customer account statement: debits and credits in entry order, then in date order with the
-- running balance EE. The second table holds whole numbers only; its id numbers the rows in the
-- order they were copied in, which is the statement's order.
CREATE TABLE Temp_CheckAmount1 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 50),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  JE DOUBLE DEFAULT 0 CHECK (typeof(JE) IN ('integer', 'real', 'null')),
  DE DOUBLE DEFAULT 0 CHECK (typeof(DE) IN ('integer', 'real', 'null'))
);
CREATE TABLE Temp_CheckAmount2 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  CY INTEGER DEFAULT 0 CHECK (CY IS NULL OR (typeof(CY) = 'integer' AND CY BETWEEN -2147483648 AND 2147483647)),
  CM INTEGER DEFAULT 0 CHECK (CM IS NULL OR (typeof(CM) = 'integer' AND CM BETWEEN -2147483648 AND 2147483647)),
  CD INTEGER DEFAULT 0 CHECK (CD IS NULL OR (typeof(CD) = 'integer' AND CD BETWEEN -2147483648 AND 2147483647)),
  JE INTEGER DEFAULT 0 CHECK (JE IS NULL OR (typeof(JE) = 'integer' AND JE BETWEEN -2147483648 AND 2147483647)),
  DE INTEGER DEFAULT 0 CHECK (DE IS NULL OR (typeof(DE) = 'integer' AND DE BETWEEN -2147483648 AND 2147483647)),
  EE INTEGER DEFAULT 0 CHECK (EE IS NULL OR (typeof(EE) = 'integer' AND EE BETWEEN -2147483648 AND 2147483647)),
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 50),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'))
);

-- Product year and month reports: one row per shipment line and measure, summed per product.
-- ProductName is as wide as the shipment line's Name it is copied from.
CREATE TABLE Report_ProductYear (
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 20),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 20),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  ProductName TEXT COLLATE NOCASE CHECK (ProductName IS NULL OR length(ProductName) <= 50),
  Num1 DOUBLE DEFAULT 0 CHECK (typeof(Num1) IN ('integer', 'real', 'null')),
  Num2 DOUBLE DEFAULT 0 CHECK (typeof(Num2) IN ('integer', 'real', 'null')),
  Num3 DOUBLE DEFAULT 0 CHECK (typeof(Num3) IN ('integer', 'real', 'null')),
  Num4 DOUBLE DEFAULT 0 CHECK (typeof(Num4) IN ('integer', 'real', 'null')),
  Num5 DOUBLE DEFAULT 0 CHECK (typeof(Num5) IN ('integer', 'real', 'null')),
  Num6 DOUBLE DEFAULT 0 CHECK (typeof(Num6) IN ('integer', 'real', 'null')),
  Num7 DOUBLE DEFAULT 0 CHECK (typeof(Num7) IN ('integer', 'real', 'null')),
  Num8 DOUBLE DEFAULT 0 CHECK (typeof(Num8) IN ('integer', 'real', 'null')),
  Num9 DOUBLE DEFAULT 0 CHECK (typeof(Num9) IN ('integer', 'real', 'null')),
  Num10 DOUBLE DEFAULT 0 CHECK (typeof(Num10) IN ('integer', 'real', 'null')),
  Num11 DOUBLE DEFAULT 0 CHECK (typeof(Num11) IN ('integer', 'real', 'null')),
  Num12 DOUBLE DEFAULT 0 CHECK (typeof(Num12) IN ('integer', 'real', 'null')),
  NumYear DOUBLE DEFAULT 0 CHECK (typeof(NumYear) IN ('integer', 'real', 'null')),
  AmountYear DOUBLE DEFAULT 0 CHECK (typeof(AmountYear) IN ('integer', 'real', 'null'))
);
CREATE TABLE Report_ProductMonth (
  ProductName TEXT COLLATE NOCASE CHECK (ProductName IS NULL OR length(ProductName) <= 50),
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 20),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 20),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  Num1 DOUBLE DEFAULT 0 CHECK (typeof(Num1) IN ('integer', 'real', 'null')),
  Num2 DOUBLE DEFAULT 0 CHECK (typeof(Num2) IN ('integer', 'real', 'null')),
  Num3 DOUBLE DEFAULT 0 CHECK (typeof(Num3) IN ('integer', 'real', 'null')),
  Num4 DOUBLE DEFAULT 0 CHECK (typeof(Num4) IN ('integer', 'real', 'null')),
  Num5 DOUBLE DEFAULT 0 CHECK (typeof(Num5) IN ('integer', 'real', 'null')),
  Num6 DOUBLE DEFAULT 0 CHECK (typeof(Num6) IN ('integer', 'real', 'null')),
  Amount1 DOUBLE DEFAULT 0 CHECK (typeof(Amount1) IN ('integer', 'real', 'null')),
  Amount2 DOUBLE DEFAULT 0 CHECK (typeof(Amount2) IN ('integer', 'real', 'null')),
  Amount3 DOUBLE DEFAULT 0 CHECK (typeof(Amount3) IN ('integer', 'real', 'null')),
  Amount4 DOUBLE DEFAULT 0 CHECK (typeof(Amount4) IN ('integer', 'real', 'null')),
  Amount5 DOUBLE DEFAULT 0 CHECK (typeof(Amount5) IN ('integer', 'real', 'null')),
  Amount6 DOUBLE DEFAULT 0 CHECK (typeof(Amount6) IN ('integer', 'real', 'null')),
  NumMonth DOUBLE DEFAULT 0 CHECK (typeof(NumMonth) IN ('integer', 'real', 'null')),
  AmountMonth DOUBLE DEFAULT 0 CHECK (typeof(AmountMonth) IN ('integer', 'real', 'null'))
);

-- Two-product comparison per salesman: quantity and amount of each product and their amount
-- total, for the chosen month (PM) and the year to it (PY), and the same a year earlier (NM, NY).
CREATE TABLE Report_Comparat (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  PMOneNum DOUBLE DEFAULT 0 CHECK (typeof(PMOneNum) IN ('integer', 'real', 'null')),
  PMOneAmount DOUBLE DEFAULT 0 CHECK (typeof(PMOneAmount) IN ('integer', 'real', 'null')),
  PMTwoNum DOUBLE DEFAULT 0 CHECK (typeof(PMTwoNum) IN ('integer', 'real', 'null')),
  PMTwoAmount DOUBLE DEFAULT 0 CHECK (typeof(PMTwoAmount) IN ('integer', 'real', 'null')),
  PMTotal DOUBLE DEFAULT 0 CHECK (typeof(PMTotal) IN ('integer', 'real', 'null')),
  NMOneNum DOUBLE DEFAULT 0 CHECK (typeof(NMOneNum) IN ('integer', 'real', 'null')),
  NMOneAmount DOUBLE DEFAULT 0 CHECK (typeof(NMOneAmount) IN ('integer', 'real', 'null')),
  NMTwoNum DOUBLE DEFAULT 0 CHECK (typeof(NMTwoNum) IN ('integer', 'real', 'null')),
  NMTwoAmount DOUBLE DEFAULT 0 CHECK (typeof(NMTwoAmount) IN ('integer', 'real', 'null')),
  NMTotal DOUBLE DEFAULT 0 CHECK (typeof(NMTotal) IN ('integer', 'real', 'null')),
  PYOneNum DOUBLE DEFAULT 0 CHECK (typeof(PYOneNum) IN ('integer', 'real', 'null')),
  PYOneAmount DOUBLE DEFAULT 0 CHECK (typeof(PYOneAmount) IN ('integer', 'real', 'null')),
  PYTwoNum DOUBLE DEFAULT 0 CHECK (typeof(PYTwoNum) IN ('integer', 'real', 'null')),
  PYTwoAmount DOUBLE DEFAULT 0 CHECK (typeof(PYTwoAmount) IN ('integer', 'real', 'null')),
  PYTotal DOUBLE DEFAULT 0 CHECK (typeof(PYTotal) IN ('integer', 'real', 'null')),
  NYOneNum DOUBLE DEFAULT 0 CHECK (typeof(NYOneNum) IN ('integer', 'real', 'null')),
  NYOneAmount DOUBLE DEFAULT 0 CHECK (typeof(NYOneAmount) IN ('integer', 'real', 'null')),
  NYTwoNum DOUBLE DEFAULT 0 CHECK (typeof(NYTwoNum) IN ('integer', 'real', 'null')),
  NYTwoAmount DOUBLE DEFAULT 0 CHECK (typeof(NYTwoAmount) IN ('integer', 'real', 'null')),
  NYTotal DOUBLE DEFAULT 0 CHECK (typeof(NYTotal) IN ('integer', 'real', 'null'))
);

-- Sales and collection comparison per salesman and customer: partial rows, then their sums.
CREATE TABLE Report_MonthCol (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 100),
  PriArr DOUBLE DEFAULT 0 CHECK (typeof(PriArr) IN ('integer', 'real', 'null')),
  OneNum DOUBLE DEFAULT 0 CHECK (typeof(OneNum) IN ('integer', 'real', 'null')),
  OneAmount DOUBLE DEFAULT 0 CHECK (typeof(OneAmount) IN ('integer', 'real', 'null')),
  TwoNum DOUBLE DEFAULT 0 CHECK (typeof(TwoNum) IN ('integer', 'real', 'null')),
  TwoAmount DOUBLE DEFAULT 0 CHECK (typeof(TwoAmount) IN ('integer', 'real', 'null')),
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) IN ('integer', 'real', 'null')),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) IN ('integer', 'real', 'null')),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) IN ('integer', 'real', 'null')),
  NowArr DOUBLE DEFAULT 0 CHECK (typeof(NowArr) IN ('integer', 'real', 'null')),
  TolArr DOUBLE DEFAULT 0 CHECK (typeof(TolArr) IN ('integer', 'real', 'null'))
);
CREATE TABLE Report_MonthColTot (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 100),
  PriArr DOUBLE DEFAULT 0 CHECK (typeof(PriArr) IN ('integer', 'real', 'null')),
  OneNum DOUBLE DEFAULT 0 CHECK (typeof(OneNum) IN ('integer', 'real', 'null')),
  OneAmount DOUBLE DEFAULT 0 CHECK (typeof(OneAmount) IN ('integer', 'real', 'null')),
  TwoNum DOUBLE DEFAULT 0 CHECK (typeof(TwoNum) IN ('integer', 'real', 'null')),
  TwoAmount DOUBLE DEFAULT 0 CHECK (typeof(TwoAmount) IN ('integer', 'real', 'null')),
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) IN ('integer', 'real', 'null')),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) IN ('integer', 'real', 'null')),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) IN ('integer', 'real', 'null')),
  NowArr DOUBLE DEFAULT 0 CHECK (typeof(NowArr) IN ('integer', 'real', 'null')),
  TolArr DOUBLE DEFAULT 0 CHECK (typeof(TolArr) IN ('integer', 'real', 'null'))
);

