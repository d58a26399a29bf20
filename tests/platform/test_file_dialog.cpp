#include "support/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/QtTranslations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

namespace {

// What the dialog's detail list shows of each entry of its folder: name -> (type, date).
struct Listed {
    QString type, date;
};

QMap<QString, Listed> listing(QFileDialog* dialog, int expectedRows)
{
    QMap<QString, Listed> out;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) {
        ADD_FAILURE() << "the dialog shows no file list";
        return out;
    }
    const QAbstractItemModel* m = view->model();
    // The folder is read by a thread of Qt's: wait until its entries have arrived with their
    // details.
    for (int i = 0; i < 100; ++i) {
        bool complete = m->rowCount(view->rootIndex()) == expectedRows;
        for (int r = 0; complete && r < expectedRows; ++r)
            complete = !m->index(r, 3, view->rootIndex()).data().toString().isEmpty();
        if (complete)
            break;
        QTest::qWait(50);
    }
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
        const QModelIndex name = m->index(r, 0, view->rootIndex());
        out.insert(name.data().toString(),
                   {m->index(r, 2, view->rootIndex()).data().toString(), m->index(r, 3, view->rootIndex()).data().toString()});
    }
    return out;
}

// Writes a file of the given size, dated as given.
void writeFile(const QString& path, qint64 size, const QDateTime& stamp)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
}

// What each visible column of the detail list cuts: its heading in the header's font, each text
// in the list's font with its icon beside it. Empty when everything shows whole.
QStringList cutTexts(const QTreeView* view)
{
    QStringList out;
    const QHeaderView* header = view->header();
    const QAbstractItemModel* m = view->model();
    const int cellMargin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int headMargin = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int icon = view->iconSize().isValid() ? view->iconSize().width()
                                                : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int w = header->sectionSize(c);
        const QString heading = m->headerData(c, Qt::Horizontal).toString();
        if (header->fontMetrics().horizontalAdvance(heading) + headMargin > w)
            out << QStringLiteral("%1: heading %2 wide").arg(heading).arg(w);
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
            const QModelIndex i = m->index(r, c, view->rootIndex());
            const QString text = i.data().toString();
            int need = view->fontMetrics().horizontalAdvance(text) + cellMargin;
            if (!i.data(Qt::DecorationRole).isNull())
                need += icon + cellMargin;
            if (c == 0 && view->rootIsDecorated())
                need += view->indentation();
            if (need > w)
                out << QStringLiteral("%1: \"%2\" needs %3, has %4").arg(heading, text).arg(need).arg(w);
        }
    }
    return out;
}

} // namespace

// The detail list of a dialog opened at its own size shows every name, size, type and date
// whole, in the program's font, with Chinese headings and texts; widening the dialog gives the
// room to the names. A saved report is listed as one.
TEST(FileDialog, ColumnsShowTheirTextsWholeAndTheNamesTakeTheWidth)
{
    // Qt's texts in Chinese as the programs have them, for this test only.
    struct Translated {
        QTranslator* translator = cs::ui::installQtTranslations();
        ~Translated()
        {
            if (translator)
                QCoreApplication::removeTranslator(translator);
            QLocale::setDefault(QLocale::system());
        }
    } translated;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("历年报表")));
    const QDateTime stamp(QDate(2026, 12, 14), QTime(12, 14));
    const QString report = QStringLiteral("华东工程销售一部二〇二六年十二月份销售报表.qrp");
    const QString sheet = QStringLiteral("澄穗销售管理系统客户应收帐款明细表.xlsx");
    writeFile(dir.filePath(report), 22000, stamp);
    writeFile(dir.filePath(sheet), 21480, stamp);

    QStringList cut, widened;
    QMap<QString, Listed> shown;
    int nameGrew = -1, viewGrew = 0;
    QList<int> others, othersAfter;
    cs::test::ModalScript modal;
    modal.then([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->setViewMode(QFileDialog::Detail);
        shown = listing(dialog, 3);
        cs::test::settle();
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        cut = cutTexts(view);

        QHeaderView* header = view->header();
        const int name = header->sectionSize(0), room = view->viewport()->width();
        for (int c = 1; c < header->count(); ++c)
            others << header->sectionSize(c);
        dialog->resize(dialog->width() + 240, dialog->height());
        cs::test::settle();
        nameGrew = header->sectionSize(0) - name;
        viewGrew = view->viewport()->width() - room;
        for (int c = 1; c < header->count(); ++c)
            othersAfter << header->sectionSize(c);
        widened = cutTexts(view);
        dialog->reject();
    });
    EXPECT_TRUE(cs::ui::askOpenFileName(nullptr, QStringLiteral("打开报表"), dir.path(), QStringLiteral("所有文件 (*)")).isEmpty());
    EXPECT_TRUE(modal.done());
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    EXPECT_GT(viewGrew, 200);
    EXPECT_EQ(nameGrew, viewGrew);
    EXPECT_EQ(othersAfter, others);
    EXPECT_TRUE(widened.isEmpty()) << widened.join('\n').toStdString();
    ASSERT_TRUE(shown.contains(report)) << shown.keys().join(' ').toStdString();
    EXPECT_EQ(shown[report].type, QStringLiteral("报表文件"));
}

// The tests run under C.UTF-8, a system locale that is not Chinese: the file list of the
// program's dialogs still names folders and writes dates as a Chinese desktop does.
TEST(FileDialog, ListsTypesAndDatesInTheProgramsLocale)
{
    cs::ui::useChineseLocale();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("报表")));
    const QDateTime stamp(QDate(2026, 12, 14), QTime(9, 30));
    {
        QFile file(dir.filePath(QStringLiteral("月报.xlsx")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // Dated once written: the write itself would date it now.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const QString chineseDate = QLocale(QLocale::Chinese, QLocale::China).toString(stamp, QLocale::ShortFormat);
    ASSERT_FALSE(chineseDate.contains(QStringLiteral("Dec")));

    QMap<QString, Listed> shown;
    QString caption;
    cs::test::ModalScript modal;
    modal.then([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        shown = listing(dialog, 2);
        dialog->reject();
    });
    EXPECT_TRUE(cs::ui::askSaveFileName(nullptr, QStringLiteral("保存电子表格"), dir.filePath(QStringLiteral("月报.xlsx")),
                                        QStringLiteral("电子表格 (*.xlsx)"))
                    .isEmpty());
    EXPECT_TRUE(modal.done());
    EXPECT_EQ(caption, QStringLiteral("保存电子表格"));
    ASSERT_TRUE(shown.contains(QStringLiteral("报表"))) << shown.keys().join(' ').toStdString();
    ASSERT_TRUE(shown.contains(QStringLiteral("月报.xlsx"))) << shown.keys().join(' ').toStdString();
    EXPECT_EQ(shown[QStringLiteral("报表")].type, QStringLiteral("文件夹"));
    EXPECT_EQ(shown[QStringLiteral("月报.xlsx")].date, chineseDate);
    QLocale::setDefault(QLocale::system());
}
