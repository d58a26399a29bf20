/*
 * Builds a horizontal bar of tool buttons that format a QTextEdit through mergeCurrentCharFormat
 * and setAlignment. Every click slot first calls mayFormat, which asks the optional guard and,
 * when it refuses, flips a toggle back so the button still matches what was applied. The three
 * alignment buttons sit in an exclusive group, so only one of them is checked at a time. The
 * colour and font dialogs run through execModal, so a test can drive them instead of blocking.
 */
#include "platform/ui/RichTextBar.h"
#include "platform/ui/ModalHost.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QToolButton>

namespace cs::ui {

namespace {
QToolButton* formatButton(const QString& name, const QString& glyph, const QString& hint, bool checkable)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(glyph);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

// Draws each glyph in the style it applies (a bold B, an italic I) by calling the given QFont
// setter with true on the button's own font.
void styleGlyph(QToolButton* b, void (QFont::*set)(bool))
{
    QFont f = b->font();
    (f.*set)(true);
    b->setFont(f);
}
} // namespace

RichTextBar::RichTextBar(QTextEdit* target, QWidget* parent) : QWidget(parent), m_target(target)
{
    setObjectName(QStringLiteral("RichTextBar"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    ToolButtonBold = formatButton(QStringLiteral("ToolButtonBold"), QStringLiteral("B"), QStringLiteral("Bold"), true);
    ToolButtonItalics = formatButton(QStringLiteral("ToolButtonItalics"), QStringLiteral("I"), QStringLiteral("Italicize"), true);
    ToolButtonUnderline = formatButton(QStringLiteral("ToolButtonUnderline"), QStringLiteral("U"), QStringLiteral("Underline"), true);
    ToolButtonStrikeout = formatButton(QStringLiteral("ToolButtonStrikeout"), QStringLiteral("S"), QStringLiteral("Strikeout"), true);
    styleGlyph(ToolButtonBold, &QFont::setBold);
    styleGlyph(ToolButtonItalics, &QFont::setItalic);
    styleGlyph(ToolButtonUnderline, &QFont::setUnderline);
    styleGlyph(ToolButtonStrikeout, &QFont::setStrikeOut);
    auto* left = formatButton(QStringLiteral("ToolButtonLeftJustify"), QStringLiteral("左"), QStringLiteral("Left Justify"), true);
    auto* center = formatButton(QStringLiteral("ToolButtonCenterJustify"), QStringLiteral("中"), QStringLiteral("Center Justify"), true);
    auto* right = formatButton(QStringLiteral("ToolButtonRightJustify"), QStringLiteral("右"), QStringLiteral("Right Justify"), true);
    // Left starts checked, and the exclusive group then moves the single check mark to whichever
    // alignment button is clicked.
    left->setChecked(true);
    auto* align = new QButtonGroup(this);
    align->setExclusive(true);
    for (QToolButton* b : {left, center, right})
        align->addButton(b);
    // The colour and font buttons are not checkable, so their slots call mayFormat without a
    // button to restore.
    auto* colour = formatButton(QStringLiteral("ToolButton11"), QStringLiteral("颜色"), QString(), false);
    auto* font = formatButton(QStringLiteral("ToolButton12"), QStringLiteral("字体"), QString(), false);
    for (QToolButton* b : {ToolButtonBold, ToolButtonItalics, ToolButtonUnderline, ToolButtonStrikeout, left, center, right, colour, font})
        m_layout->addWidget(b);
    m_layout->addStretch();

    connect(ToolButtonBold, &QToolButton::clicked, this, &RichTextBar::ToolButtonBoldClick);
    connect(ToolButtonItalics, &QToolButton::clicked, this, &RichTextBar::ToolButtonItalicsClick);
    connect(ToolButtonUnderline, &QToolButton::clicked, this, &RichTextBar::ToolButtonUnderlineClick);
    connect(ToolButtonStrikeout, &QToolButton::clicked, this, &RichTextBar::ToolButtonStrikeoutClick);
    connect(left, &QToolButton::clicked, this, &RichTextBar::ToolButtonLeftJustifyClick);
    connect(center, &QToolButton::clicked, this, &RichTextBar::ToolButtonCenterJustifyClick);
    connect(right, &QToolButton::clicked, this, &RichTextBar::ToolButtonRightJustifyClick);
    connect(colour, &QToolButton::clicked, this, &RichTextBar::ToolButton11Click);
    connect(font, &QToolButton::clicked, this, &RichTextBar::ToolButton12Click);
}

// Each leading button is inserted at index m_leading, just after the ones added before it, so they
// keep their call order ahead of the Bold toggle.
void RichTextBar::addLeadingButton(QAbstractButton* button) { m_layout->insertWidget(m_leading++, button); }

// With no guard every tool acts. By the time the slot runs, Qt has already flipped a checkable
// button, so a refusal flips it back: Bold pressed down while refused returns to unchecked, and
// nothing is merged.
bool RichTextBar::mayFormat(QToolButton* toggle)
{
    if (!m_mayFormat || m_mayFormat())
        return true;
    if (toggle)
        toggle->setChecked(!toggle->isChecked());
    return false;
}

void RichTextBar::ToolButtonBoldClick()
{
    if (!mayFormat(ToolButtonBold))
        return;
    QTextCharFormat f;
    // The button's state after the click decides: checked merges bold weight and unchecked merges
    // normal weight. The format sets only the weight, so the selection's other styles stay as they
    // are.
    f.setFontWeight(ToolButtonBold->isChecked() ? QFont::Bold : QFont::Normal);
    m_target->mergeCurrentCharFormat(f);
}

void RichTextBar::ToolButtonItalicsClick()
{
    if (!mayFormat(ToolButtonItalics))
        return;
    QTextCharFormat f;
    f.setFontItalic(ToolButtonItalics->isChecked());
    m_target->mergeCurrentCharFormat(f);
}

void RichTextBar::ToolButtonUnderlineClick()
{
    if (!mayFormat(ToolButtonUnderline))
        return;
    QTextCharFormat f;
    f.setFontUnderline(ToolButtonUnderline->isChecked());
    m_target->mergeCurrentCharFormat(f);
}

void RichTextBar::ToolButtonStrikeoutClick()
{
    if (!mayFormat(ToolButtonStrikeout))
        return;
    QTextCharFormat f;
    f.setFontStrikeOut(ToolButtonStrikeout->isChecked());
    m_target->mergeCurrentCharFormat(f);
}

void RichTextBar::ToolButtonLeftJustifyClick()
{
    // Alignment applies to the paragraphs of the selection; AlignAbsolute keeps left and right
    // literal even in right-to-left text.
    if (mayFormat())
        m_target->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
}

void RichTextBar::ToolButtonCenterJustifyClick()
{
    if (mayFormat())
        m_target->setAlignment(Qt::AlignHCenter);
}

void RichTextBar::ToolButtonRightJustifyClick()
{
    if (mayFormat())
        m_target->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
}

void RichTextBar::ToolButton11Click()
{
    if (!mayFormat())
        return;
    QColorDialog dlg(m_target->textColor(), this);
    dlg.setObjectName(QStringLiteral("ColorDialog1"));
    // Qt's own widget dialog, named, which a modal driver can work through its components.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    // Any result other than Accepted, such as a cancelled or closed dialog, leaves the text colour
    // unchanged.
    if (execModal(&dlg) != QDialog::Accepted)
        return;
    QTextCharFormat f;
    f.setForeground(dlg.selectedColor());
    m_target->mergeCurrentCharFormat(f);
}

void RichTextBar::ToolButton12Click()
{
    if (!mayFormat())
        return;
    QFontDialog dlg(m_target->currentFont(), this);
    dlg.setObjectName(QStringLiteral("FontDialog1"));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (execModal(&dlg) != QDialog::Accepted)
        return;
    // The chosen font goes into the format one property at a time, so only the properties listed
    // below are merged into the selection.
    const QFont font = dlg.selectedFont();
    QTextCharFormat f;
    f.setFontWeight(font.weight());
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
    // A font sized in pixels reports a pointSizeF of -1; the size is then left out, and the text
    // keeps its current size.
    if (font.pointSizeF() > 0)
        f.setFontPointSize(font.pointSizeF());
    f.setFontFamilies({font.family()});
    m_target->mergeCurrentCharFormat(f);
}

} // namespace cs::ui
