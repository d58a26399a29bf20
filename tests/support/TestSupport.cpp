/*
 * Builds a schema-stamped database file and connects the tests to it, installs scripted handlers
 * for message boxes, modal windows and print-file questions, and turns tables, datasets, grids,
 * reports and PDFs into comparable text. Each script installs its handler in its constructor and
 * takes it away in its destructor; PrintFileScript instead puts the failing guard back. A handler
 * is therefore live only while its object lives. Problems are reported with ADD_FAILURE, so a test
 * goes on and every failure is recorded.
 */
#include "support/TestSupport.h"
#include "frame/schema/Versions.h"
#include "platform/db/Clock.h"
#include "platform/db/Dataset.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/ui/DataControls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPrinter>
#include <QProcess>
#include <QHeaderView>
#include <QStyle>
#include <QFile>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace cs::test {

void buildDatabaseFile(const QString& path)
{
    // A connection name of its own leaves the tests' connection alone; the inner block lets the
    // QSqlDatabase handle go out of scope before the named connection is closed.
    const QString name = "cs_test_builder";
    {
        QSqlDatabase db = cs::db::createDatabaseFile(path, name);
        cs::db::applySchemaFolder(db, CHENGSUI_SCHEMA_DIR);
        // As the supplied database records it: the program takes the file for what it is.
        cs::db::executeScript(db, QStringLiteral("PRAGMA user_version = %1").arg(cs::schema::kVersion));
    }
    cs::db::closeConnection(name);
}

TestDb::TestDb()
{
    // The file sits in the object's temporary folder and is removed with it when the TestDb is
    // destroyed.
    m_path = m_dir.filePath("Chengsui.db");
    buildDatabaseFile(m_path);
    cs::db::openConnection(m_path);
}

TestDb::~TestDb()
{
    cs::db::closeConnection();
    // The clock's day is set to an empty date on the way out, so a day fixed by one test does not
    // carry into the next.
    cs::Clock::setToday({});
}

void TestDb::exec(const QString& sql) const
{
    try {
        cs::db::executeScript(cs::db::database(), sql);
    } catch (const cs::db::DbError& e) {
        // The exception stops here, so the test goes on; the failing SQL is printed whole beneath
        // the database's text.
        ADD_FAILURE() << "SQL failed: " << e.text().toStdString() << "\n" << sql.toStdString();
    }
}

QVariant TestDb::scalar(const QString& sql, const cs::db::Params& p) const
{
    return cs::db::scalar(sql, p);
}

MessageScript::MessageScript()
{
    // Every message is recorded first. Kinds other than Confirm get Ok. Confirmations take
    // scripted answers in the order given: after answer(Yes).answer(No), the first gets Yes, the
    // second No, and a third fails the test.
    cs::ui::Messages::setHandler([this](const cs::ui::MessageRecord& r) {
        m_records.push_back(r);
        if (r.kind != cs::ui::MsgKind::Confirm)
            return cs::ui::Answer::Ok;
        if (m_answers.empty()) {
            ADD_FAILURE() << "unscripted confirmation: " << r.text.toStdString();
            return cs::ui::Answer::No;
        }
        const cs::ui::Answer a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

MessageScript::~MessageScript() { cs::ui::Messages::setHandler({}); }

QStringList MessageScript::texts() const
{
    QStringList out;
    for (const auto& r : m_records)
        out << r.text;
    return out;
}

ModalScript::ModalScript()
{
    cs::ui::setModalDriver([this](QDialog* d) {
        m_shown << d->objectName();
        if (m_steps.empty()) {
            ADD_FAILURE() << "unscripted modal window: " << d->objectName().toStdString();
            return;
        }
        // The name was recorded before this point, so shown() also lists a window that found no
        // step. The step leaves the queue before it runs: if it opens a further modal window, the
        // driver runs again and hands that window the following step.
        Step s = std::move(m_steps.front());
        m_steps.pop_front();
        s(d);
    });
}

ModalScript::~ModalScript() { cs::ui::setModalDriver({}); }

QStringList rowsIn(const QString& file, const QString& sql)
{
    sqlite3* h = nullptr;
    QStringList out;
    // Read-only, so a missing file is not created and the list stays empty.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList cells;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                out << cells.join(u'|');
            }
        sqlite3_finalize(st);
    }
    // Called whether or not the open succeeded, since SQLite can hand back a handle when opening
    // fails; closing a null handle does nothing.
    sqlite3_close_v2(h);
    return out;
}

QString rowsOf(const QString& sql)
{
    QStringList out;
    cs::db::Query q(sql);
    q.exec();
    // Rows (1, 'x') and (2, 'y') give "1/x\n2/y"; no rows give an empty text.
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.raw().record().count(); ++i)
            row << q.value(i).toString();
        out << row.join('/');
    }
    return out.join('\n');
}

QStringList column(cs::db::Dataset* ds, const QString& field)
{
    QStringList out;
    // Fetching everything first makes rowCount cover every row, not only those read so far.
    ds->fetchAll();
    for (int i = 0; i < ds->rowCount(); ++i)
        out << ds->valueAt(i, field).toString();
    return out;
}

