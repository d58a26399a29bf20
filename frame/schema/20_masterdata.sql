-- Master data: code lists, salesmen, the product code tree, price lists, contract text samples,
-- customers, projects and the letter register. Codes are typed by the user and kept unique by the
-- windows that save them; the database enforces uniqueness only where an index says UNIQUE.

-- Code lists.
CREATE TABLE sale_Area (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  AreaID TEXT COLLATE NOCASE CHECK (AreaID IS NULL OR length(AreaID) <= 20),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 30)
);
CREATE INDEX sale_Area_AreaID ON sale_Area (AreaID);

CREATE TABLE sale_Depart (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  DepartID TEXT COLLATE NOCASE CHECK (DepartID IS NULL OR length(DepartID) <= 20),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 20),
  Manager TEXT COLLATE NOCASE CHECK (Manager IS NULL OR length(Manager) <= 20)
);
CREATE INDEX sale_Depart_DepartID ON sale_Depart (DepartID);

CREATE TABLE sale_FeeType (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  FeeID TEXT COLLATE NOCASE CHECK (FeeID IS NULL OR length(FeeID) <= 20),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50)
);
CREATE INDEX sale_FeeType_FeeID ON sale_FeeType (FeeID);

CREATE TABLE sale_CustomerGroup (
  GroupID TEXT COLLATE NOCASE CHECK (GroupID IS NULL OR length(GroupID) <= 20),
  GroupName TEXT COLLATE NOCASE CHECK (GroupName IS NULL OR length(GroupName) <= 20)
);
CREATE INDEX sale_CustomerGroup_GroupID ON sale_CustomerGroup (GroupID);

CREATE TABLE sale_ContractGroup (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  GroupID TEXT COLLATE NOCASE CHECK (GroupID IS NULL OR length(GroupID) <= 20),
  Item TEXT COLLATE NOCASE CHECK (Item IS NULL OR length(Item) <= 50)
);
CREATE INDEX sale_ContractGroup_GroupID ON sale_ContractGroup (GroupID);

CREATE TABLE sale_ProductGroup (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  GroupName TEXT COLLATE NOCASE CHECK (GroupName IS NULL OR length(GroupName) <= 20)
);

-- Payment terms copied into every new contract: PayScale percent of the contract amount, due
-- Payday days after the goods arrive.
CREATE TABLE sale_ContractPay_1Sample (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 20),
  PayScale SMALLINT DEFAULT 0 CHECK (PayScale IS NULL OR (typeof(PayScale) = 'integer' AND PayScale BETWEEN -32768 AND 32767)),
  Payday SMALLINT DEFAULT 0 CHECK (Payday IS NULL OR (typeof(Payday) = 'integer' AND Payday BETWEEN -32768 AND 32767))
);

-- Salesmen.
CREATE TABLE sale_Sales (
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 8),
  DepartID TEXT COLLATE NOCASE CHECK (DepartID IS NULL OR length(DepartID) <= 20),
  Call TEXT COLLATE NOCASE CHECK (Call IS NULL OR length(Call) <= 20),
  Tel TEXT COLLATE NOCASE CHECK (Tel IS NULL OR length(Tel) <= 50),
  HomeTel TEXT COLLATE NOCASE CHECK (HomeTel IS NULL OR length(HomeTel) <= 50),
  BackTel TEXT COLLATE NOCASE CHECK (BackTel IS NULL OR length(BackTel) <= 50),
  Mobile TEXT COLLATE NOCASE CHECK (Mobile IS NULL OR length(Mobile) <= 20),
  Email TEXT COLLATE NOCASE CHECK (Email IS NULL OR length(Email) <= 20),
  Addr TEXT COLLATE NOCASE CHECK (Addr IS NULL OR length(Addr) <= 50),
  Post TEXT COLLATE NOCASE CHECK (Post IS NULL OR length(Post) <= 8)
);
CREATE INDEX sale_Sales_SalesID ON sale_Sales (SalesID);
CREATE INDEX sale_Sales_Name ON sale_Sales (Name);

