#pragma once
#include <QWidget>

// The splash shown while the program starts.
class TStartScreen : public QWidget {
    Q_OBJECT
public:
    explicit TStartScreen(QWidget* parent = nullptr);
    // The line that says what start-up is doing ("正在启动……" until told otherwise); painted at once.
    void setStatus(const QString& text);
    QString status() const { return m_status; }
protected:
    void paintEvent(QPaintEvent*) override;
private:
    QString m_status = QStringLiteral("正在启动……");
};
