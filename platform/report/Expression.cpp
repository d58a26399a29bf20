/*
 * Parses a report expression once into a tree of Node by recursive descent (comparison, then
 * additive, term, unary, primary), resolving each column name to an index through the Resolver and
 * recording every aggregate node in m_slots. Evaluation walks the tree against one row and a
 * vector of Accumulator indexed by slot. Aggregates work in two phases: accumulate() is called for
 * each row to fold every aggregate's argument into its accumulator, then evaluate() reads those
 * sums and counts. The acc vector must hold slotCount() entries. Empty values travel as an invalid
 * QVariant rather than as errors.
 */
#include "platform/report/Expression.h"

#include "platform/format/NumberFormat.h"

#include <cmath>

namespace cs::report {

// One tree node. kind decides which fields count: args holds the operands (one for Neg, two for
// Bin, the arguments of Call and Agg), and slot is the Agg node's index into the accumulators.
struct Expression::Node {
    enum Kind { Const, Column, Neg, Bin, Call, Agg } kind = Const;
    QVariant value;          // Const
    int column = -1;         // Column
    QString op;              // Bin: + - * / = <> < > <= >=; Call/Agg: function name
    std::vector<std::unique_ptr<Node>> args;
    int slot = -1;           // Agg
};

// Numeric types convert directly, and text is trimmed first, so " 12.5 " gives 12.5. Infinities
// and NaN are refused, which makes them act as empty; dates and other types are never numbers.
bool toNumber(const QVariant& v, double* out)
{
    if (v.isNull() || !v.isValid())
        return false;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Bool: case QMetaType::Short:
    case QMetaType::Long:
        *out = v.toDouble();
        return std::isfinite(*out);
    case QMetaType::QString: {
        bool ok = false;
        const QString s = v.toString().trimmed();
        *out = s.toDouble(&ok);
        return ok && std::isfinite(*out);
    }
    default:
        return false;
    }
}

QString plainText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // Whole values below 1e15 print without decimals, so 3.0 gives "3"; 2.5 goes through 'g'
        // with 15 digits and gives "2.5".
        if (std::fabs(d) < 1e15 && d == std::floor(d))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

namespace {

using Node = Expression::Node;

// Dates count as text, so '+' joins them instead of treating them as arithmetic on non-numbers.
bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate; }

// A number is true when it is nonzero, so the text "0" is false. Any other value is true when its
// text is not empty.
bool truthy(const QVariant& v)
{
    double d = 0;
    if (toNumber(v, &d))
        return d != 0;
    return !v.isNull() && !v.toString().isEmpty();
}

bool isAggregate(const QString& f)
{
    return f == "SUM" || f == "COUNT" || f == "AVG" || f == "MIN" || f == "MAX";
}

// Holds a cursor m_pos into m_src. Each aggregate node it builds is appended to the caller's slot
// list as a raw pointer, while the tree itself keeps ownership.
class Parser {
public:
    Parser(const QString& src, const Expression::Resolver& resolve, std::vector<const Node*>& slotList)
        : m_src(src), m_resolve(resolve), m_slots(slotList) {}

