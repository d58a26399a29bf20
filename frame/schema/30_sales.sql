-- The tables of the sale road: contracts with their lines, payment terms, delivery plans and
-- production notices; shipments with their lines and lent tools; invoices; receipts; the
-- receivables ledger with its settlements, instalments, ageing and month snapshots; transport
-- costs and sales expenses. The quantities that tie them together (HaveSend, InvoiceNum, Payment
-- and Arrearage of the ledger) are kept by the statements that write them, not by the database.
--
-- Product texts (Name, Model, Spec) are 50 wide wherever they are copied from a contract line or
-- from the product tree, which are 50 wide, so that shipping, invoicing, planning or a report
-- never fails on a long product name.
--
-- A ledger row's ConsigID is a shipment number or the opening-balance key 'Init' + CustomerID,
-- so every column that can hold that key is four characters wider than CustomerID.

-- Contracts.
CREATE TABLE sale_Contract (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ContractID TEXT COLLATE NOCASE CHECK (ContractID IS NULL OR length(ContractID) <= 20),
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 100),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Bail DOUBLE DEFAULT 0 CHECK (typeof(Bail) = 'real' OR typeof(Bail) = 'integer' OR Bail IS NULL),
  GroupID TEXT COLLATE NOCASE CHECK (GroupID IS NULL OR length(GroupID) <= 20),
  PriceID TEXT COLLATE NOCASE CHECK (PriceID IS NULL OR length(PriceID) <= 20),
  Discount DOUBLE DEFAULT 0 CHECK (typeof(Discount) = 'real' OR typeof(Discount) = 'integer' OR Discount IS NULL),
  AssureAmount DOUBLE DEFAULT 0 CHECK (typeof(AssureAmount) = 'real' OR typeof(AssureAmount) = 'integer' OR AssureAmount IS NULL),
  AssureLimit DATE CHECK (AssureLimit IS NULL OR (typeof(AssureLimit) = 'text' AND AssureLimit GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Content TEXT COLLATE NOCASE,
  Remark TEXT COLLATE NOCASE,
  Consignment TEXT COLLATE NOCASE,
  ManuSendDate DATE CHECK (ManuSendDate IS NULL OR (typeof(ManuSendDate) = 'text' AND ManuSendDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  ManuRemark TEXT COLLATE NOCASE,
  PayExpress INTEGER DEFAULT 0 CHECK (PayExpress IS NULL OR (typeof(PayExpress) = 'integer' AND PayExpress BETWEEN -2147483648 AND 2147483647)),
  AutoCreate INTEGER DEFAULT 0 CHECK (AutoCreate IS NULL OR (typeof(AutoCreate) = 'integer' AND AutoCreate BETWEEN -2147483648 AND 2147483647))
);
CREATE INDEX sale_Contract_ContractID ON sale_Contract (ContractID);
CREATE INDEX sale_Contract_CustomerID ON sale_Contract (CustomerID);
CREATE INDEX sale_Contract_SalesID ON sale_Contract (SalesID);
CREATE INDEX sale_Contract_RecordDate ON sale_Contract (RecordDate);
CREATE INDEX sale_Contract_Title ON sale_Contract (Title);
CREATE INDEX sale_Contract_CustomerContract ON sale_Contract (CustomerID, ContractID, RecordDate);
-- Holds what a period's order total reads of each contract, in date order.
CREATE INDEX sale_Contract_DateCustomer ON sale_Contract (RecordDate, CustomerID, ContractID);
-- Holds each contract's customer and date in contract order, for the lists that total the lines
-- per contract number and then look up whose contract it is.
CREATE INDEX sale_Contract_ContractCustomer ON sale_Contract (ContractID, CustomerID, RecordDate);
-- The numbers typed by hand that hold a run of eight digits other than as a daily number: the
-- day's next number reads them, and the day's own range, instead of the whole table.
CREATE INDEX sale_Contract_TypedDated ON sale_Contract (ContractID) WHERE ContractID GLOB '*[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]*' AND ContractID NOT GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9]';

-- Order lines. UniqueOrderID is the running line number that shipment lines and delivery plans
-- refer to; HaveSend is the quantity shipped so far.
CREATE TABLE sale_ContractList (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ContractID TEXT COLLATE NOCASE CHECK (ContractID IS NULL OR length(ContractID) <= 20),
  UniqueOrderID INTEGER DEFAULT 0 CHECK (UniqueOrderID IS NULL OR (typeof(UniqueOrderID) = 'integer' AND UniqueOrderID BETWEEN -2147483648 AND 2147483647)),
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 3),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 5),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 7),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Model TEXT COLLATE NOCASE CHECK (Model IS NULL OR length(Model) <= 50),
  Spec TEXT COLLATE NOCASE CHECK (Spec IS NULL OR length(Spec) <= 50),
  Num DOUBLE DEFAULT 0 CHECK (typeof(Num) = 'real' OR typeof(Num) = 'integer' OR Num IS NULL),
  Price DOUBLE DEFAULT 0 CHECK (typeof(Price) = 'real' OR typeof(Price) = 'integer' OR Price IS NULL),
  HaveSend DOUBLE DEFAULT 0 CHECK (typeof(HaveSend) = 'real' OR typeof(HaveSend) = 'integer' OR HaveSend IS NULL),
  Remark TEXT COLLATE NOCASE
);
CREATE INDEX sale_ContractList_ContractID ON sale_ContractList (ContractID);
CREATE INDEX sale_ContractList_UniqueOrderID ON sale_ContractList (UniqueOrderID);
CREATE INDEX sale_ContractList_ContractAmount ON sale_ContractList (ContractID, Num, Price);
-- The lines of a contract in entry order with what the remainder pages show, and the lines by
-- product with their quantities: read from the indexes alone, in the order the pages want.
CREATE INDEX sale_ContractList_ContractLines ON sale_ContractList (ContractID, UniqueID, Name, Model, Spec, Num, HaveSend, Price);
CREATE INDEX sale_ContractList_Product ON sale_ContractList (Name, Model, ContractID, Num, HaveSend);

