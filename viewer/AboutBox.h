#pragma once
#include <QDialog>

namespace cs::viewer {

// "关于": the product, its picture and version.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
public slots:
    void OKButtonClick();
};

// "帮助信息": how to use the viewer.
class TReportHelp : public QDialog {
    Q_OBJECT
public:
    explicit TReportHelp(QWidget* parent = nullptr);
    static QString helpText();
};

} // namespace cs::viewer
