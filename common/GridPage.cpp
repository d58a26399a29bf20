/*
 * Edits four page margins in centimetres or screen pixels, converting between the two at the
 * primary screen's logical resolution. SetValues stores the margins and the unit, FillUnits
 * refills the unit box, and ShowValues writes the edits from the stored margins, which stay in the
 * current unit at full precision. Leaving an edit parses its text back into that edit's margin.
 * Changing the unit converts all four margins at once. On "确定", any pending text is taken first,
 * then the unit box is switched to pixels, which converts the margins through the same change
 * handler before the dialog accepts.
 */
#include "common/GridPage.h"
#include "platform/format/NumberFormat.h"

#include <QGuiApplication>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

double screenPixelsPerInch()
{
    // The value is taken only when there is a primary screen that reports a positive resolution;
    // otherwise 96 is used.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const double dpi = s->logicalDotsPerInch();
        if (dpi > 0)
            return dpi;
    }
    return 96.0;
}

// At 96 dpi, 1 cm is 1 / 2.54 * 96 ≈ 37.8, which rounds to 38 pixels.
int CmToPixels(double cm) { return qRound(cm / 2.54 * screenPixelsPerInch()); }

// The quotient passes through float, so it keeps only float precision; at 96 dpi, 38 pixels give
// 38 / 96 * 2.54 ≈ 1.0054 cm.
double PixelsToCm(double pixels) { return float(pixels / screenPixelsPerInch() * 2.54); }

namespace {
// Margins beyond this many pixels (about 2.6 m) are typing slips, not page margins.
constexpr double kMaxMarginPixels = 10000;
}