-- The contract's own payment terms (instalments).
CREATE TABLE sale_ContractPay_1 (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ContractID TEXT COLLATE NOCASE CHECK (ContractID IS NULL OR length(ContractID) <= 20),
  PayScale SMALLINT DEFAULT 0 CHECK (PayScale IS NULL OR (typeof(PayScale) = 'integer' AND PayScale BETWEEN -32768 AND 32767)),
  Payday SMALLINT DEFAULT 0 CHECK (Payday IS NULL OR (typeof(Payday) = 'integer' AND Payday BETWEEN -32768 AND 32767))
);
CREATE INDEX sale_ContractPay_1_ContractID ON sale_ContractPay_1 (ContractID);

-- Delivery plan and production notices of a contract.
CREATE TABLE sale_PlanList (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ContractID TEXT COLLATE NOCASE CHECK (ContractID IS NULL OR length(ContractID) <= 20),
  UniqueOrderID INTEGER DEFAULT 0 CHECK (UniqueOrderID IS NULL OR (typeof(UniqueOrderID) = 'integer' AND UniqueOrderID BETWEEN -2147483648 AND 2147483647)),
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 20),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 20),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 20),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Model TEXT COLLATE NOCASE CHECK (Model IS NULL OR length(Model) <= 50),
  Spec TEXT COLLATE NOCASE CHECK (Spec IS NULL OR length(Spec) <= 50),
  PlanSendNum DOUBLE DEFAULT 0 CHECK (typeof(PlanSendNum) = 'real' OR typeof(PlanSendNum) = 'integer' OR PlanSendNum IS NULL),
  PlanSendDate DATE CHECK (PlanSendDate IS NULL OR (typeof(PlanSendDate) = 'text' AND PlanSendDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  Remark TEXT COLLATE NOCASE CHECK (Remark IS NULL OR length(Remark) <= 200)
);
CREATE INDEX sale_PlanList_ContractID ON sale_PlanList (ContractID);

CREATE TABLE sale_Manufacture (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ContractID TEXT COLLATE NOCASE CHECK (ContractID IS NULL OR length(ContractID) <= 20),
  MakeDate DATE CHECK (MakeDate IS NULL OR (typeof(MakeDate) = 'text' AND MakeDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Model TEXT COLLATE NOCASE CHECK (Model IS NULL OR length(Model) <= 50),
  Spec TEXT COLLATE NOCASE CHECK (Spec IS NULL OR length(Spec) <= 50),
  Num DOUBLE DEFAULT 0 CHECK (typeof(Num) = 'real' OR typeof(Num) = 'integer' OR Num IS NULL),
  Remark TEXT COLLATE NOCASE CHECK (Remark IS NULL OR length(Remark) <= 200)
);
CREATE INDEX sale_Manufacture_ContractID ON sale_Manufacture (ContractID);

-- Shipments. UniqueConsigID is the running line number that invoice lines refer to; InvoiceNum
-- is the quantity invoiced so far.
-- The header's Addr, Tel and Rel are as wide as the customer's, from which the shipping windows
-- copy them, so that a long customer address never stops a shipment from being saved.
CREATE TABLE sale_Consignment (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 20),
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Days INTEGER DEFAULT 0 CHECK (Days IS NULL OR (typeof(Days) = 'integer' AND Days BETWEEN -2147483648 AND 2147483647)),
  Target TEXT COLLATE NOCASE CHECK (Target IS NULL OR length(Target) <= 40),
  Addr TEXT COLLATE NOCASE CHECK (Addr IS NULL OR length(Addr) <= 200),
  Tel TEXT COLLATE NOCASE CHECK (Tel IS NULL OR length(Tel) <= 40),
  Rel TEXT COLLATE NOCASE CHECK (Rel IS NULL OR length(Rel) <= 40),
  Remark TEXT COLLATE NOCASE CHECK (Remark IS NULL OR length(Remark) <= 255)
);
CREATE INDEX sale_Consignment_ConsigID ON sale_Consignment (ConsigID);
CREATE INDEX sale_Consignment_CustomerID ON sale_Consignment (CustomerID);
CREATE INDEX sale_Consignment_RecordDate ON sale_Consignment (RecordDate);
-- The numbers typed by hand that hold a run of eight digits other than as a daily number: the
-- day's next number reads them, and the day's own range, instead of the whole table.
CREATE INDEX sale_Consignment_TypedDated ON sale_Consignment (ConsigID) WHERE ConsigID GLOB '*[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]*' AND ConsigID NOT GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9]';

CREATE TABLE sale_ConsignmentList (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 20),
  UniqueConsigID INTEGER DEFAULT 0 CHECK (UniqueConsigID IS NULL OR (typeof(UniqueConsigID) = 'integer' AND UniqueConsigID BETWEEN -2147483648 AND 2147483647)),
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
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
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Days INTEGER DEFAULT 0 CHECK (Days IS NULL OR (typeof(Days) = 'integer' AND Days BETWEEN -2147483648 AND 2147483647)),
  InvoiceNum DOUBLE DEFAULT 0 CHECK (typeof(InvoiceNum) = 'real' OR typeof(InvoiceNum) = 'integer' OR InvoiceNum IS NULL)
);
CREATE INDEX sale_ConsignmentList_ConsigID ON sale_ConsignmentList (ConsigID);
CREATE INDEX sale_ConsignmentList_UniqueConsigID ON sale_ConsignmentList (UniqueConsigID);
CREATE INDEX sale_ConsignmentList_UniqueOrderID ON sale_ConsignmentList (UniqueOrderID);
CREATE INDEX sale_ConsignmentList_ContractID ON sale_ConsignmentList (ContractID);
CREATE INDEX sale_ConsignmentList_CustomerID ON sale_ConsignmentList (CustomerID);
CREATE INDEX sale_ConsignmentList_SalesID ON sale_ConsignmentList (SalesID);
CREATE INDEX sale_ConsignmentList_RecordDate ON sale_ConsignmentList (RecordDate);
-- Covers the sales of each customer group and area without reading the lines themselves.
CREATE INDEX sale_ConsignmentList_CustomerAmount ON sale_ConsignmentList (CustomerID, Num, Price);
CREATE INDEX sale_ConsignmentList_CustomerDate ON sale_ConsignmentList (CustomerID, RecordDate);
-- Holds what a period's shipment total reads of each line, in date order.
CREATE INDEX sale_ConsignmentList_DateAmount ON sale_ConsignmentList (RecordDate, CustomerID, Num, Price);

