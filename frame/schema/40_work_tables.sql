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
  Num DOUBLE DEFAULT 0 CHECK (typeof(Num) = 'real' OR typeof(Num) = 'integer' OR Num IS NULL),
  Price DOUBLE DEFAULT 0 CHECK (typeof(Price) = 'real' OR typeof(Price) = 'integer' OR Price IS NULL),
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
  Num DOUBLE DEFAULT 0 CHECK (typeof(Num) = 'real' OR typeof(Num) = 'integer' OR Num IS NULL),
  Price DOUBLE DEFAULT 0 CHECK (typeof(Price) = 'real' OR typeof(Price) = 'integer' OR Price IS NULL),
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
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) = 'real' OR typeof(SendNum) = 'integer' OR SendNum IS NULL),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) = 'real' OR typeof(SendAmount) = 'integer' OR SendAmount IS NULL),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) = 'real' OR typeof(Payment) = 'integer' OR Payment IS NULL),
  Arrearage DOUBLE DEFAULT 0 CHECK (typeof(Arrearage) = 'real' OR typeof(Arrearage) = 'integer' OR Arrearage IS NULL),
  RushAmount DOUBLE DEFAULT 0 CHECK (typeof(RushAmount) = 'real' OR typeof(RushAmount) = 'integer' OR RushAmount IS NULL),
  OverDueNo DOUBLE DEFAULT 0 CHECK (typeof(OverDueNo) = 'real' OR typeof(OverDueNo) = 'integer' OR OverDueNo IS NULL),
  OverDue DOUBLE DEFAULT 0 CHECK (typeof(OverDue) = 'real' OR typeof(OverDue) = 'integer' OR OverDue IS NULL),
  OverDue30 DOUBLE DEFAULT 0 CHECK (typeof(OverDue30) = 'real' OR typeof(OverDue30) = 'integer' OR OverDue30 IS NULL),
  OverDue60 DOUBLE DEFAULT 0 CHECK (typeof(OverDue60) = 'real' OR typeof(OverDue60) = 'integer' OR OverDue60 IS NULL),
  OverDue90 DOUBLE DEFAULT 0 CHECK (typeof(OverDue90) = 'real' OR typeof(OverDue90) = 'integer' OR OverDue90 IS NULL),
  OverDue120 DOUBLE DEFAULT 0 CHECK (typeof(OverDue120) = 'real' OR typeof(OverDue120) = 'integer' OR OverDue120 IS NULL),
  OverDueUp DOUBLE DEFAULT 0 CHECK (typeof(OverDueUp) = 'real' OR typeof(OverDueUp) = 'integer' OR OverDueUp IS NULL)
);

-- Sales performance: rows of a salesman's name and one kind of measure each.
CREATE TABLE Temp_Grade (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 20),
  OrderNum DOUBLE DEFAULT 0 CHECK (typeof(OrderNum) = 'real' OR typeof(OrderNum) = 'integer' OR OrderNum IS NULL),
  OrderAmount DOUBLE DEFAULT 0 CHECK (typeof(OrderAmount) = 'real' OR typeof(OrderAmount) = 'integer' OR OrderAmount IS NULL),
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) = 'real' OR typeof(SendNum) = 'integer' OR SendNum IS NULL),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) = 'real' OR typeof(SendAmount) = 'integer' OR SendAmount IS NULL),
  Arrage DOUBLE DEFAULT 0 CHECK (typeof(Arrage) = 'real' OR typeof(Arrage) = 'integer' OR Arrage IS NULL),
  OverDue DOUBLE DEFAULT 0 CHECK (typeof(OverDue) = 'real' OR typeof(OverDue) = 'integer' OR OverDue IS NULL),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) = 'real' OR typeof(Payment) = 'integer' OR Payment IS NULL),
  Traffic DOUBLE DEFAULT 0 CHECK (typeof(Traffic) = 'real' OR typeof(Traffic) = 'integer' OR Traffic IS NULL),
  Fee DOUBLE DEFAULT 0 CHECK (typeof(Fee) = 'real' OR typeof(Fee) = 'integer' OR Fee IS NULL)
);

