#pragma once
// The distribution windows: how the sales or the expenses of a period divide among the members of
// one grouping (areas, products, product categories, customer groups, fee items), as a grid of
// the groups beside a pie of their amounts. One design, fed by a table of definitions.
#include "common/MasterForm.h"
#include "platform/ui/ReadOnly.h"

#include <QPointer>
#include <vector>

class QLineEdit;
QT_BEGIN_NAMESPACE
class QChartView;
class QPieSeries;
QT_END_NAMESPACE

namespace cs::common { class PieLegend; }
namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::reports {

struct DistributionDef {
    const char* className;
    const char* caption;
    const char* queryName;
    const char* sql;        // :Bdate and :Edate, both days included
    std::vector<cs::ui::ListColumn> columns;   // the grid's; other fields stay in the query unseen
    const char* valueField; // the pie's value ...
    const char* labelField; // ... and label
    bool ascending;         // slices from the smallest amount up; else in the query's order
    bool threeD;
    const char* chartTitle;
};

class TQDistribution : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    TQDistribution(const DistributionDef& def, QWidget* parent);
    ~TQDistribution() override;

    // Bdate := 1 January of this year, Edate := today; then RunQuery.
    void PrepareForm();
    // Checks the two dates (a warning and the focus in Bdate when one is missing or no date),
    // then reopens the query for the period; the grid and the pie show the new result.
    void RunQuery();

    const DistributionDef& definition() const { return m_def; }
    cs::db::Dataset* query() const { return m_query; }
    QPieSeries* pie() const { return Series1; }

    // Every member, in the order of the main window's menu.
    static const std::vector<DistributionDef>& family();
    static const DistributionDef& find(const char* className);

public slots:
    void RefreshClick();
    void Button1Click();
    void Exit_FormClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void showPie();

    const DistributionDef& m_def;
    QLineEdit* Bdate = nullptr;
    QLineEdit* Edate = nullptr;
    cs::db::Dataset* m_query = nullptr;
    cs::ui::DbGrid* DBGrid1 = nullptr;
    QChartView* DBChart1 = nullptr;
    QPieSeries* Series1 = nullptr;
    cs::common::PieLegend* m_legend = nullptr;
};

#define CS_DISTRIBUTION_WINDOW(Name, Instance) \
    class Name : public TQDistribution { \
    public: \
        explicit Name(QWidget* parent = nullptr) : TQDistribution(TQDistribution::find(#Name), parent) {} \
    }; \
    inline QPointer<Name> Instance;

CS_DISTRIBUTION_WINDOW(TQAreaSend, QAreaSend)
CS_DISTRIBUTION_WINDOW(TQProduct, QProduct)
CS_DISTRIBUTION_WINDOW(TQProductGroup, QProductGroup)
CS_DISTRIBUTION_WINDOW(TQCustomerGroupSend, QCustomerGroupSend)
CS_DISTRIBUTION_WINDOW(TQFee, QFee)

#undef CS_DISTRIBUTION_WINDOW

} // namespace cs::reports