CREATE TABLE sale_ConsignmentTools (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 20),
  ToolName TEXT COLLATE NOCASE CHECK (ToolName IS NULL OR length(ToolName) <= 20),
  Model TEXT COLLATE NOCASE CHECK (Model IS NULL OR length(Model) <= 20),
  Spec TEXT COLLATE NOCASE CHECK (Spec IS NULL OR length(Spec) <= 20),
  Num DOUBLE DEFAULT 0 CHECK (typeof(Num) = 'real' OR typeof(Num) = 'integer' OR Num IS NULL),
  Price DOUBLE DEFAULT 0 CHECK (typeof(Price) = 'real' OR typeof(Price) = 'integer' OR Price IS NULL)
);
CREATE INDEX sale_ConsignmentTools_ConsigID ON sale_ConsignmentTools (ConsigID);

-- Invoices. An attachment line (freight, packing and the like) carries 0 or '0' in its
-- shipment, customer and product keys.
CREATE TABLE sale_Invoice (
  InvoiceID TEXT COLLATE NOCASE CHECK (InvoiceID IS NULL OR length(InvoiceID) <= 20),
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'))
);
CREATE INDEX sale_Invoice_InvoiceID ON sale_Invoice (InvoiceID);
CREATE INDEX sale_Invoice_CustomerID ON sale_Invoice (CustomerID);
CREATE INDEX sale_Invoice_RecordDate ON sale_Invoice (RecordDate);