-- Year and month analyses.
CREATE TABLE Temp_RepMonth (
  Num DOUBLE DEFAULT 0 CHECK (typeof(Num) = 'real' OR typeof(Num) = 'integer' OR Num IS NULL),
  Amount DOUBLE DEFAULT 0 CHECK (typeof(Amount) = 'real' OR typeof(Amount) = 'integer' OR Amount IS NULL),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) = 'real' OR typeof(Payment) = 'integer' OR Payment IS NULL),
  Arrearage DOUBLE DEFAULT 0 CHECK (typeof(Arrearage) = 'real' OR typeof(Arrearage) = 'integer' OR Arrearage IS NULL),
  OverDue DOUBLE DEFAULT 0 CHECK (typeof(OverDue) = 'real' OR typeof(OverDue) = 'integer' OR OverDue IS NULL),
  OverDueNo DOUBLE DEFAULT 0 CHECK (typeof(OverDueNo) = 'real' OR typeof(OverDueNo) = 'integer' OR OverDueNo IS NULL),
  OverDue30 DOUBLE DEFAULT 0 CHECK (typeof(OverDue30) = 'real' OR typeof(OverDue30) = 'integer' OR OverDue30 IS NULL),
  OverDue60 DOUBLE DEFAULT 0 CHECK (typeof(OverDue60) = 'real' OR typeof(OverDue60) = 'integer' OR OverDue60 IS NULL),
  OverDue90 DOUBLE DEFAULT 0 CHECK (typeof(OverDue90) = 'real' OR typeof(OverDue90) = 'integer' OR OverDue90 IS NULL),
  OverDue120 DOUBLE DEFAULT 0 CHECK (typeof(OverDue120) = 'real' OR typeof(OverDue120) = 'integer' OR OverDue120 IS NULL),
  OverDueUp DOUBLE DEFAULT 0 CHECK (typeof(OverDueUp) = 'real' OR typeof(OverDueUp) = 'integer' OR OverDueUp IS NULL)
);
CREATE TABLE Temp_RepYear1 (
  cm INTEGER DEFAULT 0 CHECK (cm IS NULL OR (typeof(cm) = 'integer' AND cm BETWEEN -2147483648 AND 2147483647)),
  YearNow DOUBLE DEFAULT 0 CHECK (typeof(YearNow) = 'real' OR typeof(YearNow) = 'integer' OR YearNow IS NULL)
);
CREATE TABLE Temp_RepYear2 (
  cm INTEGER DEFAULT 0 CHECK (cm IS NULL OR (typeof(cm) = 'integer' AND cm BETWEEN -2147483648 AND 2147483647)),
  YearLast DOUBLE DEFAULT 0 CHECK (typeof(YearLast) = 'real' OR typeof(YearLast) = 'integer' OR YearLast IS NULL)
);
CREATE TABLE Temp_RepYear3 (
  cm INTEGER DEFAULT 0 CHECK (cm IS NULL OR (typeof(cm) = 'integer' AND cm BETWEEN -2147483648 AND 2147483647)),
  YearPri DOUBLE DEFAULT 0 CHECK (typeof(YearPri) = 'real' OR typeof(YearPri) = 'integer' OR YearPri IS NULL)
);
CREATE TABLE Temp_RepYear4 (
  cm INTEGER DEFAULT 0 CHECK (cm IS NULL OR (typeof(cm) = 'integer' AND cm BETWEEN -2147483648 AND 2147483647)),
  YearPayment DOUBLE DEFAULT 0 CHECK (typeof(YearPayment) = 'real' OR typeof(YearPayment) = 'integer' OR YearPayment IS NULL)
);

