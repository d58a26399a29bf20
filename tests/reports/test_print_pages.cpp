/*
 * Builds print documents from one month of a valve contract, its shipment and the debt left over,
 * and checks what they print. The PrintPages fixture gives each test a fresh database holding that
 * month and a fixed today. Static builders make a contract, a contract list, a shipping note or a
 * sales statement, and the tests keep them as std::function so that one loop can run over several
 * forms. The checks read the text back out of the printed PDF, measure bold headings against the
 * boxes around them, and test that the runs of each form's page line do not overlap.
 */
#include "support/TestSupport.h"
#include "platform/db/Clock.h"
#include "platform/report/Render.h"
#include "reports/MonthCollection.h"
#include "reports/ProductReports.h"
#include "reports/SimpleReports.h"
#include "reports/StatementPrints.h"
#include "sales/TNark_ConsigMain.h"
#include "sales/TNark_ContractPrint.h"
#include "sales/TNark_InvoiceList.h"

#include <QTemporaryDir>
#include <functional>

using namespace cs::reports;
using namespace cs::sales;
using cs::report::Document;
using cs::test::TestDb;

namespace {

// A valve maker's month: a contract for gate valves, their shipment (its note printed from the
// scratch table) and what the customer still owes for it.
const char* kMonth =
    "INSERT INTO sale_Company (Name, Addr, Tel) VALUES ('澄穗阀门厂', '工业路8号', '0574-1');"
    "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '金明');"
    "INSERT INTO sale_Customer (CustomerID, Title, SalesID, Tel, Addr) VALUES"
    " ('K1', '宁波海天管道工程公司', 'S1', '0574-2', '江北区');"
    "INSERT INTO sale_ProductOne (OneID, Name, Unit) VALUES ('101', '闸阀', '台');"
    "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, Title, RecordDate, Content) VALUES"
    " ('20240305-001', 'S1', 'K1', '阀门购销合同', '2024-03-05', '');"
    "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, OneID, TwoID, ThreeID, Name, Model, Spec, Num, Price,"
    " HaveSend) VALUES ('20240305-001', 1, '101', '0', '0', '闸阀', 'Z41H-16C', 'DN50', 12, 1234.5, 12);"
    "INSERT INTO sale_ConsignmentList (ConsigID, CustomerID, ContractID, UniqueConsigID, OneID, Name, Model, Spec,"
    " Unit, Num, Price, RecordDate) VALUES"
    " ('20240310-001', 'K1', '20240305-001', 1, '101', '闸阀', 'Z41H-16C', 'DN50', '台', 12, 1234.5, '2024-03-10');"
    "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendDate, SendNum, SendAmount, Payment, Arrearage)"
    " VALUES ('S1', 'K1', '20240310-001', '2024-03-10', 12, 14814, 4814, 10000);"
    "INSERT INTO Temp_ConsignmentList (Name, Model, Spec, Unit, Num, Price) VALUES"
    " ('闸阀', 'Z41H-16C', 'DN50', '台', 12, 1234.5);";

class PrintPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The amounts agree: 12 gate valves at 1234.5 make 14814, printed as 14,814.00, and 14814
        // less the 4814 paid leaves the 10000 owed, which the statement prints as 10,000.00.
        db.exec(kMonth);
        // Today falls at the end of March 2024, the month of the contract, the shipment and the
        // statement's period.
        cs::Clock::setToday(QDate(2024, 3, 31));
    }

    // One template serves both shipping note forms, with F as the form type. Here the header is
    // set after BuildReport, the reverse of the other builders, which take their parameters before
    // building.
    template <typename F>
    static Document shippingNote()
    {
        F f;
        f.BuildReport();
        f.SetHeader(ShippingNoteHeader{"宁波海天管道工程公司", "20240310-001", "金明", "", "江北区", "0574-2", "",
                                       "2024-03-10"});
        return f.document();
    }
    // Static, so it converts to std::function<Document()> without a fixture object. It reads the
    // contract that SetUp inserted.
    static Document contract()
    {
        TNark_ContractPrint f;
        f.SetParams("20240305-001");
        f.BuildReport();
        return f.document();
    }
    static Document contractList()
    {
        TNark_ContractList f;
        f.SetParams("20240305-001");
        f.BuildReport();
        return f.document();
    }
    static Document salesStatement()
    {
        TFrm_RepSalerCustList f;
        f.SetParams("K1", "2024-03-01", "2024-03-31");
        f.BuildReport();
        return f.document();
    }

    // Declared before msgs, so the database is built first and torn down last.
    TestDb db;
    cs::test::MessageScript msgs;
};

} // namespace

// The text of a printed PDF is the text printed: model codes, numbers and Chinese words come back
// from the PDF's text layer as the very same characters (not as look-alike radicals).
TEST_F(PrintPages, PdfsCarryTheirTextCodePointForCodePoint)
{
    // One folder holds all the prints; each PDF is named after its print, so none overwrites
    // another.
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::function<Document()> build;
        std::vector<const char*> words;
    } prints[] = {
        {"contract", contract,
         {"阀门购销合同", "宁波海天管道工程公司", "金明", "闸阀", "Z41H-16C", "DN50", "12.00", "1,234.50", "14,814.00",
          "合同总金额"}},
        {"shipping note", shippingNote<TNark_ConsigMain>,
         {"发货通知单", "发货日期：2024-03-10", "宁波海天管道工程公司", "工业路8号", "闸阀", "Z41H-16C", "DN50",
          "1,234.50", "14,814.00", "发货金额", "第", "页"}},
        {"statement", salesStatement,
         {"宁波海天管道工程公司销售明细报表", "发货日期", "20240310-001", "Z41H-16C", "DN50", "14,814.00",
          "10,000.00", "金额", "第", "页"}},
    };
    for (const auto& p : prints) {
        const Document doc = p.build();
        // A document without pages leaves nothing to read, so the test stops here rather than
        // checking empty text.
        ASSERT_GE(doc.pageCount(), 1) << p.name;
        const QString text = cs::test::printedText(doc, dir.filePath(QString::fromLatin1(p.name) + ".pdf"));
        // On failure the whole extracted text is printed, showing what came back instead of the
        // word.
        for (const char* w : p.words)
            EXPECT_TRUE(text.contains(QString::fromUtf8(w))) << p.name << ": " << w << "\n" << text.toStdString();
        // No character of the CJK radical blocks, where a broken text map puts 日, 页, 门, 工 and 金.
        for (QChar c : text)
            EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
                << p.name << ": U+" << QString::number(c.unicode(), 16).toStdString();
    }
}

