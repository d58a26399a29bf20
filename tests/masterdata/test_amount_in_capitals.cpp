#include "common/AmountInCapitals.h"

#include <gtest/gtest.h>
#include <limits>

// Expected texts are written out place by place from the unit table
// 分 角 元 拾 佰 千 万 拾 佰 千 亿 十 佰 千 (places -2 to 11), not taken from the function.
TEST(AmountInCapitals, DigitByDigitWithTheUnitOfEachPlace)
{
    struct Case { double amount; const char* text; };
    const Case cases[] = {
        {0, "零元零角零分"},
        {0.07, "零元零角柒分"},
        {12.5, "壹拾贰元伍角零分"},
        {1005, "壹千零佰零拾伍元零角零分"},
        {30000, "叁万零千零佰零拾零元零角零分"},
        {3.456, "叁元肆角陆分"},                       // rounded to the cent first
        {2.675, "贰元陆角捌分"},                       // half-up on the decimal value
        {0.005, "零元零角壹分"},
        {10.05, "壹拾零元零角伍分"},
        {100000.01, "壹拾零万零千零佰零拾零元零角壹分"},
        {1234567.89, "壹佰贰拾叁万肆千伍佰陆拾柒元捌角玖分"},
        {1234567890.12, "壹十贰亿叁千肆佰伍拾陆万柒千捌佰玖拾零元壹角贰分"},
        {999999999999.99, "玖千玖佰玖十玖亿玖千玖佰玖拾玖万玖千玖佰玖拾玖元玖角玖分"},
        // Negative amounts: the magnitude after 负; nothing negative left after rounding.
        {-12.5, "负壹拾贰元伍角零分"},
        {-0.004, "零元零角零分"},
        // Beyond twelve integer digits, and values that are no amount: empty.
        {999999999999.995, ""},                       // rounds up to thirteen digits
        {1e12, ""},
        {1e300, ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cs::AmountInCapitals(c.amount), QString::fromUtf8(c.text)) << "amount " << c.amount;
}