TFrm_GridPage::TFrm_GridPage(QWidget* parent) : QDialog(parent)
{
    setObjectName("Frm_GridPage");
    setWindowTitle(QStringLiteral("打印设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    ComboBox_Measurement = new QComboBox(this);
    ComboBox_Measurement->setObjectName("ComboBox_Measurement");
    ComboBox_Measurement->setEditable(false);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    Edit_MarTop = edit("Edit_MarTop");
    Edit_MarLeft = edit("Edit_MarLeft");
    Edit_MarRight = edit("Edit_MarRight");
    Edit_MarginBottom = edit("Edit_MarginBottom");
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setToolTip(QStringLiteral("打印"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName("BitBtn2");

    auto* grid = new QGridLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("单位："), ComboBox_Measurement), 0, 0, Qt::AlignRight);
    grid->addWidget(ComboBox_Measurement, 0, 1);
    grid->addWidget(label(QStringLiteral("上边距："), Edit_MarTop), 1, 0, Qt::AlignRight);
    grid->addWidget(Edit_MarTop, 1, 1);
    grid->addWidget(label(QStringLiteral("下边距："), Edit_MarginBottom), 2, 0, Qt::AlignRight);
    grid->addWidget(Edit_MarginBottom, 2, 1);
    grid->addWidget(label(QStringLiteral("左边距："), Edit_MarLeft), 3, 0, Qt::AlignRight);
    grid->addWidget(Edit_MarLeft, 3, 1);
    grid->addWidget(label(QStringLiteral("右边距："), Edit_MarRight), 4, 0, Qt::AlignRight);
    grid->addWidget(Edit_MarRight, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // m_filling is set while code fills or resets the box, so only other index changes (the
    // user's, or BitBtn1Click's) convert the margins.
    connect(ComboBox_Measurement, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ComboBox_MeasurementChange();
    });
    connect(Edit_MarTop, &QLineEdit::editingFinished, this, &TFrm_GridPage::Edit_MarTopExit);
    connect(Edit_MarLeft, &QLineEdit::editingFinished, this, &TFrm_GridPage::Edit_MarLeftExit);
    connect(Edit_MarRight, &QLineEdit::editingFinished, this, &TFrm_GridPage::Edit_MarRightExit);
    connect(Edit_MarginBottom, &QLineEdit::editingFinished, this, &TFrm_GridPage::Edit_MarginBottomExit);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_GridPage::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_GridPage::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The dialog is centred after the base show, on whichever screen it is on.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TFrm_GridPage::SetValues(int unitIndex, const QStringList& printers, int printerIndex, double top,
                              double left, double right, double bottom)
{
    // Any index other than 0 is taken as pixels.
    m_unitIndex = unitIndex == 0 ? 0 : 1;
    m_printers = printers;
    m_printerIndex = printerIndex;
    m_top = top;
    m_left = left;
    m_right = right;
    m_bottom = bottom;
    FillUnits();
}

void TFrm_GridPage::FillUnits()
{
    m_filling = true;
    ComboBox_Measurement->clear();
    ComboBox_Measurement->addItems({QStringLiteral("厘米"), QStringLiteral("像素")});
    ComboBox_Measurement->setCurrentIndex(m_unitIndex);
    m_filling = false;
    ShowValues();
}

QString TFrm_GridPage::shown(double v) const
{
    // Pixels show as whole numbers and centimetres with two decimals; the stored value is not
    // rounded.
    if (m_unitIndex == 1)
        return QString::number(std::lround(v));
    return cs::fmt::formatFloat(QStringLiteral("#.00"), v);
}

void TFrm_GridPage::ShowValues()
{
    Edit_MarTop->setText(shown(m_top));
    Edit_MarLeft->setText(shown(m_left));
    Edit_MarRight->setText(shown(m_right));
    Edit_MarginBottom->setText(shown(m_bottom));
}

void TFrm_GridPage::ComboBox_MeasurementChange()
{
    const int unit = ComboBox_Measurement->currentIndex();
    // The index is -1 while the box is being cleared, and choosing the unit already in use needs
    // no conversion.
    if (unit < 0 || unit == m_unitIndex)
        return;
    auto convert = [unit](double v) {
        // Pixels are rounded before going back to centimetres. For example, 1 cm becomes 38 pixels
        // at 96 dpi, and converting back gives about 1.0054 cm.
        return unit == 1 ? double(CmToPixels(v)) : PixelsToCm(double(std::lround(v)));
    };
    const double t = convert(m_top), l = convert(m_left), r = convert(m_right), b = convert(m_bottom);
    // A value that cannot be converted leaves all four as they were.
    if (std::isfinite(t) && std::isfinite(l) && std::isfinite(r) && std::isfinite(b)) {
        m_top = t;
        m_left = l;
        m_right = r;
        m_bottom = b;
        m_unitIndex = unit;
    } else {
        // The box goes back to the old unit without re-entering this handler.
        m_filling = true;
        ComboBox_Measurement->setCurrentIndex(m_unitIndex);
        m_filling = false;
    }
    ShowValues();
}

void TFrm_GridPage::takeEdit(QLineEdit* edit, double& margin)
{
    const auto v = cs::fmt::parseNumber(edit->text());
    // The limit is checked in pixels; centimetres are capped at 1e6 before conversion, so the
    // pixel count stays within int range.
    const double pixels = v ? (m_unitIndex == 1 ? *v : CmToPixels(qMin(*v, 1e6))) : 0;
    // Text that is not a number, a negative value, or one beyond kMaxMarginPixels is refused, and
    // rewriting every edit from the stored margins removes the typed text.
    if (!v || *v < 0 || pixels > kMaxMarginPixels) {
        ShowValues();
        return;
    }
    // The typed value is kept in the current unit, exactly as parsed.
    margin = *v;
}

void TFrm_GridPage::Edit_MarTopExit() { takeEdit(Edit_MarTop, m_top); }
void TFrm_GridPage::Edit_MarLeftExit() { takeEdit(Edit_MarLeft, m_left); }
void TFrm_GridPage::Edit_MarRightExit() { takeEdit(Edit_MarRight, m_right); }
void TFrm_GridPage::Edit_MarginBottomExit() { takeEdit(Edit_MarginBottom, m_bottom); }

void TFrm_GridPage::BitBtn1Click()
{
    // Text still being typed (Enter pressed without leaving the edit) counts as if the edit had
    // been left; untouched edits keep the unrounded value behind what they show.
    auto pending = [this](QLineEdit* e, double& m) {
        // An edit whose text still matches its rounded display is skipped, so its stored value
        // keeps full precision.
        if (e->text() != shown(m))
            takeEdit(e, m);
    };
    pending(Edit_MarTop, m_top);
    pending(Edit_MarLeft, m_left);
    pending(Edit_MarRight, m_right);
    pending(Edit_MarginBottom, m_bottom);
    // Because m_filling is false here, the index change runs ComboBox_MeasurementChange, which
    // converts the margins to pixels.
    if (m_unitIndex != 1)
        ComboBox_Measurement->setCurrentIndex(1);
    accept();
}
