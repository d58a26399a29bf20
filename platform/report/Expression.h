#pragma once
// The expressions of report controls: row arithmetic, string joins, and aggregates over the rows
// a control's band covers. Internal to the report engine.
//
//   Amount / NumSum          Name + '  ' + ProName        (SUM(A) - SUM(B)) / SUM(B) * 100
//   SUM(Num * Price)         COUNT()   AVG(x)  MIN(x)  MAX(x)
//   IF(cond, a, b)           NZ(x, 0)  FORMAT('#,###.00', x)
//   comparisons = <> < > <= >=; column names plain or in [brackets], case-insensitive.
//
// An empty value in arithmetic gives an empty result, and so does division by zero: the
// control prints nothing and the report goes on. '+' joins as soon as one side is text (an
// empty side joins as nothing). Aggregates skip empty values; SUM of no rows is 0.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace cs::report {

// A mistake in a report's definition (bad expression, unknown column): found by the first
// preparation, so a test of the print form catches it.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct Accumulator {
    double sum = 0;
    qint64 count = 0;      // values added (rows, for COUNT())
    double min = 0;
    double max = 0;
    void reset() { *this = Accumulator(); }
};

class Expression {
public:
    // Column names are resolved once; an unknown name or a syntax error throws ReportError.
    using Resolver = std::function<int(const QString&)>;
    Expression(const QString& source, const Resolver& resolve);
    ~Expression();
    Expression(Expression&&) noexcept;

    // Number of aggregate slots; a control keeps that many accumulators per scope.
    int slotCount() const;
    bool hasAggregates() const { return slotCount() > 0; }

    // row may be null (no current row): every column is then empty.
    QVariant evaluate(const QVariantList* row, const std::vector<Accumulator>& acc) const;
    // Adds one row to the accumulators.
    void accumulate(const QVariantList* row, std::vector<Accumulator>& acc) const;

    struct Node;
private:
    std::unique_ptr<Node> m_root;
    std::vector<const Node*> m_slots;
};

// The general form of a value: integers without decimals, others with up to 15 digits.
QString plainText(const QVariant& v);
// A number in a value (numbers, numeric text, booleans); nullopt for empty or other text.
bool toNumber(const QVariant& v, double* out);

} // namespace cs::report
