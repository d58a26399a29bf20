#pragma once
// What a column takes, read from the schema: the width of a text column, whole numbers in a
// whole-number column (with its range), numbers in a numeric column, dates in a date column.
// The data-aware controls use it so that an ordinary typing mistake is refused with a Chinese
// message before anything reaches the database.
#include <QString>
#include <QVariant>

namespace cs::db {

class Dataset;

struct FieldRule {
    enum class Kind { Any, Text, Integer, Number, Date };
    Kind kind = Kind::Any;
    int maxLength = 0;      // characters a text column takes (0 = no limit)
    bool hasRange = false;  // whole numbers: the range the column's CHECK allows
    qint64 min = 0;
    qint64 max = 0;
    // Text: a key, a document number or a code (isCodeColumn), which takes no control or
    // direction characters at all.
    bool code = false;
    // Text: a memo (a text column of no set width), which keeps its line breaks. Other text is
    // one line: its control and direction characters are dropped.
    bool multiLine = false;
    // What the window calls the field (a grid's heading), for messages; empty when not known.
    QString caption;

    bool numeric() const { return kind == Kind::Integer || kind == Kind::Number; }
};

// The rule of a table's column. Read from the table's declaration (types, CHECK constraints on
// length and range) once per database file and table; unknown tables and columns give Kind::Any.
FieldRule columnRule(const QString& table, const QString& column);
// A column that holds a key, a document number or a code rather than a name: the schema names
// every such column ...ID or ...Code (ContractID, ConsigID, InvoiceID, OneID, TicketCode); a
// ...No of a table of the user's counts too.
bool isCodeColumn(const QString& column);

// Forgets what was read (the schema a file holds never changes while the program runs; tests
// that build different tables under one name call this).
void clearColumnRules();

// The rule of a dataset's field: the column of the table the dataset writes, else the type the
// result declares. A declared Field size narrows the width; a number format makes a field of no
// known kind a number. The caption is the field's label.
FieldRule fieldRule(const Dataset& ds, const QString& field);

// Typed text turned into what the field stores: empty text is no value, numbers are read as a
// clerk types them, dates become 'YYYY-MM-DD', one-line text loses its control and direction
// characters (cs::fmt::singleLine), a key or a code the no-break and full-width spaces at its ends
// (cs::fmt::readCode). When the text cannot be stored, ok is false and message says why in Chinese.
struct TypedValue {
    bool ok = true;
    QVariant value;
    QString message;
};
TypedValue readTyped(const FieldRule& rule, const QString& text);
// A number typed into an edit bound to no column, read by the rule of a numeric column.
TypedValue readNumberText(const QString& text);
// A required value is missing when it is Null or a text that is blank after trimming (spaces,
// tabs and the full-width space of a Chinese input method alike).
bool isMissing(const QVariant& value);

// What refuses a key, a document number or a code holding control, direction or other invisible
// characters (cs::fmt::readCode), naming the field by its caption.
QString controlCharsMessage(const QString& caption);

// What refuses an amount a window computes from accepted numbers (quantity × price, a sum) when
// it lies beyond cs::fmt::kLargestAmount or is not finite.
QString amountOutOfRangeMessage();

} // namespace cs::db
