/*
 * Turns a column's schema declaration into a FieldRule (kind, length limit, integer range, code or
 * multi-line text), then uses that rule to turn typed text into a value or a message. readTable
 * reads a table's CREATE statement and columns from SQLite, and readColumn matches each type and
 * CHECK clause with regular expressions. columnRule keeps these rules in a static cache per
 * database file and table until clearColumnRules empties it. fieldRule adjusts the schema's rule
 * with a dataset field's own settings, and readTyped applies a rule to one text.
 */
#include "platform/db/FieldRules.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/format/DateFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/format/NumberRange.h"
#include "platform/format/PlainText.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace cs::db {
namespace {

using Kind = FieldRule::Kind;

// SQLite's own affinity rules, with DATE read as the schema uses it: 'YYYY-MM-DD' text.
Kind kindOfType(const QString& declared)
{
    // The first matching test decides: "BIGINT" is Integer, "VARCHAR(20)" Text and "DECIMAL(10,2)"
    // Number, while a type no test matches, such as "BLOB", stays Any.
    const QString t = declared.toUpper();
    if (t.isEmpty())
        return Kind::Any;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return Kind::Date;
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("BOOL")) || t == QLatin1String("BIT"))
        return Kind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return Kind::Text;
    for (const char* n : {"REAL", "FLOA", "DOUB", "NUMERIC", "DECIMAL", "CURRENCY", "MONEY"})
        if (t.contains(QLatin1String(n)))
            return Kind::Number;
    return Kind::Any;
}

