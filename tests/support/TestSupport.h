#pragma once
// Shared fixtures of the test programs: a real database built from frame/schema/, scripted
// message boxes and scripted modal windows, the window under test, and the texts of tables,
// datasets and prepared reports as comparable lists.
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalHost.h"

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

namespace cs::ui { class DbGrid; }

namespace cs::db { class Dataset; }

namespace cs::test {

// A fresh database file built from the real schema, connected as "Chengsui1.0".
class TestDb {
public:
    TestDb();
    ~TestDb();
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    // Runs statements (several separated by ';') on the test database; fails the test on error.
    void exec(const QString& sql) const;
    QVariant scalar(const QString& sql, const cs::db::Params& p = {}) const;
private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Builds a database file from the schema at the given path (not connected afterwards).
void buildDatabaseFile(const QString& path);

// Records every message box and answers confirmations from a script. A confirmation with no
// scripted answer fails the test and answers No.
class MessageScript {
public:
    MessageScript();
    ~MessageScript();
    MessageScript& answer(cs::ui::Answer a) { m_answers.push_back(a); return *this; }
    const std::vector<cs::ui::MessageRecord>& records() const { return m_records; }
    QStringList texts() const;
    QString last() const { return m_records.empty() ? QString() : m_records.back().text; }
    bool contains(const QString& text) const { return texts().contains(text); }
    void clear() { m_records.clear(); }
private:
    std::deque<cs::ui::Answer> m_answers;
    std::vector<cs::ui::MessageRecord> m_records;
};

// Drives modal windows: each shown dialog is handed to the next scripted step. A modal window
// with no step left fails the test and is rejected.
class ModalScript {
public:
    using Step = std::function<void(QDialog*)>;
    ModalScript();
    ~ModalScript();
    ModalScript& then(Step s) { m_steps.push_back(std::move(s)); return *this; }
    QStringList shown() const { return m_shown; }   // objectNames of dialogs shown, in order
    bool done() const { return m_steps.empty(); }
private:
    std::deque<Step> m_steps;
    QStringList m_shown;
};

// Finds a child by objectName and type; fails the test (returns nullptr) when it is missing.
template <typename T>
T* find(QObject* parent, const QString& name)
{
    T* w = parent->findChild<T*>(name);
    if (!w)
        ADD_FAILURE() << "component not found: " << name.toStdString();
    return w;
}

// Processes pending events, including deferred deletes of closed windows.
void settle();

// The offscreen platform with one screen of the given size, all of it available, as the value of
// QT_QPA_PLATFORM for an application made afterwards; its description is written into dir.
QByteArray offscreenScreen(QSize size, const QString& dir);

// The rows a statement returns, columns joined by '/' and rows by '\n': a table's state in one
// comparable text.
QString rowsOf(const QString& sql);

// The rows a statement returns from a database file, read on a connection of its own outside the
// program's, each row's columns joined by '|'; empty when the file or the statement cannot be read.
QStringList rowsIn(const QString& file, const QString& sql);

// One field of every row of a dataset, all rows fetched.
QStringList column(cs::db::Dataset* ds, const QString& field);

// Where a grid's columns are narrower than what they show: for every visible column, its heading
// (in the header's font) and the text of each row read so far (in the grid's font) must fit in
// the column. One line per column that cuts something; empty when all fit.
QStringList cutColumns(const cs::ui::DbGrid& grid);
// The headings of a grid's visible columns that do not lie whole inside its viewport while it is
// scrolled to its left edge: what a clerk needs the scroll bar for.
QStringList columnsOutOfSight(const cs::ui::DbGrid& grid);

// The texts of a prepared report, page after page.
QStringList allTexts(const cs::report::Document& doc);

// The text layer of a PDF file as pdftotext (poppler-utils) reads it, in UTF-8.
QString pdfText(const QString& pdfPath);
// Prints the pages into the PDF file and gives back its text layer.
QString printedText(const cs::report::Document& doc, const QString& pdfPath);

// A page's line of page numbers: the text runs on the line that starts with "第", left to
// right, each with where it is drawn (its advance and line height, placed by its alignment).
struct PlacedText {
    QString text;
    QRectF extent;
};
std::vector<PlacedText> pageLine(const cs::report::Page& page);
// The runs of a line as "text [left, right]" (millimetres), for failure messages.
QString describe(const std::vector<PlacedText>& runs);

// A print on a machine without a printer asks for a PDF file name. Outside a PrintFileScript the
// question fails the test and is cancelled (the test programs set this guard at start).
void guardPrintFileQuestion();
// Answers the question with a file name (empty: cancelled) and counts how often it was asked.
class PrintFileScript {
public:
    explicit PrintFileScript(QString answer = {});
    ~PrintFileScript();
    int asked() const { return m_asked; }
private:
    QString m_answer;
    int m_asked = 0;
};

// The n texts that follow a caption (searched from index from on); empty when it is missing.
QStringList after(const QStringList& texts, const QString& caption, int n, int from = 0);

// The statements the program's connection runs while the log lives, as written (parameters
// unbound), in the order they start.
class StatementLog {
public:
    StatementLog();
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;
    // What ran since the last take.
    QStringList take() { return std::exchange(m_statements, {}); }

private:
    static int traced(unsigned, void* self, void*, void* sql);
    sqlite3* m_handle = nullptr;
    QStringList m_statements;
};

// A test of one window on a fresh database, its messages recorded. The window a test opens into
// w is closed after the test, and the deletes of closed windows run.
template <typename W>
class WindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (w)
            w->close();
        settle();
    }
    TestDb db;
    MessageScript msgs;
    QPointer<W> w;
};

} // namespace cs::test
