/*
 * Builds the fixed-size about box: emblem, title, a sunken frame holding the version line and
 * later the company line, a read-only notice, and one button that closes it. The constructor runs
 * no query; the company name is read only when AddCompanyLabel is called. Enter, Return and Esc
 * without modifiers go through the same close handler as the button.
 */
#include "frame/About.h"
#include "frame/FramePicture.h"
#include "platform/db/Database.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// QPointer turns null once the box is deleted, so a holder can tell whether it is still open.
QPointer<TAbout> About;

TAbout::TAbout(QWidget* parent) : cs::ui::Form(parent)
{
    setObjectName("About");
    setWindowTitle(QStringLiteral("关于本系统"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // Children are placed by absolute geometry with no layout, so a fixed size keeps them where
    // they were put.
    setFixedSize(496, 322);

    auto* picture = new QLabel(this);
    picture->setObjectName("Image1");
    picture->setGeometry(24, 24, 168, 168);
    picture->setPixmap(FramePicture(QStringLiteral("emblem"), picture->size()));

    auto* title = new QLabel(QStringLiteral("澄穗销售管理系统"), this);
    title->setObjectName("ProductName");
    QFont tf = f;
    tf.setPointSize(18);
    tf.setBold(true);
    title->setFont(tf);
    title->setGeometry(210, 28, 270, 40);

    auto* box = new QFrame(this);
    box->setObjectName("Bevel1");
    box->setFrameShape(QFrame::Box);
    box->setFrameShadow(QFrame::Sunken);
    box->setGeometry(210, 96, 264, 70);

    auto* version = new QLabel(QStringLiteral("版本 1.0"), this);
    version->setObjectName("VersionLabel");
    // The version line at y 112 and the company line at y 144 both fall inside the frame's span of
    // 96 to 166.
    version->setGeometry(219, 112, 254, 14);

    auto* notice = new QPlainTextEdit(this);
    notice->setObjectName("Memo1");
    notice->setReadOnly(true);
    notice->setPlainText(QStringLiteral(
        "本系统管理企业的销售合同、发货、开票、资金到帐和应收帐款，并提供查询、图形分析和销售报表。\n"
        "请定期使用“文件 → 备份数据”把数据库备份到其他磁盘。"));
    notice->setGeometry(24, 206, 450, 68);

    auto* ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    ok->setObjectName("Button1");
    ok->setGeometry(394, 284, 80, 26);
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &TAbout::Button1Click);
}

void TAbout::keyPressEvent(QKeyEvent* e)
{
    // The windows' base swallows Enter and Esc; this box has nothing to lose by closing.
    if (e->modifiers() == Qt::NoModifier
        && (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept();
        Button1Click();
        return;
    }
    // Other keys, and these keys with modifiers, keep the base form's handling.
    cs::ui::Form::keyPressEvent(e);
}

QString TAbout::CompanyText()
{
    // Only the row with the lowest UniqueID is read, so extra company rows are ignored.
    return cs::db::scalar(QStringLiteral("SELECT Name FROM sale_Company ORDER BY UniqueID LIMIT 1")).toString();
}

void TAbout::AddCompanyLabel()
{
    auto* label = new QLabel(CompanyText(), this);
    label->setObjectName("CompanyLabel");
    label->setGeometry(219, 144, 254, 12);
    label->setFont(font());
    // The label is created after the constructor, possibly on a box already shown, and such a
    // child stays hidden until shown.
    label->show();
}

void TAbout::Button1Click() { close(); }
