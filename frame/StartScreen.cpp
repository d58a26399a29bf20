/*
 * Draws a fixed 529 by 288 splash entirely in paintEvent: gradient, mark, title, subtitle and a
 * status line. setStatus stores the text and repaints at once, so each step shows even while
 * start-up keeps the event loop busy.
 */
#include "frame/StartScreen.h"

#include <QLinearGradient>
#include <QPainter>

TStartScreen::TStartScreen(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("StartScreen");
    setFixedSize(529, 288);
}

void TStartScreen::setStatus(const QString& text)
{
    m_status = text;
    // repaint, not update, paints synchronously, before the caller's next long step.
    repaint();
}

void TStartScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x6f, 0xa8, 0xdc));
    p.fillRect(rect(), g);
    // A stylised ear of grain: the program's mark.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    // Seven ellipses stacked 20 px apart, from y 200 up to y 80 for i = 6, alternately tilted -35
    // and +35 degrees (i = 0 leans -35).
    for (int i = 0; i < 7; ++i) {
        p.save();
        p.translate(70, 200 - i * 20);
        p.rotate(i % 2 ? 35 : -35);
        p.drawEllipse(QRectF(-8, -16, 16, 32));
        p.restore();
    }
    p.setPen(QPen(QColor(0xf2, 0xc1, 0x4e), 3));
    p.drawLine(70, 260, 70, 70);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(120, 80, 400, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("澄穗销售管理系统"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(124, 140, 400, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("合同 · 发货 · 开票 · 回款 · 应收帐款"));
    // The box spans x 124 to 514, so the right-aligned status ends 15 px inside the right edge.
    p.drawText(QRect(124, 240, 390, 30), Qt::AlignRight | Qt::AlignVCenter, m_status);
}
