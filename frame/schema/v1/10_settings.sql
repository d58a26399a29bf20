-- Chengsui.db is built from these scripts, run in name order. The program itself never creates,
-- alters or drops a table, an index or a view.
--
-- Rules every table follows, so that the file behaves like the database the windows were built for:
-- * AutoNumber columns are INTEGER PRIMARY KEY AUTOINCREMENT: a number is never handed out twice,
--   even after the newest row was deleted. Receipts settle in entry order, so this matters.
-- * Numeric columns default to 0, never NULL: many statements add to a column that the insert
--   left out, and work tables filled one measure per insert are summed afterwards.
-- * Text compares without regard to case (COLLATE NOCASE): 'abc' finds and collides with 'ABC'.
-- * Bad values are refused, not silently changed: text longer than its width; a fraction, text or
--   an out-of-range number in a whole-number column (SMALLINT -32768..32767, INTEGER 32 bits);
--   text in a DOUBLE column; a date that is not 'YYYY-MM-DD' text. Text that reads as a number
--   (for example '12') is still taken as that number.
-- * Dates are 'YYYY-MM-DD' text, so ordering and BETWEEN on the text are date ordering.
-- * Indexes are named <table>_<column>.

-- One row: whether the start-up password is asked for, and its salted one-way hash.
CREATE TABLE SystemInfo (
  Protect INTEGER DEFAULT 0 CHECK (Protect IS NULL OR (typeof(Protect) = 'integer' AND Protect BETWEEN -2147483648 AND 2147483647)),
  Password TEXT COLLATE NOCASE CHECK (Password IS NULL OR length(Password) <= 255)
);
INSERT INTO SystemInfo (Protect, Password) VALUES (0, NULL);

-- Help texts of the windows' help buttons, one row per help code; rows in 90_help_rows.sql.
CREATE TABLE sale_help (
  HelpCode TEXT COLLATE NOCASE CHECK (HelpCode IS NULL OR length(HelpCode) <= 50),
  Text TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX sale_help_HelpCode ON sale_help (HelpCode);

-- The user's own company (about box, print headers) and two program settings: Digit, the
-- decimals shown for quantities (NULL or 0 means 2), and the shipping-note paper size in inches.
CREATE TABLE sale_Company (
  UniqueID INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT COLLATE NOCASE CHECK (Name IS NULL OR length(Name) <= 50),
  Tel TEXT COLLATE NOCASE CHECK (Tel IS NULL OR length(Tel) <= 50),
  Fax TEXT COLLATE NOCASE CHECK (Fax IS NULL OR length(Fax) <= 50),
  Addr TEXT COLLATE NOCASE CHECK (Addr IS NULL OR length(Addr) <= 50),
  Post TEXT COLLATE NOCASE CHECK (Post IS NULL OR length(Post) <= 10),
  Http TEXT COLLATE NOCASE CHECK (Http IS NULL OR length(Http) <= 50),
  Email TEXT COLLATE NOCASE CHECK (Email IS NULL OR length(Email) <= 50),
  Digit INTEGER DEFAULT 0 CHECK (Digit IS NULL OR (typeof(Digit) = 'integer' AND Digit BETWEEN -2147483648 AND 2147483647)),
  PageWidth DOUBLE DEFAULT 0 CHECK (typeof(PageWidth) = 'real' OR typeof(PageWidth) = 'integer' OR PageWidth IS NULL),
  PageHeight DOUBLE DEFAULT 0 CHECK (typeof(PageHeight) = 'real' OR typeof(PageHeight) = 'integer' OR PageHeight IS NULL),
  Arrearage SMALLINT DEFAULT 0 CHECK (Arrearage IS NULL OR (typeof(Arrearage) = 'integer' AND Arrearage BETWEEN -32768 AND 32767))
);

