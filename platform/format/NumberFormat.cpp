#include "platform/format/NumberFormat.h"
#include "platform/format/NumberRange.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <cmath>
#include <limits>

namespace cs::fmt {

namespace {

// A non-negative value written out in decimal and rounded: integer digits without leading
// zeros (empty for a zero integer part), then exactly `decimals` fraction digits. Every cell a
// grid prints or exports passes through here, so the digits live in short strings that need no
// allocation for ordinary amounts.
struct Decimal {
    std::string intDigits;
    std::string fracDigits;
    bool isZero() const
    {
        if (!intDigits.empty())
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
    char digits[15];       // 15 significant digits
    int pointPos = 1;      // how many of them stand before the point (may be <= 0 or > 15)
    if (magnitude == 0.0) {
        std::fill(std::begin(digits), std::end(digits), '0');
    } else {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
        // d.dddddddddddddde+XX
        const char* e = std::find(static_cast<const char*>(buf), static_cast<const char*>(res.ptr), 'e');
        digits[0] = buf[0];
        std::copy(static_cast<const char*>(buf) + 2, e, digits + 1);
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exponent);
        pointPos = exponent + 1;
    }
    const std::string_view all(digits, sizeof digits);

    std::string& intPart = d.intDigits;
    std::string& fracPart = d.fracDigits;
    if (pointPos <= 0) {
        fracPart.assign(size_t(-pointPos), '0');
        fracPart += all;
    } else if (pointPos >= int(all.size())) {
        intPart = all;
        intPart.append(size_t(pointPos) - all.size(), '0');
    } else {
        intPart = all.substr(0, size_t(pointPos));
        fracPart = all.substr(size_t(pointPos));
    }