CREATE TABLE sale_InvoiceList (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  InvoiceID TEXT COLLATE NOCASE CHECK (InvoiceID IS NULL OR length(InvoiceID) <= 20),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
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
  Price DOUBLE DEFAULT 0 CHECK (typeof(Price) = 'real' OR typeof(Price) = 'integer' OR Price IS NULL)
);
CREATE INDEX sale_InvoiceList_InvoiceID ON sale_InvoiceList (InvoiceID);
CREATE INDEX sale_InvoiceList_UniqueConsigID ON sale_InvoiceList (UniqueConsigID);
CREATE INDEX sale_InvoiceList_ConsigID ON sale_InvoiceList (ConsigID);
CREATE INDEX sale_InvoiceList_CustomerID ON sale_InvoiceList (CustomerID);
CREATE INDEX sale_InvoiceList_RecordDate ON sale_InvoiceList (RecordDate);
CREATE INDEX sale_InvoiceList_ContractID ON sale_InvoiceList (ContractID);
CREATE INDEX sale_InvoiceList_CustomerAmount ON sale_InvoiceList (CustomerID, RecordDate, Num, Price);

-- Receipts. UniqueCollection is the running receipt number that settlements refer to.
CREATE TABLE sale_Payment (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  UniqueCollection INTEGER DEFAULT 0 CHECK (UniqueCollection IS NULL OR (typeof(UniqueCollection) = 'integer' AND UniqueCollection BETWEEN -2147483648 AND 2147483647)),
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Amount DOUBLE DEFAULT 0 CHECK (typeof(Amount) = 'real' OR typeof(Amount) = 'integer' OR Amount IS NULL),
  Kind SMALLINT DEFAULT 0 CHECK (Kind IS NULL OR (typeof(Kind) = 'integer' AND Kind BETWEEN -32768 AND 32767)),
  TrafficFee DOUBLE DEFAULT 0 CHECK (typeof(TrafficFee) = 'real' OR typeof(TrafficFee) = 'integer' OR TrafficFee IS NULL),
  Backup TEXT COLLATE NOCASE CHECK (Backup IS NULL OR length(Backup) <= 100)
);
CREATE INDEX sale_Payment_UniqueCollection ON sale_Payment (UniqueCollection);
CREATE INDEX sale_Payment_SalesID ON sale_Payment (SalesID);
CREATE INDEX sale_Payment_CustomerID ON sale_Payment (CustomerID);
CREATE INDEX sale_Payment_RecordDate ON sale_Payment (RecordDate);
CREATE INDEX sale_Payment_Kind ON sale_Payment (Kind);
CREATE INDEX sale_Payment_CustomerDate ON sale_Payment (CustomerID, RecordDate);