    std::unique_ptr<Node> parse()
    {
        auto n = comparison();
        skip();
        // Anything left after one complete expression is an error, for example a second comparison
        // in "a = b = c".
        if (m_pos < m_src.size())
            error(QStringLiteral("多余的内容"));
        return n;
    }

private:
    [[noreturn]] void error(const QString& what) const
    {
        throw ReportError(QStringLiteral("报表表达式错误（%1）：%2").arg(what, m_src));
    }
    void skip()
    {
        while (m_pos < m_src.size() && m_src[m_pos].isSpace())
            ++m_pos;
    }
    // Matches a literal prefix after spaces, with no check for a token boundary, so the order in
    // which callers try tokens matters.
    bool eat(const QString& tok)
    {
        skip();
        if (m_src.mid(m_pos, tok.size()) == tok) {
            m_pos += tok.size();
            return true;
        }
        return false;
    }
    static std::unique_ptr<Node> bin(const QString& op, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Bin;
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }
    std::unique_ptr<Node> comparison()
    {
        auto left = additive();
        // Two-character operators are tried before their one-character prefixes, so "<=" is never
        // read as "<" followed by "=". At most one comparison is taken per level.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (eat(QString::fromLatin1(op)))
                return bin(QString::fromLatin1(op), std::move(left), additive());
        }
        return left;
    }
    std::unique_ptr<Node> additive()
    {
        auto left = term();
        // Left-associative: "8 - 3 - 2" builds (8 - 3) - 2, which gives 3.
        for (;;) {
            if (eat("+"))
                left = bin("+", std::move(left), term());
            else if (eat("-"))
                left = bin("-", std::move(left), term());
            else
                return left;
        }
    }
    std::unique_ptr<Node> term()
    {
        auto left = unary();
        for (;;) {
            if (eat("*"))
                left = bin("*", std::move(left), unary());
            else if (eat("/"))
                left = bin("/", std::move(left), unary());
            else
                return left;
        }
    }
    std::unique_ptr<Node> unary()
    {
        // Recursing lets "--x" nest two Neg nodes. A leading '+' is simply dropped.
        if (eat("-")) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Neg;
            n->args.push_back(unary());
            return n;
        }
        eat("+");
        return primary();
    }
    std::unique_ptr<Node> primary()
    {
        skip();
        if (m_pos >= m_src.size())
            error(QStringLiteral("表达式不完整"));
        const QChar c = m_src[m_pos];
        auto n = std::make_unique<Node>();
        if (c == '(') {
            ++m_pos;
            n = comparison();
            if (!eat(")"))
                error(QStringLiteral("缺少右括号"));
            return n;
        }
        // Either quote kind works, and the string ends at the next quote of the same kind; there
        // are no escapes.
        if (c == '\'' || c == '"') {
            const qsizetype end = m_src.indexOf(c, m_pos + 1);
            if (end < 0)
                error(QStringLiteral("字符串没有结束"));
            n->value = m_src.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return n;
        }
        if (c.isDigit() || c == '.') {
            qsizetype end = m_pos;
            while (end < m_src.size() && (m_src[end].isDigit() || m_src[end] == '.'))
                ++end;
            bool ok = false;
            n->value = m_src.mid(m_pos, end - m_pos).toDouble(&ok);
            if (!ok)
                error(QStringLiteral("数字不正确"));
            m_pos = end;
            return n;
        }
        QString name;
        // Bracketed names may hold spaces and other characters; the inner text is trimmed.
        if (c == '[') {
            const qsizetype end = m_src.indexOf(']', m_pos + 1);
            if (end < 0)
                error(QStringLiteral("缺少 ]"));
            name = m_src.mid(m_pos + 1, end - m_pos - 1).trimmed();
            m_pos = end + 1;
        } else if (c.isLetter() || c == '_') {
            qsizetype end = m_pos;
            while (end < m_src.size() && (m_src[end].isLetterOrNumber() || m_src[end] == '_' || m_src[end] == '.'))
                ++end;
            name = m_src.mid(m_pos, end - m_pos);
            m_pos = end;
            // A bare name directly followed by '(' is a call. Its name is upper-cased, so sum(x)
            // works, while a column name goes to the resolver as written.
            if (eat("("))
                return call(name.toUpper());
        } else {
            error(QStringLiteral("无法识别的字符"));
        }
        n->kind = Node::Column;
        // Columns are resolved only here, once; a negative index means the name is unknown.
        n->column = m_resolve(name);
        if (n->column < 0)
            error(QStringLiteral("没有字段 %1").arg(name));
        return n;
    }
    std::unique_ptr<Node> call(const QString& f)
    {
        auto n = std::make_unique<Node>();
        n->op = f;
        const bool agg = isAggregate(f);
        // The flag stays set while an aggregate's arguments are parsed, so SUM(MAX(x)) is refused.
        // A non-aggregate call inside an aggregate leaves the flag as it is.
        if (agg && m_inAggregate)
            error(QStringLiteral("汇总函数不能嵌套"));
        m_inAggregate = m_inAggregate || agg;
        if (!eat(")")) {
            do
                n->args.push_back(comparison());
            while (eat(","));
            if (!eat(")"))
                error(QStringLiteral("缺少右括号"));
        }
        if (agg) {
            m_inAggregate = false;
            n->kind = Node::Agg;
            // COUNT takes zero or one argument; every other aggregate takes exactly one.
            if (n->args.size() > 1 || (f != "COUNT" && n->args.size() != 1))
                error(QStringLiteral("%1 的参数个数不对").arg(f));
            // The slot is the node's position in m_slots. The pointer stays valid because nodes
            // live on the heap, and moving their unique_ptr never moves the node.
            n->slot = int(m_slots.size());
            m_slots.push_back(n.get());
            return n;
        }
        n->kind = Node::Call;
        const size_t argc = n->args.size();
        // Arity is checked before the name, so only IF, NZ and FORMAT pass as calls.
        if ((f == "IF" && argc != 3) || ((f == "NZ" || f == "FORMAT") && argc != 2))
            error(QStringLiteral("%1 的参数个数不对").arg(f));
        if (f != "IF" && f != "NZ" && f != "FORMAT")
            error(QStringLiteral("没有函数 %1").arg(f));
        return n;
    }

    // References to the constructor's arguments: a Parser must not outlive the Expression
    // constructor that creates it.
    const QString& m_src;
    const Expression::Resolver& m_resolve;
    std::vector<const Node*>& m_slots;
    qsizetype m_pos = 0;
    bool m_inAggregate = false;
};

