#pragma once
#include <QWidget>

// The splash shown while the program starts.
class TStartScreen : public QWidget {
    Q_OBJECT
public:
    explicit TStartScreen(QWidget* parent = nullptr);
protected:
    void paintEvent(QPaintEvent*) override;
};