-- The receivables ledger: one row per shipment and at most one opening-balance row per customer.
-- Receipts settle rows in UniqueID order. The ageing columns are those of the last receivables
-- computation.
CREATE TABLE sale_ReckonCenter (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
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
CREATE INDEX sale_ReckonCenter_SalesID ON sale_ReckonCenter (SalesID);
CREATE INDEX sale_ReckonCenter_CustomerID ON sale_ReckonCenter (CustomerID);
CREATE INDEX sale_ReckonCenter_ConsigID ON sale_ReckonCenter (ConsigID);
CREATE INDEX sale_ReckonCenter_SendDate ON sale_ReckonCenter (SendDate);
-- Covers each salesman's arrears in the customer centre.
CREATE INDEX sale_ReckonCenter_SalesArrearage ON sale_ReckonCenter (SalesID, Arrearage);
-- What is still owed, by customer and shipment, and every row's sums by customer and salesman:
-- the receivables pages read these indexes alone, in order.
CREATE INDEX sale_ReckonCenter_OpenByCustomer ON sale_ReckonCenter (CustomerID, ConsigID, UniqueID, SendDate, SendNum, SendAmount, Payment, Arrearage, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp) WHERE Arrearage >= 0.005;
CREATE INDEX sale_ReckonCenter_CustomerSums ON sale_ReckonCenter (CustomerID, SalesID, SendNum, SendAmount, Payment, Arrearage, OverDue, OverDue30, OverDue60, OverDue90, OverDue120, OverDueUp);

-- Settlements: which receipt paid how much of which ledger row.
CREATE TABLE sale_ReckonCollection (
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 24),
  UniqueCollection INTEGER DEFAULT 0 CHECK (UniqueCollection IS NULL OR (typeof(UniqueCollection) = 'integer' AND UniqueCollection BETWEEN -2147483648 AND 2147483647)),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Amount DOUBLE DEFAULT 0 CHECK (typeof(Amount) = 'real' OR typeof(Amount) = 'integer' OR Amount IS NULL),
  ReckonAmount DOUBLE DEFAULT 0 CHECK (typeof(ReckonAmount) = 'real' OR typeof(ReckonAmount) = 'integer' OR ReckonAmount IS NULL)
);
CREATE INDEX sale_ReckonCollection_ConsigID ON sale_ReckonCollection (ConsigID);
CREATE INDEX sale_ReckonCollection_UniqueCollection ON sale_ReckonCollection (UniqueCollection);

