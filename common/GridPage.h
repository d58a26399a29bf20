#pragma once
// The margin dialog of the grid printer: four page margins in centimetres or pixels.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

// Screen pixels and centimetres at the screen's resolution: the units the margins are typed in.
double screenPixelsPerInch();
int CmToPixels(double cm);
double PixelsToCm(double pixels);

class TFrm_GridPage : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_GridPage(QWidget* parent = nullptr);

    // Margins are in the unit given (0 = "厘米", 1 = "像素"). The printer list and index are kept
    // for the caller.
    void SetValues(int unitIndex, const QStringList& printers, int printerIndex, double top, double left,
                   double right, double bottom);
    void FillUnits();
    void ShowValues();

    void ComboBox_MeasurementChange();
    void Edit_MarTopExit();
    void Edit_MarLeftExit();
    void Edit_MarRightExit();
    void Edit_MarginBottomExit();
    void BitBtn1Click();

    // The margins in the unit shown; after "确定" that is always pixels.
    int UnitIndex() const { return m_unitIndex; }
    double MarginTop() const { return m_top; }
    double MarginLeft() const { return m_left; }
    double MarginRight() const { return m_right; }
    double MarginBottom() const { return m_bottom; }
    QStringList Printers() const { return m_printers; }
    int PrinterIndex() const { return m_printerIndex; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void takeEdit(QLineEdit* edit, double& margin);
    QString shown(double v) const;

    QComboBox* ComboBox_Measurement;
    QLineEdit* Edit_MarTop;
    QLineEdit* Edit_MarLeft;
    QLineEdit* Edit_MarRight;
    QLineEdit* Edit_MarginBottom;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    double m_top = 0, m_left = 0, m_right = 0, m_bottom = 0;
    int m_unitIndex = 1;
    QStringList m_printers;
    int m_printerIndex = -1;
    bool m_filling = false;
};
