#pragma once
// The own company on print forms, from the single row of sale_Company.
#include <QString>
#include <QVariant>

namespace cs::report { class Band; class Report; }

namespace cs::sales {

struct CompanyRecord {
    bool found = false;      // the table has a row
    QVariant name, addr, tel, fax, post, pageWidth, pageHeight;   // Null where the row has none
};
CompanyRecord readCompany();

enum class CompanyHeaderForm {
    Full,          // the shipping notes: the block and the paper size of the record
    NoPaperSize,   // the block only
    BareName,      // the block only, the company name without "单位："
};

// Fills the company block of a report: the labels Lb_Company ("单位：" + Name), Lb_Addr
// ("地址：" + Addr, then " 邮编：" + Post), Lb_Tel ("电话：" + Tel) and Lb_Fax ("传真：" + Fax),
// where the report has them. A Null column leaves its label's own caption; an empty table changes
// nothing. The full form also sets the page's length and width (inches) from the record.
void ShowCompanyHeader(cs::report::Report& rep, CompanyHeaderForm form = CompanyHeaderForm::NoPaperSize);

// Places the company block's four labels one under the other, each with the caption that a Null
// column leaves ("单位：", "地址：", "电话：", "传真：").
void addCompanyBlock(cs::report::Band& band, double x, double y, double width, double lineHeight);

} // namespace cs::sales