-- Instalments of every ledger row with their ageing, rebuilt by every receivables computation.
CREATE TABLE sale_ReckonReceivable (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 24),
  SendDate DATE CHECK (SendDate IS NULL OR (typeof(SendDate) = 'text' AND SendDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Days INTEGER DEFAULT 0 CHECK (Days IS NULL OR (typeof(Days) = 'integer' AND Days BETWEEN -2147483648 AND 2147483647)),
  ContractID TEXT COLLATE NOCASE CHECK (ContractID IS NULL OR length(ContractID) <= 20),
  ContractNum DOUBLE DEFAULT 0 CHECK (typeof(ContractNum) = 'real' OR typeof(ContractNum) = 'integer' OR ContractNum IS NULL),
  ContractAmount DOUBLE DEFAULT 0 CHECK (typeof(ContractAmount) = 'real' OR typeof(ContractAmount) = 'integer' OR ContractAmount IS NULL),
  ContractDate DATE CHECK (ContractDate IS NULL OR (typeof(ContractDate) = 'text' AND ContractDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  ReceDate DATE CHECK (ReceDate IS NULL OR (typeof(ReceDate) = 'text' AND ReceDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  ReceAmount DOUBLE DEFAULT 0 CHECK (typeof(ReceAmount) = 'real' OR typeof(ReceAmount) = 'integer' OR ReceAmount IS NULL),
  Arrearage DOUBLE DEFAULT 0 CHECK (typeof(Arrearage) = 'real' OR typeof(Arrearage) = 'integer' OR Arrearage IS NULL),
  OverDueNo DOUBLE DEFAULT 0 CHECK (typeof(OverDueNo) = 'real' OR typeof(OverDueNo) = 'integer' OR OverDueNo IS NULL),
  OverDue DOUBLE DEFAULT 0 CHECK (typeof(OverDue) = 'real' OR typeof(OverDue) = 'integer' OR OverDue IS NULL),
  OverDue30 DOUBLE DEFAULT 0 CHECK (typeof(OverDue30) = 'real' OR typeof(OverDue30) = 'integer' OR OverDue30 IS NULL),
  OverDue60 DOUBLE DEFAULT 0 CHECK (typeof(OverDue60) = 'real' OR typeof(OverDue60) = 'integer' OR OverDue60 IS NULL),
  OverDue90 DOUBLE DEFAULT 0 CHECK (typeof(OverDue90) = 'real' OR typeof(OverDue90) = 'integer' OR OverDue90 IS NULL),
  OverDue120 DOUBLE DEFAULT 0 CHECK (typeof(OverDue120) = 'real' OR typeof(OverDue120) = 'integer' OR OverDue120 IS NULL),
  OverDueUp DOUBLE DEFAULT 0 CHECK (typeof(OverDueUp) = 'real' OR typeof(OverDueUp) = 'integer' OR OverDueUp IS NULL),
  OverDueDay INTEGER DEFAULT 0 CHECK (OverDueDay IS NULL OR (typeof(OverDueDay) = 'integer' AND OverDueDay BETWEEN -2147483648 AND 2147483647))
);
CREATE INDEX sale_ReckonReceivable_ConsigID ON sale_ReckonReceivable (ConsigID);
CREATE INDEX sale_ReckonReceivable_CustomerID ON sale_ReckonReceivable (CustomerID);
CREATE INDEX sale_ReckonReceivable_ContractID ON sale_ReckonReceivable (ContractID);
-- The open instalments in the order the receivables list shows them, read from the index alone.
CREATE INDEX sale_ReckonReceivable_OpenByCustomer ON sale_ReckonReceivable (CustomerID, ContractID, ConsigID, ReceDate, UniqueID, SendDate, ContractNum, ContractAmount, ReceAmount, Arrearage) WHERE Arrearage >= 0.005;

-- Per-shipment sums of the instalments' ageing; filled and emptied within one computation.
CREATE TABLE sale_ReckonOverDue (
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 24),
  OverDueNo DOUBLE DEFAULT 0 CHECK (typeof(OverDueNo) = 'real' OR typeof(OverDueNo) = 'integer' OR OverDueNo IS NULL),
  OverDue DOUBLE DEFAULT 0 CHECK (typeof(OverDue) = 'real' OR typeof(OverDue) = 'integer' OR OverDue IS NULL),
  OverDue30 DOUBLE DEFAULT 0 CHECK (typeof(OverDue30) = 'real' OR typeof(OverDue30) = 'integer' OR OverDue30 IS NULL),
  OverDue60 DOUBLE DEFAULT 0 CHECK (typeof(OverDue60) = 'real' OR typeof(OverDue60) = 'integer' OR OverDue60 IS NULL),
  OverDue90 DOUBLE DEFAULT 0 CHECK (typeof(OverDue90) = 'real' OR typeof(OverDue90) = 'integer' OR OverDue90 IS NULL),
  OverDue120 DOUBLE DEFAULT 0 CHECK (typeof(OverDue120) = 'real' OR typeof(OverDue120) = 'integer' OR OverDue120 IS NULL),
  OverDueUp DOUBLE DEFAULT 0 CHECK (typeof(OverDueUp) = 'real' OR typeof(OverDueUp) = 'integer' OR OverDueUp IS NULL)
);
CREATE INDEX sale_ReckonOverDue_ConsigID ON sale_ReckonOverDue (ConsigID);

-- Month snapshots of the ledger per salesman and customer.
CREATE TABLE sale_ReckonBackup (
  Cy INTEGER DEFAULT 0 CHECK (Cy IS NULL OR (typeof(Cy) = 'integer' AND Cy BETWEEN -2147483648 AND 2147483647)),
  Cm INTEGER DEFAULT 0 CHECK (Cm IS NULL OR (typeof(Cm) = 'integer' AND Cm BETWEEN -2147483648 AND 2147483647)),
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) = 'real' OR typeof(SendNum) = 'integer' OR SendNum IS NULL),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) = 'real' OR typeof(SendAmount) = 'integer' OR SendAmount IS NULL),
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
CREATE INDEX sale_ReckonBackup_CyCm ON sale_ReckonBackup (Cy, Cm);
CREATE INDEX sale_ReckonBackup_CustomerID ON sale_ReckonBackup (CustomerID);

-- Costs: transport per shipment, sales expenses per customer with the company's and the
-- salesman's share in percent.
CREATE TABLE sale_TrafficList (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 20),
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  TrafficType TEXT COLLATE NOCASE CHECK (TrafficType IS NULL OR length(TrafficType) <= 50),
  TrafficKind TEXT COLLATE NOCASE CHECK (TrafficKind IS NULL OR length(TrafficKind) <= 50),
  Fee DOUBLE DEFAULT 0 CHECK (typeof(Fee) = 'real' OR typeof(Fee) = 'integer' OR Fee IS NULL),
  Backup TEXT COLLATE NOCASE CHECK (Backup IS NULL OR length(Backup) <= 100)
);
CREATE INDEX sale_TrafficList_ConsigID ON sale_TrafficList (ConsigID);
-- Holds the amounts too, so a customer's freight total is read from the index alone.
CREATE INDEX sale_TrafficList_CustomerID ON sale_TrafficList (CustomerID, Fee);
CREATE INDEX sale_TrafficList_RecordDate ON sale_TrafficList (RecordDate);
CREATE INDEX sale_TrafficList_CustomerDate ON sale_TrafficList (CustomerID, RecordDate);
-- A period's freight total read from the index alone.
CREATE INDEX sale_TrafficList_DateFee ON sale_TrafficList (RecordDate, CustomerID, Fee);