-- Product code tree. Each code is the whole path: a level-2 code begins with its level-1 code,
-- a level-3 code with its level-2 code.
CREATE TABLE sale_ProductOne (
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 3),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Unit TEXT COLLATE NOCASE CHECK (Unit IS NULL OR length(Unit) <= 8),
  Package TEXT COLLATE NOCASE CHECK (Package IS NULL OR length(Package) <= 50),
  GroupName TEXT COLLATE NOCASE CHECK (GroupName IS NULL OR length(GroupName) <= 20),
  Remark TEXT COLLATE NOCASE
);
CREATE INDEX sale_ProductOne_OneID ON sale_ProductOne (OneID);

CREATE TABLE sale_ProductTwo (
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 3),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 5),
  Model TEXT COLLATE NOCASE CHECK (Model IS NULL OR length(Model) <= 50)
);
CREATE INDEX sale_ProductTwo_OneID ON sale_ProductTwo (OneID);
CREATE INDEX sale_ProductTwo_TwoID ON sale_ProductTwo (TwoID);

CREATE TABLE sale_ProductThree (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 5),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 7),
  Spec TEXT COLLATE NOCASE CHECK (Spec IS NULL OR length(Spec) <= 50)
);
CREATE UNIQUE INDEX sale_ProductThree_ThreeID ON sale_ProductThree (ThreeID);
CREATE INDEX sale_ProductThree_TwoID ON sale_ProductThree (TwoID);

-- One row of cumulative code lengths. Supplied empty: readers take 3, 5 and 7 then.
CREATE TABLE sale_ProductDigit (
  OneID INTEGER DEFAULT 0 CHECK (OneID IS NULL OR (typeof(OneID) = 'integer' AND OneID BETWEEN -2147483648 AND 2147483647)),
  TwoID INTEGER DEFAULT 0 CHECK (TwoID IS NULL OR (typeof(TwoID) = 'integer' AND TwoID BETWEEN -2147483648 AND 2147483647)),
  ThreeID INTEGER DEFAULT 0 CHECK (ThreeID IS NULL OR (typeof(ThreeID) = 'integer' AND ThreeID BETWEEN -2147483648 AND 2147483647))
);

-- Price lists: one row per path of the product tree; '0' stands for a level the path lacks.
-- Name, Model and Spec are as wide as the tree's texts they are copied from, so that building a
-- list never fails on a long product name.
CREATE TABLE sale_ProductPrice (
  PriceID TEXT COLLATE NOCASE CHECK (PriceID IS NULL OR length(PriceID) <= 20),
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 50),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'))
);
CREATE INDEX sale_ProductPrice_PriceID ON sale_ProductPrice (PriceID);

CREATE TABLE sale_ProductPriceSub (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  Serial INTEGER DEFAULT 0 CHECK (Serial IS NULL OR (typeof(Serial) = 'integer' AND Serial BETWEEN -2147483648 AND 2147483647)),
  PriceID TEXT COLLATE NOCASE CHECK (PriceID IS NULL OR length(PriceID) <= 20),
  OneID TEXT COLLATE NOCASE CHECK (OneID IS NULL OR length(OneID) <= 20),
  TwoID TEXT COLLATE NOCASE CHECK (TwoID IS NULL OR length(TwoID) <= 20),
  ThreeID TEXT COLLATE NOCASE CHECK (ThreeID IS NULL OR length(ThreeID) <= 20),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Model TEXT COLLATE NOCASE CHECK (Model IS NULL OR length(Model) <= 50),
  Spec TEXT COLLATE NOCASE CHECK (Spec IS NULL OR length(Spec) <= 50),
  Price DOUBLE DEFAULT 0 CHECK (typeof(Price) = 'real' OR typeof(Price) = 'integer' OR Price IS NULL)
);
CREATE INDEX sale_ProductPriceSub_PriceID ON sale_ProductPriceSub (PriceID, OneID, TwoID, ThreeID);

