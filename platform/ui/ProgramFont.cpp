#include "platform/ui/ProgramFont.h"

#include <QApplication>

namespace cs::ui {

QFont programFont()
{
    // A CJK face of its own: Chinese and Latin glyphs come from one font, at one height.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    return font;
}

void useProgramFont()
{
    QApplication::setFont(programFont());
}

} // namespace cs::ui
