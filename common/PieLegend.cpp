#include "common/PieLegend.h"
#include "platform/db/Dataset.h"
#include "platform/format/NumberFormat.h"
#include "platform/report/Chart.h"

#include <QPieSeries>
#include <QPieSlice>
#include <algorithm>

namespace cs::common {

QVariant shareOf(double value, double whole)
{
    // A share of a whole that is nothing, or of less than nothing, cannot be drawn.
    if (!(cs::fmt::toCents(value) > 0) || !(whole > 0))
        return {};
    return value / whole * 100;
}

void fillPie(QPieSeries* pie, std::vector<PieRow> rows, bool ascending)
{
    pie->clear();
    std::erase_if(rows, [](const PieRow& r) { return !(cs::fmt::toCents(r.value) > 0); });
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), [](const PieRow& a, const PieRow& b) { return a.value < b.value; });
    double whole = 0;
    for (const PieRow& r : rows)
        whole += r.value;
    // Each slice's label: its name and its share, as the list beside the pie shows the share.
    for (const PieRow& r : rows) {
        const QString share = cs::fmt::formatFloat(QString::fromLatin1(kShareFormat), shareOf(r.value, whole).toDouble());
        QPieSlice* slice = pie->append(r.label.isEmpty() ? share : r.label + QLatin1Char(' ') + share, r.value);
        slice->setProperty(kRowProperty, r.row);
    }
    // Every slice in a colour of its own, so that a clerk tells neighbours apart and finds each
    // in the list by its swatch; after ten the colours come round lighter, then darker. The
    // last slice, beside the first, never takes the first one's colour.
    static const QRgb palette[] = {0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2, 0x59a14f,
                                   0xedc948, 0xb07aa1, 0xff9da7, 0x9c755f, 0xbab0ac};
    const int n = int(std::size(palette));
    const QList<QPieSlice*> slices = pie->slices();
    for (int i = 0; i < slices.size(); ++i) {
        const int k = i > 0 && i == slices.size() - 1 && i % n == 0 ? n / 2 : i % n;
        const QColor base(palette[k]);
        const int round = i / n % 3;
        slices[i]->setColor(round == 0 ? base : round == 1 ? base.lighter(135) : base.darker(135));
    }
}

PieLegend::PieLegend(cs::db::Dataset* list, QPieSeries* pie, const QString& labelField, const QString& valueField,
                     bool ascending)
    : QObject(list), m_list(list), m_pie(pie), m_label(labelField), m_value(valueField), m_ascending(ascending)
{
    // Every row's share of the pie beside the value it is the share of: the pie can name only the
    // slices it has room for.
    cs::db::Field& share = list->addCalculated(QStringLiteral("Share"), QStringLiteral("占比"),
        [this](const cs::db::Dataset& ds) { return shareOf(ds.value(m_value).toDouble(), m_whole); });
    share.displayFormat = QString::fromLatin1(kShareFormat);
    share.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // Each row's name beside a swatch of its slice's colour.
    list->field(labelField).decoration = [this](int row) {
        return m_swatches.contains(row) ? QVariant(m_swatches.value(row)) : QVariant();
    };
    QStringList visible = list->visibleFields();
    visible.insert(visible.indexOf(valueField) + 1, QStringLiteral("Share"));
    list->setVisibleFields(visible);
    cs::report::showPieLabels(pie);
}

void PieLegend::fill()
{
    std::vector<PieRow> rows;
    m_whole = 0;
    if (m_list->isActive()) {
        m_list->fetchAll();
        rows.reserve(size_t(m_list->fetchedCount()));
        for (int i = 0; i < m_list->fetchedCount(); ++i) {
            rows.push_back({m_list->valueAt(i, m_label).toString(), m_list->valueAt(i, m_value).toDouble(), i});
            if (cs::fmt::toCents(rows.back().value) > 0)
                m_whole += rows.back().value;
        }
    }
    fillPie(m_pie, std::move(rows), m_ascending);
    m_swatches.clear();
    for (QPieSlice* s : m_pie->slices())
        m_swatches.insert(s->property(kRowProperty).toInt(), s->color());
    // The shares and swatches are known only now that every row is read: the list shows them,
    // and sizes its columns to them.
    if (m_list->isActive() && m_list->fetchedCount() > 0)
        emit m_list->dataChanged(m_list->index(0, 0),
                                 m_list->index(m_list->fetchedCount() - 1, m_list->columnCount() - 1));
}

} // namespace cs::common
