#pragma once
// What every print form of the main program shares: its report, the prepared pages, the preview
// that waits while the program goes on, and the page line "第 n 页 共 N 页".
//
// Opener protocol, for a form whose SetParams and BuildReport are all it needs:
//   cs::report::printForm(Nark_X, owner, contractId);
// and otherwise:
//   Nark_X = new TNark_X(owner);
//   cs::report::runPrintForm<TNark_X>(Nark_X, [&](TNark_X& f) { f.SetKey(...); f.BuildReport(); });
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace cs::report {

class PrintForm : public QObject {
    Q_OBJECT
public:
    explicit PrintForm(QWidget* opener = nullptr);
    ~PrintForm() override;

    // Shows the prepared pages and returns when the user closes the preview.
    void Preview();
    // The opener closes the form after the preview; the form frees itself.
    void close();

    Report& QuickRep() { return *m_report; }
    const Document& document() const { return m_doc; }

protected:
    // One preparation pass; its page count goes into the label TotalPage.
    void CountPages();
    // Lays the report out for the preview.
    void finish() { m_doc = m_report->prepare(); }

private:
    QPointer<QWidget> m_opener;
    std::unique_ptr<Report> m_report;
    Document m_doc;
};

// A page line: texts and number places side by side, each text as wide as it prints in the
// report's font and each number in a place wide enough for four digits, so the numbers never
// overprint the words around them whatever the face.
struct PageLinePart {
    enum Kind { Text, PageNumber, Label } kind;
    QString text;   // Text: the words; Label: the name of the label that holds a number (TotalPage)
};
// The parts centred on centre, top millimetres down the band, in the report's font.
void addPageLine(const Report& rep, Band& band, double centre, double top, const std::vector<PageLinePart>& parts);
// "第", the page number, "页 共", the label TotalPage and "页", centred on the band.
void addPageLine(const Report& rep, Band& band, double width, double top = 1);

// The value of a date column as the system shows dates; a value that is no date as it is.
QString dateText(const QVariant& value);

// A column of a boxed table: its heading over the detail field; numbers "#,###.00", right-aligned.
struct PrintColumn {
    const char* heading;
    const char* field;
    double width;
    bool number;
};
// Puts the columns side by side, each heading and cell boxed, the detail rowH high.
void addColumns(Report& rep, const std::vector<PrintColumn>& columns, double rowH);
// A band of totals under such columns: the caption, right-aligned, over the columns before the
// first number column, then the SUM of every number column, "#,###.00".
void addColumnSums(Band& band, const std::vector<PrintColumn>& columns, const QString& caption, double rowH);

// Builds, previews and closes a print form held in its instance pointer; a database error ends
// the print in the error box. The opener may be closed while the preview is open.
template <typename F>
void runPrintForm(QPointer<F>& form, const std::function<void(F&)>& build);

void runPrintAction(const std::function<void()>& action);

template <typename F>
void runPrintForm(QPointer<F>& form, const std::function<void(F&)>& build)
{
    // The form this call made: the instance pointer may name another by the time the preview
    // returns (a second request while this one waits), and each form is closed by its own call.
    const QPointer<F> own = form;
    runPrintAction([&] {
        build(*own);
        if (own)
            own->Preview();
    });
    if (own)
        own->close();
}

// Creates the form into its instance pointer, SetParams(params...), BuildReport, preview, close.
template <typename F, typename... Params>
void printForm(QPointer<F>& form, QWidget* owner, const Params&... params)
{
    form = new F(owner);
    runPrintForm<F>(form, [&](F& f) {
        f.SetParams(params...);
        f.BuildReport();
    });
}

} // namespace cs::report