-- Month sales and collection performance per salesman name and customer title: each measure
-- before the month (Pri), in the month, and in total.
CREATE TABLE Temp_MonthAnayze (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 100),
  InvoicePri DOUBLE DEFAULT 0 CHECK (typeof(InvoicePri) = 'real' OR typeof(InvoicePri) = 'integer' OR InvoicePri IS NULL),
  InvoiceMonth DOUBLE DEFAULT 0 CHECK (typeof(InvoiceMonth) = 'real' OR typeof(InvoiceMonth) = 'integer' OR InvoiceMonth IS NULL),
  InvoiceTotal DOUBLE DEFAULT 0 CHECK (typeof(InvoiceTotal) = 'real' OR typeof(InvoiceTotal) = 'integer' OR InvoiceTotal IS NULL),
  PaymentPri DOUBLE DEFAULT 0 CHECK (typeof(PaymentPri) = 'real' OR typeof(PaymentPri) = 'integer' OR PaymentPri IS NULL),
  PaymentMonth DOUBLE DEFAULT 0 CHECK (typeof(PaymentMonth) = 'real' OR typeof(PaymentMonth) = 'integer' OR PaymentMonth IS NULL),
  PaymentTotal DOUBLE DEFAULT 0 CHECK (typeof(PaymentTotal) = 'real' OR typeof(PaymentTotal) = 'integer' OR PaymentTotal IS NULL),
  ArragePri DOUBLE DEFAULT 0 CHECK (typeof(ArragePri) = 'real' OR typeof(ArragePri) = 'integer' OR ArragePri IS NULL),
  ArrageMonth DOUBLE DEFAULT 0 CHECK (typeof(ArrageMonth) = 'real' OR typeof(ArrageMonth) = 'integer' OR ArrageMonth IS NULL),
  ArrageTotal DOUBLE DEFAULT 0 CHECK (typeof(ArrageTotal) = 'real' OR typeof(ArrageTotal) = 'integer' OR ArrageTotal IS NULL),
  UninvPri DOUBLE DEFAULT 0 CHECK (typeof(UninvPri) = 'real' OR typeof(UninvPri) = 'integer' OR UninvPri IS NULL),
  UninvMonth DOUBLE DEFAULT 0 CHECK (typeof(UninvMonth) = 'real' OR typeof(UninvMonth) = 'integer' OR UninvMonth IS NULL),
  UninvTotal DOUBLE DEFAULT 0 CHECK (typeof(UninvTotal) = 'real' OR typeof(UninvTotal) = 'integer' OR UninvTotal IS NULL)
);

-- Customer account statement: debits and credits in entry order, then in date order with the
-- running balance EE. The second table holds whole numbers only; its id numbers the rows in the
-- order they were copied in, which is the statement's order.
CREATE TABLE Temp_CheckAmount1 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 50),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  JE DOUBLE DEFAULT 0 CHECK (typeof(JE) = 'real' OR typeof(JE) = 'integer' OR JE IS NULL),
  DE DOUBLE DEFAULT 0 CHECK (typeof(DE) = 'real' OR typeof(DE) = 'integer' OR DE IS NULL)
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

