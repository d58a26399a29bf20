#pragma once
// Saved-report pages made in a test with the document's own types: a page of primitives, a chart
// of drawing steps, and the things that make a page dear to paint (a path of crossing segments,
// boxes the size of the page).
#include "platform/report/Document.h"

#include <QString>
#include <memory>
#include <vector>

namespace cs::test {

// A document of one A4 page holding items.
inline cs::report::Document pageOf(std::vector<cs::report::Primitive> items)
{
    cs::report::Document doc;
    cs::report::Page page;
    page.items = std::move(items);
    doc.pages.push_back(std::move(page));
    return doc;
}

// A chart of steps drawn into 100 x 50 mm at (10, 10) from a drawing of 400 x 200 pixels.
inline cs::report::Primitive chartOf(std::vector<cs::report::DrawStep> steps)
{
    auto d = std::make_shared<cs::report::Drawing>();
    d->bounds = QRectF(0, 0, 400, 200);
    d->steps = std::move(steps);
    cs::report::Primitive p;
    p.kind = cs::report::Primitive::Picture;
    p.rect = QRectF(10, 10, 100, 50);
    p.picture = d;
    return p;
}

// One outlined and filled path whose segments run from side to side of such a chart, crossing.
inline cs::report::DrawStep crossingPath(int segments)
{
    cs::report::DrawStep s;
    s.kind = cs::report::DrawStep::Path;
    s.path.moveTo(0, 0);
    for (int i = 1; i <= segments; ++i)
        s.path.lineTo(i % 2 ? 400 : 0, (i * 37) % 200);
    s.penStyle = Qt::SolidLine;
    s.brushStyle = Qt::SolidPattern;
    s.brushColor = 0xff3060c0;
    return s;
}

// count filled boxes, each the size of an A4 page, without an outline.
inline std::vector<cs::report::Primitive> pageBoxes(int count)
{
    cs::report::Primitive p;
    p.kind = cs::report::Primitive::Box;
    p.rect = QRectF(0, 0, 210, 297);
    p.penWidth = 0;
    p.fill = 0x80ff8000;
    return std::vector<cs::report::Primitive>(static_cast<size_t>(count), p);
}

// A rich text of tables nested two deep, six by six, each inner cell holding word: one of the
// dearest texts to lay out for its length.
inline QString nestedTableText(const QString& word)
{
    QString inner = "<table border=1>";
    for (int r = 0; r < 6; ++r)
        inner += "<tr>" + QString("<td>" + word + "</td>").repeated(6) + "</tr>";
    inner += "</table>";
    QString outer = "<table border=1>";
    for (int r = 0; r < 6; ++r)
        outer += "<tr>" + QString("<td>" + inner + "</td>").repeated(6) + "</tr>";
    return outer + "</table>";
}

} // namespace cs::test
