#pragma once
#include "platform/ui/DataControls.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace cs::test {

// Opens the editor of the grid's current cell as a clerk's typing does and returns it; nullptr
// when the cell takes no typing.
inline QLineEdit* openCellEditor(cs::ui::DbGrid& grid)
{
    static_cast<QAbstractItemView&>(grid).edit(grid.currentIndex());
    QLineEdit* editor = nullptr;
    for (QLineEdit* c : grid.viewport()->findChildren<QLineEdit*>())
        if (c->isVisible())
            editor = c;
    return editor;
}

// Types text into a column's cell on the current row and presses Enter in it, as a clerk does.
inline void typeIntoCell(cs::ui::DbGrid& grid, const QString& field, const QString& text)
{
    grid.setCurrentField(field);
    QLineEdit* editor = openCellEditor(grid);
    ASSERT_TRUE(editor) << field.toStdString();
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
}

} // namespace cs::test
