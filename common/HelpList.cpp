#include "common/HelpList.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalHost.h"

#include <QApplication>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

QPointer<THelpList> HelpList;

namespace {
const QColor kMint(0xD8, 0xF0, 0xDC);
}

THelpList::THelpList(QWidget* parent) : QDialog(parent)
{
    setObjectName("HelpList");
    setWindowTitle(QStringLiteral("帮助信息"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(10);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kMint);
    pal.setColor(QPalette::Base, kMint);
    setPalette(pal);
    setAutoFillBackground(true);

    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName("RichEdit");
    RichEdit->setReadOnly(true);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit->setFrameShape(QFrame::Box);
    RichEdit->setPalette(pal);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(10, 8, 10, 9);
    l->addWidget(RichEdit);
    setFixedSize(261, 530);
}

bool THelpList::LoadHelpText(const QString& helpCode)
{
    RichEdit->clear();
    const QVariant t = cs::db::scalar(QStringLiteral("SELECT Text FROM sale_help WHERE HelpCode = :c"),
                                      cs::db::Params{{"c", helpCode}});
    if (t.isNull()) {
        cs::ui::Messages::warning(QStringLiteral("没有找到帮助信息（%1）。").arg(helpCode));
        return false;
    }
    RichEdit->setPlainText(t.toString());
    return true;
}

QString THelpList::text() const { return RichEdit->toPlainText(); }

bool HelpIsModal(const QString& helpCode)
{
    // The entry windows wait while their help is read; the working centres go on at once.
    static const QStringList modal = {"Contract001", "Contract002", "Product002", "Consignment002",
                                      "Invoice001"};
    return modal.contains(helpCode, Qt::CaseInsensitive);
}

void ShowHelp(const QString& helpCode)
{
    cs::ui::runAction([&] {
        if (!HelpList) {
            // Start-up makes the help window over the main window; made here, it lives until the
            // program ends all the same.
            HelpList = new THelpList;
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, HelpList.data(), &QObject::deleteLater);
        }
        if (!HelpList->LoadHelpText(helpCode))
            return;
        if (HelpIsModal(helpCode)) {
            // A window already shown without waiting cannot become modal in place.
            if (HelpList->isVisible())
                HelpList->hide();
            cs::ui::execModal(HelpList);
            return;
        }
        HelpList->setModal(false);
        HelpList->show();
        // Shown from a modal window, the help belongs to that window for as long as it is open,
        // so the modal window does not lock it; it stays on top when that window closes.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != HelpList.data()) {
            if (QWindow* w = HelpList->windowHandle())
                w->setTransientParent(modal->windowHandle());
        }
        HelpList->raise();
        HelpList->activateWindow();
    });
}
