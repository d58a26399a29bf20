/*
 * Builds two small dialogs: an about box and a help window showing fixed text about browsing,
 * printing and searching for report files. Each constructor creates its child widgets, arranges
 * them in layouts and installs those layouts on the dialog. No state is shared between the two
 * classes.
 */
#include "viewer/AboutBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace cs::viewer {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    // Clears the "?" title-bar button that Qt adds to dialogs on Windows by default.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    // Uses a built-in style icon at 48x48 pixels, so no image resource is needed.
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    auto* product = new QLabel(QStringLiteral("澄穗--报表浏览器"));
    product->setObjectName(QStringLiteral("ProductName"));
    QFont f = product->font();
    // Enlarges the inherited font by 1.4, e.g. 9pt becomes 12.6pt.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    product->setFont(f);
    auto* version = new QLabel(QStringLiteral("版本号:2.5Ver"));
    version->setObjectName(QStringLiteral("Version"));

    auto* ok = new QPushButton(QStringLiteral("确定(&Y)"));
    ok->setObjectName(QStringLiteral("OKButton"));
    // As the default button it is triggered by Enter; the "&Y" in its label gives it an Alt+Y
    // shortcut.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    auto* text = new QVBoxLayout;
    text->addWidget(product);
    text->addWidget(version);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    // Stretch factor 1 gives any extra width to the text column, keeping the icon at its natural
    // size.
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    // Passing this installs the layout on the dialog, which reparents every added widget so the
    // dialog owns and deletes them.
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(24, 20, 24, 16);
    all->addLayout(top);
    all->addSpacing(12);
    all->addLayout(buttons);
    setMinimumWidth(320);
}

void TAboutBox::OKButtonClick() { close(); }

QString TReportHelp::helpText()
{
    return QStringLiteral(
        "概述：\n"
        "    澄穗-报表浏览器用来浏览和打印从澄穗销售管理系统的报表预览中保存下来的报表文件"
        "（*.qrp），并可以在磁盘上查找这些文件。浏览报表不需要数据库。\n"
        "\n"
        "操作向导：\n"
        "    例A：在“文件浏览”中选择驱动器和文件夹，在文件列表中点选报表文件，"
        "然后按“浏览”或“打印”按钮；也可以使用菜单 文件 → 浏览 / 打印。"
        "双击文件列表中的文件可以直接浏览。\n"
        "    例B：忘记了报表文件所在的文件夹时，按“检索”按钮，在“名称和位置”页输入文件名称"
        "（可用 * 和 ? 通配符）并选择要搜索的驱动器，或在“日期”页给出修改日期的范围，"
        "再按“开始查找”。查找进行中可以按“停止查找”。在结果列表中双击一个文件即可浏览。\n");
}

TReportHelp::TReportHelp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportHelp"));
    setWindowTitle(QStringLiteral("帮助信息"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Read-only still lets the user select and copy the text.
    auto* memo = new QPlainTextEdit(helpText());
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo);
    resize(520, 360);
}

} // namespace cs::viewer
