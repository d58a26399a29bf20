#pragma once
// The printer set-up of both programs: which printer (or a PDF file instead of one), the paper and
// its orientation, and in a preview the pages to print. It confirms with "确定" and changes the
// printer only then.
#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace cs::report {

// The installation keeps the program's printer choice (a printer's name, or the PDF file printed
// into) in its settings file, section [Printer]. rememberPrinterChoice gives the stored choice
// back to the shared printer and has every choice confirmed from now on stored there; an empty
// name stops the storing.
void rememberPrinterChoice(const QString& settingsFile);

// Before a print on the shared printer: where no printer is installed the print goes into a PDF
// file, and when there is no name for it the user is asked for one, which then stays the choice
// as if made in the printer set-up. False when no name was given: nothing is to be printed.
bool sharedPrinterReady(QWidget* parent);
// Tests answer the question for the file name (empty: cancelled); an empty function restores
// the file dialog.
void setPrintFileQuestion(std::function<QString(QWidget*)> question);

class PrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrinterSetupDialog(QPrinter* printer, QWidget* parent = nullptr);
    // Offers the choice between all pages and a range of pages 1..pageCount.
    void setPageCount(int pageCount);
    // The caption of the printer list's entry that prints into a file.
    static QString fileEntryText();

    void accept() override;

private:
    void printerChanged();
    void browseFile();

    QPrinter* m_printer;
    QComboBox* m_printerBox;
    QLineEdit* m_file;
    QPushButton* m_browse;
    QComboBox* m_paper;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QWidget* m_rangeBox;
    QRadioButton* m_allPages;
    QRadioButton* m_pageRange;
    QSpinBox* m_from;
    QSpinBox* m_to;
};

} // namespace cs::report
