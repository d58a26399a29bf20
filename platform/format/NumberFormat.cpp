#include "platform/format/NumberFormat.h"
#include "platform/format/NumberRange.h"

#include <QRegularExpression>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>

namespace cs::fmt {

namespace {

// A non-negative value written out in decimal and rounded: integer digits without leading
// zeros (empty for a zero integer part), then exactly `decimals` fraction digits.
struct Decimal {
    QByteArray intDigits;
    QByteArray fracDigits;
    bool isZero() const
    {
        if (!intDigits.isEmpty())
            return false;
        for (char c : fracDigits)
            if (c != '0')
                return false;
        return true;
    }
};

// Doubles carry 15 reliable significant digits. Reading the value at that precision first is
// what makes 2.675 round to 2.68: its binary form is 2.67499999999999982..., but its decimal
// value, the one a clerk typed and sees, is 2.675.
Decimal decimalOf(double value, int decimals, bool halfEven = false)
{
    Decimal d;
    const double magnitude = std::fabs(value);
    QByteArray digits;     // 15 significant digits
    int pointPos = 1;      // how many of them stand before the point (may be <= 0 or > 15)
    if (magnitude == 0.0) {
        digits = QByteArray(15, '0');
    } else {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, magnitude,
                                       std::chars_format::scientific, 14);
        const QByteArray text(buf, int(res.ptr - buf));       // d.dddddddddddddde+XX
        const int e = int(text.indexOf('e'));
        digits = text.left(1) + text.mid(2, e - 2);
        pointPos = text.mid(e + 1).toInt() + 1;
    }

    QByteArray intPart, fracPart;
    if (pointPos <= 0) {
        fracPart = QByteArray(-pointPos, '0') + digits;
    } else if (pointPos >= digits.size()) {
        intPart = digits + QByteArray(pointPos - digits.size(), '0');
    } else {
        intPart = digits.left(pointPos);
        fracPart = digits.mid(pointPos);
    }

    bool roundUp = false;
    if (fracPart.size() > decimals) {
        roundUp = fracPart.at(decimals) >= '5';
        if (halfEven && fracPart.at(decimals) == '5') {
            bool exactHalf = true;
            for (int i = decimals + 1; i < fracPart.size() && exactHalf; ++i)
                exactHalf = fracPart.at(i) == '0';
            if (exactHalf) {
                const char kept = decimals > 0 ? fracPart.at(decimals - 1)
                                               : (intPart.isEmpty() ? '0' : intPart.at(intPart.size() - 1));
                roundUp = (kept - '0') % 2 == 1;
            }
        }
        fracPart.truncate(decimals);
    } else {
        fracPart.append(QByteArray(decimals - fracPart.size(), '0'));
    }
    if (roundUp) {
        bool carry = true;
        for (int i = int(fracPart.size()) - 1; carry && i >= 0; --i) {
            if (fracPart[i] == '9') {
                fracPart[i] = '0';
            } else {
                ++fracPart[i];
                carry = false;
            }
        }
        for (int i = int(intPart.size()) - 1; carry && i >= 0; --i) {
            if (intPart[i] == '9') {
                intPart[i] = '0';
            } else {
                ++intPart[i];
                carry = false;
            }
        }
        if (carry)
            intPart.prepend('1');
    }
    int lead = 0;
    while (lead < intPart.size() && intPart.at(lead) == '0')
        ++lead;
    d.intDigits = intPart.mid(lead);
    d.fracDigits = fracPart;
    return d;
}

// The double nearest to the written-out digits; a zero is never negative.
double numberOf(const Decimal& d, bool negative)
{
    if (d.isZero())
        return 0.0;
    QByteArray text = d.intDigits.isEmpty() ? QByteArray("0") : d.intDigits;
    if (!d.fracDigits.isEmpty())
        text += '.' + d.fracDigits;
    const double magnitude = text.toDouble();
    return negative ? -magnitude : magnitude;
}

// Sections split at ';' outside quotes; at most three count.
QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            if (sections.size() == 3)
                return sections;
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct Layout {
    int intPlaces = 0;   // digit placeholders before the point
    int minInt = 0;      // integer digits always written (from the leftmost '0')
    int maxDec = 0;      // digit placeholders after the point
    int minDec = 0;      // decimals always written (up to the rightmost '0')
    bool grouping = false;
};

Layout scan(const QString& section)
{
    Layout l;
    bool afterPoint = false;
    int firstZero = -1;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'#' || c == u'0') {
            if (afterPoint) {
                ++l.maxDec;
                if (c == u'0')
                    l.minDec = l.maxDec;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = l.intPlaces;
                ++l.intPlaces;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            l.grouping = true;
        }
    }
    l.minInt = firstZero < 0 ? 0 : l.intPlaces - firstZero;
    return l;
}

