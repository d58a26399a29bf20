#pragma once
// The printer set-up of both programs: which printer (or a PDF file instead of one), the paper and
// its orientation, and in a preview the pages to print. It confirms with "确定" and changes the
// printer only then.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace cs::report {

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