// The sales detail statement's column headings stand inside their boxes with room left and right,
// measured in the face they print with: none runs from edge to edge or over a line.
TEST_F(PrintPages, StatementHeadingsKeepClearOfTheirBoxes)
{
    using cs::report::Primitive;
    const Document doc = salesStatement();
    ASSERT_GE(doc.pageCount(), 1);
    const cs::report::Page& page = doc.pages[0];
    const double margin = 0.5;   // millimetres
    for (const char* h : {"发货单号", "发货日期", "发货总金额", "到帐", "欠款", "品名", "型号", "规格", "单位", "数量",
                          "单价", "金额"}) {
        // Only bold text counts, so a data cell holding the same word is not taken for the
        // heading; the first match on the page wins.
        const Primitive* heading = nullptr;
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Text && p.text == QString::fromUtf8(h) && p.font.bold) {
                heading = &p;
                break;
            }
        ASSERT_NE(heading, nullptr) << h;
        // The extent is measured in the face the heading prints with, which can differ in width
        // from the primitive's own rectangle.
        const QRectF text = cs::report::textExtentMm(*heading);
        // Any Box whose rectangle holds the heading's centre qualifies; the loop has no break, so
        // the last such box in drawing order is the one used.
        const Primitive* box = nullptr;
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Box && p.rect.contains(heading->rect.center()))
                box = &p;
        ASSERT_NE(box, nullptr) << h;
        // With the 0.5 mm margin on each side, a box 20 mm wide leaves at most 19 mm for the text.
        EXPECT_GE(text.left(), box->rect.left() + margin)
            << h << ": text " << text.left() << ".." << text.right() << " mm, box " << box->rect.left() << ".."
            << box->rect.right();
        EXPECT_LE(text.right(), box->rect.right() - margin)
            << h << ": text " << text.left() << ".." << text.right() << " mm, box " << box->rect.left() << ".."
            << box->rect.right();
    }
}

// In every family of print forms the page number and the page count stand in their gaps: no run of
// the page line is drawn over another, in the face the forms print with.
TEST_F(PrintPages, PageLineRunsDoNotOverprint)
{
    const struct {
        const char* name;
        std::function<Document()> build;
        const char* line;   // the runs, joined
    } forms[] = {
        {"contract list", contractList, "第1页 共1页"},
        {"shipping note", shippingNote<TNark_ConsigMain>, "第1页 共1页"},
        {"delivery note", shippingNote<TNark_ConsigSend>, "第1页 共1页"},
        {"invoice list",
         [] {
             // As with the shipping notes, the header is set after BuildReport.
             TNark_InvoiceList f;
             f.BuildReport();
             f.SetHeader("K1", "宁波海天管道工程公司", "2024-03-12", "00012345");
             return f.document();
         },
         "第1页 共1页"},
        {"account statement",
         [] {
             TNark_CheckAmount f;
             f.SetParams("宁波海天管道工程公司对帐单", "2024-03-01", "2024-03-31");
             f.BuildReport();
             return f.document();
         },
         "第1页 共1页"},
        {"sales detail statement", salesStatement, "第1页      共计1页"},
        {"simple report",
         [] {
             // The first form of the simple report family stands for all of them. This builder and
             // the next two take their document from QuickRep().prepare() instead of document().
             TRepSimple f(TRepSimple::family().front());
             f.BuildReport("2024-01-01", "2024-12-31");
             return f.QuickRep().prepare();
         },
         "第1页 共1页"},
        {"month collection",
         [] {
             TRep_MonthCollection f;
             f.SetParams("2024", "3");
             f.BuildReport();
             return f.QuickRep().prepare();
         },
         "第1页 共1页"},
        {"product year",
         [] {
             TRep_ProductYear f;
             f.BuildReport(2024);
             return f.QuickRep().prepare();
         },
         "第1页 共1页"},
    };
    for (const auto& f : forms) {
        const Document doc = f.build();
        ASSERT_GE(doc.pageCount(), 1) << f.name;
        // The runs of the first page's page line, in the order they are joined below.
        const std::vector<cs::test::PlacedText> runs = cs::test::pageLine(doc.pages[0]);
        QString joined;
        for (const auto& r : runs)
            joined += r.text;
        // The joined text must match exactly; the sales detail statement's line has its own
        // wording and spacing.
        EXPECT_EQ(joined, QString::fromUtf8(f.line)) << f.name << ": " << cs::test::describe(runs).toStdString();
        // Each run must end before the next one begins, with 0.01 allowed for rounding, so runs
        // that exactly touch still pass.
        for (size_t i = 1; i < runs.size(); ++i)
            EXPECT_LE(runs[i - 1].extent.right(), runs[i].extent.left() + 0.01)
                << f.name << ": " << cs::test::describe(runs).toStdString();
    }
}