-- Product year and month reports: the year's table holds one row per product name with its sums;
-- the month's one row per shipment line and measure, summed per product. ProductName is as wide
-- as the shipment line's Name it is copied from.
CREATE TABLE Report_ProductYear (
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 20),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 20),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  ProductName TEXT COLLATE NOCASE CHECK (ProductName IS NULL OR length(ProductName) <= 50),
  Num1 DOUBLE DEFAULT 0 CHECK (typeof(Num1) = 'real' OR typeof(Num1) = 'integer' OR Num1 IS NULL),
  Num2 DOUBLE DEFAULT 0 CHECK (typeof(Num2) = 'real' OR typeof(Num2) = 'integer' OR Num2 IS NULL),
  Num3 DOUBLE DEFAULT 0 CHECK (typeof(Num3) = 'real' OR typeof(Num3) = 'integer' OR Num3 IS NULL),
  Num4 DOUBLE DEFAULT 0 CHECK (typeof(Num4) = 'real' OR typeof(Num4) = 'integer' OR Num4 IS NULL),
  Num5 DOUBLE DEFAULT 0 CHECK (typeof(Num5) = 'real' OR typeof(Num5) = 'integer' OR Num5 IS NULL),
  Num6 DOUBLE DEFAULT 0 CHECK (typeof(Num6) = 'real' OR typeof(Num6) = 'integer' OR Num6 IS NULL),
  Num7 DOUBLE DEFAULT 0 CHECK (typeof(Num7) = 'real' OR typeof(Num7) = 'integer' OR Num7 IS NULL),
  Num8 DOUBLE DEFAULT 0 CHECK (typeof(Num8) = 'real' OR typeof(Num8) = 'integer' OR Num8 IS NULL),
  Num9 DOUBLE DEFAULT 0 CHECK (typeof(Num9) = 'real' OR typeof(Num9) = 'integer' OR Num9 IS NULL),
  Num10 DOUBLE DEFAULT 0 CHECK (typeof(Num10) = 'real' OR typeof(Num10) = 'integer' OR Num10 IS NULL),
  Num11 DOUBLE DEFAULT 0 CHECK (typeof(Num11) = 'real' OR typeof(Num11) = 'integer' OR Num11 IS NULL),
  Num12 DOUBLE DEFAULT 0 CHECK (typeof(Num12) = 'real' OR typeof(Num12) = 'integer' OR Num12 IS NULL),
  NumYear DOUBLE DEFAULT 0 CHECK (typeof(NumYear) = 'real' OR typeof(NumYear) = 'integer' OR NumYear IS NULL),
  AmountYear DOUBLE DEFAULT 0 CHECK (typeof(AmountYear) = 'real' OR typeof(AmountYear) = 'integer' OR AmountYear IS NULL)
);
CREATE TABLE Report_ProductMonth (
  ProductName TEXT COLLATE NOCASE CHECK (ProductName IS NULL OR length(ProductName) <= 50),
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 20),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 20),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  Num1 DOUBLE DEFAULT 0 CHECK (typeof(Num1) = 'real' OR typeof(Num1) = 'integer' OR Num1 IS NULL),
  Num2 DOUBLE DEFAULT 0 CHECK (typeof(Num2) = 'real' OR typeof(Num2) = 'integer' OR Num2 IS NULL),
  Num3 DOUBLE DEFAULT 0 CHECK (typeof(Num3) = 'real' OR typeof(Num3) = 'integer' OR Num3 IS NULL),
  Num4 DOUBLE DEFAULT 0 CHECK (typeof(Num4) = 'real' OR typeof(Num4) = 'integer' OR Num4 IS NULL),
  Num5 DOUBLE DEFAULT 0 CHECK (typeof(Num5) = 'real' OR typeof(Num5) = 'integer' OR Num5 IS NULL),
  Num6 DOUBLE DEFAULT 0 CHECK (typeof(Num6) = 'real' OR typeof(Num6) = 'integer' OR Num6 IS NULL),
  Amount1 DOUBLE DEFAULT 0 CHECK (typeof(Amount1) = 'real' OR typeof(Amount1) = 'integer' OR Amount1 IS NULL),
  Amount2 DOUBLE DEFAULT 0 CHECK (typeof(Amount2) = 'real' OR typeof(Amount2) = 'integer' OR Amount2 IS NULL),
  Amount3 DOUBLE DEFAULT 0 CHECK (typeof(Amount3) = 'real' OR typeof(Amount3) = 'integer' OR Amount3 IS NULL),
  Amount4 DOUBLE DEFAULT 0 CHECK (typeof(Amount4) = 'real' OR typeof(Amount4) = 'integer' OR Amount4 IS NULL),
  Amount5 DOUBLE DEFAULT 0 CHECK (typeof(Amount5) = 'real' OR typeof(Amount5) = 'integer' OR Amount5 IS NULL),
  Amount6 DOUBLE DEFAULT 0 CHECK (typeof(Amount6) = 'real' OR typeof(Amount6) = 'integer' OR Amount6 IS NULL),
  NumMonth DOUBLE DEFAULT 0 CHECK (typeof(NumMonth) = 'real' OR typeof(NumMonth) = 'integer' OR NumMonth IS NULL),
  AmountMonth DOUBLE DEFAULT 0 CHECK (typeof(AmountMonth) = 'real' OR typeof(AmountMonth) = 'integer' OR AmountMonth IS NULL)
);