QString render(const QString& section, const Layout& l, const Decimal& d, bool minus)
{
    const int len = std::max(int(d.intDigits.size()), l.minInt);
    const QByteArray digits = QByteArray(len - d.intDigits.size(), '0') + d.intDigits;
    QByteArray decimals = d.fracDigits;
    while (decimals.size() > l.minDec && decimals.endsWith('0'))
        decimals.chop(1);

    QString out;
    if (minus)
        out += u'-';
    auto putIntDigit = [&](int i) {
        out += QChar::fromLatin1(digits.at(i));
        const int place = len - i;
        if (l.grouping && place > 1 && (place - 1) % 3 == 0)
            out += u',';
    };
    // Integer digits beyond the placeholders go before the first placeholder (or the point).
    bool extraDone = false;
    auto putExtra = [&] {
        if (extraDone)
            return;
        extraDone = true;
        for (int i = 0; i < len - l.intPlaces; ++i)
            putIntDigit(i);
    };

    bool afterPoint = false;
    int intSeen = 0;
    int decSeen = 0;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'#' || c == u'0') {
            if (afterPoint) {
                ++decSeen;
                if (decSeen <= decimals.size())
                    out += QChar::fromLatin1(decimals.at(decSeen - 1));
            } else {
                putExtra();
                const int place = l.intPlaces - intSeen++;
                if (place <= len)
                    putIntDigit(len - place);
            }
        } else if (c == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                putExtra();
                if (!decimals.isEmpty())
                    out += u'.';
            }
        } else if (c != u',') {
            out += c;
        }
    }
    return out;
}

QString generalForm(double value)
{
    QString s = QString::number(value, 'g', 15);
    const int e = int(s.indexOf(u'e'));
    if (e >= 0)
        s = s.left(e) + u'E' + QString::number(s.mid(e + 1).toInt());
    return s;
}

} // namespace

namespace {

// The section of a pattern that formats a value, how it is laid out, and the value's digits
// rounded to it. General is set when the pattern gives the general form.
struct Formatted {
    bool general = false;
    QString section;
    Layout layout;
    Decimal digits;
    bool minus = false;
};

Formatted formatted(const QString& pattern, double value)
{
    Formatted f;
    const QStringList sections = splitSections(pattern);
    auto section = [&](int i) { return i < sections.size() ? sections.at(i) : QString(); };
    if (section(0).isEmpty()) {
        f.general = true;
        return f;
    }

    f.section = section(0);
    if (value < 0) {
        if (!section(1).isEmpty())
            f.section = section(1);
        else
            f.minus = true;
    } else if (value == 0 && !section(2).isEmpty()) {
        f.section = section(2);
    }

    f.layout = scan(f.section);
    f.digits = decimalOf(value, f.layout.maxDec);
    if (value != 0 && f.digits.isZero()) {
        // Rounded to nothing: show it as the zero it has become, never as "-.00".
        f.section = section(2).isEmpty() ? section(0) : section(2);
        f.minus = false;
        f.layout = scan(f.section);
        f.digits = decimalOf(0.0, f.layout.maxDec);
    }
    f.general = f.digits.intDigits.size() > 18;
    return f;
}

} // namespace

QString formatFloat(const QString& pattern, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const Formatted f = formatted(pattern, value);
    if (f.general)
        return generalForm(value);
    return render(f.section, f.layout, f.digits, f.minus);
}

double shownValue(const QString& pattern, double value)
{
    if (!std::isfinite(value))
        return value;
    const Formatted f = formatted(pattern, value);
    if (f.general)
        return QString::number(value, 'g', 15).toDouble();
    return numberOf(f.digits, value < 0);
}

namespace {

double roundDecimal(double value, int decimals, bool halfEven)
{
    if (!std::isfinite(value))
        return value;
    decimals = std::clamp(decimals, 0, 15);
    return numberOf(decimalOf(value, decimals, halfEven), value < 0);
}

} // namespace

double roundHalfUp(double value, int decimals) { return roundDecimal(value, decimals, false); }

double roundHalfEven(double value, int decimals) { return roundDecimal(value, decimals, true); }

QString totalText(const QVariant& sum)
{
    return sum.isNull() ? QString::fromLatin1(kEmptyTotal)
                        : formatFloat(QString::fromLatin1(kAmountFormat), roundHalfUp(sum.toDouble(), 4));
}

double round2(double value)
{
    return roundHalfUp(value, 2);
}

qint64 toCents(double value)
{
    if (std::isnan(value))
        return 0;
    const Decimal d = decimalOf(value, 2);
    const QByteArray digits = d.intDigits + d.fracDigits;
    qint64 cents = std::numeric_limits<qint64>::max();
    if (digits.size() <= 18)
        cents = digits.toLongLong();
    return value < 0 ? -cents : cents;
}

bool moneyEquals(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    return toCents(a) == toCents(b);
}

bool withinAmountRange(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestAmount; }

std::optional<double> parseNumber(const QString& text) { return readNumber(text).value; }

TypedNumber readNumber(const QString& text)
{
    // Full-width digits, signs, commas and points typed through a Chinese input method.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?(\d{1,3}(,\d{3})+|\d*)(\.\d*)?$)"));
    if (t.isEmpty() || !re.match(t).hasMatch())
        return {};
    bool hasDigit = false;
    for (QChar c : t)
        hasDigit = hasDigit || c.isDigit();
    if (!hasDigit)
        return {};
    QString plain = t;
    plain.remove(u',');
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // Digits only by now: what does not convert has too many of them for a double.
    if (!ok || !withinAmountRange(v))
        return {std::nullopt, true};
    return {v, false};
}

} // namespace cs::fmt