    bool roundUp = false;
    if (int(fracPart.size()) > decimals) {
        roundUp = fracPart[size_t(decimals)] >= '5';
        if (halfEven && fracPart[size_t(decimals)] == '5') {
            bool exactHalf = true;
            for (size_t i = size_t(decimals) + 1; i < fracPart.size() && exactHalf; ++i)
                exactHalf = fracPart[i] == '0';
            if (exactHalf) {
                const char kept = decimals > 0 ? fracPart[size_t(decimals) - 1]
                                               : (intPart.empty() ? '0' : intPart.back());
                roundUp = (kept - '0') % 2 == 1;
            }
        }
        fracPart.resize(size_t(decimals));
    } else {
        fracPart.append(size_t(decimals) - fracPart.size(), '0');
    }
    if (roundUp) {
        bool carry = true;
        for (int i = int(fracPart.size()) - 1; carry && i >= 0; --i) {
            if (fracPart[size_t(i)] == '9') {
                fracPart[size_t(i)] = '0';
            } else {
                ++fracPart[size_t(i)];
                carry = false;
            }
        }
        for (int i = int(intPart.size()) - 1; carry && i >= 0; --i) {
            if (intPart[size_t(i)] == '9') {
                intPart[size_t(i)] = '0';
            } else {
                ++intPart[size_t(i)];
                carry = false;
            }
        }
        if (carry)
            intPart.insert(intPart.begin(), '1');
    }
    const size_t lead = std::min(intPart.find_first_not_of('0'), intPart.size());
    intPart.erase(0, lead);
    return d;
}

// The double nearest to the written-out digits; a zero is never negative.
double numberOf(const Decimal& d, bool negative)
{
    if (d.isZero())
        return 0.0;
    std::string text = d.intDigits.empty() ? std::string("0") : d.intDigits;
    if (!d.fracDigits.empty()) {
        text += '.';
        text += d.fracDigits;
    }
    double magnitude = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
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

// Walks a section: each character with whether it stands inside quotes (literal text); the
// quotes themselves are left out.
template <typename Visit>
void walkSection(const QString& section, Visit&& visit)
{
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                visit(c, true);
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else {
            visit(c, false);
        }
    }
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
    walkSection(section, [&](QChar c, bool quoted) {
        if (quoted)
            return;
        if (c == u'#' || c == u'0') {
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
    });
    l.minInt = firstZero < 0 ? 0 : l.intPlaces - firstZero;
    return l;
}

QString render(const QString& section, const Layout& l, const Decimal& d, bool minus)
{
    const int len = std::max(int(d.intDigits.size()), l.minInt);
    const std::string digits = std::string(size_t(len) - d.intDigits.size(), '0') + d.intDigits;
    std::string decimals = d.fracDigits;
    while (int(decimals.size()) > l.minDec && decimals.back() == '0')
        decimals.pop_back();

    QString out;
    if (minus)
        out += u'-';
    auto putIntDigit = [&](int i) {
        out += QChar::fromLatin1(digits[size_t(i)]);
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
    walkSection(section, [&](QChar c, bool quoted) {
        if (quoted) {
            out += c;
        } else if (c == u'#' || c == u'0') {
            if (afterPoint) {
                ++decSeen;
                if (decSeen <= int(decimals.size()))
                    out += QChar::fromLatin1(decimals[size_t(decSeen) - 1]);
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
                if (!decimals.empty())
                    out += u'.';
            }
        } else if (c != u',') {
            out += c;
        }
    });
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

// A pattern read into its sections and their layouts. A grid's column keeps one pattern for all
// its rows, so the last patterns read are kept at hand.
struct Pattern {
    QString sections[3];
    Layout layouts[3];
};

const Pattern& patternOf(const QString& text)
{
    thread_local QHash<QString, Pattern> known;
    if (const auto it = known.constFind(text); it != known.constEnd())
        return *it;
    if (known.size() >= 64)
        known.clear();
    Pattern p;
    const QStringList sections = splitSections(text);
    for (int i = 0; i < 3 && i < sections.size(); ++i) {
        p.sections[i] = sections.at(i);
        p.layouts[i] = scan(p.sections[i]);
    }
    return *known.insert(text, p);
}

Formatted formatted(const QString& pattern, double value)
{
    Formatted f;
    const Pattern& p = patternOf(pattern);
    if (p.sections[0].isEmpty()) {
        f.general = true;
        return f;
    }

    int used = 0;
    if (value < 0) {
        if (!p.sections[1].isEmpty())
            used = 1;
        else
            f.minus = true;
    } else if (value == 0 && !p.sections[2].isEmpty()) {
        used = 2;
    }

    f.digits = decimalOf(value, p.layouts[used].maxDec);
    if (value != 0 && f.digits.isZero()) {
        // Rounded to nothing: show it as the zero it has become, never as "-.00".
        used = p.sections[2].isEmpty() ? 0 : 2;
        f.minus = false;
        f.digits = decimalOf(0.0, p.layouts[used].maxDec);
    }
    f.section = p.sections[used];
    f.layout = p.layouts[used];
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

// One section of a display pattern as the spreadsheet lays it out: its literal text before the
// number, the number laid out as the section lays it out, and its other literal text after it.
struct SheetSection {
    QString before, number, after;
    bool plain() const { return before.isEmpty() && after.isEmpty(); }
    QString code() const { return quoted(before) + number + quoted(after); }

    // Literal text goes in quotes; a quote itself is escaped.
    static QString quoted(const QString& text)
    {
        QString out, run;
        auto flush = [&] {
            if (!run.isEmpty())
                out += u'"' + run + u'"';
            run.clear();
        };
        for (QChar c : text) {
            if (c == u'"') {
                flush();
                out += QStringLiteral("\\\"");
            } else {
                run += c;
            }
        }
        flush();
        return out;
    }
};

SheetSection sheetSection(const QString& section, const Layout& l, bool minus)
{
    SheetSection s;
    bool numberSeen = false;
    walkSection(section, [&](QChar c, bool quoted) {
        if (!quoted && (c == u'#' || c == u'0' || c == u'.'))
            numberSeen = true;
        else if (quoted || c != u',')
            (numberSeen ? s.after : s.before) += c;
    });
    if (minus)
        s.before.prepend(u'-');
    // A section of text alone shows no digits.
    if (!numberSeen)
        return s;
    // The integer digits always shown, grouped by three where the section groups.
    if (l.grouping) {
        s.number = QString(std::max(0, 4 - l.minInt), u'#') + QString(l.minInt, u'0');
        s.number.insert(s.number.size() - 3, u',');
    } else {
        s.number = l.minInt == 0 ? QStringLiteral("#") : QString(l.minInt, u'0');
    }
    if (l.maxDec > 0)
        s.number += u'.' + QString(l.minDec, u'0') + QString(l.maxDec - l.minDec, u'#');
    return s;
}

} // namespace

QString sheetNumberFormat(const QString& pattern)
{
    const Pattern& p = patternOf(pattern);
    if (p.sections[0].isEmpty())
        return QStringLiteral("General");
    const Layout& first = p.layouts[0];
    const SheetSection positive = sheetSection(p.sections[0], first, false);
    const bool oneSection = p.sections[1].isEmpty() && p.sections[2].isEmpty();
    if (oneSection && first.minDec < first.maxDec && !first.grouping && first.minInt <= 1 && positive.plain())
        return QStringLiteral("General");
    QString code = positive.code();
    if (oneSection)
        return code;
    // Negative values: the negative section, else the first with a minus, as formatFloat does.
    code += u';';
    code += p.sections[1].isEmpty() ? sheetSection(p.sections[0], first, true).code()
                                    : sheetSection(p.sections[1], p.layouts[1], false).code();
    if (!p.sections[2].isEmpty())
        code += u';' + sheetSection(p.sections[2], p.layouts[2], false).code();
    return code;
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
    const std::string digits = d.intDigits + d.fracDigits;
    qint64 cents = std::numeric_limits<qint64>::max();
    if (digits.empty())
        cents = 0;
    else if (digits.size() <= 18)
        std::from_chars(digits.data(), digits.data() + digits.size(), cents);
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