CREATE TABLE sale_FeeManager (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  ContractID TEXT COLLATE NOCASE CHECK (ContractID IS NULL OR length(ContractID) <= 20),
  FeeID TEXT COLLATE NOCASE CHECK (FeeID IS NULL OR length(FeeID) <= 20),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  FeeFund DOUBLE DEFAULT 0 CHECK (typeof(FeeFund) = 'real' OR typeof(FeeFund) = 'integer' OR FeeFund IS NULL),
  ScaleCompany SMALLINT DEFAULT 0 CHECK (ScaleCompany IS NULL OR (typeof(ScaleCompany) = 'integer' AND ScaleCompany BETWEEN -32768 AND 32767)),
  ScaleSales SMALLINT DEFAULT 0 CHECK (ScaleSales IS NULL OR (typeof(ScaleSales) = 'integer' AND ScaleSales BETWEEN -32768 AND 32767)),
  Remark TEXT COLLATE NOCASE
);
-- These hold the amounts too, so the totals per salesman, customer and fee item are read from
-- the indexes alone.
CREATE INDEX sale_FeeManager_SalesID ON sale_FeeManager (SalesID, FeeFund);
CREATE INDEX sale_FeeManager_CustomerID ON sale_FeeManager (CustomerID, FeeFund);
CREATE INDEX sale_FeeManager_FeeID ON sale_FeeManager (FeeID, FeeFund);
CREATE INDEX sale_FeeManager_RecordDate ON sale_FeeManager (RecordDate);
CREATE INDEX sale_FeeManager_SalesDate ON sale_FeeManager (SalesID, RecordDate);

