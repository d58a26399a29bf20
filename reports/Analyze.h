#pragma once
// The chart windows: a year's orders, shipments, receipts and expenses month by month; the open
// receivables by ageing band; the products shipped in a year with the month line of one of them.
#include "common/MasterForm.h"

#include <QPointer>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
QT_BEGIN_NAMESPACE
class QBarSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QColor;
class QValueAxis;
QT_END_NAMESPACE

namespace cs::db { class Dataset; }
namespace cs::ui { class DbGrid; }

namespace cs::reports {

// What the three share: the chart DBChart1 and the buttons 刷新 Refresh, the print button Button1
// (the window's own image) and 退出 Exit_Form, which Esc presses. The year windows add 年度：
// Edit_Year, which takes digits only (Backspace discarded as well).
class TAnalyzeForm : public cs::masterdata::MasterForm {
    Q_OBJECT
public:
    QChart* chart() const;

public slots:
    void Button1Click();
    void Exit_FormClick();

protected:
    TAnalyzeForm(const QString& className, const QString& caption, const QString& printCaption,
                 bool yearEdit, QWidget* parent);
    // The year in Edit_Year; throws cs::db::DbError when it is too large for a year.
    int year() const;
    bool yearEmpty() const;
    // A query of the window, named name, with its statement.
    cs::db::Dataset* addQuery(const QString& name, const QString& sql);
    // The queries are closed before the window goes.
    void closeEvent(QCloseEvent* e) override;

    QLineEdit* Edit_Year = nullptr;
    QChartView* DBChart1 = nullptr;
    QHBoxLayout* m_bar = nullptr;      // the buttons' row
    QPushButton* Refresh = nullptr;
    QList<cs::db::Dataset*> m_queries;
};

// The two windows of one year's month lines (January to December along the bottom).
class TYearAnalyzeForm : public TAnalyzeForm {
    Q_OBJECT
public:
    // Edit_Year := this year; then RunQuery.
    void PrepareForm();
    // Reopens the window's queries for the year in Edit_Year; the chart follows.
    virtual void RunQuery() = 0;

public slots:
    // Nothing while Edit_Year is empty; else RunQuery.
    void RefreshClick();

protected:
    TYearAnalyzeForm(const QString& className, const QString& caption, QWidget* parent);
    // A month line of the chart, without value marks.
    QLineSeries* addLine(const QString& objectName, const QString& name, const QColor& colour);
    // The value axis from zero (or the lowest value below it) to a little above the highest.
    void fitValues(double low, double high);

private:
    QValueAxis* m_x = nullptr;
    QCategoryAxis* m_y = nullptr;
};

// "年度销售综合分析": four month lines of one year.
class TAnalyze_Company : public TYearAnalyzeForm {
    Q_OBJECT
public:
    explicit TAnalyze_Company(QWidget* parent = nullptr);
    // Reopens the four queries for the year in Edit_Year; the lines redraw from them.
    void RunQuery() override;
    QLineSeries* series(int i) const { return m_series[i]; }

private:
    void redraw();
    cs::db::Dataset* m_data[4] = {};
    QLineSeries* m_series[4] = {};
};

// "应收帐款帐龄分析图": seven bars of the open receivables by the ageing bands of the last
// receivables computation. Modeless: it stays open beside other windows and changes only on its
// own refresh.
class TAnalyze_Arrage : public TAnalyzeForm {
    Q_OBJECT
public:
    explicit TAnalyze_Arrage(QWidget* parent = nullptr);
    // Reopens Query_Arrage; the bars follow.
    void PrepareForm();
    QBarSeries* bars() const { return m_bars; }

public slots:
    void RefreshClick();

private:
    void redraw();
    cs::db::Dataset* m_data = nullptr;
    QBarSeries* m_bars = nullptr;
    QCategoryAxis* m_y = nullptr;
};

// "产品销售走势图": the products shipped in a year, and the month line of the one clicked.
class TAnalyze_ProductLine : public TYearAnalyzeForm {
    Q_OBJECT
public:
    explicit TAnalyze_ProductLine(QWidget* parent = nullptr);
    // Reopens the product list for the year; the line shows its first product (none when empty).
    void RunQuery() override;
    QLineSeries* line() const { return m_line; }

public slots:
    // The line of the clicked row's level-1 code, for the year now in Edit_Year.
    void DBGrid1CellClick(int row);

private:
    void openLine(const QVariant& oneId, int year);
    void redraw();
    cs::db::Dataset* m_products = nullptr;
    cs::db::Dataset* m_lineData = nullptr;
    cs::ui::DbGrid* DBGrid1 = nullptr;
    QLineSeries* m_line = nullptr;
};

inline QPointer<TAnalyze_Company> Analyze_Company;
inline QPointer<TAnalyze_Arrage> Analyze_Arrage;
inline QPointer<TAnalyze_ProductLine> Analyze_ProductLine;

} // namespace cs::reports