QVariant eval(const Node* n, const QVariantList* row, const std::vector<Accumulator>& acc)
{
    switch (n->kind) {
    case Node::Const:
        return n->value;
    case Node::Column:
        // A null row, or a column index past the row's end, yields empty.
        return row && n->column < row->size() ? row->at(n->column) : QVariant();
    case Node::Neg: {
        double d = 0;
        return toNumber(eval(n->args[0].get(), row, acc), &d) ? QVariant(-d) : QVariant();
    }
    case Node::Agg: {
        const Accumulator& a = acc[size_t(n->slot)];
        // SUM of no values is 0 because sum starts at 0; COUNT is returned as a double.
        if (n->op == "SUM")
            return a.sum;
        if (n->op == "COUNT")
            return double(a.count);
        // AVG, MIN and MAX over no values give empty.
        if (a.count == 0)
            return QVariant();
        if (n->op == "AVG")
            return a.sum / double(a.count);
        return n->op == "MIN" ? a.min : a.max;
    }
    case Node::Call: {
        if (n->op == "IF")
            return truthy(eval(n->args[0].get(), row, acc)) ? eval(n->args[1].get(), row, acc)
                                                           : eval(n->args[2].get(), row, acc);
        // args[1] is the fallback for NZ and the value for FORMAT(mask, value); args[0] is the
        // tested value or the mask.
        const QVariant v = eval(n->args[1].get(), row, acc);
        if (n->op == "NZ") {
            const QVariant x = eval(n->args[0].get(), row, acc);
            return x.isNull() || !x.isValid() ? v : x;
        }
        double d = 0;   // FORMAT(mask, value)
        if (!toNumber(v, &d))
            return QVariant();
        return cs::fmt::formatFloat(eval(n->args[0].get(), row, acc).toString(), d);
    }
    case Node::Bin:
        break;
    }
    const QVariant a = eval(n->args[0].get(), row, acc);
    const QVariant b = eval(n->args[1].get(), row, acc);
    const QString& op = n->op;
    // Joins as soon as either side is text, and an empty side joins as nothing: 'No. ' + 5 gives
    // "No. 5". Both sides empty gives empty.
    if (op == "+" && (isText(a) || isText(b))) {
        if (a.isNull() && b.isNull())
            return QVariant();
        return plainText(a) + plainText(b);
    }
    double x = 0, y = 0;
    const bool nx = toNumber(a, &x), ny = toNumber(b, &y);
    // If either side is empty the result is empty, which IF treats as false. Two numbers,
    // including numeric text, compare numerically, so '10' > 9 is true. Other pairs compare their
    // plain text case-insensitively, so 'abc' = 'ABC' is true.
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        if (a.isNull() || b.isNull())
            return QVariant();
        int c;
        if (nx && ny)
            c = x < y ? -1 : (x > y ? 1 : 0);
        else
            c = QString::compare(plainText(a), plainText(b), Qt::CaseInsensitive);
        if (op == "=") return c == 0;
        if (op == "<>") return c != 0;
        if (op == "<") return c < 0;
        if (op == ">") return c > 0;
        if (op == "<=") return c <= 0;
        return c >= 0;
    }
    // Arithmetic needs two numbers, numeric text included: '3' * 2 gives 6. Anything else gives
    // empty.
    if (!nx || !ny)
        return QVariant();
    if (op == "+") return x + y;
    if (op == "-") return x - y;
    if (op == "*") return x * y;
    if (y == 0)
        return QVariant();
    return x / y;
}

} // namespace

// Any parse error throws ReportError from here, and m_slots is filled while m_root is built.
Expression::Expression(const QString& source, const Resolver& resolve)
{
    Parser p(source, resolve, m_slots);
    m_root = p.parse();
}

Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;

int Expression::slotCount() const { return int(m_slots.size()); }

QVariant Expression::evaluate(const QVariantList* row, const std::vector<Accumulator>& acc) const
{
    return eval(m_root.get(), row, acc);
}

// acc must hold slotCount() entries. Arguments are evaluated with an empty accumulator list, which
// works because aggregates cannot nest.
void Expression::accumulate(const QVariantList* row, std::vector<Accumulator>& acc) const
{
    static const std::vector<Accumulator> none;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Node* n = m_slots[i];
        Accumulator& a = acc[i];
        // COUNT() counts rows, even when row is null.
        if (n->args.empty()) {      // COUNT(): rows
            ++a.count;
            continue;
        }
        const QVariant v = eval(n->args[0].get(), row, none);
        // COUNT(x) counts non-empty values of any type, text included.
        if (n->op == "COUNT") {
            if (!v.isNull() && v.isValid())
                ++a.count;
            continue;
        }
        double d = 0;
        if (!toNumber(v, &d))
            continue;
        // The first counted value sets both min and max, so their starting zeros never take part.
        if (a.count == 0 || d < a.min)
            a.min = d;
        if (a.count == 0 || d > a.max)
            a.max = d;
        a.sum += d;
        ++a.count;
    }
}

} // namespace cs::report