-- Contract text samples (rich text).
CREATE TABLE sale_ContractExample (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 50),
  Content TEXT COLLATE NOCASE
);

-- Customers with their opening balance. ConsigID is the opening-balance key 'Init' + CustomerID
-- (NULL for a customer without one), hence four characters wider than CustomerID.
CREATE TABLE sale_Customer (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  CustomerID TEXT COLLATE NOCASE CHECK (CustomerID IS NULL OR length(CustomerID) <= 20),
  SalesID TEXT COLLATE NOCASE CHECK (SalesID IS NULL OR length(SalesID) <= 20),
  AreaID TEXT COLLATE NOCASE CHECK (AreaID IS NULL OR length(AreaID) <= 20),
  GroupID TEXT COLLATE NOCASE CHECK (GroupID IS NULL OR length(GroupID) <= 20),
  Title TEXT COLLATE NOCASE CHECK (Title IS NULL OR length(Title) <= 40),
  Addr TEXT COLLATE NOCASE CHECK (Addr IS NULL OR length(Addr) <= 200),
  Post TEXT COLLATE NOCASE CHECK (Post IS NULL OR length(Post) <= 10),
  Tel TEXT COLLATE NOCASE CHECK (Tel IS NULL OR length(Tel) <= 40),
  Fax TEXT COLLATE NOCASE CHECK (Fax IS NULL OR length(Fax) <= 40),
  Person TEXT COLLATE NOCASE CHECK (Person IS NULL OR length(Person) <= 10),
  Taxi TEXT COLLATE NOCASE CHECK (Taxi IS NULL OR length(Taxi) <= 40),
  Rel TEXT COLLATE NOCASE CHECK (Rel IS NULL OR length(Rel) <= 40),
  RelTel TEXT COLLATE NOCASE CHECK (RelTel IS NULL OR length(RelTel) <= 40),
  RelMobile TEXT COLLATE NOCASE CHECK (RelMobile IS NULL OR length(RelMobile) <= 40),
  BankTax TEXT COLLATE NOCASE CHECK (BankTax IS NULL OR length(BankTax) <= 20),
  BankAcc TEXT COLLATE NOCASE CHECK (BankAcc IS NULL OR length(BankAcc) <= 20),
  BankName TEXT COLLATE NOCASE CHECK (BankName IS NULL OR length(BankName) <= 20),
  Arrearage DOUBLE DEFAULT 0 CHECK (typeof(Arrearage) = 'real' OR typeof(Arrearage) = 'integer' OR Arrearage IS NULL),
  Overdue DOUBLE DEFAULT 0 CHECK (typeof(Overdue) = 'real' OR typeof(Overdue) = 'integer' OR Overdue IS NULL),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  ConsigID TEXT COLLATE NOCASE CHECK (ConsigID IS NULL OR length(ConsigID) <= 24),
  SendDate DATE CHECK (SendDate IS NULL OR (typeof(SendDate) = 'text' AND SendDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  SendNum DOUBLE DEFAULT 0 CHECK (typeof(SendNum) = 'real' OR typeof(SendNum) = 'integer' OR SendNum IS NULL),
  SendAmount DOUBLE DEFAULT 0 CHECK (typeof(SendAmount) = 'real' OR typeof(SendAmount) = 'integer' OR SendAmount IS NULL),
  Payment DOUBLE DEFAULT 0 CHECK (typeof(Payment) = 'real' OR typeof(Payment) = 'integer' OR Payment IS NULL),
  InitArrearage DOUBLE DEFAULT 0 CHECK (typeof(InitArrearage) = 'real' OR typeof(InitArrearage) = 'integer' OR InitArrearage IS NULL),
  ReceDate DATE CHECK (ReceDate IS NULL OR (typeof(ReceDate) = 'text' AND ReceDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'))
);
CREATE UNIQUE INDEX sale_Customer_CustomerID ON sale_Customer (CustomerID);
CREATE UNIQUE INDEX sale_Customer_ConsigID ON sale_Customer (ConsigID);
CREATE INDEX sale_Customer_GroupID ON sale_Customer (GroupID);
CREATE INDEX sale_Customer_RecordDate ON sale_Customer (RecordDate);
CREATE INDEX sale_Customer_SalesID ON sale_Customer (SalesID);
CREATE INDEX sale_Customer_SendNum ON sale_Customer (SendNum);
CREATE INDEX sale_Customer_AreaID ON sale_Customer (AreaID);
CREATE INDEX sale_Customer_Title ON sale_Customer (Title);
CREATE INDEX sale_Customer_SalesCustomer ON sale_Customer (SalesID, CustomerID);
-- The numbers typed by hand that hold a run of eight digits other than as a daily number: the
-- day's next number reads them, and the day's own range, instead of the whole table.
CREATE INDEX sale_Customer_TypedDated ON sale_Customer (CustomerID) WHERE CustomerID GLOB '*[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]*' AND CustomerID NOT GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9]';

-- Projects (dates kept as typed text) with their contact list, and the letter register.
CREATE TABLE sale_Project (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProjectID TEXT COLLATE NOCASE CHECK (ProjectID IS NULL OR length(ProjectID) <= 20),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 30),
  Area TEXT COLLATE NOCASE CHECK (Area IS NULL OR length(Area) <= 20),
  Begindate TEXT COLLATE NOCASE CHECK (Begindate IS NULL OR length(Begindate) <= 30),
  Enddate TEXT COLLATE NOCASE CHECK (Enddate IS NULL OR length(Enddate) <= 30),
  Body TEXT COLLATE NOCASE,
  Relaction TEXT COLLATE NOCASE,
  Remark TEXT COLLATE NOCASE
);
CREATE INDEX sale_Project_ProjectID ON sale_Project (ProjectID);

CREATE TABLE sale_ProjectList (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ProjectID TEXT COLLATE NOCASE CHECK (ProjectID IS NULL OR length(ProjectID) <= 50),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 20),
  Tel TEXT COLLATE NOCASE CHECK (Tel IS NULL OR length(Tel) <= 50),
  Mobile TEXT COLLATE NOCASE CHECK (Mobile IS NULL OR length(Mobile) <= 50),
  fax TEXT COLLATE NOCASE CHECK (fax IS NULL OR length(fax) <= 50),
  Email TEXT COLLATE NOCASE CHECK (Email IS NULL OR length(Email) <= 50),
  Remark TEXT COLLATE NOCASE CHECK (Remark IS NULL OR length(Remark) <= 50)
);
CREATE INDEX sale_ProjectList_ProjectID ON sale_ProjectList (ProjectID);

CREATE TABLE sale_LetterRegist (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  ID TEXT COLLATE NOCASE CHECK (ID IS NULL OR length(ID) <= 20),
  RecordDate DATE CHECK (RecordDate IS NULL OR (typeof(RecordDate) = 'text' AND RecordDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')),
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 20),
  Item TEXT COLLATE NOCASE CHECK (Item IS NULL OR length(Item) <= 50),
  Amount INTEGER DEFAULT 0 CHECK (Amount IS NULL OR (typeof(Amount) = 'integer' AND Amount BETWEEN -2147483648 AND 2147483647)),
  TicketCode TEXT COLLATE NOCASE CHECK (TicketCode IS NULL OR length(TicketCode) <= 50),
  Backup TEXT COLLATE NOCASE CHECK (Backup IS NULL OR length(Backup) <= 100)
);
CREATE INDEX sale_LetterRegist_RecordDate ON sale_LetterRegist (RecordDate);