QStringList cutColumns(const cs::ui::DbGrid& grid)
{
    QStringList out;
    const QAbstractItemModel* m = grid.model();
    if (!m)
        return {"no model"};
    const QFontMetrics cellFm = grid.fontMetrics();
    const QFontMetrics headFm = grid.horizontalHeader()->fontMetrics();
    // The margins the item delegate and the header leave on either side of a text.
    const int cellMargin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    // Both sides count: with a header margin of 4 pixels, a heading 60 pixels wide needs 68, so a
    // 66-pixel column is reported as "Name: heading 60 > 66".
    const int headMargin = 2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid.horizontalHeader());
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        const int w = grid.columnWidth(c);
        const QString heading = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (headFm.horizontalAdvance(heading) + headMargin > w)
            out << QStringLiteral("%1: heading %2 > %3").arg(heading).arg(headFm.horizontalAdvance(heading)).arg(w);
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->index(r, c).data(Qt::DisplayRole).toString();
            // A swatch before the text takes the icon's width and a margin of its own.
            const int swatch = m->index(r, c).data(Qt::DecorationRole).isValid()
                ? (grid.iconSize().isValid() ? grid.iconSize().width()
                                             : grid.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &grid))
                    + cellMargin
                : 0;
            // Text 50 pixels wide with a cell margin of 6 and a 16-pixel swatch needs 50 + 6 + (16
            // + 6) = 78 pixels, so a 70-pixel column is reported.
            if (cellFm.horizontalAdvance(text) + cellMargin + swatch > w)
                out << QStringLiteral("%1: \"%2\" %3 > %4").arg(heading, text).arg(cellFm.horizontalAdvance(text)).arg(w);
        }
    }
    return out;
}

QStringList columnsOutOfSight(const cs::ui::DbGrid& grid)
{
    QStringList out;
    const QAbstractItemModel* m = grid.model();
    if (!m)
        return {"no model"};
    const QHeaderView* header = grid.horizontalHeader();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        // sectionPosition ignores the current scroll offset, so this is checked as if scrolled to
        // the left edge; a column that starts inside the viewport but ends past it counts.
        if (header->sectionPosition(c) + header->sectionSize(c) > grid.viewport()->width())
            out << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return out;
}

QStringList allTexts(const cs::report::Document& doc)
{
    QStringList out;
    for (const auto& p : doc.pages)
        out << p.texts();
    return out;
}

QStringList after(const QStringList& texts, const QString& caption, int n, int from)
{
    // With texts A, 1, 2, A, 3, caption A, n 2 and from 1, the second A is found and only "3"
    // comes back: mid stops at the end of the list.
    const qsizetype at = texts.indexOf(caption, from);
    return at < 0 ? QStringList() : texts.mid(at + 1, n);
}

void settle()
{
    // Three rounds: deleting a window can post further deletes and events that one pass would
    // leave pending. sendPostedEvents with DeferredDelete runs deleteLater outside a running event
    // loop.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QByteArray offscreenScreen(QSize size, const QString& dir)
{
    const QString path = dir + QStringLiteral("/screen.json");
    QFile f(path);
    // If the description cannot be written, the plain offscreen platform with its default screen
    // is used.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return "offscreen";
    f.write(QStringLiteral("{ \"screens\": [ { \"name\": \"clerk\", \"x\": 0, \"y\": 0, \"width\": %1,"
                           " \"height\": %2, \"logicalDpi\": 96 } ] }\n")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
    return "offscreen:configfile=" + path.toLocal8Bit();
}

QString pdfText(const QString& pdfPath)
{
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
    // A program that does not start, runs past a minute or exits with an error fails the test and
    // gives empty text.
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdfPath.toStdString();
        return {};
    }
    return QString::fromUtf8(proc.readAllStandardOutput());
}

QString printedText(const cs::report::Document& doc, const QString& pdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    QString error;
    if (!cs::report::printDocument(doc, printer, &error)) {
        ADD_FAILURE() << "printing failed: " << error.toStdString();
        return {};
    }
    return pdfText(pdfPath);
}

std::vector<PlacedText> pageLine(const cs::report::Page& page)
{
    using cs::report::Primitive;
    const Primitive* first = nullptr;
    for (const Primitive& p : page.items)
        if (p.kind == Primitive::Text && (p.text == QStringLiteral("第") || p.text.startsWith(QStringLiteral("第  "))))
            first = &p;
    std::vector<PlacedText> runs;
    if (!first)
        return runs;
    for (const Primitive& p : page.items)
        if (p.kind == Primitive::Text && std::abs(p.rect.center().y() - first->rect.center().y()) < 1)
            runs.push_back({p.text, cs::report::textExtentMm(p)});
    std::sort(runs.begin(), runs.end(),
              [](const PlacedText& a, const PlacedText& b) { return a.extent.left() < b.extent.left(); });
    return runs;
}

QString describe(const std::vector<PlacedText>& runs)
{
    QStringList out;
    for (const PlacedText& r : runs)
        out << QStringLiteral("%1 [%2, %3]").arg(r.text).arg(r.extent.left(), 0, 'f', 2).arg(r.extent.right(), 0, 'f', 2);
    return out.join(QStringLiteral("  "));
}

void guardPrintFileQuestion()
{
    cs::report::setPrintFileQuestion([](QWidget*) {
        ADD_FAILURE() << "unscripted question for a print file";
        return QString();
    });
}

PrintFileScript::PrintFileScript(QString answer) : m_answer(std::move(answer))
{
    cs::report::setPrintFileQuestion([this](QWidget*) {
        // Each question is counted and answered with the same name.
        ++m_asked;
        return m_answer;
    });
}

// Puts the guard back rather than clearing the hook, so a question after the script ends fails the
// test again.
PrintFileScript::~PrintFileScript() { guardPrintFileQuestion(); }

StatementLog::StatementLog()
{
    m_handle = cs::db::handleOf(cs::db::database());
    if (m_handle)
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementLog::traced, this);
    else
        ADD_FAILURE() << "no SQLite handle to trace";
}

StatementLog::~StatementLog()
{
    if (m_handle)
        sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
}

int StatementLog::traced(unsigned, void* self, void*, void* sql)
{
    static_cast<StatementLog*>(self)->m_statements << QString::fromUtf8(static_cast<const char*>(sql));
    return 0;
}

} // namespace cs::test
