#pragma once
// Reading a prepared report back in the tests of this folder: its text runs in the order placed.
#include "platform/report/Document.h"

#include <QStringList>

namespace cs::test {

// The texts of a prepared report, all pages in order.
inline QStringList allTexts(const cs::report::Document& doc)
{
    QStringList out;
    for (const auto& p : doc.pages)
        out << p.texts();
    return out;
}

// The n runs that follow the first run equal to label at or after from.
inline QStringList after(const QStringList& t, const QString& label, int n, int from = 0)
{
    const qsizetype at = t.indexOf(label, from);
    return at < 0 ? QStringList() : t.mid(at + 1, n);
}

} // namespace cs::test