-- Two-product comparison per salesman: quantity and amount of each product and their amount
-- total, for the chosen month (PM) and the year to it (PY), and the same a year earlier (NM, NY).
CREATE TABLE Report_Comparat (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  PMOneNum DOUBLE DEFAULT 0 CHECK (typeof(PMOneNum) = 'real' OR typeof(PMOneNum) = 'integer' OR PMOneNum IS NULL),
  PMOneAmount DOUBLE DEFAULT 0 CHECK (typeof(PMOneAmount) = 'real' OR typeof(PMOneAmount) = 'integer' OR PMOneAmount IS NULL),
  PMTwoNum DOUBLE DEFAULT 0 CHECK (typeof(PMTwoNum) = 'real' OR typeof(PMTwoNum) = 'integer' OR PMTwoNum IS NULL),
  PMTwoAmount DOUBLE DEFAULT 0 CHECK (typeof(PMTwoAmount) = 'real' OR typeof(PMTwoAmount) = 'integer' OR PMTwoAmount IS NULL),
  PMTotal DOUBLE DEFAULT 0 CHECK (typeof(PMTotal) = 'real' OR typeof(PMTotal) = 'integer' OR PMTotal IS NULL),
  NMOneNum DOUBLE DEFAULT 0 CHECK (typeof(NMOneNum) = 'real' OR typeof(NMOneNum) = 'integer' OR NMOneNum IS NULL),
  NMOneAmount DOUBLE DEFAULT 0 CHECK (typeof(NMOneAmount) = 'real' OR typeof(NMOneAmount) = 'integer' OR NMOneAmount IS NULL),
  NMTwoNum DOUBLE DEFAULT 0 CHECK (typeof(NMTwoNum) = 'real' OR typeof(NMTwoNum) = 'integer' OR NMTwoNum IS NULL),
  NMTwoAmount DOUBLE DEFAULT 0 CHECK (typeof(NMTwoAmount) = 'real' OR typeof(NMTwoAmount) = 'integer' OR NMTwoAmount IS NULL),
  NMTotal DOUBLE DEFAULT 0 CHECK (typeof(NMTotal) = 'real' OR typeof(NMTotal) = 'integer' OR NMTotal IS NULL),
  PYOneNum DOUBLE DEFAULT 0 CHECK (typeof(PYOneNum) = 'real' OR typeof(PYOneNum) = 'integer' OR PYOneNum IS NULL),
  PYOneAmount DOUBLE DEFAULT 0 CHECK (typeof(PYOneAmount) = 'real' OR typeof(PYOneAmount) = 'integer' OR PYOneAmount IS NULL),
  PYTwoNum DOUBLE DEFAULT 0 CHECK (typeof(PYTwoNum) = 'real' OR typeof(PYTwoNum) = 'integer' OR PYTwoNum IS NULL),
  PYTwoAmount DOUBLE DEFAULT 0 CHECK (typeof(PYTwoAmount) = 'real' OR typeof(PYTwoAmount) = 'integer' OR PYTwoAmount IS NULL),
  PYTotal DOUBLE DEFAULT 0 CHECK (typeof(PYTotal) = 'real' OR typeof(PYTotal) = 'integer' OR PYTotal IS NULL),
  NYOneNum DOUBLE DEFAULT 0 CHECK (typeof(NYOneNum) = 'real' OR typeof(NYOneNum) = 'integer' OR NYOneNum IS NULL),
  NYOneAmount DOUBLE DEFAULT 0 CHECK (typeof(NYOneAmount) = 'real' OR typeof(NYOneAmount) = 'integer' OR NYOneAmount IS NULL),
  NYTwoNum DOUBLE DEFAULT 0 CHECK (typeof(NYTwoNum) = 'real' OR typeof(NYTwoNum) = 'integer' OR NYTwoNum IS NULL),
  NYTwoAmount DOUBLE DEFAULT 0 CHECK (typeof(NYTwoAmount) = 'real' OR typeof(NYTwoAmount) = 'integer' OR NYTwoAmount IS NULL),
  NYTotal DOUBLE DEFAULT 0 CHECK (typeof(NYTotal) = 'real' OR typeof(NYTotal) = 'integer' OR NYTotal IS NULL)
);

