#pragma once
// A pie of the rows of a list beside it, the list being the pie's legend: each row's name beside a
// swatch of its slice's colour and its share of the whole in a column of its own. The pie labels
// only the slices it has room for; the list names every one with its share.
#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

QT_BEGIN_NAMESPACE
class QPieSeries;
QT_END_NAMESPACE

namespace cs::db { class Dataset; }

namespace cs::common {

// One (label, value) row of a pie.
struct PieRow {
    QString label;
    double value = 0;
    int row = -1;   // the row of the list it comes from
};

// The property of a slice that holds its PieRow's row.
inline constexpr const char* kRowProperty = "row";

// How a share of the pie shows, in its label and in the list: "12.50%".
inline constexpr const char* kShareFormat = "0.00%";

// The share in percent of a value in a whole; none for a value of nothing or less (no slice).
QVariant shareOf(double value, double whole);

// Fills the pie with one slice per row whose value is above zero (a share of nothing or less is no
// slice; the list still shows the row), each labelled with its name and its share of the whole,
// each in a colour of its own. ascending: the slices from the smallest value up, rows of equal
// value in their own order.
void fillPie(QPieSeries* pie, std::vector<PieRow> rows, bool ascending);

// Makes a list the legend of a pie: adds the share column "占比" after the value's column and a
// swatch before each row's name, and labels the pie's slices as showPieLabels places them (the
// pie is on its chart). Owned by the list.
class PieLegend : public QObject {
public:
    PieLegend(cs::db::Dataset* list, QPieSeries* pie, const QString& labelField, const QString& valueField,
              bool ascending);

    // Reads every row of the open list (a handful: one per group), fills the pie from them, and
    // shows their shares and swatches in the list. A list not open empties the pie.
    void fill();

private:
    cs::db::Dataset* m_list;
    QPieSeries* m_pie;
    QString m_label;
    QString m_value;
    bool m_ascending;
    double m_whole = 0;   // the sum of the slices, that the shares are of
    QHash<int, QColor> m_swatches;   // the colour of each row's slice
};

} // namespace cs::common
