#pragma once
#include "platform/ui/DataControls.h"

#include <QAbstractItemView>
#include <QLineEdit>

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

} // namespace cs::test