// A column name as it may stand in a table's declaration: bare or quoted, not part of a longer
// name.
QString namePattern(const QString& column)
{
    // For Qty this matches Qty, "Qty", `Qty` or [Qty], but not the Qty inside MaxQty or Qty2, so
    // another column's CHECK is not taken for this one.
    return QStringLiteral(R"((?<![\w"`\[])["`\[]?%1["`\]]?(?![\w"`\]]))").arg(QRegularExpression::escape(column));
}

FieldRule readColumn(const QString& tableSql, const QString& column, const QString& type)
{
    FieldRule r;
    r.kind = kindOfType(type);
    const auto opts = QRegularExpression::CaseInsensitiveOption;
    // VARCHAR(20) and the like.
    static const QRegularExpression sized(QStringLiteral(R"(CHAR\s*\(\s*(\d+)\s*\))"), opts);
    if (const auto m = sized.match(type); m.hasMatch())
        r.maxLength = m.captured(1).toInt();
    // CHECK (x IS NULL OR length(x) <= N)
    const QRegularExpression width(QStringLiteral(R"(length\s*\(\s*%1\s*\)\s*<=\s*(\d+))").arg(namePattern(column)), opts);
    if (const auto m = width.match(tableSql); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // A CHECK can only lower the limit: VARCHAR(20) with length(x) <= 12 gives 12, and without
        // a sized type the CHECK's number stands alone. Only the first such CHECK is read.
        r.maxLength = r.maxLength > 0 ? qMin(r.maxLength, n) : n;
    }
    // CHECK (... x BETWEEN a AND b)
    const QRegularExpression range(
        QStringLiteral(R"(%1\s+BETWEEN\s+(-?\d+)\s+AND\s+(-?\d+))").arg(namePattern(column)), opts);
    if (const auto m = range.match(tableSql); m.hasMatch()) {
        bool a = false, b = false;
        r.min = m.captured(1).toLongLong(&a);
        r.max = m.captured(2).toLongLong(&b);
        // The range counts only when both bounds parse; otherwise min and max are set but ignored.
        r.hasRange = a && b;
    }
    if (r.kind == Kind::Any && r.maxLength > 0)
        r.kind = Kind::Text;
    if (r.kind == Kind::Text) {
        r.code = isCodeColumn(column);
        // Only unlimited, non-code text may hold several lines; the others are kept to one line by
        // readTyped.
        r.multiLine = !r.code && r.maxLength == 0;
    }
    return r;
}

using TableRules = QHash<QString, FieldRule>;  // lower-case column -> rule

QHash<QString, TableRules>& cache()
{
    static QHash<QString, TableRules> c;
    return c;
}

TableRules readTable(const QString& table)
{
    TableRules out;
    const QString sql = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = :t COLLATE NOCASE "
                                              "AND type IN ('table', 'view')"),
                               {{"t", table}})
                            .toString();
    Query q(QStringLiteral("SELECT name, type FROM pragma_table_info(:t)"), Params{{"t", table}});
    q.exec();
    while (q.next()) {
        const QString name = q.value(0).toString();
        out.insert(name.toLower(), readColumn(sql, name, q.value(1).toString()));
    }
    return out;
}

QString quoted(const QString& text) { return QStringLiteral("“%1”").arg(text); }

QString rangeText()
{
    return QStringLiteral("超出了允许的范围（绝对值不能超过%1）。")
        .arg(cs::fmt::formatFloat(QStringLiteral("#,##0"), cs::fmt::kLargestAmount));
}

} // namespace

FieldRule columnRule(const QString& table, const QString& column)
{
    if (table.isEmpty() || !isOpen())
        return {};
    // The database file is part of the key, so the same table name in another file is read anew.
    const QString key = databaseFile() + u'\n' + table.toLower();
    auto it = cache().find(key);
    if (it == cache().end()) {
        TableRules rules;
        try {
            rules = readTable(table);
        } catch (const DbError&) {
            return {};  // not cached: the next call tries again
        }
        it = cache().insert(key, rules);
    }
    // Names match regardless of case; a column the table lacks gets the default FieldRule.
    return it->value(column.toLower());
}

void clearColumnRules() { cache().clear(); }

bool isCodeColumn(const QString& column)
{
    const QString c = column.toLower();
    // A case-insensitive suffix test: "CustomerID", "ItemCode" and "OrderNo" all count as codes.
    return c.endsWith(QLatin1String("id")) || c.endsWith(QLatin1String("code")) || c.endsWith(QLatin1String("no"));
}

FieldRule fieldRule(const Dataset& ds, const QString& field)
{
    const Field* f = ds.findField(field);
    // Calculated and lookup fields are not stored columns, so they get the default rule.
    if (f && f->kind != Field::Kind::Data)
        return {};
    const QString table = ds.tableName().isEmpty() ? ds.updateTableName() : ds.tableName();
    FieldRule r = columnRule(table, field);
    // When the table gives no kind (an expression, or a column the table lacks), the result
    // column's declared type is tried.
    if (r.kind == Kind::Any)
        r.kind = kindOfType(ds.declaredColumn(field).type);
    // A field size makes an untyped column text and, like a CHECK limit, only lowers an existing
    // limit: size 30 on VARCHAR(20) stays 20.
    if (f && f->size > 0 && (r.kind == Kind::Any || r.kind == Kind::Text)) {
        r.kind = Kind::Text;
        r.maxLength = r.maxLength > 0 ? qMin(r.maxLength, f->size) : f->size;
    }
    if (r.kind == Kind::Any && f && (!f->displayFormat.isEmpty() || !f->editFormat.isEmpty()))
        r.kind = Kind::Number;
    if (r.kind == Kind::Text)
        r.code = r.code || isCodeColumn(field);
    if (f)
        r.caption = f->label;
    return r;
}

bool isMissing(const QVariant& value) { return value.isNull() || value.toString().trimmed().isEmpty(); }

QString controlCharsMessage(const QString& caption)
{
    return (caption.isEmpty() ? QStringLiteral("编号") : caption) + QStringLiteral("不能含有控制字符、换行、文字方向字符或零宽空格等看不见的字符。");
}

QString amountOutOfRangeMessage() { return QStringLiteral("金额") + rangeText(); }

TypedValue readNumberText(const QString& text)
{
    FieldRule number;
    number.kind = Kind::Number;
    return readTyped(number, text);
}

TypedValue readTyped(const FieldRule& rule, const QString& text)
{
    TypedValue out;
    // Numbers and dates use the trimmed text; text fields keep what was typed, spaces included.
    const QString t = text.trimmed();
    switch (rule.kind) {
    case Kind::Any:
    case Kind::Text: {
        QString value = text;
        // Unlike other one-line text below, a code with a fault is refused whole rather than
        // cleaned.
        if (rule.kind == Kind::Text && rule.code) {
            // A number that cannot be found again or prints reversed is refused.
            const cs::fmt::CodeText code = cs::fmt::readCode(text);
            if (code.fault != cs::fmt::CodeText::Fault::None) {
                out.ok = false;
                out.message = controlCharsMessage(rule.caption);
                return out;
            }
            value = code.text;
        } else if (rule.kind == Kind::Text && !rule.multiLine && cs::fmt::hasControlChars(text)) {
            // A name or an address pasted with a line break or a stray mark keeps its words.
            value = cs::fmt::singleLine(text);
        }
        // SQLite counts characters, not UTF-16 units.
        if (rule.maxLength > 0 && value.toUcs4().size() > rule.maxLength) {
            out.ok = false;
            out.message = QStringLiteral("输入的文字太长，最多%1个字符。").arg(rule.maxLength);
            return out;
        }
        out.value = value;
        return out;
    }
    case Kind::Integer:
    case Kind::Number: {
        // Blank input returns the result as constructed, so an empty number is not refused here.
        if (t.isEmpty())
            return out;
        const cs::fmt::TypedNumber typed = cs::fmt::readNumber(t);
        const std::optional<double>& d = typed.value;
        // The range check comes first, so a huge amount gets the range message, not the
        // invalid-number one.
        if (typed.outOfRange) {
            out.ok = false;
            out.message = quoted(t) + rangeText();
            return out;
        }
        if (rule.kind == Kind::Number) {
            if (!d) {
                out.ok = false;
                out.message = quoted(t) + QStringLiteral("不是有效的数值。");
            } else {
                out.value = *d;
            }
            return out;
        }
        // 2.5 is refused for an integer column; 3.0 passes and is stored as 3.
        if (!d || *d != std::floor(*d)) {
            out.ok = false;
            out.message = quoted(t) + QStringLiteral("不是有效的整数。");
            return out;
        }
        const auto n = static_cast<qint64>(*d);
        // With BETWEEN 1 AND 12, a typed 13 is refused with a message naming both bounds.
        if (rule.hasRange && (n < rule.min || n > rule.max)) {
            out.ok = false;
            out.message = quoted(t) + QStringLiteral("超出了允许的范围（%1至%2）。").arg(rule.min).arg(rule.max);
            return out;
        }
        out.value = n;
        return out;
    }
    case Kind::Date: {
        if (t.isEmpty())
            return out;
        // Any text normalizeDate cannot read is refused; otherwise its result is stored.
        const auto d = cs::fmt::normalizeDate(t);
        if (!d) {
            out.ok = false;
            out.message = quoted(t) + QStringLiteral("不是有效的日期。");
            return out;
        }
        out.value = *d;
        return out;
    }
    }
    return out;
}

} // namespace cs::db
