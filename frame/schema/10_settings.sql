-- Settings of the program kept in the database.
CREATE TABLE SystemInfo (
  Protect  INTEGER DEFAULT 0 CHECK (Protect IS NULL OR typeof(Protect) = 'integer'),
  Password TEXT COLLATE NOCASE CHECK (Password IS NULL OR length(Password) <= 255)
);
INSERT INTO SystemInfo (Protect, Password) VALUES (0, NULL);
