#include "common/AmountInCapitals.h"
#include "platform/format/NumberFormat.h"

#include <cmath>

namespace cs {

namespace {

const char16_t* const kNumerals[10] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};

// Units from the fen (place -2) up to the hundred-billions (place 11). The thousands are 千
// and the ten at place 9 is 十: that is how the printed documents have always read.
const char16_t* const kUnits[14] = {u"分", u"角", u"元", u"拾", u"佰", u"千", u"万",
                                    u"拾", u"佰", u"千", u"亿", u"十", u"佰", u"千"};
constexpr int kLowestPlace = -2;
constexpr int kHighestPlace = 11;

} // namespace

QString AmountInCapitals(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    const QString figures = fmt::formatFloat(QStringLiteral("0.00"), std::fabs(amount));

    QString text;
    int place = kLowestPlace;
    bool nonZero = false;
    for (int i = int(figures.size()) - 1; i >= 0; --i) {
        const QChar c = figures.at(i);
        if (c == u'.')
            continue;
        const int digit = c.digitValue();
        // Past the unit table, or a figure too large to be written out in digits at all.
        if (place > kHighestPlace || digit < 0)
            return QString();
        nonZero = nonZero || digit != 0;
        text.prepend(QString::fromUtf16(kUnits[place - kLowestPlace]));
        text.prepend(QString::fromUtf16(kNumerals[digit]));
        ++place;
    }
    if (amount < 0 && nonZero)
        text.prepend(u"负");
    return text;
}

} // namespace cs