-- Sales and collection comparison per salesman and customer: partial rows, then their sums.
CREATE TABLE Report_MonthCol (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 100),
  PriArr DOUBLE DEFAULT 0 CHECK (typeof(PriArr) = 'real' OR typeof(PriArr) = 'integer' OR PriArr IS NULL),
  OneNum DOUBLE DEFAULT 0 CHECK (typeof(OneNum) = 'real' OR typeof(OneNum) = 'integer' OR OneNum IS NULL),
  OneAmount DOUBLE DEFAULT 0 CHECK (typeof(OneAmount) = 'real' OR typeof(OneAmount) = 'integer' OR OneAmount IS NULL),
  TwoNum DOUBLE DEFAULT 0 CHECK (typeof(TwoNum) = 'real' OR typeof(TwoNum) = 'integer' OR TwoNum IS NULL),
  TwoAmount DOUBLE DEFAULT 0 CHECK (typeof(TwoAmount) = 'real' OR typeof(TwoAmount) = 'integer' OR TwoAmount IS NULL),
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) = 'real' OR typeof(SendNum) = 'integer' OR SendNum IS NULL),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) = 'real' OR typeof(SendAmount) = 'integer' OR SendAmount IS NULL),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) = 'real' OR typeof(Payment) = 'integer' OR Payment IS NULL),
  NowArr DOUBLE DEFAULT 0 CHECK (typeof(NowArr) = 'real' OR typeof(NowArr) = 'integer' OR NowArr IS NULL),
  TolArr DOUBLE DEFAULT 0 CHECK (typeof(TolArr) = 'real' OR typeof(TolArr) = 'integer' OR TolArr IS NULL)
);
CREATE TABLE Report_MonthColTot (
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 100),
  PriArr DOUBLE DEFAULT 0 CHECK (typeof(PriArr) = 'real' OR typeof(PriArr) = 'integer' OR PriArr IS NULL),
  OneNum DOUBLE DEFAULT 0 CHECK (typeof(OneNum) = 'real' OR typeof(OneNum) = 'integer' OR OneNum IS NULL),
  OneAmount DOUBLE DEFAULT 0 CHECK (typeof(OneAmount) = 'real' OR typeof(OneAmount) = 'integer' OR OneAmount IS NULL),
  TwoNum DOUBLE DEFAULT 0 CHECK (typeof(TwoNum) = 'real' OR typeof(TwoNum) = 'integer' OR TwoNum IS NULL),
  TwoAmount DOUBLE DEFAULT 0 CHECK (typeof(TwoAmount) = 'real' OR typeof(TwoAmount) = 'integer' OR TwoAmount IS NULL),
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) = 'real' OR typeof(SendNum) = 'integer' OR SendNum IS NULL),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) = 'real' OR typeof(SendAmount) = 'integer' OR SendAmount IS NULL),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) = 'real' OR typeof(Payment) = 'integer' OR Payment IS NULL),
  NowArr DOUBLE DEFAULT 0 CHECK (typeof(NowArr) = 'real' OR typeof(NowArr) = 'integer' OR NowArr IS NULL),
  TolArr DOUBLE DEFAULT 0 CHECK (typeof(TolArr) = 'real' OR typeof(TolArr) = 'integer' OR TolArr IS NULL)
);

